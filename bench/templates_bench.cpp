// Speed of the template windows' rules: opening the template window over a
// library of 2,000 templates (the tree built from every record, the saved node
// selected and synchronised), and the steps editor following a click on a major
// step of a template with 99 major and 2,000 minor steps (the minor steps, the
// totals and the resources limited and listed as the grids list them). The
// step tables also hold the rows of 50 other templates. The window benches do
// the same in the windows: the template window's tree control filled, and the
// click in the steps editor with its four grids listed and painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>
#include <filesystem>
#include <unistd.h>

#include "core/schema/schema.h"
#include "core/shell/settings.h"
#include "core/templates/template_library.h"
#include "core/templates/template_steps.h"
#include "schema_tables.h"
#include "store/table.h"
#include "ui/shell/main_window.h"
#include "ui/shell/window_registry.h"
#include "ui/templates/steps_window.h"
#include "ui/templates/template_window.h"
#include "ui/widgets/cursor_grid.h"

namespace zc = zentavo::core;
namespace zs = zentavo::store;
namespace zu = zentavo::ui;

namespace {

constexpr int kTypes = 20, kItems = 9, kSubItems = 10;  // 20 + 180 + 1,800 = 2,000 templates
constexpr int kMajors = 99, kMinors = 2000, kOtherTemplates = 50;

using zentavo::bench::makeTable;

std::string header(int n) { return "H" + std::to_string(n); }

struct BenchDir {
  BenchDir() {
    session.programDir = std::filesystem::temp_directory_path() / ("zentavo-templates-bench-" + std::to_string(::getpid()));
    session.cuser = "bench";
    const auto& dir = session.programDir;
    for (const char* d : {"basedata", "diary", "project"}) std::filesystem::create_directories(dir / d);
    makeTable(dir, "apjt", kTypes * (1 + kItems * (1 + kSubItems)), [](zs::DbfTable& t, zs::Record& r, int i) {
      int type = i / (1 + kItems * (1 + kSubItems)), rest = i % (1 + kItems * (1 + kSubItems));
      t.setText(r, t.requireField("type"), "유형" + std::to_string(type));
      if (rest > 0) {
        int item = (rest - 1) / (1 + kSubItems), sub = (rest - 1) % (1 + kSubItems);
        t.setText(r, t.requireField("item1"), "항목" + std::to_string(item));
        if (sub > 0) t.setText(r, t.requireField("item2"), "세부" + std::to_string(sub));
      }
      t.setText(r, t.requireField("pname"), header(i));
    });
    // Template H0 has the 99 major steps; the others 5 each.
    const int otherMajors = kOtherTemplates * 5;
    makeTable(dir, "apjt11", kMajors + otherMajors, [](zs::DbfTable& t, zs::Record& r, int i) {
      bool mine = i < kMajors;
      int n = mine ? i + 1 : (i - kMajors) % 5 + 1;
      t.setText(r, t.requireField("pname"), mine ? header(0) : header(1 + (i - kMajors) / 5));
      t.setText(r, t.requireField("order1"), zc::stepNumber(n));
      t.setText(r, t.requireField("process1"), "대" + std::to_string(n));
      t.setNumber(r, t.requireField("day2"), 30);
    });
    const int otherMinors = kOtherTemplates * 40;
    makeTable(dir, "apjt12", kMinors + otherMinors, [](zs::DbfTable& t, zs::Record& r, int i) {
      bool mine = i < kMinors;
      int major = mine ? i % kMajors + 1 : (i - kMinors) % 5 + 1;
      int order2 = mine ? i / kMajors + 1 : (i - kMinors) / 5 % 8 + 1;
      t.setText(r, t.requireField("pname"), mine ? header(0) : header(1 + (i - kMinors) / 40));
      t.setText(r, t.requireField("order1"), zc::stepNumber(major));
      t.setText(r, t.requireField("process1"), "대" + std::to_string(major));
      t.setText(r, t.requireField("order2"), zc::stepNumber(order2));
      t.setText(r, t.requireField("process2"), "소" + std::to_string(order2));
      t.setNumber(r, t.requireField("day2"), 3);
    });
    // Three resources for every minor step of H0.
    makeTable(dir, "apjt22", kMinors * 3, [](zs::DbfTable& t, zs::Record& r, int i) {
      int minor = i / 3;
      t.setText(r, t.requireField("pname"), header(0));
      t.setText(r, t.requireField("process1"), "대" + std::to_string(minor % kMajors + 1));
      t.setText(r, t.requireField("process2"), "소" + std::to_string(minor / kMajors + 1));
      t.setText(r, t.requireField("utility"), "자원" + std::to_string(i % 3));
      t.setNumber(r, t.requireField("uqtty"), 1 + i % 5);
      t.setNumber(r, t.requireField("uprice"), 100 + i % 7);
    });
    for (const char* t : {"apjt21", "stpu", "aconfig"}) makeTable(dir, t, 0, [](zs::DbfTable&, zs::Record&, int) {});
    zc::Settings(dir).setApjtitem("유형19/항목8/세부10");
  }
  ~BenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(session.programDir, ec);
  }
  zc::Session session;
};

