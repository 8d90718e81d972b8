#include "ui/widgets/grid_columns.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

#include "core/forms/field_input.h"
#include "ui/shell/window_base.h"
#include "ui/widgets/field_validator.h"

namespace zentavo::ui {

namespace {

// The rows a grid shows at least, whatever the screen.
constexpr int kLeastRows = 5;

// The grid's cell editors with the boxes' typing rule: a keystroke beyond the
// field is not taken, and a paste that does not fit stays in the editor to be
// refused, with its message, when the cell is committed.
class FieldCellDelegate : public CursorGridDelegate {
 public:
  FieldCellDelegate(CursorGridModel& model, QObject* parent) : CursorGridDelegate(model, parent), m_model(model) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = CursorGridDelegate::createEditor(parent, option, index);
    auto* line = qobject_cast<QLineEdit*>(editor);
    const GridColumn& column = m_model.gridColumn(index.column());
    if (!line || !line->inputMask().isEmpty() || column.field.empty()) return editor;
    const store::DbfTable& t = m_model.cursor().dbf();
    const core::FieldInput input =
        core::FieldInput::of(t.field(t.requireField(column.field)), column.header.toStdString());
    if (input.kind == core::InputKind::Text || input.kind == core::InputKind::Number) {
      delete line->validator();
      FieldValidator::install(line, input);
      line->setProperty("cellRow", index.row());
      line->setProperty("cellColumn", index.column());
    }
    return editor;
  }

 protected:
  // Enter on a text that does not fit: the refusal is said, and the editor stays
  // open with the text for correction.
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* line = qobject_cast<QLineEdit*>(object);
    if (line && event->type() == QEvent::KeyPress && !line->hasAcceptableInput() &&
        line->property("cellColumn").isValid()) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      const int column = line->property("cellColumn").toInt();
      const GridColumn& c = m_model.gridColumn(column);
      if ((key == Qt::Key_Return || key == Qt::Key_Enter) && c.validate) {
        const QString why = c.validate(line->text());
        if (!why.isEmpty()) {
          emit m_model.editRefused(line->property("cellRow").toInt(), column, why);
          return true;
        }
      }
    }
    return CursorGridDelegate::eventFilter(object, event);
  }

 private:
  CursorGridModel& m_model;
};

}  // namespace

std::vector<GridColumn> makeColumns(const store::DbfTable& table, const QFontMetrics& fm,
                                    std::initializer_list<ColumnDef> defs) {
  std::vector<GridColumn> out;
  for (const ColumnDef& d : defs) {
    const QString header = QString::fromUtf8(d.header);
    GridColumn c = d.kind == ColumnKind::Check      ? GridColumn::check(d.field, header)
                   : d.kind == ColumnKind::Computed ? GridColumn::computed(header, d.compute)
                                                    : GridColumn::bound(d.field, header);
    const QString sample = d.sample ? QString::fromUtf8(d.sample) : header;
    c.width = fm.horizontalAdvance(sample) + (d.kind == ColumnKind::Check ? 18 : 12);
    c.readOnly = d.kind == ColumnKind::ReadDate || d.kind == ColumnKind::Code || d.kind == ColumnKind::Computed;
    if (d.kind == ColumnKind::Date) c.inputMask = QStringLiteral("9999.99.99");
    if (d.style) c.style = d.style;
    if (d.headerBackground.isValid()) c.headerBackground = d.headerBackground;
    c.fill = d.fill;
    if (!c.readOnly && d.kind != ColumnKind::Check) {
      core::FieldInput input =
          core::FieldInput::of(table.field(table.requireField(d.field)), d.header, d.kind == ColumnKind::Date);
      input.emptyDate = false;  // a listed row keeps a real day
      c.validate = [input](const QString& text) {
        std::string value = (input.kind == core::InputKind::Number ? text.trimmed() : text).toStdString();
        if (input.kind == core::InputKind::Text) value.erase(value.find_last_not_of(' ') + 1);
        auto why = core::refusal(input, value);
        return why ? QString::fromStdString(*why) : QString();
      };
    }
    out.push_back(std::move(c));
  }
  return out;
}

CursorGrid* listGrid(WindowBase& window, const std::string& alias, const QString& objectName,
                     const QString& accessibleName, std::initializer_list<ColumnDef> columns, QWidget* parent) {
  auto* grid = new CursorGrid(window.workspace(), alias, parent);
  grid->setObjectName(objectName);
  grid->setAccessibleName(accessibleName);
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setHighlightSections(false);
  grid->setTabKeyNavigation(false);
  grid->setColumns(makeColumns(grid->cursor().dbf(), grid->fontMetrics(), columns));
  // Columns without headers: no header strip.
  if (std::all_of(columns.begin(), columns.end(), [](const ColumnDef& c) { return !c.header || !*c.header; }))
    grid->horizontalHeader()->hide();
  // Never fewer than five rows on screen, whatever the window's size.
  grid->setLeastRows(kLeastRows);
  grid->setItemDelegate(new FieldCellDelegate(grid->gridModel(), grid));
  // A row that cannot be read or a move that fails: the window's stop message.
  grid->setErrorSink(
      [&window, alias](std::exception_ptr error) { window.guarded([&] { std::rethrow_exception(error); }, {alias}); });
  // A cell write the store refused (a record locked by another user, a table
  // open read-only): the stop message, naming the column by its header.
  grid->setWriteErrorSink([&window, alias, grid](int column, std::exception_ptr error) {
    const GridColumn& c = grid->gridModel().gridColumn(column);
    window.guarded([&] { std::rethrow_exception(error); }, {alias, c.field, c.header});
  });
  // The write rule's refusals name their column and say what fits.
  QObject::connect(grid, &CursorGrid::editRefused, &window,
                   [&window](int, int, const QString& why) { window.refuse(why); });
  return grid;
}

