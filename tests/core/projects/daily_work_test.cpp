// Daily work records typed cell by cell through the window's protocol: the
// roll-ups into the resource rows and step amounts, what the standard name
// list learns, deleting, the date cell, the scopes and the second "추가".
#include "core/projects/daily_work_model.h"

#include <gtest/gtest.h>

#include "core/lookup/unit_price_lookup.h"
#include "core/projects/worklog_fixture.h"

namespace zentavo::core {
namespace {

class DailyWorkTest : public WorklogTest {
 protected:
  DailyWorkModel& panel() {
    if (!m_panel) {
      m_panel.emplace(ws, dir.path(), edits, prompts(),
                      ProjectHooks{[this](ProjectChanges c) { published |= c; }, [this](ProjectRequest r) { asked |= r; }, {}});
      at("A", "a");
    }
    return *m_panel;
  }
  void at(const std::string& p1, const std::string& p2, const std::string& date = "2026.04.05") {
    panel().setPlace({"P", StepKey{"P", p1, p2}, date});
  }
  // Types into a cell of the grid's current record as the user would.
  void type(std::string_view cell, const char* field, double value) {
    edits.gotFocus(cell);
    panel().grid().setNumber(field, value);
    edits.markTyped();
    edits.lostFocus(cell);
  }
  void typeText(std::string_view cell, const char* field, const std::string& text) {
    edits.gotFocus(cell);
    panel().grid().setText(field, text);
    edits.markTyped();
    edits.lostFocus(cell);
  }
  // A new record of the current minor step with resource, quantity and unit price typed.
  void record(const std::string& utility, double qtty, double uprice) {
    panel().add();
    typeText(work_cell::kResource, "utility", utility);
    if (qtty != 0) type(work_cell::kQuantity, "qtty", qtty);
    if (uprice != 0) type(work_cell::kUnitPrice, "uprice", uprice);
  }
  std::string row(RollupLevel level, const std::string& utility, const std::string& p1 = "A",
                  const std::string& p2 = "a") {
    return resource(level, level == RollupLevel::Project ? "" : p1, level == RollupLevel::Minor ? p2 : "", utility);
  }
  std::string standard(const std::string& item) {
    store::Cursor& s = tables().standards();
    if (!s.seek(item) || s.trimmed("item") != item) return "none";
    return num(s.number("uqtty")) + " " + num(s.number("uprice"));
  }
  std::string current(const char* field) { return panel().grid().trimmed(field); }

  // What the cells' handling published since the last look.
  ProjectChanges takePublished() { return std::exchange(published, {}); }

