#include "ui/widgets/cursor_grid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QValidator>

#include "store/error.h"

namespace zentavo::ui {

namespace {

// Rows listed at once when the user scrolls to the top of a view listed in part.
constexpr std::size_t kScrollChunk = 512;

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
// View

CursorGrid::CursorGrid(store::Workspace& workspace, std::string alias, QWidget* parent)
    : QTableView(parent), m_model(new CursorGridModel(workspace, std::move(alias), this)) {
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
  connect(m_model, &CursorGridModel::cellEdited, this, &CursorGrid::cellEdited);
  connect(m_model, &CursorGridModel::editRefused, this, &CursorGrid::editRefused);
  connect(qApp, &QApplication::focusChanged, this, &CursorGrid::onFocusChanged);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CursorGrid::onScrolled);
  syncToCursor();
}

CursorGrid::~CursorGrid() {
  // Focus moves while the widgets go; this object must no longer hear of it.
  disconnect(qApp, &QApplication::focusChanged, this, &CursorGrid::onFocusChanged);
}

void CursorGrid::setColumns(std::vector<GridColumn> columns) {
  m_model->setColumns(std::move(columns));
  for (int i = 0; i < m_model->columnCount(); ++i)
    if (int w = m_model->gridColumn(i).width; w > 0) setColumnWidth(i, w);
  syncToCursor();
}

void CursorGrid::setGridToolTip(const QString& toolTip) {
  setToolTip(toolTip);
  m_model->setToolTip(toolTip);
}

void CursorGrid::makeCurrent(int row, int column) {
  m_programmatic = true;
  if (row < 0 || m_model->columnCount() == 0) {
    selectionModel()->clearCurrentIndex();
    selectionModel()->clearSelection();
  } else {
    QModelIndex idx = m_model->index(row, std::clamp(column, 0, m_model->columnCount() - 1));
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
    scrollTo(idx);
  }
  m_programmatic = false;
}

void CursorGrid::refresh() {
  int column = std::max(currentIndex().column(), 0);
  int row = m_model->refresh();
  makeCurrent(row, column);
}

void CursorGrid::redraw() {
  m_model->redraw();
  syncToCursor();
}

void CursorGrid::syncToCursor() {
  store::Cursor* c = nullptr;
  try {
    c = &m_model->cursor();
  } catch (const store::Error&) {
    return;
  }
  int row = c->eof() ? -1 : m_model->rowOf(c->recno());
  if (row < 0 && !c->eof()) {
    m_model->flushListed();
    row = m_model->rowOf(c->recno());
  }
  if (row < 0) {
    refresh();
    return;
  }
  makeCurrent(row, std::max(currentIndex().column(), 0));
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
    } catch (const store::Error&) {
      return;
    }
    if (m_inCell) emit cellEntered(current.row(), current.column());
  }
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
    int step = verticalScrollMode() == QAbstractItemView::ScrollPerItem ? 1 : verticalHeader()->defaultSectionSize();
    verticalScrollBar()->setValue(value + n * step);
  }
}

void CursorGrid::onScrolled(int value) {
  if (value == verticalScrollBar()->minimum() && !m_model->backwardDone()) m_model->listBackward(kScrollChunk);
}

QModelIndex CursorGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  // Ctrl+Home and Ctrl+End go to the ends of the whole view, not of the rows listed so far.
  if ((modifiers & Qt::ControlModifier) && (action == MoveHome || action == MoveEnd)) m_model->listAll();
  return QTableView::moveCursor(action, modifiers);
}

}  // namespace zentavo::ui
