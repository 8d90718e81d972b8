// Speed of the working project rules over a project of 99 major steps, 2,000
// minor steps (three resources each) and 200,000 daily work records, beside a
// second project of the same size of steps: selecting the project (its tabs
// counted and titled, the overview bound, a step tab bound with its resource
// rows, and both summaries), and recalculating it ("다시계산", which reads every
// record of the project). Targets: selection under 100 ms, recalculation under 2 s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "core/data/schema.h"
#include "core/projects/project_plan.h"
#include "core/projects/working_project.h"
#include "core/templates/template_steps.h"
#include "store/date_text.h"
#include "schema_tables.h"
#include "store/table.h"

namespace zc = zentavo::core;
namespace zs = zentavo::store;

namespace {

constexpr int kMajors = 99, kMinors = 2000, kResources = 3, kRecords = 200000;

using zentavo::bench::makeTable;

// Two projects: "P" and "O" (the other), each with the same steps; the records are P's.
std::string projectOf(int i, int perProject) { return i < perProject ? "P" : "O"; }
std::string majorName(int m) { return "대" + std::to_string(m + 1); }
std::string minorName(int n) { return "소" + std::to_string(n / kMajors + 1); }

struct BenchDir {
  BenchDir() {
    session.programDir =
        std::filesystem::temp_directory_path() / ("zentavo-projects-bench-" + std::to_string(::getpid()));
    session.cuser = "bench";
    session.applyCdec("320");
    const auto& dir = session.programDir;
    for (const char* d : {"basedata", "diary", "project"}) std::filesystem::create_directories(dir / d);
    for (const char* t : {"apjt", "apjt11", "apjt12", "apjt21", "apjt22", "stpu", "mpjt"}) makeTable(dir, t, 0, [](auto&, auto&, int) {});
    makeTable(dir, "wpjt", 2, [](zs::DbfTable& t, zs::Record& r, int i) {
      t.setNumber(r, t.requireField("act"), 1);
      t.setText(r, t.requireField("pname"), i == 0 ? "P" : "O");
      t.setText(r, t.requireField("ymd"), "2026.01.01");
      t.setNumber(r, t.requireField("capacity"), 10);
    });
    makeTable(dir, "wpjt11", 2 * kMajors, [](zs::DbfTable& t, zs::Record& r, int i) {
      t.setText(r, t.requireField("pname"), projectOf(i, kMajors));
      t.setText(r, t.requireField("order1"), zc::stepNumber(i % kMajors + 1));
      t.setText(r, t.requireField("process1"), majorName(i % kMajors));
    });
    makeTable(dir, "wpjt12", 2 * kMinors, [](zs::DbfTable& t, zs::Record& r, int i) {
      const int n = i % kMinors;
      t.setText(r, t.requireField("pname"), projectOf(i, kMinors));
      t.setText(r, t.requireField("order1"), zc::stepNumber(n % kMajors + 1));
      t.setText(r, t.requireField("process1"), majorName(n % kMajors));
      t.setText(r, t.requireField("order2"), zc::stepNumber(n / kMajors + 1));
      t.setText(r, t.requireField("process2"), minorName(n));
      t.setText(r, t.requireField("bymd1"), zs::addDays("2026.01.01", n % 300));
      t.setText(r, t.requireField("bymd2"), zs::addDays("2026.01.01", n % 300 + 5));
    });
    makeTable(dir, "wpjt22", 2 * kMinors * kResources, [](zs::DbfTable& t, zs::Record& r, int i) {
      const int n = i / kResources % kMinors;
      t.setText(r, t.requireField("pname"), projectOf(i, kMinors * kResources));
      t.setText(r, t.requireField("process1"), majorName(n % kMajors));
      t.setText(r, t.requireField("process2"), minorName(n));
      t.setText(r, t.requireField("utility"), "자원" + std::to_string(i % kResources));
      t.setNumber(r, t.requireField("bqtty"), 10);
      t.setNumber(r, t.requireField("bprice"), 250);
    });
    for (const char* t : {"wpjt2", "wpjt21"}) makeTable(dir, t, 0, [](auto&, auto&, int) {});
    makeTable(dir, "wdpjt", kRecords, [](zs::DbfTable& t, zs::Record& r, int i) {
      const int n = i % kMinors;
      t.setText(r, t.requireField("ymd"), zs::addDays("2026.01.01", i % 365));
      t.setText(r, t.requireField("pname"), "P");
      t.setText(r, t.requireField("process1"), majorName(n % kMajors));
      t.setText(r, t.requireField("process2"), minorName(n));
      t.setText(r, t.requireField("utility"), "자원" + std::to_string(i % kResources));
      t.setNumber(r, t.requireField("qtty"), 1.5);
      t.setNumber(r, t.requireField("uprice"), 12.25);
      t.setNumber(r, t.requireField("price"), 18.38);
    });
    // The first recalculation writes the totals; the benchmarks measure what follows.
    zs::Workspace ws;
    zc::recalculate(ws, dir, 1);
  }
  ~BenchDir() { std::filesystem::remove_all(session.programDir); }

