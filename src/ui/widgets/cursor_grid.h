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
//
// Long views: the model holds a run of the view around what is shown and the
// grid lists more at either end as the user scrolls there, a bounded step at a
// time. The scroll bar is sized and placed from the key's place in the tag (the
// run listed says nothing of the view's length); dragging it lists anew from the
// row at that place. When the whole view is listed the bar is the plain one.
//
// Refused edits: when a typed text is refused as it is committed (by the
// column's check or by the store), the editor opens again on that cell with the
// text as typed, for correction; Escape gives it up.
//
// Errors: a failed read or cursor move is never dropped. It goes once to the
// error sink (setErrorSink; without one, to the message service), delivered
// from the event loop so that no message box opens inside a paint, and a row
// that cannot be read is marked as unreadable.
#pragma once

#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <exception>
#include <functional>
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

// The grid's vertical scroll bar. The view scrolls through the bar's own value
// (the top row of the rows listed); while the listing is partial the bar shows,
// and takes drags and clicks on, an estimate of the top row's place in the whole
// view instead, and a drag asks the grid to list from the place dragged to.
class KeyScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  explicit KeyScrollBar(QWidget* parent = nullptr);
  // Shows the place (0..1) of the top row and the share of the view on screen;
  // off: the plain bar over the rows listed.
  void setEstimate(bool on, double place = 0, double share = 1);
  bool estimating() const { return m_on; }
  double shownPlace() const { return m_place; }
  double shownShare() const { return m_share; }

 signals:
  // The user dragged the handle to a place (0 first row, 1 last).
  void placeDragged(double place);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void estimateOption(QStyleOptionSlider& option) const;
  double placeAt(int pixel) const;

  bool m_on = false;
  double m_place = 0;
  double m_share = 1;
  bool m_dragging = false;
  int m_grab = 0;  // pixels from the handle's start to the press
};

class CursorGrid : public QTableView {
  Q_OBJECT

 public:
  using QTableView::edit;  // edit(index), beside the override below
  // The alias must be open; the view is listed at once and the cursor's row made current.
  CursorGrid(store::Workspace& workspace, std::string alias, QWidget* parent = nullptr);
  ~CursorGrid() override;

  CursorGridModel& gridModel() { return *m_model; }
  store::Cursor& cursor() { return m_model->cursor(); }

  // The columns, at their widths; one of them (GridColumn::fill, else the
  // widest over a text field) stretches so that the columns reach the view's
  // right edge, and keeps doing so as the view or the other columns change.
  void setColumns(std::vector<GridColumn> columns);
  // The column that takes the rest of the width; -1 when none.
  int fillColumn() const { return m_fillColumn; }
  // The rows the grid shows at least: its least height holds them below the
  // header, and above the scroll bar of its columns while that is shown.
  // 0 (the default): no such minimum.
  void setLeastRows(int rows);
  QSize minimumSizeHint() const override;
  void setRowStyle(StyleFunction style) { m_model->setRowStyle(std::move(style)); }
  // The tooltip of the whole grid, also shown over cells whose column has none.
  void setGridToolTip(const QString& toolTip);

  // Lists the view anew and makes the cursor's row current (the nearest row when
  // the view no longer holds it; see CursorGridModel::refresh), keeping the column.
  void refresh();
  // An empty view at once, when the caller knows the filter admits no row; the
  // cursor stays at EOF and later syncs leave the view empty until a refresh().
  void showNone();
  // Repaints with fresh values and follows the cursor.
  void redraw();
  // Makes the cursor's row current (listing anew when it is not listed); at
  // EOF no row is current.
  void syncToCursor();
  // When no row is current, makes current the cell the view's focus would:
  // the first listed, current but not selected, the cursor moved to its row,
  // the rows in sight kept.
  // A window calls it before it shows, so that what follows from the row (a
  // contact shown beside the list) is settled once rather than as it appears.
  void takeFocusRow();

