// Change sets and the delta under the lock: several users' totals never lose
// an update; a set lands whole or not at all (rolled back in this process, or
// by the next process after its writer was killed); two users' sets taking the
// same rows in opposite orders never hang.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "store/change_set.h"
#include "store/cursor.h"
#include "store/crash/crash_support.h"
#include "store/cursor.h"
#include "store/error.h"
#include "store/table.h"
#include "store/test_dir.h"

namespace zentavo::test {
namespace {

using store::DbfTable;
using store::ErrorCode;
using store::OpenMode;
using store::RecNo;
using store::Table;

// A table of counters: name C(10), qty N(8,3), amount N(6,2); `rows` rows named "r1".. with 0.
void makeCounters(const std::filesystem::path& path, int rows) {
  DbfTable::create(path, store::parseFieldList("name C(10), qty N(8,3), amount N(6,2)"))->close();
  auto t = Table::open(path, OpenMode::Exclusive);
  t->createTag({"name", "name", "", false, false});
  for (int i = 1; i <= rows; ++i) {
    store::Record r = t->dbf().blank();
    t->dbf().setText(r, 0, "r" + std::to_string(i));
    t->dbf().setNumber(r, 1, 0);
    t->dbf().setNumber(r, 2, 0);
    t->dbf().append(r);
  }
}

TEST(DeltaUnderLock, RoundsToTheFieldAndRefusesOverflow) {
  TestDir dir;
  makeCounters(dir / "c.dbf", 1);
  auto t = Table::open(dir / "c.dbf", OpenMode::Shared);
  DbfTable& d = t->dbf();
  struct Case {
    int field;
    double delta;
    double expect;
  };
  // qty N(8,3), amount N(6,2): each delta lands on the value as stored.
  for (const Case& c : {Case{1, 0.0004, 0.0}, Case{1, 0.0005, 0.001}, Case{1, 2.5, 2.501}, Case{2, 0.125, 0.13},
                        Case{2, -2.13, -2.0}, Case{2, 1001.99, 999.99}}) {
    EXPECT_DOUBLE_EQ(d.addToNumber(1, c.field, c.delta), c.expect) << "field " << c.field << " delta " << c.delta;
  }
  // 999.99 is the largest N(6,2) holds; a sum past it is refused and nothing is written.
  try {
    d.addToNumbers(1, {{1, 1.0}, {2, 0.01}});
    FAIL() << "no overflow";
  } catch (const store::Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::Overflow);
  }
  EXPECT_DOUBLE_EQ(d.number(d.read(1), 1), 2.501) << "a refused sum left another field changed";
  EXPECT_THROW(d.addToNumber(1, 0, 1), store::Error);  // name is not numeric
}

TEST(DeltaUnderLock, UsersAddingAtOnceLoseNoUpdate) {
  TestDir dir;
  const auto path = dir / "c.dbf";
  makeCounters(path, 2);
  constexpr int kUsers = 4, kAdds = 150;
  std::vector<pid_t> children;
  for (int u = 0; u < kUsers; ++u) {
    children.push_back(spawn([&] {
      store::Workspace ws;
      store::Cursor& c = ws.use(path, "c");
      for (int i = 0; i < kAdds; ++i) {
        c.go(1 + static_cast<RecNo>(i % 2));
        c.addToNumbers({{"qty", 1.0}, {"amount", 0.25}});
      }
    }));
  }
  for (pid_t child : children) EXPECT_EQ(waitExit(child), 0);
  auto t = Table::open(path, OpenMode::ReadOnly);
  for (RecNo r = 1; r <= 2; ++r) {
    EXPECT_DOUBLE_EQ(t->dbf().number(t->dbf().read(r), 1), kUsers * kAdds / 2) << "record " << r;
    EXPECT_DOUBLE_EQ(t->dbf().number(t->dbf().read(r), 2), kUsers * kAdds / 2 * 0.25) << "record " << r;
  }
}

// Two tables of the same layout with a memo and a tag, three rows each, in two
// folders side by side as the program's data folders are.
struct Pair {
  TestDir dir;
  std::filesystem::path a = dir / "basedata" / "a.dbf", b = dir / "project" / "b.dbf";
  Pair() {
    for (const auto& path : {a, b}) {
      std::filesystem::create_directories(path.parent_path());
      DbfTable::create(path, store::parseFieldList("name C(10), qty N(8,3), note M"))->close();
      auto t = Table::open(path, OpenMode::Exclusive);
      t->createTag({"name", "name", "", false, false});
      for (int i = 1; i <= 3; ++i) {
        store::Record r = t->dbf().blank();
        t->dbf().setText(r, 0, "r" + std::to_string(i));
        t->dbf().setNumber(r, 1, i);
        t->dbf().setText(r, 2, "memo " + std::to_string(i));
        t->dbf().append(r);
      }
    }
  }
  std::vector<std::string> contents() const {
    auto x = tableContents(a), y = tableContents(b);
    x.push_back("--");
    x.insert(x.end(), y.begin(), y.end());
    return x;
  }
  // The files a set leaves beside the tables, but for the tables' own.
  std::vector<std::string> journals() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
      if (e.path().extension() == ".zcs") out.push_back(e.path().filename().string());
    return out;
  }
};

