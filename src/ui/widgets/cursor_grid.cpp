#include "ui/widgets/cursor_grid.h"

#include <QScrollBar>

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QValidator>
#include <algorithm>
#include <cmath>

#include "store/change_set.h"
#include "store/error.h"
#include "ui/captions.h"
#include "ui/shell/message_service.h"

namespace zentavo::ui {

namespace {

// Steps of the scroll bar while it shows an estimate.
constexpr int kPlaceSteps = 10000;
// Rows kept listed beyond the screen either way.
constexpr int kMarginRows = 32;

// Refuses input longer than a text field's width in stored bytes. Text the code
// page cannot hold passes here and is refused, with a message, when committed.
class WidthValidator : public QValidator {
 public:
  WidthValidator(const store::Codec& codec, int width, QObject* parent)
      : QValidator(parent), m_codec(codec), m_width(width) {}
  State validate(QString& input, int&) const override {
    try {
      return m_codec.encode(input.toStdString()).size() <= static_cast<std::size_t>(m_width) ? Acceptable : Invalid;
    } catch (const store::Error&) {
      return Acceptable;
    }
  }

 private:
  const store::Codec& m_codec;
  int m_width;
};

}  // namespace

QString qtInputMask(const QString& xbaseMask) {
  static const QString kQtMeta = QStringLiteral("AaNnXx90Dd#HhBb><!;[]{}\\");
  QString out;
  for (QChar ch : xbaseMask) {
    switch (ch.unicode()) {
      case '9':
        out += QLatin1Char('0');
        break;
      case '#':
        out += QLatin1Char('#');
        break;
      case 'A':
        out += QLatin1Char('a');
        break;
      case 'N':
        out += QLatin1Char('n');
        break;
      case 'X':
        out += QLatin1Char('x');
        break;
      default:
        if (kQtMeta.contains(ch)) out += QLatin1Char('\\');
        out += ch;
    }
  }
  return out + QStringLiteral("; ");
}

// ---------------------------------------------------------------------------
// Delegate

CursorGridDelegate::CursorGridDelegate(CursorGridModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model) {}

QWidget* CursorGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
  const GridColumn& column = m_model.gridColumn(index.column());
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QStringLiteral("cursor_grid_editor"));
  edit->setFrame(false);
  // Opened by an input method's composition: the grid keeps the focus (the
  // view's focusing of its new editor lands on the grid) until it ends.
  if (auto* grid = qobject_cast<CursorGrid*>(parent ? parent->parentWidget() : nullptr); grid && grid->m_opensForComposition)
    edit->setFocusProxy(grid);
  if (!column.inputMask.isEmpty()) {
    edit->setInputMask(qtInputMask(column.inputMask));
  } else if (!column.field.empty()) {
    const store::DbfTable& t = m_model.cursor().dbf();
    const store::Field& f = t.field(t.requireField(column.field));
    if (f.type == store::FieldType::Character) edit->setValidator(new WidthValidator(t.codec(), f.length, edit));
  }
  return edit;
}

void CursorGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    edit->setText(index.data(Qt::EditRole).toString());
    return;
  }
  QStyledItemDelegate::setEditorData(editor, index);
}

void CursorGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    // With a mask the blank positions count: "2024.03.  " keeps its width.
    QString text = edit->inputMask().isEmpty() ? edit->text() : edit->displayText();
    model->setData(index, text, Qt::EditRole);
    return;
  }
  QStyledItemDelegate::setModelData(editor, model, index);
}

// ---------------------------------------------------------------------------
// Scroll bar

KeyScrollBar::KeyScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

void KeyScrollBar::setEstimate(bool on, double place, double share) {
  place = std::clamp(place, 0.0, 1.0);
  share = std::clamp(share, 0.0, 1.0);
  if (on == m_on && place == m_place && share == m_share) return;
  m_on = on;
  m_place = place;
  m_share = share;
  if (!on) m_dragging = false;
  update();
}

void KeyScrollBar::estimateOption(QStyleOptionSlider& option) const {
  initStyleOption(&option);
  int page = std::max(1, static_cast<int>(std::lround(m_share * kPlaceSteps)));
  option.minimum = 0;
  option.maximum = std::max(0, kPlaceSteps - page);
  option.pageStep = page;
  option.singleStep = 1;
  option.sliderPosition = option.sliderValue = static_cast<int>(std::lround(m_place * option.maximum));
}

