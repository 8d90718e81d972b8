/*
 * Keeps the plan figures of a minor step's resource rows in line with the sums stored above them.
 * An edit reads the row's key, opens the project lock and change set through enterPlan, writes its
 * own row, hands only the differences to carryPlan and commits. The typed value must already stand
 * in the row when a handler runs, and the value it replaced comes from a snapshot
 * ResourcePlanModel takes of the cell. The model shows rows through the shared grid cursor while
 * the edits write through its own tables, so it refreshes the grid after a typed cell.
 */
#include "core/projects/resource_plan.h"

#include <cstdio>

#include "core/forms/messages.h"
#include "core/projects/cell_snapshot.h"
#include "core/projects/project_lock.h"
#include "core/projects/project_rows.h"

namespace zentavo::core {

namespace {

constexpr std::string_view kTitle = "Zentavo";

ResourceKey keyOf(store::Cursor& row) {
  return {row.trimmed("pname"), row.trimmed("process1"), row.trimmed("process2"), row.trimmed("utility")};
}

// Without a quantity the unit price is 0, which keeps a division by zero out of the table.
double perUnit(double amount, double quantity) { return quantity == 0 ? 0 : amount2(amount / quantity); }

// The project lock and change set of a plan edit of the minor step's rows;
// refuses (StepGone) when another user renamed or deleted the step meanwhile.
ProjectWrite enterPlan(KeyedTables& tables, const ResourceKey& key, std::string operation) {
  // The lock comes before the checks, so the step is looked up while the project is held and not
  // before.
  ProjectLock lock(tables.header().dbf(), tables.findHeader(key.pname));
  if (lock.header() == 0 || tables.findMinor(key.pname, key.process1, key.process2) == 0)
    throw StepGone(key.process1, key.process2);
  // The lock moves into the returned write, so it passes to the caller, who must call commit once
  // its rows are written.
  return ProjectWrite(std::move(lock), std::move(operation));
}

// The plan quantity change dq and plan amount change d of a minor-step row
// carried into the rows above it.
void carryPlan(KeyedTables& tables, const ResourceKey& key, double dq, double d) {
  // The amount goes to the steps and the header even for a row without resource, so this stands
  // before the early return below.
  if (d != 0) {
    KeyedTables::add(tables.minors(), tables.findMinor(key.pname, key.process1, key.process2), "bprice", d);
    KeyedTables::add(tables.majors(), tables.findMajor(key.pname, key.process1), "bprice", d);
    KeyedTables::add(tables.header(), tables.findHeader(key.pname), "bprice", d);
  }
  if (key.utility.empty()) return;  // a row without resource has no rows above it
  // The minor-step row is left out because the caller writes it itself.
  for (RollupLevel level : {RollupLevel::Major, RollupLevel::Project}) {
    store::Cursor& c = tables.resources(level);
    const store::RecNo up = tables.resourceOrAppend(level, key);
    c.go(up);
    // The sums and the unit price from the row as it stands under its lock.
    c.replace([&](store::DbfTable& t, store::Record& r) {
      const int q = t.requireField("bqtty"), a = t.requireField("bprice");
      // For example, a row at quantity 10 and amount 1000 with dq 3 and d 300 becomes 13 and 1300,
      // and its unit price 100. The unit price is taken from these stored sums, so the three
      // fields agree.
      const double bqtty = quantity3(t.number(r, q) + dq), bprice = amount2(t.number(r, a) + d);
      t.setNumber(r, q, bqtty);
      t.setNumber(r, a, bprice);
      t.setNumber(r, t.requireField("buprice"), perUnit(bprice, bqtty));
    });
  }
}

}  // namespace

store::RecNo addPlanResource(KeyedTables& tables, const StepKey& minor) {
  ProjectWrite w = enterPlan(tables, {minor.pname, minor.process1, minor.process2.value_or(""), ""}, "계획 자원 추가");
  // The row starts with zeros and no resource, so nothing has to be carried upward yet.
  const store::RecNo recno = tables.resources(RollupLevel::Minor).appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("pname"), minor.pname);
    t.setText(r, t.requireField("process1"), minor.process1);
    t.setText(r, t.requireField("process2"), minor.process2.value_or(""));
    for (const char* f : {"bqtty", "buprice", "bprice", "qtty", "price"}) t.setNumber(r, t.requireField(f), 0);
  });
  w.commit();
  return recno;
}