// The writes of one set: a row of each table changed (memo too), one appended to
// each, one marked deleted.
void writeSet(store::Workspace& ws, const Pair& p, OpenMode mode = OpenMode::Shared) {
  for (const auto& path : {p.a, p.b}) {
    store::Cursor& c = ws.use(path, {}, mode);
    c.go(1);
    c.addToNumber("qty", 10);
    c.setText("note", "changed memo");
    for (int i = 0; i < 3; ++i) {
      c.appendBlank([i](DbfTable& t, store::Record& r) {
        t.setText(r, 0, "new " + std::to_string(i));
        t.setText(r, 2, "new memo");
      });
      c.addToNumber("qty", 1);  // a row of its own: no image needed
    }
    c.go(2);
    c.markDeleted();
  }
}

TEST(ChangeSet, LandsWholeOnCommitAndNotAtAllWithout) {
  for (OpenMode mode : {OpenMode::Shared, OpenMode::Exclusive}) {
    SCOPED_TRACE(mode == OpenMode::Shared ? "shared" : "exclusive");
    Pair p;
    const auto before = p.contents();
    {
      store::Workspace ws;
      store::ChangeSet set("edit");
      writeSet(ws, p, mode);
      EXPECT_EQ(p.journals().size(), 1u);
    }  // no commit
    EXPECT_EQ(p.contents(), before);
    EXPECT_TRUE(p.journals().empty());
    {
      store::Workspace ws;
      store::ChangeSet set("edit");
      writeSet(ws, p, mode);
      set.commit();
    }
    const auto after = p.contents();
    EXPECT_NE(after, before);
    EXPECT_TRUE(p.journals().empty());
    for (const auto& path : {p.a, p.b}) {
      auto t = Table::open(path, OpenMode::Shared);
      EXPECT_EQ(t->check(), std::vector<std::string>{}) << path;
      EXPECT_DOUBLE_EQ(t->dbf().number(t->dbf().read(1), 1), 11);
      EXPECT_EQ(t->dbf().recordCount(), 6u);
    }
    // A later open finds nothing to undo.
    {
      auto t = Table::open(p.a, OpenMode::Shared);
      t->dbf().addToNumber(3, 1, 0);
    }
    EXPECT_EQ(p.contents(), after);
  }
}

// Fails every write call from the n-th on (a full disk, or a disk that fails).
class FailFrom : public store::FileSystem {
 public:
  long calls = 0, failFrom = -1;
  int error = ENOSPC;
  ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) override {
    if (failFrom >= 0 && calls++ >= failFrom) {
      errno = error;
      return -1;
    }
    if (failFrom < 0) ++calls;
    return FileSystem::pwrite(fd, data, size, offset);
  }
};

