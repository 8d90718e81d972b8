// The project check finds each kind of fault a half-done operation leaves:
// a total out of step with what it sums, at each level; a row naming a step
// that is not there; a step with two rows. A sound project gives no line.
#include "core/projects/project_check.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/projects/daily_work.h"
#include "core/projects/project_memos.h"
#include "core/projects/resource_plan.h"
#include "core/projects/worklog_fixture.h"
#include "core/shell/blank_trim.h"
#include "store/change_set.h"
#include "store/cli/tool_runner.h"

namespace zentavo::core {
namespace {

// One way to break the sound project of the fixture. FindsTheFault writes it straight into one
// table, so no roll-up follows and the stored values disagree.
struct Damage {
  const char* name;
  const char* table;
  Row where;          // the first live row whose fields hold these values
  Row change;         // is given these values (a row with no `where` is appended)
  const char* fault;  // a part of the line the check gives
};

// Builds a sound project through the program's own entry handling, so the totals are rolled up
// rather than typed in. Records give 3 x 200 = 600 on A.a and 2 x 50 = 100 on A.b, hence 700 on A
// and on the project; the plan gives 10 x 30 = 300 on B. The expected texts below rest on these
// numbers.
class ProjectCheckTest : public WorklogTest, public testing::WithParamInterface<Damage> {
 protected:
  // P: 3 of X at 200 on A.a, 2 of X at 50 on A.b, a plan of 10 Y at 30 on B.c, a memo on c.
  void SetUp() override {
    WorklogTest::SetUp();
    {
      DailyWork work(ws, dir.path());
      // Enters quantity, then unit price, each followed by its own handling. The first step leaves
      // the amount at 0 and the second makes it, as 3 x 200 = 600. The cursor is put back on the
      // record before each step instead of being trusted to have stayed there.
      auto record = [&](const char* p1, const char* p2, double q, double u) {
        const store::RecNo n = work.add({"P", p1, std::string(p2)}, "2026.04.02", "X");
        store::Cursor& r = work.records();
        r.go(n);
        // Must be read before the new value is stored, since the handling learns the old values
        // only from this snapshot.
        WorkBefore before = readWorkBefore(r);
        r.setNumber("qtty", q);
        work.quantityTyped(n, before);
        r.go(n);
        before = readWorkBefore(r);
        r.setNumber("uprice", u);
        work.unitPriceTyped(n, before);
      };
      record("A", "a", 3, 200);
      record("A", "b", 2, 50);
      KeyedTables& k = work.keyed();
      const store::RecNo row = addPlanResource(k, {"P", "B", std::string("c")});
      store::Cursor& c = k.resources(RollupLevel::Minor);
      c.go(row);
      c.setText("utility", "Y");
      planRowBecameCurrent(k, row);
      c.go(row);
      c.setNumber("bqtty", 10);
      // The zeros are the quantity and amount the row held before typing. The amount is still 0
      // when the unit price follows, as a quantity without a price makes none.
      planQuantityTyped(k, row, 0, 0);
      c.go(row);
      c.setNumber("buprice", 30);
      planUnitPriceTyped(k, row, 0);
    }
    EditProtocol edits;
    MemoModel memos(ws, dir.path(), edits, prompts(), {});
    memos.setPlace(MemoModel::Place{"P", StepKey{"P", "B", std::string("c")}, "2026.04.03"});
    memos.add();
    // The check, the tool and the damaging code all open the tables by path, so the fixture's own
    // workspace is closed first.
    ws.closeAll();
    m_tables.reset();
  }

