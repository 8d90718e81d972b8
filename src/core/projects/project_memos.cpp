/*
 * Adds, re-dates, deletes and lists the dated memos of a project's minor steps, and brings the
 * steps' actual periods along. Two cursors run on the same table: m_grid shows the list and
 * carries the scope, while m_tables.memos reaches a row by record number whatever the grid shows.
 * Adding, deleting and re-dating go through enterMemo, which takes the project lock, checks the
 * step and opens the change set, so that memo and periods land together at commit(). The results
 * tell the windows what to draw again.
 */
#include "core/projects/project_memos.h"

#include "core/forms/messages.h"
#include "core/projects/cell_snapshot.h"
#include "core/projects/project_lock.h"
#include "core/schema/schema.h"
#include "core/shell/blank_trim.h"
#include "store/date_text.h"
#include "store/expr/condition.h"
#include "store/expr/expression.h"

namespace zentavo::core {

namespace {

constexpr std::string_view kTitle = "Zentavo";

StepKey keyOf(store::Cursor& memo) {
  return {memo.trimmed("pname"), memo.trimmed("process1"), memo.trimmed("process2")};
}

// The project lock and change set of a memo entry into the step; refuses
// (StepGone) when another user renamed or deleted the step meanwhile.
ProjectWrite enterMemo(ProjectTables& tables, const StepKey& step, std::string operation) {
  // The lock comes before the look at the steps: taken after it, another user could rename the
  // step between the check and the write. A throw below gives the lock back through its
  // destructor.
  ProjectLock lock = lockProject(tables.header, step.pname);
  bool there = false;
  forEachProjectRow(tables.minors, projectKey(tables.minors, step.pname), [&](store::DbfTable& t, store::RecordView r) {
    there = there || (trimBlanks(t.text(r, t.requireField("process1"))) == step.process1 &&
                      trimBlanks(t.text(r, t.requireField("process2"))) == step.process2.value_or(""));
  });
  if (lock.header() == 0 || !there) throw StepGone(step.process1, step.process2.value_or(""));
  return ProjectWrite(std::move(lock), std::move(operation));
}

}  // namespace

namespace {
// The date cell as it was before the edit; the record number finds the row again even if the grid
// has moved on.
struct MemoSnapshot {
  store::RecNo recno;
  std::string ymd;
};
}  // namespace

MemoModel::MemoModel(store::Workspace& ws, const std::filesystem::path& dir, EditProtocol& edits, Prompts prompts,
                     ProjectHooks hooks)
    : m_tables(ws, dir), m_prompts(std::move(prompts)), m_hooks(std::move(hooks)) {
  m_grid = &ws.use(schemaTable("mpjt").path(dir), kProjectMemoAlias);
  if (m_grid->order() != "mpjt") m_grid->setOrder("mpjt");
  limit();
  edits.addCell(std::string(memo_cell::kDate),
                snapshotCell<MemoSnapshot>(
                    [this]() -> std::optional<MemoSnapshot> {
                      if (m_grid->eof()) return std::nullopt;
                      m_grid->refresh();
                      return MemoSnapshot{m_grid->recno(), m_grid->text("ymd")};
                    },
                    [this](const MemoSnapshot* old) {
                      if (!old) return;
                      store::Cursor& memo = m_tables.memos;
                      memo.go(old->recno);
                      if (memo.eof()) return;
                      // The row already holds the typed text here, so a text that is no valid date
                      // is undone by writing the old one back, and no period changes.
                      const std::string typed = memo.text("ymd");
                      ProjectChanges changes = ProjectChange::MemoGrid;
                      if (!store::isValidDate(typed)) {
                        memo.setText("ymd", old->ymd);
                      } else {
                        // The date goes back and is written again inside the set, with the periods it moves.
                        const StepKey key = keyOf(memo);
                        const store::RecNo n = memo.recno();
                        // When 2024.03.05 is changed to 2024.03.09, the row shows 03.05 again
                        // until the set is open. If enterMemo throws or the set is undone, the old
                        // date is what stays.
                        if (typed != old->ymd) memo.setText("ymd", old->ymd);
                        ProjectWrite w = enterMemo(m_tables, key, "메모 날짜");
                        memo.go(n);
                        memo.setText("ymd", typed);
                        m_place.workDate = typed;
                        // The periods are made anew, not widened: if 03.05 was the step's first
                        // activity, its start must move in to 03.09, which widening cannot do.
                        afterad(m_tables, key);
                        w.commit();
                        if (m_hooks.workDateSet) m_hooks.workDateSet(typed);
                        changes |= {ProjectChange::WorkDate, ProjectChange::StepGrid, ProjectChange::StepSummary,
                                    ProjectChange::Chart};
                      }
                      if (!m_grid->eof()) m_grid->refresh();
                      if (m_hooks.publish) m_hooks.publish(changes);
                    }));
}

void MemoModel::limit() {
  if (m_scope == MemoScope::All) {
    // A scope key left by a narrower scope has to go too, so the order is set again even when it
    // is already mpjt.
    if (!m_grid->scope().empty() || m_grid->order() != "mpjt") m_grid->setOrder("mpjt");
    m_grid->setFilter("");
    m_grid->goTop();
    return;
  }
  // Without a minor step both names are empty and the two step scopes look for blank names;
  // without a project scopeToStep lists nothing.
  const std::string major = m_place.minor ? m_place.minor->process1 : std::string();
  const std::string minor = m_place.minor ? m_place.minor->process2.value_or("") : std::string();
  const StepReach reach = m_scope == MemoScope::Minor   ? StepReach::Minor
                          : m_scope == MemoScope::Major ? StepReach::Major
                                                        : StepReach::Project;
  scopeToStep(*m_grid, m_place.pname, major, minor, reach, "mpjt");
}

ProjectChanges MemoModel::setPlace(Place place) {
  // The work date is left out of the comparison: it is stored below but moves no row in or out of
  // the list. Presence is compared first, so the steps are read only when both places have one.
  const bool same = place.pname == m_place.pname &&
                    place.minor.has_value() == m_place.minor.has_value() &&
                    (!place.minor || (place.minor->process1 == m_place.minor->process1 &&
                                      place.minor->process2 == m_place.minor->process2));
  m_place = std::move(place);
  if (same) return {};
  // Every memo of every project does not depend on the place; the captions do.
  if (m_scope != MemoScope::All) limit();
  return ProjectChange::MemoGrid;
}

ProjectChanges MemoModel::setScope(MemoScope scope) {
  m_scope = scope;
  limit();
  if (m_hooks.request) m_hooks.request(ProjectRequest::FocusMemoGrid);
  return ProjectChange::MemoGrid;
}

std::string MemoModel::scopeCaption(MemoScope scope) const {
  switch (scope) {
    case MemoScope::All:
      return message::common::kAll;
    case MemoScope::Project:
      return m_place.pname.empty() ? "Project" : m_place.pname;
    case MemoScope::Major:
      return m_place.minor ? m_place.minor->process1 : "Process1";
    case MemoScope::Minor:
      break;
  }
  // A minor step whose process2 is absent gives an empty caption; the word Process2 stands only
  // where there is no minor step.
  return m_place.minor ? m_place.minor->process2.value_or("") : "Process2";
}

std::vector<std::string> MemoModel::scopeCaptions() const {
  return {scopeCaption(MemoScope::All), scopeCaption(MemoScope::Project), scopeCaption(MemoScope::Major),
          scopeCaption(MemoScope::Minor)};
}

ProjectChanges MemoModel::add() { return addWithNote(""); }

ProjectChanges MemoModel::addWithNote(std::string_view note) {
  if (!m_place.minor) return {};
  const StepKey& step = *m_place.minor;
  ProjectWrite w = enterMemo(m_tables, step, "메모 추가");
  const store::RecNo recno = m_tables.memos.appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("ymd"), m_place.workDate);
    t.setText(r, t.requireField("pname"), step.pname);
    t.setText(r, t.requireField("process1"), step.process1);
    t.setText(r, t.requireField("process2"), step.process2.value_or(""));
    t.setText(r, t.requireField("note"), note);
  });
  // One more date can only extend the period, so widening is enough here.
  widenActual(m_tables, step, m_place.workDate);
  w.commit();
  // limit() goes to the first row, so the grid moves to the new memo only afterwards.
  ProjectChanges changes = setScope(MemoScope::Minor);
  m_grid->go(recno);
  return changes | ProjectChanges{ProjectChange::StepGrid, ProjectChange::StepSummary, ProjectChange::Chart};
}

