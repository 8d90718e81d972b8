// The steps and resources editor's rules: the repairs of an opening, renumbering,
// renames carried into minor steps and resources, the span rule, the resource
// roll-ups, the base process, and adding, inserting and deleting steps.
#include "core/templates/template_steps.h"

#include <gtest/gtest.h>

#include "core/templates/template_fixture.h"

namespace zentavo::core {
namespace {

// Exercises the editor of a template's steps and resources on real table files. The fixture parks
// the shared apjt cursor on the template 건00, and the editor then shows major steps (apjt11),
// minor steps (apjt12), resources (apjt22) and resource totals (apjt21). Selecting a major step
// narrows the minor steps, and selecting a minor step narrows the resources. Tables are seeded
// before openSteps, because opening also repairs and completes them. Typed edits take effect when
// the cell loses focus. The second template, 영00, shows that changes stay within one header.
class TemplateStepsTest : public TemplatesTest {
 protected:
  std::vector<Row> templateRows() override {
    return {{{"type", "건설"}, {"pname", "건00"}, {"unit", "평"}}, {{"type", "영농"}, {"pname", "영00"}}};
  }

  void SetUp() override {
    TemplatesTest::SetUp();
    // The editor works on whichever template this cursor stands on. Ordered by type, 건설 comes
    // before 영농, so goTop lands on 건00; the ASSERT guards that footing for the tests.
    store::Cursor& apjt = ws.use(table("apjt"), "apjt");
    apjt.setOrder("type");
    apjt.goTop();
    ASSERT_EQ(apjt.trimmed("pname"), "건00");
  }

  void openSteps() {
    // create() comes once and first. open() may be repeated, and some tests call it again to play
    // a reopening.
    steps.create();
    steps.open();
  }

  // The rows a grid shows, as "field|field..." in its order.
  std::vector<std::string> view(store::Cursor& c, std::initializer_list<const char*> fields) {
    std::vector<std::string> out;
    store::Record r = c.dbf().blank();
    // Walks the records the cursor lets through, in its order, and reads them by number into a
    // separate buffer. live() differs: it scans the whole table file in physical order, whatever a
    // grid is narrowed to.
    for (store::RecNo n : c.viewRecords()) {
      c.dbf().readInto(n, r);
      std::string line;
      bool first = true;
      for (const char* f : fields) {
        line += (first ? "" : "|") + c.dbf().valueText(r, c.dbf().requireField(f));
        first = false;
      }
      out.push_back(line);
    }
    return out;
  }
  std::vector<std::string> majors() { return view(steps.majors(), {"order1", "process1"}); }
  std::vector<std::string> minors() { return view(steps.minors(), {"order1", "process1", "order2", "process2"}); }

  // Moves a grid to the row whose `field` reads `value`, running its selection handling.
  void pick(store::Cursor& c, const char* field, const std::string& value) {
    for (c.goTop(); !c.eof(); c.skip())
      if (c.trimmed(field) == value) break;
    ASSERT_FALSE(c.eof()) << value;
    // Moving the cursor alone leaves the dependent grids on the former step. Running the selection
    // handling narrows them anew; for the other cursors there is nothing to run.
    if (&c == &steps.majors()) steps.selectMajor();
    if (&c == &steps.minors()) steps.selectMinor();
  }

  // Types into the current row's field and leaves the cell.
  void type(store::Cursor& c, const char* field, std::string_view cell, const std::string& text) {
    steps.editProtocol().gotFocus(cell);
    c.replace([&](store::DbfTable& t, store::Record& r) { t.setValueText(r, t.requireField(field), text); });
    // This mark is what makes lostFocus act. Without it the changed field stays as written but is
    // neither checked nor carried on.
    steps.editProtocol().markTyped();
    steps.editProtocol().lostFocus(cell);
  }

