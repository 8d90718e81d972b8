// The plan of a minor step's resources, as edited in the resource grid: a
// resource row added, the rows of its resource at the major-step and project
// levels made when it becomes current, plan quantity, unit price and amount
// typed with what follows from each, and a row deleted (refused while it has
// actual use).
//
// Every plan amount change is carried upward at once: into the minor step, the
// major-step resource row, the major step, the project resource row and the
// project header; the plan unit prices of the two upper resource rows are then
// their plan amount over their plan quantity (0 without quantity).
#pragma once

#include <optional>
#include <string_view>

#include "core/forms/edit_protocol.h"
#include "core/forms/messages.h"
#include "core/lookup/pick_target.h"
#include "core/projects/project_changes.h"
#include "core/projects/project_steps.h"
#include "core/projects/resource_rollup.h"

namespace zentavo::core {

inline constexpr std::string_view kResourceHasActual = message::common::kHasActual;

// "추가": a minor-step resource row with the step's keys, no resource, zeros.
store::RecNo addPlanResource(KeyedTables& tables, const StepKey& minor);

// The resource grid's row `row` of wpjt22 became current: the major-step and
// project rows of its resource are appended when missing. Nothing for a row
// without resource.
void planRowBecameCurrent(KeyedTables& tables, store::RecNo row);

// The plan cells of the minor-step resource row `row`, after typing. `q0` and
// `a0` are the plan quantity and plan amount the row had when the cell got the
// focus.
void planQuantityTyped(KeyedTables& tables, store::RecNo row, double q0, double a0);
void planUnitPriceTyped(KeyedTables& tables, store::RecNo row, double a0);
void planAmountTyped(KeyedTables& tables, store::RecNo row, double a0);

// "삭제" of the minor-step resource row `row`: asks, refuses a row with actual
// use, otherwise takes its plan out of the rows above and deletes it.
DeleteOutcome deletePlanResource(KeyedTables& tables, store::RecNo row, const Prompts& prompts);

// Cells of the resource grid's plan columns in the window's cell protocol.
namespace plan_cell {
inline constexpr std::string_view kQuantity = "plan.bqtty";
inline constexpr std::string_view kUnitPrice = "plan.buprice";
inline constexpr std::string_view kAmount = "plan.bprice";
inline constexpr std::string_view kResource = "plan.utility";  // a name the lookup picks ("owpt3")
}  // namespace plan_cell

// The plan model of the project document's resource grid: the plan cells
// of the minor step's own resource rows, "추가" and "삭제" beside the grid, and
// the rows made above a row when it becomes current. `grid` is the shared
// `wpjt22` cursor the grid shows.
class ResourcePlanModel {
 public:
  ResourcePlanModel(store::Workspace& ws, const std::filesystem::path& programDir, EditProtocol& edits,
                    Prompts prompts, ProjectHooks hooks, store::Cursor& grid);

  ProjectChanges add(const StepKey& minor);  // "추가": the new row current, its resource cell focused
  ProjectChanges remove();                   // "삭제" of the grid's current row
  ProjectChanges rowBecameCurrent();         // the grid's current row changed

 private:
  KeyedTables m_tables;
  store::Cursor& m_grid;
  Prompts m_prompts;
  ProjectHooks m_hooks;
};

}  // namespace zentavo::core
