// Speed of the schedule window's day change over ten years of data
// (bench/schedule_data.h: 1,000,000 diary rows, 1,000,000 project memos,
// 100,000 contacts, 10,000 anniversaries), made once per run in a temporary
// program directory.
//
// - BM_DayChange, BM_DayChangeOneContact: the rules' day change alone
//   (core::Schedule::setDay: calendar, weather row, both diary lists and the
//   memo list positioned), for every contact and in the "개별" mode.
// - BM_WindowDayChange/0, /1 and /2 (under a condition no row meets): the running program's schedule window (real
//   main window, desktop shell and start, offscreen): the month calendar moved
//   to another day, then the event loop run until the program is idle (lists
//   relisted and painted), for every contact and in the "개별" mode. This is what
//   the user waits for. Goal: under 16 ms (one frame) in both.
// - BM_WindowChooseSingle: "개별" chosen and "전체" chosen again, each run until
//   idle.
#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCalendarWidget>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
#include <unistd.h>

#include "core/diary/schedule.h"
#include "core/shell/application.h"
#include "run_to_idle.h"
#include "running_program.h"
#include "schedule_data.h"
#include "store/date_text.h"
#include "store/expr/condition.h"
#include "ui/diary/schedule_window.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/message_answers.h"
#include "ui/desktop_shell.h"
#include "ui/shell/main_window.h"
#include "ui/widgets/cursor_grid_model.h"
#include "ui/widgets/option_group.h"

namespace zb = zentavo::bench;
namespace zc = zentavo::core;
namespace zs = zentavo::store;
namespace zu = zentavo::ui;

