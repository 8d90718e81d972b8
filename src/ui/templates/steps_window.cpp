#include "ui/templates/steps_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVBoxLayout>

#include "ui/shell/window_registry.h"
#include "ui/lookup/unit_price_window.h"
#include "ui/widgets/window_prompts.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/edit_protocol_binder.h"
#include "ui/widgets/field_form.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/korean_input.h"
#include "ui/widgets/panel.h"

namespace zentavo::ui {

namespace cell = core::steps_cell;

namespace {

constexpr const char* kCaption = "일정및 자원 기초자료 등록";
QString q(const std::string& s) { return QString::fromStdString(s); }

QLineEdit* readOnlyBox(QWidget* parent, const char* name, const char* caption, int chars) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setAccessibleName(QString::fromUtf8(caption));
  box->setReadOnly(true);
  box->setFocusPolicy(Qt::ClickFocus);
  box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('M'))) + 12);
  return box;
}

GridColumn durationColumn(const QFontMetrics& fm) {
  GridColumn c = GridColumn::computed(QStringLiteral("일간"), [](const GridRow& row) {
    return QString::number(core::stepDuration(row.number("day1"), row.number("day2")));
  });
  c.width = fm.horizontalAdvance(QStringLiteral("일간00")) + 12;
  return c;
}

}  // namespace

StepsWindow::StepsWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context, WindowDef{kName, QString::fromUtf8(kCaption), "y", {}, true, true}, mode) {}

StepsWindow::~StepsWindow() = default;

