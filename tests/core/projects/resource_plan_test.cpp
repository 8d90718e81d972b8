// Plan editing of a minor step's resources: each plan cell with what follows
// from it, the rows made above a resource row, and deleting a plan row.
#include "core/projects/resource_plan.h"

#include <gtest/gtest.h>

#include "core/projects/worklog_fixture.h"

namespace zentavo::core {
namespace {

// Edits the plan of one resource row and checks what reaches the resource rows and step amounts
// above it. A test writes a cell with type(), which changes nothing else, then calls the plan
// function for that cell with the values held before the edit. The function derives the row's
// other numbers and carries the difference upwards. The texts compared come from the readers of
// the base fixture, with project Q as the control.
class ResourcePlanTest : public WorklogTest {
 protected:
  // Resource X planned in minor step A/a: 10 at unit price 0 for 500 in all,
  // with the rows above and the step amounts holding the same.
  void plannedByAmount() {
    // The minor row gets no buprice, so it reads as 0 although 500 / 10 would be 50; that is what
    // makes it a row planned by amount. Q holds the same step and resource names.
    refill("wpjt22", {{{"pname", "P"}, {"process1", "A"}, {"process2", "a"}, {"utility", "X"}, {"bqtty", "10"},
                       {"bprice", "500"}},
                      {{"pname", "Q"}, {"process1", "A"}, {"process2", "a"}, {"utility", "X"}, {"bqtty", "10"},
                       {"bprice", "500"}}});
    refill("wpjt21", {{{"pname", "P"}, {"process1", "A"}, {"utility", "X"}, {"bqtty", "10"}, {"buprice", "50"},
                       {"bprice", "500"}}});
    refill("wpjt2", {{{"pname", "P"}, {"utility", "X"}, {"bqtty", "10"}, {"buprice", "50"}, {"bprice", "500"}}});
    // Set after the refills, because refill() drops the cursors. Edits add differences to these
    // amounts, so they must start at 500 to match the resource rows.
    tables().minors().go(tables().findMinor("P", "A", "a"));
    tables().minors().setNumber("bprice", 500);
    tables().majors().go(tables().findMajor("P", "A"));
    tables().majors().setNumber("bprice", 500);
    tables().header().go(tables().findHeader("P"));
    tables().header().setNumber("bprice", 500);
  }
  store::RecNo xRow() { return tables().findResource(RollupLevel::Minor, {"P", "A", "a", "X"}); }
  void type(const char* field, double value) {
    // The readers move this same cursor, so the row is looked up again before each write.
    tables().resources(RollupLevel::Minor).go(xRow());
    tables().resources(RollupLevel::Minor).setNumber(field, value);
  }
};

TEST_F(ResourcePlanTest, QuantityOnARowPlannedByAmountKeepsTheAmountAndLearnsTheUnitPrice) {
  plannedByAmount();
  type("bqtty", 20);
  // 10 and 500 are the values before typing. With unit price 0 the amount stays, so the price
  // becomes 500 / 20 = 25 and the step amounts move by 0.
  planQuantityTyped(tables(), xRow(), 10, 500);
  EXPECT_EQ(resource(RollupLevel::Minor, "A", "a", "X"), "20 25 500 / 0 0");
  EXPECT_EQ(resource(RollupLevel::Major, "A", "", "X"), "20 25 500 / 0 0");
  EXPECT_EQ(resource(RollupLevel::Project, "", "", "X"), "20 25 500 / 0 0");
  EXPECT_EQ(minorAmounts("A", "a"), "500 / 0");
  EXPECT_EQ(projectAmounts(), "500 / 0");
  EXPECT_EQ(resource(RollupLevel::Minor, "A", "a", "X", "Q"), "10 0 500 / 0 0");
}

TEST_F(ResourcePlanTest, EachPlanCellCarriesItsAmountChangeToEveryLevel) {
  plannedByAmount();
  // A unit price makes the amount from the quantity: 10 x 80 = 800, 300 more everywhere.
  type("buprice", 80);
  // A price edit leaves the quantity alone, so the old amount is enough to work out the change.
  planUnitPriceTyped(tables(), xRow(), 500);
  EXPECT_EQ(resource(RollupLevel::Minor, "A", "a", "X"), "10 80 800 / 0 0");
  EXPECT_EQ(resource(RollupLevel::Major, "A", "", "X"), "10 80 800 / 0 0");
  EXPECT_EQ(majorAmounts("A"), "800 / 0");
  EXPECT_EQ(projectAmounts(), "800 / 0");

  // With a unit price, a quantity makes the amount: 4 x 80 = 320.
  type("bqtty", 4);
  // The old values are those the previous edit left. The amount changes by 320 - 800 = -480, which
  // takes the steps from 800 to 320.
  planQuantityTyped(tables(), xRow(), 10, 800);
  EXPECT_EQ(resource(RollupLevel::Minor, "A", "a", "X"), "4 80 320 / 0 0");
  EXPECT_EQ(resource(RollupLevel::Project, "", "", "X"), "4 80 320 / 0 0");
  EXPECT_EQ(minorAmounts("A", "a"), "320 / 0");

  // An amount makes the unit price: 1000 / 4 = 250.
  type("bprice", 1000);
  planAmountTyped(tables(), xRow(), 320);
  EXPECT_EQ(resource(RollupLevel::Minor, "A", "a", "X"), "4 250 1000 / 0 0");
  EXPECT_EQ(resource(RollupLevel::Major, "A", "", "X"), "4 250 1000 / 0 0");
  EXPECT_EQ(projectAmounts(), "1000 / 0");

  // Without quantity an amount leaves the unit price at 0, and so do the rows above.
  type("bqtty", 0);
  // The unit price is 250, so the amount becomes 0 x 250 = 0 and the price itself stays.
  planQuantityTyped(tables(), xRow(), 4, 1000);
  EXPECT_EQ(resource(RollupLevel::Minor, "A", "a", "X"), "0 250 0 / 0 0");
  type("bprice", 70);
  // With quantity 0 there is nothing to divide by, so the price drops from 250 to 0 while 70 still
  // goes up.
  planAmountTyped(tables(), xRow(), 0);
  EXPECT_EQ(resource(RollupLevel::Minor, "A", "a", "X"), "0 0 70 / 0 0");
  EXPECT_EQ(resource(RollupLevel::Project, "", "", "X"), "0 0 70 / 0 0");
  EXPECT_EQ(minorAmounts("A", "a"), "70 / 0");
}

TEST_F(ResourcePlanTest, ANewRowGetsItsUpperRowsWhenItHasAResource) {
  const store::RecNo row = addPlanResource(tables(), {"P", "B", std::string("c")});
  // The row has no resource yet, so no upper row may appear for a blank name.
  planRowBecameCurrent(tables(), row);
  EXPECT_EQ(live("wpjt21", {"utility"}, "P"), std::vector<std::string>{});
  tables().resources(RollupLevel::Minor).go(row);
  tables().resources(RollupLevel::Minor).setText("utility", "Y");
  planRowBecameCurrent(tables(), row);
  // The repeated call must find the upper rows already made; a second set would show up as extra
  // entries below.
  planRowBecameCurrent(tables(), row);
  EXPECT_EQ(live("wpjt22", {"process1", "process2", "utility"}, "P"), std::vector<std::string>{"B|c|Y"});
  EXPECT_EQ(live("wpjt21", {"process1", "process2", "utility"}, "P"), std::vector<std::string>{"B||Y"});
  EXPECT_EQ(live("wpjt2", {"process1", "process2", "utility"}, "P"), std::vector<std::string>{"||Y"});
}

TEST_F(ResourcePlanTest, DeletingAPlanRowAsksRefusesActualUseAndTakesOutItsPlan) {
  plannedByAmount();
  answers = {false};
  EXPECT_EQ(deletePlanResource(tables(), xRow(), prompts()), DeleteOutcome::Cancelled);
  EXPECT_EQ(shown, std::vector<std::string>{"(X) 항목을 삭제할까요?"});

  // An actual quantity of 1 with price 0 is enough for the refusal.
  type("qtty", 1);
  EXPECT_EQ(deletePlanResource(tables(), xRow(), prompts()), DeleteOutcome::Refused);
  EXPECT_EQ(shown.back(), "실시 란에 자료가 있습니다.\n\n삭제할 수 없습니다.");
  EXPECT_EQ(resource(RollupLevel::Minor, "A", "a", "X"), "10 0 500 / 1 0");

  type("qtty", 0);
  EXPECT_EQ(deletePlanResource(tables(), xRow(), prompts()), DeleteOutcome::Deleted);
  EXPECT_EQ(resource(RollupLevel::Minor, "A", "a", "X"), "none");
  // The upper rows stay with zeros, 10 - 10 and 500 - 500, while the minor row itself is gone.
  EXPECT_EQ(resource(RollupLevel::Major, "A", "", "X"), "0 0 0 / 0 0");
  EXPECT_EQ(resource(RollupLevel::Project, "", "", "X"), "0 0 0 / 0 0");
  EXPECT_EQ(minorAmounts("A", "a"), "0 / 0");
  EXPECT_EQ(majorAmounts("A"), "0 / 0");
  EXPECT_EQ(projectAmounts(), "0 / 0");
  EXPECT_EQ(resource(RollupLevel::Minor, "A", "a", "X", "Q"), "10 0 500 / 0 0");
}

}  // namespace
}  // namespace zentavo::core
