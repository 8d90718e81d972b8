// Speed of the working project rules over a project of 99 major steps, 2,000
// minor steps (three resources each) and 200,000 daily work records, beside a
// second project of the same size of steps: selecting the project (its tabs
// counted and titled, the overview bound, a step tab bound with its resource
// rows, and both summaries), and recalculating it ("다시계산", which reads every
// record of the project). Targets: selection under 100 ms, recalculation under 2 s.
//
// The BM_Window* benchmarks run the program itself over the same data
// (main window, desktop shell and start, offscreen) and time what the user
// waits for, each run until the program is idle: opening the working project
// window, selecting the other project in its list, switching a step tab, and
// "다시계산" (with the resident memory before and after). Beside each, its
// floor in the same run: the same action in the same window over a project of
// one step and no records (what the window's widgets cost themselves).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <unistd.h>

#include "core/shell/application.h"
#include "run_to_idle.h"
#include "running_program.h"
#include "schedule_data.h"
#include "ui/message_answers.h"
#include "ui/widgets/colour_tab_bar.h"
#include "ui/projects/project_window.h"
#include "ui/desktop_shell.h"
#include "ui/shell/main_window.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/cursor_grid.h"

#include "core/schema/schema.h"
#include "core/projects/project_plan.h"
#include "core/projects/working_project.h"
#include "core/templates/template_steps.h"
#include "store/date_text.h"
#include "schema_tables.h"
#include "store/table.h"

namespace zb = zentavo::bench;
namespace zc = zentavo::core;
namespace zs = zentavo::store;
namespace zu = zentavo::ui;