BenchDir& benchDir() {
  static BenchDir dir;
  return dir;
}

zc::Prompts silent() {
  return {[](const std::string&, const std::string&) { return true; }, [](const std::string&, const std::string&) {}};
}

// Creating the template window: cursors opened, the tree of 2,000 nodes built,
// the saved node selected and synchronised.
void BM_TemplateTreeOpen(benchmark::State& state) {
  BenchDir& dir = benchDir();
  for (auto _ : state) {
    zs::Workspace ws;
    zc::TemplateLibrary library(ws, dir.session, silent());
    library.open();
    if (library.tree().size() != 2000) state.SkipWithError("the tree does not have 2,000 nodes");
    benchmark::DoNotOptimize(library.boxes().path);
  }
}
BENCHMARK(BM_TemplateTreeOpen)->Unit(benchmark::kMillisecond);

// A click on another major step of the template with 99 major and 2,000 minor
// steps: its minor steps, totals and resources limited, and the rows of the
// three grids listed.
void BM_StepsSelectMajor(benchmark::State& state) {
  BenchDir& dir = benchDir();
  zs::Workspace ws;
  zs::Cursor& apjt = ws.use(zc::schemaTable("apjt").path(dir.session.programDir), "apjt");
  apjt.setOrder("pname");
  apjt.seek(header(0));
  apjt.setOrder("type");
  zc::TemplateSteps steps(ws, dir.session, silent());
  steps.create();
  steps.open();
  std::vector<zs::RecNo> majors = steps.majors().viewRecords();
  if (majors.size() != kMajors) state.SkipWithError("the template does not have 99 major steps");
  std::size_t at = 0, rows = 0;
  for (auto _ : state) {
    steps.majors().go(majors[at++ % majors.size()]);
    steps.selectMajor();
    rows = steps.minors().viewRecords().size() + steps.totals().viewRecords().size() +
           steps.resources().viewRecords().size();
    benchmark::DoNotOptimize(steps.labels());
  }
  state.counters["grid rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_StepsSelectMajor)->Unit(benchmark::kMillisecond);

// Opening the steps editor on that template: the repairs, the whole-template
// roll-up of 6,000 resource rows and the first selection.
void BM_StepsOpen(benchmark::State& state) {
  BenchDir& dir = benchDir();
  zs::Workspace ws;
  zs::Cursor& apjt = ws.use(zc::schemaTable("apjt").path(dir.session.programDir), "apjt");
  apjt.setOrder("pname");
  apjt.seek(header(0));
  apjt.setOrder("type");
  zc::TemplateSteps steps(ws, dir.session, silent());
  steps.create();
  for (auto _ : state) steps.open();
}
BENCHMARK(BM_StepsOpen)->Unit(benchmark::kMillisecond);

// The same click in the steps editor window: the selection handling, the
// minor step, resource and total grids listed anew, and all four painted.
void BM_StepsWindowSelectMajor(benchmark::State& state) {
  BenchDir& dir = benchDir();
  zc::Session session = dir.session;
  zs::Workspace ws;
  zs::Cursor& apjt = ws.use(zc::schemaTable("apjt").path(session.programDir), "apjt");
  apjt.setOrder("pname");
  apjt.seek(header(0));
  apjt.setOrder("type");
  zu::MainWindow window;
  zu::WindowRegistry registry(session, ws, window);
  zu::registerTemplateWindows(registry);
  window.resize(1400, 900);
  window.show();
  auto* steps = qobject_cast<zu::StepsWindow*>(registry.show(zc::window::otpe));
  if (!steps) {
    state.SkipWithError("the steps editor did not open");
    return;
  }
  zu::CursorGrid* majors = steps->majorGrid();
  QApplication::processEvents();
  int row = 0;
  for (auto _ : state) {
    row = (row + 37) % kMajors;
    majors->setCurrentIndex(majors->gridModel().index(row, 1));
    for (zu::CursorGrid* g : {majors, steps->minorGrid(), steps->resourceGrid(), steps->totalGrid()})
      g->viewport()->repaint();
  }
  state.counters["minor rows"] = steps->minorGrid()->gridModel().rowCount();
  steps->closeWindow();
  QApplication::processEvents();
}
BENCHMARK(BM_StepsWindowSelectMajor)->Unit(benchmark::kMillisecond);

// The template window opened over the 2,000 templates (its tree control filled
// and the saved node selected) and closed again.
void BM_TemplateWindowOpen(benchmark::State& state) {
  BenchDir& dir = benchDir();
  zc::Session session = dir.session;
  zs::Workspace ws;
  zu::MainWindow window;
  zu::WindowRegistry registry(session, ws, window);
  zu::registerTemplateWindows(registry);
  window.resize(1400, 900);
  window.show();
  int items = 0;
  for (auto _ : state) {
    auto* w = qobject_cast<zu::TemplateWindow*>(registry.show(zc::window::oapt));
    if (!w) {
      state.SkipWithError("the template window did not open");
      return;
    }
    w->tree()->viewport()->repaint();
    state.PauseTiming();
    items = static_cast<int>(w->library().tree().size());
    w->closeWindow();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["nodes"] = items;
}
BENCHMARK(BM_TemplateWindowOpen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
