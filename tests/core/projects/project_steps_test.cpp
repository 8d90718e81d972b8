// The step rules: adding and inserting with renumbering, deleting, renaming
// carried into the project's rows, plan periods carried up, actual periods.
#include "core/projects/project_steps.h"

#include <gtest/gtest.h>

#include "core/projects/project_fixture.h"
#include "core/projects/project_plan.h"

namespace zentavo::core {
namespace {

// Runs the step functions against small tables built in a test directory and compares rows read
// back through live() with the expected text. SetUp leaves two projects; a test adds its steps
// with threeSteps() or fillTable(), calls one function through tables(), then checks the tables
// above and below the changed step. Expected rows stand in the order they were filled, with added
// rows last, so a list also shows that renumbering changes the numbers and does not move rows.
class ProjectStepsTest : public ProjectsTest {
 protected:
  void SetUp() override {
    ProjectsTest::SetUp();
    // Q is there as a bystander: the tests give it steps with the same names as P's, so a change
    // that forgets to filter by project shows up in Q's rows.
    fill("wpjt", {{{"act", "1"}, {"pname", "P"}, {"ymd", "2026.05.01"}}, {{"act", "1"}, {"pname", "Q"}}});
  }

  // Major steps A, B, C of P, each with minor steps a and b; Q has a major step A too.
  void threeSteps() {
    // Record numbers follow the fill order, and tests rely on them: in wpjt11 rows 1 to 3 are A,
    // B, C of P; in wpjt12 rows 1 and 2 are A/a and A/b, row 3 is B/a, and row 7 belongs to Q.
    std::vector<Row> majors, minors;
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
      // Step numbers are text of two characters, right-aligned with a blank, so 1 is stored as "
      // 1".
      const std::string n = " " + std::to_string(i + 1);
      majors.push_back({{"pname", "P"}, {"order1", n}, {"process1", names[i]}});
      for (const char* m : {"a", "b"})
        minors.push_back({{"pname", "P"}, {"order1", n}, {"process1", names[i]}, {"order2", m[0] == 'a' ? " 1" : " 2"},
                          {"process2", m}});
    }
    majors.push_back({{"pname", "Q"}, {"order1", " 1"}, {"process1", "A"}});
    minors.push_back({{"pname", "Q"}, {"order1", " 1"}, {"process1", "A"}, {"order2", " 1"}, {"process2", "a"}});
    fill("wpjt11", majors);
    fill("wpjt12", minors);
  }

  ProjectTables& tables() {
    // Built on first use, so a test can still fill tables before anything is opened. A returned
    // reference is valid only until the next fillTable() or reset.
    if (!m_tables) m_tables.emplace(ws, dir.path());
    return *m_tables;
  }
  // Drops the cached tables before writing, so that the next tables() call is built on the new
  // rows and not on the old ones.
  void fillTable(const char* name, const std::vector<Row>& rows) {
    m_tables.reset();
    fill(name, rows);
  }