void onCellChosen(WindowBase& window, CursorGrid* grid, std::function<void(const QModelIndex&)> chosen) {
  QObject::connect(grid, &QAbstractItemView::doubleClicked, &window, window.guard(chosen));
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(grid, &QWidget::customContextMenuRequested, &window, window.guard([grid, chosen](const QPoint& at) {
    const QModelIndex index = grid->indexAt(at);
    if (!index.isValid()) return;
    grid->setCurrentIndex(index);
    chosen(index);
  }));
}

void onRowChanged(WindowBase& window, CursorGrid* grid, std::function<void()> moved) {
  QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, &window,
                   window.guard([moved = std::move(moved)](const QModelIndex& at) {
                     if (at.isValid()) moved();
                   }));
}

void setColumnsEditable(CursorGrid* grid, int first, int count, bool editable) {
  std::vector<GridColumn> columns = grid->gridModel().gridColumns();
  bool changed = false;
  for (int c = first; c < first + count && c < static_cast<int>(columns.size()); ++c) {
    GridColumn& column = columns[static_cast<std::size_t>(c)];
    changed = changed || column.readOnly == editable;
    column.readOnly = !editable;
  }
  if (changed) grid->setColumns(std::move(columns));
}

void setGridLineColour(CursorGrid* grid, const QColor& colour) {
  const QString sheet = QStringLiteral("QTableView { gridline-color: %1; }").arg(colour.name());
  // Setting a style sheet polishes the grid again: only when it changes.
  if (grid->styleSheet() != sheet) grid->setStyleSheet(sheet);
}

void focusCell(CursorGrid* grid, int column, bool edit) {
  grid->setFocus();
  grid->syncToCursor();
  const QModelIndex at = grid->gridModel().index(grid->currentIndex().row(), column);
  if (!at.isValid()) return;
  grid->setCurrentIndex(at);
  if (edit) grid->edit(at);
}

void finishCell(CursorGrid* grid, core::EditProtocol& protocol, const std::vector<std::string>& cells) {
  const int column = grid->currentIndex().column();
  if (!protocol.typed() || column < 0 || column >= static_cast<int>(cells.size())) return;
  if (const std::string& c = cells[static_cast<std::size_t>(column)]; !c.empty()) protocol.lostFocus(c);
}

void driveCellProtocol(WindowBase& window, CursorGrid* grid, core::EditProtocol& protocol,
                       std::vector<std::string> cells, std::function<void()> handled) {
  auto cellOf = [cells = std::move(cells)](int column) {
    return column >= 0 && column < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(column)]
                                                                  : std::string();
  };
  QObject::connect(grid, &CursorGrid::cellEntered, &window, window.guard([&protocol, cellOf](int, int column) {
    if (std::string c = cellOf(column); !c.empty()) protocol.gotFocus(c);
  }));
  // The old values are the edited row's: taken again when an edit starts
  // (the cell may have been reached without being entered, by code or an
  // accessible action), unless typing into the cell is still pending.
  QObject::connect(grid, &CursorGrid::editStarted, &window, window.guard([&protocol, cellOf](int, int column) {
    if (std::string c = cellOf(column); !c.empty() && !protocol.typed()) protocol.gotFocus(c);
  }));
  // The cell's handling runs as soon as the typing is written, inside the
  // change set of the grid's commit: the typed value and what follows from it
  // (roll-ups, renames, widened periods) land together or not at all, even
  // when the user stays on the cell. A further edit of the cell starts from
  // what it holds then.
  QObject::connect(grid, &CursorGrid::cellEdited, &window,
                   window.guard([&window, &protocol, cellOf, handled](int, int column) {
                     std::string c = cellOf(column);
                     if (c.empty()) return;
                     protocol.markTyped();
                     protocol.lostFocus(c);
                     protocol.gotFocus(c);
                     QMetaObject::invokeMethod(&window, handled, Qt::QueuedConnection);
                   }));
  QObject::connect(grid, &CursorGrid::cellLeft, &window,
                   window.guard([&window, &protocol, cellOf, handled = std::move(handled)](int, int column) {
                     std::string c = cellOf(column);
                     if (c.empty() || !protocol.typed()) return;
                     protocol.lostFocus(c);
                     QMetaObject::invokeMethod(&window, handled, Qt::QueuedConnection);
                   }));
}

}  // namespace zentavo::ui