  zc::Session session;
};

BenchDir& benchDir() {
  static BenchDir dir;
  return dir;
}

zc::Prompts yes() {
  return {[](const std::string&, const std::string&) { return true; }, [](const std::string&, const std::string&) {}};
}

// Rows as a grid lists its first screen.
int listScreen(zs::Cursor& c, int rows = 25) {
  int n = 0;
  for (c.goTop(); !c.eof() && n < rows; c.skip()) ++n;
  return n;
}

void BM_SelectProject(benchmark::State& state) {
  BenchDir& dir = benchDir();
  zs::Workspace ws;
  zc::ProjectDocument w(ws, dir.session, yes());
  w.open();
  for (auto _ : state) {
    zc::ProjectDocument& window = w;
    window.projects().goTop();  // P
    window.showTab(0);
    benchmark::DoNotOptimize(window.selectProject());
    benchmark::DoNotOptimize(listScreen(window.stepGrid()));
    benchmark::DoNotOptimize(window.stepSummary());
    benchmark::DoNotOptimize(window.resourceSummary());
    benchmark::DoNotOptimize(listScreen(window.resourceGrid()));
    // A step tab: its minor steps and the step's resources.
    window.showTab(50);
    window.setResourceScope(zc::ResourceScope::Step);
    benchmark::DoNotOptimize(listScreen(window.stepGrid()));
    benchmark::DoNotOptimize(listScreen(window.resourceGrid()));
    benchmark::DoNotOptimize(window.stepSummary());
    window.setResourceScope(zc::ResourceScope::Whole);
  }
}
BENCHMARK(BM_SelectProject)->Unit(benchmark::kMillisecond);

void BM_Recalculate(benchmark::State& state) {
  BenchDir& dir = benchDir();
  zs::Workspace ws;
  for (auto _ : state) zc::recalculate(ws, dir.session.programDir, 1);
}
BENCHMARK(BM_Recalculate)->Unit(benchmark::kMillisecond)->Iterations(5);

// The rebuild of the project's totals from nothing: every step and resource row written.
void BM_RecalculateEveryRowWritten(benchmark::State& state) {
  BenchDir& dir = benchDir();
  zs::Workspace ws;
  for (auto _ : state) {
    state.PauseTiming();
    ws.closeAll();
    for (const char* t : {"wpjt2", "wpjt21"}) makeTable(dir.session.programDir, t, 0, [](auto&, auto&, int) {});
    {
      zs::Cursor& minors = ws.use(zc::schemaTable("wpjt12").path(dir.session.programDir), "m");
      for (minors.goTop(); !minors.eof(); minors.skip()) minors.setNumber("price", 0);
      ws.close("m");
    }
    state.ResumeTiming();
    zc::recalculate(ws, dir.session.programDir, 1);
  }
}
BENCHMARK(BM_RecalculateEveryRowWritten)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
