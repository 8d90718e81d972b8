// Grid columns declared as tables. A window lists its columns as ColumnDefs
// (kind, field, header, the widest text shown) and makeColumns() turns them
// into the grid's columns: date columns masked and holding real days, check
// columns over 0/1 or L fields, code columns read-only, text columns limited to
// the field's width. Every editable column checks typed text with the write
// rule of the bound boxes before the grid writes it, so a cell refuses what a
// box refuses, with the same message naming the column's header.
#pragma once

#include <QColor>
#include <QFontMetrics>
#include <functional>
#include <initializer_list>
#include <vector>

#include "core/forms/edit_protocol.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/cursor_grid_model.h"

namespace zentavo::ui {

class WindowBase;

enum class ColumnKind {
  Text,      // a text or number field, edited in place
  Date,      // a C(10) date field: mask 9999.99.99, always a real day
  ReadDate,  // a date shown, never edited
  Code,      // a code shown, never edited
  Check,     // a check box over a 0/1 number or an L field
  Computed,  // a text computed from the row (`compute`), never edited
};

struct ColumnDef {
  ColumnKind kind = ColumnKind::Text;
  const char* field = "";
  const char* header = "";
  // The widest text the column shows; its width sizes the column (null: the
  // header's width).
  const char* sample = nullptr;
  // The cell's look: empty takes the grid's row style (none for check columns).
  StyleFunction style = {};
  QColor headerBackground = {};  // invalid: the header's own
  // Takes the width left at the grid's right (the grid's widest text column
  // does when no column says so).
  bool fill = false;
  std::function<QString(const GridRow&)> compute = {};  // a Computed column's text
};

// The columns of a grid over `table`.
std::vector<GridColumn> makeColumns(const store::DbfTable& table, const QFontMetrics& fm,
                                    std::initializer_list<ColumnDef> defs);

// A grid over a work area as the windows' lists show it: named, compact rows,
// no row header (and no column header when no column has one), Tab leaves it; its columns declared; a refused cell edit shown
// by the window (the write rule's message, or the stop message naming the table
// and the column's header for a write the store refused); a row it cannot read
// goes to the window's error boundary.
// `accessibleName` is what a screen reader announces for it.
CursorGrid* listGrid(WindowBase& window, const std::string& alias, const QString& objectName,
                     const QString& accessibleName, std::initializer_list<ColumnDef> columns, QWidget* parent);

// A cell chosen by a double click or by the context menu's click (which makes
// it current first): `chosen` runs inside the window's error boundary.
void onCellChosen(WindowBase& window, CursorGrid* grid, std::function<void(const QModelIndex&)> chosen);

// `moved` runs when the grid's current row moves to a row, inside the window's error boundary.
void onRowChanged(WindowBase& window, CursorGrid* grid, std::function<void()> moved);

// Columns `first` to `first + count - 1` typed in or read-only; the grid's
// columns are set again only when that changes.
void setColumnsEditable(CursorGrid* grid, int first, int count, bool editable);

// The grid's lines in a colour of their own.
void setGridLineColour(CursorGrid* grid, const QColor& colour);

// The focus to the grid, on `column` of its cursor's row; `edit` opens the editor.
void focusCell(CursorGrid* grid, int column, bool edit = false);

// Runs the handling of the cell being typed in, as leaving it would (before a
// command that changes the grid's rows, or as the window closes); `cells` as
// for driveCellProtocol().
void finishCell(CursorGrid* grid, core::EditProtocol& protocol, const std::vector<std::string>& cells);

// Runs a grid's cells through a window's cell protocol: a cell entered, and a
// cell whose edit starts, remembers its values, a committed edit sets the flag, and the cell left with
// the flag set runs its handling on the row that was left; `handled` then runs
// once the grid has settled (to draw what the handling changed). `cells[i]`
// names column i's cell; a column beyond the list or named "" has none.
void driveCellProtocol(WindowBase& window, CursorGrid* grid, core::EditProtocol& protocol,
                       std::vector<std::string> cells, std::function<void()> handled);

}  // namespace zentavo::ui