  EditProtocol edits;
  ProjectChanges published;
  ProjectRequests asked;
  std::optional<DailyWorkModel> m_panel;
};

TEST_F(DailyWorkTest, ARecordRollsUpIntoItsResourceAtThreeLevelsAndIntoTheStepAmounts) {
  record("X", 3, 200);
  EXPECT_EQ(current("price"), "600.00");
  for (RollupLevel level : {RollupLevel::Minor, RollupLevel::Major, RollupLevel::Project})
    EXPECT_EQ(row(level, "X"), "0 0 0 / 3 600");
  EXPECT_EQ(minorAmounts("A", "a"), "0 / 600");
  EXPECT_EQ(majorAmounts("A"), "0 / 600");
  EXPECT_EQ(projectAmounts(), "0 / 600");
  EXPECT_EQ(projectAmounts("Q"), "0 / 0");
  EXPECT_EQ(actual(tables().minors(), tables().findMinor("P", "A", "a")), "2026.04.05~2026.04.05");
  EXPECT_EQ(actual(tables().header(), tables().findHeader("P")), "2026.04.05~2026.04.05");

  // Another resource: its quantity and amount move from X's rows to Y's; the steps keep 600.
  typeText(work_cell::kResource, "utility", "Y");
  for (RollupLevel level : {RollupLevel::Minor, RollupLevel::Major, RollupLevel::Project}) {
    EXPECT_EQ(row(level, "X"), "0 0 0 / 0 0");
    EXPECT_EQ(row(level, "Y"), "0 0 0 / 3 600");
  }
  EXPECT_EQ(minorAmounts("A", "a"), "0 / 600");
  EXPECT_EQ(projectAmounts(), "0 / 600");
}

TEST_F(DailyWorkTest, AmountsAndQuantitiesTypedInEitherOrder) {
  // An amount without quantity: unit price 0, the amount rolls up.
  record("X", 0, 0);
  type(work_cell::kAmount, "price", 500);
  EXPECT_EQ(current("uprice"), "0.00");
  EXPECT_EQ(row(RollupLevel::Project, "X"), "0 0 0 / 0 500");
  EXPECT_EQ(majorAmounts("A"), "0 / 500");
  // Then a quantity: the amount stays and gives the unit price, which the standard learns.
  type(work_cell::kQuantity, "qtty", 4);
  EXPECT_EQ(current("uprice"), "125.00");
  EXPECT_EQ(current("price"), "500.00");
  EXPECT_EQ(row(RollupLevel::Minor, "X"), "0 0 0 / 4 500");
  EXPECT_EQ(standard("X"), "0.02 125");
  EXPECT_EQ(projectAmounts(), "0 / 500");
  // An amount on a record with quantity: the unit price follows.
  type(work_cell::kAmount, "price", 600);
  EXPECT_EQ(current("uprice"), "150.00");
  EXPECT_EQ(row(RollupLevel::Major, "X"), "0 0 0 / 4 600");
  EXPECT_EQ(standard("X"), "0.02 150");

  // A quantity on a record without unit price and amount changes the quantities only.
  record("Z", 5, 0);
  EXPECT_EQ(current("price"), "0.00");
  EXPECT_EQ(row(RollupLevel::Project, "Z"), "0 0 0 / 5 0");
  EXPECT_EQ(projectAmounts(), "0 / 600");
}

TEST_F(DailyWorkTest, TheStandardLearnsUnitQuantitiesFromTheCapacityAndLeavesThemWithoutOne) {
  refill("stpu", {{{"sort", "utility"}, {"item", "B"}, {"uqtty", "1.5"}, {"uprice", "30"}},
                  {{"sort", "process"}, {"item", "X"}, {"uqtty", "9"}}});
  record("X", 50, 0);
  EXPECT_EQ(standard("B"), "1.5 30");
  EXPECT_EQ(live("stpu", {"sort", "item", "uqtty"}),
            (std::vector<std::string>{"utility|B|1.500", "process|X|9.000", "utility|X|0.250"}));

  // A resource chosen for a record without quantity or price teaches nothing.
  panel().add();
  typeText(work_cell::kResource, "utility", "B");
  EXPECT_EQ(standard("B"), "1.5 30");

  // Without capacity the unit quantity stays.
  tables().header().go(tables().findHeader("P"));
  tables().header().setNumber("capacity", 0);
  type(work_cell::kQuantity, "qtty", 8);
  EXPECT_EQ(standard("B"), "1.5 30");
}

TEST_F(DailyWorkTest, DeletingTheOnlyRecordRemovesTheRowsItAloneHeld) {
  refill("wpjt22", {{{"pname", "P"}, {"process1", "B"}, {"process2", "c"}, {"utility", "X"}, {"bqtty", "2"}, {"buprice", "20"},
                     {"bprice", "40"}}});
  refill("wpjt21", {{{"pname", "P"}, {"process1", "B"}, {"utility", "X"}, {"bqtty", "2"}, {"buprice", "20"}, {"bprice", "40"}}});
  refill("wpjt2", {{{"pname", "P"}, {"utility", "X"}, {"bqtty", "2"}, {"buprice", "20"}, {"bprice", "40"}}});
  record("X", 3, 200);
  at("B", "c", "2026.04.07");
  record("X", 1, 10);
  at("A", "a");
  panel().setScope(WorkScope::Minor);

  answers = {false};
  EXPECT_FALSE(panel().remove());
  EXPECT_EQ(shown, std::vector<std::string>{"(2026.04.05A.aX) 항목을 삭제할까요?"});
  ASSERT_TRUE(panel().remove());
  // Step A/a's rows held only this record; the project row still holds plan and c's use.
  EXPECT_EQ(row(RollupLevel::Minor, "X"), "none");
  EXPECT_EQ(row(RollupLevel::Major, "X"), "none");
  EXPECT_EQ(row(RollupLevel::Project, "X"), "2 20 40 / 1 10");
  EXPECT_EQ(minorAmounts("A", "a"), "0 / 0");
  EXPECT_EQ(majorAmounts("A"), "0 / 0");
  EXPECT_EQ(projectAmounts(), "0 / 10");
  EXPECT_EQ(actual(tables().minors(), tables().findMinor("P", "A", "a")), "~");
  EXPECT_EQ(actual(tables().header(), tables().findHeader("P")), "2026.04.07~2026.04.07");

  // A row with plan keeps its plan when its last record goes.
  at("B", "c");
  ASSERT_TRUE(panel().remove());
  EXPECT_EQ(row(RollupLevel::Minor, "X", "B", "c"), "2 20 40 / 0 0");
  EXPECT_EQ(row(RollupLevel::Project, "X"), "2 20 40 / 0 0");
  EXPECT_EQ(live("wdpjt", {"utility"}, "P"), std::vector<std::string>{});
}

TEST_F(DailyWorkTest, AResourceOfTwoMinorStepsSharesTheRowsAboveThem) {
  record("X", 1, 100);
  at("A", "b");
  record("X", 2, 100);
  at("B", "c");
  record("X", 4, 100);
  EXPECT_EQ(row(RollupLevel::Minor, "X", "A", "a"), "0 0 0 / 1 100");
  EXPECT_EQ(row(RollupLevel::Minor, "X", "A", "b"), "0 0 0 / 2 200");
  EXPECT_EQ(row(RollupLevel::Major, "X", "A"), "0 0 0 / 3 300");
  EXPECT_EQ(row(RollupLevel::Major, "X", "B"), "0 0 0 / 4 400");
  EXPECT_EQ(row(RollupLevel::Project, "X"), "0 0 0 / 7 700");
  EXPECT_EQ(live("wpjt2", {"utility"}, "P"), std::vector<std::string>{"X"});

  // Deleting b's record leaves the shared major-step row, which still holds a's use.
  at("A", "b");
  panel().setScope(WorkScope::Minor);
  ASSERT_TRUE(panel().remove());
  EXPECT_EQ(row(RollupLevel::Minor, "X", "A", "b"), "none");
  EXPECT_EQ(row(RollupLevel::Major, "X", "A"), "0 0 0 / 1 100");
}

TEST_F(DailyWorkTest, TheDateCellSetsTheWorkDateOrTakesBackAText) {
  record("X", 1, 1);
  takePublished();
  typeText(work_cell::kDate, "ymd", "2026.13.01");
  EXPECT_EQ(current("ymd"), "2026.04.05");
  EXPECT_FALSE(takePublished().has(ProjectChange::WorkDate));

  typeText(work_cell::kDate, "ymd", "2026.04.02");
  EXPECT_TRUE(takePublished().has(ProjectChange::WorkDate));
  EXPECT_EQ(panel().workDate(), "2026.04.02");
  // The actual period is made again from the records, so it narrows as well.
  EXPECT_EQ(actual(tables().minors(), tables().findMinor("P", "A", "a")), "2026.04.02~2026.04.02");
  EXPECT_EQ(actual(tables().majors(), tables().findMajor("P", "A")), "2026.04.02~2026.04.02");
}

TEST_F(DailyWorkTest, ScopesListTheProjectTheMajorStepOrTheMinorStep) {
  record("X", 1, 1);
  at("A", "b");
  record("X", 1, 1);
  at("B", "c");
  record("X", 1, 1);
  auto listed = [&] {
    std::vector<std::string> out;
    for (panel().grid().goTop(); !panel().grid().eof(); panel().grid().skip(1))
      out.push_back(panel().grid().trimmed("process2"));
    return out;
  };
  at("A", "b");
  EXPECT_EQ(panel().scopeCaption(WorkScope::Major), "A");
  EXPECT_EQ(panel().scopeCaption(WorkScope::Minor), "b");
  panel().setScope(WorkScope::Project);
  EXPECT_EQ(listed(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(panel().editable());
  EXPECT_FALSE(panel().remove());
  panel().setScope(WorkScope::Major);
  EXPECT_EQ(listed(), (std::vector<std::string>{"a", "b"}));
  panel().setScope(WorkScope::Minor);
  EXPECT_EQ(listed(), (std::vector<std::string>{"b"}));
  EXPECT_TRUE(panel().editable());
}

TEST_F(DailyWorkTest, TheAddBesideTheResourceGridCarriesTheResourceAndRollsNothingUp) {
  at("A", "b");
  panel().setScope(WorkScope::Project);
  asked = {};
  panel().addFromResource("Y");
  EXPECT_TRUE(asked.has(ProjectRequest::FocusWorkGrid));
  EXPECT_EQ(panel().scope(), WorkScope::Project);
  EXPECT_EQ(current("utility"), "Y");
  EXPECT_EQ(live("wdpjt", {"ymd", "process1", "process2", "utility"}, "P"),
            std::vector<std::string>{"2026.04.05|A|b|Y"});
  EXPECT_EQ(row(RollupLevel::Minor, "Y", "A", "b"), "none");
  EXPECT_EQ(actual(tables().minors(), tables().findMinor("P", "A", "b")), "2026.04.05~2026.04.05");
  EXPECT_EQ(DailyWorkModel::addFromResourceTooltip("Y   "), "Y 항목 작업을 아래에 추가합니다.");

  // Its quantity, when entered, makes the rows.
  panel().setScope(WorkScope::Minor);
  type(work_cell::kQuantity, "qtty", 2);
  EXPECT_EQ(row(RollupLevel::Minor, "Y", "A", "b"), "0 0 0 / 2 0");
}

// What the working project window offers the lookup for a daily work record.
class PanelTarget : public PickTarget {
 public:
  PanelTarget(DailyWorkModel& panel, EditProtocol& edits) : m_panel(panel), m_edits(edits) {}
  EditProtocol& editProtocol() override { return m_edits; }
  PickCell pickCell(std::string_view mode) override { return m_panel.pickCell(mode); }
  double projectCapacity() override { return 200; }

 private:
  DailyWorkModel& m_panel;
  EditProtocol& m_edits;
};

TEST_F(DailyWorkTest, AResourcePickedInTheLookupFillsTheRecordAndRollsItUp) {
  refill("stpu", {{{"sort", "utility"}, {"item", "시멘트"}, {"uqtty", "0.5"}, {"uprice", "30"}}});
  panel().findAndAdd();
  UnitPriceLookup lookup(ws, dir.session, prompts());
  lookup.open();
  PanelTarget target(panel(), edits);
  lookup.prepare("owpt4", 4, "", {.cells = [&]() -> PickTarget* { return &target; }});
  lookup.entries().setFilter("");
  ASSERT_TRUE(lookup.entries().seek("시멘트"));
  lookup.pick();

  // Capacity 200 x 0.5 = 100 at the standard's 30.
  panel().grid().refresh();
  EXPECT_EQ(current("utility"), "시멘트");
  EXPECT_EQ(current("qtty"), "100.000");
  EXPECT_EQ(current("uprice"), "30.00");
  EXPECT_EQ(current("price"), "3000.00");
  EXPECT_EQ(row(RollupLevel::Minor, "시멘트"), "0 0 0 / 100 3000");
  EXPECT_EQ(row(RollupLevel::Project, "시멘트"), "0 0 0 / 100 3000");
  EXPECT_EQ(projectAmounts(), "0 / 3000");
  EXPECT_EQ(edits.flag(), 0);
}

}  // namespace
}  // namespace zentavo::core

namespace zentavo::core {
namespace {

// A record typed on a step that is no longer there (another user renamed or
// deleted it): refused with a message naming the step, the typed value taken
// back, nothing rolled up.
TEST_F(DailyWorkTest, AStepThatIsGoneIsRefusedByNameAndTheTypedValueTakenBack) {
  panel().add();
  typeText(work_cell::kResource, "utility", "X");
  const store::RecNo n = panel().grid().recno();
  const std::vector<std::string> before = everything();
  {
    // Another user's rename got as far as the step's own row.
    store::Cursor& m = tables().minors();
    m.go(tables().findMinor("P", "A", "a"));
    m.setText("process2", "a2");
  }
  panel().grid().go(n);
  try {
    type(work_cell::kQuantity, "qtty", 4);
    ADD_FAILURE() << "the quantity was taken";
  } catch (const StepGone& e) {
    EXPECT_EQ(std::string(e.what()),
              "일정 'A.a'이(가) 없습니다. 다른 사용자가 이름을 바꾸었거나 지웠습니다. 일정을 다시 고르십시오.");
  }
  store::Cursor& m = tables().minors();
  m.go(tables().findMinor("P", "A", "a2"));
  m.setText("process2", "a");
  EXPECT_EQ(everything(), before);
}

}  // namespace
}  // namespace zentavo::core