  std::optional<ProjectTables> m_tables;
};

TEST_F(ProjectStepsTest, InsertingBeforeTheFirstMajorStepMovesEveryNumberUp) {
  threeSteps();
  // The new step takes number 1 with a blank name, and A, B, C go from 1, 2, 3 to 2, 3, 4.
  ASSERT_TRUE(addMajorStep(tables(), "P", 1, StepPlace::Before));
  EXPECT_EQ(live("wpjt11", {"order1", "process1"}, "P"),
            (std::vector<std::string>{" 2|A", " 3|B", " 4|C", " 1|"}));
  // Minor steps hold a copy of their major step's number in order1, so they have to move with it:
  // two rows each for 2, 3 and 4.
  EXPECT_EQ(live("wpjt12", {"order1"}, "P"), (std::vector<std::string>{" 2", " 2", " 3", " 3", " 4", " 4"}));
  EXPECT_EQ(live("wpjt11", {"order1"}, "Q"), (std::vector<std::string>{" 1"}));
}

TEST_F(ProjectStepsTest, AddingAfterTheLastMajorStepLeavesTheOthers) {
  threeSteps();
  // The new number is 3 + 1 = 4. No step stands above 3, so neither the major nor the minor rows
  // change.
  ASSERT_TRUE(addMajorStep(tables(), "P", 3, StepPlace::After));
  EXPECT_EQ(live("wpjt11", {"order1", "process1"}, "P"), (std::vector<std::string>{" 1|A", " 2|B", " 3|C", " 4|"}));
  EXPECT_EQ(live("wpjt12", {"order1"}, "P"), (std::vector<std::string>{" 1", " 1", " 2", " 2", " 3", " 3"}));
  // The first step of a project without steps.
  ASSERT_TRUE(addMajorStep(tables(), "R", std::nullopt, StepPlace::After));
  // Without a current step there is no number to count from, and the new step gets 1.
  EXPECT_EQ(live("wpjt11", {"order1"}, "R"), (std::vector<std::string>{" 1"}));
}

TEST_F(ProjectStepsTest, MinorStepsMakeRoomWithinTheirMajorStepOnly) {
  threeSteps();
  // After number 1 the new step becomes 2 and b moves from 2 to 3. The second call, before number
  // 1, then pushes a to 2, the first new step to 3 and b to 4, and takes 1 itself. A and C keep 1
  // and 2.
  ASSERT_TRUE(addMinorStep(tables(), "P", " 2", "B", 1, StepPlace::After));
  ASSERT_TRUE(addMinorStep(tables(), "P", " 2", "B", 1, StepPlace::Before));
  EXPECT_EQ(live("wpjt12", {"process1", "order2", "process2"}, "P"),
            (std::vector<std::string>{"A| 1|a", "A| 2|b", "B| 2|a", "B| 4|b", "C| 1|a", "C| 2|b", "B| 3|", "B| 1|"}));
}

TEST_F(ProjectStepsTest, NinetyNineStepsAreTheMost) {
  std::vector<Row> majors;
  for (int i = 1; i <= 99; ++i) majors.push_back({{"pname", "P"}, {"order1", std::to_string(i)}});
  fillTable("wpjt11", majors);
  // A step after 50 would push 99 to 100, which no longer fits two characters. The call has to
  // refuse before it moves anything.
  EXPECT_FALSE(addMajorStep(tables(), "P", 50, StepPlace::After));
  // The last row still reading 99 covers both failures: an appended row would be last instead, and
  // a shift would have changed the number.
  EXPECT_EQ(live("wpjt11", {"order1"}, "P").back(), "99");
}

TEST_F(ProjectStepsTest, AStepWithActualDataIsNotDeleted) {
  threeSteps();
  store::Cursor& minors = ws.use(table("wpjt12"), "g12");
  // Row 3 is B/a. A single actual date on one minor step, here only the end date, is enough to
  // protect the whole major step.
  minors.go(3);
  minors.setText("ymd2", "2026.05.03");
  const auto before = everything();
  // Without a minor name the whole major step is meant, so the actual dates of its minor steps
  // count too. The refusal leaves every table as it was.
  ASSERT_EQ(deleteStep(tables(), {"P", "B", std::nullopt}, prompts()), DeleteOutcome::Refused);
  EXPECT_EQ(shown.back(), "실시 란에 자료가 있습니다.\n\n삭제할 수 없습니다.");
  EXPECT_EQ(everything(), before);
  // Queues a "no" for the question. A has no actual data, so its deletion gets past the refusal
  // and reaches the confirmation.
  answers = {false};
  EXPECT_EQ(deleteStep(tables(), {"P", "A", std::nullopt}, prompts()), DeleteOutcome::Cancelled);
  EXPECT_EQ(shown.back(), "(A) 항목을 삭제할까요?");
  EXPECT_EQ(everything(), before);
}

TEST_F(ProjectStepsTest, DeletingMinorStepsComputesTheMajorStepsPlanAgain) {
  // The minor plans overlap: a runs from the 1st to the 5th, b from the 4th to the 20th, and
  // together they give the 1st to the 20th stored in the parents.
  fillTable("wpjt11", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "A"}, {"bymd1", "2026.05.01"}, {"bymd2", "2026.05.20"}}});
  fillTable("wpjt12", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "A"}, {"order2", " 1"}, {"process2", "a"},
                        {"bymd1", "2026.05.01"}, {"bymd2", "2026.05.05"}},
                       {{"pname", "P"}, {"order1", " 1"}, {"process1", "A"}, {"order2", " 2"}, {"process2", "b"},
                        {"bymd1", "2026.05.04"}, {"bymd2", "2026.05.20"}}});
  fillTable("wpjt", {{{"act", "1"}, {"pname", "P"}, {"bymd1", "2026.05.01"}, {"bymd2", "2026.05.20"}}});
  // With a gone only b counts, so the start moves from the 1st to the 4th in the major step and in
  // the project. Deletion can narrow a plan, unlike carryPlanUp().
  ASSERT_EQ(deleteStep(tables(), {"P", "A", "a"}, prompts()), DeleteOutcome::Deleted);
  EXPECT_EQ(live("wpjt11", {"bymd1", "bymd2"}), (std::vector<std::string>{"2026.05.04|2026.05.20"}));
  EXPECT_EQ(live("wpjt", {"bymd1", "bymd2"}), (std::vector<std::string>{"2026.05.04|2026.05.20"}));
  ASSERT_EQ(deleteStep(tables(), {"P", "A", "b"}, prompts()), DeleteOutcome::Deleted);
  // The major step stays when its last minor step goes, but with nothing left to plan from, both
  // its dates become blank.
  EXPECT_EQ(live("wpjt11", {"bymd1", "bymd2"}), (std::vector<std::string>{"|"}));
  EXPECT_EQ(live("wpjt12", {"process2"}), (std::vector<std::string>{}));
}

