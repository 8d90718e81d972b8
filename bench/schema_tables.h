// Benchmark data in the program's own tables: a table of the schema made with
// its rows and then every tag of its layout, as the data set-up leaves it.
#pragma once

#include <filesystem>

#include "core/schema/schema.h"
#include "store/table.h"

namespace zentavo::bench {

// Makes table `name` below `programDir` with `rows` rows, each filled by
// fill(dbf, record, i), then builds its tags.
template <typename Fill>
void makeTable(const std::filesystem::path& programDir, const char* name, int rows, Fill fill) {
  const core::TableDef& def = core::schemaTable(name);
  const std::filesystem::path p = def.path(programDir);
  store::DbfTable::create(p, def.fields)->close();
  auto t = store::Table::open(p, store::OpenMode::Exclusive);
  store::DbfTable& dbf = t->dbf();
  for (int i = 0; i < rows; ++i) {
    store::Record r = dbf.blank();
    fill(dbf, r, i);
    dbf.append(r);
  }
  dbf.flush();
  for (const store::TagDef& tag : def.tags) t->createTag(tag);
}

}  // namespace zentavo::bench
