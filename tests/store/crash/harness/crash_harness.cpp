// The crash harness: a child process appends, replaces, packs or reindexes a
// table with a memo field and two tags, and is killed with SIGKILL at a random
// moment. After every kill the table is opened as the program opens it (which
// acts on whatever the child left), and then:
//   - the table and its index check clean;
//   - every row the child reported written is there, whole;
//   - every tag finds every row under its key.
// ZENTAVO_CRASH_TRIALS sets the trials per operation (a short set by default,
// so that the everyday test run stays quick). The counts of trials and
// failures are printed and recorded as test properties.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "store/change_set.h"
#include "store/error.h"
#include "store/table.h"
#include "store/crash/crash_support.h"
#include "store/test_dir.h"

namespace zentavo::test {
namespace {

using store::DbfTable;
using store::OpenMode;
using store::RecNo;
using store::Table;

int trials() {
  const char* v = std::getenv("ZENTAVO_CRASH_TRIALS");
  int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 25;
}

// Row `seq`: every field follows from seq, so a torn or misplaced row shows.
std::string rowName(std::uint32_t seq) { return "row " + std::to_string(seq); }
std::string rowMemo(std::uint32_t seq) {
  std::string m;
  for (std::uint32_t i = 0; i < seq % 23; ++i) m += "메모 " + std::to_string(seq) + " ";
  return m;
}

void fillRow(DbfTable& t, store::Record& r, std::uint32_t seq) {
  t.setText(r, 0, rowName(seq));
  t.setNumber(r, 1, seq);
  t.setText(r, 2, rowMemo(seq));
}

// The row's seq, or nullopt (with a failure recorded) when the row is not one
// that fillRow wrote.
std::optional<std::uint32_t> rowSeq(DbfTable& t, const store::Record& r) {
  std::string name = t.valueText(r, 0);
  if (name.rfind("row ", 0) != 0) {
    ADD_FAILURE() << "record " << r.recno << " is not a written row: \"" << name << "\"";
    return std::nullopt;
  }
  auto seq = static_cast<std::uint32_t>(std::stoul(name.substr(4)));
  EXPECT_EQ(t.number(r, 1), seq) << "record " << r.recno;
  EXPECT_EQ(t.text(r, 2), rowMemo(seq)) << "record " << r.recno;
  return seq;
}

// A table of `rows` rows (seq 1..rows), every third one marked deleted when asked.
void makeTable(const std::filesystem::path& path, std::uint32_t rows, bool markSome) {
  DbfTable::create(path, store::parseFieldList("name C(20), qty N(12,0), note M"))->close();
  auto t = Table::open(path, OpenMode::Exclusive);
  t->createTag({"name", "name", "", false, false});
  t->createTag({"qty", "str(qty,12)", "", false, false});
  for (std::uint32_t seq = 1; seq <= rows; ++seq) {
    store::Record r = t->dbf().blank();
    fillRow(t->dbf(), r, seq);
    if (markSome && seq % 3 == 0) DbfTable::setDeleted(r, true);
    t->dbf().append(r);
  }
  t->dbf().flush();
}

// Checks the table after a kill; returns the seq of every live row by recno.
std::map<RecNo, std::uint32_t> verify(const std::filesystem::path& path) {
  std::map<RecNo, std::uint32_t> rows;
  // Opened as the program opens a table: this is where a left-over change is mended.
  Table::open(path, OpenMode::Shared);
  auto t = Table::open(path, OpenMode::ReadOnly);
  std::vector<std::string> problems = t->check();
  EXPECT_EQ(problems, std::vector<std::string>{});
  std::vector<std::string> tagNames;
  for (const auto& info : t->tags()) tagNames.push_back(info.name);
  EXPECT_EQ(tagNames, (std::vector<std::string>{"NAME", "QTY"}));
  DbfTable& dbf = t->dbf();
  for (RecNo recno = 1; recno <= dbf.recordCount(); ++recno) {
    store::Record r = dbf.read(recno);
    auto seq = rowSeq(dbf, r);
    if (!seq) continue;
    if (!DbfTable::deleted(r)) rows[recno] = *seq;
    for (const std::string& tag : tagNames) {
      if (!t->hasTag(tag)) continue;
      std::string key = t->tag(tag).padKey(t->keyOf(tag, r));
      store::CdxPosition pos = t->tag(tag).seek(key, recno);
      EXPECT_TRUE(!pos.atEnd() && pos.recno() == recno && pos.key() == key)
          << "tag " << tag << " does not find record " << recno;
    }
  }
  return rows;
}

// Forks a child that runs `body` with the writing end of a pipe for its reports.
template <typename Body>
pid_t spawnReporting(int fds[2], Body&& body) {
  if (pipe(fds) != 0) return -1;
  pid_t pid = spawn([&] {
    close(fds[0]);
    body(fds[1]);
  });
  close(fds[1]);
  return pid;
}

// Waits until the child has written its first byte (it is at work), lets it go
// on for up to `span`, then kills it wherever it is. Returns its reports.
std::vector<Report> killDuringWork(pid_t child, int fd, std::chrono::microseconds span, std::mt19937& rng,
                                   bool& exitedFirst) {
  Report first{};
  bool started = read(fd, &first, sizeof first) == static_cast<ssize_t>(sizeof first);
  std::this_thread::sleep_for(
      std::chrono::microseconds(std::uniform_int_distribution<long>(0, static_cast<long>(span.count()))(rng)));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  exitedFirst = WIFEXITED(status);
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child failed";
  }
  std::vector<Report> got;
  if (started) got.push_back(first);
  for (const Report& r : readReports(fd)) got.push_back(r);
  close(fd);
  return got;
}

class CrashHarness : public testing::Test {
 protected:
  // Runs `trial` the set number of times, stopping at the first trial that
  // fails (later ones would only repeat it), and records the counts.
  template <typename Trial>
  void runTrials(const char* operation, Trial&& trial) {
    std::mt19937 rng(20261224);
    int run = 0, failed = 0, finishedBeforeKill = 0;
    for (int i = 0; i < trials(); ++i) {
      SCOPED_TRACE(std::string(operation) + " trial " + std::to_string(i));
      bool before = HasFailure();
      bool finished = false;
      trial(rng, finished);
      ++run;
      if (finished) ++finishedBeforeKill;
      if (HasFailure() && !before) {
        ++failed;
        break;
      }
    }
    std::printf("[crash] %s: %d trials, %d failed, %d finished before the kill\n", operation, run, failed,
                finishedBeforeKill);
    RecordProperty("trials", run);
    RecordProperty("failed", failed);
  }

