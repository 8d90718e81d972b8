// A cursor over an open table.
//
// A cursor is a table opened under an alias, with a record pointer, a current
// order (an index tag, or the physical order), a filter and relations, moving as
// xBase work areas do: go top and bottom, skip, go to a record; BOF and EOF; at
// EOF every field reads blank. Rows marked deleted are hidden when the workspace
// says so, and the filter is evaluated anew at every move, so it may read other
// cursors' current rows. A seek finds the first key that begins with the given
// key; when none does the pointer goes to EOF, or with a near seek to the next
// higher key. A scope limits an index order to the keys that begin with a
// prefix, so that moves and seeks stay inside one run of the tag.
//
// Cursors are made and held by the workspace (store/workspace.h), which comes
// with this header.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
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

  // Moving. Each move reads the row, so changes by other users are seen. A walk
  // of skips reads ahead: once it has gone a few steps, the rows of the next
  // entries are read together (few reads for rows near each other in the file)
  // and handed out step by step, while they are fresh: read no more than
  // kReadAheadMs ago, and since then this open of the table has written nothing
  // and taken or let go of no lock. So a row is never older than one read
  // under a lock held, and at most that much older than a read at the step.
  static constexpr int kReadAheadMs = 50;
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
  // A near seek of raw key bytes that looks at no more than `examine` index
  // entries for a row the view admits, so that a filter few rows meet costs a
  // bounded step, not the rest of the table. True when a row beginning with the
  // key was found. When the bound ran out first, the pointer is at EOF and
  // nearStart() is the record where the walk began: a view goes on looking from
  // there a bounded step at a time (a grid does, and makes the row it finds
  // current). Any other move clears nearStart().
  bool seekNearWithin(std::string_view keyBytes, std::size_t examine);
  RecNo nearStart() const { return m_nearStart; }

  // Limits the index order to the keys that begin with the prefix (text as
  // UTF-8; setScopeKey: raw key bytes), or "" for the whole order. Moves, seeks
  // and the view then never leave that run of the tag, so a walk costs what the
  // run holds, not what the table holds. The pointer stays where it is; a change
  // of order drops the scope. Needs an index order (Invalid otherwise).
  void setScope(std::string_view prefix);
  void setScopeKey(std::string_view keyBytes);
  // The scope's raw key bytes ("" for none).
  const std::string& scope() const { return m_scope; }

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
  // Rows marked deleted shown in this cursor alone, whatever the workspace says
  // (a table browser's own cursor); off, the workspace's setting holds.
  void setDeletedShown(bool shown) { m_deletedShown = shown; }
  bool deletedShown() const { return m_deletedShown; }
  // Whether this cursor hides rows marked deleted.
  bool deletedHidden() const;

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
  // Adds to numeric fields as they stand under the record's lock (see
  // DbfTable::update): the way to change a total or a counter. Overflow when a
  // sum does not fit the field; nothing is written then.
  void addToNumber(std::string_view fieldName, double delta);
  void addToNumbers(const std::vector<std::pair<std::string_view, double>>& deltas);
  // Appends a blank row (or a copy of values set by `fill`) and goes to it.
  RecNo appendBlank(const std::function<void(DbfTable&, Record&)>& fill = {});
  void markDeleted();
  void recall();

  // The record numbers of the whole view at once (its rows in order under its
  // filter, scope and the deleted setting): a full walk, for checks and tools.
  // Grids list their rows in steps through ViewLister instead.
  std::vector<RecNo> viewRecords();
  // The 0-based position of recno in a view, or -1.
  static long positionIn(const std::vector<RecNo>& view, RecNo recno);

 private:
  friend class Workspace;
  friend class ViewLister;
  struct OrderPos;
  bool loadVisible(RecNo recno);
  // Places m_pos where a seek of the key begins; returns the key cut to the tag's length.
  std::string placeSeek(std::string_view keyBytes);
  // The walk of a seek from m_pos: true when found; examine bounds the entries
  // looked at (SIZE_MAX: none), and `stopped` tells that the bound ran out.
  bool walkFromSeek(std::string_view key, bool near, std::size_t examine, bool& stopped);
  void setEof();
  void loadRecord(RecNo recno);
  // loadRecord for a step of a walk, from the rows read ahead where it can.
  void loadStep(RecNo recno, int direction);
  // The step's row from the rows read ahead when they hold it and are fresh;
  // false otherwise (and rows no longer fresh are dropped).
  bool takeReadAhead(RecNo recno, int direction);
  // The step's row read, reading ahead once the walk has gone far enough.
  void readStep(RecNo recno, int direction);
  bool fillReadAhead(RecNo recno, int direction);
  void dropReadAhead();
  bool stepPhysical(int direction);
  bool stepOrdered(int direction);
  void afterMove();
  void syncOrderPosition();
  void writeCurrent(const std::function<void(DbfTable&, Record&)>& change);
  void bindFilter(const Expression& expr);
  bool inScope(const CdxPosition& pos) const { return m_scope.empty() || pos.startsWith(m_scope); }
  // The first and last entries that begin with a prefix (of the whole tag for
  // "") in ascending tag order; atEnd when there is none.
  static CdxPosition firstWith(const CdxTag& tag, const std::string& prefix);
  static CdxPosition lastWith(const CdxTag& tag, const std::string& prefix);
  CdxPosition scopeFirst() const { return firstWith(*m_tag, m_scope); }
  CdxPosition scopeLast() const { return lastWith(*m_tag, m_scope); }

  Workspace& m_workspace;
  std::shared_ptr<Table> m_table;
  std::string m_alias;
  int m_slot;
  Record m_current;
  Record m_spare;
  RecNo m_recno = 0;
  bool m_eof = true;
  RecNo m_nearStart = 0;
  bool m_bof = true;
  std::string m_orderName;
  std::optional<CdxTag> m_tag;
  bool m_descending = false;
  bool m_deletedShown = false;
  int m_keyLength = 0;
  ValueKind m_keyKind = ValueKind::Text;
  CdxPosition m_pos;
  CdxPosition m_keptPos;  // where a step began, its key buffer reused from step to step
  std::string m_scope;
  std::string m_filterText;
  std::optional<BoundExpression> m_filter;
  struct Relation {
    BoundExpression key;
    Cursor* child;
  };
  std::vector<Relation> m_relations;
  // The rows a walk read ahead (see loadStep).
  struct ReadAhead {
    std::vector<RecNo> recnos;  // the walk's next records, in walk order
    std::string rows;           // their rows side by side
    DbfTable::ReadBuffers buffers;  // with what the last read ahead read
    std::size_t at = 0;         // the next one a step takes
    int direction = 0;
    std::uint64_t stamp = 0;    // the table's change stamp when they were read
    std::int64_t readAtMs = 0;
    std::size_t steps = 0;      // steps of the walk so far
    std::size_t alone = 0;      // steps read alone before the next read ahead
    std::size_t size = 0;       // entries the next read takes
  };
  ReadAhead m_ahead;
};

}  // namespace zentavo::store

// Every cursor belongs to a workspace; code that holds cursors opens them there.
#include "store/workspace.h"  // IWYU pragma: export
