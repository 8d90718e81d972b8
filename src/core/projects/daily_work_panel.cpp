/*
 * Joins the grid of work records to the rules of DailyWork. Each cell is registered with the edit
 * protocol as a pair: one function remembers the row's values as text, the other turns them back
 * into a WorkBefore and runs the rule. Cell handlers collect the parts to redraw in m_pending
 * until takeChanges() is called, while the commands return theirs directly. Place and scope decide
 * the grid's filter through limit(), which also moves to the first row, so a command that wants
 * another row current must go there afterwards.
 */
#include "core/projects/daily_work_panel.h"

#include <cstdio>

#include "core/data/schema.h"
#include "core/shell/blank_trim.h"
#include "store/expr/expression.h"
#include "store/expr/condition.h"

namespace zentavo::core {

namespace {

// 17 significant digits bring back the same double, so the rules' exact comparison with the old
// value still finds an untouched cell unchanged.
std::string numberText(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

double numberOf(const RememberedValues& values, const char* name) {
  auto it = values.find(name);
  // A missing name gives 0; for the record number that means no row had the focus.
  return it == values.end() ? 0 : std::strtod(it->second.c_str(), nullptr);
}

std::string textOf(const RememberedValues& values, const char* name) {
  auto it = values.find(name);
  return it == values.end() ? std::string() : it->second;
}

}  // namespace

DailyWorkPanel::DailyWorkPanel(store::Workspace& ws, const std::filesystem::path& dir, EditProtocol& edits,
                               Prompts prompts)
    : m_rules(ws, dir), m_edits(edits), m_prompts(std::move(prompts)) {
  m_grid = &ws.use(schemaTable("wdpjt").path(dir), "wdpjt");
  if (m_grid->order() != "wdpjt") m_grid->setOrder("wdpjt");
  limit();

  addCell(work_cell::kDate, [this](store::RecNo recno, const WorkBefore& before) {
    if (std::optional<std::string> date = m_rules.dateTyped(recno, before)) {
      // The accepted date becomes the work date of the next record added. A refused one only
      // redraws the grid, which then shows the date put back.
      m_place.workDate = *date;
      m_pending |= {WorkChange::WorkDate, WorkChange::StepGrid, WorkChange::StepSummary, WorkChange::Chart};
    }
    m_pending |= WorkChange::WorkGrid;
  });
  addCell(work_cell::kResource, [this](store::RecNo recno, const WorkBefore& before) {
    m_rules.resourceTyped(recno, before);
    m_pending |= {WorkChange::WorkGrid, WorkChange::ResourceGrid, WorkChange::ResourceSummary};
  });
  // One handler maker for the three number cells: a change in each can reach the amounts of the
  // resource rows and of the steps, so they redraw the same parts.
  auto amounts = [this](void (DailyWork::*handle)(store::RecNo, const WorkBefore&)) {
    return [this, handle](store::RecNo recno, const WorkBefore& before) {
      (m_rules.*handle)(recno, before);
      m_pending |= {WorkChange::WorkGrid, WorkChange::ResourceGrid, WorkChange::ResourceSummary,
                    WorkChange::StepGrid, WorkChange::StepSummary};
    };
  };
  addCell(work_cell::kQuantity, amounts(&DailyWork::quantityTyped));
  addCell(work_cell::kUnitPrice, amounts(&DailyWork::unitPriceTyped));
  addCell(work_cell::kAmount, amounts(&DailyWork::amountTyped));
}

void DailyWorkPanel::addCell(std::string_view name, std::function<void(store::RecNo, const WorkBefore&)> handle) {
  m_edits.addCell(std::string(name),
                  {[this]() -> RememberedValues {
                     if (m_grid->eof()) return {};
                     // Reread before remembering: roll-ups add new minus old, so stale old values
                     // would leave the totals off by the difference.
                     m_grid->refresh();
                     const WorkBefore b = readWorkBefore(*m_grid);
                     return {{"recno", std::to_string(m_grid->recno())},
                             {"ymd", b.ymd},
                             {"utility", b.utility},
                             {"qtty", numberText(b.qtty)},
                             {"uprice", numberText(b.uprice)},
                             {"price", numberText(b.price)}};
                   },
                   [this, handle = std::move(handle)](const RememberedValues& old) {
                     // The record is the one that had the focus, wherever the grid moved since.
                     const auto recno = static_cast<store::RecNo>(numberOf(old, "recno"));
                     if (recno == 0) return;
                     const WorkBefore before{textOf(old, "ymd"), textOf(old, "utility"), numberOf(old, "qtty"),
                                             numberOf(old, "uprice"), numberOf(old, "price")};
                     handle(recno, before);
                     if (!m_grid->eof()) m_grid->refresh();
                   }});
}

WorkChanges DailyWorkPanel::takeChanges() {
  WorkChanges c = m_pending;
  // Cleared on handing out, so a change is reported once.
  m_pending = {};
  return c;
}

void DailyWorkPanel::limit() {
  store::ConditionBuilder b(m_grid->dbf().codec());
  if (m_place.pname.empty()) {
    // Without a project the filter is constant false, which leaves the grid empty instead of
    // showing the records of all projects.
    m_grid->setFilter(*store::expr::literal(store::Value::logical(false)));
    m_grid->goTop();
    return;
  }
  store::Condition cond = b.codeEquals("pname", m_place.pname);
  // Each narrower scope adds a condition: Major tests project and major step, Minor the minor step
  // as well.
  if (m_scope != WorkScope::Project) {
    const std::string major = m_place.minor ? m_place.minor->process1 : std::string();
    cond = cond && b.codeEquals("process1", major);
  }
  if (m_scope == WorkScope::Minor) {
    const std::string minor = m_place.minor ? m_place.minor->process2.value_or("") : std::string();
    cond = cond && b.codeEquals("process2", minor);
  }
  m_grid->setFilter(*cond.tree());
  m_grid->goTop();
}

WorkChanges DailyWorkPanel::setPlace(Place place) {
  const bool moved = place.pname != m_place.pname ||
                     (place.minor ? std::optional(std::pair(place.minor->process1, place.minor->process2)) : std::nullopt) !=
                         (m_place.minor ? std::optional(std::pair(m_place.minor->process1, m_place.minor->process2))
                                        : std::nullopt);
  m_place = std::move(place);
  // A new work date alone is stored above but leaves the filter and the current row as they are.
  if (!moved) return {};
  limit();
  return WorkChange::WorkGrid;
}

WorkChanges DailyWorkPanel::setScope(WorkScope scope) {
  m_scope = scope;
  limit();
  return {WorkChange::WorkGrid, WorkChange::FocusWorkGrid};
}

std::string DailyWorkPanel::scopeCaption(WorkScope scope) const {
  switch (scope) {
    case WorkScope::Project:
      return "전체";
    case WorkScope::Major:
      return m_place.minor ? m_place.minor->process1 : "Process1";
    case WorkScope::Minor:
      break;
  }
  return m_place.minor ? m_place.minor->process2.value_or("") : "Process2";
}

WorkChanges DailyWorkPanel::add() {
  if (!m_place.minor) return {};
  const store::RecNo recno = m_rules.add(*m_place.minor, m_place.workDate);
  WorkChanges changes = setScope(WorkScope::Minor);
  // The scope is narrowed to the record's own minor step first; since that moves to the top, the
  // new record is made current only afterwards.
  m_grid->go(recno);
  return changes | WorkChanges{WorkChange::ResourceGrid, WorkChange::StepGrid, WorkChange::StepSummary,
                               WorkChange::Chart};
}

WorkChanges DailyWorkPanel::addFromResource(std::string_view utility) {
  if (!m_place.minor) return {};
  const store::RecNo recno = m_rules.add(*m_place.minor, m_place.workDate, utility);
  limit();
  m_grid->go(recno);
  // The scope stays as chosen here; if the new record does not show under it, the first row
  // becomes current.
  if (m_grid->eof() || !m_grid->visible()) m_grid->goTop();
  return {WorkChange::WorkGrid, WorkChange::FocusWorkGrid, WorkChange::StepGrid, WorkChange::StepSummary,
          WorkChange::Chart};
}

WorkChanges DailyWorkPanel::findAndAdd() {
  WorkChanges changes = add();
  // add() returns nothing without a minor step, and then the lookup stays closed.
  if (changes) changes |= WorkChange::OpenLookup;
  return changes;
}

WorkChanges DailyWorkPanel::remove() {
  if (!editable() || m_grid->eof()) return {};
  const store::RecNo recno = m_grid->recno();
  if (m_rules.remove(recno, m_prompts) != DeleteOutcome::Deleted) return {};
  // The next record becomes current, or the last one when the deleted row was at the end.
  m_grid->skip(1);
  if (m_grid->eof()) m_grid->goBottom();
  return {WorkChange::WorkGrid,  WorkChange::FocusWorkGrid, WorkChange::ResourceGrid, WorkChange::ResourceSummary,
          WorkChange::StepGrid,  WorkChange::StepSummary,   WorkChange::Chart};
}

std::string DailyWorkPanel::addFromResourceTooltip(std::string_view utility) {
  return trimBlanks(utility) + " 항목 작업을 아래에 추가합니다.";
}

PickCell DailyWorkPanel::pickCell(std::string_view mode) {
  // No row is offered when the panel is not editable or has no current record; a known mode still
  // gives its cell and field.
  store::Cursor* row = editable() && !m_grid->eof() ? m_grid : nullptr;
  if (mode == "owpt4") return {row, std::string(work_cell::kResource), "utility"};
  if (mode == "owpt4.qtty") return {row, std::string(work_cell::kQuantity), "qtty"};
  if (mode == "owpt4.price") return {row, std::string(work_cell::kAmount), "price"};
  return {};
}

}  // namespace zentavo::core