TEST_F(ProjectStepsTest, ADeletedStepTakesItsResourcesOutOfTheTotals) {
  // The template T and the project P share the type 건축, and P is filled from T by newpjt().
  // Capacity 1 keeps the template's quantities per unit as the planned quantities.
  fillTable("apjt", {{{"pname", "T"}, {"type", "건축"}}});
  fillTable("apjt11", {{{"pname", "T"}, {"order1", " 1"}, {"process1", "A"}}, {{"pname", "T"}, {"order1", " 2"}, {"process1", "B"}}});
  fillTable("apjt12", {{{"pname", "T"}, {"process1", "A"}, {"order2", " 1"}, {"process2", "a"}, {"day2", "3"}},
                       {{"pname", "T"}, {"process1", "A"}, {"order2", " 2"}, {"process2", "b"}, {"day2", "5"}},
                       {{"pname", "T"}, {"process1", "B"}, {"order2", " 1"}, {"process2", "c"}, {"date", "9"}}});
  // Builds one template resource row from major step, minor step, resource, quantity per unit and
  // unit price.
  auto res = [](const char* p1, const char* p2, const char* u, const char* q, const char* price) {
    return Row{{"pname", "T"}, {"process1", p1}, {"process2", p2}, {"utility", u}, {"uqtty", q}, {"uprice", price}};
  };
  // Plan before any deletion: 철근 is 1 + 2 + 4 = 7 for 70.00 and 인부 is 1 for 7.00, so the project
  // stands at 77.00.
  fillTable("apjt22", {res("A", "a", "철근", "1", "10"), res("A", "b", "철근", "2", "10"), res("A", "b", "인부", "1", "7"),
                       res("B", "c", "철근", "4", "10")});
  fillTable("wpjt", {{{"act", "1"}, {"pname", "P"}, {"type", "건축"}, {"ymd", "2026.05.01"}, {"capacity", "1"}}});
  ASSERT_TRUE(newpjt(ws, dir.path(), 1));
  recalculate(ws, dir.path(), 1);
  m_tables.reset();

  // A/b takes 2 철근 (20.00) and 1 인부 (7.00) with it. Step A falls from 3 to 1 철근, the project from
  // 7 to 5, and the project's amount from 77.00 to 50.00. The 인부 rows stay at zero instead of
  // disappearing.
  ASSERT_EQ(deleteStep(tables(), {"P", "A", "b"}, prompts()), DeleteOutcome::Deleted);
  EXPECT_EQ(live("wpjt21", {"process1", "utility", "bqtty", "bprice"}),
            (std::vector<std::string>{"A|철근|1.000|10.00", "A|인부|0.000|0.00", "B|철근|4.000|40.00"}));
  EXPECT_EQ(live("wpjt2", {"utility", "bqtty", "bprice"}), (std::vector<std::string>{"철근|5.000|50.00", "인부|0.000|0.00"}));
  EXPECT_EQ(live("wpjt11", {"bprice"}), (std::vector<std::string>{"10.00", "40.00"}));
  EXPECT_EQ(live("wpjt", {"bprice"}), (std::vector<std::string>{"50.00"}));
  // Deleting B as a whole removes its minor step c and its own resource row, and takes 4 철근 off
  // the project total, from 5 to 1. The zero row of 인부 is still kept.
  ASSERT_EQ(deleteStep(tables(), {"P", "B", std::nullopt}, prompts()), DeleteOutcome::Deleted);
  EXPECT_EQ(live("wpjt12", {"process2"}), (std::vector<std::string>{"a"}));
  EXPECT_EQ(live("wpjt21", {"utility"}), (std::vector<std::string>{"철근", "인부"}));
  EXPECT_EQ(live("wpjt2", {"utility", "bqtty", "bprice"}), (std::vector<std::string>{"철근|1.000|10.00", "인부|0.000|0.00"}));
  // Only A/a is left. Its day2 of 3 puts its end on 2026.05.04, and the project's plan has shrunk
  // to the same days.
  EXPECT_EQ(live("wpjt", {"bprice", "bymd1", "bymd2"}), (std::vector<std::string>{"10.00|2026.05.01|2026.05.04"}));

  // What the deletions left is what a recalculation makes of it (deleting the
  // last steps left no gap in the numbers, which only a recalculation closes).
  const auto after = everything();
  // Released first, so that the recalculation does not run beside tables opened earlier.
  m_tables.reset();
  recalculate(ws, dir.path(), 1);
  EXPECT_EQ(everything(), after);
}

