/*
 * Builds the header line, step lists and resource lists of the steps editor and turns input in
 * them into operations of the steps document. Typed cells go through the window's cell protocol,
 * and buttons, row moves and form fields through its run(). What changed comes back as flags to
 * each panel's redraw(), which refreshes just the parts they name. The constructors use the
 * window's document, form and binder, so those must exist before a panel is made.
 */
#include "ui/templates/steps_panels.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/captions.h"
#include "ui/templates/steps_window.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/edit_protocol_binder.h"
#include "ui/widgets/field_form.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/korean_input.h"

namespace zentavo::ui {

using core::StepsChange;
namespace cell = core::steps_cell;
namespace text = caption::steps;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
QString u(const char* s) { return QString::fromUtf8(s); }

// The caption becomes the accessible name, as the box has no label of its own. Click focus keeps
// it out of the Tab order while its text can still be selected and copied.
QLineEdit* readOnlyBox(QWidget* parent, const char* name, const char* caption, int chars) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(u(name));
  box->setAccessibleName(u(caption));
  box->setReadOnly(true);
  box->setFocusPolicy(Qt::ClickFocus);
  // The limit is the width of `chars` capital Ms plus 12 pixels, so 5 gives room for five Ms. It
  // is a maximum, and a layout may still make the box narrower.
  box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('M'))) + 12);
  return box;
}

// The duration is worked out from the row's day1 and day2 and is not a field of the cursor. The
// width leaves room for the heading, two digits and 12 pixels.
GridColumn durationColumn(const QFontMetrics& fm) {
  GridColumn c = GridColumn::computed(u(text::kDays), [](const GridRow& row) {
    return QString::number(core::stepDuration(row.number("day1"), row.number("day2")));
  });
  c.width = fm.horizontalAdvance(u(text::kDays) + QStringLiteral("00")) + 12;
  return c;
}

// Gives 0 when the cursor has no current row, the same number the header panel passes to the form
// for an empty apjt.
store::RecNo recnoOf(CursorGrid* g) { return g->cursor().eof() ? store::RecNo{0} : g->cursor().recno(); }

}  // namespace

StepsHeaderPanel::StepsHeaderPanel(StepsWindow& window, QWidget* parent)
    : StepsPanelBase(window, text::kHeaderGroup, "headerGroup", parent), m_w(window) {
  m_header = new QLineEdit(this);
  m_header->setObjectName(QStringLiteral("header"));
  m_header->setAccessibleName(u(text::kHeader));
  setKoreanInput(m_header, KoreanInput::On);
  window.binder().bind(m_header, std::string(cell::kHeader));
  // textEdited fires for the user's typing but not for setText(), so the text that redraw() puts
  // in the box is not reported back as typed.
  connect(m_header, &QLineEdit::textEdited, this, [this](const QString& t) { m_w.steps().headerTyped(t.toStdString()); });
  // Sent on Enter or when the box loses focus; cellsHandled() then lets the document tell what may
  // have changed.
  connect(m_header, &QLineEdit::editingFinished, this, [this] { m_w.run([this] { m_w.document().cellsHandled(); }); });
  m_base = readOnlyBox(this, "process", text::kBase, 10);
  auto* unit = new QLineEdit(this);
  unit->setToolTip(u(text::kUnitTip));
  window.form().bind(unit, "apjt", "unit", u(text::kUnit),
                     {.written = [this](const std::string&) { m_w.run([this] { m_w.document().unitWritten(); }); }});
  auto* row = new QHBoxLayout(this);
  auto* headerLabel = new QLabel(u(text::kHeaderLabel), this);
  headerLabel->setBuddy(m_header);
  row->addWidget(headerLabel);
  row->addWidget(m_header);
  row->addWidget(m_base);
  row->addWidget(new QLabel(u(text::kUnitLabel), this));
  row->addWidget(unit);
  row->addStretch(1);
}

