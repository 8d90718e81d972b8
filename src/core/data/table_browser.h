// The rules of the table browser (`lbrowse`): any table of the system, or any
// table file the user names, shown on a cursor of the browser's own with its
// rows marked deleted shown in that cursor only, so that the rest of the
// program keeps hiding them and keeps its own pointers and filters on the
// shared `aconfig` and `ldefine`.
//
// The browser marks and unmarks rows (one at a time, and every row strictly
// between two clicked ones), copies and adds rows, orders by a tag, finds by
// key or by text ("@", a condition of literal terms joined with AND that stays
// a condition), imports rows of the same layout by key, and packs a table it
// opened itself. Copies are made row to row, memos included, without a scratch
// table, so that users of one program directory never share one.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/forms/changes.h"
#include "core/shell/session.h"
#include "store/expr/condition.h"
#include "store/workspace.h"

namespace zentavo::core {

enum class BrowseChange {
  Table,  // another table (or none): caption, columns, orders, fields
  Rows,   // the rows shown: order, condition, rows added or packed
  Row,    // the current row or its marks
};
using BrowseChanges = Changes<BrowseChange>;

// The alias of the browser's own cursor on the browsed table.
inline constexpr char kBrowseAlias[] = "lbrowse";

struct BrowseColumn {
  std::string field;
  store::FieldType type = store::FieldType::Character;
  int width = 0;          // 7 units per character of field width plus 10
  bool readOnly = false;  // general (embedded object) fields
};

// Why a cell text cannot be written into the field, in the one write rule of
// the boxes (C within its bytes, N/F/I/Y/B only when they fit), with dates (D
// as YYYYMMDD) and date-times (T as YYYY-MM-DDTHH:MM:SS) checked by the table;
// nullopt when it may be written.
std::optional<std::string> browseRefusal(const store::DbfTable& table, int field, std::string_view text);

class TableBrowser {
 public:
  TableBrowser(store::Workspace& ws, const Session& session);
  ~TableBrowser();
  TableBrowser(const TableBrowser&) = delete;
  TableBrowser& operator=(const TableBrowser&) = delete;

  // Opening with the caller's table, "aconfig.dbf" or "ldefine.dbf" of the
  // program directory (worked on beside the program's own cursor on it), or ""
  // for none. Throws store::Error when the table cannot be opened.
  BrowseChanges open(std::string_view table);
  // Closing: the browser's cursors are closed, and a table opened with "Open"
  // is closed too. True when the data set-up must run in mode 2 (a table was
  // opened with "Open": its indexes are rebuilt and the program's tables
  // reopened).
  bool close();

  bool hasTable() const { return m_cursor != nullptr; }
  // The caller named the table (the menu's "전체" and "Define").
  bool named() const { return m_named; }
  // The file name without directory and extension; "" without a table.
  const std::string& alias() const { return m_alias; }
  // "Browse" without a table, the caller's argument for a named table, else the path.
  std::string caption() const;
  store::Cursor& cursor() const;
  const std::filesystem::path& path() const { return m_path; }

  // One column per field in field order (_NullFlags left out).
  std::vector<BrowseColumn> columns() const;
  // The index tags of the table, in index order.
  std::vector<std::string> tags() const;
  // The message of the last operation that did nothing or wants saying ("" for none).
  const std::string& message() const { return m_message; }

  // The order chooser: a tag, or "" for the physical order; then the first row.
  BrowseChanges setOrder(std::string_view tag);
  BrowseChanges first();
  BrowseChanges last();

  // "삭제" and "복구": the current row marked or unmarked, then the next row
  // (the last row stays current at the end).
  BrowseChanges markCurrent(bool deleted);
  // A click on a row: with `onMark` the row's mark is toggled; without Shift
  // the row is remembered; with Shift every row strictly between the
  // remembered row and this one (either way up, in the current order) is
  // toggled as well.
  BrowseChanges click(store::RecNo recno, bool shift, bool onMark);
  store::RecNo remembered() const { return m_remembered; }

  // "복사": a new row with the current row's values and memos (general fields
  // empty), made current.
  BrowseChanges copyRow();
  // "추가": a blank row, made current.
  BrowseChanges add();

  // Enter in the search box: a text beginning with "@" searches the rest with
  // "@"; otherwise, with an order chosen, the text condition is removed and the
  // first row whose key is at or after the text becomes current.
  BrowseChanges search(std::string_view field, std::string_view text);
  // "@": the term `text` $ field joined with AND to the accumulated condition,
  // which becomes the cursor's filter; the first row. Only for C fields.
  BrowseChanges contains(std::string_view field, std::string_view text);
  // The accumulated condition as its box would show it ("" for none).
  std::string conditionText() const;

  // Rows marked deleted in the whole table.
  long markedCount() const;
  // "Pack", for a table opened with "Open": the marked rows removed.
  BrowseChanges pack();
  // Whether the table was opened with "Open" (so may be packed).
  bool packable() const { return hasTable() && !m_named; }

  // "Open" after the file was chosen: the previous table packed when
  // `packPrevious` and closed, every table of the program closed, the chosen
  // file opened exclusively. A file that is no table, or cannot be opened,
  // leaves no table open and says why in message().
  BrowseChanges openFile(const std::filesystem::path& file, bool packPrevious);

  // "From": rows of another table of the same number of fields whose key under
  // the current order the browsed table lacks are appended, each field copied
  // from the field of the same name. `stop` is asked before each row (Esc).
  // Returns the rows imported, or nullopt when nothing was imported because
  // the table does not fit (message() says why).
  std::optional<long> importFrom(const std::filesystem::path& file, const std::function<bool()>& stop = {});

 private:
  void closeTable(bool packFirst);
  void attach(const std::filesystem::path& path, store::OpenMode mode);
  void applyCondition();
  void toggle(store::RecNo recno);
  // The rows strictly between two rows of the view, in view order.
  std::vector<store::RecNo> between(store::RecNo from, store::RecNo to);

  store::Workspace& m_ws;
  const Session& m_session;
  store::Cursor* m_cursor = nullptr;
  std::filesystem::path m_path;
  std::string m_alias;
  std::string m_argument;
  bool m_named = false;
  store::RecNo m_remembered = 0;
  std::optional<store::Condition> m_condition;
  std::string m_message;
};

}  // namespace zentavo::core
