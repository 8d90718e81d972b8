// The program's own tables as the schema lays them out: check and reindex take
// the tags a table needs from here when the table is one of them (same name and
// the same fields), so a structural index that is missing or short of tags is
// seen and rebuilt. Without the schema linked in, no table is known.
#pragma once

#include <optional>
#include <vector>

#include "store/dbf_table.h"
#include "store/table.h"

namespace zentavo::cli {

// The tags of the program's table this one is, or nullopt for any other table.
std::optional<std::vector<store::TagDef>> layoutTags(const store::DbfTable& table);

}  // namespace zentavo::cli
