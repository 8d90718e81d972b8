// Speed of the start and of the data set-up over ten years of data: the tables
// the schedule window reads filled as bench/schedule_data.h says (1,000,000
// diary rows, 1,000,000 project memos, 100,000 contacts, 10,000 anniversaries),
// built once per run in a temporary program directory.
//
// - BM_StartupToEventLoop: the application object's ordinary start up to the
//   event loop (configuration tables, run marker, user record, main menu,
//   schedule window) with a shell that shows nothing.
// - BM_StartupDesktopOffscreen: the same with the real main window and desktop
//   shell on the offscreen platform, the main window shown maximised, run until
//   the program is idle.
// - BM_StartupWithScheduleWindow: the same with the schedule window registered,
//   so the start shows it over the data set, run until idle: what a user waits
//   for. Goal: under 100 ms of CPU; the counter rss_growth_mb is the memory the
//   start added to the process.
// - BM_ScheduleWorkAreas: the schedule window's work areas opened and
//   positioned on a day, over the same data set.
// - BM_SetupMode0: the set-up of the menu command "색인작성" (mode 0: pack every
//   table and rebuild every tag), its one-second pause left out.
//
// During the start benchmarks a second "instance" holds aconfig open, so each
// orderly end skips the exit backup (a copy of the whole data set), which is
// not part of the start.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "core/schema/schema.h"
#include "run_to_idle.h"
#include "schedule_data.h"
#include "core/data/setup.h"
#include "core/shell/application.h"
#include "store/workspace.h"
#include "store/error.h"
#include "ui/desktop_shell.h"
#include "ui/shell/main_window.h"
#include "ui/message_answers.h"
#include "ui/shell/message_service.h"
#if __has_include("ui/diary/schedule_window.h")
#include "ui/diary/schedule_window.h"
#define ZENTAVO_BENCH_SCHEDULE 1
#endif

namespace fs = std::filesystem;
namespace zc = zentavo::core;
namespace zs = zentavo::store;
namespace zu = zentavo::ui;

namespace {

const char* kUser = "bench";

fs::path buildDataSet() {
  const fs::path dir = fs::temp_directory_path() / ("zentavo-startup-bench-" + std::to_string(::getpid()));
  auto started = std::chrono::steady_clock::now();
  zentavo::bench::makeScheduleData(dir, kUser);
  auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::fprintf(stderr, "data set built in %s in %.1f s\n", dir.c_str(), seconds);
  return dir;
}

const fs::path& dataSet() {
  static const fs::path dir = buildDataSet();
  return dir;
}

// Holds aconfig open as another running instance would, so the orderly end
// skips the exit backup.
struct OtherInstance {
  explicit OtherInstance(const fs::path& dir) { ws.use(zc::schemaTable("aconfig").path(dir), "aconfig"); }
  zs::Workspace ws;
};

// A shell that shows nothing; the event loop stops the clock and returns.
class QuietShell : public zc::Shell {
 public:
  explicit QuietShell(benchmark::State& state) : m_state(state) {}
  bool ask(const std::string&, const std::string&, bool) override { return false; }
  void refuse(const std::string&, const std::string&) override {}
  void report(const std::string&, const std::string&) override {}
  void runSetup(int) override { m_state.SkipWithError("the start asked for a set-up"); }
  void installMainMenu() override {}
  void installReducedMenu() override {}
  void showSchedule() override {}
  bool openUrl(const std::string&) override { return false; }
  void runEventLoop() override { m_state.PauseTiming(); }
  void quit() override {}
  bool closeAllWindows() override { return true; }

