// Speed of the start and of the data set-up over a large data set: 1,000,000
// daily work rows (`wdpjt`), 73,000 calendar days and 100,000 contacts
// (`customer`), built once per run in a temporary program directory (the
// set-up in mode 1 makes the tables, the rows are appended with the tables
// opened exclusively, then every tag is rebuilt).
//
// - BM_StartupToEventLoop: the application object's ordinary start up to the
//   event loop (configuration tables, run marker, user record, main menu,
//   schedule window) with a shell that shows nothing. Goal: under 0.5 s, and no
//   growth with the data set (the start reads no data table).
// - BM_StartupDesktopOffscreen: the same with the real main window and desktop
//   shell on the offscreen platform, the main window shown maximised, up to the
//   first pass of the event loop.
// - BM_StartupWithScheduleWindow: the same with the schedule window registered,
//   so the start shows it (built only where the schedule window is part of
//   the ui layer).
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

#include "core/data/schema.h"
#include "core/data/setup.h"
#include "core/shell/application.h"
#include "store/cursor.h"
#include "store/error.h"
#include "ui/shell/desktop_shell.h"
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

constexpr int kWorkRows = 1000000;
constexpr int kCalendarDays = 73000;
constexpr int kContacts = 100000;
const char* kUser = "bench";

class QuietProgress : public zc::SetupProgress {
 public:
  void setBar(int) override {}
  void setText(const std::string&) override {}
  void setTitle(const std::string&) override {}
  void pause(int) override {}
};

// Appends `count` rows made by `fill` to a table opened exclusively without
// its index, then rebuilds every tag of the table.
template <class Fill>
void bulkAppend(const fs::path& programDir, const char* name, int count, Fill fill) {
  const zc::TableDef& def = zc::schemaTable(name);
  const fs::path path = def.path(programDir);
  {
    auto table = zs::Table::openWithoutIndex(path, zs::OpenMode::Exclusive);
    zs::DbfTable& dbf = table->dbf();
    zs::Record row = dbf.blank();
    for (int i = 0; i < count; ++i) {
      row = dbf.blank();
      fill(dbf, row, i);
      dbf.append(row);
    }
    dbf.close();
  }
  zs::Table::open(path, zs::OpenMode::Exclusive)->reindex();
}

// yyyy.mm.dd of day `n` after 1900.01.01 (proleptic Gregorian).
std::string dayText(int n) {
  using namespace std::chrono;
  year_month_day d{sys_days{year{1900} / January / 1} + days{n}};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d.%02u.%02u", int(d.year()), unsigned(d.month()), unsigned(d.day()));
  return buf;
}

fs::path buildDataSet() {
  const fs::path dir = fs::temp_directory_path() / ("zentavo-startup-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto started = std::chrono::steady_clock::now();
  {
    zc::Session session;
    session.programDir = dir;
    session.cuser = kUser;
    zs::Workspace ws;
    QuietProgress progress;
    zc::DataSetup setup(session, ws, 1, progress);
    setup.open();
    setup.initialise();
    setup.work();
    setup.close();
    ws.closeAll();
    fs::remove(session.runMarker());
  }
  bulkAppend(dir, "wdpjt", kWorkRows, [](zs::DbfTable& t, zs::Record& r, int i) {
    t.setText(r, t.requireField("ymd"), dayText(36500 + i % 9000));
    t.setText(r, t.requireField("pname"), "현장" + std::to_string(i % 500) + "_2024_" + std::to_string(i % 7));
    t.setText(r, t.requireField("process1"), "공정" + std::to_string(i % 11));
    t.setText(r, t.requireField("process2"), "세부" + std::to_string(i % 23));
    t.setText(r, t.requireField("utility"), "자재" + std::to_string(i % 301));
    t.setNumber(r, t.requireField("qtty"), (i % 1000) * 0.125);
    t.setNumber(r, t.requireField("uprice"), (i % 3000) * 10.5);
    t.setNumber(r, t.requireField("price"), (i % 1000) * 0.125 * (i % 3000) * 10.5);
  });
  bulkAppend(dir, "calendar", kCalendarDays, [](zs::DbfTable& t, zs::Record& r, int i) {
    t.setText(r, t.requireField("ymd"), dayText(i));
    t.setText(r, t.requireField("id"), i % 29 == 0 ? "1" : "0");
    t.setText(r, t.requireField("lymd"), dayText(i + 30000));
    t.setText(r, t.requireField("sun1"), "07:31");
    t.setText(r, t.requireField("sun2"), "17:42");
    t.setText(r, t.requireField("tide"), "7물");
  });
  bulkAppend(dir, "customer", kContacts, [](zs::DbfTable& t, zs::Record& r, int i) {
    char code[16];
    std::snprintf(code, sizeof code, "%c%c%05d", 'A' + i % 26, 'A' + (i / 26) % 26, i % 100000);
    t.setText(r, t.requireField("ctname1"), "거래처" + std::to_string(i));
    t.setText(r, t.requireField("ctname3"), "대표" + std::to_string(i % 977));
    t.setText(r, t.requireField("cttel1"), "02");
    t.setText(r, t.requireField("cttel2"), std::to_string(5550000 + i));
    t.setText(r, t.requireField("ctcode4"), code);
    t.setText(r, t.requireField("ctadress"), "서울시 중구 " + std::to_string(i % 300) + "번지");
  });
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
      QTimer::singleShot(0, &window, [&] {
        state.PauseTiming();
        app.exitCommand();
      });
      app.run();
    }
    state.ResumeTiming();
  }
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
  const std::string today = dayText(45000);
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
    QuietProgress progress;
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
  for (const char* name : {"wdpjt", "calendar", "customer"})
    state.counters[name] = double(zs::DbfTable::open(zc::schemaTable(name).path(dir), zs::OpenMode::ReadOnly)->recordCount());
}
BENCHMARK(BM_SetupMode0)->Unit(benchmark::kMillisecond)->Iterations(3);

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
