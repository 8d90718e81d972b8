// A power cut at every crash point of a daily-work roll-up (a quantity typed
// into a record that has a unit price: the record, its three resource rows,
// its steps and the project header change together): after the cut each file
// holds only what was synced, and reopening as the program does gives tables
// and indexes that check clean, a project that checks clean, and the rows as
// they were before the roll-up or as they are after it.
#include <gtest/gtest.h>

#include "core/program_dir.h"
#include "core/projects/daily_work.h"
#include "core/projects/project_check.h"
#include "store/change_set.h"
#include "store/power_loss_file_system.h"

namespace zentavo::core {
namespace {

const char* kTables[] = {"wpjt", "wpjt11", "wpjt12", "wpjt2", "wpjt21", "wpjt22", "wdpjt", "mpjt", "stpu"};

struct Fixture {
  test::ProgramDir dir;
  std::vector<std::string> before, after;

  // P with steps A.a and B.c, and a record of 2 X at 100 on A.a, rolled up.
  void setup() {
    for (const char* t : kTables) dir.makeTable(t);
    dir.makeTable("wpjt", {{{"act", "1"}, {"pname", "P"}, {"capacity", "200"}}});
    dir.makeTable("wpjt11", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "A"}},
                             {{"pname", "P"}, {"order1", " 2"}, {"process1", "B"}}});
    dir.makeTable("wpjt12", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "A"}, {"order2", " 1"}, {"process2", "a"}},
                             {{"pname", "P"}, {"order1", " 2"}, {"process1", "B"}, {"order2", " 1"}, {"process2", "c"}}});
    store::Workspace ws;
    DailyWork work(ws, dir.path());
    const store::RecNo n = work.add({"P", "A", std::string("a")}, "2026.04.02", "X");
    work.typeInto(n, "qtty", "2");
    work.typeInto(n, "uprice", "100");
  }
  std::vector<std::string> contents() {
    std::vector<std::string> all;
    for (const char* t : kTables) {
      all.push_back(std::string("== ") + t);
      for (std::string& line : dir.rowsOf(schemaTable(t).path(dir.path()))) all.push_back(std::move(line));
    }
    return all;
  }
  std::vector<std::string> verify() {
    std::vector<std::string> problems;
    try {
      store::Workspace ws;
      for (const char* t : kTables) {
        const TableDef& def = schemaTable(t);
        for (const std::string& p : ws.use(def.path(dir.path()), t).table().check(def.tags))
          problems.push_back(std::string(t) + ": " + p);
      }
      ws.closeAll();
      for (const ProjectFault& f : checkProjects(dir.path())) problems.push_back(f.text);
      const std::vector<std::string> now = contents();
      if (now != before && now != after) problems.push_back("the rows are neither as before the roll-up nor as after it");
    } catch (const store::Error& e) {
      problems.push_back(e.what());
    }
    return problems;
  }
};

TEST(RollupPowerLoss, EveryCrashPointLeavesTheProjectBeforeOrAfter) {
  Fixture f;
  store::setChangeSetRecoveryHandler({});
  auto rollUp = [&] {
    store::Workspace ws;
    DailyWork work(ws, f.dir.path());
    work.typeInto(1, "qtty", "5");  // 5 X at 100: quantities and amounts at every level
  };
  f.setup();
  f.before = f.contents();
  rollUp();
  f.after = f.contents();
  ASSERT_NE(f.before, f.after);
  test::CrashPointResult r = test::everyCrashPoint([&] { f.setup(); }, rollUp, [&] { return f.verify(); });
  std::printf("[power loss] daily-work roll-up: %ld crash points, %ld failures\n", r.points, r.failures);
  ::testing::Test::RecordProperty("points", static_cast<int>(r.points));
  ::testing::Test::RecordProperty("failures", static_cast<int>(r.failures));
  EXPECT_GT(r.points, 20);
  EXPECT_EQ(r.failures, 0);
  for (const std::string& p : r.problems) ADD_FAILURE() << p;
  store::setChangeSetRecoveryHandler(nullptr);
}

}  // namespace
}  // namespace zentavo::core
