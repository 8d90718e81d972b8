// The index of a table being packed, built from the kept rows as pack copies
// them (see TableListener::PackIndex).
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "store/bound_tag.h"
#include "store/cdx/cdx_file.h"
#include "store/dbf_table.h"

namespace zentavo::store::pack {

// Written to `path`: `packed` is the table being packed, `old` its index (for
// bounds to deal a large tag's keys by; may be null), `tags` bound to `packed`,
// `rows` about how many rows will come (to size the entries up front).
std::unique_ptr<TableListener::PackIndex> beginPackIndex(const DbfTable& packed, const CdxFile* old,
                                                         std::vector<const BoundTag*> tags, std::filesystem::path path,
                                                         RecNo rows);

}  // namespace zentavo::store::pack
