// Daily work records and their roll-ups, memos, and the invariant that after any edits a recalculation changes nothing.
#include "core/projects/project_work.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "core/projects/project_fixture.h"
#include "core/projects/project_plan.h"
#include "core/projects/resource_plan.h"
#include "store/date_text.h"

namespace zentavo::core {
namespace {

// Plays the part of the work and plan grids: a test writes a raw value into a cell, hands the
// earlier values to the rule for that cell, and compares the roll-ups. Actual amounts go from the
// record to the minor step's resource row (wpjt22), the major step's (wpjt21) and the project's
// (wpjt2), and also into the price of the steps and the project. The tables are opened once and
// shared by the helpers, until refill() or a reset drops them.
class ProjectWorkTest : public ProjectsTest {
 protected:
  // P (capacity 200): major step M with minor steps a and b, major step N with c.
  void SetUp() override {
    ProjectsTest::SetUp();
    // The capacity equals the default that type() passes, so quantities per unit in the standard
    // rows are the typed quantity over 200.
    fill("wpjt", {{{"act", "1"}, {"pname", "P"}, {"capacity", "200"}}});
    fill("wpjt11", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "M"}}, {{"pname", "P"}, {"order1", " 2"}, {"process1", "N"}}});
    fill("wpjt12", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "M"}, {"order2", " 1"}, {"process2", "a"}},
                    {{"pname", "P"}, {"order1", " 1"}, {"process1", "M"}, {"order2", " 2"}, {"process2", "b"}},
                    {{"pname", "P"}, {"order1", " 2"}, {"process1", "N"}, {"order2", " 1"}, {"process2", "c"}}});
  }

  WorkTables& tables() {
    // Opened on first use and kept, so successive edits in a test work on the same open tables.
    if (!m_tables) m_tables.emplace(ws, dir.path());
    return *m_tables;
  }
  void refill(const char* name, const std::vector<Row>& rows) {
    m_tables.reset();
    fill(name, rows);
  }

  // Types a value into a record's cell and leaves it.
  bool type(store::RecNo record, WorkCell cell, const char* field, const std::string& value, double capacity = 200) {
    store::Cursor& w = tables().keyed.work();
    w.go(record);
    // The values must be taken before the write. Afterwards the record holds only the new ones,
    // and the rule could no longer tell what to take out of the roll-ups.
    const RecordValues old = recordValues(w);
    // Stores the text as it is, without any rule, just as a grid cell would before it is left.
    w.replace([&](store::DbfTable& t, store::Record& r) { t.setValueText(r, t.requireField(field), value); });
    return workCellTyped(tables(), record, cell, old, capacity);
  }
  // Types a plan cell of a minor step's resource row, as the resource grid does.
  void typePlan(store::RecNo row, const char* field, const std::string& value) {
    store::Cursor& c = tables().keyed.resources(RollupLevel::Minor);
    c.go(row);
    // Quantity and amount from before the edit, needed afterwards to move the totals above by the
    // difference.
    const double q0 = c.number("bqtty"), a0 = c.number("bprice");
    c.replace([&](store::DbfTable& t, store::Record& r) { t.setValueText(r, t.requireField(field), value); });
    // Each of the two fields has its own rule; for a unit price the old amount is enough, as the
    // quantity does not change.
    if (std::string(field) == "bqtty") planQuantityTyped(tables().keyed, row, q0, a0);
    if (std::string(field) == "buprice") planUnitPriceTyped(tables().keyed, row, a0);
  }

  // One format serves all three levels: rows of a major step have a blank minor name, and project
  // rows have both names blank.
  std::vector<std::string> actuals(const char* table) { return live(table, {"process1", "process2", "utility", "qtty", "price"}); }
  std::vector<std::string> stepPrices() {
    // Gives six entries in a fixed order: minor steps a, b, c, then major steps M, N, then the
    // project.
    std::vector<std::string> out;
    for (const char* t : {"wpjt12", "wpjt11", "wpjt"})
      for (const std::string& s : live(t, {"price"})) out.push_back(s);
    return out;
  }
  std::vector<std::string> standard(const char* item) {
    std::vector<std::string> out;
    // The item is matched with the separators on both sides, so that looking for A does not also
    // find a longer name that contains it.
    for (const std::string& row : live("stpu", {"sort", "item", "uqtty", "uprice"}))
      if (row.find(std::string("|") + item + "|") != std::string::npos) out.push_back(row);
    return out;
  }

  store::RecNo record(const char* minor = "a", const char* major = "M") {
    return addWorkRecord(tables(), {"P", major, minor}, "2026.05.04");
  }

  std::optional<WorkTables> m_tables;
};