  TestDir dir;
};

TEST_F(CrashHarness, AppendKeepsEveryReportedRowAndItsIndexEntries) {
  const auto path = dir / "append.dbf";
  makeTable(path, 0, false);
  std::map<RecNo, std::uint32_t> reported;
  std::uint32_t round = 0;
  runTrials("append", [&](std::mt19937& rng, bool& finished) {
    const std::uint32_t base = ++round * 100000u;
    int fds[2];
    pid_t child = spawnReporting(fds, [&](int out) {
      auto t = Table::open(path, OpenMode::Shared);
      for (std::uint32_t seq = base;; ++seq) {
        store::Record r = t->dbf().blank();
        fillRow(t->dbf(), r, seq);
        Report rep{t->dbf().append(r), seq};
        writeAll(out, &rep, sizeof rep);
      }
    });
    for (const Report& r : killDuringWork(child, fds[0], std::chrono::microseconds(20000), rng, finished))
      reported[r.recno] = r.seq;
    std::map<RecNo, std::uint32_t> rows = verify(path);
    for (const auto& [recno, seq] : reported) {
      auto it = rows.find(recno);
      EXPECT_TRUE(it != rows.end() && it->second == seq) << "reported record " << recno << " is not there";
    }
    // Rows kept from the kill that were never reported are kept in the model too.
    for (const auto& [recno, seq] : rows) reported.emplace(recno, seq);
  });
}

// Several users append at once and one of them is killed: the others mend its
// half-done append when they next take the header lock, and go on.
TEST_F(CrashHarness, OthersGoOnAfterOneOfSeveralWritersIsKilled) {
  const auto path = dir / "several.dbf";
  makeTable(path, 0, false);
  constexpr int kWriters = 3;
  constexpr std::uint32_t kRows = 150;  // per surviving writer
  std::uint32_t round = 0;
  runTrials("append beside a killed writer", [&](std::mt19937& rng, bool& finished) {
    const std::uint32_t base = ++round * 1000000u;
    std::vector<pid_t> children;
    std::vector<int> pipes;
    for (int w = 0; w <= kWriters; ++w) {
      int fds[2];
      // Writer 0 runs until it is killed; the others write kRows rows each.
      children.push_back(spawnReporting(fds, [&, w](int out) {
        auto t = Table::open(path, OpenMode::Shared);
        for (std::uint32_t i = 0; w == 0 || i < kRows; ++i) {
          std::uint32_t seq = base + static_cast<std::uint32_t>(w) * 100000u + i;
          store::Record r = t->dbf().blank();
          fillRow(t->dbf(), r, seq);
          Report rep{t->dbf().append(r), seq};
          writeAll(out, &rep, sizeof rep);
        }
      }));
      pipes.push_back(fds[0]);
    }
    std::vector<Report> reports = killDuringWork(children[0], pipes[0], std::chrono::microseconds(20000), rng, finished);
    for (int w = 1; w <= kWriters; ++w) {
      for (const Report& r : readReports(pipes[static_cast<std::size_t>(w)])) reports.push_back(r);
      close(pipes[static_cast<std::size_t>(w)]);
      EXPECT_EQ(waitExit(children[static_cast<std::size_t>(w)]), 0) << "writer " << w << " failed";
    }
    std::map<RecNo, std::uint32_t> rows = verify(path);
    for (const Report& r : reports) {
      auto it = rows.find(r.recno);
      EXPECT_TRUE(it != rows.end() && it->second == r.seq) << "reported record " << r.recno << " is not there";
    }
  });
}

// zentavo-db append's batch: all of its rows or none, whatever the moment of the kill.
TEST_F(CrashHarness, ABatchOfAppendsIsAllOrNothing) {
  const auto path = dir / "batch.dbf";
  makeTable(path, 0, false);
  constexpr std::uint32_t kBatch = 1500;
  RecNo committed = 0;  // rows of the batches reported committed
  auto appendBatch = [](Table& t, std::uint32_t base) {
    DbfTable::Batch batch(t.dbf());
    for (std::uint32_t i = 0; i < kBatch; ++i) {
      store::Record r = t.dbf().blank();
      fillRow(t.dbf(), r, base + i);
      t.dbf().append(r);
    }
    batch.commit();
  };
  // How long a batch takes here, measured once on a table of its own: the kill
  // comes anywhere in that time and a little past it.
  std::chrono::microseconds span;
  {
    makeTable(dir / "timing.dbf", 0, false);
    auto t = Table::open(dir / "timing.dbf", OpenMode::Shared);
    auto t0 = std::chrono::steady_clock::now();
    appendBatch(*t, 1);
    span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0) * 5 / 4;
  }
  std::uint32_t round = 0;
  int wholeBatches = 0, killedBatches = 0;
  runTrials("batch append", [&](std::mt19937& rng, bool& finished) {
    const std::uint32_t base = ++round * 100000u;
    int fds[2];
    pid_t child = spawnReporting(fds, [&](int out) {
      auto t = Table::open(path, OpenMode::Shared);
      Report go{0, 0};
      writeAll(out, &go, sizeof go);
      appendBatch(*t, base);
      Report done{1, 1};
      writeAll(out, &done, sizeof done);
    });
    std::vector<Report> got = killDuringWork(child, fds[0], span, rng, finished);
    const bool reportedDone = got.size() >= 2;
    const RecNo before = committed;
    std::map<RecNo, std::uint32_t> rows = verify(path);
    // Every earlier batch is there; this one is there whole or not at all, and
    // whole when it was reported committed.
    if (reportedDone) {
      EXPECT_EQ(rows.size(), before + kBatch) << "a committed batch is not all there";
    } else {
      EXPECT_TRUE(rows.size() == before || rows.size() == before + kBatch)
          << rows.size() << " rows: a killed batch left part of its rows (before it, " << before << ")";
    }
    if (rows.size() == before + kBatch) ++wholeBatches;
    else ++killedBatches;
    committed = static_cast<RecNo>(rows.size());
    if (!rows.empty()) {
      EXPECT_EQ(rows.rbegin()->first, rows.size());
    }
  });
  std::printf("[crash] batch append: %d batches kept whole, %d cut back\n", wholeBatches, killedBatches);
}