TEST_F(ProjectStepsTest, RenamingAMajorStepCarriesIntoThatProjectOnly) {
  threeSteps();
  // Each further table that names steps gets one row for P and one for Q under the same step name,
  // so a carry that is missing in one table, or that reaches the wrong project, is visible.
  fillTable("wpjt21", {{{"pname", "P"}, {"process1", "A"}, {"utility", "u"}}, {{"pname", "Q"}, {"process1", "A"}, {"utility", "u"}}});
  fillTable("wpjt22", {{{"pname", "P"}, {"process1", "A"}, {"process2", "a"}, {"utility", "u"}},
                       {{"pname", "Q"}, {"process1", "A"}, {"process2", "a"}, {"utility", "u"}}});
  fillTable("wdpjt", {{{"pname", "P"}, {"process1", "A"}, {"process2", "a"}}, {{"pname", "Q"}, {"process1", "A"}, {"process2", "a"}}});
  fillTable("mpjt", {{{"pname", "P"}, {"process1", "A"}, {"process2", "a"}}, {{"pname", "Q"}, {"process1", "A"}, {"process2", "a"}}});

  store::Cursor& grid = ws.use(table("wpjt11"), "g11");
  grid.go(1);
  // A rename starts from a cell that already holds the new text; renameStep() reads the name from
  // the cursor and is told the old one. The blanks around B2 have to be trimmed before the name is
  // stored or carried.
  grid.setText("process1", " B2 ");
  ASSERT_TRUE(renameStep(ws, dir.path(), tables(), grid, false, "A", prompts()));
  EXPECT_EQ(live("wpjt11", {"process1"}, "P"), (std::vector<std::string>{"B2", "B", "C"}));
  for (const char* t : {"wpjt12", "wpjt21", "wpjt22", "wdpjt", "mpjt"}) {
    SCOPED_TRACE(t);
    auto p = live(t, {"process1"}, "P");
    // The major step A has two minor steps in wpjt12, and one row in each of the other tables.
    EXPECT_EQ(std::count(p.begin(), p.end(), "B2"), t == std::string("wpjt12") ? 2 : 1);
    EXPECT_EQ(std::count(p.begin(), p.end(), "A"), 0);
    auto q = live(t, {"process1"}, "Q");
    // Every row of Q still reads A, whatever the number of rows.
    EXPECT_EQ(std::count(q.begin(), q.end(), "A"), static_cast<long>(q.size()));
  }
  EXPECT_EQ(live("stpu", {"sort", "item"}), (std::vector<std::string>{"process|B2"}));
  // A name the catalogue already begins with adds nothing.
  grid.setText("process1", "B");
  // Step 2 has to give up the name B before step 1 can take it, since two major steps of a project
  // may not share a name.
  grid.go(2);
  grid.setText("process1", "X");
  ASSERT_TRUE(renameStep(ws, dir.path(), tables(), grid, false, "B", prompts()));
  grid.go(1);
  grid.setText("process1", "B");
  ASSERT_TRUE(renameStep(ws, dir.path(), tables(), grid, false, "B2", prompts()));
  // X is new and is added. B is not, because the entry B2 begins with it.
  EXPECT_EQ(live("stpu", {"item"}), (std::vector<std::string>{"B2", "X"}));
}

