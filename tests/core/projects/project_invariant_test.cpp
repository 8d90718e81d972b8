// The invariant of a working project: whatever the daily work records, memos
// and plan edits did, the derived values are what a recalculation makes of
// the base data, so a recalculation after them changes nothing. Quantities are
// whole numbers, so that an amount over its quantity gives back the unit price
// it was made from (a fractional quantity may round the other way).
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "core/projects/daily_work.h"
#include "core/projects/project_fixture.h"
#include "core/projects/project_plan.h"
#include "core/projects/resource_plan.h"
#include "store/date_text.h"

namespace zentavo::core {
namespace {

class ProjectInvariantTest : public ProjectsTest, public testing::WithParamInterface<unsigned> {
 protected:
  // P (capacity 200): major step M with minor steps a and b, N with c; Q has rows of its own.
  void SetUp() override {
    ProjectsTest::SetUp();
    fill("wpjt", {{{"act", "1"}, {"pname", "P"}, {"capacity", "200"}}, {{"act", "1"}, {"pname", "Q"}}});
    fill("wpjt11", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "M"}}, {{"pname", "P"}, {"order1", " 2"}, {"process1", "N"}},
                    {{"pname", "Q"}, {"order1", " 1"}, {"process1", "M"}}});
    fill("wpjt12", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "M"}, {"order2", " 1"}, {"process2", "a"}},
                    {{"pname", "P"}, {"order1", " 1"}, {"process1", "M"}, {"order2", " 2"}, {"process2", "b"}},
                    {{"pname", "P"}, {"order1", " 2"}, {"process1", "N"}, {"order2", " 1"}, {"process2", "c"}},
                    {{"pname", "Q"}, {"order1", " 1"}, {"process1", "M"}, {"order2", " 1"}, {"process2", "a"}}});
  }

  DailyWork& work() {
    if (!m_work) m_work.emplace(ws, dir.path());
    return *m_work;
  }
  ProjectTables& rows() {
    if (!m_rows) m_rows.emplace(ws, dir.path());
    return *m_rows;
  }

  // Types a value into a record's cell and runs its handling.
  void type(store::RecNo record, const char* field, const std::string& value) {
    store::Cursor& r = work().records();
    r.go(record);
    const WorkBefore before = readWorkBefore(r);
    r.go(record);
    r.replace([&](store::DbfTable& t, store::Record& row) { t.setValueText(row, t.requireField(field), value); });
    const std::string f = field;
    if (f == "utility") work().resourceTyped(record, before);
    if (f == "qtty") work().quantityTyped(record, before);
    if (f == "uprice") work().unitPriceTyped(record, before);
    if (f == "price") work().amountTyped(record, before);
    if (f == "ymd") work().dateTyped(record, before);
  }
  // Types a plan cell of a minor step's resource row.
  void typePlan(store::RecNo row, const char* field, const std::string& value) {
    store::Cursor& c = work().keyed().resources(RollupLevel::Minor);
    c.go(row);
    const double q0 = c.number("bqtty"), a0 = c.number("bprice");
    c.replace([&](store::DbfTable& t, store::Record& r) { t.setValueText(r, t.requireField(field), value); });
    if (std::string(field) == "bqtty") planQuantityTyped(work().keyed(), row, q0, a0);
    if (std::string(field) == "buprice") planUnitPriceTyped(work().keyed(), row, a0);
    if (std::string(field) == "bprice") planAmountTyped(work().keyed(), row, a0);
  }
  store::RecNo memo(const StepKey& minor, const std::string& date) {
    const store::RecNo n = rows().memos.appendBlank([&](store::DbfTable& t, store::Record& r) {
      t.setText(r, t.requireField("ymd"), date);
      t.setText(r, t.requireField("pname"), minor.pname);
      t.setText(r, t.requireField("process1"), minor.process1);
      t.setText(r, t.requireField("process2"), *minor.process2);
    });
    widenActual(rows(), minor, date);
    return n;
  }
  void recalculateAfresh() {
    m_work.reset();
    m_rows.reset();
    ws.closeAll();
    recalculate(ws, dir.path(), 1);
    ws.closeAll();
  }

  std::optional<DailyWork> m_work;
  std::optional<ProjectTables> m_rows;
};

