// After any sequence of edits through the window's rules (plan cells, daily
// work cells, adding and deleting records, plan rows and memos), recalculating
// the project from its records changes nothing: the roll-ups kept every
// derived value as recalculation would make it.
#include <gtest/gtest.h>

#include <random>

#include "core/projects/daily_work_model.h"
#include "core/projects/project_check.h"
#include "core/projects/project_memos.h"
#include "core/projects/project_plan.h"
#include "core/projects/resource_plan.h"
#include "core/projects/worklog_fixture.h"

namespace zentavo::core {
namespace {

class RollupInvariantTest : public WorklogTest, public testing::WithParamInterface<unsigned> {
 protected:
  void SetUp() override {
    WorklogTest::SetUp();
    m_work.emplace(ws, dir.path(), edits, prompts(), ProjectHooks{});
    m_memos.emplace(ws, dir.path(), edits, prompts(), ProjectHooks{});
  }

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
  double amount() { return pick(4) == 0 ? 0 : 10 * (1 + pick(50)); }
  std::string date() { return "2026.04." + std::string(pick(2) == 0 ? "0" : "1") + std::to_string(1 + pick(9)); }
  StepKey step() {
    static const std::pair<const char*, const char*> steps[] = {{"A", "a"}, {"A", "b"}, {"B", "c"}};
    const auto& s = steps[pick(3)];
    return {"P", s.first, std::string(s.second)};
  }
  std::string resource() { return std::string(1, static_cast<char>('X' + pick(3))); }

  void go(const StepKey& s) {
    m_work->setPlace({"P", s, date()});
    m_work->setScope(WorkScope::Minor);
    m_memos->setPlace({"P", s, date()});
  }
  // Puts the grid on a random record of the current minor step; false when it has none.
  bool onSomeRecord() {
    store::Cursor& g = m_work->grid();
    std::vector<store::RecNo> rows;
    for (g.goTop(); !g.eof(); g.skip(1)) rows.push_back(g.recno());
    if (rows.empty()) return false;
    g.go(rows[static_cast<std::size_t>(pick(static_cast<int>(rows.size())))]);
    return true;
  }
  void type(std::string_view cell, const std::function<void(store::Cursor&)>& write) {
    edits.gotFocus(cell);
    write(m_work->grid());
    edits.markTyped();
    edits.lostFocus(cell);
  }
  void typeNumber(std::string_view cell, const char* field, double v) {
    type(cell, [&](store::Cursor& g) { g.setNumber(field, v); });
  }

  // One random edit of the kinds a user makes.
  void edit() {
    go(step());
    switch (pick(9)) {
      case 0:  // a record added: bare, with a resource typed, or from the resource grid; then a number typed
        switch (pick(3)) {
          case 0:
            m_work->add();
            break;
          case 1:
            m_work->add();
            type(work_cell::kResource, [&](store::Cursor& g) { g.setText("utility", resource()); });
            break;
          default:
            m_work->addFromResource(resource());
        }
        [[fallthrough]];
      case 1:  // a number of a record typed
        if (!onSomeRecord()) return;
        switch (pick(3)) {
          case 0:
            typeNumber(work_cell::kQuantity, "qtty", pick(6));
            break;
          case 1:
            typeNumber(work_cell::kUnitPrice, "uprice", amount());
            break;
          default:
            typeNumber(work_cell::kAmount, "price", amount());
        }
        return;
      case 2:
        if (onSomeRecord()) type(work_cell::kResource, [&](store::Cursor& g) { g.setText("utility", resource()); });
        return;
      case 3:
        if (onSomeRecord()) type(work_cell::kDate, [&](store::Cursor& g) { g.setText("ymd", date()); });
        return;
      case 4:
        if (onSomeRecord()) m_work->remove();
        return;
      case 5:
        planEdit();
        return;
      case 6:
        m_memos->add();
        return;
      case 7: {
        store::Cursor& g = m_memos->grid();
        g.goTop();
        if (!g.eof()) m_memos->remove();
        return;
      }
      default: {
        const std::string r = resource();
        const StepKey s = step();
        KeyedTables& k = m_work->rules().keyed();
        const store::RecNo row = k.findResource(RollupLevel::Minor, {"P", s.process1, *s.process2, r});
        if (row != 0) deletePlanResource(k, row, prompts());
      }
    }
  }

  // A plan cell of a resource row of a minor step (the row added when missing).
  void planEdit() {
    KeyedTables& k = m_work->rules().keyed();
    const StepKey s = step();
    const std::string r = resource();
    store::RecNo row = k.findResource(RollupLevel::Minor, {"P", s.process1, *s.process2, r});
    if (row == 0) {
      row = addPlanResource(k, s);
      k.resources(RollupLevel::Minor).go(row);
      k.resources(RollupLevel::Minor).setText("utility", r);
    }
    planRowBecameCurrent(k, row);
    store::Cursor& c = k.resources(RollupLevel::Minor);
    c.go(row);
    const double q0 = c.number("bqtty"), a0 = c.number("bprice");
    switch (pick(3)) {
      case 0:
        c.setNumber("bqtty", pick(8));
        planQuantityTyped(k, row, q0, a0);
        break;
      case 1:
        c.setNumber("buprice", amount());
        planUnitPriceTyped(k, row, a0);
        break;
      default:
        c.setNumber("bprice", amount());
        planAmountTyped(k, row, a0);
    }
  }

  EditProtocol edits;
  std::optional<DailyWorkModel> m_work;
  std::optional<MemoModel> m_memos;
  std::mt19937 m_rng;
};

TEST_P(RollupInvariantTest, RecalculationAfterRandomEditsChangesNothing) {
  m_rng.seed(GetParam());
  answers.assign(10000, true);
  for (int i = 0; i < 80; ++i) edit();
  // The project check agrees: nothing is out of step.
  for (const ProjectFault& f : checkProjects(dir.path())) ADD_FAILURE() << f.text << " (seed " << GetParam() << ")";
  const std::vector<std::string> before = everything();
  recalculate(ws, dir.path(), tables().findHeader("P"));
  EXPECT_EQ(everything(), before) << "seed " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Seeds, RollupInvariantTest, testing::Range(1u, 13u));

}  // namespace
}  // namespace zentavo::core