TEST_F(ProjectStepsTest, ARenameToASiblingsNameOrToNothingIsRefused) {
  threeSteps();
  store::Cursor& majors = ws.use(table("wpjt11"), "g11");
  majors.go(1);
  majors.setText("process1", "B");
  // B is the name of the second major step. A refused rename also puts the old name back into the
  // cell, so the grid never keeps a name the other tables don't know.
  EXPECT_FALSE(renameStep(ws, dir.path(), tables(), majors, false, "A", prompts()));
  EXPECT_EQ(majors.trimmed("process1"), "A");
  EXPECT_EQ(shown.back(), "(B) 같은 이름의 일정이 이미 있습니다.");
  majors.setText("process1", "  ");
  // A name of blanks alone is empty after trimming and is refused in the same way.
  EXPECT_FALSE(renameStep(ws, dir.path(), tables(), majors, false, "A", prompts()));
  EXPECT_EQ(majors.trimmed("process1"), "A");

  // A minor step may share its name with a minor step of another major step.
  store::Cursor& minors = ws.use(table("wpjt12"), "g12");
  minors.go(1);  // A/a
  minors.setText("process2", "b");
  // A already has a minor step b, so A/a cannot become b, and the cell goes back to a.
  EXPECT_FALSE(renameStep(ws, dir.path(), tables(), minors, true, "a", prompts()));
  minors.go(3);  // B/a
  minors.setText("process2", "z");
  // Only the step under B changes; A and C keep their own minor step a.
  EXPECT_TRUE(renameStep(ws, dir.path(), tables(), minors, true, "a", prompts()));
  EXPECT_EQ(live("wpjt12", {"process1", "process2"}, "P"),
            (std::vector<std::string>{"A|a", "A|b", "B|z", "B|b", "C|a", "C|b"}));
}

TEST_F(ProjectStepsTest, NamingANewMajorStepTakesTheRowsMadeUnderItsBlankName) {
  // The second major step has no name yet, and the minor row below carries the same blank name
  // next to its number 2.
  fillTable("wpjt11", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "A"}}, {{"pname", "P"}, {"order1", " 2"}}});
  fillTable("wpjt12", {{{"pname", "P"}, {"order1", " 2"}, {"order2", " 1"}, {"process2", "공통"}}});
  store::Cursor& grid = ws.use(table("wpjt11"), "g11");
  grid.go(2);
  grid.setText("process1", "B");
  // The blank old name must be matched like any other. If it were skipped, the minor step 공통 would
  // stay behind without a major step.
  ASSERT_TRUE(renameStep(ws, dir.path(), tables(), grid, false, "", prompts()));
  EXPECT_EQ(live("wpjt12", {"process1", "process2"}), (std::vector<std::string>{"B|공통"}));
}

TEST_F(ProjectStepsTest, RenamingAMinorStepCarriesIntoItsMajorStepsRowsOnly) {
  threeSteps();
  // Both major steps have a record under a minor step a, so the name alone does not tell which
  // rows to change; the major step has to match as well.
  fillTable("wdpjt", {{{"pname", "P"}, {"process1", "A"}, {"process2", "a"}}, {{"pname", "P"}, {"process1", "B"}, {"process2", "a"}}});
  store::Cursor& minors = ws.use(table("wpjt12"), "g12");
  minors.go(1);
  minors.setText("process2", "n");
  ASSERT_TRUE(renameStep(ws, dir.path(), tables(), minors, true, "a", prompts()));
  EXPECT_EQ(live("wdpjt", {"process1", "process2"}), (std::vector<std::string>{"A|n", "B|a"}));
}

TEST_F(ProjectStepsTest, PlanChangesWidenTheParentsButNeverShrinkThem) {
  fillTable("wpjt", {{{"act", "1"}, {"pname", "P"}, {"bymd1", "2026.05.01"}, {"bymd2", "2026.05.10"}}});
  fillTable("wpjt11", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "A"}, {"bymd1", "2026.05.01"}, {"bymd2", "2026.05.10"}}});
  fillTable("wpjt12", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "A"}, {"order2", " 1"}, {"process2", "a"}}});
  store::Cursor& minors = ws.use(table("wpjt12"), "g12");
  minors.go(1);
  // Writes the dates into the minor row only. The parents learn of them through the carryPlanUp()
  // call that follows.
  writePlanPeriod(minors, {"2026.05.03", "2026.05.15"});
  // The 3rd to the 15th against the parents' 1st to the 10th: the earlier start stays and the
  // later end wins, giving the 1st to the 15th.
  EXPECT_EQ(carryPlanUp(tables(), {"P", "A", "a"}), (Period{"2026.05.01", "2026.05.15"}));
  EXPECT_EQ(live("wpjt", {"bymd1", "bymd2"}), (std::vector<std::string>{"2026.05.01|2026.05.15"}));
  writePlanPeriod(minors, {"2026.05.03", "2026.05.04"});
  // The minor step now ends on the 4th, yet the parents keep the 15th. A parent may therefore be
  // planned wider than its minor steps.
  EXPECT_EQ(carryPlanUp(tables(), {"P", "A", "a"}), (Period{"2026.05.01", "2026.05.15"}));
  EXPECT_EQ(live("wpjt11", {"bymd1", "bymd2"}), (std::vector<std::string>{"2026.05.01|2026.05.15"}));
}