namespace {

constexpr int kMajors = 99, kMinors = 2000, kResources = 3, kRecords = 200000;

using zentavo::bench::makeTable;

// Two projects: "P" and "Q" (the other, listed after P), each with as many steps; the records are P's.
std::string projectOf(int i, int perProject) { return i < perProject ? "P" : "Q"; }
// The other project's major steps have names of their own, so that selecting
// it titles every tab anew.
std::string majorName(int m, const std::string& project = "P") { return (project == "P" ? "대" : "다") + std::to_string(m + 1); }
std::string minorName(int n) { return "소" + std::to_string(n / kMajors + 1); }

// The program directory as the set-up makes it, for the program to start over.
void setUp(zc::Session s) {
  std::filesystem::create_directories(s.programDir);
  zs::Workspace ws;
  zb::QuietProgress progress;
  zc::DataSetup setup(s, ws, 1, progress);
  setup.open();
  setup.initialise();
  setup.work();
  setup.close();
  ws.closeAll();
  std::filesystem::remove(s.runMarker());
}

struct BenchDir {
  // `big`: the two projects of 99 major and 2,000 minor steps, with P's
  // 200,000 records; otherwise the floor: the same two projects of one step each.
  explicit BenchDir(bool big = true, const char* name = "projects") {
    const int kMajors = big ? ::kMajors : 1, kMinors = big ? ::kMinors : 1, kRecords = big ? ::kRecords : 0;
    session.programDir =
        std::filesystem::temp_directory_path() / ("zentavo-" + std::string(name) + "-bench-" + std::to_string(::getpid()));
    session.cuser = "bench";
    session.applyCdec("320");
    const auto& dir = session.programDir;
    setUp(session);
    for (const char* d : {"basedata", "diary", "project"}) std::filesystem::create_directories(dir / d);
    for (const char* t : {"apjt", "apjt11", "apjt12", "apjt21", "apjt22", "stpu", "mpjt"}) makeTable(dir, t, 0, [](auto&, auto&, int) {});
    makeTable(dir, "wpjt", 2, [](zs::DbfTable& t, zs::Record& r, int i) {
      t.setNumber(r, t.requireField("act"), 1);
      t.setText(r, t.requireField("pname"), i == 0 ? "P" : "Q");
      t.setText(r, t.requireField("ymd"), "2026.01.01");
      t.setNumber(r, t.requireField("capacity"), 10);
    });
    makeTable(dir, "wpjt11", 2 * kMajors, [kMajors](zs::DbfTable& t, zs::Record& r, int i) {
      t.setText(r, t.requireField("pname"), projectOf(i, kMajors));
      t.setText(r, t.requireField("order1"), zc::stepNumber(i % kMajors + 1));
      t.setText(r, t.requireField("process1"), majorName(i % kMajors, projectOf(i, kMajors)));
    });
    makeTable(dir, "wpjt12", 2 * kMinors, [kMajors, kMinors](zs::DbfTable& t, zs::Record& r, int i) {
      const int n = i % kMinors;
      t.setText(r, t.requireField("pname"), projectOf(i, kMinors));
      t.setText(r, t.requireField("order1"), zc::stepNumber(n % kMajors + 1));
      t.setText(r, t.requireField("process1"), majorName(n % kMajors, projectOf(i, kMinors)));
      t.setText(r, t.requireField("order2"), zc::stepNumber(n / kMajors + 1));
      t.setText(r, t.requireField("process2"), minorName(n));
      t.setText(r, t.requireField("bymd1"), zs::addDays("2026.01.01", n % 300));
      t.setText(r, t.requireField("bymd2"), zs::addDays("2026.01.01", n % 300 + 5));
    });
    makeTable(dir, "wpjt22", 2 * kMinors * kResources, [kMajors, kMinors](zs::DbfTable& t, zs::Record& r, int i) {
      const int n = i / kResources % kMinors;
      t.setText(r, t.requireField("pname"), projectOf(i, kMinors * kResources));
      t.setText(r, t.requireField("process1"), majorName(n % kMajors, projectOf(i, kMinors * kResources)));
      t.setText(r, t.requireField("process2"), minorName(n));
      t.setText(r, t.requireField("utility"), "자원" + std::to_string(i % kResources));
      t.setNumber(r, t.requireField("bqtty"), 10);
      t.setNumber(r, t.requireField("bprice"), 250);
    });
    for (const char* t : {"wpjt2", "wpjt21"}) makeTable(dir, t, 0, [](auto&, auto&, int) {});
    makeTable(dir, "wdpjt", kRecords, [kMajors, kMinors](zs::DbfTable& t, zs::Record& r, int i) {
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
BenchDir& floorDir() {
  static BenchDir dir(false, "projects-floor");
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

// The program started over a data set; `work` runs inside the event loop once
// the start is idle, then the program ends. Any question is answered OK.
void withRunningProgram(benchmark::State& state, BenchDir& dir, const std::function<void(zu::WindowRegistry&)>& work) {
  zu::testing::MessageAnswers answers;
  answers.fallback = true;
  struct Count {
    benchmark::State& state;
    zu::testing::MessageAnswers& answers;
    ~Count() {
      state.counters["questions"] = static_cast<double>(answers.seen.size());
      if (qEnvironmentVariableIsSet("PROJECTS_BENCH_MESSAGES"))
        for (const auto& m : answers.seen) std::fprintf(stderr, "message: %s\n", m.text.toUtf8().constData());
    }
  } count{state, answers};
  zb::runProgram(
      state, dir.session, [](zu::WindowRegistry& windows) { zu::registerProjectWindow(windows); },
      [&](zu::MainWindow&, zu::WindowRegistry& windows, zs::Workspace&) { work(windows); });
}

BenchDir& dirOf(const benchmark::State& state) { return state.range(0) == 0 ? benchDir() : floorDir(); }

// The working project window opened, run until idle. It opens on the project
// its last closing saved; `onP` then selects P, the list's first, untimed.
zu::ProjectWindow* openWindow(zu::WindowRegistry& windows, benchmark::State* onP = nullptr) {
  auto* w = qobject_cast<zu::ProjectWindow*>(windows.show(zc::window::owpt));
  zb::runToIdle();
  if (w && onP) {
    zu::CursorGrid* list = w->projectList();
    list->setCurrentIndex(list->model()->index(0, 0));
    zb::runToIdle();
    if (w->project().projectName() != "P") onP->SkipWithError("P is not selected");
  }
  return w;
}

// Arg 0: the big project; 1: the floor.
void BM_WindowOpen(benchmark::State& state) {
  withRunningProgram(state, dirOf(state), [&](zu::WindowRegistry& windows) {
    {
      // The window opens on P from here on (the saved state names it).
      zu::ProjectWindow* w = openWindow(windows, &state);
      if (w) w->closeWindow();
      zb::runToIdle();
    }
    for (auto _ : state) {
      zu::ProjectWindow* w = openWindow(windows);
      state.PauseTiming();
      if (w) w->closeWindow();
      zb::runToIdle();
      state.ResumeTiming();
    }
  });
}
BENCHMARK(BM_WindowOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The other project chosen in the list, and back, each run until idle.
void BM_WindowSelectProject(benchmark::State& state) {
  withRunningProgram(state, dirOf(state), [&](zu::WindowRegistry& windows) {
    zu::ProjectWindow* w = openWindow(windows, &state);
    if (!w) return state.SkipWithError("no window");
    zu::CursorGrid* list = w->projectList();
    int row = 0;
    for (auto _ : state) {
      row = 1 - row;
      list->setCurrentIndex(list->model()->index(row, 0));
      zb::runToIdle();
    }
  });
}
BENCHMARK(BM_WindowSelectProject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Step tabs shown in turn (the big project's first 50; the floor's one and the overview).
void BM_WindowTabSwitch(benchmark::State& state) {
  withRunningProgram(state, dirOf(state), [&](zu::WindowRegistry& windows) {
    zu::ProjectWindow* w = openWindow(windows, &state);
    if (!w) return state.SkipWithError("no window");
    const int tabs = state.range(0) == 0 ? 50 : 2;
    int k = 0;
    for (auto _ : state) {
      k = k % tabs + 1;
      w->tabBar()->setCurrentIndex(state.range(0) == 0 ? k : k - 1);
      zb::runToIdle();
    }
  });
}
BENCHMARK(BM_WindowTabSwitch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// "다시계산" pressed and answered, run until idle; the resident memory before the
// first and after the last.
void BM_WindowRecalculate(benchmark::State& state) {
  withRunningProgram(state, dirOf(state), [&](zu::WindowRegistry& windows) {
    zu::ProjectWindow* w = openWindow(windows, &state);
    if (!w) return state.SkipWithError("no window");
    auto* button = w->findChild<QPushButton*>(QStringLiteral("recalculate"));
    const double before = zb::residentMegabytes();
    double highest = before;
    for (auto _ : state) {
      button->click();
      zb::runToIdle();
      highest = std::max(highest, zb::residentMegabytes());
    }
    state.counters["rss_highest_mb"] = highest;
    // The records the recalculation read: the data set's, none lost on the way.
    auto work = zs::DbfTable::open(zc::schemaTable("wdpjt").path(dirOf(state).session.programDir), zs::OpenMode::ReadOnly);
    state.counters["records"] = static_cast<double>(work->recordCount());
    state.counters["rss_before_mb"] = before;
    state.counters["rss_after_mb"] = zb::residentMegabytes();
  });
}
BENCHMARK(BM_WindowRecalculate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