void planRowBecameCurrent(KeyedTables& tables, store::RecNo row) {
  store::Cursor& c = tables.resources(RollupLevel::Minor);
  c.go(row);
  if (c.eof()) return;
  const ResourceKey key = keyOf(c);
  if (key.utility.empty()) return;
  // When both rows exist, moving through the grid takes no lock and opens no change set.
  if (tables.findResource(RollupLevel::Major, key) != 0 && tables.findResource(RollupLevel::Project, key) != 0) return;
  ProjectWrite w = enterPlan(tables, key, "계획 자원 행");
  tables.resourceOrAppend(RollupLevel::Major, key);
  tables.resourceOrAppend(RollupLevel::Project, key);
  w.commit();
}

void planQuantityTyped(KeyedTables& tables, store::RecNo row, double q0, double a0) {
  store::Cursor& c = tables.resources(RollupLevel::Minor);
  c.go(row);
  if (c.eof()) return;
  const ResourceKey key = keyOf(c);
  ProjectWrite w = enterPlan(tables, key, "계획 사용량");
  // The row is positioned again after enterPlan, so the numbers below are read with the project
  // lock held.
  c.go(row);
  const double q = c.number("bqtty"), uprice = c.number("buprice"), amount = c.number("bprice");
  if (uprice == 0 && q != 0 && amount != 0) {
    // A row planned by amount alone keeps its amount and learns its unit price.
    c.setNumber("buprice", perUnit(amount, q));
    // The amount passed is 0 because the row's amount stays: quantity 4 with amount 1000 gives
    // unit price 250, and only the quantity change goes up.
    carryPlan(tables, key, q - q0, 0);
    w.commit();
    return;
  }
  // With unit price 100, a quantity typed from 2 to 5 turns amount 200 into 500 and carries 3 and
  // 300. A quantity of 0 makes the amount 0 and takes all of a0 out of the rows above.
  const double newAmount = amount2(q * uprice);
  c.setNumber("bprice", newAmount);
  carryPlan(tables, key, q - q0, newAmount - a0);
  w.commit();
}

void planUnitPriceTyped(KeyedTables& tables, store::RecNo row, double a0) {
  store::Cursor& c = tables.resources(RollupLevel::Minor);
  c.go(row);
  if (c.eof()) return;
  const ResourceKey key = keyOf(c);
  ProjectWrite w = enterPlan(tables, key, "계획 단가");
  c.go(row);
  // The unit price has no sum of its own above, so only the amount difference is carried: quantity
  // 4 at 30 gives 120, and with a0 100 the rows above gain 20.
  const double newAmount = amount2(c.number("bqtty") * c.number("buprice"));
  c.setNumber("bprice", newAmount);
  carryPlan(tables, key, 0, newAmount - a0);
  w.commit();
}

void planAmountTyped(KeyedTables& tables, store::RecNo row, double a0) {
  store::Cursor& c = tables.resources(RollupLevel::Minor);
  c.go(row);
  if (c.eof()) return;
  const ResourceKey key = keyOf(c);
  ProjectWrite w = enterPlan(tables, key, "계획 금액");
  c.go(row);
  const double amount = c.number("bprice");
  // The typed amount is kept as it is and the unit price follows from it, 0 when the row has no
  // quantity.
  c.setNumber("buprice", perUnit(amount, c.number("bqtty")));
  carryPlan(tables, key, 0, amount - a0);
  w.commit();
}

DeleteOutcome deletePlanResource(KeyedTables& tables, store::RecNo row, const Prompts& prompts) {
  store::Cursor& c = tables.resources(RollupLevel::Minor);
  c.go(row);
  if (c.eof()) return DeleteOutcome::Cancelled;
  const ResourceKey key = keyOf(c);
  // The question comes before enterPlan, so the project is not locked while the user decides.
  if (!prompts.ask(message::fill(message::common::kDeleteItemQuestion, {key.utility}), std::string(kTitle)))
    return DeleteOutcome::Cancelled;
  ProjectWrite w = enterPlan(tables, key, "계획 자원 삭제");
  c.go(row);
  // Actual use is a quantity or an amount (an amount may be recorded without quantity).
  if (c.number("qtty") != 0 || c.number("price") != 0) {
    w.commit();  // nothing written
    prompts.tell(std::string(kResourceHasActual), std::string(kTitle));
    return DeleteOutcome::Refused;
  }
  const double bqtty = c.number("bqtty"), bprice = c.number("bprice");
  // The row's whole plan goes up as a negative change. Without a resource and without an amount
  // there is nothing above to correct.
  if (!key.utility.empty() || bprice != 0) carryPlan(tables, key, -bqtty, -bprice);
  c.go(row);
  c.markDeleted();
  w.commit();
  return DeleteOutcome::Deleted;
}

