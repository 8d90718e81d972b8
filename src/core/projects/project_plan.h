// A working project's plan from its template (`newpjt`: major steps, minor
// steps, plan resources), recalculation of every derived value from the base
// data ("다시계산"), and the rebuild that makes the plan again and then
// recalculates ("새로작성"). These act on one project given by its header's
// record number in `wpjt`; the window asks its questions before calling them.
#pragma once

#include <filesystem>

#include "store/cursor.h"

namespace zentavo::core {

// Makes the plan of the project from the first template (in classification
// order) of the same classification: the template's major and minor steps are
// found by name or appended, their plan base dates and periods counted from the
// project's base date, the parents' plan periods widened, the steps renumbered,
// and every plan quantity and amount made afresh from the template's resources
// scaled by the capacity. False, with nothing changed, when there is no such
// template or it has no major step.
bool newpjt(store::Workspace& ws, const std::filesystem::path& programDir, store::RecNo header);

// Rebuilds the project's derived values: actual periods and amounts from its
// daily work records and memos (steps and resource rows they name are made
// when missing), plan amounts from the minor-step resource rows, plan periods
// of major steps and project from the minor steps, the major-step and project
// resource rows, plan unit prices, and the step numbers. Run twice it changes
// nothing the second time.
void recalculate(store::Workspace& ws, const std::filesystem::path& programDir, store::RecNo header);

// "새로작성": newpjt, then recalculate.
void rebuild(store::Workspace& ws, const std::filesystem::path& programDir, store::RecNo header);

}  // namespace zentavo::core