TEST_F(CrashHarness, ReplaceLeavesEveryRowWholeAndIndexed) {
  const auto path = dir / "replace.dbf";
  constexpr std::uint32_t kRows = 200;
  makeTable(path, kRows, false);
  std::map<RecNo, std::uint32_t> latest;  // the newest seq reported per record
  for (RecNo r = 1; r <= kRows; ++r) latest[r] = r;
  std::uint32_t round = 0;
  runTrials("replace", [&](std::mt19937& rng, bool& finished) {
    const std::uint32_t base = ++round * 100000u;
    const std::uint32_t start = rng();
    int fds[2];
    pid_t child = spawnReporting(fds, [&](int out) {
      auto t = Table::open(path, OpenMode::Shared);
      std::mt19937 pick(start);
      for (std::uint32_t seq = base;; ++seq) {
        RecNo recno = pick() % kRows + 1;
        store::Record r = t->dbf().read(recno);
        fillRow(t->dbf(), r, seq);
        t->dbf().write(r);
        Report rep{recno, seq};
        writeAll(out, &rep, sizeof rep);
      }
    });
    for (const Report& r : killDuringWork(child, fds[0], std::chrono::microseconds(20000), rng, finished))
      latest[r.recno] = r.seq;
    std::map<RecNo, std::uint32_t> rows = verify(path);
    EXPECT_EQ(rows.size(), kRows);
    for (auto& [recno, seq] : latest) {
      auto it = rows.find(recno);
      // The row holds what was reported last, or the change in flight at the kill.
      EXPECT_TRUE(it != rows.end() && it->second >= seq) << "record " << recno << " lost its reported value";
      if (it != rows.end()) seq = it->second;
    }
  });
}

