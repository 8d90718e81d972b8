// The step rules of a working project: adding and inserting steps with the
// renumbering that makes room, deleting a step, a number typed by hand, a
// rename carried into every row of the project that names the step, the plan
// period written by the period editor and carried up to the parents, and the
// actual periods that follow daily work records and memos.
//
// Steps are named by their keys: the project name, the major step name and,
// for a minor step, its name. Every function works through the rules' own
// cursors (ProjectTables) and leaves the grids' cursors alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/forms/messages.h"
#include "core/lookup/pick_target.h"
#include "core/projects/project_periods.h"
#include "core/projects/project_rows.h"

namespace zentavo::core {

inline constexpr std::string_view kStepHasActual = message::common::kHasActual;
inline constexpr std::string_view kCommonMinorStep = "공통";

struct StepKey {
  std::string pname;
  std::string process1;
  std::optional<std::string> process2;  // set for a minor step
  bool minor() const { return process2.has_value(); }
};

// Where the project window's step grids stand: its project, the minor step a
// step tab shows (none on the overview tab) and the work date.
struct ProjectPlace {
  std::string pname;
  std::optional<StepKey> minor;
  std::string workDate;
};

// Where a new step goes relative to the current one.
enum class StepPlace { After, Before };

// A new major step of the project: numbered 1 when `current` is nullopt (no
// step yet); otherwise after (o + 1) or at (o) the current step's number o,
// the steps and every minor step's `order1` from there on moved up by one.
// The new row has no name and no plan. Nullopt when the project already has
// 99 major steps (the numbers have two characters).
std::optional<store::RecNo> addMajorStep(ProjectTables& tables, std::string_view pname, std::optional<int> current,
                                         StepPlace place);
// A new minor step of a major step (given by its number and name), numbered as above
// among that major step's minor steps.
std::optional<store::RecNo> addMinorStep(ProjectTables& tables, std::string_view pname, std::string_view order1,
                                         std::string_view process1, std::optional<int> current, StepPlace place);

enum class DeleteOutcome { Cancelled, Refused, Deleted };

// Asks "(" name ") 항목을 삭제할까요?"; refuses a step whose actual period has a
// date (for a major step, also when one of its minor steps has); deletes a major step with its minor steps, or a minor step. The step's
// own resource rows go with it and their plan and actual values are taken out
// of the totals above, as are the step's amounts; the parents' plan periods are
// computed again from what remains.
DeleteOutcome deleteStep(ProjectTables& tables, const StepKey& step, const Prompts& prompts);

// Renaming: `row` is the step's record (in wpjt11 or wpjt12), already holding
// the typed name; `oldName` is the name it had. The name is trimmed; a blank
// name or one a sibling carries is refused with a message and the old name
// written back. Otherwise the name joins the catalogue (kind "process") unless
// a process name there begins with it, and every row of the project that names
// the old step (minor steps, resource rows, daily work records, memos; for a
// minor step only those of its major step) takes the new name. True when renamed.
bool renameStep(store::Workspace& ws, const std::filesystem::path& programDir, ProjectTables& tables,
                store::Cursor& row, bool minor, std::string_view oldName, const Prompts& prompts);

// The same for a name handed over rather than typed into `row` first: the name
// is written into the step's row inside the rename's change set.
bool renameStepTo(store::Workspace& ws, const std::filesystem::path& programDir, ProjectTables& tables,
                  store::Cursor& row, bool minor, std::string_view typedName, const Prompts& prompts);

// A number typed by hand: stored right-aligned in two characters; nothing else
// is renumbered. False (the old number written back) when it is not 1 to 99.
bool renumberStep(store::Cursor& row, bool minor, std::string_view typed, std::string_view oldNumber);

// The plan period editor's writes: both dates at once, or one of them.
void writePlanPeriod(store::Cursor& row, const Period& period);

// Carries a step's plan period up: a minor step widens its major step, and the
// major step the project. Returns the period the step summary shows (the major
// step's for a minor step, the project's for a major step).
Period carryPlanUp(ProjectTables& tables, const StepKey& step);

// A dated record or memo of a minor step: widens its actual period by the date
// and, when that changed it, its major step's and the project's. True when
// anything changed.
bool widenActual(ProjectTables& tables, const StepKey& minor, std::string_view date);

// `afterad`: a record's or memo's date changed, or one was deleted. The minor
// step's actual period is made again from its records and memos, its major
// step's from the minor steps, the project's from the major steps.
void afterad(ProjectTables& tables, const StepKey& minor);

}  // namespace zentavo::core