TEST_F(ProjectStepsTest, ActualPeriodsFollowRecordsAndMemos) {
  fillTable("wpjt11", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "M"}}});
  fillTable("wpjt12", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "M"}, {"order2", " 1"}, {"process2", "A"},
                        {"ymd1", "2026.05.03"}, {"ymd2", "2026.05.07"}},
                       {{"pname", "P"}, {"order1", " 1"}, {"process1", "M"}, {"order2", " 2"}, {"process2", "B"}}});
  // P's record on the 7th and P's memo on the 3rd are the two ends of the period. Q's record on
  // the 9th has the same step names and must not count.
  fillTable("wdpjt", {{{"ymd", "2026.05.07"}, {"pname", "P"}, {"process1", "M"}, {"process2", "A"}},
                      {{"ymd", "2026.05.09"}, {"pname", "Q"}, {"process1", "M"}, {"process2", "A"}}});
  fillTable("mpjt", {{{"ymd", "2026.05.03"}, {"pname", "P"}, {"process1", "M"}, {"process2", "A"}}});
  afterad(tables(), {"P", "M", "A"});
  EXPECT_EQ(live("wpjt11", {"ymd1", "ymd2"}), (std::vector<std::string>{"2026.05.03|2026.05.07"}));
  EXPECT_EQ(live("wpjt", {"ymd1", "ymd2"}, "P"), (std::vector<std::string>{"2026.05.03|2026.05.07"}));

  // B had no actual dates, so the 12th becomes both its start and its end, and the project's end
  // moves from the 7th to the 12th.
  EXPECT_TRUE(widenActual(tables(), {"P", "M", "B"}, "2026.05.12"));
  // False means nothing was changed: the first call repeats a day already covered, the second
  // names a thirteenth month.
  EXPECT_FALSE(widenActual(tables(), {"P", "M", "B"}, "2026.05.12"));
  EXPECT_FALSE(widenActual(tables(), {"P", "M", "B"}, "2026.13.01"));
  EXPECT_EQ(live("wpjt12", {"ymd1", "ymd2"}), (std::vector<std::string>{"2026.05.03|2026.05.07", "2026.05.12|2026.05.12"}));
  EXPECT_EQ(live("wpjt", {"ymd1", "ymd2"}, "P"), (std::vector<std::string>{"2026.05.03|2026.05.12"}));

  // The last record gone, the step has no actual period.
  fillTable("wdpjt", {});
  fillTable("mpjt", {});
  // Unlike widening, afterad() works the period out again. A has neither record nor memo left and
  // becomes blank, B is not touched, and the major step shrinks to B's 12th.
  afterad(tables(), {"P", "M", "A"});
  EXPECT_EQ(live("wpjt12", {"ymd1", "ymd2"}), (std::vector<std::string>{"|", "2026.05.12|2026.05.12"}));
  EXPECT_EQ(live("wpjt11", {"ymd1", "ymd2"}), (std::vector<std::string>{"2026.05.12|2026.05.12"}));
}

TEST_F(ProjectStepsTest, ANumberTypedByHandIsStoredRightAligned) {
  threeSteps();
  store::Cursor& majors = ws.use(table("wpjt11"), "g11");
  majors.go(1);
  // The typed 7 is padded to " 7", the form the other step numbers have.
  EXPECT_TRUE(renumberStep(majors, false, "7", " 1"));
  EXPECT_EQ(majors.text("order1"), " 7");
  // Text that is no number, and a number past 99, are both refused, and the cell keeps the last
  // valid number.
  EXPECT_FALSE(renumberStep(majors, false, "x", " 7"));
  EXPECT_FALSE(renumberStep(majors, false, "100", " 7"));
  EXPECT_EQ(majors.text("order1"), " 7");
}

}  // namespace
}  // namespace zentavo::core
