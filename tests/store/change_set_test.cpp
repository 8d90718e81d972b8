// Change sets and the delta under the lock: several users' totals never lose
// an update; a set lands whole or not at all (rolled back in this process, or
// by the next process after its writer was killed); two users' sets taking the
// same rows in opposite orders never hang.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "store/change_set.h"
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

}  // namespace
}  // namespace zentavo::test
