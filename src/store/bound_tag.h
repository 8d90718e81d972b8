// A tag's key and condition bound to a table's fields, and the adapters through
// which the expression engine reads that table's rows: what both the table's own
// upkeep of its tags and the bulk builds (store/pack) key rows with.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/cdx/cdx_file.h"
#include "store/dbf_table.h"
#include "store/expr/bound_expression.h"

namespace zentavo::store {

// Lets expressions read the fields of one table's row (alias "" only).
class RowScope : public ExprScope {
 public:
  explicit RowScope(const DbfTable& table) : m_table(table) {}
  std::optional<FieldRef> resolveField(std::string_view alias, std::string_view name) const override;
  std::optional<int> resolveCursor(std::string_view alias) const override;

 private:
  const DbfTable& m_table;
};

// One row of one table as the expression engine reads it.
class TableRow : public ExprRow {
 public:
  explicit TableRow(const DbfTable& table) : m_table(table) {}
  void setRow(RecordView row) { m_row = row; }
  FieldBytes field(const FieldRef& ref) const override;
  bool deleted(int) const override { return DbfTable::deleted(m_row); }
  RecNo recno(int) const override { return m_row.recno; }

 private:
  const DbfTable& m_table;
  RecordView m_row;
  mutable std::string m_memo;  // the memo text of the field last read
};

// A tag's key and condition bound to the fields of a table (by position, so
// that they read any table of the same layout too).
struct BoundTag {
  CdxTagInfo info;
  BoundExpression key;
  std::optional<BoundExpression> forCondition;
  // Where in the record the key's bytes lie, a stretch per field, when the
  // key is always exactly those bytes end to end (every row has an entry):
  // entries are then made by copying them.
  std::vector<std::pair<std::size_t, std::size_t>> rawKey;

  // Binds the tag's expressions to the fields of `layout`. Throws BadExpression
  // for an expression that does not parse or bind.
  static BoundTag bind(const CdxTagInfo& info, const DbfTable& layout);
  // The tag's key for a row (read through `adapter`, key text in `codec`), or
  // nullopt when its FOR excludes the row.
  std::optional<std::string> entryKey(RecordView row, TableRow& adapter, const Codec& codec) const;
  // Whether its key or condition reads a memo.
  bool readsMemo() const;
};

}  // namespace zentavo::store