TEST_F(ProjectWorkTest, QuantityAndUnitPriceMakeTheAmountAndRollItUp) {
  const store::RecNo r = record();
  ASSERT_TRUE(type(r, WorkCell::Resource, "utility", "A"));
  type(r, WorkCell::UnitPrice, "uprice", "200");
  // The quantity comes last and completes the amount: 3 x 200.00 = 600.00. All three resource
  // levels then show the same 3.000 and 600.00.
  type(r, WorkCell::Quantity, "qtty", "3");
  EXPECT_EQ(live("wdpjt", {"qtty", "uprice", "price"}), (std::vector<std::string>{"3.000|200.00|600.00"}));
  EXPECT_EQ(actuals("wpjt22"), (std::vector<std::string>{"M|a|A|3.000|600.00"}));
  EXPECT_EQ(actuals("wpjt21"), (std::vector<std::string>{"M||A|3.000|600.00"}));
  EXPECT_EQ(actuals("wpjt2"), (std::vector<std::string>{"||A|3.000|600.00"}));
  // 600.00 reaches a, M and the project. Steps without records stay blank, not zero.
  EXPECT_EQ(stepPrices(), (std::vector<std::string>{"600.00", "", "", "600.00", "", "600.00"}));
  // The standard row learnt the price and the quantity per unit (50 of 200).
  EXPECT_EQ(standard("A"), (std::vector<std::string>{"utility|A|0.015|200.00"}));

  // Another resource takes the quantity and amount along; the steps keep theirs.
  ASSERT_TRUE(type(r, WorkCell::Resource, "utility", "B"));
  // A's row stays with zeros while B takes over 3.000 and 600.00. The step totals don't move,
  // because the same amount only changed its resource.
  EXPECT_EQ(actuals("wpjt22"), (std::vector<std::string>{"M|a|A|0.000|0.00", "M|a|B|3.000|600.00"}));
  EXPECT_EQ(actuals("wpjt2"), (std::vector<std::string>{"||A|0.000|0.00", "||B|3.000|600.00"}));
  EXPECT_EQ(stepPrices(), (std::vector<std::string>{"600.00", "", "", "600.00", "", "600.00"}));
}

TEST_F(ProjectWorkTest, AnAmountWithoutQuantityAndAQuantityWithoutPrice) {
  const store::RecNo r = record();
  type(r, WorkCell::Resource, "utility", "A");
  type(r, WorkCell::UnitPrice, "uprice", "7");
  // An amount typed without a quantity stands by itself: there is nothing to divide by, so the
  // unit price of 7 becomes 0.00 while 500.00 is still rolled up.
  type(r, WorkCell::Amount, "price", "500");
  EXPECT_EQ(live("wdpjt", {"qtty", "uprice", "price"}), (std::vector<std::string>{"|0.00|500.00"}));
  EXPECT_EQ(actuals("wpjt21"), (std::vector<std::string>{"M||A||500.00"}));
  EXPECT_EQ(live("wpjt", {"price"}), (std::vector<std::string>{"500.00"}));
  // The standard keeps the price it had when the amount has no quantity.
  EXPECT_EQ(standard("A"), (std::vector<std::string>{"utility|A||7.00"}));

  const store::RecNo s = record("b");
  type(s, WorkCell::Resource, "utility", "C");
  // Without a unit price the quantity is rolled up but the amount stays blank, so the project
  // keeps the 500.00 of the first record.
  type(s, WorkCell::Quantity, "qtty", "4");
  EXPECT_EQ(live("wdpjt", {"qtty", "uprice", "price"}).back(), "4.000||");
  EXPECT_EQ(actuals("wpjt22").back(), "M|b|C|4.000|");
  EXPECT_EQ(live("wpjt", {"price"}), (std::vector<std::string>{"500.00"}));
}

TEST_F(ProjectWorkTest, TheStandardLearnsQuantitiesPerUnitOnlyWithACapacity) {
  const store::RecNo r = record();
  type(r, WorkCell::Resource, "utility", "A");
  // A record without quantity or price leaves the standard as it is.
  EXPECT_EQ(standard("A"), (std::vector<std::string>{"utility|A||"}));
  // 50 over 200 gives 0.250 per unit.
  type(r, WorkCell::Quantity, "qtty", "50");
  EXPECT_EQ(standard("A"), (std::vector<std::string>{"utility|A|0.250|"}));
  // Capacity 0 cannot be a divisor, so the standard keeps 0.250 instead of learning from the 80.
  type(r, WorkCell::Quantity, "qtty", "80", 0);
  EXPECT_EQ(standard("A"), (std::vector<std::string>{"utility|A|0.250|"}));
}

