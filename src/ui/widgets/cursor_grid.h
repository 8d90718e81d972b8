// A grid over a workspace cursor: a table view of CursorGridModel whose current
// row is the shared cursor's row. Moving in the grid moves the cursor; code that
// moves the cursor calls syncToCursor() (or redraw(), which also repaints), and
// after a change of the cursor's filter or order, or of the rows, refresh().
//
// Cell protocol for the editing windows: while the grid holds the focus, a cell
// that becomes current is entered and the cell it replaces is left; leaving the
// grid for another control leaves the current cell. cellLeft() is emitted while
// the shared cursor is still on the row of the cell left, so the follow-up of an
// edit works on that row; cellEdited() follows every committed change. Moves
// made by the window's own code (refresh, syncToCursor) emit none of these.
#pragma once

#include <QStyledItemDelegate>
#include <QTableView>
#include <string>
#include <vector>

#include "ui/widgets/cursor_grid_model.h"

namespace zentavo::ui {

// Translates an xBase input mask (9 and # digits, A letters, N letters and
// digits, X any character, the rest literal) into a QLineEdit mask whose
// positions may stay blank, so that "9999.99.99" also takes the empty date.
QString qtInputMask(const QString& xbaseMask);

// The line editors of the grid's cells: the column's input mask, and for text
// fields no more than the field's width in stored bytes.
class CursorGridDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit CursorGridDelegate(CursorGridModel& model, QObject* parent = nullptr);
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 private:
  CursorGridModel& m_model;
};

class CursorGrid : public QTableView {
  Q_OBJECT

 public:
  // The alias must be open; the view is listed at once and the cursor's row made current.
  CursorGrid(store::Workspace& workspace, std::string alias, QWidget* parent = nullptr);
  ~CursorGrid() override;

  CursorGridModel& gridModel() { return *m_model; }
  store::Cursor& cursor() { return m_model->cursor(); }

  void setColumns(std::vector<GridColumn> columns);
  void setRowStyle(StyleFunction style) { m_model->setRowStyle(std::move(style)); }
  // The tooltip of the whole grid, also shown over cells whose column has none.
  void setGridToolTip(const QString& toolTip);

  // Lists the view anew and makes the cursor's row current (the nearest row when
  // the view no longer holds it; see CursorGridModel::refresh), keeping the column.
  void refresh();
  // Repaints with fresh values and follows the cursor.
  void redraw();
  // Makes the cursor's row current (listing anew when it is not listed).
  void syncToCursor();

 signals:
  void cellEntered(int row, int column);
  void cellLeft(int row, int column);
  void cellEdited(int row, int column);
  void editRefused(int row, int column, const QString& message);

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void onFocusChanged(QWidget* old, QWidget* now);
  bool holds(const QWidget* widget) const;
  void makeCurrent(int row, int column);
  void onScrolled(int value);

  CursorGridModel* m_model;
  CursorGridDelegate* m_delegate;
  bool m_programmatic = false;  // the window's own code is moving the current cell
  bool m_inCell = false;        // a cell holds the focus
  bool m_enterPending = false;  // focus came by a mouse press that may also move the cell
};

}  // namespace zentavo::ui