TEST(ChangeSet, AFullDiskAtAnyWriteLeavesTheSetWholeOrUndone) {
  Pair p;
  const auto before = p.contents();
  FailFrom fs;
  {
    store::FileSystem::Scoped use(fs);
    store::Workspace ws;
    store::ChangeSet set("edit");
    writeSet(ws, p);
    set.commit();
  }
  const auto after = p.contents();
  const long calls = fs.calls;
  ASSERT_GT(calls, 10);
  store::setChangeSetRecoveryHandler({});
  for (int error : {ENOSPC, EIO}) {
    for (long call = 0; call < calls; ++call) {
      SCOPED_TRACE("write call " + std::to_string(call) + " of " + std::to_string(calls) + " fails with " +
                   std::to_string(error));
      Pair q;
      std::filesystem::remove_all(p.dir.path() / "basedata");
      std::filesystem::remove_all(p.dir.path() / "project");
      std::filesystem::copy(q.dir.path(), p.dir.path(), std::filesystem::copy_options::recursive);
      fs.calls = 0;
      fs.failFrom = call;
      fs.error = error;
      {
        store::FileSystem::Scoped use(fs);
        try {
          store::Workspace ws;
          store::ChangeSet set("edit");
          writeSet(ws, p);
          set.commit();
        } catch (const store::Error&) {
        }
      }
      // The next user's first write puts right whatever the failure left.
      for (const auto& path : {p.a, p.b}) Table::open(path, OpenMode::Shared)->dbf().addToNumber(3, 1, 0);
      const auto now = p.contents();
      EXPECT_TRUE(now == before || now == after) << "neither before nor after";
      for (const auto& path : {p.a, p.b}) EXPECT_EQ(Table::open(path, OpenMode::Shared)->check(), std::vector<std::string>{});
      EXPECT_TRUE(p.journals().empty());
      if (HasFailure()) return;
    }
  }
  store::setChangeSetRecoveryHandler(nullptr);
}

TEST(ChangeSet, AnInnerSetLeftUncommittedUndoesTheOuterOne) {
  Pair p;
  const auto before = p.contents();
  store::Workspace ws;
  store::ChangeSet outer("outer");
  ws.use(p.a).addToNumber("qty", 1);
  {
    store::ChangeSet inner("inner");
    ws.use(p.b).addToNumber("qty", 1);
  }
  EXPECT_EQ(p.contents(), before);
  EXPECT_FALSE(outer.isOpen());
  EXPECT_THROW(ws.use(p.a).addToNumber("qty", 1), store::Error);
  EXPECT_THROW(outer.commit(), store::Error);
  EXPECT_EQ(p.contents(), before);
}

TEST(ChangeSet, PackAndZapAreRefusedInsideASet) {
  Pair p;
  auto t = Table::open(p.a, OpenMode::Exclusive);
  store::ChangeSet set("pack");
  EXPECT_THROW(t->dbf().pack(), store::Error);
  EXPECT_THROW(t->dbf().zap(), store::Error);
}

// A child that opens a set, runs `body` in it, reports through the pipe and
// waits to be killed.
pid_t setLeftOpen(int fd, const std::function<void()>& body) {
  return spawn([fd, body] {
    store::ChangeSet set("daily work");
    body();
    char ok = 1;
    writeAll(fd, &ok, 1);
    pause();
  });
}

void awaitReady(int fd) {
  char ok = 0;
  ASSERT_EQ(read(fd, &ok, 1), 1) << "the child stopped before its set was written";
}