  // Where errors go: the window's error handling. Without a sink they are shown
  // by the message service.
  void setErrorSink(std::function<void(std::exception_ptr)> sink) { m_errorSink = std::move(sink); }
  // Where a cell write the store refused goes (the column and the error), at
  // once, in place of editRefused(); nothing was written.
  void setWriteErrorSink(std::function<void(int column, std::exception_ptr)> sink);
  KeyScrollBar* keyScrollBar() const { return m_keyBar; }
  // Lists the view from the row at about that place and shows it at the top, as
  // a drag of the scroll bar does; the cursor stays where it is.
  void showPlace(double place);
  // Rows listed beyond which the run is listed anew around the rows on screen
  // (the cursor's row kept current when it is among them), so that scrolling
  // through a long view holds what is near the screen, not all it went past.
  void setListLimit(int rows) { m_listLimit = rows; }

 signals:
  void cellEntered(int row, int column);
  void cellLeft(int row, int column);
  void cellEdited(int row, int column);
  // A cell's editor opened: the edit starts on that row, whatever brought the
  // focus to the cell (the mouse, Tab, code, an accessible action).
  void editStarted(int row, int column);
  void editRefused(int row, int column, const QString& message);

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void commitData(QWidget* editor) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  bool event(QEvent* event) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  friend class CursorGridDelegate;
  void onFocusChanged(QWidget* old, QWidget* now);
  // Widens or narrows the fill column to the width the others leave.
  void fitFillColumn();
  bool holds(const QWidget* widget) const;
  void makeCurrent(int row, int column);
  // Lists more at either end while the rows on screen and a margin are not all
  // listed, one bounded step per event.
  void ensureListed();
  // Lists anew around the top row on screen when more than the limit is listed.
  void trimListing();
  // Makes the cursor's row current again after a relisting, when it is listed.
  void restoreCurrent(int column);
  void updateKeyBar();
  int rowsOnScreen() const;
  void scrollPending();
  // Hands an error to the sink from the event loop.
  void report(std::exception_ptr error);
  // Opens the cell's editor again with the refused text.
  void reopenEditor(store::RecNo recno, int column, const QString& typed);

  // The editor an input method event opened: it gets the input method's
  // events and the keys while the grid keeps the focus, since a focus move
  // would make the input method commit the syllable half made.
  QPointer<QWidget> m_composer;
  bool m_opensForComposition = false;  // inside the edit() that opens it
  bool m_forwarding = false;           // a key is on its way to that editor
  CursorGridModel* m_model;
  CursorGridDelegate* m_delegate;
  KeyScrollBar* m_keyBar;
  std::function<void(std::exception_ptr)> m_errorSink;
  QTimer m_more;                // the next listing step while the screen lacks rows
  QTimer m_trim;                // a relisting around the screen once more than the limit is listed
  bool m_listing = false;       // inside ensureListed
  bool m_stepEvent = false;     // ensureListed runs as a listing step of its own (m_more)
  int m_listLimit = 8192;
  bool m_trimmed = false;       // a relisting (a trim, a drag) dropped the cursor's row: current again once listed
  int m_trimColumn = 0;
  bool m_listFailed = false;    // a listing step failed: no more until the next refresh
  bool m_reportQueued = false;  // an error waits for delivery; others meanwhile are not shown again
  bool m_scrollWanted = false;  // the current row is to be scrolled into view once the view has its size
  bool m_programmatic = false;  // the window's own code is moving the current cell
  bool m_inCell = false;        // a cell holds the focus
  bool m_enterPending = false;  // focus came by a mouse press that may also move the cell
  bool m_committing = false;    // inside commitData
  int m_fillColumn = -1;
  int m_leastRows = 0;
  std::vector<int> m_declaredWidths;  // each column's own width, the fill column's least
  bool m_fitting = false;             // inside fitFillColumn
  int m_refusedColumn = -1;     // the cell refused while committing: its column ...
  store::RecNo m_refusedRecno = 0;  // ... and record
};

}  // namespace zentavo::ui
