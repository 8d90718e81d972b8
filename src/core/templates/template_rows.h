// The step and resource rows of a template (`apjt11`, `apjt12`, `apjt21`,
// `apjt22`) are filed under its header `pname`. When a header changes the rows
// follow it, and when a template is deleted its rows go with it, so that a
// later template given the same header starts empty.
#pragma once

#include <filesystem>
#include <string_view>

#include "store/cursor.h"

namespace zentavo::core {

inline constexpr std::string_view kTemplateRowTables[] = {"apjt11", "apjt12", "apjt21", "apjt22"};

// Rewrites `pname` of every row filed under oldHeader to newHeader (nothing for
// a blank old header, whose rows belong to no template).
void refileTemplateRows(store::Workspace& ws, const std::filesystem::path& programDir, std::string_view oldHeader,
                        std::string_view newHeader);
// Marks deleted every row filed under the header (nothing for a blank header).
void deleteTemplateRows(store::Workspace& ws, const std::filesystem::path& programDir, std::string_view header);

}  // namespace zentavo::core