bool StepsWindow::opening() {
  m_steps = std::make_unique<core::TemplateSteps>(workspace(), session(), windowPrompts(*this));
  m_steps->create();
  m_steps->open();
  m_form = std::make_unique<FieldForm>(*this);
  m_binder = std::make_unique<EditProtocolBinder>(m_steps->editProtocol(), this);

  auto* top = new QHBoxLayout;
  m_header = new QLineEdit(this);
  m_header->setObjectName(QStringLiteral("header"));
  m_header->setAccessibleName(QStringLiteral("프로젝트 유형 명"));
  setKoreanInput(m_header, KoreanInput::On);
  m_binder->bind(m_header, std::string(cell::kHeader));
  connect(m_header, &QLineEdit::textEdited, this, [this](const QString& t) { m_steps->headerTyped(t.toStdString()); });
  connect(m_header, &QLineEdit::editingFinished, this, [this] { redrawAll(); });
  m_base = readOnlyBox(this, "process", "기본 공정", 10);
  auto* unit = new QLineEdit(this);
  unit->setToolTip(QStringLiteral("예) 평,M^2,톤,명,마리,식. 등."));
  m_form->bind(unit, "apjt", "unit", QStringLiteral("프로젝트 규모 표시 단위"),
               {.written = [this](const std::string&) { redrawAll(); }});
  top->addWidget(new QLabel(QStringLiteral("프로젝트 유형 명:"), this));
  top->addWidget(m_header);
  top->addWidget(m_base);
  top->addWidget(new QLabel(QStringLiteral(" 프로젝트 규모 표시 단위:"), this));
  top->addWidget(unit);
  top->addStretch(1);

  auto* body = new QHBoxLayout;
  body->addWidget(majorGroup(), 3);
  body->addWidget(minorGroup(), 3);
  body->addWidget(resourceGroup(), 3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(body, 1);
  resize(1180, 540);
  redrawAll();
  setFirstFocus(m_majors);
  return true;
}

void StepsWindow::closing() {
  if (m_form) m_form->commitFocused();
  for (CursorGrid* grid : {m_majors, m_minors, m_resources})
    if (grid) guarded([&] { leaveCell(grid); });
  if (m_steps) m_steps->close();
}

void StepsWindow::run(const std::function<void()>& operation) {
  guarded(operation);
  redrawAll();
}

// The grid's cells run their handling through the editor's protocol; then
// everything is redrawn.
void StepsWindow::driveProtocol(CursorGrid* grid, std::vector<std::string> cells) {
  m_cells[grid] = cells;
  driveCellProtocol(*this, grid, m_steps->editProtocol(), std::move(cells), [this] { redrawAll(); });
  grid->installEventFilter(this);
}

void StepsWindow::leaveCell(CursorGrid* grid) {
  const std::vector<std::string>& cells = m_cells[grid];
  const int column = grid->currentIndex().column();
  core::EditProtocol& protocol = m_steps->editProtocol();
  if (column < 0 || column >= static_cast<int>(cells.size()) || !protocol.typed()) return;
  if (!cells[static_cast<std::size_t>(column)].empty()) protocol.lostFocus(cells[static_cast<std::size_t>(column)]);
}

QWidget* StepsWindow::majorGroup() {
  auto* group = new QGroupBox(QStringLiteral("대일정"), this);
  group->setObjectName(QStringLiteral("majorGroup"));
  m_majors = listGrid(*this, "apjt11", QStringLiteral("majors"), QStringLiteral("대일정"),
                      {{ColumnKind::Text, "order1", "No", "00"},
                       {ColumnKind::Text, "process1", "대일정", "대일정대일정"},
                       {ColumnKind::Text, "date", "날짜", "-0000"},
                       {ColumnKind::Text, "day1", "전", "-0000"},
                       {ColumnKind::Text, "day2", "후", "-0000"}},
                      group);
  std::vector<GridColumn> columns;
  for (int c = 0; c < m_majors->gridModel().columnCount(); ++c) columns.push_back(m_majors->gridModel().gridColumn(c));
  columns.push_back(durationColumn(m_majors->fontMetrics()));
  GridColumn base = GridColumn::computed(QStringLiteral("bP"), [this](const GridRow& row) {
    return m_steps->isBaseProcess(row.text("process1")) ? QStringLiteral("√") : QString();
  });
  base.width = m_majors->fontMetrics().horizontalAdvance(QStringLiteral("bP")) + 16;
  columns.push_back(base);
  m_majors->setColumns(columns);
  driveProtocol(m_majors, {std::string(cell::kMajorNumber), std::string(cell::kMajorName)});
  connect(m_majors->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          guard([this](const QModelIndex& at) {
            if (!at.isValid() || m_redrawing) return;
            m_steps->selectMajor();
            redrawBelow(m_majors);
          }));
  connect(m_majors, &QAbstractItemView::clicked, this, guard([this](const QModelIndex& at) {
            if (at.column() == 6) run([this] { m_steps->setBaseProcess(); });
          }));

  m_selectedMajor = new QLabel(group);
  m_selectedMajor->setObjectName(QStringLiteral("selectedMajor"));
  m_selectedMajor->setToolTip(QStringLiteral("대공정"));
  m_majorLine = new QLabel(group);
  auto* date = new QLineEdit(group);
  m_form->bind(date, "apjt11", "date", QStringLiteral("대일정 날짜"), {.written = [this](const std::string&) { redrawAll(); }});
  date->setObjectName(QStringLiteral("majorDate"));
  m_majorDuration = readOnlyBox(group, "majorDuration", "대일정 일간", 5);
  auto* line = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{m_majorLine, date, new QLabel(QStringLiteral("일 전후"), group),
                                                   m_majorDuration, new QLabel(QStringLiteral("일간"), group)})
    line->addWidget(w);
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(m_majors, 1);
  layout->addLayout(buttonRow(*this, group,
                              {{"...", "majorLookup", [this] { lookUp("otpe1", 3); }, "찾아보기"},
                               {"추가", "majorAdd", [this] { run([this] { m_steps->addMajor(false); }); }},
                               {"삽입", "majorInsert", [this] { run([this] { m_steps->addMajor(true); }); }},
                               {"삭제", "majorDelete", [this] { run([this] { m_steps->deleteMajor(); }); }},
                               {"기준일정", "baseProcess", [this] { run([this] { m_steps->setBaseProcess(); }); },
                                "Base Process"}}));
  auto* selected = new QHBoxLayout;
  selected->addWidget(new QLabel(QStringLiteral("선택 대일정"), group));
  selected->addWidget(m_selectedMajor, 1);
  layout->addLayout(selected);
  layout->addLayout(line);
  return group;
}