 private:
  benchmark::State& m_state;
};

void BM_StartupToEventLoop(benchmark::State& state) {
  const fs::path& dir = dataSet();
  OtherInstance other(dir);
  for (auto _ : state) {
    {
      zc::Session session;
      session.programDir = dir;
      session.cuser = kUser;
      zs::Workspace ws;
      QuietShell shell(state);
      zc::Application app(session, ws, shell);
      if (!app.init()) state.SkipWithError("refused as a second instance");
      app.run();
      if (app.setupRan()) state.SkipWithError("a set-up ran");
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartupToEventLoop)->Unit(benchmark::kMillisecond);

void startupDesktop(benchmark::State& state, bool withSchedule) {
  const fs::path& dir = dataSet();
  OtherInstance other(dir);
  zu::testing::MessageAnswers answers;  // any question is answered Cancel
  double growth = 0;
  for (auto _ : state) {
    {
      zc::Session session;
      session.programDir = dir;
      session.cuser = kUser;
      zs::Workspace ws;
      zu::MainWindow window;
      zu::DesktopShell shell(session, ws, window);
#ifdef ZENTAVO_BENCH_SCHEDULE
      if (withSchedule) zu::registerScheduleWindow(shell.windows());
#else
      (void)withSchedule;
#endif
      zc::Application app(session, ws, shell);
      shell.bind(app);
      window.showMaximized();
      if (!app.init()) state.SkipWithError("refused as a second instance");
      const double rssBefore = zentavo::bench::residentMegabytes();
      QTimer::singleShot(0, &window, [&] {
        if (!zentavo::bench::runToIdle()) state.SkipWithError("the program did not settle");
        state.PauseTiming();
        growth = std::max(growth, zentavo::bench::residentMegabytes() - rssBefore);
        app.exitCommand();
      });
      app.run();
    }
    state.ResumeTiming();
  }
  state.counters["rss_growth_mb"] = growth;
}

void BM_StartupDesktopOffscreen(benchmark::State& state) { startupDesktop(state, false); }
BENCHMARK(BM_StartupDesktopOffscreen)->Unit(benchmark::kMillisecond);

#ifdef ZENTAVO_BENCH_SCHEDULE
// The whole start with the schedule window shown (its work areas over the
// large data set, the chosen day today).
void BM_StartupWithScheduleWindow(benchmark::State& state) { startupDesktop(state, true); }
BENCHMARK(BM_StartupWithScheduleWindow)->Unit(benchmark::kMillisecond);
#endif

// What the schedule window adds to the start: its work areas over the large
// data set opened in their orders, each positioned on today (a seek, near for
// the memo list). A baseline for the window, which is measured on its own once
// it is registered in the start above.
void BM_ScheduleWorkAreas(benchmark::State& state) {
  const fs::path& dir = dataSet();
  const std::string today = zentavo::bench::dayText(45000);
  struct Area {
    const char* alias;
    const char* table;
    const char* order;
  };
  const Area areas[] = {{"calendar", "calendar", "solar"}, {"memorial", "memorial", "memorial"},
                        {"diary", "diary", "diary"},       {"mdiary", "mdiary", "mdiary"},
                        {"diary1", "mdiary", "mdiary"},    {"diary2", "mdiary", "mdiary"},
                        {"customer", "customer", "ctc4"},  {"mpjt", "mpjt", "mpjt"}};
  for (auto _ : state) {
    zs::Workspace ws;
    for (const Area& a : areas) {
      zs::Cursor& c = ws.use(zc::schemaTable(a.table).path(dir), a.alias);
      c.setOrder(a.order);
      if (std::string_view(a.order) == "ctc4")
        c.goTop();
      else
        benchmark::DoNotOptimize(c.seek(today, true));
    }
    state.PauseTiming();
    ws.closeAll();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ScheduleWorkAreas)->Unit(benchmark::kMillisecond);

void BM_SetupMode0(benchmark::State& state) {
  const fs::path& dir = dataSet();
  for (auto _ : state) {
    zc::Session session;
    session.programDir = dir;
    session.cuser = kUser;
    zs::Workspace ws;
    zentavo::bench::QuietProgress progress;
    zc::DataSetup setup(session, ws, 0, progress);
    setup.open();
    setup.initialise();
    setup.work();
    setup.close();
    state.PauseTiming();
    ws.closeAll();
    fs::remove(session.runMarker());
    state.ResumeTiming();
  }
  // The rows the set-up went over (none is marked, so the packs keep them all).
  for (const char* name : {"mdiary", "mpjt", "customer", "memorial"})
    state.counters[name] = double(zs::DbfTable::open(zc::schemaTable(name).path(dir), zs::OpenMode::ReadOnly)->recordCount());
}
BENCHMARK(BM_SetupMode0)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(fs::temp_directory_path() / ("zentavo-startup-bench-" + std::to_string(::getpid())), ec);
  return 0;
}
