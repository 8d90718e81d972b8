// Making a project's plan from its template, recalculation and rebuild.
#include "core/projects/project_plan.h"

#include <gtest/gtest.h>

#include "core/projects/project_fixture.h"

namespace zentavo::core {
namespace {

// Makes a plan for one project from a small template, then recalculates or rebuilds it, and
// compares the tables' live rows as text. SetUp() writes the template and the project header; a
// test adds template resources or overwrites working tables with fill(), runs make(), recalc() or
// rebuild() on header record 1, and reads the result with steps(), minors(), plan() and header().
// Minor steps' resources are in wpjt22, their totals per major step in wpjt21 and per project in
// wpjt2. Since fill() replaces a whole table, rows that should survive must be given again.
class ProjectPlanTest : public ProjectsTest {
 protected:
  // The template 건축 (header 건00) with major step 골조 (date 5, days 0..9) and its
  // minor step 기초 (date 2, days 1..3), and the project P made from it on 1 March.
  void SetUp() override {
    ProjectsTest::SetUp();
    // Both headers have the project's type, but the steps and resources belong to 건00. A plan
    // taken from 건01 would find no steps.
    fill("apjt", {{{"pname", "건00"}, {"type", "건축"}}, {{"pname", "건01"}, {"type", "건축"}, {"item1", "상가"}}});
    fill("apjt11", {{{"pname", "건00"}, {"order1", " 1"}, {"process1", "골조"}, {"date", "5"}, {"day1", "0"}, {"day2", "9"}}});
    fill("apjt12", {{{"pname", "건00"}, {"order1", " 1"}, {"process1", "골조"}, {"order2", " 1"}, {"process2", "기초"},
                     {"date", "2"}, {"day1", "1"}, {"day2", "3"}}});
    project(12);
  }

  void project(double capacity, const char* type = "건축") {
    // The table is replaced by this single row, so the project is always record 1, the number
    // make() and recalc() pass. Sums and periods of an earlier run go with the old row.
    fill("wpjt", {{{"act", "1"}, {"pname", "P"}, {"type", type}, {"ymd", "2026.03.01"},
                   {"capacity", std::to_string(capacity)}}});
  }
  void resources(const std::vector<Row>& rows) { fill("apjt22", rows); }
  // uqtty is the quantity for one unit of capacity: 0.5 in a project of capacity 12 plans 6.
  static Row resource(const char* utility, const char* uqtty, const char* uprice, const char* minor = "기초") {
    return {{"pname", "건00"}, {"process1", "골조"}, {"process2", minor}, {"utility", utility}, {"uqtty", uqtty},
            {"uprice", uprice}};
  }

  bool make() { return newpjt(ws, dir.path(), 1); }
  void recalc() { recalculate(ws, dir.path(), 1); }

