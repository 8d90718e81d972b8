// The item model of a grid over a workspace cursor: the rows of the cursor's view
// (its order, its filter, deleted rows hidden as the workspace says) in columns
// bound to fields or computed from the row, with check-box columns, per-row and
// per-cell colours and fonts, header colours and tooltips.
//
// Long views: the model holds only the rows listed so far, a run of the view
// around the cursor's row (store::ViewLister). A refresh lists a screen or two
// either way; the grid lists more at either end as the user scrolls there, and
// lists anew from another place when the user jumps (relistAt). Nothing is
// listed in the background, and nothing is kept per record of the table, so the
// cost of a refresh and the memory held follow what is shown, not the table's
// size. Every listing step examines a bounded number of records. Row data is read
// on demand straight from the table (never through the shared cursor, whose
// position painting must not disturb) into a small cache that refresh() and
// redraw() drop.
//
// A row that cannot be read is never shown as a blank row: it is marked as
// unreadable (its first cell says so, on a red ground, with the error as its
// tooltip) and the error goes to the error handler once.
//
// Writes go through the shared cursor (moved to the edited row first), so the
// record lock is taken as every write takes it. A value the field cannot hold is
// refused: the cell keeps its old value and editRefused() says why. A write the
// store refuses (the record locked by another user, the table read-only) goes
// with its error to the write error handler when one is set, so the window can
// say why in its own words; without one, editRefused() carries the error's text.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "store/view_lister.h"
#include "store/workspace.h"

namespace zentavo::ui {

// One row as the grid's callbacks read it: the stored record, read without
// moving the shared cursor.
class GridRow {
 public:
  GridRow(const store::DbfTable& table, const store::Record& record) : m_table(table), m_record(record) {}
  store::RecNo recno() const { return m_record.recno; }
  bool deleted() const { return store::DbfTable::deleted(m_record); }
  // C, V and M as stored (UTF-8); other types in their text form.
  std::string text(std::string_view field) const;
  std::string trimmed(std::string_view field) const;
  // N, F, I, Y and B fields; C fields read as VAL() reads them (blank gives 0).
  double number(std::string_view field) const;
  // L fields; numeric fields are true when not 0.
  bool logical(std::string_view field) const;

 private:
  const store::DbfTable& m_table;
  const store::Record& m_record;
};

// Colours and font of a cell; unset colours leave the view's own.
struct CellStyle {
  std::optional<QColor> background;
  std::optional<QColor> foreground;
  bool italic = false;
  bool underline = false;
  bool bold = false;
};

using StyleFunction = std::function<CellStyle(const GridRow&)>;

struct GridColumn {
  QString header;
  std::string field;                                // the bound field; empty for a computed column
  std::function<QString(const GridRow&)> compute;  // computed columns (always read-only)
  bool readOnly = false;
  bool checkBox = false;    // N field shown as a check box (0/1), or an L field
  QString inputMask;        // for editing, xBase style: 9 and # digits, A letters, N letters
                            // and digits, X any character; other characters stand as they are
  // Checks a typed value before it is written: the reason it is refused, or an
  // empty text to accept it (e.g. a date column that must hold a real date).
  std::function<QString(const QString&)> validate;
  QString toolTip;          // empty: the grid's tooltip
  std::optional<QColor> headerBackground;
  bool rowStyled = true;    // takes the grid's row style ...
  StyleFunction style;      // ... unless the column has a style of its own
  int width = 0;            // pixels; 0 leaves the view's default
  // Takes the width the other columns leave in the view (never less than its
  // own). Without one marked, the grid gives it to its widest text column.
  bool fill = false;

  static GridColumn bound(std::string field, QString header) {
    GridColumn c;
    c.field = std::move(field);
    c.header = std::move(header);
    return c;
  }
  static GridColumn check(std::string field, QString header) {
    GridColumn c = bound(std::move(field), std::move(header));
    c.checkBox = true;
    c.rowStyled = false;
    return c;
  }
  static GridColumn computed(QString header, std::function<QString(const GridRow&)> fn) {
    GridColumn c;
    c.header = std::move(header);
    c.compute = std::move(fn);
    c.readOnly = true;
    return c;
  }
};

class CursorGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Records examined at most by one listing step unless told otherwise.
  static constexpr std::size_t kStepExamine = 4096;

  // Lists the rows around the cursor's row at once (refresh()). The alias must be open.
  CursorGridModel(store::Workspace& workspace, std::string alias, QObject* parent = nullptr);
  ~CursorGridModel() override;

  const std::string& alias() const { return m_alias; }
  // The shared cursor; throws NotFound when the alias has been closed.
  store::Cursor& cursor() const;
  // The shared cursor, or null when the alias has been closed.
  store::Cursor* cursorIfOpen() const { return m_workspace.find(m_alias); }

  void setColumns(std::vector<GridColumn> columns);
  const GridColumn& gridColumn(int column) const { return m_columns.at(static_cast<std::size_t>(column)); }
  const std::vector<GridColumn>& gridColumns() const { return m_columns; }
  void setRowStyle(StyleFunction style);
  void setToolTip(const QString& toolTip);

  // Where read errors go (the grid sets this); without a handler they are
  // rethrown to the caller of data().
  void setErrorHandler(std::function<void(std::exception_ptr)> handler) { m_onError = std::move(handler); }
  // Where a write the store refused goes, with the cell and the error; called
  // in place of editRefused(), after the cell shows its stored value again.
  void setWriteErrorHandler(std::function<void(int row, int column, std::exception_ptr)> handler) {
    m_onWriteError = std::move(handler);
  }