double KeyScrollBar::placeAt(int pixel) const {
  QStyleOptionSlider option;
  estimateOption(option);
  QRect groove = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
  QRect handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
  int span = groove.height() - handle.height();
  if (span <= 0) return 0;
  return std::clamp(static_cast<double>(pixel - m_grab - groove.top()) / span, 0.0, 1.0);
}

void KeyScrollBar::paintEvent(QPaintEvent* event) {
  if (!m_on) return QScrollBar::paintEvent(event);
  QPainter painter(this);
  QStyleOptionSlider option;
  estimateOption(option);
  if (m_dragging) {
    option.activeSubControls = QStyle::SC_ScrollBarSlider;
    option.state |= QStyle::State_Sunken;
  }
  style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
}

void KeyScrollBar::mousePressEvent(QMouseEvent* event) {
  if (!m_on || event->button() != Qt::LeftButton) return QScrollBar::mousePressEvent(event);
  QStyleOptionSlider option;
  estimateOption(option);
  const QPoint at = event->position().toPoint();
  switch (style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, at, this)) {
    case QStyle::SC_ScrollBarSlider: {
      QRect handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
      m_dragging = true;
      m_grab = at.y() - handle.top();
      update();
      break;
    }
    case QStyle::SC_ScrollBarAddLine:
      setRepeatAction(SliderSingleStepAdd, 500, 50);
      triggerAction(SliderSingleStepAdd);
      break;
    case QStyle::SC_ScrollBarSubLine:
      setRepeatAction(SliderSingleStepSub, 500, 50);
      triggerAction(SliderSingleStepSub);
      break;
    case QStyle::SC_ScrollBarAddPage:
      setRepeatAction(SliderPageStepAdd, 500, 50);
      triggerAction(SliderPageStepAdd);
      break;
    case QStyle::SC_ScrollBarSubPage:
      setRepeatAction(SliderPageStepSub, 500, 50);
      triggerAction(SliderPageStepSub);
      break;
    default:
      break;
  }
  event->accept();
}

void KeyScrollBar::mouseMoveEvent(QMouseEvent* event) {
  if (!m_on) return QScrollBar::mouseMoveEvent(event);
  if (!m_dragging) return;
  double place = placeAt(event->position().toPoint().y());
  m_place = place;
  update();
  emit placeDragged(place);
}

void KeyScrollBar::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_on) return QScrollBar::mouseReleaseEvent(event);
  setRepeatAction(SliderNoAction);
  m_dragging = false;
  update();
}

// ---------------------------------------------------------------------------
// View

CursorGrid::CursorGrid(store::Workspace& workspace, std::string alias, QWidget* parent)
    : QTableView(parent), m_model(new CursorGridModel(workspace, std::move(alias), this)) {
  m_model->setErrorHandler([this](std::exception_ptr e) { report(e); });
  m_keyBar = new KeyScrollBar(this);
  setVerticalScrollBar(m_keyBar);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  m_delegate = new CursorGridDelegate(*m_model, this);
  setItemDelegate(m_delegate);
  setModel(m_model);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->hide();
  setWordWrap(false);
  // The columns' scroll bar coming or going changes the height the rows need.
  connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
    if (m_leastRows > 0) updateGeometry();
  });
  m_more.setSingleShot(true);
  m_more.setInterval(0);
  connect(&m_more, &QTimer::timeout, this, [this] {
    m_stepEvent = true;
    ensureListed();
    m_stepEvent = false;
  });
  m_trim.setSingleShot(true);
  m_trim.setInterval(0);
  connect(&m_trim, &QTimer::timeout, this, &CursorGrid::trimListing);
  connect(m_model, &CursorGridModel::cellEdited, this, &CursorGrid::cellEdited);
  connect(m_model, &CursorGridModel::editRefused, this, [this](int row, int column, const QString& message) {
    m_refusedRecno = m_model->recnoAt(row);
    m_refusedColumn = column;
    emit editRefused(row, column, message);
  });
  connect(qApp, &QApplication::focusChanged, this, &CursorGrid::onFocusChanged);
  connect(m_keyBar, &QScrollBar::valueChanged, this, &CursorGrid::ensureListed);
  connect(m_keyBar, &QScrollBar::rangeChanged, this, &CursorGrid::ensureListed);
  connect(m_keyBar, &KeyScrollBar::placeDragged, this, &CursorGrid::showPlace);
  // A column the user widens or narrows: the fill column gives or takes the
  // difference. The fill column dragged by hand becomes its own least width.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int width) {
    if (m_fitting) return;
    if (section == m_fillColumn && section < static_cast<int>(m_declaredWidths.size()))
      m_declaredWidths[static_cast<std::size_t>(section)] = width;
    fitFillColumn();
  });
  syncToCursor();
}

