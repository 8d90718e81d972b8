/*
 * Keeps one cursor on the daily-work table and runs both its cell edits and its commands. An edit
 * has two halves: a snapshot of the record before typing, then a handler that passes the record
 * number and old values to the rules object and publishes the resulting changes through a hook.
 * Commands return their changes to the caller instead and use the hooks only to ask for focus or a
 * lookup. Project, step and scope together decide which rows the cursor lists, so code that alters
 * one of them has to call limit() again.
 */
#include "core/projects/daily_work_model.h"

#include "core/forms/messages.h"
#include "core/projects/cell_snapshot.h"
#include "core/projects/project_rows.h"
#include "core/schema/schema.h"
#include "core/shell/blank_trim.h"
#include "store/expr/condition.h"
#include "store/expr/expression.h"

namespace zentavo::core {


DailyWorkModel::DailyWorkModel(store::Workspace& ws, const std::filesystem::path& dir, EditProtocol& edits,
                               Prompts prompts, ProjectHooks hooks)
    : m_rules(ws, dir), m_edits(edits), m_prompts(std::move(prompts)), m_hooks(std::move(hooks)) {
  m_grid = &ws.use(schemaTable("wdpjt").path(dir), "wdpjt");
  if (m_grid->order() != "wdpjt") m_grid->setOrder("wdpjt");
  limit();

  // The handlers registered from here on capture `this`, so the model must stay at its address for
  // as long as `edits` may call them.
  addCell(work_cell::kDate, [this](store::RecNo recno, const WorkBefore& before) -> ProjectChanges {
    std::optional<std::string> date = m_rules.dateTyped(recno, before);
    if (!date) return ProjectChange::WorkGrid;
    // add() and addFromResource() pass this date to the rules, so the next record added takes over
    // the date typed last.
    m_place.workDate = *date;
    if (m_hooks.workDateSet) m_hooks.workDateSet(*date);
    return {ProjectChange::WorkGrid, ProjectChange::WorkDate, ProjectChange::StepGrid, ProjectChange::StepSummary,
            ProjectChange::Chart};
  });
  addCell(work_cell::kResource, [this](store::RecNo recno, const WorkBefore& before) -> ProjectChanges {
    m_rules.resourceTyped(recno, before);
    return {ProjectChange::WorkGrid, ProjectChange::ResourceGrid, ProjectChange::ResourceSummary};
  });
  // A quantity, unit price or amount moves the actual amounts of the step, its
  // resources and the chart's figures.
  auto amounts = [this](void (DailyWork::*handle)(store::RecNo, const WorkBefore&)) {
    // `handle` is captured by value because the returned handler runs long after this call has
    // ended.
    return [this, handle](store::RecNo recno, const WorkBefore& before) -> ProjectChanges {
      (m_rules.*handle)(recno, before);
      return {ProjectChange::WorkGrid, ProjectChange::ResourceGrid, ProjectChange::ResourceSummary,
              ProjectChange::StepGrid, ProjectChange::StepSummary, ProjectChange::Chart};
    };
  };
  addCell(work_cell::kQuantity, amounts(&DailyWork::quantityTyped));
  addCell(work_cell::kUnitPrice, amounts(&DailyWork::unitPriceTyped));
  addCell(work_cell::kAmount, amounts(&DailyWork::amountTyped));
}

namespace {
// A record as its cell found it: which one, and its values before the typing.
struct WorkSnapshot {
  store::RecNo recno;
  WorkBefore before;
};
}  // namespace

void DailyWorkModel::addCell(std::string_view name,
                             std::function<ProjectChanges(store::RecNo, const WorkBefore&)> handle) {
  m_edits.addCell(std::string(name),
                  snapshotCell<WorkSnapshot>(
                      [this]() -> std::optional<WorkSnapshot> {
                        // At end of file there is no record to snapshot; the second lambda has the
                        // matching null test.
                        if (m_grid->eof()) return std::nullopt;
                        m_grid->refresh();
                        return WorkSnapshot{m_grid->recno(), readWorkBefore(*m_grid)};
                      },
                      [this, handle = std::move(handle)](const WorkSnapshot* old) {
                        // The record is the one that had the focus, wherever the grid moved since.
                        if (!old) return;
                        const ProjectChanges changes = handle(old->recno, old->before);
                        // The reread comes before publish, so listeners that redraw on the changes
                        // find the cursor already up to date.
                        if (!m_grid->eof()) m_grid->refresh();
                        if (m_hooks.publish) m_hooks.publish(changes);
                      }));
}

void DailyWorkModel::limit() {
  const std::string major = m_place.minor ? m_place.minor->process1 : std::string();
  const std::string minor = m_place.minor ? m_place.minor->process2.value_or("") : std::string();
  // The names are passed in full whatever the scope: with step A.B and the Major scope, "A", "B"
  // and StepReach::Major go out, and the reach alone tells how far the rows extend.
  const StepReach reach = m_scope == WorkScope::Minor   ? StepReach::Minor
                          : m_scope == WorkScope::Major ? StepReach::Major
                                                        : StepReach::Project;
  scopeToStep(*m_grid, m_place.pname, major, minor, reach, "wdpjt");
}

ProjectChanges DailyWorkModel::setPlace(Place place) {
  // Only the project and step names count as a move; going from no step to some step does too,
  // since nullopt differs from any pair. A place that differs just in its work date is stored
  // below but leaves the rows alone and reports no change.
  const bool moved = place.pname != m_place.pname ||
                     (place.minor ? std::optional(std::pair(place.minor->process1, place.minor->process2)) : std::nullopt) !=
                         (m_place.minor ? std::optional(std::pair(m_place.minor->process1, m_place.minor->process2))
                                        : std::nullopt);
  m_place = std::move(place);
  if (!moved) return {};
  limit();
  return ProjectChange::WorkGrid;
}

ProjectChanges DailyWorkModel::setScope(WorkScope scope) {
  m_scope = scope;
  limit();
  ask(ProjectRequest::FocusWorkGrid);
  return ProjectChange::WorkGrid;
}

// Without a minor step the placeholders "Process1" and "Process2" are shown. A step whose process2
// is unset gives an empty caption, not the placeholder.
std::string DailyWorkModel::scopeCaption(WorkScope scope) const {
  switch (scope) {
    case WorkScope::Project:
      return message::common::kAll;
    case WorkScope::Major:
      return m_place.minor ? m_place.minor->process1 : "Process1";
    case WorkScope::Minor:
      break;
  }
  return m_place.minor ? m_place.minor->process2.value_or("") : "Process2";
}

std::vector<std::string> DailyWorkModel::scopeCaptions() const {
  return {scopeCaption(WorkScope::Project), scopeCaption(WorkScope::Major), scopeCaption(WorkScope::Minor)};
}

// Without a minor step nothing is added and the result is empty, which findAndAdd() relies on. The
// new record is selected last, because listing the scope again may move the cursor.
ProjectChanges DailyWorkModel::add() {
  if (!m_place.minor) return {};
  const store::RecNo recno = m_rules.add(*m_place.minor, m_place.workDate);
  ProjectChanges changes = setScope(WorkScope::Minor);
  m_grid->go(recno);
  return changes | ProjectChanges{ProjectChange::ResourceGrid, ProjectChange::StepGrid, ProjectChange::StepSummary,
                               ProjectChange::Chart};
}

// Unlike add(), this keeps the current scope and only lists its rows again.
ProjectChanges DailyWorkModel::addFromResource(std::string_view utility) {
  if (!m_place.minor) return {};
  const store::RecNo recno = m_rules.add(*m_place.minor, m_place.workDate, utility);
  limit();
  m_grid->go(recno);
  // The new record can lie outside what the cursor lists; the first row is then taken so that the
  // cursor does not rest on a hidden record.
  if (m_grid->eof() || !m_grid->visible()) m_grid->goTop();
  ask(ProjectRequest::FocusWorkGrid);
  return {ProjectChange::WorkGrid, ProjectChange::StepGrid, ProjectChange::StepSummary, ProjectChange::Chart};
}

ProjectChanges DailyWorkModel::findAndAdd() {
  ProjectChanges changes = add();
  // Empty changes mean that no record was added, and the lookup would then work on whichever
  // record was current before.
  if (changes) ask(ProjectRequest::OpenWorkLookup);
  return changes;
}

ProjectChanges DailyWorkModel::remove() {
  if (!editable() || m_grid->eof()) return {};
  const store::RecNo recno = m_grid->recno();
  if (m_rules.remove(recno, m_prompts) != DeleteOutcome::Deleted) return {};
  m_grid->skip(1);
  // Deleting the last listed row makes the skip run off the end, so the cursor is brought back to
  // the bottom row.
  if (m_grid->eof()) m_grid->goBottom();
  ask(ProjectRequest::FocusWorkGrid);
  return {ProjectChange::WorkGrid, ProjectChange::ResourceGrid, ProjectChange::ResourceSummary,
          ProjectChange::StepGrid, ProjectChange::StepSummary, ProjectChange::Chart};
}

void DailyWorkModel::ask(ProjectRequest request) {
  // Hooks are optional, and calling an empty std::function would throw.
  if (m_hooks.request) m_hooks.request(request);
}

std::string DailyWorkModel::addFromResourceTooltip(std::string_view utility) {
  return message::fill(message::projects::kAddResourceWorkTip, {trimBlanks(utility)});
}

PickCell DailyWorkModel::pickCell(std::string_view mode) {
  // Outside the minor scope, or with no current record, the row is null while the cell names are
  // still filled in. An unknown mode gives a default PickCell.
  store::Cursor* row = editable() && !m_grid->eof() ? m_grid : nullptr;
  if (mode == "owpt4") return {row, std::string(work_cell::kResource), "utility"};
  if (mode == "owpt4.qtty") return {row, std::string(work_cell::kQuantity), "qtty"};
  if (mode == "owpt4.price") return {row, std::string(work_cell::kAmount), "price"};
  return {};
}

}  // namespace zentavo::core
