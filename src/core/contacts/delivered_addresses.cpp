/*
 * Fills an empty `posddds` table from the delivered address file and returns the number of rows
 * copied. It gives 0 when either file is absent, the target is in use or the target already has
 * records.
 */
#include "core/contacts/delivered_addresses.h"

#include "core/schema/schema.h"
#include "store/error.h"
#include "store/table.h"

namespace zentavo::core {

int takeOverDeliveredAddresses(store::Workspace& ws, const std::filesystem::path& programDir) {
  std::filesystem::path source = programDir / kDeliveredAddresses;
  std::filesystem::path target = schemaTable("posddds").path(programDir);
  if (!std::filesystem::exists(source) || !std::filesystem::exists(target)) return 0;
  // The workspace's own use of the table would stand in the way of the exclusive open.
  ws.close("posddds");
  std::shared_ptr<store::Table> table;
  try {
    try {
      table = store::Table::open(target, store::OpenMode::Exclusive);
    } catch (const store::Error& e) {
      if (e.code() != store::ErrorCode::Corrupt) throw;
      table = store::Table::openWithoutIndex(target, store::OpenMode::Exclusive);  // the set-up rebuilds it
    }
  } catch (const store::Error& e) {
    if (e.code() == store::ErrorCode::FileInUse) return 0;
    throw;
  }
  store::DbfTable& to = table->dbf();
  // Keeps a repeated run from adding the addresses twice.
  if (to.recordCount() > 0) return 0;
  auto from = store::DbfTable::open(source, store::OpenMode::ReadOnly);
  std::vector<std::pair<int, int>> fields;  // source field, target field
  for (const char* name : {"adress", "posnum", "ddd", "id"}) {
    // A field absent from the source is skipped and stays blank in the new rows; one absent from
    // the target is an error.
    int f = from->fieldIndex(name);
    if (f >= 0) fields.emplace_back(f, to.requireField(name));
  }
  int copied = 0;
  store::DbfTable::Scanner scan(*from);
  for (store::RecordView row; scan.next(row);) {
    if (store::DbfTable::deleted(row)) continue;
    store::Record r = to.blank();
    for (auto [f, t] : fields) to.setText(r, t, from->text(row, f));
    to.append(r);
    ++copied;
  }
  to.flush();
  return copied;
}

}  // namespace zentavo::core