CursorGrid::~CursorGrid() {
  // Focus moves while the widgets go; this object must no longer hear of it.
  disconnect(qApp, &QApplication::focusChanged, this, &CursorGrid::onFocusChanged);
}

void CursorGrid::setColumns(std::vector<GridColumn> columns) {
  m_model->setColumns(std::move(columns));
  m_fillColumn = -1;
  m_declaredWidths.assign(static_cast<std::size_t>(m_model->columnCount()), 0);
  int widest = -1;
  int widestWidth = -1;
  const store::DbfTable& table = m_model->cursor().dbf();
  for (int i = 0; i < m_model->columnCount(); ++i) {
    const GridColumn& c = m_model->gridColumn(i);
    if (c.width > 0) setColumnWidth(i, c.width);
    m_declaredWidths[static_cast<std::size_t>(i)] = columnWidth(i);
    if (c.fill && m_fillColumn < 0) m_fillColumn = i;
    const int f = c.field.empty() ? -1 : table.fieldIndex(c.field);
    const bool text = !c.checkBox && (f < 0 ? c.field.empty() && bool(c.compute)
                                            : table.field(f).type == store::FieldType::Character ||
                                                  table.field(f).type == store::FieldType::Memo);
    if (text && columnWidth(i) > widestWidth) {
      widest = i;
      widestWidth = columnWidth(i);
    }
  }
  if (m_fillColumn < 0) m_fillColumn = widest;
  fitFillColumn();
  syncToCursor();
}

void CursorGrid::fitFillColumn() {
  if (m_fitting || m_fillColumn < 0 || m_fillColumn >= m_model->columnCount()) return;
  if (isColumnHidden(m_fillColumn)) return;
  int others = 0;
  for (int i = 0; i < m_model->columnCount(); ++i)
    if (i != m_fillColumn && !isColumnHidden(i)) others += columnWidth(i);
  const int least = m_declaredWidths[static_cast<std::size_t>(m_fillColumn)];
  const int width = std::max(least, viewport()->width() - others);
  if (width == columnWidth(m_fillColumn)) return;
  m_fitting = true;
  setColumnWidth(m_fillColumn, width);
  m_fitting = false;
}

void CursorGrid::setGridToolTip(const QString& toolTip) {
  setToolTip(toolTip);
  m_model->setToolTip(toolTip);
}

void CursorGrid::report(std::exception_ptr error) {
  // A damaged file fails many rows at once: one message for them.
  if (m_reportQueued) return;
  m_reportQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this, error] {
        m_reportQueued = false;
        if (m_errorSink) {
          m_errorSink(error);
          return;
        }
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          MessageService::error(this, QString::fromStdString(e.what()));
        } catch (...) {
          MessageService::error(this, QString::fromUtf8(caption::kit::kUnknownError));
        }
      },
      Qt::QueuedConnection);
}

void CursorGrid::setWriteErrorSink(std::function<void(int column, std::exception_ptr)> sink) {
  if (!sink) {
    m_model->setWriteErrorHandler({});
    return;
  }
  m_model->setWriteErrorHandler([this, sink = std::move(sink)](int row, int column, std::exception_ptr error) {
    m_refusedRecno = m_model->recnoAt(row);
    m_refusedColumn = column;
    sink(column, error);
  });
}