// Two users move amounts between two tables in change sets, each with a log row
// appended to both tables; one is killed at random, the other goes on (taking
// the tables in the other order) and rolls back what the killed one left. The
// amounts always add up to what they were, both tables hold the same log rows,
// and every set reported committed is there.
TEST_F(CrashHarness, ChangeSetsLandWholeBesideAKilledUser) {
  const auto a = dir / "cs_a.dbf", b = dir / "cs_b.dbf";
  constexpr std::uint32_t kRows = 20;
  makeTable(a, kRows, false);
  makeTable(b, kRows, false);
  const double total = 2.0 * kRows * (kRows + 1) / 2;
  store::setChangeSetRecoveryHandler({});
  std::set<std::string> committed;
  std::uint32_t round = 0;
  auto logName = [](std::uint32_t user, std::uint32_t seq) { return "log " + std::to_string(user) + " " + std::to_string(seq); };
  // One user's sets: `count` of them (0: until killed), reported as they commit.
  auto user = [&](std::uint32_t me, std::uint32_t base, std::uint32_t count, int out) {
    auto ta = Table::open(a, OpenMode::Shared), tb = Table::open(b, OpenMode::Shared);
    Table& first = me == 0 ? *ta : *tb;
    Table& second = me == 0 ? *tb : *ta;
    std::mt19937 pick(base + me);
    for (std::uint32_t seq = base; count == 0 || seq < base + count;) {
      try {
        store::ChangeSet set("transfer");
        first.dbf().addToNumber(pick() % kRows + 1, 1, -1);
        second.dbf().addToNumber(pick() % kRows + 1, 1, 1);
        for (Table* t : {&first, &second}) {
          store::Record r = t->dbf().blank();
          t->dbf().setText(r, 0, logName(me, seq));
          t->dbf().setText(r, 2, rowMemo(seq));
          t->dbf().append(r);
        }
        set.commit();
      } catch (const store::Error& e) {
        if (e.code() != store::ErrorCode::FileInUse) throw;
        continue;  // refused to keep clear of the other user: tried again
      }
      Report rep{me, seq};
      writeAll(out, &rep, sizeof rep);
      ++seq;
    }
  };
  runTrials("change sets beside a killed user", [&](std::mt19937& rng, bool& finished) {
    const std::uint32_t base = ++round * 100000u;
    int killedFds[2], otherFds[2];
    pid_t killed = spawnReporting(killedFds, [&](int out) { user(0, base, 0, out); });
    pid_t other = spawnReporting(otherFds, [&](int out) { user(1, base, 30, out); });
    std::vector<Report> reports = killDuringWork(killed, killedFds[0], std::chrono::microseconds(30000), rng, finished);
    for (const Report& r : readReports(otherFds[0])) reports.push_back(r);
    close(otherFds[0]);
    EXPECT_EQ(waitExit(other), 0) << "the other user failed";
    for (const Report& r : reports) committed.insert(logName(r.recno, r.seq));
    double sum = 0;
    std::vector<std::set<std::string>> logs(2);
    for (int i = 0; i < 2; ++i) {
      const auto& path = i == 0 ? a : b;
      Table::open(path, OpenMode::Shared);  // as the program opens it: a dead set is undone here
      auto t = Table::open(path, OpenMode::ReadOnly);
      EXPECT_EQ(t->check(), std::vector<std::string>{}) << path;
      DbfTable& d = t->dbf();
      for (RecNo r = 1; r <= d.recordCount(); ++r) {
        store::Record row = d.read(r);
        if (DbfTable::deleted(row)) continue;
        std::string name = d.valueText(row, 0);
        if (name.rfind("log ", 0) == 0) {
          logs[static_cast<std::size_t>(i)].insert(name);
          auto seq = static_cast<std::uint32_t>(std::stoul(name.substr(name.rfind(' ') + 1)));
          EXPECT_EQ(d.text(row, 2), rowMemo(seq)) << path << " record " << r;
        } else {
          sum += d.number(row, 1);
        }
      }
    }
    EXPECT_DOUBLE_EQ(sum, total) << "the amounts no longer add up";
    EXPECT_EQ(logs[0], logs[1]) << "a set landed in one table and not the other";
    for (const std::string& name : committed) EXPECT_TRUE(logs[0].count(name)) << name << " was committed and is gone";
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir.path(), ec))
      EXPECT_NE(e.path().extension(), ".zcs") << "a journal is left: " << e.path();
  });
}

