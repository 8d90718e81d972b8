// Cursors and the workspace of open tables.
//
// A cursor is a table opened under an alias, with a record pointer, a current
// order (an index tag, or the physical order), a filter and relations, moving as
// xBase work areas do: go top and bottom, skip, go to a record; BOF and EOF; at
// EOF every field reads blank. Rows marked deleted are hidden when the workspace
// says so, and the filter is evaluated anew at every move, so it may read other
// cursors' current rows. A seek finds the first key that begins with the given
// key; when none does the pointer goes to EOF, or with a near seek to the next
// higher key.
//
// The workspace holds the cursors by alias. The first opener of an alias provides
// the cursor every caller of that alias shares; a second cursor on the same file
// opens under an alias of its own and shares the open table (and its locks) but
// has its own pointer, order and filter.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/table.h"

namespace zentavo::store {

class Workspace;
class ViewLister;

class Cursor {
 public:
  Cursor(Workspace& workspace, std::shared_ptr<Table> table, std::string alias, int slot);
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  const std::string& alias() const { return m_alias; }
  Table& table() { return *m_table; }
  DbfTable& dbf() { return m_table->dbf(); }
  const DbfTable& dbf() const { return m_table->dbf(); }
  Workspace& workspace() { return m_workspace; }

  // Moving. Each move re-reads the row, so changes by other users are seen.
  void goTop();
  void goBottom();
  // Skips n visible rows (negative: backwards). Past the last row gives EOF;
  // before the first gives BOF with the pointer on the first row.
  void skip(int n = 1);
  // Goes to a record by number, visible or not; outside the table gives EOF.
  void go(RecNo recno);
  bool eof() const { return m_eof; }
  bool bof() const { return m_bof; }
  RecNo recno() const { return m_recno; }
  // Re-reads the current row from the file.
  void refresh();

  // Orders: a tag name, or "" for the physical order. The pointer stays on its row.
  void setOrder(std::string_view tag);
  const std::string& order() const { return m_orderName; }
  bool descending() const { return m_descending; }
  // Seeks a key (text keys as UTF-8) on the current order; true when found. Not
  // found: EOF, or with near the next higher key (EOF past the last).
  bool seek(std::string_view key, bool near = false);
  bool seek(const Value& key, bool near = false);
  // Seeks raw key bytes (already in the table's code page).
  bool seekKey(std::string_view keyBytes, bool near = false);

  // Filter: an expression (may name other cursors by alias), or "" for none.
  void setFilter(std::string_view expression);
  void setFilter(const ExprNode& tree);
  const std::string& filter() const { return m_filterText; }
  // A relation: whenever this cursor moves, the child seeks keyExpression
  // (evaluated on this cursor's row) on its own order.
  void setRelation(std::string_view keyExpression, Cursor& child);
  void clearRelations();

  // Whether the current row is visible: not deleted when deleted rows are hidden,
  // and admitted by the filter.
  bool visible();

  // The current row (blank at EOF).
  const Record& record() const { return m_current; }
  int field(std::string_view name) const { return dbf().requireField(name); }
  // C, V and M as stored (UTF-8); other types in the text form of valueText.
  std::string text(std::string_view fieldName) const;
  // The text without its trailing blanks.
  std::string trimmed(std::string_view fieldName) const;
  double number(std::string_view fieldName) const;
  bool logical(std::string_view fieldName) const;
  bool deleted() const { return !m_eof && DbfTable::deleted(m_current); }
  // Evaluates an expression on the current rows of the workspace.
  Value evaluate(std::string_view expression);

  // Changes write through at once: the record is locked (shared tables), re-read,
  // changed, written and unlocked, and every tag is kept right. At EOF they throw
  // Invalid.
  void setText(std::string_view fieldName, std::string_view utf8);
  void setNumber(std::string_view fieldName, double value);
  void setLogical(std::string_view fieldName, bool value);
  // Several fields in one write.
  void replace(const std::function<void(DbfTable&, Record&)>& change);
  // Appends a blank row (or a copy of values set by `fill`) and goes to it.
  RecNo appendBlank(const std::function<void(DbfTable&, Record&)>& fill = {});
  void markDeleted();
  void recall();

  // For grids: the record numbers of the cursor's view (its rows in order under
  // its filter and the deleted setting), and a row's place in it.
  std::vector<RecNo> viewRecords();
  // The 0-based position of recno in a view, or -1.
  static long positionIn(const std::vector<RecNo>& view, RecNo recno, const std::vector<long>* index = nullptr);