  // Runs the check afresh on the directory at each call and keeps only the texts.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (const ProjectFault& f : checkProjects(dir.path())) out.push_back(f.text);
    return out;
  }
};

TEST_F(ProjectCheckTest, ASoundProjectGivesNoLine) {
  EXPECT_EQ(lines(), std::vector<std::string>{});
  // 3 + 2 = 5 and 600 + 100 = 700. A project of nothing but zeros would pass the check as well, so
  // this proves there was something to compare.
  EXPECT_EQ(resource(RollupLevel::Project, "", "", "X"), "0 0 0 / 5 700");  // the fixture did roll up
}

TEST_F(ProjectCheckTest, TheToolSaysEachFaultAndExitsTwo) {
  test::ToolResult sound = test::runTool({"check-projects", dir.path().string()});
  EXPECT_EQ(sound.status, 0) << sound.err;
  EXPECT_EQ(sound.out, "");
  {
    auto t = store::Table::open(table("wpjt11"), store::OpenMode::Shared);
    store::Record r = t->dbf().read(1);
    t->dbf().setValueText(r, t->dbf().requireField("price"), "5");
    t->dbf().write(r);
  }
  test::ToolResult broken = test::runTool({"check-projects", dir.path().string()});
  EXPECT_EQ(broken.status, 2);
  // One wrong value gives two lines because each level is compared with the stored rows directly
  // below it. Step A should hold 600 + 100 = 700, while the header's correct 700 no longer matches
  // the major steps, which now add up to 5.
  EXPECT_EQ(broken.out, "project \"P\": wpjt11 \"A\": price is 5.00, the sum is 700.00\n"
                        "project \"P\": wpjt: price is 700.00, the sum is 5.00\n");
}

TEST_F(ProjectCheckTest, TheToolUndoesWhatADeadWriterLeftBeforeItChecks) {
  // The writer has to be a process of its own, so that it can die halfway while the test lives on.
  pid_t child = fork();
  if (child == 0) {
    store::Workspace ws;
    store::Cursor& h = ws.use(table("wpjt"), "wpjt");
    store::ChangeSet set("일일작업 금액");
    h.go(1);
    h.addToNumber("price", 50);  // the header's share of a roll-up, and no more
    // Leaves without running destructors, so the change set is never ended in the normal way. It
    // also keeps the child from going on into the rest of the test run.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  test::ToolResult r = test::runTool({"check-projects", dir.path().string()});
  // Without the undo the header would hold 750 against a sum of 700 and the status would be 2.
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.err.find("zentavo-db: undid \"일일작업 금액\""), std::string::npos) << r.err;
}

TEST_P(ProjectCheckTest, FindsTheFault) {
  const Damage& d = GetParam();
  {
    // The inner block closes the table before the check reads it.
    auto t = store::Table::open(table(d.table), store::OpenMode::Shared);
    store::DbfTable& dbf = t->dbf();
    // Record numbers start at 1, so 0 stands for no row found and, further down, for appending.
    store::RecNo target = 0;
    if (!d.where.empty()) {
      for (store::RecNo n = 1; n <= dbf.recordCount() && target == 0; ++n) {
        store::Record r = dbf.read(n);
        bool match = !store::DbfTable::deleted(r);
        for (const auto& [f, v] : d.where)
          match = match && trimBlanks(dbf.valueText(r, dbf.requireField(f))) == v;
        if (match) target = n;
      }
      // Stops here when nothing matches; otherwise target 0 would append a row instead of changing
      // one.
      ASSERT_NE(target, 0u) << d.name;
    }
    store::Record r = target ? dbf.read(target) : dbf.blank();
    for (const auto& [f, v] : d.change) dbf.setValueText(r, dbf.requireField(f), v);
    if (target) dbf.write(r);
    else dbf.append(r);
  }
  const std::vector<std::string> found = lines();
  bool seen = false;
  // A part of any line is enough, since a single damage can upset the level above too and give
  // further lines.
  for (const std::string& l : found) seen = seen || l.find(d.fault) != std::string::npos;
  EXPECT_TRUE(seen) << d.name << ": wanted \"" << d.fault << "\" in\n" << testing::PrintToString(found);
}

// The sums in the texts come from SetUp, so a change there must be carried over here. An entry
// with an empty second list appends its row.
const Damage kDamages[] = {
    {"minor resource row", "wpjt22", {{"process2", "a"}, {"utility", "X"}}, {{"qtty", "4"}},
     "wpjt22 \"X\" of \"A.a\": qtty is 4.000, the sum is 3.000"},
    {"major resource row", "wpjt21", {{"process1", "A"}, {"utility", "X"}}, {{"price", "600"}},
     "wpjt21 \"X\" of \"A\": price is 600.00, the sum is 700.00"},
    {"project resource row, plan", "wpjt2", {{"utility", "Y"}}, {{"bqtty", "9"}}, "wpjt2 \"Y\": bqtty is 9.000"},
    {"minor step amount", "wpjt12", {{"process2", "b"}}, {{"price", "0"}}, "wpjt12 \"A.b\": price is 0.00, the sum is 100.00"},
    {"major step plan", "wpjt11", {{"process1", "B"}}, {{"bprice", "1"}}, "wpjt11 \"B\": bprice is 1.00, the sum is 300.00"},
    {"project amount", "wpjt", {{"pname", "P"}}, {{"price", "1313"}}, "wpjt: price is 1313.00, the sum is 700.00"},
    {"record renamed alone", "wdpjt", {{"process2", "a"}}, {{"process2", "a2"}},
     "wdpjt \"X\": names minor step \"A.a2\", which is not there"},
    {"resource row of a gone major step", "wpjt21", {{"process1", "B"}}, {{"process1", "C"}},
     "wpjt21 \"Y\": names major step \"C\""},
    {"memo of a gone step", "mpjt", {{"process2", "c"}}, {{"process2", "d"}}, "mpjt memo: names minor step \"B.d\""},
    {"a step twice", "wpjt12", {}, {{"pname", "P"}, {"process1", "A"}, {"process2", "a"}}, "wpjt12 \"A.a\": 2 rows"},
    {"a missing minor row", "wpjt22", {{"process2", "b"}, {"utility", "X"}}, {{"utility", "Z"}},
     "wpjt22 \"X\" of \"A.b\": no row, yet its records hold 2.000 / 100.00"},
    {"rows of a project without header", "wpjt11", {}, {{"pname", "R"}, {"process1", "A"}},
     "project \"R\": wpjt: no header"},
};

INSTANTIATE_TEST_SUITE_P(Damages, ProjectCheckTest, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& i) {
                           // Test names may hold only letters, digits and underscores, so "project
                           // resource row, plan" becomes "project_resource_row__plan". Names must
                           // still differ after this.
                           std::string n = i.param.name;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
}  // namespace zentavo::core