  // Five major steps A..E numbered 1..5, each with one minor step a..e.
  void fiveSteps() {
    std::vector<Row> majorRows, minorRows;
    const char* names[] = {"A", "B", "C", "D", "E"};
    const char* minorNames[] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; ++i) {
      // Numbers are stored as two characters, right-aligned (" 1"), so that they sort as text in
      // numeric order.
      majorRows.push_back({{"pname", "건00"}, {"order1", stepNumber(i + 1)}, {"process1", names[i]}});
      minorRows.push_back({{"pname", "건00"}, {"order1", stepNumber(i + 1)}, {"process1", names[i]},
                           {"order2", " 1"}, {"process2", minorNames[i]}});
    }
    dir.makeTable("apjt11", majorRows);
    dir.makeTable("apjt12", minorRows);
  }
  // "order1|process2" of every minor step of the template, sorted by name.
  std::vector<std::string> minorNumbers() {
    // The name comes first in each line so that sorting ignores the order of the rows in the
    // table. A minor step cut off from its major step shows an empty number, as in "b|".
    auto rows = live("apjt12", {"process2", "order1"});
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  TemplateSteps steps{ws, dir.session, prompts()};
};

TEST_F(TemplateStepsTest, ANewTemplateOpensWithACommonMajorStepAndOnceSelectedACommonMinorStep) {
  openSteps();
  // The template has no step rows at all, so opening creates 공통 at number 1, and selecting that
  // step creates its minor step of the same name.
  EXPECT_EQ(majors(), (std::vector<std::string>{" 1|공통"}));
  EXPECT_EQ(minors(), (std::vector<std::string>{" 1|공통| 1|공통"}));
  StepLabels l = steps.labels();
  EXPECT_EQ(l.selectedMajor, "[공통]");
  EXPECT_EQ(l.minorDateLine, "대일정 \"공통\"일 로부터");
  // The unit 평 is taken from the template record.
  EXPECT_EQ(l.quantityColumn, "소요량/평");
  // Both ends count: a step from day 0 to day 0 lasts one day.
  EXPECT_EQ(l.majorDuration, 1);
  // The other template is untouched.
  EXPECT_EQ(live("apjt11", {"pname"}), (std::vector<std::string>{"건00"}));
}

TEST_F(TemplateStepsTest, OpeningMendsMinorStepsThatDisagreeWithTheirMajorSteps) {
  // Three disagreements follow: a minor step with an outdated major name, one whose major number
  // does not exist, and one with no major number.
  dir.makeTable("apjt11", {{{"pname", "건00"}, {"order1", " 1"}, {"process1", "기초"}, {"day1", "0"}, {"day2", "5"}}});
  dir.makeTable("apjt12", {{{"pname", "건00"}, {"order1", " 1"}, {"process1", "옛이름"}, {"order2", " 1"},
                            {"process2", "터파기"}, {"date", "3"}, {"day1", "-2"}, {"day2", "4"}},
                           {{"pname", "건00"}, {"order1", " 2"}, {"process1", "골조"}, {"order2", " 1"},
                            {"process2", "기둥"}, {"date", "-4"}, {"day1", "-1"}, {"day2", "0"}},
                           {{"pname", "건00"}, {"order1", ""}, {"process1", "지붕"}, {"order2", " 1"},
                            {"process2", "떨어진"}}});
  openSteps();
  // The first minor step covers 3-2=1 to 3+4=7, so 0..5 grows to 0..7. The second covers -4-1=-5
  // to -4+0=-4; its missing major step is created from its number and name and starts at 0..0,
  // which gives -5..0. The one without a number creates nothing.
  EXPECT_EQ(view(steps.majors(), {"order1", "process1", "day1", "day2"}),
            (std::vector<std::string>{" 1|기초|0|7", " 2|골조|-5|0"}));
  // Where number and name disagree the number wins: 옛이름 is overwritten with 기초.
  EXPECT_EQ(minors(), (std::vector<std::string>{" 1|기초| 1|터파기"}));
  EXPECT_EQ(steps.labels().majorDuration, 8);
}

TEST_F(TemplateStepsTest, EditingAMinorStepsDaysWidensItsMajorStepButNeverShrinksIt) {
  dir.makeTable("apjt11", {{{"pname", "건00"}, {"order1", " 1"}, {"process1", "기초"}, {"day1", "0"}, {"day2", "5"}}});
  dir.makeTable("apjt12", {{{"pname", "건00"}, {"order1", " 1"}, {"process1", "기초"}, {"order2", " 1"},
                            {"process2", "터파기"}}});
  openSteps();
  auto span = [&] { return view(steps.majors(), {"day1", "day2"}).front(); };
  // Sets the starting values without the typing mark, so the widening is first triggered by the
  // day2 edit below.
  steps.minors().replace([](store::DbfTable& t, store::Record& r) {
    t.setNumber(r, t.requireField("date"), 3);
    t.setNumber(r, t.requireField("day1"), -2);
  });
  type(steps.minors(), "day2", steps_cell::kMinorDates, "4");
  // Date 3 with days -2..4 covers 1..7. The upper end rises from 5 to 7 and the lower end, 0,
  // already reaches far enough.
  EXPECT_EQ(span(), "0|7");
  type(steps.minors(), "date", steps_cell::kMinorDates, "-3");
  // Date -3 covers -5..1, which moves the lower end to -5 and leaves 7 standing.
  EXPECT_EQ(span(), "-5|7");
  type(steps.minors(), "date", steps_cell::kMinorDates, "0");
  // Date 0 covers -2..4, inside the present span, and the major step is not drawn in again.
  EXPECT_EQ(span(), "-5|7");
  // Without typing nothing follows.
  steps.minors().setNumber("date", -20);
  steps.editProtocol().lostFocus(steps_cell::kMinorDates);
  EXPECT_EQ(span(), "-5|7");
}

TEST_F(TemplateStepsTest, MovingStepTwoToFiveNumbersTheStepsBetweenOneLowerAndCarriesTheMinorSteps) {
  fiveSteps();
  openSteps();
  pick(steps.majors(), "process1", "B");
  // Steps 3 to 5 each move down by one, while step 1 lies outside the moved range and stays.
  type(steps.majors(), "order1", steps_cell::kMajorNumber, "5");
  EXPECT_EQ(majors(), (std::vector<std::string>{" 1|A", " 2|C", " 3|D", " 4|E", " 5|B"}));
  // Minor steps find their major step by number, so each has to be renumbered along with it: b
  // goes to 5, and c, d and e drop by one.
  EXPECT_EQ(minorNumbers(), (std::vector<std::string>{"a| 1", "b| 5", "c| 2", "d| 3", "e| 4"}));
  // The moved row stays current although its place in the order changed, so the minor grid still
  // belongs to B.
  EXPECT_EQ(steps.majors().trimmed("process1"), "B");
  EXPECT_EQ(minors(), (std::vector<std::string>{" 5|B| 1|b"}));
  // And back from 5 to 2.
  type(steps.majors(), "order1", steps_cell::kMajorNumber, "2");
  EXPECT_EQ(majors(), (std::vector<std::string>{" 1|A", " 2|B", " 3|C", " 4|D", " 5|E"}));
  EXPECT_EQ(minorNumbers(), (std::vector<std::string>{"a| 1", "b| 2", "c| 3", "d| 4", "e| 5"}));
}

TEST_F(TemplateStepsTest, StepNumbersOutsideOneToNinetyNineAreRefused) {
  fiveSteps();
  openSteps();
  pick(steps.majors(), "process1", "C");
  // Text that is no number is treated like a number below one: one message, and the old numbering
  // returns.
  for (const char* typed : {"0", "-1", "x"}) {
    shown.clear();
    type(steps.majors(), "order1", steps_cell::kMajorNumber, typed);
    EXPECT_EQ(shown.size(), 1u) << typed;
    EXPECT_EQ(majors(), (std::vector<std::string>{" 1|A", " 2|B", " 3|C", " 4|D", " 5|E"}));
  }
  type(steps.minors(), "order2", steps_cell::kMinorNumber, "-5");
  EXPECT_EQ(minors(), (std::vector<std::string>{" 3|C| 1|c"}));
  // Typing a minor number may leave a gap. Major numbers differ here, since moving one shifts its
  // neighbours.
  type(steps.minors(), "order2", steps_cell::kMinorNumber, "7");  // no renumbering of others
  EXPECT_EQ(minors(), (std::vector<std::string>{" 3|C| 7|c"}));
}

TEST_F(TemplateStepsTest, DeletingStepTwoOfFourDetachesItsMinorStepsAndNumbersTheRestConsecutively) {
  fiveSteps();
  openSteps();
  // Removing E first leaves four steps, so the deletion under test is of step 2 of 4.
  pick(steps.majors(), "process1", "E");
  answers = {true};
  ASSERT_TRUE(steps.deleteMajor());
  pick(steps.majors(), "process1", "B");
  answers = {false};
  EXPECT_FALSE(steps.deleteMajor());
  EXPECT_EQ(shown.back(), (Shown{"(B) 항목을 삭제할까요?", "Zentavo"}));
  // The queue of answers is used up by the refusal, so this question is confirmed.
  ASSERT_TRUE(steps.deleteMajor());
  EXPECT_EQ(majors(), (std::vector<std::string>{" 1|A", " 2|C", " 3|D"}));
  // The step that moves into the freed number becomes the current one.
  EXPECT_EQ(steps.majors().trimmed("process1"), "C");
  for (auto [major, minor] : {std::pair{"A", " 1|A| 1|a"}, {"C", " 2|C| 1|c"}, {"D", " 3|D| 1|d"}}) {
    pick(steps.majors(), "process1", major);
    EXPECT_EQ(minors(), std::vector<std::string>{minor});
  }
  // The minor steps of deleted major steps stay in the table with an empty number, and those of C
  // and D follow to 2 and 3.
  EXPECT_EQ(minorNumbers(), (std::vector<std::string>{"a| 1", "b|", "c| 2", "d| 3", "e|"}));
  // Detached minor steps bring no major step back when the editor opens again.
  steps.open();
  EXPECT_EQ(majors(), (std::vector<std::string>{" 1|A", " 2|C", " 3|D"}));
}

TEST_F(TemplateStepsTest, AddingAndInsertingStepsMakesRoomAndTheNewStepGetsItsCommonMinorStep) {
  fiveSteps();
  openSteps();
  pick(steps.majors(), "process1", "B");
  // With false the new step goes after the current one, with true before it.
  ASSERT_TRUE(steps.addMajor(false));
  EXPECT_EQ(majors(), (std::vector<std::string>{" 1|A", " 2|B", " 3|", " 4|C", " 5|D", " 6|E"}));
  EXPECT_EQ(steps.majors().text("order1"), " 3");
  // The new step is selected at once, which is what creates its minor step. Its name is still
  // empty, so the major name in the minor row is empty too.
  EXPECT_EQ(minors(), (std::vector<std::string>{" 3|| 1|공통"}));
  pick(steps.majors(), "process1", "A");
  ASSERT_TRUE(steps.addMajor(true));
  EXPECT_EQ(majors(), (std::vector<std::string>{" 1|", " 2|A", " 3|B", " 4|", " 5|C", " 6|D", " 7|E"}));
  // One 공통 belongs to each of the two added steps. The first was made at number 3 and has moved to
  // 4 with its major step.
  EXPECT_EQ(minorNumbers(), (std::vector<std::string>{"a| 2", "b| 3", "c| 5", "d| 6", "e| 7", "공통| 1", "공통| 4"}));

  pick(steps.majors(), "process1", "C");
  ASSERT_TRUE(steps.addMinor(false));
  ASSERT_TRUE(steps.addMinor(true));
  // The first addition becomes number 2 and current. The second is inserted before it, takes 2 and
  // pushes it to 3.
  EXPECT_EQ(minors(), (std::vector<std::string>{" 5|C| 1|c", " 5|C| 2|", " 5|C| 3|"}));
  pick(steps.minors(), "process2", "c");
  ASSERT_TRUE(steps.deleteMinor());
  // Deleting a minor step closes the gap it leaves: 2 and 3 become 1 and 2.
  EXPECT_EQ(minors(), (std::vector<std::string>{" 5|C| 1|", " 5|C| 2|"}));
}

TEST_F(TemplateStepsTest, NoStepIsNumberedBeyondNinetyNine) {
  dir.makeTable("apjt11", {{{"pname", "건00"}, {"order1", " 1"}, {"process1", "A"}},
                           {{"pname", "건00"}, {"order1", "99"}, {"process1", "Z"}}});
  openSteps();
  const auto before = majors();
  pick(steps.majors(), "process1", "Z");
  // The new step would have to be number 100.
  EXPECT_FALSE(steps.addMajor(false));
  pick(steps.majors(), "process1", "A");
  EXPECT_FALSE(steps.addMajor(true));  // Z would move to 100
  EXPECT_FALSE(steps.addMajor(false));  // Z, numbered above A, would move to 100 too
  EXPECT_EQ(shown.size(), 3u);
  // The limit is checked before rows are moved, so a refusal leaves no half-shifted numbering
  // behind.
  EXPECT_EQ(majors(), before);
  pick(steps.majors(), "process1", "Z");
  // No step lies between 50 and 99, so Z moves alone and A keeps its number.
  type(steps.majors(), "order1", steps_cell::kMajorNumber, "50");
  pick(steps.majors(), "process1", "A");
  EXPECT_TRUE(steps.addMajor(false));
  // Making room adds one to every step above the new one and keeps gaps: Z goes from 50 to 51, not
  // to 3.
  EXPECT_EQ(majors(), (std::vector<std::string>{" 1|A", " 2|", "51|Z"}));
}

TEST_F(TemplateStepsTest, RenamingAMajorStepCarriesTheNameIntoItsMinorStepsResourcesAndTotals) {
  dir.makeTable("apjt11", {{{"pname", "건00"}, {"order1", " 1"}, {"process1", "기초"}}});
  dir.makeTable("apjt12", {{{"pname", "건00"}, {"order1", " 1"}, {"process1", "기초"}, {"order2", " 1"}, {"process2", "a"}}});
  dir.makeTable("apjt22", {{{"pname", "건00"}, {"process1", "기초"}, {"process2", "a"}, {"utility", "시멘트"},
                            {"uqtty", "2"}, {"uprice", "100"}},
                           {{"pname", "영00"}, {"process1", "기초"}, {"process2", "a"}, {"utility", "모래"}}});
  openSteps();
  // The leading blank is dropped before the name is stored or carried on.
  type(steps.majors(), "process1", steps_cell::kMajorName, " 터파기");
  EXPECT_EQ(majors(), (std::vector<std::string>{" 1|터파기"}));
  EXPECT_EQ(minors(), (std::vector<std::string>{" 1|터파기| 1|a"}));
  EXPECT_EQ(view(steps.resources(), {"process1", "utility"}), (std::vector<std::string>{"터파기|시멘트"}));
  // The total is found under the new name, with its quantity and price unchanged.
  EXPECT_EQ(view(steps.totals(), {"process1", "utility", "uqtty", "uprice"}),
            (std::vector<std::string>{"터파기|시멘트|2.000|100.00"}));
  // The resource of 영00 has the same step names, so the header must be part of the match.
  EXPECT_EQ(live("apjt22", {"pname", "process1"}), (std::vector<std::string>{"건00|터파기", "영00|기초"}));
  // A typed step name enters the catalogue under the kind "process". The seeded name 기초 was not
  // typed and has no entry.
  EXPECT_EQ(live("stpu", {"sort", "item"}), (std::vector<std::string>{"process|터파기"}));

  type(steps.minors(), "process2", steps_cell::kMinorName, "b");
  EXPECT_EQ(view(steps.resources(), {"process2", "utility"}), (std::vector<std::string>{"b|시멘트"}));
  EXPECT_EQ(live("stpu", {"sort", "item"}).back(), "process|b");
}

TEST_F(TemplateStepsTest, RenamingACommonMinorStepCarriesOnlyTheResourcesOfItsOwnMajorStep) {
  dir.makeTable("apjt11", {{{"pname", "건00"}, {"order1", " 1"}, {"process1", "A"}},
                           {{"pname", "건00"}, {"order1", " 2"}, {"process1", "B"}}});
  // Both major steps have a minor step called 공통, so the minor name alone cannot tell whose
  // resources are meant.
  dir.makeTable("apjt12", {{{"pname", "건00"}, {"order1", " 1"}, {"process1", "A"}, {"order2", " 1"}, {"process2", "공통"}},
                           {{"pname", "건00"}, {"order1", " 2"}, {"process1", "B"}, {"order2", " 1"}, {"process2", "공통"}}});
  dir.makeTable("apjt22", {{{"pname", "건00"}, {"process1", "A"}, {"process2", "공통"}, {"utility", "시멘트"}},
                           {{"pname", "건00"}, {"process1", "B"}, {"process2", "공통"}, {"utility", "모래"}},
                           {{"pname", "영00"}, {"process1", "A"}, {"process2", "공통"}, {"utility", "자갈"}}});
  openSteps();
  pick(steps.majors(), "process1", "A");
  pick(steps.minors(), "process2", "공통");
  type(steps.minors(), "process2", steps_cell::kMinorName, "터파기");
  EXPECT_EQ(live("apjt12", {"process1", "process2"}), (std::vector<std::string>{"A|터파기", "B|공통"}));
  // Header, major name and minor name must all agree: the second row differs in the major step,
  // the third in the header.
  EXPECT_EQ(live("apjt22", {"pname", "process1", "process2", "utility"}),
            (std::vector<std::string>{"건00|A|터파기|시멘트", "건00|B|공통|모래", "영00|A|공통|자갈"}));
  pick(steps.majors(), "process1", "B");
  EXPECT_EQ(view(steps.resources(), {"process2", "utility"}), (std::vector<std::string>{"공통|모래"}));
}

class StepResourcesTest : public TemplateStepsTest {
 protected:
  void SetUp() override {
    // The base SetUp creates the empty tables and parks the template cursor. The rows below
    // replace those tables, so the order matters.
    TemplateStepsTest::SetUp();
    dir.makeTable("apjt11", {{{"pname", "건00"}, {"order1", " 1"}, {"process1", "M"}}});
    dir.makeTable("apjt12", {{{"pname", "건00"}, {"order1", " 1"}, {"process1", "M"}, {"order2", " 1"}, {"process2", "m1"}},
                             {{"pname", "건00"}, {"order1", " 1"}, {"process1", "M"}, {"order2", " 2"}, {"process2", "m2"}}});
    dir.makeTable("apjt22", {{{"pname", "건00"}, {"process1", "M"}, {"process2", "m1"}, {"utility", "시멘트"},
                              {"uqtty", "2"}, {"uprice", "100"}},
                             {{"pname", "건00"}, {"process1", "M"}, {"process2", "m2"}, {"utility", "시멘트"},
                              {"uqtty", "3"}, {"uprice", "200"}}});
    // A total with no resource behind it, left for the opening to remove.
    dir.makeTable("apjt21", {{{"pname", "건00"}, {"process1", "M"}, {"utility", "낡은"}, {"uqtty", "9"}}});
  }
  std::vector<std::string> totals() { return view(steps.totals(), {"utility", "uqtty", "uprice"}); }
};

TEST_F(StepResourcesTest, TotalsAreTheQuantityWeightedPricesOfTheMinorSteps) {
  openSteps();
  // Quantities add up to 2+3=5, and the price is (2*100+3*200)/5=160.
  EXPECT_EQ(totals(), (std::vector<std::string>{"시멘트|5.000|160.00"}));  // the stale total is gone
  // Resources are narrowed to the selected minor step and show one of the two rows, whereas totals
  // cover the whole major step.
  EXPECT_EQ(view(steps.resources(), {"utility"}), (std::vector<std::string>{"시멘트"}));
}

TEST_F(StepResourcesTest, ATotalWhoseQuantitiesCancelShowsPriceZeroUntilTheNextOpening) {
  openSteps();
  pick(steps.minors(), "process2", "m1");
  for (auto [minor, qtty, price] : {std::tuple{"m1", "2", "50"}, {"m2", "-2", "80"}}) {
    pick(steps.minors(), "process2", minor);
    ASSERT_TRUE(steps.addResource());
    type(steps.resources(), "utility", steps_cell::kResourceName, "자갈");
    // Written without the typing mark. The totals follow when the price typed next leaves its
    // cell, which then takes in both values.
    steps.resources().setNumber("uqtty", std::stod(qtty));
    type(steps.resources(), "uprice", steps_cell::kResourceAmount, price);
  }
  // The quantities 2 and -2 cancel, so there is nothing to divide the value by, and the price is
  // set to 0 while the line stays.
  EXPECT_EQ(totals(), (std::vector<std::string>{"시멘트|5.000|160.00", "자갈|0.000|0.00"}));
  // The name was typed twice but is entered once.
  EXPECT_EQ(live("stpu", {"sort", "item"}), (std::vector<std::string>{"utility|자갈"}));
  steps.open();
  // Opening rolls the totals up from the resources again and leaves out the line whose quantity is
  // zero.
  EXPECT_EQ(totals(), (std::vector<std::string>{"시멘트|5.000|160.00"}));
}

TEST_F(StepResourcesTest, DeletingAResourceRollsTheTotalsUpAgain) {
  openSteps();
  pick(steps.minors(), "process2", "m2");
  ASSERT_TRUE(steps.deleteResource());
  EXPECT_EQ(shown.back(), (Shown{"(시멘트) 항목을 삭제할까요?", "Zentavo"}));
  // With the 3 at 200 gone, the remaining 2 at 100 make up the total.
  EXPECT_EQ(totals(), (std::vector<std::string>{"시멘트|2.000|100.00"}));
  EXPECT_TRUE(view(steps.resources(), {"utility"}).empty());
  // m2 has no resource left, so there is nothing to delete and the call reports false.
  EXPECT_FALSE(steps.deleteResource());
}

TEST_F(TemplateStepsTest, TheBaseProcessCountsEveryMajorStepFromTheChosenOne) {
  dir.makeTable("apjt11", {{{"pname", "건00"}, {"order1", " 1"}, {"process1", "A"}, {"date", "0"}},
                           {{"pname", "건00"}, {"order1", " 2"}, {"process1", "B"}, {"date", "5"}},
                           {{"pname", "건00"}, {"order1", " 3"}, {"process1", "C"}, {"date", "9"}},
                           {{"pname", "영00"}, {"order1", " 1"}, {"process1", "X"}, {"date", "5"}}});
  openSteps();
  pick(steps.majors(), "process1", "B");
  EXPECT_FALSE(steps.isBaseProcess(steps.majors()));
  steps.setBaseProcess();
  // The chosen step's date, 5, is subtracted from every date of the template: 0-5=-5, 5-5=0 and
  // 9-5=4. The distances between steps stay the same.
  EXPECT_EQ(view(steps.majors(), {"process1", "date"}), (std::vector<std::string>{"A|-5", "B|0", "C|4"}));
  // The other template's date is also 5 and must not be shifted.
  EXPECT_EQ(live("apjt11", {"process1", "date"}).back(), "X|5");
  // The choice is kept by name in the template record, which is what isBaseProcess and the date
  // caption then reflect.
  EXPECT_EQ(ws.cursor("apjt").trimmed("process"), "B");
  EXPECT_TRUE(steps.isBaseProcess(steps.majors()));
  EXPECT_EQ(steps.labels().majorDateLine, "기준일정 \"B\"일 로부터");
}

TEST_F(TemplateStepsTest, TheHeaderBoxChangesTheHeaderAndTheRowsFollowIt) {
  openSteps();
  // 영00 is the header of the other template. It is refused and the box returns to 건00.
  steps.headerTyped("영00");
  steps.editProtocol().lostFocus(steps_cell::kHeader);
  EXPECT_EQ(shown.back().text, "There's  a Same Project_Name already!");
  EXPECT_EQ(steps.headerText(), "건00");
  steps.headerTyped("건축");
  steps.editProtocol().lostFocus(steps_cell::kHeader);
  EXPECT_EQ(ws.cursor("apjt").trimmed("pname"), "건축");
  EXPECT_EQ(live("apjt11", {"pname", "process1"}), (std::vector<std::string>{"건축|공통"}));
  // The grid is narrowed by header, so it must switch to 건축 together with the rows or it would
  // come up empty.
  EXPECT_EQ(majors(), (std::vector<std::string>{" 1|공통"}));
}

}  // namespace
}  // namespace zentavo::core
