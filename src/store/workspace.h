// The workspace of open tables: the cursors by alias, and the scope in which
// expressions name their fields.
//
// The first opener of an alias provides the cursor every caller of that alias
// shares; a second cursor on the same file opens under an alias of its own and
// shares the open table (and its locks) but has its own pointer, order, scope
// and filter.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/cursor.h"
#include "store/table.h"

namespace zentavo::store {

class Workspace : public ExprScope, public ExprRow {
 public:
  Workspace();
  ~Workspace() override;

  // Opens a table under an alias (the file's stem when empty). When the alias is
  // open already, returns that cursor (the first opener provides it). Another
  // alias on a file that is open shares the open table.
  Cursor& use(const std::filesystem::path& path, std::string_view alias = {}, OpenMode mode = OpenMode::Shared);
  Cursor* find(std::string_view alias);
  Cursor& cursor(std::string_view alias);
  bool isOpen(std::string_view alias) const;
  void close(std::string_view alias);
  void closeAll();
  std::vector<std::string> aliases() const;

  // SET DELETED: rows marked deleted are hidden (the default) or shown.
  void setDeletedHidden(bool hidden) { m_deletedHidden = hidden; }
  bool deletedHidden() const { return m_deletedHidden; }

  // Parses and binds an expression against the open cursors (alias "" is
  // `defaultAlias`).
  BoundExpression bindExpression(std::string_view source, std::string_view defaultAlias);
  BoundExpression bindExpression(const Expression& expr, std::string_view defaultAlias);

  // ExprScope and ExprRow over the cursors' current rows.
  std::optional<FieldRef> resolveField(std::string_view alias, std::string_view name) const override;
  std::optional<int> resolveCursor(std::string_view alias) const override;
  FieldBytes field(const FieldRef& ref) const override;
  bool deleted(int cursor) const override;
  RecNo recno(int cursor) const override;

 private:
  friend class Cursor;
  friend class ViewLister;
  Cursor* slot(int index) const;
  // While scanning, the row a slot reads instead of its cursor's current row.
  void overrideRow(int slot, const RecordView* row) { m_override = {slot, row}; }

  std::map<std::string, std::unique_ptr<Cursor>> m_cursors;  // by upper-case alias
  std::vector<Cursor*> m_slots;
  std::map<std::filesystem::path, std::weak_ptr<Table>> m_tables;
  bool m_deletedHidden = true;
  mutable std::string m_defaultAlias;
  std::pair<int, const RecordView*> m_override{-1, nullptr};
  mutable std::string m_memo;
};

}  // namespace zentavo::store