TEST(ChangeSet, ASetLeftByAKilledProcessIsUndoneByTheNextWriterAndReportedOnce) {
  Pair p;
  const auto before = p.contents();
  std::vector<store::RecoveredSet> reported;
  store::setChangeSetRecoveryHandler([&](const store::RecoveredSet& r) { reported.push_back(r); });
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = setLeftOpen(fds[1], [&] {
    store::Workspace ws;
    writeSet(ws, p);
  });
  awaitReady(fds[0]);
  // While it lives, its rows are its own: a change of one of them is refused.
  {
    auto t = Table::open(p.b, OpenMode::Shared);
    t->dbf().setLockTimeout(100);
    EXPECT_THROW(t->dbf().addToNumber(1, 1, 1), store::Error);
    t->dbf().addToNumber(3, 1, 0);  // a row it did not touch
    EXPECT_TRUE(reported.empty());
  }
  kill(child, SIGKILL);
  waitExit(child);
  close(fds[0]);
  close(fds[1]);
  // A check reads what is left and writes nothing.
  {
    auto problems = Table::open(p.a, OpenMode::ReadOnly)->check();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("change set \"daily work\""), std::string::npos) << problems[0];
    EXPECT_EQ(p.journals().size(), 1u);
  }
  // The next write to either table rolls back both.
  {
    auto t = Table::open(p.b, OpenMode::Shared);
    t->dbf().addToNumber(3, 1, 0);
  }
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].operation, "daily work");
  EXPECT_EQ(reported[0].pid, static_cast<std::uint32_t>(child));
  EXPECT_EQ(reported[0].tables.size(), 2u);
  EXPECT_EQ(p.contents(), before);
  EXPECT_TRUE(p.journals().empty());
  for (const auto& path : {p.a, p.b}) EXPECT_EQ(Table::open(path, OpenMode::Shared)->check(), std::vector<std::string>{});
  EXPECT_EQ(reported.size(), 1u);
  store::setChangeSetRecoveryHandler({});
}

TEST(ChangeSet, UndoingADeadSetKeepsWhatOtherUsersWroteMeanwhile) {
  Pair p;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = setLeftOpen(fds[1], [&] {
    auto t = Table::open(p.a, OpenMode::Shared);
    t->dbf().addToNumber(1, 1, 100);
    store::Record r = t->dbf().blank();
    t->dbf().setText(r, 0, "theirs");
    t->dbf().append(r);  // record 4
  });
  awaitReady(fds[0]);
  {
    // Another user, meanwhile: a row of its own after the set's, and a change
    // of a row the set did not touch.
    auto t = Table::open(p.a, OpenMode::Shared);
    store::Record r = t->dbf().blank();
    t->dbf().setText(r, 0, "mine");
    EXPECT_EQ(t->dbf().append(r), 5u);
    t->dbf().addToNumber(2, 1, 5);
  }
  kill(child, SIGKILL);
  waitExit(child);
  close(fds[0]);
  close(fds[1]);
  store::setChangeSetRecoveryHandler({});
  auto t = Table::open(p.a, OpenMode::Shared);
  DbfTable& d = t->dbf();
  ASSERT_EQ(d.recordCount(), 5u);
  EXPECT_DOUBLE_EQ(d.number(d.read(1), 1), 1);
  EXPECT_DOUBLE_EQ(d.number(d.read(2), 1), 7);
  EXPECT_TRUE(DbfTable::deleted(d.read(4))) << "the dead set's row stays, blank and deleted";
  EXPECT_EQ(d.valueText(d.read(4), 0), "");
  EXPECT_EQ(d.valueText(d.read(5), 0), "mine");
  EXPECT_EQ(t->check(), std::vector<std::string>{});
}

