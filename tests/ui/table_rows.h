// Rows put into a program directory's tables by field name, for the window
// tests' small data sets.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/schema/schema.h"
#include "store/cursor.h"
#include "store/workspace.h"

namespace zentavo::ui::testing {

// Appends one row to the schema table `table` below `dir`, the fields given
// as text in the table's own form.
inline void append(store::Workspace& ws, const std::filesystem::path& dir, const char* table,
                   const std::vector<std::pair<const char*, std::string>>& values) {
  store::Cursor& c = ws.use(core::schemaTable(table).path(dir), std::string("fill") + table);
  c.appendBlank([&](store::DbfTable& t, store::Record& r) {
    for (const auto& [field, value] : values) t.setValueText(r, t.requireField(field), value);
  });
}

}  // namespace zentavo::ui::testing