void CursorGrid::commitData(QWidget* editor) {
  // A message shown during the commit takes the focus from the editor, which
  // commits again from inside: only the outer commit looks at the refusal.
  if (m_committing) return QTableView::commitData(editor);
  auto* line = qobject_cast<QLineEdit*>(editor);
  const QString typed = line ? line->text() : QString();
  m_committing = true;
  m_refusedColumn = -1;
  try {
    // The typed value and the handling its cell runs at once are one change.
    store::ChangeSet set("입력");
    QTableView::commitData(editor);
    set.commit();
  } catch (...) {
    // The set could not land (a full disk): it is undone, and said.
    report(std::current_exception());
  }
  m_committing = false;
  if (line && m_refusedColumn >= 0) reopenEditor(m_refusedRecno, m_refusedColumn, typed);
  m_refusedColumn = -1;
}

void CursorGrid::reopenEditor(store::RecNo recno, int column, const QString& typed) {
  // After the view has closed the editor it committed. Only while the cell is
  // still the current one and nothing else is edited: a user who moved on to
  // another cell is not pulled back (that cell's own commit could be refused in
  // turn, and the two would take the editor from each other).
  QTimer::singleShot(0, this, [this, recno, column, typed] {
    const int row = m_model->rowOf(recno);
    if (row < 0 || column >= m_model->columnCount() || !isVisible() || state() == EditingState) return;
    const QModelIndex idx = m_model->index(row, column);
    if (currentIndex() != idx || !(m_model->flags(idx) & Qt::ItemIsEditable)) return;
    edit(idx);
    if (auto* line = qobject_cast<QLineEdit*>(indexWidget(idx))) {
      line->setText(typed);
      line->setFocus(Qt::OtherFocusReason);
    }
  });
}

int CursorGrid::rowsOnScreen() const {
  int h = verticalHeader()->defaultSectionSize();
  return h > 0 ? viewport()->height() / h + 1 : 1;
}

void CursorGrid::makeCurrent(int row, int column) {
  m_programmatic = true;
  if (row < 0 || m_model->columnCount() == 0) {
    selectionModel()->clearCurrentIndex();
    selectionModel()->clearSelection();
    // No row current at the end of the view: its last rows are in sight.
    if (row < 0 && m_model->rowCount() > 0 && m_model->forwardDone()) scrollToBottom();
  } else {
    QModelIndex idx = m_model->index(row, std::clamp(column, 0, m_model->columnCount() - 1));
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
    scrollTo(idx);
    // Before the view is shown (a window still being opened) the scroll means
    // nothing: it is done again as the view gets its size, and once more when
    // the show is over.
    m_scrollWanted = !isVisible();
  }
  m_programmatic = false;
  ensureListed();
}

void CursorGrid::scrollPending() {
  if (!m_scrollWanted || !isVisible() || viewport()->height() <= 0) return;
  QModelIndex idx = currentIndex();
  if (idx.isValid()) scrollTo(idx);
}

void CursorGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  fitFillColumn();
  scrollPending();
  ensureListed();
}

void CursorGrid::showEvent(QShowEvent* event) {
  QTableView::showEvent(event);
  // Layouts and the window area size the view after the show: scroll again
  // once they are done.
  QTimer::singleShot(0, this, [this] {
    scrollPending();
    m_scrollWanted = false;
    ensureListed();
  });
}

void CursorGrid::refresh() {
  m_trimmed = false;
  int column = std::max(currentIndex().column(), 0);
  m_listFailed = false;
  int row = m_model->refresh();
  makeCurrent(row, column);
}

void CursorGrid::showNone() {
  m_listFailed = false;
  m_model->showEmpty();
  makeCurrent(-1, std::max(currentIndex().column(), 0));
}

void CursorGrid::redraw() {
  m_model->redraw();
  syncToCursor();
}

void CursorGrid::syncToCursor() {
  store::Cursor* c = m_model->cursorIfOpen();
  if (!c) {
    // The alias was closed (the window is going): nothing to show.
    if (m_model->rowCount() > 0) m_model->refresh();
    return;
  }
  if (c->eof() && m_model->shownEmpty()) return;  // known to hold no row
  int row = c->eof() ? -1 : m_model->rowOf(c->recno());
  if (row < 0) {
    refresh();
    return;
  }
  makeCurrent(row, std::max(currentIndex().column(), 0));
}