ProjectChanges MemoModel::remove() {
  if (!deleteShown() || m_grid->eof()) return {};
  const store::RecNo recno = m_grid->recno();
  store::Cursor& memo = m_tables.memos;
  memo.go(recno);
  const StepKey key = keyOf(memo);
  // The question comes before the lock, so nobody waits on an open dialog; enterMemo then checks
  // that the step is still there.
  if (!m_prompts.ask(message::fill(message::common::kDeleteItemQuestion,
                                   {memo.text("ymd") + key.process1 + "." + key.process2.value_or("")}),
                     std::string(kTitle)))
    return {};
  ProjectWrite w = enterMemo(m_tables, key, "메모 삭제");
  memo.go(recno);
  memo.markDeleted();
  // The deletion mark has to come first, or the memo would still count in the periods.
  afterad(m_tables, key);
  w.commit();
  // The grid still stands on the deleted row: it moves to the next one, or to the last when there
  // is none.
  m_grid->skip(1);
  if (m_grid->eof()) m_grid->goBottom();
  if (m_hooks.request) m_hooks.request(ProjectRequest::FocusMemoGrid);
  return {ProjectChange::MemoGrid, ProjectChange::StepGrid, ProjectChange::StepSummary, ProjectChange::Chart};
}

void MemoModel::release() {
  m_scope = MemoScope::All;
  limit();
}

}  // namespace zentavo::core
