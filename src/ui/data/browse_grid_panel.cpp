/*
 * Shows the open table in a CursorGrid that is thrown away and built again on a Table change,
 * because the columns come from the table's fields. Smaller changes refresh or redraw the existing
 * grid. A click passes through eventFilter, which notes the Shift key, and then the clicked
 * handler, which hands the record to the browser through the window's run. With no table, an empty
 * widget takes the grid's place and the grid pointer is null.
 */
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "ui/captions.h"
#include "ui/data/browse_delegate.h"
#include "ui/data/browse_panels.h"
#include "ui/data/table_browser_window.h"
#include "ui/widgets/cursor_grid.h"

namespace zentavo::ui {

using core::BrowseChange;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The deletion mark, then one column per field, the last taking what the
// window leaves.
std::vector<GridColumn> browseColumns(core::TableBrowser& b) {
  std::vector<GridColumn> columns;
  // This has to remain the first column, as the click handler takes column 0 for the deletion
  // mark.
  GridColumn mark = GridColumn::computed(QString(), [](const GridRow& row) {
    return row.deleted() ? QStringLiteral("■") : QStringLiteral("□");
  });
  mark.width = 24;
  mark.toolTip = QString::fromUtf8(caption::kBrowseMarkTip);
  columns.push_back(mark);
  const store::DbfTable& t = b.cursor().dbf();
  for (const core::BrowseColumn& c : b.columns()) {
    GridColumn col = c.type == store::FieldType::Logical ? GridColumn::check(c.field, q(c.field))
                                                         : GridColumn::bound(c.field, q(c.field));
    col.width = c.width;
    col.readOnly = c.readOnly;
    // The field number is looked up once and kept by the check below, together with a reference to
    // the table, so the columns must not be used after that table is gone.
    const int field = t.requireField(c.field);
    if (!col.checkBox)
      col.validate = [&t, field](const QString& text) {
        auto why = core::browseRefusal(t, field, text.toStdString());
        return why ? q(*why) : QString();
      };
    columns.push_back(std::move(col));
  }
  // The list is never empty, since the mark column is always there.
  columns.back().fill = true;
  return columns;
}

}  // namespace

BrowseGridPanel::BrowseGridPanel(TableBrowserWindow& w, BrowseControlPanel& controls, QWidget* parent)
    : BrowsePanel(w, "", "browseGrid", parent), m_w(w), m_controls(controls) {
  setFlat(true);
  m_layout = new QVBoxLayout(this);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_empty = new QWidget(this);
  m_empty->setMinimumSize(400, 200);
  m_layout->addWidget(m_empty);
}

// The rebuild comes first and may leave no grid, hence the test after it. Rows outranks Row when
// both are told, so a single update is made.
void BrowseGridPanel::redraw(core::BrowseChanges changes) {
  if (changes.has(BrowseChange::Table)) rebuild();
  if (!m_grid) return;
  if (changes.has(BrowseChange::Rows))
    m_grid->refresh();
  else if (changes.has(BrowseChange::Row))
    m_grid->redraw();
}

// The clicked signal carries only an index, so the Shift state is kept from the press that came
// before it. The event is passed on, not consumed.
bool BrowseGridPanel::eventFilter(QObject* watched, QEvent* event) {
  if (m_grid && watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress)
    m_shift = static_cast<QMouseEvent*>(event)->modifiers().testFlag(Qt::ShiftModifier);
  return BrowsePanel::eventFilter(watched, event);
}

// The old grid is deleted at once and the pointer cleared before anything can return, so grid()
// cannot hand out a dead widget when the new table is missing.
void BrowseGridPanel::rebuild() {
  delete m_grid;
  m_grid = nullptr;
  core::TableBrowser& b = m_w.browser();
  m_empty->setVisible(!b.hasTable());
  if (!b.hasTable()) return;
  m_grid = new CursorGrid(m_w.workspace(), core::kBrowseAlias, this);
  m_grid->setObjectName(QStringLiteral("grid"));
  m_grid->setAccessibleName(q(b.caption()));
  QFont font = m_grid->font();
  font.setFamilies({QStringLiteral("굴림"), QStringLiteral("Gulim"), font.family()});
  m_grid->setFont(font);
  // The row height is taken from the font metrics, so the font must be set before this line.
  m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
  m_grid->verticalHeader()->hide();
  m_grid->setTabKeyNavigation(false);
  m_grid->horizontalHeader()->setMinimumSectionSize(12);
  m_grid->setColumns(browseColumns(b));
  m_grid->setItemDelegate(new BrowseDelegate(m_grid->gridModel(), m_grid));
  // The connections belong to this one grid and its selection model, so they have to be made again
  // after each rebuild.
  connectGrid();
  m_layout->addWidget(m_grid);
  m_grid->refresh();
}

// Unreadable rows and refused writes go to the window's error boundary; a
// click (shift held or on the mark) is the browser's.
void BrowseGridPanel::connectGrid() {
  m_grid->setErrorSink([this](std::exception_ptr e) {
    // The stored exception is thrown again inside guarded, so that the window's boundary handles
    // it like one raised by a command.
    m_w.guarded([&] { std::rethrow_exception(e); }, {core::kBrowseAlias});
  });
  m_grid->setWriteErrorSink([this](int column, std::exception_ptr e) {
    const GridColumn& c = m_grid->gridModel().gridColumn(column);
    m_w.guarded([&] { std::rethrow_exception(e); }, {core::kBrowseAlias, c.field, c.header});
  });
  connect(m_grid, &CursorGrid::editRefused, &m_w, [this](int, int, const QString& why) { m_w.refuse(why); });
  m_grid->viewport()->installEventFilter(this);
  connect(m_grid, &QAbstractItemView::clicked, &m_w, m_w.guard([this](const QModelIndex& index) {
            const store::RecNo recno = m_grid->gridModel().recnoAt(index.row());
            // A record number of zero means the row has no record, and the click is dropped.
            if (!recno) return;
            m_w.run([&] { return m_w.browser().click(recno, m_shift, index.column() == 0); });
          }));
  // Moving through the rows does not have to come with a document change, so the deletion label is
  // updated directly from here.
  connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, &m_w,
          [this] { m_controls.showDeletedMark(); });
}

}  // namespace zentavo::ui
