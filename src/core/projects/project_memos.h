// The memo model of the project document: dated notes on a minor step,
// each with a done box, in `mpjt` under a cursor of its own (`pjmemos`), so
// that its scopes never narrow the schedule window's list; that window hears
// the document's changes instead. A memo's date counts as activity of its minor step, so adding
// one widens the actual periods and changing or deleting one makes them again.
//
// Scopes: 1 every memo of every project (the start), 2 the project's, 3 the
// current minor step's major step's, 4 the minor step's. Only scope 4 edits
// dates and deletes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "core/forms/changes.h"
#include "core/forms/edit_protocol.h"
#include "core/lookup/pick_target.h"
#include "core/projects/project_changes.h"
#include "core/projects/project_rows.h"
#include "core/projects/project_steps.h"

namespace zentavo::core {

enum class MemoScope { All = 1, Project = 2, Major = 3, Minor = 4 };

// The memo grid's cursor.
inline constexpr std::string_view kProjectMemoAlias = "pjmemos";

namespace memo_cell {
inline constexpr std::string_view kDate = "memo.ymd";
}

class MemoModel {
 public:
  // Registers the date cell in `edits`; opens the memo grid's cursor on `mpjt`.
  MemoModel(store::Workspace& ws, const std::filesystem::path& programDir, EditProtocol& edits, Prompts prompts,
            ProjectHooks hooks);

  using Place = ProjectPlace;
  // Sets the place; the memos of the scope are listed again.
  ProjectChanges setPlace(Place place);

  store::Cursor& grid() { return *m_grid; }
  MemoScope scope() const { return m_scope; }
  ProjectChanges setScope(MemoScope scope);
  // "전체", then the project's, the major step's and the minor step's names
  // ("Project", "Process1", "Process2" while there is none).
  std::string scopeCaption(MemoScope scope) const;
  std::vector<std::string> scopeCaptions() const;  // of every scope, in order
  bool dateEditable() const { return m_scope == MemoScope::Minor; }
  bool deleteShown() const { return m_scope == MemoScope::Minor; }

  ProjectChanges add();     // "추가" (step tabs)
  ProjectChanges remove();  // "삭제" (scope 4)
  // The note copied from a memo found by the memo search into a new memo.
  ProjectChanges addWithNote(std::string_view note);

  // The window closes: the list shows every memo again.
  void release();

  const std::string& workDate() const { return m_place.workDate; }

 private:
  void limit();

  ProjectTables m_tables;
  store::Cursor* m_grid = nullptr;
  Prompts m_prompts;
  Place m_place;
  MemoScope m_scope = MemoScope::All;
  ProjectHooks m_hooks;
};

}  // namespace zentavo::core