TEST_P(ProjectInvariantTest, AfterRandomEditsARecalculationChangesNothing) {
  std::mt19937 random(GetParam());
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const char* resources[] = {"A", "B", "C", "D"};
  const std::pair<const char*, const char*> steps[] = {{"M", "a"}, {"M", "b"}, {"N", "c"}};
  std::vector<store::RecNo> records, memos, plans;
  std::set<std::string> planned;
  answers.clear();
  for (int trial = 0; trial < 3; ++trial) {
    for (int i = 0; i < 60; ++i) {
      const auto& [major, minor] = steps[pick(3)];
      const StepKey step{"P", major, minor};
      auto anyRecord = [&] { return records[pick(records.size())]; };
      switch (pick(10)) {
        case 0: records.push_back(work().add(step, store::addDays("2026.05.01", static_cast<int>(pick(40))))); break;
        case 1: if (!records.empty()) type(anyRecord(), "utility", resources[pick(4)]); break;
        case 2: if (!records.empty()) type(anyRecord(), "qtty", std::to_string(pick(20))); break;
        case 3: if (!records.empty()) type(anyRecord(), "uprice", std::to_string(static_cast<double>(pick(5000)) / 100)); break;
        case 4: if (!records.empty()) type(anyRecord(), "price", std::to_string(pick(900))); break;
        case 5: if (!records.empty()) type(anyRecord(), "ymd", store::addDays("2026.04.20", static_cast<int>(pick(60)))); break;
        case 6:
          if (!records.empty()) {
            const std::size_t k = pick(records.size());
            work().remove(records[k], prompts());
            records.erase(records.begin() + static_cast<long>(k));
          }
          break;
        case 7: memos.push_back(memo(step, store::addDays("2026.04.25", static_cast<int>(pick(50))))); break;
        case 8: {
          // A resource is planned once per minor step.
          const char* resource = resources[pick(4)];
          if (!planned.insert(std::string(major) + minor + resource).second) break;
          const store::RecNo row = addPlanResource(work().keyed(), step);
          work().keyed().resources(RollupLevel::Minor).go(row);
          work().keyed().resources(RollupLevel::Minor).setText("utility", resource);
          planRowBecameCurrent(work().keyed(), row);
          plans.push_back(row);
          break;
        }
        case 9:
          if (!plans.empty()) {
            const std::size_t k = pick(plans.size());
            const store::RecNo row = plans[k];
            // A plan row the last record of its resource took with it is gone from the grid.
            store::Cursor& c = work().keyed().resources(RollupLevel::Minor);
            c.go(row);
            if (c.deleted()) {
              planned.erase(std::string(c.trimmed("process1")) + c.trimmed("process2") + c.trimmed("utility"));
              plans.erase(plans.begin() + static_cast<long>(k));
              break;
            }
            const std::size_t cell = pick(3);
            if (cell == 0) typePlan(row, "bqtty", std::to_string(pick(30)));
            if (cell == 1) typePlan(row, "buprice", std::to_string(static_cast<double>(pick(9000)) / 100));
            if (cell == 2) typePlan(row, "bprice", std::to_string(pick(3000)));
          }
          break;
      }
    }
    SCOPED_TRACE(trial);
    const auto edited = everything();
    recalculateAfresh();
    EXPECT_EQ(everything(), edited);
  }
}

// Records left without quantity and amount, dates typed, and plan rows that
// went with their resource's last record are among what these seeds make.
INSTANTIATE_TEST_SUITE_P(Seeds, ProjectInvariantTest, testing::Range(1u, 9u));

}  // namespace
}  // namespace zentavo::core
