#include "core/projects/project_memos.h"

#include "core/data/schema.h"
#include "core/shell/blank_trim.h"
#include "core/projects/project_lock.h"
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

MemoPanel::MemoPanel(store::Workspace& ws, const std::filesystem::path& dir, EditProtocol& edits, Prompts prompts)
    : m_tables(ws, dir), m_prompts(std::move(prompts)) {
  m_grid = &ws.use(schemaTable("mpjt").path(dir), "mpjt");
  if (m_grid->order() != "mpjt") m_grid->setOrder("mpjt");
  limit();
  edits.addCell(std::string(memo_cell::kDate),
                {[this]() -> RememberedValues {
                   if (m_grid->eof()) return {};
                   m_grid->refresh();
                   return {{"recno", std::to_string(m_grid->recno())}, {"ymd", m_grid->text("ymd")}};
                 },
                 [this](const RememberedValues& old) {
                   auto recno = old.find("recno");
                   if (recno == old.end()) return;
                   store::Cursor& memo = m_tables.memos;
                   memo.go(static_cast<store::RecNo>(std::stoul(recno->second)));
                   if (memo.eof()) return;
                   const std::string typed = memo.text("ymd");
                   m_pending |= MemoChange::MemoGrid;
                   if (!store::isValidDate(typed)) {
                     memo.setText("ymd", old.at("ymd"));
                   } else {
                     // The date goes back and is written again inside the set, with the periods it moves.
                     const StepKey key = keyOf(memo);
                     const store::RecNo n = memo.recno();
                     if (typed != old.at("ymd")) memo.setText("ymd", old.at("ymd"));
                     ProjectWrite w = enterMemo(m_tables, key, "메모 날짜");
                     memo.go(n);
                     memo.setText("ymd", typed);
                     m_place.workDate = typed;
                     afterad(m_tables, key);
                     w.commit();
                     m_pending |= {MemoChange::WorkDate, MemoChange::StepGrid, MemoChange::StepSummary,
                                   MemoChange::Chart};
                   }
                   if (!m_grid->eof()) m_grid->refresh();
                 }});
}

MemoChanges MemoPanel::takeChanges() {
  MemoChanges c = m_pending;
  m_pending = {};
  return c;
}

void MemoPanel::limit() {
  if (m_scope == MemoScope::All) {
    m_grid->setFilter("");
    m_grid->goTop();
    return;
  }
  if (m_place.pname.empty()) {
    m_grid->setFilter(*store::expr::literal(store::Value::logical(false)));
    m_grid->goTop();
    return;
  }
  store::ConditionBuilder b(m_grid->dbf().codec());
  store::Condition cond = b.codeEquals("pname", m_place.pname);
  if (m_scope == MemoScope::Major || m_scope == MemoScope::Minor)
    cond = cond && b.codeEquals("process1", m_place.minor ? m_place.minor->process1 : std::string());
  if (m_scope == MemoScope::Minor)
    cond = cond && b.codeEquals("process2", m_place.minor ? m_place.minor->process2.value_or("") : std::string());
  m_grid->setFilter(*cond.tree());
  m_grid->goTop();
}

MemoChanges MemoPanel::setPlace(Place place) {
  const bool same = place.pname == m_place.pname &&
                    place.minor.has_value() == m_place.minor.has_value() &&
                    (!place.minor || (place.minor->process1 == m_place.minor->process1 &&
                                      place.minor->process2 == m_place.minor->process2));
  m_place = std::move(place);
  if (same) return {};
  // Every memo of every project does not depend on the place; the captions do.
  if (m_scope != MemoScope::All) limit();
  return MemoChange::MemoGrid;
}

MemoChanges MemoPanel::setScope(MemoScope scope) {
  m_scope = scope;
  limit();
  return {MemoChange::MemoGrid, MemoChange::FocusMemoGrid};
}

std::string MemoPanel::scopeCaption(MemoScope scope) const {
  switch (scope) {
    case MemoScope::All:
      return "전체";
    case MemoScope::Project:
      return m_place.pname.empty() ? "Project" : m_place.pname;
    case MemoScope::Major:
      return m_place.minor ? m_place.minor->process1 : "Process1";
    case MemoScope::Minor:
      break;
  }
  return m_place.minor ? m_place.minor->process2.value_or("") : "Process2";
}

MemoChanges MemoPanel::add() { return addWithNote(""); }

MemoChanges MemoPanel::addWithNote(std::string_view note) {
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
  widenActual(m_tables, step, m_place.workDate);
  w.commit();
  MemoChanges changes = setScope(MemoScope::Minor);
  m_grid->go(recno);
  return changes | MemoChanges{MemoChange::StepGrid, MemoChange::StepSummary, MemoChange::Chart};
}

MemoChanges MemoPanel::remove() {
  if (!deleteShown() || m_grid->eof()) return {};
  const store::RecNo recno = m_grid->recno();
  store::Cursor& memo = m_tables.memos;
  memo.go(recno);
  const StepKey key = keyOf(memo);
  if (!m_prompts.ask("(" + memo.text("ymd") + key.process1 + "." + key.process2.value_or("") + ") 항목을 삭제할까요?",
                     std::string(kTitle)))
    return {};
  ProjectWrite w = enterMemo(m_tables, key, "메모 삭제");
  memo.go(recno);
  memo.markDeleted();
  afterad(m_tables, key);
  w.commit();
  m_grid->skip(1);
  if (m_grid->eof()) m_grid->goBottom();
  return {MemoChange::MemoGrid, MemoChange::FocusMemoGrid, MemoChange::StepGrid, MemoChange::StepSummary,
          MemoChange::Chart};
}

void MemoPanel::release() {
  m_grid->setFilter("");
}

}  // namespace zentavo::core