 private:
  friend class Workspace;
  friend class ViewLister;
  struct OrderPos;
  bool loadVisible(RecNo recno);
  void setEof();
  void loadRecord(RecNo recno);
  bool stepPhysical(int direction);
  bool stepOrdered(int direction);
  void afterMove();
  void syncOrderPosition();
  void writeCurrent(const std::function<void(DbfTable&, Record&)>& change);
  void bindFilter(const Expression& expr);

  Workspace& m_workspace;
  std::shared_ptr<Table> m_table;
  std::string m_alias;
  int m_slot;
  Record m_current;
  RecNo m_recno = 0;
  bool m_eof = true;
  bool m_bof = true;
  std::string m_orderName;
  std::optional<CdxTag> m_tag;
  bool m_descending = false;
  int m_keyLength = 0;
  ValueKind m_keyKind = ValueKind::Text;
  CdxPosition m_pos;
  std::string m_filterText;
  std::optional<BoundExpression> m_filter;
  struct Relation {
    BoundExpression key;
    Cursor* child;
  };
  std::vector<Relation> m_relations;
};

// Lists a cursor's view outward from one row, a few rows at a time, so that a grid
// over a long view can show the rows around the current one at once and list the
// rest at idle moments. The order, the filter (bound anew here, so a later
// setFilter on the cursor leaves a listing in progress alone) and the deleted
// setting are those in force when the lister is made; a filter that reads other
// cursors' rows reads them as they are at each step. A record is listed at most
// once, even when a change moves it in the order during the listing. The cursor
// is never moved and must outlive the lister.
class ViewLister {
 public:
  // Starts at the row `start` in the cursor's order; a number outside the table
  // starts at the end of the view.
  ViewLister(Cursor& cursor, RecNo start);

  // Appends up to n rows of the view from the start row on, in view order (the
  // start row first when it is visible); returns how many it added. It stops
  // early after examining `examine` records, so that a sparse filter cannot
  // hold the caller up.
  std::size_t forward(std::vector<RecNo>& out, std::size_t n, std::size_t examine = SIZE_MAX);
  // Appends up to n rows before the start row, nearest first.
  std::size_t backward(std::vector<RecNo>& out, std::size_t n, std::size_t examine = SIZE_MAX);
  bool forwardDone() const { return m_fwd.done; }
  bool backwardDone() const { return m_bwd.done; }
  bool done() const { return m_fwd.done && m_bwd.done; }

  // Reads up to n records in physical order ahead of the steps above, so that
  // they test rows from memory instead of reading each one from the file; false
  // once every record has been read. Needless (and false) for a view of every row.
  // When the read shows the view to be a small part of the table, the rest of
  // the view is ordered by sorting its keys instead of walking the whole tag.
  bool prescan(std::size_t n);
  bool prescanDone() const { return m_everyRow || m_scanDone; }

 private:
  // A walk through the tag in one direction, reading entries in growing batches
  // (one index operation each) or through record numbers in physical order.
  struct Walk {
    bool ascending = true;
    bool done = false;
    CdxPosition pos;         // the last entry handed out, or the first to hand out
    bool inclusive = false;  // pos itself is still to hand out
    std::vector<CdxEntry> batch;
    std::size_t at = 0;
    std::size_t batchSize = 64;
    RecNo next = 0;          // physical order: the next record number
    bool useSorted = false;  // a sparse view: the rows in view order, sorted from their keys
    std::vector<RecNo> sorted;
  };
  void sortSparseView();
  void startWalk(Walk& w, bool ascending, CdxPosition pos, bool inclusive);
  bool nextEntry(Walk& w, RecNo& recno);
  void refill(Walk& w);
  std::size_t step(Walk& w, std::vector<RecNo>& out, std::size_t n, std::size_t examine);
  bool visible(RecNo recno);
  bool test(const RecordView& row);
  // Takes a record that was not listed yet; false for one listed already.
  bool claim(RecNo recno);

  Cursor& m_cursor;
  std::optional<CdxTag> m_tag;
  bool m_descending = false;
  std::optional<BoundExpression> m_filter;
  bool m_hideDeleted = true;
  bool m_everyRow = false;
  RecNo m_count = 0;
  Walk m_fwd, m_bwd;
  // Per record: kKnown and kVisible once tested, kListed once handed out.
  std::vector<std::uint8_t> m_state;
  Record m_scratch;
  std::optional<DbfTable::Scanner> m_scan;
  bool m_scanDone = false;
  // The start row's place in the order, and the keys of the visible rows while
  // they are few enough to sort.
  std::string m_startKey;
  RecNo m_start = 0;
  bool m_collect = false;
  std::vector<std::pair<std::string, RecNo>> m_keys;
};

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