  // Lists the view anew (after a change of filter, order or rows) around the
  // cursor's row. Returns the row to make current: the cursor's row when the
  // view holds it, else the nearest one (the next in order first, the last row
  // when none follows), to which the shared cursor is moved. At EOF (a seek that
  // found nothing, a day after the last row) the last rows are listed and -1 is
  // returned: there is no current row, and the cursor stays at EOF. -1 too for an
  // empty view. When the alias is closed the model is emptied.
  //
  // A near seek that stopped at its bound (store::Cursor::seekNearWithin) leaves
  // the cursor at EOF with the place it began: the rows around that place are
  // listed instead, and the first one from it on becomes current, now or once a
  // later listing step finds it (nearPending, takeNearRow).
  int refresh();
  // Whether the row a bounded near seek was looking for is still to be found.
  bool nearPending() const { return m_nearFrom != 0; }
  // After a listing step: when the pending row has been listed, moves the cursor
  // to it and returns its row; -1 while it is not found yet (or is no longer
  // wanted: the cursor moved, or nothing follows in the view).
  int takeNearRow();
  // Shows an empty view without listing, for a caller that has just found that
  // the cursor's filter admits no row (a sparse filter would otherwise be looked
  // for record by record). The next refresh() lists as usual.
  void showEmpty();
  bool shownEmpty() const { return m_shownEmpty; }
  // Lists anew from the row `start` (0: from the end of the view) without moving
  // the cursor, as for a jump of the scroll bar. Returns start's row, or the
  // nearest row listed; -1 when none.
  int relistAt(store::RecNo start);
  // Drops the cached row data and repaints: values were changed by other code.
  void redraw();

  store::RecNo recnoAt(int row) const;
  // The model row of a record, or -1 when it is not listed (yet).
  int rowOf(store::RecNo recno) const;
  // Whether the row's record could not be read (the row is marked so).
  bool unreadable(int row) const;

  // Listing more rows at either end, each step bounded by `examine` records;
  // they return how many rows joined the model.
  std::size_t listForward(std::size_t rows, std::size_t examine = kStepExamine);
  std::size_t listBackward(std::size_t rows, std::size_t examine = kStepExamine);
  bool forwardDone() const;
  bool backwardDone() const;
  bool listingDone() const { return forwardDone() && backwardDone(); }
  // Lists the whole view (unbounded: for small views, tools and tests).
  void listAll();

  // For the scroll bar: a row's place in the view's order (0 first, 1 last), the
  // record at about a place, and the estimated number of rows in the view.
  double placeOf(int row);
  store::RecNo recordAt(double place);
  double estimatedRows();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;

 signals:
  // An edit was refused (the value does not fit the field, the code page cannot
  // hold it, the row is locked, ...); the cell keeps its old value.
  void editRefused(int row, int column, const QString& message);
  // An edit changed the field (typed text committed, check box toggled).
  void cellEdited(int row, int column);

 private:
  struct CachedRow {
    store::Record record;
    std::vector<QString> texts;
    std::vector<CellStyle> styles;
    bool unreadable = false;
    QString error;
  };
  const CachedRow* cachedRow(int row) const;
  void dropCached(store::RecNo recno);
  // Writes a cell's text or check state; throws store::Error.
  void write(int column, const QVariant& value);
  // The write rule's reason a text field's cell refuses the text, or "".
  QString ruleRefusal(int column, const QString& text);
  void insertForward(const std::vector<store::RecNo>& rows);
  void insertBackward(const std::vector<store::RecNo>& rows);
  // Empties the model and lists around `start` (0: the end of the view).
  // lookFurther: when nothing is near the start, one longer (still bounded) step
  // at once; without it, later listing steps look further.
  void listAround(store::RecNo start, bool lookFurther = true);
  // Stops a listing whose cursor has gone (its alias closed).
  bool listerValid() const;

  store::Workspace& m_workspace;
  std::string m_alias;
  std::vector<GridColumn> m_columns;
  std::vector<int> m_fieldIndex;  // per column: field number, or -1
  std::vector<bool> m_alignRight;  // per column: a number, shown to the right
  StyleFunction m_rowStyle;
  QString m_toolTip;
  std::function<void(std::exception_ptr)> m_onError;
  std::function<void(int, int, std::exception_ptr)> m_onWriteError;

  // The listed rows: m_before (nearest the start first) above m_after.
  std::vector<store::RecNo> m_before;
  std::vector<store::RecNo> m_after;
  // Per listed record: 1 + its index in m_after, or -1 - its index in m_before.
  std::unordered_map<store::RecNo, std::int32_t> m_rowOf;
  std::unique_ptr<store::ViewLister> m_lister;
  store::Cursor* m_listerCursor = nullptr;

  mutable std::unordered_map<store::RecNo, CachedRow> m_cache;
  // Records whose read failed and was reported; reported again only after a
  // good read in between.
  mutable std::unordered_set<store::RecNo> m_reported;
  bool m_resetting = false;
  bool m_shownEmpty = false;  // showEmpty() and no listing since
  store::RecNo m_nearFrom = 0;  // the place a bounded near seek stopped short of a row, while pending
};

}  // namespace zentavo::ui