// Pack and reindex work on a fresh copy of one table each trial; the kill
// comes anywhere from the start to a little past the time the work takes.
class CrashHarnessWhole : public CrashHarness {
 protected:
  static constexpr std::uint32_t kRows = 3000;

  void SetUp() override {
    master = dir / "master.dbf";
    work = dir / "work.dbf";
    makeTable(master, kRows, true);
  }

  template <typename Work>
  void killDuring(const char* operation, Work&& workOn, std::function<void(const std::map<RecNo, std::uint32_t>&, bool)> judge) {
    // How long the work takes here, measured once.
    copyTableFiles(master, work);
    auto t0 = std::chrono::steady_clock::now();
    workOn(work);
    auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0) * 5 / 4;
    runTrials(operation, [&](std::mt19937& rng, bool& finished) {
      copyTableFiles(master, work);
      int fds[2];
      pid_t child = spawnReporting(fds, [&](int out) {
        Report go{0, 0};
        writeAll(out, &go, sizeof go);
        workOn(work);
        Report done{1, 1};
        writeAll(out, &done, sizeof done);
      });
      std::vector<Report> got = killDuringWork(child, fds[0], span, rng, finished);
      bool reportedDone = got.size() >= 2;
      judge(verify(work), reportedDone);
    });
  }

  std::filesystem::path master, work;
};

TEST_F(CrashHarnessWhole, PackLeavesTheOldTableOrTheNewOne) {
  killDuring(
      "pack", [](const std::filesystem::path& p) { Table::open(p, OpenMode::Exclusive)->dbf().pack(); },
      [](const std::map<RecNo, std::uint32_t>& rows, bool done) {
        // The same live rows either way; packed, they are numbered from 1 on.
        std::vector<std::uint32_t> seqs;
        for (const auto& [recno, seq] : rows) seqs.push_back(seq);
        std::vector<std::uint32_t> want;
        for (std::uint32_t s = 1; s <= kRows; ++s)
          if (s % 3 != 0) want.push_back(s);
        EXPECT_EQ(seqs, want);
        bool packed = !rows.empty() && rows.rbegin()->first == want.size();
        if (done) {
          EXPECT_TRUE(packed) << "the pack was reported done but the table is not packed";
        }
      });
}

TEST_F(CrashHarnessWhole, ReindexLeavesEveryTag) {
  killDuring(
      "reindex", [](const std::filesystem::path& p) { Table::open(p, OpenMode::Exclusive)->reindex(); },
      [](const std::map<RecNo, std::uint32_t>& rows, bool) {
        EXPECT_EQ(rows.size(), kRows - kRows / 3);
      });
}

}  // namespace
}  // namespace zentavo::test