void CursorGrid::takeFocusRow() {
  if (currentIndex().isValid() || m_model->rowCount() == 0 || m_model->columnCount() == 0) return;
  // As the focus does it: the rows in sight stay (the first may be out of
  // sight, below the last rows shown at the end of the view).
  const bool scrolls = hasAutoScroll();
  setAutoScroll(false);
  selectionModel()->setCurrentIndex(m_model->index(0, 0), QItemSelectionModel::NoUpdate);
  setAutoScroll(scrolls);
  m_scrollWanted = false;  // a scroll left from an earlier row, not to this one
}

void CursorGrid::showPlace(double place) {
  int column = std::max(currentIndex().column(), 0);
  int row;
  if (m_model->listingDone()) {
    // Everything is listed: the place is a row.
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(static_cast<int>(std::lround(place * bar->maximum())));
    return;
  }
  try {
    store::RecNo start = place >= 1.0 ? 0 : m_model->recordAt(place);
    m_listFailed = false;
    row = m_model->relistAt(start);
  } catch (...) {
    report(std::current_exception());
    return;
  }
  restoreCurrent(column);
  m_trimmed = !currentIndex().isValid();
  m_trimColumn = column;
  if (row >= 0) {
    if (place >= 1.0)
      scrollToBottom();
    else
      verticalScrollBar()->setValue(row);
  }
  ensureListed();
  // The handle stays where the user holds it.
  if (m_keyBar->estimating()) m_keyBar->setEstimate(true, place, m_keyBar->shownShare());
}

void CursorGrid::restoreCurrent(int column) {
  m_programmatic = true;
  store::Cursor* c = m_model->cursorIfOpen();
  int current = c && !c->eof() ? m_model->rowOf(c->recno()) : -1;
  if (current >= 0)
    selectionModel()->setCurrentIndex(m_model->index(current, std::min(column, m_model->columnCount() - 1)),
                                      QItemSelectionModel::ClearAndSelect);
  m_programmatic = false;
}

void CursorGrid::trimListing() {
  if (m_model->rowCount() <= m_listLimit || state() == EditingState || m_model->nearPending()) return;
  const int topRow = rowAt(0);
  const store::RecNo top = topRow >= 0 ? m_model->recnoAt(topRow) : 0;
  if (top == 0) return;
  const int column = std::max(currentIndex().column(), 0);
  int row = -1;
  try {
    row = m_model->relistAt(top);
  } catch (...) {
    m_listFailed = true;
    report(std::current_exception());
    return;
  }
  restoreCurrent(column);
  m_trimmed = !currentIndex().isValid();
  m_trimColumn = column;
  if (row >= 0) verticalScrollBar()->setValue(row);
  ensureListed();
}

void CursorGrid::ensureListed() {
  if (m_listing || m_listFailed) return;
  m_listing = true;
  // Never inside the move that listed the rows: once the view is at rest.
  if (m_model->rowCount() > m_listLimit && !m_trim.isActive()) m_trim.start();
  const int screen = rowsOnScreen();
  const int margin = std::max(screen, kMarginRows);
  bool more = false;
  int nearRow = -1;
  try {
    int top = verticalScrollBar()->value();
    // A row a bounded near seek did not reach is looked for further on, a step
    // at a time, however many rows are listed before it.
    const bool near = m_model->nearPending();
    if (near && !m_stepEvent) {
      // Looked for in steps of their own, never inside the move that started it.
      more = true;
    } else if ((near || top + screen + margin >= m_model->rowCount()) && !m_model->forwardDone()) {
      m_model->listForward(static_cast<std::size_t>(2 * margin));
      nearRow = m_model->takeNearRow();
      more = (m_model->nearPending() || top + screen + margin >= m_model->rowCount()) && !m_model->forwardDone();
    } else if (near) {
      nearRow = m_model->takeNearRow();
    }
    if (verticalScrollBar()->value() < margin && !m_model->backwardDone()) {
      m_model->listBackward(static_cast<std::size_t>(2 * margin));
      more = more || (verticalScrollBar()->value() < margin && !m_model->backwardDone());
    }
  } catch (...) {
    m_listFailed = true;
    more = false;
    report(std::current_exception());
  }
  m_listing = false;
  // The row found becomes current as a refresh would have made it.
  if (nearRow >= 0) makeCurrent(nearRow, std::max(currentIndex().column(), 0));
  // The cursor's row dropped by a relisting and listed again is current again.
  else if (!currentIndex().isValid() && m_trimmed) restoreCurrent(m_trimColumn);
  if (more && isVisible())
    m_more.start();
  updateKeyBar();
}

