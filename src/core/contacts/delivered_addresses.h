// The delivered address hierarchy: posdddsa.dbf in the program directory (the
// provinces and metropolitan cities with their districts and telephone area
// codes, see tools/postal/README.md) is taken over by the data set-up into an
// empty basedata/posddds.dbf, so that a new installation's postal lookup has
// its lists. A table the user has filled is never touched, and the delivered
// file stays in place.
#pragma once

#include <filesystem>

#include "store/cursor.h"

namespace zentavo::core {

inline constexpr const char* kDeliveredAddresses = "posdddsa.dbf";

// Copies the rows of posdddsa.dbf into basedata/posddds.dbf when that table
// exists and has no rows; the workspace's `posddds` cursor is closed first.
// Returns the number of rows copied: 0 when there is nothing to do, also when
// another instance has the table open (the set-up then reports that itself).
// Throws store::Error for a delivered file that cannot be read.
int takeOverDeliveredAddresses(store::Workspace& ws, const std::filesystem::path& programDir);

}  // namespace zentavo::core