namespace {

const char* kUser = "bench";

struct BenchDir {
  BenchDir() {
    session.programDir = std::filesystem::temp_directory_path() / ("zentavo-schedule-bench-" + std::to_string(::getpid()));
    session.cuser = kUser;
    zb::makeScheduleData(session.programDir, kUser);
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

// A contact with agreements: the one of the first agreement row.
std::string busyContact() { return zb::contactCode(zb::contactOfRow(1, zb::DataSetSize{}.contacts)); }

// The days the benchmarks step through: a year of 2024, visited in turn.
std::vector<std::string> daysOf(const std::string& first, const std::string& last) {
  std::vector<std::string> out;
  for (std::string d = first; d <= last; d = zs::addDays(d, 1)) out.push_back(d);
  return out;
}
std::vector<std::string> yearOfDays() { return daysOf("2024.01.01", "2024.12.31"); }

// The agreement lists' modes the day change is measured in.
enum class Mode { EveryContact, OneContact, ConditionMeetsNothing };

void runDayChange(benchmark::State& state, Mode mode) {
  BenchDir& dir = benchDir();
  zs::Workspace ws;
  zc::Schedule schedule(ws, dir.session, [](const std::string&, const std::string&) { return false; });
  schedule.open();
  std::vector<std::string> days = yearOfDays();
  if (mode == Mode::OneContact) {
    ws.cursor("customer").seek(busyContact());
    schedule.lists().setOptions(zc::ContactScope::Single, zc::RepetitionOption::All, zc::CalendarOption::All);
  }
  if (mode == Mode::ConditionMeetsNothing) {
    zs::ConditionBuilder b(zs::Codec::cp949());
    schedule.setCondition(b.contains("item", "어느 행에도 없는 말").tree());
    days = daysOf("2016.01.01", "2016.12.31");
  }
  // The first visits append the weather rows; the loop then measures revisits.
  for (const std::string& d : days) schedule.setDay(d);
  std::size_t i = 0;
  for (auto _ : state) {
    bool ok = schedule.setDay(days[i++ % days.size()]).any();
    benchmark::DoNotOptimize(ok);
  }
  schedule.close(0, 0);
}

void BM_DayChange(benchmark::State& state) { runDayChange(state, Mode::EveryContact); }
BENCHMARK(BM_DayChange)->Unit(benchmark::kMicrosecond);

void BM_DayChangeOneContact(benchmark::State& state) { runDayChange(state, Mode::OneContact); }
BENCHMARK(BM_DayChangeOneContact)->Unit(benchmark::kMicrosecond);

// The agreement list under a user condition that no row meets, over days ten
// years back: a day change may not walk the rest of the table to find none.
void BM_DayChangeConditionMeetsNothing(benchmark::State& state) { runDayChange(state, Mode::ConditionMeetsNothing); }
BENCHMARK(BM_DayChangeConditionMeetsNothing)->Unit(benchmark::kMicrosecond);

// The program started over the data set with its schedule window shown; `work`
// runs inside the event loop once the start is idle, then the program ends.
void withRunningWindow(benchmark::State& state,
                       const std::function<void(zu::ScheduleWindow&, zs::Workspace&)>& work) {
  BenchDir& dir = benchDir();
  zu::testing::MessageAnswers answers;  // any question is answered Cancel
  zb::runProgram(
      state, dir.session, [](zu::WindowRegistry& windows) { zu::registerScheduleWindow(windows); },
      [&](zu::MainWindow& window, zu::WindowRegistry&, zs::Workspace& ws) {
        auto* w = window.findChild<zu::ScheduleWindow*>();
        if (!w)
          state.SkipWithError("no schedule window");
        else
          work(*w, ws);
        // Nothing may have to be asked at the end: the weather rows are kept.
      });
}

void showDay(zu::ScheduleWindow& w, const std::string& day) {
  auto d = zs::parseDate(day);
  w.showDay(d->year, d->month, d->day);
  zb::runToIdle();
}

void chooseScope(zu::ScheduleWindow& w, int value) {
  auto* scope = w.findChild<zu::OptionGroup*>(QStringLiteral("scope"));
  scope->button(value)->click();
  zb::runToIdle();
}

// Arg 0: every contact; 1: "개별"; 2: every contact under a user condition that
// no row meets, over days of 2016. There the grid goes on looking for a row in
// bounded steps after the day change, each its own event, for as long as the
// rest of the table takes: what is timed is the day change and the first pass
// of the event loop after it (the window painted and answering again); the
// steps after it run untimed.
void BM_WindowDayChange(benchmark::State& state) {
  const bool single = state.range(0) == 1;
  const bool nothing = state.range(0) == 2;
  withRunningWindow(state, [&](zu::ScheduleWindow& w, zs::Workspace& ws) {
    if (single) {
      ws.cursor("customer").seek(busyContact());
      chooseScope(w, 2);
    }
    std::vector<std::string> days = yearOfDays();
    if (nothing) {
      zs::ConditionBuilder b(zs::Codec::cp949());
      w.run([&] { return w.schedule().setCondition(b.contains("item", "어느 행에도 없는 말").tree()); });
      days = daysOf("2016.01.01", "2016.01.31");
    }
    // First visits append the weather rows; the loop measures revisits.
    for (const std::string& d : days) showDay(w, d);
    std::size_t i = 0;
    if (nothing) {
      for (auto _ : state) {
        auto d = zs::parseDate(days[i++ % days.size()]);
        w.showDay(d->year, d->month, d->day);
        QCoreApplication::sendPostedEvents();
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
        state.PauseTiming();
        zb::runToIdle();
        state.ResumeTiming();
      }
      return;
    }
    for (auto _ : state) showDay(w, days[i++ % days.size()]);
    state.counters["agreement_rows_listed"] = w.agreementView()->gridModel().rowCount();
    state.counters["memo_rows_listed"] = w.memoView()->gridModel().rowCount();
  });
}
BENCHMARK(BM_WindowDayChange)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_WindowChooseSingle(benchmark::State& state) {
  withRunningWindow(state, [&](zu::ScheduleWindow& w, zs::Workspace& ws) {
    ws.cursor("customer").seek(busyContact());
    showDay(w, "2024.06.01");
    for (auto _ : state) {
      chooseScope(w, 2);
      chooseScope(w, 1);
    }
  });
}
BENCHMARK(BM_WindowChooseSingle)->Unit(benchmark::kMicrosecond);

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