TEST(ChangeSet, RowsOfABatchUndoneInsideASetAreFreeForOthersAtOnce) {
  // One user's set appends a row in a batch, and the batch is undone while the
  // set stays open. Another user then appends at the same record number: in a
  // set of its own or not, that row is its own, and neither the first set's
  // rollback nor the recovery of it after a kill takes it away.
  struct Case {
    bool otherInSet;
    bool killed;
  };
  store::setChangeSetRecoveryHandler({});
  for (const Case& c : {Case{true, false}, Case{false, false}, Case{false, true}}) {
    SCOPED_TRACE(std::string(c.otherInSet ? "in a set" : "plain") + (c.killed ? ", killed" : ", rolled back"));
    Pair p;
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t child = spawn([&] {
      store::ChangeSet set("undone batch");
      auto t = Table::open(p.a, OpenMode::Shared);
      t->dbf().addToNumber(1, 1, 100);
      {
        DbfTable::Batch batch(t->dbf());
        store::Record r = t->dbf().blank();
        t->dbf().setText(r, 0, "undone");
        t->dbf().append(r);  // record 4
      }  // not committed
      char ok = 1;
      writeAll(ready[1], &ok, 1);
      if (read(done[0], &ok, 1) != 1) _exit(4);
    });  // the set is rolled back as the child leaves
    awaitReady(ready[0]);
    try {
      auto t = Table::open(p.a, OpenMode::Shared);
      t->dbf().setLockTimeout(300);
      std::optional<store::ChangeSet> set;
      if (c.otherInSet) set.emplace("mine");
      store::Record r = t->dbf().blank();
      t->dbf().setText(r, 0, "mine");
      EXPECT_EQ(t->dbf().append(r), 4u);
      if (set) set->commit();
    } catch (const store::Error& e) {
      ADD_FAILURE() << "the other user's append was refused: " << e.what();
    }
    if (c.killed) kill(child, SIGKILL);
    char ok = 1;
    writeAll(done[1], &ok, 1);
    const int status = waitExit(child);
    EXPECT_EQ(status, c.killed ? 128 + SIGKILL : 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
    auto t = Table::open(p.a, OpenMode::Shared);
    DbfTable& d = t->dbf();
    d.addToNumber(3, 1, 0);  // a write: a dead set is undone first
    EXPECT_EQ(d.recordCount(), 4u);
    if (d.recordCount() >= 4) {
      EXPECT_EQ(d.valueText(d.read(4), 0), "mine");
      EXPECT_FALSE(DbfTable::deleted(d.read(4)));
    }
    EXPECT_DOUBLE_EQ(d.number(d.read(1), 1), 1) << "the set's change of row 1 stays undone";
    EXPECT_TRUE(p.journals().empty());
    EXPECT_EQ(t->check(), std::vector<std::string>{});
  }
}

TEST(ChangeSet, ARowASetAppendedCountsInTheLockOrder) {
  // The first user's set changes row 1 and appends row 4; the second's changes
  // row 2; a third user appends row 5 outside any set (so row 4 outlives the
  // first set's rollback, blanked). Then each set wants the other's row: the
  // first waits for row 2 while it holds row 4, later in the order, so it is
  // the one that gives way, and the second finishes without waiting out its
  // lock time-out.
  Pair p;
  int ready[2], go[2][2], results[2];
  for (int* fds : {ready, go[0], go[1], results}) ASSERT_EQ(pipe(fds), 0);
  auto user = [&](int me) {
    return spawn([&, me] {
      char result = 0;
      try {
        store::ChangeSet set("user " + std::to_string(me));
        auto t = Table::open(p.a, OpenMode::Shared);
        DbfTable& d = t->dbf();
        d.setLockTimeout(3000);
        d.addToNumber(me == 0 ? 1 : 2, 1, 1);
        if (me == 0 && d.append(d.blank()) != 4u) _exit(5);
        char ok = 1;
        writeAll(ready[1], &ok, 1);
        if (read(go[me][0], &ok, 1) != 1) _exit(4);
        d.addToNumber(me == 0 ? 2 : 4, 1, 1);
        set.commit();
        result = static_cast<char>('0' + me);
      } catch (const store::Error& e) {
        result = e.code() == ErrorCode::FileInUse ? 'r' : 'x';
      }
      writeAll(results[1], &result, 1);
    });
  };
  pid_t u0 = user(0);
  awaitReady(ready[0]);
  pid_t u1 = user(1);
  awaitReady(ready[0]);
  {
    auto t = Table::open(p.a, OpenMode::Shared);
    EXPECT_EQ(t->dbf().append(t->dbf().blank()), 5u);
  }
  const auto start = std::chrono::steady_clock::now();
  char ok = 1;
  writeAll(go[0][1], &ok, 1);
  writeAll(go[1][1], &ok, 1);
  EXPECT_EQ(waitExit(u0), 0);
  EXPECT_EQ(waitExit(u1), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500)) << "a wait ran out its time-out";
  close(results[1]);
  std::string got;
  char c;
  while (read(results[0], &c, 1) == 1) got += c;
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, "1r") << "the second user finishes, the first gives way";
  for (int fd : {ready[0], ready[1], go[0][0], go[0][1], go[1][0], go[1][1], results[0]}) close(fd);
}