TEST_F(ProjectWorkTest, OneResourceInTwoMinorStepsSharesTheUpperRows) {
  for (const char* minor : {"a", "b"}) {
    const store::RecNo r = record(minor);
    type(r, WorkCell::Resource, "utility", "A");
    type(r, WorkCell::UnitPrice, "uprice", "10");
    type(r, WorkCell::Quantity, "qtty", "2");
  }
  // Each minor step has its own row with 2 x 10 = 20.00, while the major step and the project each
  // hold one row for A with the sum, 4.000 and 40.00.
  EXPECT_EQ(actuals("wpjt22"), (std::vector<std::string>{"M|a|A|2.000|20.00", "M|b|A|2.000|20.00"}));
  EXPECT_EQ(actuals("wpjt21"), (std::vector<std::string>{"M||A|4.000|40.00"}));
  EXPECT_EQ(actuals("wpjt2"), (std::vector<std::string>{"||A|4.000|40.00"}));
}

TEST_F(ProjectWorkTest, DeletingTheOnlyRecordOfAResourceRemovesItsRows) {
  const store::RecNo r = record();
  type(r, WorkCell::Resource, "utility", "A");
  type(r, WorkCell::Amount, "price", "90");
  // The first attempt is answered with no and must leave the record there for the second.
  answers = {false};
  EXPECT_FALSE(deleteWorkRecord(tables(), r, prompts()));
  EXPECT_EQ(shown.back(), "(2026.05.04M.aA) 항목을 삭제할까요?");
  EXPECT_TRUE(deleteWorkRecord(tables(), r, prompts()));
  // With no record and no plan left for the resource, its rows go at every level. A mere change of
  // resource, by contrast, leaves a zero row.
  for (const char* t : {"wpjt22", "wpjt21", "wpjt2", "wdpjt"}) EXPECT_EQ(live(t, {"pname"}).size(), 0u) << t;
  // The project's price has been counted down to 0.00, and its dates are blank because no record
  // or memo gives it a day.
  EXPECT_EQ(live("wpjt", {"price", "ymd1", "ymd2"}), (std::vector<std::string>{"0.00||"}));
}

TEST_F(ProjectWorkTest, ARecordsDateWidensAndATypedDateRecomputesTheActualPeriods) {
  const store::RecNo r = record();
  // Adding the record is enough to set the period; no cell has been typed yet.
  EXPECT_EQ(live("wpjt12", {"ymd1", "ymd2"}).front(), "2026.05.04|2026.05.04");
  // February has no 30th day, so the edit is refused and the old date comes back.
  EXPECT_FALSE(type(r, WorkCell::Date, "ymd", "2026.02.30"));
  EXPECT_EQ(live("wdpjt", {"ymd"}), (std::vector<std::string>{"2026.05.04"}));
  EXPECT_TRUE(type(r, WorkCell::Date, "ymd", "2026.05.01"));
  // Both ends are now the 1st. Widening alone would have left the 1st to the 4th, although nothing
  // happened on the 4th any more.
  EXPECT_EQ(live("wpjt12", {"ymd1", "ymd2"}).front(), "2026.05.01|2026.05.01");
  EXPECT_EQ(live("wpjt", {"ymd1", "ymd2"}), (std::vector<std::string>{"2026.05.01|2026.05.01"}));
}

TEST_F(ProjectWorkTest, AMemoGivesItsStepAnActualDayUntilItGoes) {
  ProjectTables& rows = tables().rows;
  const store::RecNo m = addMemo(rows, {"P", "N", "c"}, "2026.06.01");
  EXPECT_EQ(live("wpjt12", {"ymd1", "ymd2"}).back(), "2026.06.01|2026.06.01");
  // The step has no work record, but the day its memo gave it counts as actual data and blocks the
  // deletion.
  EXPECT_EQ(deleteStep(rows, {"P", "N", "c"}, prompts()), DeleteOutcome::Refused);
  rows.memos.go(m);
  rows.memos.setText("ymd", "junk");
  // The caller passes the date the cell held before, and the memo gets it back when the typed text
  // is no date.
  EXPECT_FALSE(memoDateTyped(rows, m, "2026.06.01"));
  EXPECT_EQ(live("mpjt", {"ymd"}), (std::vector<std::string>{"2026.06.01"}));
  const store::RecNo r = addWorkRecord(tables(), {"P", "N", "c"}, "2026.06.05");
  (void)r;
  // The record of the 5th remains, so the period shrinks to that day and does not become blank.
  EXPECT_TRUE(deleteMemo(rows, m, prompts()));
  EXPECT_EQ(shown.back(), "(2026.06.01N.c) 항목을 삭제할까요?");
  EXPECT_EQ(live("wpjt12", {"ymd1", "ymd2"}).back(), "2026.06.05|2026.06.05");
}