  std::vector<std::string> steps(const char* t) {
    return live(t, {"order1", "process1", "bymd", "bymd1", "bymd2", "bprice"});
  }
  std::vector<std::string> minors() {
    return live("wpjt12", {"order1", "process1", "order2", "process2", "bymd", "bymd1", "bymd2", "bprice"});
  }
  // Serves all three resource tables. Rows of wpjt2 belong to no step, so their text begins with
  // an empty process1, as in "|철근|...".
  std::vector<std::string> plan(const char* t) { return live(t, {"process1", "utility", "bqtty", "buprice", "bprice"}); }
  // The plan's period and amount come first, then the actual period and amount.
  std::vector<std::string> header() { return live("wpjt", {"bymd1", "bymd2", "bprice", "ymd1", "ymd2", "price"}); }
};

TEST_F(ProjectPlanTest, StepsAreCountedFromTheBaseDate) {
  ASSERT_TRUE(make());
  // The major step's base date is 1 March + 5 = 6 March, and its days 0..9 run from there to 15
  // March.
  EXPECT_EQ(steps("wpjt11"), (std::vector<std::string>{" 1|골조|2026.03.06|2026.03.06|2026.03.15|0.00"}));
  // A minor step counts from its major step's base date, not the project's: 6 March + 2 = 8 March,
  // and days 1..3 from there are 9 to 11 March.
  EXPECT_EQ(minors(), (std::vector<std::string>{" 1|골조| 1|기초|2026.03.08|2026.03.09|2026.03.11|0.00"}));
  EXPECT_EQ(header(), (std::vector<std::string>{"2026.03.06|2026.03.15|0.00|||0.00"}));
}

TEST_F(ProjectPlanTest, NoTemplateOrNoStepsChangesNothing) {
  project(1, "영농");
  // Taken after project(), which itself rewrites the header. everything() includes deleted rows,
  // so even rows appended and then deleted again would show as a change.
  auto before = everything();
  EXPECT_FALSE(make());
  EXPECT_EQ(everything(), before);

  // The template's minor step is still there; without a major step it is not enough to make a
  // plan.
  fill("apjt11", {});
  project(1);
  before = everything();
  EXPECT_FALSE(make());
  EXPECT_EQ(everything(), before);
}

TEST_F(ProjectPlanTest, PlanQuantitiesScaleWithCapacity) {
  struct Case {
    double capacity;
    const char* quantity;
    const char* amount;
  };
  // 0.5 x 12 = 6, at 30 makes 180. A capacity of 0 counts as 1, giving 0.5 and 15 instead of an
  // empty plan.
  for (const Case& c : {Case{12, "6.000", "180.00"}, Case{0, "0.500", "15.00"}}) {
    SCOPED_TRACE(c.capacity);
    // Making a plan keeps the steps it finds, so the previous case's rows have to go first.
    for (const char* t : {"wpjt11", "wpjt12", "wpjt2", "wpjt21", "wpjt22"}) fill(t, {});
    project(c.capacity);
    resources({resource("철근", "0.5", "30")});
    ASSERT_TRUE(make());
    const std::string amount = c.amount;
    // Making the plan leaves the unit price at 0.00, although the amount was reckoned with the
    // template's 30.
    EXPECT_EQ(plan("wpjt22"), (std::vector<std::string>{"골조|철근|" + std::string(c.quantity) + "|0.00|" + amount}));
    EXPECT_EQ(plan("wpjt21"), (std::vector<std::string>{"골조|철근|" + std::string(c.quantity) + "|0.00|" + amount}));
    EXPECT_EQ(plan("wpjt2"), (std::vector<std::string>{"|철근|" + std::string(c.quantity) + "|0.00|" + amount}));
    EXPECT_EQ(live("wpjt12", {"bprice"}), (std::vector<std::string>{amount}));
    EXPECT_EQ(live("wpjt11", {"bprice"}), (std::vector<std::string>{amount}));
    EXPECT_EQ(live("wpjt", {"bprice"}), (std::vector<std::string>{amount}));
  }
}

TEST_F(ProjectPlanTest, OneResourceOnTwoTemplateRowsMakesOneRow) {
  resources({resource("철근", "0.5", "30"), resource("철근", "0.25", "100")});
  ASSERT_TRUE(make());
  // 6 at 30 and 3 at 100.
  EXPECT_EQ(plan("wpjt22"), (std::vector<std::string>{"골조|철근|9.000|0.00|480.00"}));
}

TEST_F(ProjectPlanTest, MakingThePlanAgainKeepsStepsAndRemakesTheResourcePlan) {
  resources({resource("철근", "0.5", "30")});
  ASSERT_TRUE(make());
  // A step of the user's own, and an edited resource plan.
  fill("wpjt11", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "골조"}},
                  {{"pname", "P"}, {"order1", " 2"}, {"process1", "마감"}, {"bymd1", "2026.05.01"}, {"bymd2", "2026.05.02"}}});
  ASSERT_TRUE(make());
  // 골조 was written back without dates and gets them from the template again. 마감 is not in the
  // template: it keeps its own dates, and its amount stays blank, not 0.00.
  EXPECT_EQ(steps("wpjt11"), (std::vector<std::string>{" 1|골조|2026.03.06|2026.03.06|2026.03.15|180.00",
                                                        " 2|마감||2026.05.01|2026.05.02|"}));
  EXPECT_EQ(minors().size(), 1u);
  // Still 6 and 180; had the second run added to the first, this would be 12 and 360.
  EXPECT_EQ(plan("wpjt22"), (std::vector<std::string>{"골조|철근|6.000|0.00|180.00"}));
}

