#include "core/templates/template_rows.h"

#include <functional>
#include <string>
#include <vector>

#include "core/schema/schema.h"
#include "core/shell/config_tables.h"
#include "core/templates/template_names.h"

namespace zentavo::core {

namespace {

// Calls `change` on the cursor standing on each row filed under the header.
// The rows are found by a scan of the stored bytes first, so that changing them
// cannot disturb the walk.
void forRowsOf(store::Workspace& ws, const std::filesystem::path& programDir, std::string_view header,
               const std::function<void(store::Cursor&)>& change) {
  if (trimBlanks(header).empty()) return;
  const std::string key = keyPart(trimBlanks(header), kLevelWidth);
  for (std::string_view table : kTemplateRowTables) {
    const std::string alias = "rf" + std::string(table);
    store::Cursor& c = ws.use(schemaTable(table).path(programDir), alias);
    const int field = c.field("pname");
    std::vector<store::RecNo> rows;
    store::DbfTable::Scanner scan(c.dbf());
    store::RecordView row;
    while (scan.next(row))
      if (!store::DbfTable::deleted(row) && c.dbf().raw(row, field) == key) rows.push_back(row.recno);
    for (store::RecNo r : rows) {
      c.go(r);
      change(c);
    }
    ws.close(alias);
  }
}

}  // namespace

void refileTemplateRows(store::Workspace& ws, const std::filesystem::path& programDir, std::string_view oldHeader,
                        std::string_view newHeader) {
  if (trimBlanks(oldHeader) == trimBlanks(newHeader)) return;
  const std::string to = trimBlanks(newHeader);
  forRowsOf(ws, programDir, oldHeader, [&](store::Cursor& c) { c.setText("pname", to); });
}

void deleteTemplateRows(store::Workspace& ws, const std::filesystem::path& programDir, std::string_view header) {
  forRowsOf(ws, programDir, header, [](store::Cursor& c) { c.markDeleted(); });
}

}  // namespace zentavo::core