// After any sequence of edits through these rules, the derived values are what
// a recalculation makes of the records. Quantities are whole numbers, so that
// amount over quantity gives back the unit price it was made from.
TEST_F(ProjectWorkTest, AfterRandomEditsARecalculationChangesNothing) {
  // The seed is fixed, so a failing run can be repeated. The numbers are cut down with a plain
  // remainder, because the standard distributions may give other results with another library.
  std::mt19937 random(20261224);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* resources[] = {"A", "B", "C", "D"};
  const std::pair<const char*, const char*> steps[] = {{"M", "a"}, {"M", "b"}, {"N", "c"}};
  // Record numbers, not positions. They are used again in later trials, so the recalculation
  // between the trials has to leave the rows in their places.
  std::vector<store::RecNo> records, memos, plans;
  std::set<std::string> planned;
  // The trials build on each other: the second and third go on editing what the recalculation
  // left, with the rows and plans made before.
  for (int trial = 0; trial < 3; ++trial) {
    for (int i = 0; i < 60; ++i) {
      const auto& [major, minor] = steps[pick(3)];
      switch (pick(9)) {
        case 0:
          records.push_back(addWorkRecord(tables(), {"P", major, minor}, store::addDays("2026.05.01", pick(40))));
          break;
        case 1:
          // The check for an empty list is needed, as pick(0) would divide by zero. An edit that
          // finds nothing to work on simply uses up its turn.
          if (!records.empty()) type(records[static_cast<std::size_t>(pick(static_cast<int>(records.size())))],
                                     WorkCell::Resource, "utility", resources[pick(4)]);
          break;
        case 2:
          // Quantities run from 0 to 19, so a zero quantity is among the cases.
          if (!records.empty()) type(records[static_cast<std::size_t>(pick(static_cast<int>(records.size())))],
                                     WorkCell::Quantity, "qtty", std::to_string(pick(20)));
          break;
        case 3:
          if (!records.empty()) type(records[static_cast<std::size_t>(pick(static_cast<int>(records.size())))],
                                     WorkCell::UnitPrice, "uprice", std::to_string(pick(5000) / 100.0));
          break;
        case 4:
          // These dates begin on 2026.04.20, earlier than those of new records, so an edit can
          // move either end of an actual period in both directions.
          if (!records.empty()) type(records[static_cast<std::size_t>(pick(static_cast<int>(records.size())))],
                                     WorkCell::Date, "ymd", store::addDays("2026.04.20", pick(60)));
          break;
        case 5:
          if (!records.empty()) {
            const std::size_t k = static_cast<std::size_t>(pick(static_cast<int>(records.size())));
            deleteWorkRecord(tables(), records[k], prompts());
            // The number leaves the list with its record, so no later edit goes to a deleted row.
            records.erase(records.begin() + static_cast<long>(k));
          }
          break;
        case 6:
          memos.push_back(addMemo(tables().rows, {"P", major, minor}, store::addDays("2026.04.25", pick(50))));
          break;
        case 7: {
          // A resource is planned once per minor step.
          const char* resource = resources[pick(4)];
          const std::string key = std::string(major) + minor + resource;
          // Leaves the switch only; the loop goes on with the next edit.
          if (planned.count(key)) break;
          planned.insert(key);
          const store::RecNo row = addPlanResource(tables().keyed, {"P", major, minor});
          tables().keyed.resources(RollupLevel::Minor).go(row);
          // The resource gets its name before the row joins the list, so a quantity or price typed
          // later has a resource to be added up under.
          tables().keyed.resources(RollupLevel::Minor).setText("utility", resource);
          planRowBecameCurrent(tables().keyed, row);
          plans.push_back(row);
          break;
        }
        case 8:
          if (!plans.empty()) {
            const store::RecNo row = plans[static_cast<std::size_t>(pick(static_cast<int>(plans.size())))];
            if (pick(2) == 0)
              typePlan(row, "bqtty", std::to_string(pick(30)));
            else
              typePlan(row, "buprice", std::to_string(pick(9000) / 100.0));
          }
          break;
      }
    }
    SCOPED_TRACE(trial);
    // Taken before the recalculation, so it holds what the single edits added up to by themselves.
    const auto edited = everything();
    // The tables built on the workspace are let go first, then the workspace closes its own, and
    // the recalculation starts with nothing left open.
    m_tables.reset();
    ws.closeAll();
    recalculate(ws, dir.path(), 1);
    ws.closeAll();
    // The comparison is exact, without a tolerance: a single hundredth lost in a roll-up, or a
    // zero row where a recalculation leaves a blank, fails the trial.
    EXPECT_EQ(everything(), edited);
  }
}

}  // namespace
}  // namespace zentavo::core