TEST_F(ProjectPlanTest, RecalculationKeepsAnEditedResourcePlanAndRebuildsTheTotals) {
  resources({resource("철근", "0.5", "30"), resource("시멘트", "1", "10")});
  ASSERT_TRUE(make());
  fill("wpjt22", {{{"pname", "P"}, {"process1", "골조"}, {"process2", "기초"}, {"utility", "철근"}, {"bqtty", "8"},
                   {"buprice", "25"}, {"bprice", "200"}},
                  {{"pname", "P"}, {"process1", "골조"}, {"process2", "기초"}, {"utility", "시멘트"}, {"bqtty", "12"},
                   {"buprice", "10"}, {"bprice", "120"}}});
  recalc();
  // The edited 8 at 25 stands, where the template would give 6 at 30. The two levels above follow
  // it, and the step and project amounts become 200 + 120 = 320.
  EXPECT_EQ(plan("wpjt22"), (std::vector<std::string>{"골조|철근|8.000|25.00|200.00", "골조|시멘트|12.000|10.00|120.00"}));
  EXPECT_EQ(plan("wpjt21"), (std::vector<std::string>{"골조|철근|8.000|25.00|200.00", "골조|시멘트|12.000|10.00|120.00"}));
  EXPECT_EQ(plan("wpjt2"), (std::vector<std::string>{"|철근|8.000|25.00|200.00", "|시멘트|12.000|10.00|120.00"}));
  EXPECT_EQ(live("wpjt12", {"bprice"}), (std::vector<std::string>{"320.00"}));
  EXPECT_EQ(live("wpjt", {"bprice"}), (std::vector<std::string>{"320.00"}));
}

TEST_F(ProjectPlanTest, RecalculationSetsTotalUnitPricesFromAmountAndQuantity) {
  fill("wpjt11", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "골조"}}});
  fill("wpjt12", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "골조"}, {"order2", " 1"}, {"process2", "a"}},
                  {{"pname", "P"}, {"order1", " 1"}, {"process1", "골조"}, {"order2", " 2"}, {"process2", "b"}}});
  // The second row's stored price of 10 disagrees with its amount of 12 for a quantity of 1.
  // Amount and quantity win, so it becomes 12.00.
  fill("wpjt22", {{{"pname", "P"}, {"process1", "골조"}, {"process2", "a"}, {"utility", "철근"}, {"bqtty", "2"},
                   {"buprice", "10"}, {"bprice", "20"}},
                  {{"pname", "P"}, {"process1", "골조"}, {"process2", "b"}, {"utility", "철근"}, {"bqtty", "1"},
                   {"buprice", "10"}, {"bprice", "12"}},
                  {{"pname", "P"}, {"process1", "골조"}, {"process2", "b"}, {"utility", "인부"}, {"bqtty", "0"},
                   {"buprice", "7"}, {"bprice", "5"}}});
  // A total row left from before, with a stale price. Recalculation reuses it where it lies, so 인부
  // comes before 철근 in the totals although wpjt22 has them the other way round.
  fill("wpjt21", {{{"pname", "P"}, {"process1", "골조"}, {"utility", "인부"}, {"buprice", "99"}}});
  recalc();
  // 32 over 3; a quantity of 0 keeps a minor step's unit price and gives 0 above it.
  EXPECT_EQ(plan("wpjt22"), (std::vector<std::string>{"골조|철근|2.000|10.00|20.00", "골조|철근|1.000|12.00|12.00",
                                                      "골조|인부|0.000|7.00|5.00"}));
  EXPECT_EQ(plan("wpjt21"), (std::vector<std::string>{"골조|인부|0.000|0.00|5.00", "골조|철근|3.000|10.67|32.00"}));
  EXPECT_EQ(plan("wpjt2"), (std::vector<std::string>{"|인부|0.000|0.00|5.00", "|철근|3.000|10.67|32.00"}));
}

