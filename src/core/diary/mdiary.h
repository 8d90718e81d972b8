// `mdiary`: the expansion of repeating anniversaries (`memorial`) into the
// dated occurrences of one year's diary (`mdiary`). Solar yearly and monthly
// dates count only where the calendar has the day; lunar dates are looked up by
// their lunar key in lunar year Y, so they may fall in the next solar year. An
// occurrence already in the diary (same date, contact and name) is left as it
// is; whether deleted occurrences count as present follows the workspace's
// deleted setting, which the caller chooses.
#pragma once

#include <string_view>

#include "store/workspace.h"

namespace zentavo::core {

// Expands year `yyyy` with the cursors "memorial", "mdiary", "calendar" and
// "customer" open in the workspace. Returns the number of occurrences added.
int mdiary(store::Workspace& ws, std::string_view yyyy);

}  // namespace zentavo::core