QWidget* StepsWindow::minorGroup() {
  auto* group = new QGroupBox(QStringLiteral("소일정"), this);
  group->setObjectName(QStringLiteral("minorGroup"));
  m_minors = listGrid(*this, "apjt12", QStringLiteral("minors"), QStringLiteral("소일정"),
                      {{ColumnKind::Text, "order2", "No", "00"},
                       {ColumnKind::Text, "process2", "소일정", "소일정소일정"},
                       {ColumnKind::Text, "date", "날짜", "-0000"},
                       {ColumnKind::Text, "day1", "전", "-0000"},
                       {ColumnKind::Text, "day2", "후", "-0000"}},
                      group);
  std::vector<GridColumn> columns;
  for (int c = 0; c < m_minors->gridModel().columnCount(); ++c) columns.push_back(m_minors->gridModel().gridColumn(c));
  columns.push_back(durationColumn(m_minors->fontMetrics()));
  m_minors->setColumns(columns);
  const std::string dates(cell::kMinorDates);
  driveProtocol(m_minors, {std::string(cell::kMinorNumber), std::string(cell::kMinorName), dates, dates, dates});
  connect(m_minors->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          guard([this](const QModelIndex& at) {
            if (!at.isValid() || m_redrawing) return;
            m_steps->selectMinor();
            redrawBelow(m_minors);
          }));

  m_selectedMinor = new QLabel(group);
  m_selectedMinor->setObjectName(QStringLiteral("selectedMinor"));
  m_selectedMinor->setToolTip(QStringLiteral("소공정"));
  m_minorLine = new QLabel(group);
  auto* date = new QLineEdit(group);
  m_form->bind(date, "apjt12", "date", QStringLiteral("소일정 날짜"), {.written = [this](const std::string&) {
                 m_steps->aftergrid3change();
                 redrawAll();
               }});
  date->setObjectName(QStringLiteral("minorDate"));
  m_minorDuration = readOnlyBox(group, "minorDuration", "소일정 일간", 5);
  auto* line = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{m_minorLine, date, new QLabel(QStringLiteral("일 전후"), group),
                                                   m_minorDuration, new QLabel(QStringLiteral("일간"), group)})
    line->addWidget(w);
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(m_minors, 1);
  layout->addLayout(buttonRow(*this, group,
                              {{"...", "minorLookup", [this] { lookUp("otpe3", 3); }, "찾아보기"},
                               {"추가", "minorAdd", [this] { run([this] { m_steps->addMinor(false); }); }},
                               {"삽입", "minorInsert", [this] { run([this] { m_steps->addMinor(true); }); }},
                               {"삭제", "minorDelete", [this] { run([this] { m_steps->deleteMinor(); }); }}}));
  auto* selected = new QHBoxLayout;
  selected->addWidget(new QLabel(QStringLiteral("선택 소일정"), group));
  selected->addWidget(m_selectedMinor, 1);
  layout->addLayout(selected);
  layout->addLayout(line);
  return group;
}

QWidget* StepsWindow::resourceGroup() {
  auto* group = new QGroupBox(QStringLiteral("자원(Utility)"), this);
  group->setObjectName(QStringLiteral("resourceGroup"));
  m_resources = listGrid(*this, "apjt22", QStringLiteral("resources"), QStringLiteral("자원"),
                         {{ColumnKind::Text, "utility", "자원(Utility)", "자원자원자원"},
                          {ColumnKind::Text, "uqtty", "소요량/", "0000000.000"},
                          {ColumnKind::Text, "uprice", "단가", "000000000.00"}},
                         group);
  const std::string amount(cell::kResourceAmount);
  driveProtocol(m_resources, {std::string(cell::kResourceName), amount, amount});
  m_totals = listGrid(*this, "apjt21", QStringLiteral("totals"), QStringLiteral("대일정 자원 합계"),
                      {{ColumnKind::Code, "utility", "자원(Utility)", "자원자원자원"},
                       {ColumnKind::Code, "uqtty", "소요량/", "0000000.000"},
                       {ColumnKind::Code, "uprice", "단가", "000000000.00"}},
                      group);
  m_totals->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(m_resources, 2);
  layout->addLayout(buttonRow(*this, group,
                              {{"...", "resourceLookup", [this] { lookUp("otpe4", 4); }, "찾아보기"},
                               {"추가", "resourceAdd",
                                [this] {
                                  run([this] { m_steps->addResource(); });
                                  m_resources->setFocus();
                                }},
                               {"삭제", "resourceDelete", [this] { run([this] { m_steps->deleteResource(); }); }}}));
  layout->addWidget(m_totals, 1);
  return group;
}