TEST_F(ProjectPlanTest, RecalculationCountsRecordsAndMemosAndMakesTheStepsTheyName) {
  resources({resource("철근", "0.5", "30")});
  ASSERT_TRUE(make());
  // P's dated records of 철근 add up to 2 + 1 = 3 and 60 + 30 = 90. The record with the unreadable
  // date still counts its 5 but gives its step no actual day, and Q's 900 must not reach P.
  fill("wdpjt", {{{"ymd", "2026.03.10"}, {"pname", "P"}, {"process1", "골조"}, {"process2", "기초"}, {"utility", "철근"},
                  {"qtty", "2"}, {"uprice", "30"}, {"price", "60"}},
                 {{"ymd", "2026.03.12"}, {"pname", "P"}, {"process1", "골조"}, {"process2", "기초"}, {"utility", "철근"},
                  {"qtty", "1"}, {"uprice", "30"}, {"price", "30"}},
                 {{"ymd", "bad date"}, {"pname", "P"}, {"process1", "설비"}, {"process2", "배관"}, {"utility", "관"},
                  {"qtty", "1"}, {"uprice", "5"}, {"price", "5"}},
                 {{"ymd", "2026.03.11"}, {"pname", "Q"}, {"process1", "골조"}, {"process2", "기초"}, {"utility", "철근"},
                  {"qtty", "9"}, {"price", "900"}},
                 // Added but not filled in yet: a day of activity, no resource row.
                 {{"ymd", "2026.03.09"}, {"pname", "P"}, {"process1", "골조"}, {"process2", "기초"}, {"utility", "목재"}}});
  // Earlier than P's first record, so the actual period has to start on the memo's day, 8 March.
  fill("mpjt", {{{"ymd", "2026.03.08"}, {"pname", "P"}, {"process1", "골조"}, {"process2", "기초"}, {"note", "시작"}}});
  recalc();
  // The new step comes first: it had no number.
  EXPECT_EQ(live("wpjt11", {"order1", "process1", "ymd1", "ymd2", "price"}),
            (std::vector<std::string>{" 2|골조|2026.03.08|2026.03.12|90.00", " 1|설비|||5.00"}));
  // Minor rows carry their major step's number, so 기초 has to follow 골조 from 1 to 2; otherwise the
  // two tables would disagree.
  EXPECT_EQ(live("wpjt12", {"order1", "order2", "process2", "ymd1", "ymd2", "price"}),
            (std::vector<std::string>{" 2| 1|기초|2026.03.08|2026.03.12|90.00", " 1| 1|배관|||5.00"}));
  EXPECT_EQ(live("wpjt22", {"utility", "qtty", "price"}), (std::vector<std::string>{"철근|3.000|90.00", "관|1.000|5.00"}));
  // 관 was used but never planned, so it gets a row with a planned quantity of 0.
  EXPECT_EQ(live("wpjt2", {"utility", "bqtty", "qtty", "price"}),
            (std::vector<std::string>{"철근|6.000|3.000|90.00", "관|0.000|1.000|5.00"}));
  // Recalculated, the plan periods above the minor steps cover just those.
  EXPECT_EQ(header(), (std::vector<std::string>{"2026.03.09|2026.03.11|180.00|2026.03.08|2026.03.12|95.00"}));
}