TEST(ChangeSet, TwoUsersTakingTheSameRowsInOppositeOrdersNeverHang) {
  // Each user's set changes a row of one table, waits for the other to do the
  // same, then changes the other's row: one of them must give way. In the
  // later rounds each holds the first table's header lock meanwhile, with a
  // batch of appends.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const bool batch = round >= 3;
    Pair p;
    int go[2][2];
    ASSERT_EQ(pipe(go[0]), 0);
    ASSERT_EQ(pipe(go[1]), 0);
    int results[2];
    ASSERT_EQ(pipe(results), 0);
    auto user = [&](int me, std::filesystem::path first, std::filesystem::path second) {
      return spawn([&, me, first, second] {
        store::Workspace ws;
        char result = 0;
        try {
          store::ChangeSet set("user " + std::to_string(me));
          store::Cursor& c = ws.use(first);
          std::optional<DbfTable::Batch> appends;
          if (batch) {
            appends.emplace(c.dbf());
            c.appendBlank();
          }
          ws.use(first).go(1);
          ws.use(first).addToNumber("qty", 1);
          char ok = 1;
          writeAll(go[me][1], &ok, 1);
          if (read(go[1 - me][0], &ok, 1) != 1) _exit(4);
          if (batch) ws.use(second).appendBlank();  // needs the header lock the other holds
          else ws.use(second).addToNumber("qty", 1);
          if (appends) appends->commit();
          set.commit();
          result = 'd';
        } catch (const store::Error& e) {
          result = e.code() == ErrorCode::FileInUse ? 'r' : 'x';
        }
        writeAll(results[1], &result, 1);
      });
    };
    const auto start = std::chrono::steady_clock::now();
    pid_t u0 = user(0, p.a, p.b), u1 = user(1, p.b, p.a);
    EXPECT_EQ(waitExit(u0), 0);
    EXPECT_EQ(waitExit(u1), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(5)) << "the users waited on each other";
    close(results[1]);
    std::string got;
    char c;
    while (read(results[0], &c, 1) == 1) got += c;
    std::sort(got.begin(), got.end());
    EXPECT_TRUE(got == "dr" || got == "dd") << got;
    // The refused one left nothing: each table counts one add per finished user.
    const int finished = static_cast<int>(std::count(got.begin(), got.end(), 'd'));
    for (const auto& path : {p.a, p.b}) {
      auto t = Table::open(path, OpenMode::Shared);
      if (batch) EXPECT_EQ(t->dbf().recordCount(), 3u + static_cast<unsigned>(finished)) << path;
      else EXPECT_DOUBLE_EQ(t->dbf().number(t->dbf().read(1), 1), 1 + finished) << path;
    }
    for (int i = 0; i < 2; ++i) {
      close(go[i][0]);
      close(go[i][1]);
    }
    close(results[0]);
  }
}

}  // namespace
}  // namespace zentavo::test