namespace {

constexpr ProjectChanges kPlanChanged{ProjectChange::ResourceGrid, ProjectChange::ResourceSummary,
                                      ProjectChange::StepGrid, ProjectChange::StepSummary};

// A plan row as its cell found it.
struct PlanSnapshot {
  // The record number ties the edit to the row the snapshot was taken from, even if the grid has
  // moved on since.
  store::RecNo recno;
  double bqtty, bprice;
};

}  // namespace

// The registered cell handlers capture this model, so it must stay alive and in place while they
// can be called, and so must the grid cursor it refers to.
ResourcePlanModel::ResourcePlanModel(store::Workspace& ws, const std::filesystem::path& dir, EditProtocol& edits,
                                     Prompts prompts, ProjectHooks hooks, store::Cursor& grid)
    : m_tables(ws, dir), m_grid(grid), m_prompts(std::move(prompts)), m_hooks(std::move(hooks)) {
  auto cell = [&](std::string_view name, std::function<void(store::RecNo, double, double)> handle) {
    edits.addCell(std::string(name),
                  snapshotCell<PlanSnapshot>(
                      [this]() -> std::optional<PlanSnapshot> {
                        if (m_grid.eof()) return std::nullopt;
                        // Read afresh, because these numbers become q0 and a0, and an outdated one
                        // would carry a wrong difference upward.
                        m_grid.refresh();
                        return PlanSnapshot{m_grid.recno(), m_grid.number("bqtty"), m_grid.number("bprice")};
                      },
                      [this, handle = std::move(handle)](const PlanSnapshot* old) {
                        if (!old) return;
                        handle(old->recno, old->bqtty, old->bprice);
                        if (!m_grid.eof()) m_grid.refresh();
                        if (m_hooks.publish) m_hooks.publish(kPlanChanged);
                      }));
  };
  cell(plan_cell::kQuantity, [this](store::RecNo n, double q0, double a0) { planQuantityTyped(m_tables, n, q0, a0); });
  cell(plan_cell::kUnitPrice, [this](store::RecNo n, double, double a0) { planUnitPriceTyped(m_tables, n, a0); });
  cell(plan_cell::kAmount, [this](store::RecNo n, double, double a0) { planAmountTyped(m_tables, n, a0); });
  // A resource name put into the row (the lookup's pick): its rows above are made.
  edits.addCell(std::string(plan_cell::kResource), {{}, [this] {
                                                       // rowBecameCurrent reports no changes, so the grid
                                                       // change is added here for the new name.
                                                       const ProjectChanges changes = rowBecameCurrent();
                                                       if (m_hooks.publish)
                                                         m_hooks.publish(changes | ProjectChange::ResourceGrid);
                                                     }});
}

ProjectChanges ResourcePlanModel::add(const StepKey& minor) {
  const store::RecNo recno = addPlanResource(m_tables, minor);
  // The grid moves to the new row before the focus request, so that the focused cell belongs to
  // it.
  m_grid.go(recno);
  if (m_hooks.request) m_hooks.request(ProjectRequest::FocusPlanResource);
  return ProjectChange::ResourceGrid;
}

ProjectChanges ResourcePlanModel::remove() {
  if (m_grid.eof()) return {};
  if (deletePlanResource(m_tables, m_grid.recno(), m_prompts) != DeleteOutcome::Deleted) return {};
  // The grid still stands on the deleted record, so it steps to the next row, or to the last one
  // when none follows.
  m_grid.skip(1);
  if (m_grid.eof()) m_grid.goBottom();
  return kPlanChanged;
}

ProjectChanges ResourcePlanModel::rowBecameCurrent() {
  if (m_grid.eof()) return {};
  planRowBecameCurrent(m_tables, m_grid.recno());
  return {};
}

}  // namespace zentavo::core