void StepsHeaderPanel::redraw(core::StepsChanges changes) {
  if (!changes.has(StepsChange::Labels)) return;
  const core::StepLabels l = m_w.steps().labels();
  // While the user is in the box its text is left alone, since setText() would replace what is
  // being typed and move the caret to the end.
  if (!m_header->hasFocus()) m_header->setText(q(l.header));
  m_base->setText(q(l.baseProcess));
  store::Cursor& apjt = m_w.workspace().cursor("apjt");
  m_w.form().show("apjt", apjt.eof() ? 0 : apjt.recno());
}

// One constructor serves both levels. The level picks the cursor (apjt11 or apjt12), captions,
// protocol cells and document operations, and the major list alone gets the base mark column and a
// second button row.
StepListPanel::StepListPanel(StepsWindow& window, Level level, QWidget* parent)
    : StepsPanelBase(window, level == Level::Major ? text::kMajors : text::kMinors,
                     level == Level::Major ? "majorGroup" : "minorGroup", parent),
      m_w(window),
      m_level(level) {
  const bool major = level == Level::Major;
  const char* alias = major ? "apjt11" : "apjt12";
  m_grid = listGrid(window, alias, major ? QStringLiteral("majors") : QStringLiteral("minors"),
                    u(major ? text::kMajors : text::kMinors),
                    {{ColumnKind::Text, major ? "order1" : "order2", text::kNumber, "00"},
                     {ColumnKind::Text, major ? "process1" : "process2", major ? text::kMajors : text::kMinors, "대일정대일정"},
                     {ColumnKind::Text, "date", text::kDate, "-0000"},
                     {ColumnKind::Text, "day1", text::kBefore, "-0000"},
                     {ColumnKind::Text, "day2", text::kAfter, "-0000"}},
                    this);
  std::vector<GridColumn> columns;
  // setColumns() below takes the whole list, so the columns already in the grid are copied first
  // and the computed ones added behind them. The order matters: the five data columns are 0 to 4,
  // the duration is 5 and the major list's base mark is 6, the number the click handler tests.
  for (int c = 0; c < m_grid->gridModel().columnCount(); ++c) columns.push_back(m_grid->gridModel().gridColumn(c));
  columns.push_back(durationColumn(m_grid->fontMetrics()));
  if (major) {
    GridColumn base = GridColumn::computed(u(text::kBaseColumn), [this](const GridRow& row) {
      return m_w.steps().isBaseProcess(row.text("process1")) ? u(text::kBaseMark) : QString();
    });
    base.width = m_grid->fontMetrics().horizontalAdvance(u(text::kBaseColumn)) + 16;
    columns.push_back(base);
    connect(m_grid, &QAbstractItemView::clicked, &window, window.guard([this](const QModelIndex& at) {
              // setBaseProcess() takes no row. The mouse press has already made the clicked row
              // current, and its row change handling has run, before clicked is sent on release.
              if (at.column() == 6) m_w.run([this] { m_w.document().setBaseProcess(); });
            }));
    // The major step's dates have no cell handling of their own: once one is
    // written, the lines below the grids follow (the grid itself stays).
    connect(m_grid, &CursorGrid::cellEdited, &window, window.guard([this](int, int column) {
              // Columns 2, 3 and 4 are date, day1 and day2. Number and name, in 0 and 1, run
              // through the cell protocol instead, which ends in cellsHandled().
              if (column >= 2 && column <= 4) m_w.labelsChanged();
            }));
  }
  m_grid->setColumns(columns);
  const std::string dates(cell::kMinorDates);
  // Cells are matched to columns by position. The major list names two, so leaving its date in
  // column 2 finds no cell and runs nothing; the minor list names five, with its date and both day
  // columns sharing one cell.
  window.driveProtocol(m_grid, major ? std::vector<std::string>{std::string(cell::kMajorNumber), std::string(cell::kMajorName)}
                                     : std::vector<std::string>{std::string(cell::kMinorNumber),
                                                                std::string(cell::kMinorName), dates, dates, dates});
  connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, &window,
          window.guard([this](const QModelIndex& at) {
            // The index is invalid when the grid loses its current row. While listing() is true
            // the move comes from a refresh, and selecting a step then would start document work
            // from inside a redraw.
            if (!at.isValid() || m_w.listing()) return;
            m_w.run([this] { m_level == Level::Major ? m_w.document().selectMajor() : m_w.document().selectMinor(); });
          }));

  m_selected = new QLabel(this);
  m_selected->setObjectName(major ? QStringLiteral("selectedMajor") : QStringLiteral("selectedMinor"));
  m_selected->setToolTip(u(major ? text::kMajorTip : text::kMinorTip));
  m_line = new QLabel(this);
  auto* date = new QLineEdit(this);
  // The date box edits the same cursor field as the grid's date column. redraw() points it at the
  // current row, and a write is followed by the document's date handling for this level.
  window.form().bind(date, alias, "date", u(major ? text::kMajorDate : text::kMinorDate),
                     {.written = [this](const std::string&) {
                       m_w.run([this] {
                         m_level == Level::Major ? m_w.document().majorDateWritten() : m_w.document().minorDateWritten();
                       });
                     }});
  date->setObjectName(major ? QStringLiteral("majorDate") : QStringLiteral("minorDate"));
  m_duration = readOnlyBox(this, major ? "majorDuration" : "minorDuration", major ? text::kMajorDays : text::kMinorDays, 5);
  auto* line = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{m_line, date, new QLabel(u(text::kBeforeAfter), this), m_duration,
                                                   new QLabel(u(text::kDays), this)})
    line->addWidget(w);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_grid, 1);
  // The button lambdas outlive this constructor. Capturing the reference `doc` binds them to the
  // window's document itself, not to this local name.
  core::StepsDocument& doc = window.document();
  // The major step's five buttons go on two rows, so that the editor's three
  // lists fit side by side on a 1024 pixel screen.
  if (major) {
    // The flag of addMajor() and addMinor() is true to insert and false to add; the Up and Down
    // keys in the window's event filter pass it the same way.
    layout->addLayout(buttonRow(window, this,
                                {{text::kLookup, "majorLookup", [this] { m_w.lookUp("otpe1", 3); }, text::kLookupTip},
                                 {caption::kAdd, "majorAdd", [this, &doc] { m_w.run([&] { doc.addMajor(false); }); }},
                                 {text::kInsert, "majorInsert", [this, &doc] { m_w.run([&] { doc.addMajor(true); }); }}}));
    // The base process button runs the same operation as a click in column 6, but on whichever row
    // is current.
    layout->addLayout(buttonRow(window, this,
                                {{caption::kDelete, "majorDelete", [this, &doc] { m_w.run([&] { doc.deleteMajor(); }); }},
                                 {text::kBaseProcess, "baseProcess", [this, &doc] { m_w.run([&] { doc.setBaseProcess(); }); },
                                  text::kBaseProcessTip}}));
  } else
    layout->addLayout(buttonRow(window, this,
                                {{text::kLookup, "minorLookup", [this] { m_w.lookUp("otpe3", 3); }, text::kLookupTip},
                                 {caption::kAdd, "minorAdd", [this, &doc] { m_w.run([&] { doc.addMinor(false); }); }},
                                 {text::kInsert, "minorInsert", [this, &doc] { m_w.run([&] { doc.addMinor(true); }); }},
                                 {caption::kDelete, "minorDelete", [this, &doc] { m_w.run([&] { doc.deleteMinor(); }); }}}));
  auto* selected = new QHBoxLayout;
  selected->addWidget(new QLabel(u(major ? text::kSelectedMajor : text::kSelectedMinor), this));
  selected->addWidget(m_selected, 1);
  layout->addLayout(selected);
  layout->addLayout(line);
}