void CursorGrid::updateKeyBar() {
  // A partial listing always has more to scroll to, even when it fits the screen.
  const bool partial = !m_model->listingDone() && m_model->rowCount() > 0;
  const Qt::ScrollBarPolicy policy = partial ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
  if (verticalScrollBarPolicy() != policy) setVerticalScrollBarPolicy(policy);
  if (!partial) {
    m_keyBar->setEstimate(false);
    return;
  }
  try {
    int top = std::clamp(verticalScrollBar()->value(), 0, m_model->rowCount() - 1);
    double rows = std::max(1.0, m_model->estimatedRows());
    double share = std::min(1.0, rowsOnScreen() / rows);
    double place = m_model->placeOf(top);
    // The row's place runs over the whole order; the top row stops a screen short of its end.
    m_keyBar->setEstimate(true, share < 1 ? std::min(1.0, place / (1 - share)) : 0, share);
  } catch (...) {
    report(std::current_exception());
    m_keyBar->setEstimate(false);
  }
}

void CursorGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (m_programmatic) return;
  bool entering = m_enterPending;
  m_enterPending = false;
  if (m_inCell && !entering && previous.isValid()) emit cellLeft(previous.row(), previous.column());
  if (current.isValid()) {
    store::RecNo r = m_model->recnoAt(current.row());
    try {
      store::Cursor& c = m_model->cursor();
      if (r && (c.eof() || c.recno() != r)) c.go(r);
    } catch (...) {
      // The cursor stays where it was; so does the grid's current row.
      report(std::current_exception());
      QTimer::singleShot(0, this, &CursorGrid::syncToCursor);
      return;
    }
    if (m_inCell) emit cellEntered(current.row(), current.column());
  }
}

void CursorGrid::setLeastRows(int rows) {
  m_leastRows = rows;
  updateGeometry();
}

QSize CursorGrid::minimumSizeHint() const {
  QSize least = QTableView::minimumSizeHint();
  if (m_leastRows <= 0) return least;
  const int header = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sizeHint().height();
  const int bar = horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && horizontalScrollBar()->maximum() > 0
                      ? horizontalScrollBar()->sizeHint().height()
                      : 0;
  least.setHeight(std::max(least.height(),
                           header + m_leastRows * verticalHeader()->defaultSectionSize() + bar + 2 * frameWidth()));
  return least;
}

bool CursorGrid::holds(const QWidget* widget) const { return widget && (widget == this || isAncestorOf(widget)); }

void CursorGrid::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  if (m_inCell) return;
  m_inCell = true;
  // A click moves the current cell after giving the focus: enter the cell it lands on.
  if (event->reason() == Qt::MouseFocusReason) {
    m_enterPending = true;
    return;
  }
  QModelIndex idx = currentIndex();
  if (idx.isValid()) emit cellEntered(idx.row(), idx.column());
}

void CursorGrid::mousePressEvent(QMouseEvent* event) {
  QTableView::mousePressEvent(event);
  if (m_enterPending) {
    // The click left the current cell where it was.
    m_enterPending = false;
    QModelIndex idx = currentIndex();
    if (idx.isValid()) emit cellEntered(idx.row(), idx.column());
  }
}

void CursorGrid::onFocusChanged(QWidget* old, QWidget* now) {
  if (!m_inCell || !holds(old) || holds(now)) return;
  // Switching to another program takes the focus from every widget: no cell is left.
  if (!now && !QApplication::activeWindow()) return;
  m_inCell = false;
  m_enterPending = false;
  QModelIndex idx = currentIndex();
  if (idx.isValid()) emit cellLeft(idx.row(), idx.column());
}