TEST_F(ProjectPlanTest, RecalculationRunTwiceChangesNothingTheSecondTime) {
  // Figures that do not come out even: 0.333 x 12 = 3.996, and at 31.17 that is 124.55532, more
  // places than the amount shows. A unit price derived from a rounded amount must not drift from
  // run to run.
  resources({resource("철근", "0.333", "31.17"), resource("목재", "1.25", "7.5")});
  ASSERT_TRUE(make());
  fill("wdpjt", {{{"ymd", "2026.03.10"}, {"pname", "P"}, {"process1", "골조"}, {"process2", "기초"}, {"utility", "철근"},
                  {"qtty", "2.333"}, {"uprice", "30.01"}, {"price", "70.01"}}});
  recalc();
  // The comparison starts after the first recalculation because that one may change what making
  // the plan left, such as unit prices of 0.00 and the wider period of the major step.
  const auto once = everything();
  recalc();
  EXPECT_EQ(everything(), once);
}

TEST_F(ProjectPlanTest, AMajorStepWithoutPlannedMinorStepsGetsNoPlanPeriod) {
  // This period has no planned minor step under it. Recalculation clears it, since periods are
  // built from the minor steps upwards and an old one is not kept.
  fill("wpjt11", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "골조"}, {"bymd1", "2026.01.01"}, {"bymd2", "2026.01.09"}}});
  fill("wpjt12", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "골조"}, {"order2", " 1"}, {"process2", "a"}}});
  recalc();
  EXPECT_EQ(live("wpjt11", {"bymd1", "bymd2"}), (std::vector<std::string>{"|"}));
  EXPECT_EQ(live("wpjt", {"bymd1", "bymd2"}), (std::vector<std::string>{"|"}));
}

TEST_F(ProjectPlanTest, RebuildCountsFromANewBaseDateAndKeepsRecords) {
  resources({resource("철근", "0.5", "30")});
  ASSERT_TRUE(make());
  fill("wdpjt", {{{"ymd", "2026.03.10"}, {"pname", "P"}, {"process1", "골조"}, {"process2", "기초"}, {"utility", "철근"},
                  {"qtty", "2"}, {"price", "60"}}});
  fill("wpjt22", {{{"pname", "P"}, {"process1", "골조"}, {"process2", "기초"}, {"utility", "철근"}, {"bqtty", "1"},
                   {"bprice", "1"}},
                  {{"pname", "P"}, {"process1", "골조"}, {"process2", "기초"}, {"utility", "인부"}, {"bqtty", "4"},
                   {"bprice", "40"}}});
  // fill() closed the workspace's cursors, so the header is opened again. Setting one field keeps
  // the rest of the row, which fill() or project() would replace.
  store::Cursor& h = ws.use(table("wpjt"), "wpjt");
  h.go(1);
  h.setText("ymd", "2026.04.01");
  rebuild(ws, dir.path(), 1);
  // The base date is 1 April + 5 = 6 April. The template's days 0..9 would give 6 to 15 April, but
  // after a rebuild the period covers just the minor step's 9 to 11 April.
  EXPECT_EQ(steps("wpjt11"), (std::vector<std::string>{" 1|골조|2026.04.06|2026.04.09|2026.04.11|180.00"}));
  EXPECT_EQ(minors(), (std::vector<std::string>{" 1|골조| 1|기초|2026.04.08|2026.04.09|2026.04.11|180.00"}));
  // The template's resource is planned afresh; one it lacks is left with plan 0.
  EXPECT_EQ(plan("wpjt22"), (std::vector<std::string>{"골조|철근|6.000|30.00|180.00", "골조|인부|0.000|0.00|0.00"}));
  // The rows written above had no actual figures; the 2 and 60 come from the daily record, which
  // the rebuild leaves in place.
  EXPECT_EQ(live("wpjt22", {"utility", "qtty", "price"}), (std::vector<std::string>{"철근|2.000|60.00", "인부|0.000|0.00"}));
  EXPECT_EQ(live("wdpjt", {"ymd"}).size(), 1u);
}

}  // namespace
}  // namespace zentavo::core