void StepsWindow::redrawLabels() {
  const core::StepLabels l = m_steps->labels();
  if (!m_header->hasFocus()) m_header->setText(q(l.header));
  m_base->setText(q(l.baseProcess));
  m_selectedMajor->setText(q(l.selectedMajor));
  m_majorLine->setText(q(l.majorDateLine));
  m_majorDuration->setText(QString::number(l.majorDuration));
  m_selectedMinor->setText(q(l.selectedMinor));
  m_minorLine->setText(q(l.minorDateLine));
  m_minorDuration->setText(QString::number(l.minorDuration));
  const QString quantity = QStringLiteral("소요량/") + q(l.unit);
  for (CursorGrid* g : {m_resources, m_totals}) g->gridModel().setHeaderData(1, Qt::Horizontal, quantity);
  auto recno = [](CursorGrid* g) { return g->cursor().eof() ? store::RecNo{0} : g->cursor().recno(); };
  store::Cursor& apjt = workspace().cursor("apjt");
  m_form->show("apjt", apjt.eof() ? 0 : apjt.recno());
  m_form->show("apjt11", recno(m_majors));
  m_form->show("apjt12", recno(m_minors));
}

void StepsWindow::redrawAll() { redrawBelow(nullptr); }

// A selection changes only what lies below the grid it was made in.
void StepsWindow::redrawBelow(CursorGrid* selected) {
  std::vector<CursorGrid*> grids;
  if (!selected) grids = {m_majors, m_minors, m_resources, m_totals};
  if (selected == m_majors) grids = {m_minors, m_resources, m_totals};
  if (selected == m_minors) grids = {m_resources};
  m_redrawing = true;
  try {
    for (CursorGrid* g : grids) g->refresh();
  } catch (...) {
    m_redrawing = false;
    throw;
  }
  m_redrawing = false;
  redrawLabels();
}

void StepsWindow::reopen() { run([this] { m_steps->open(); }); }

void StepsWindow::follow(const std::string& caption) {
  guarded([&] { m_steps->follow(caption); });
  if (frame()) frame()->setWindowTitle(q(caption));
  redrawAll();
  m_majors->setFocus();
}

// Down on the last row adds a row; Up on the first inserts one (adds, in the
// resource grid).
bool StepsWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* grid = qobject_cast<CursorGrid*>(watched);
  // Keys that an open cell editor passes on reach the grid too: only the
  // grid's own keys count.
  if (grid && event->type() == QEvent::KeyPress && grid->hasFocus()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const int row = grid->currentIndex().row(), last = grid->gridModel().rowCount() - 1;
    const bool down = key == Qt::Key_Down && row == last, up = key == Qt::Key_Up && row == 0;
    if ((down || up) && grid != m_totals) {
      run([&] {
        leaveCell(grid);
        if (grid == m_majors) m_steps->addMajor(up);
        if (grid == m_minors) m_steps->addMinor(up);
        if (grid == m_resources) m_steps->addResource();
      });
      return true;
    }
  }
  return WindowBase::eventFilter(watched, event);
}

void StepsWindow::lookUp(const char* mode, int category) {
  QPointer<StepsWindow> self(this);
  openUnitPriceLookup(*this, mode, category, {},
                      {.cells = [self]() -> core::PickTarget* { return self ? &self->steps() : nullptr; },
                       .picked = [self] {
                         if (self) self->redrawAll();
                       }});
}

void registerStepsWindow(WindowRegistry& registry) {
  registry.registerFactory(StepsWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<StepsWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