void StepListPanel::redraw(core::StepsChanges changes) {
  const bool major = m_level == Level::Major;
  // The grid is refreshed before the labels, so recnoOf() below reads the row that the refresh
  // left current. With Labels alone, as labelsChanged() sends, the grid is not relisted.
  if (changes.has(major ? StepsChange::Majors : StepsChange::Minors)) m_grid->refresh();
  if (!changes.has(StepsChange::Labels)) return;
  const core::StepLabels l = m_w.steps().labels();
  m_selected->setText(q(major ? l.selectedMajor : l.selectedMinor));
  m_line->setText(q(major ? l.majorDateLine : l.minorDateLine));
  m_duration->setText(QString::number(major ? l.majorDuration : l.minorDuration));
  m_w.form().show(major ? "apjt11" : "apjt12", recnoOf(m_grid));
}

ResourcesPanel::ResourcesPanel(StepsWindow& window, QWidget* parent)
    : StepsPanelBase(window, text::kResourceGroup, "resourceGroup", parent), m_w(window) {
  m_resources = listGrid(window, "apjt22", QStringLiteral("resources"), u(text::kResources),
                         {{ColumnKind::Text, "utility", text::kResource, "자원자원자원"},
                          {ColumnKind::Text, "uqtty", text::kQuantity, "0000000.000"},
                          {ColumnKind::Text, "uprice", text::kUnitPrice, "000000000.00"}},
                         this);
  const std::string amount(cell::kResourceAmount);
  // Quantity and unit price share one protocol cell, so leaving either column after typing runs
  // the same handling.
  window.driveProtocol(m_resources, {std::string(cell::kResourceName), amount, amount});
  m_totals = listGrid(window, "apjt21", QStringLiteral("totals"), u(text::kTotals),
                      {{ColumnKind::Code, "utility", text::kResource, "자원자원자원"},
                       {ColumnKind::Code, "uqtty", text::kQuantity, "0000000.000"},
                       {ColumnKind::Code, "uprice", text::kUnitPrice, "000000000.00"}},
                      this);
  // The totals are for reading only. This grid is also not given to driveProtocol(), so it has no
  // cell handling and the window's add-row keys do not act on it.
  m_totals->setEditTriggers(QAbstractItemView::NoEditTriggers);
  core::StepsDocument& doc = window.document();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_resources, 2);
  layout->addLayout(buttonRow(window, this,
                              {{text::kLookup, "resourceLookup", [this] { m_w.lookUp("otpe4", 4); }, text::kLookupTip},
                               {caption::kAdd, "resourceAdd",
                                [this, &doc] {
                                  // run() returns no result, so the lines after it run even if no
                                  // row was added; the validity check covers a grid without a
                                  // current row.
                                  m_w.run([&] { doc.addResource(); });
                                  // The new row is typed from its resource's name on.
                                  const QModelIndex at = m_resources->currentIndex();
                                  if (at.isValid()) m_resources->setCurrentIndex(at.siblingAtColumn(0));
                                  // The click left the focus on the button, so it is handed to the
                                  // grid for typing to go there.
                                  m_resources->setFocus();
                                }},
                               {caption::kDelete, "resourceDelete", [this, &doc] { m_w.run([&] { doc.deleteResource(); }); }}}));
  layout->addWidget(m_totals, 1);
}

// Each list is refreshed under its own flag, so the totals can follow a change without relisting
// the resources.
void ResourcesPanel::redraw(core::StepsChanges changes) {
  if (changes.has(StepsChange::Resources)) m_resources->refresh();
  if (changes.has(StepsChange::Totals)) m_totals->refresh();
  if (!changes.has(StepsChange::Labels)) return;
  const QString quantity = u(text::kQuantity) + q(m_w.steps().labels().unit);
  // Column 1 is uqtty in both grids, so both headings carry the template's unit behind the
  // quantity caption.
  for (CursorGrid* g : {m_resources, m_totals}) g->gridModel().setHeaderData(1, Qt::Horizontal, quantity);
}

}  // namespace zentavo::ui
