// Speed of the schedule window's day change over a full diary: 1,000,000 rows
// of `mdiary` (a fifth personal, the rest agreements with 1,000 contacts) and
// 100,000 project memos, with a calendar of 2000 to 2030. The program
// directory is made once per run in a temporary folder: the data set-up creates
// the tables, the rows are appended to the tables opened exclusively, then the
// indexes are rebuilt.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "core/data/schema.h"
#include "core/data/setup.h"
#include "core/diary/schedule.h"
#include "store/date_text.h"
#include "store/table.h"

namespace zc = zentavo::core;
namespace zs = zentavo::store;

namespace {

constexpr int kDiaryRows = 1000000;
constexpr int kMemos = 100000;
constexpr int kContacts = 1000;
const char* kFirstDay = "2000.01.01";
const char* kLastDay = "2030.12.31";

class QuietProgress : public zc::SetupProgress {
 public:
  void setBar(int) override {}
  void setText(const std::string&) override {}
  void setTitle(const std::string&) override {}
  void pause(int) override {}
};

std::string code(int contact) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "AA%05d", contact % 100000);
  return buf;
}

template <typename Fill>
void bulkAppend(const std::filesystem::path& programDir, const char* table, int rows, Fill fill) {
  auto t = zs::Table::open(zc::schemaTable(table).path(programDir), zs::OpenMode::Exclusive);
  zs::DbfTable& dbf = t->dbf();
  for (int i = 0; i < rows; ++i) {
    zs::Record r = dbf.blank();
    fill(dbf, r, i);
    dbf.append(r);
  }
  dbf.flush();
  t->reindex();
}

struct BenchDir {
  BenchDir() {
    session.programDir = std::filesystem::temp_directory_path() / ("zentavo-schedule-bench-" + std::to_string(::getpid()));
    session.cuser = "bench";
    std::filesystem::create_directories(session.programDir);
    {
      zs::Workspace ws;
      QuietProgress progress;
      zc::DataSetup setup(session, ws, 1, progress);
      setup.open();
      setup.initialise();
      setup.work();
      setup.close();
      ws.closeAll();
    }
    const auto& dir = session.programDir;
    std::vector<std::string> days;
    for (std::string d = kFirstDay; d <= kLastDay; d = zs::addDays(d, 1)) days.push_back(d);
    const int dayCount = static_cast<int>(days.size());

    // Lunar dates: 29- and 30-day months in turn, twelve to a year; good enough
    // for the keys' shape.
    bulkAppend(dir, "calendar", dayCount, [&](zs::DbfTable& t, zs::Record& r, int i) {
      int month = i * 2 / 59, day = i - month * 59 / 2 + 1;
      char lymd[32];
      std::snprintf(lymd, sizeof lymd, "%04d.%02d.%02d", 1999 + month / 12, 1 + month % 12, day % 100);
      t.setText(r, t.requireField("ymd"), days[i]);
      t.setText(r, t.requireField("id"), " ");
      t.setText(r, t.requireField("lymd"), lymd);
      t.setText(r, t.requireField("sun1"), "07:40");
    });
    bulkAppend(dir, "customer", kContacts, [&](zs::DbfTable& t, zs::Record& r, int i) {
      t.setText(r, t.requireField("ctcode4"), code(i + 1));
      t.setText(r, t.requireField("ctname1"), "거래처" + std::to_string(i + 1));
    });
    bulkAppend(dir, "mdiary", kDiaryRows, [&](zs::DbfTable& t, zs::Record& r, int i) {
      bool personal = i % 5 == 0;
      int contact = 1 + (i * 7919) % kContacts;
      t.setText(r, t.requireField("ymd"), days[(i * 104729LL) % dayCount]);
      if (!personal) {
        t.setText(r, t.requireField("ctcode4"), code(contact));
        t.setText(r, t.requireField("ctname1"), "거래처" + std::to_string(contact));
      }
      t.setText(r, t.requireField("item"), "약정" + std::to_string(i % 97));
      t.setText(r, t.requireField("note"), "비고 " + std::to_string(i));
      t.setText(r, t.requireField("id1"), i % 7 == 0 ? "1" : " ");
      t.setText(r, t.requireField("id2"), i % 3 == 0 ? "1" : " ");
      t.setNumber(r, t.requireField("check"), i % 11 == 0 ? 1 : 0);
    });
    bulkAppend(dir, "mpjt", kMemos, [&](zs::DbfTable& t, zs::Record& r, int i) {
      t.setText(r, t.requireField("ymd"), days[(i * 7919LL) % dayCount]);
      t.setText(r, t.requireField("pname"), "논_2024_" + std::to_string(i % 50));
      t.setText(r, t.requireField("process1"), "공정" + std::to_string(i % 9));
      t.setText(r, t.requireField("note"), "메모 " + std::to_string(i));
    });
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

// The days the benchmarks step through: a year of 2024, visited in turn.
std::vector<std::string> yearOfDays() {
  std::vector<std::string> out;
  for (std::string d = "2024.01.01"; d <= "2024.12.31"; d = zs::addDays(d, 1)) out.push_back(d);
  return out;
}

void runDayChange(benchmark::State& state, bool singleContact) {
  BenchDir& dir = benchDir();
  zs::Workspace ws;
  zc::Schedule schedule(ws, dir.session, [](const std::string&, const std::string&) { return false; });
  schedule.open();
  if (singleContact) {
    ws.cursor("customer").seek(code(kContacts / 2));
    schedule.lists().setOptions(zc::ContactScope::Single, zc::RepetitionOption::All, zc::CalendarOption::All);
  }
  std::vector<std::string> days = yearOfDays();
  // The first visits append the weather rows; the loop then measures revisits.
  for (const std::string& d : days) schedule.setDay(d);
  std::size_t i = 0;
  for (auto _ : state) {
    bool ok = schedule.setDay(days[i++ % days.size()]).any();
    benchmark::DoNotOptimize(ok);
  }
  schedule.close(0, 0);
}

void BM_DayChange(benchmark::State& state) { runDayChange(state, false); }
BENCHMARK(BM_DayChange)->Unit(benchmark::kMicrosecond);

// The agreement list narrowed to one contact ("개별"): the near lookup walks the
// day's rows until that contact's next one.
void BM_DayChangeOneContact(benchmark::State& state) { runDayChange(state, true); }
BENCHMARK(BM_DayChangeOneContact)->Unit(benchmark::kMicrosecond);

// A first visit: the weather row is appended as well.
void BM_DayChangeFirstVisit(benchmark::State& state) {
  BenchDir& dir = benchDir();
  zs::Workspace ws;
  zc::Schedule schedule(ws, dir.session, [](const std::string&, const std::string&) { return false; });
  schedule.open();
  std::string day = "2010.01.01";
  for (auto _ : state) {
    bool ok = schedule.setDay(day).any();
    day = zs::addDays(day, 1);
    benchmark::DoNotOptimize(ok);
  }
  schedule.close(0, 0);
}
BENCHMARK(BM_DayChangeFirstVisit)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