void CursorGrid::rowsInserted(const QModelIndex& parent, int start, int end) {
  int value = verticalScrollBar()->value();
  QTableView::rowsInserted(parent, start, end);
  // Rows listed above the first: keep the rows on screen where they are.
  if (start == 0 && end + 1 < m_model->rowCount()) {
    int n = end - start + 1;
    updateGeometries();
    verticalScrollBar()->setValue(value + n);
  }
}

QModelIndex CursorGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  try {
    const int row = currentIndex().row();
    const int column = std::max(currentIndex().column(), 0);
    const int page = rowsOnScreen();
    const bool control = (modifiers & Qt::ControlModifier) != 0;
    if (control && action == MoveHome && !m_model->backwardDone()) {
      // The first row of the whole view: listed anew from the start of the order.
      m_model->relistAt(m_model->recordAt(0));
      return m_model->index(0, column);
    }
    if (control && action == MoveEnd && !m_model->forwardDone()) {
      m_model->relistAt(0);
      return m_model->index(m_model->rowCount() - 1, column);
    }
    if ((action == MoveDown || action == MovePageDown || action == MoveNext) && row + page >= m_model->rowCount() - 1)
      m_model->listForward(static_cast<std::size_t>(2 * page));
    else if ((action == MoveUp || action == MovePageUp || action == MovePrevious) && row - page <= 0)
      m_model->listBackward(static_cast<std::size_t>(2 * page));
  } catch (...) {
    report(std::current_exception());
  }
  return QTableView::moveCursor(action, modifiers);
}

// The view of this Qt version opens the cell's editor on an input method's
// first event but does not hand the event to it, and the editor's taking the
// focus makes the input method commit what it holds in pre-edit and start
// afresh: syllables were lost (an input method may send a syllable's commit
// before the next one's pre-edit, so no event says it holds nothing). An
// editor opened by an input method event therefore never takes the focus: the
// grid keeps it for the whole edit and hands the editor the input method's
// events and the keys, so the editor's own handling (Enter, Tab, Escape) runs.
void CursorGrid::inputMethodEvent(QInputMethodEvent* event) {
  if (m_composer) {
    QApplication::sendEvent(m_composer, event);
    return;
  }
  const bool typed = !event->commitString().isEmpty() || !event->preeditString().isEmpty();
  if (state() != EditingState && (editTriggers() & AnyKeyPressed) && typed && currentIndex().isValid()) {
    m_opensForComposition = true;
    const bool opened = edit(currentIndex(), AnyKeyPressed, event);
    m_opensForComposition = false;
    if (QWidget* editor = opened ? indexWidget(currentIndex()) : nullptr) {
      m_composer = editor;
      // What is typed replaces the cell's text, as a key stroke's does.
      if (auto* line = qobject_cast<QLineEdit*>(editor)) line->selectAll();
      QApplication::sendEvent(editor, event);
      return;
    }
  }
  QTableView::inputMethodEvent(event);
}

QVariant CursorGrid::inputMethodQuery(Qt::InputMethodQuery query) const {
  // While the grid holds the focus for its editor, the input method asks the editor.
  if (m_composer) return m_composer->inputMethodQuery(query);
  return QTableView::inputMethodQuery(query);
}

bool CursorGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  const bool wasEditing = state() == EditingState;
  const bool opened = QTableView::edit(index, trigger, event);
  if (opened && !wasEditing && state() == EditingState) emit editStarted(index.row(), index.column());
  return opened;
}

bool CursorGrid::event(QEvent* event) {
  const QEvent::Type t = event->type();
  // A key the editor leaves is passed up to the grid again: that one the grid handles.
  if ((t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride) && m_composer && !m_forwarding) {
    m_forwarding = true;
    QApplication::sendEvent(m_composer, event);
    m_forwarding = false;
    return true;
  }
  return QTableView::event(event);
}

void CursorGrid::focusOutEvent(QFocusEvent* event) {
  // The focus leaving the grid leaves the editor it kept: the typing is committed.
  const Qt::FocusReason why = event->reason();
  if (QWidget* editor = m_composer; editor && why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason) {
    commitData(editor);
    if (m_composer) closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
  QTableView::focusOutEvent(event);
}

}  // namespace zentavo::ui
