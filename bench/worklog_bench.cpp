// Speed of daily work and the schedule chart over a project of 99 major steps,
// 2,000 minor steps (three resources each) and 200,000 daily work records:
// a record's quantity typed through the cell protocol, rolled up into its
// three resource rows and the step amounts, the rows the daily-work and
// resource grids show read again and the chart laid out and painted again
// (target under 30 ms); the chart of 99 steps laid out and painted
// (under 16 ms a frame); the day slider moved over every day of the chart,
// each step painted (no frame over 16 ms; the slowest is reported).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QSlider>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <unistd.h>

#include "core/schema/schema.h"
#include "core/projects/chart_layout.h"
#include "core/projects/daily_work_model.h"
#include "core/projects/project_plan.h"
#include "core/templates/template_steps.h"
#include "store/date_text.h"
#include "schema_tables.h"
#include "store/table.h"
#include "store/view_lister.h"
#include "ui/projects/schedule_chart.h"

namespace zc = zentavo::core;
namespace zs = zentavo::store;

namespace {

constexpr int kMajors = 99, kMinors = 2000, kResources = 3, kRecords = 200000;

using zentavo::bench::makeTable;

std::string major(int m) { return "대" + std::to_string(m + 1); }
std::string minor(int n) { return "소" + std::to_string(n / kMajors + 1); }
std::string resource(int i) { return "자원" + std::to_string(i % kResources); }
void none(zs::DbfTable&, zs::Record&, int) {}

// Project "P": minor step n belongs to major step n mod 99; its plan runs over
// six days somewhere in the year, and the records spread over the year.
struct BenchDir {
  BenchDir() {
    dir = std::filesystem::temp_directory_path() / ("zentavo-worklog-bench-" + std::to_string(::getpid()));
    for (const char* d : {"basedata", "diary", "project"}) std::filesystem::create_directories(dir / d);
    for (const char* t : {"apjt", "apjt11", "apjt12", "apjt21", "apjt22", "stpu", "mpjt", "wpjt2", "wpjt21"})
      makeTable(dir, t, 0, none);
    makeTable(dir, "wpjt", 1, [](zs::DbfTable& t, zs::Record& r, int) {
      t.setNumber(r, t.requireField("act"), 1);
      t.setText(r, t.requireField("pname"), "P");
      t.setText(r, t.requireField("ymd"), "2026.01.01");
      t.setNumber(r, t.requireField("capacity"), 10);
    });
    makeTable(dir, "wpjt11", kMajors, [](zs::DbfTable& t, zs::Record& r, int i) {
      t.setText(r, t.requireField("pname"), "P");
      t.setText(r, t.requireField("order1"), zc::stepNumber(i + 1));
      t.setText(r, t.requireField("process1"), major(i));
    });
    makeTable(dir, "wpjt12", kMinors, [](zs::DbfTable& t, zs::Record& r, int n) {
      t.setText(r, t.requireField("pname"), "P");
      t.setText(r, t.requireField("order1"), zc::stepNumber(n % kMajors + 1));
      t.setText(r, t.requireField("process1"), major(n % kMajors));
      t.setText(r, t.requireField("order2"), zc::stepNumber(n / kMajors + 1));
      t.setText(r, t.requireField("process2"), minor(n));
      t.setText(r, t.requireField("bymd1"), zs::addDays("2026.01.01", n % 300));
      t.setText(r, t.requireField("bymd2"), zs::addDays("2026.01.01", n % 300 + 5));
    });
    makeTable(dir, "wpjt22", kMinors * kResources, [](zs::DbfTable& t, zs::Record& r, int i) {
      const int n = i / kResources;
      t.setText(r, t.requireField("pname"), "P");
      t.setText(r, t.requireField("process1"), major(n % kMajors));
      t.setText(r, t.requireField("process2"), minor(n));
      t.setText(r, t.requireField("utility"), resource(i));
      t.setNumber(r, t.requireField("bqtty"), 10);
      t.setNumber(r, t.requireField("bprice"), 250);
    });
    makeTable(dir, "wdpjt", kRecords, [](zs::DbfTable& t, zs::Record& r, int i) {
      const int n = i % kMinors;
      t.setText(r, t.requireField("ymd"), zs::addDays("2026.01.01", i % 365));
      t.setText(r, t.requireField("pname"), "P");
      t.setText(r, t.requireField("process1"), major(n % kMajors));
      t.setText(r, t.requireField("process2"), minor(n));
      t.setText(r, t.requireField("utility"), resource(i));
      t.setNumber(r, t.requireField("qtty"), 1.5);
      t.setNumber(r, t.requireField("uprice"), 12.25);
      t.setNumber(r, t.requireField("price"), 18.38);
    });
    // Totals, step amounts and periods as the rules keep them.
    zs::Workspace ws;
    zc::recalculate(ws, dir, 1);
  }
  ~BenchDir() { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

BenchDir& benchDir() {
  static BenchDir d;
  return d;
}

zc::Prompts yes() {
  return {[](const std::string&, const std::string&) { return true; }, [](const std::string&, const std::string&) {}};
}

// The rows a grid shows, listed once as it lists them when it opens.
std::vector<zs::RecNo> screenRows(zs::Cursor& c, std::size_t rows = 25) {
  std::vector<zs::RecNo> out;
  zs::ViewLister lister(c, c.recno());
  lister.forward(out, rows);
  return out;
}
// A grid redrawn after an edit: its shown rows read again.
double readRows(zs::Cursor& c, const std::vector<zs::RecNo>& rows) {
  double sum = 0;
  for (zs::RecNo n : rows) {
    c.go(n);
    sum += c.number("qtty") + c.number("price");
  }
  return sum;
}

void paint(zentavo::ui::ScheduleChart& chart, QImage& image) { chart.render(&image); }

void BM_RecordTypedRolledUpAndRedrawn(benchmark::State& state) {
  BenchDir& d = benchDir();
  zs::Workspace ws;
  zc::EditProtocol edits;
  zc::DailyWorkModel panel(ws, d.dir, edits, yes(), {});
  zc::ProjectTables tables(ws, d.dir);
  zentavo::ui::ScheduleChart chart;
  chart.resize(900, 150);
  QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
  // Minor step 1,000: major step 11, "소11".
  panel.setPlace({"P", zc::StepKey{"P", major(1000 % kMajors), minor(1000)}, "2026.05.01"});
  panel.setScope(zc::WorkScope::Minor);
  panel.grid().goTop();
  const zs::RecNo typed = panel.grid().recno();
  const std::vector<zs::RecNo> shown = screenRows(panel.grid());
  // The resource grid of the minor step.
  zs::Cursor& resources = ws.use(zc::schemaTable("wpjt22").path(d.dir), "wpjt22");
  resources.setOrder("utility");
  resources.setFilter("pname = \"P\" .and. process2 = \"" + minor(1000) + "\"");
  resources.goTop();
  const std::vector<zs::RecNo> resourceRows = screenRows(resources, 10);
  const bool redraw = state.range(0) != 0;
  double q = 2;
  for (auto _ : state) {
    panel.grid().go(typed);
    edits.gotFocus(zc::work_cell::kQuantity);
    panel.grid().setNumber("qtty", q);
    edits.markTyped();
    edits.lostFocus(zc::work_cell::kQuantity);
    q = q == 2 ? 3 : 2;
    if (!redraw) continue;
    benchmark::DoNotOptimize(readRows(panel.grid(), shown));
    benchmark::DoNotOptimize(readRows(resources, resourceRows));
    const zc::ChartProject c = zc::chartProject(tables, "P");
    chart.showProject(c.plan, c.actual, c.steps);
    paint(chart, image);
  }
}
// Argument 0: the roll-up alone; 1: with the rows shown by the daily-work and
// resource grids read again and the chart laid out and painted again.
BENCHMARK(BM_RecordTypedRolledUpAndRedrawn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ChartRedrawn(benchmark::State& state) {
  BenchDir& d = benchDir();
  zs::Workspace ws;
  zc::ProjectTables tables(ws, d.dir);
  const zc::ChartProject c = zc::chartProject(tables, "P");
  zentavo::ui::ScheduleChart chart;
  chart.resize(900, 150);
  QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    chart.showProject(c.plan, c.actual, c.steps);
    paint(chart, image);
  }
  state.counters["bars"] = static_cast<double>(chart.bars().size());
}
BENCHMARK(BM_ChartRedrawn)->Unit(benchmark::kMillisecond);

void BM_SliderAcrossTheProject(benchmark::State& state) {
  BenchDir& d = benchDir();
  zs::Workspace ws;
  zc::ProjectTables tables(ws, d.dir);
  const zc::ChartProject c = zc::chartProject(tables, "P");
  zentavo::ui::ScheduleChart chart;
  chart.resize(900, 150);
  chart.showProject(c.plan, c.actual, c.steps);
  QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
  QString date;
  QObject::connect(&chart, &zentavo::ui::ScheduleChart::workDateChosen, [&](const QString& ymd) { date = ymd; });
  double slowest = 0;
  int frames = 0;
  for (auto _ : state) {
    for (int v = 1; v <= chart.slider()->maximum(); ++v) {
      const auto start = std::chrono::steady_clock::now();
      chart.slider()->setValue(v);
      paint(chart, image);
      slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      ++frames;
    }
  }
  state.counters["slowest frame ms"] = slowest;
  state.counters["frames"] = frames;
}
BENCHMARK(BM_SliderAcrossTheProject)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
