// A temporary program directory for core tests, with helpers that make tables
// of the system's schema and fill them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/schema/schema.h"
#include "core/shell/session.h"
#include "store/workspace.h"
#include "store/test_dir.h"

namespace zentavo::test {

class ProgramDir : public TestDir {
 public:
  ProgramDir() {
    session.programDir = path();
    session.cuser = "tester";
    for (const char* d : {"basedata", "diary", "project"}) std::filesystem::create_directories(path() / d);
  }

  // Creates a schema table (replacing it) with its tags, filled by `rows`, each
  // a list of field=value pairs in dump form.
  std::filesystem::path makeTable(const std::string& name,
                                  const std::vector<std::vector<std::pair<std::string, std::string>>>& rows = {}) {
    const core::TableDef& def = core::schemaTable(name);
    std::filesystem::path p = def.path(path());
    store::DbfTable::create(p, def.fields)->close();
    auto t = store::Table::open(p, store::OpenMode::Exclusive);
    for (const auto& row : rows) {
      store::Record r = t->dbf().blank();
      for (const auto& [field, value] : row) t->dbf().setValueText(r, t->dbf().requireField(field), value);
      t->dbf().append(r);
    }
    for (const store::TagDef& tag : def.tags) t->createTag(tag);
    return p;
  }

  // Every row of a table as text, deleted mark first, for comparisons.
  std::vector<std::string> rowsOf(const std::filesystem::path& table) {
    auto t = store::DbfTable::open(table, store::OpenMode::ReadOnly);
    std::vector<std::string> out;
    store::DbfTable::Scanner scan(*t);
    store::RecordView row;
    while (scan.next(row)) {
      std::string line = store::DbfTable::deleted(row) ? "*" : " ";
      for (int f = 0; f < t->fieldCount(); ++f) line += "|" + t->valueText(row, f);
      out.push_back(line);
    }
    return out;
  }

  core::Session session;
};

}  // namespace zentavo::test
