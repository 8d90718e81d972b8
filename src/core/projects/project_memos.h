// The memo panel of the working project window: dated notes on a minor step,
// each with a done box, over the shared `mpjt` cursor that the schedule window
// lists as well. A memo's date counts as activity of its minor step, so adding
// one widens the actual periods and changing or deleting one makes them again.
//
// Scopes: 1 every memo of every project (the start), 2 the project's, 3 the
// current minor step's major step's, 4 the minor step's. Only scope 4 edits
// dates and deletes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/forms/changes.h"
#include "core/forms/edit_protocol.h"
#include "core/lookup/pick_target.h"
#include "core/projects/project_rows.h"
#include "core/projects/project_steps.h"

namespace zentavo::core {

enum class MemoChange {
  MemoGrid,   // the memo grid's rows, scope, date editability and "삭제"
  StepGrid,   // actual periods of the steps
  StepSummary,
  Chart,
  WorkDate,   // the work date was set from a memo (workDate() has it)
  FocusMemoGrid,
};
using MemoChanges = Changes<MemoChange>;

enum class MemoScope { All = 1, Project = 2, Major = 3, Minor = 4 };

namespace memo_cell {
inline constexpr std::string_view kDate = "memo.ymd";
}

class MemoPanel {
 public:
  // Registers the date cell in `edits`; opens the shared `mpjt` cursor (tag `mpjt`).
  MemoPanel(store::Workspace& ws, const std::filesystem::path& programDir, EditProtocol& edits, Prompts prompts);

  // The window's project, the minor step a step tab shows (none on the
  // overview tab) and the work date. The memos of the scope are listed again.
  struct Place {
    std::string pname;
    std::optional<StepKey> minor;
    std::string workDate;
  };
  MemoChanges setPlace(Place place);

  store::Cursor& grid() { return *m_grid; }
  MemoScope scope() const { return m_scope; }
  MemoChanges setScope(MemoScope scope);
  // "전체", then the project's, the major step's and the minor step's names
  // ("Project", "Process1", "Process2" while there is none).
  std::string scopeCaption(MemoScope scope) const;
  bool dateEditable() const { return m_scope == MemoScope::Minor; }
  bool deleteShown() const { return m_scope == MemoScope::Minor; }

  MemoChanges add();     // "추가" (step tabs)
  MemoChanges remove();  // "삭제" (scope 4)
  // The note copied from a memo found by the memo search into a new memo.
  MemoChanges addWithNote(std::string_view note);

  // The window closes: the list shows every memo again, for the schedule window.
  void release();

  const std::string& workDate() const { return m_place.workDate; }
  MemoChanges takeChanges();

 private:
  void limit();

  ProjectTables m_tables;
  store::Cursor* m_grid = nullptr;
  Prompts m_prompts;
  Place m_place;
  MemoScope m_scope = MemoScope::All;
  MemoChanges m_pending;
};

}  // namespace zentavo::core
