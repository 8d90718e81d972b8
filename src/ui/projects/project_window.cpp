/*
 * Builds the project window around one core::WorkingProject and keeps its widgets in step with it.
 * User actions go through run(), which performs the operation under guarded(), merges in the
 * project's pending changes and gives the set to redraw(), where just the named parts are drawn.
 * The daily-work and memo panels send their changes to the same redraw(), which in turn lets them
 * follow the current project, tab and step. While redraw() updates widgets it sets m_redrawing, so
 * that their signals are not taken for user actions. Text typed in a step cell is handled when the
 * cell is left, or by leaveCell().
 */
#include "ui/projects/project_window.h"

#include <QButtonGroup>
#include <QCursor>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/shell/picture.h"
#include "store/date_text.h"
#include "ui/projects/colour_tab_bar.h"
#include "ui/projects/daily_work_group.h"
#include "ui/projects/memo_group.h"
#include "ui/projects/plan_period_editor.h"
#include "ui/projects/resource_plan_controls.h"
#include "ui/projects/schedule_chart.h"
#include "ui/shell/main_window.h"
#include "ui/shell/window_registry.h"
#include "ui/templates/template_prompts.h"
#include "ui/templates/template_window.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/field_form.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/panel.h"

namespace zentavo::ui {

namespace cell = core::project_cell;
using Change = core::ProjectChange;

namespace {

constexpr const char* kCaption = "프로젝트 작업";
const QColor kYellow(255, 255, 128), kCyan(128, 255, 255), kGreen(128, 255, 128);
// Position of the computed plan period in both step grids: makeStepGrid() puts it right after the
// number (0) and the name (1).
constexpr int kPlanColumn = 2;

QString q(const std::string& s) { return QString::fromStdString(s); }
QColor colour(const core::Rgb& c) { return QColor(c.r, c.g, c.b); }
// Text that does not fit the pattern, such as an empty date, gives an invalid QDate; "2026.03.05"
// gives 5 March 2026.
QDate qdate(const std::string& ymd) { return QDate::fromString(q(ymd), QStringLiteral("yyyy.MM.dd")); }
std::string ymdOf(QDate d) { return d.toString(QStringLiteral("yyyy.MM.dd")).toStdString(); }

// Makes a display box that takes the focus on a click but is skipped by Tab. Its minimum width
// fits the given number of digits: 6 means six zeros plus 24 pixels.
QLineEdit* shownBox(QWidget* parent, const char* name, const char* caption, int chars) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setAccessibleName(QString::fromUtf8(caption));
  box->setReadOnly(true);
  box->setFocusPolicy(Qt::ClickFocus);
  box->setAlignment(Qt::AlignRight);
  box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0'))) + 24);
  return box;
}

QLabel* titleBox(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromUtf8(name));
  // Without this the label would not fill its area, and the background colour set by paintTitle()
  // would not show.
  l->setAutoFillBackground(true);
  l->setMargin(2);
  return l;
}

void paintTitle(QLabel* label, const core::ProjectTab& tab, const QString& text) {
  QPalette p = label->palette();
  p.setColor(QPalette::Window, colour(tab.background));
  p.setColor(QPalette::WindowText, colour(tab.text));
  label->setPalette(p);
  label->setText(text);
}

// The "bymd" pair holds the planned period; actual() below does the same with the "ymd" pair for
// the period carried out.
QString period(const GridRow& row) {
  core::Period p{core::normalDate(row.text("bymd1")), core::normalDate(row.text("bymd2"))};
  return q(core::periodText(p));
}
QString actual(const GridRow& row) {
  core::Period p{core::normalDate(row.text("ymd1")), core::normalDate(row.text("ymd2"))};
  return q(core::periodText(p));
}

GridColumn coloured(GridColumn c, const QColor& header, int width = 0) {
  c.headerBackground = header;
  c.width = width;
  return c;
}

}  // namespace

ProjectWindow::ProjectWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context, WindowDef{kName, QString::fromUtf8(kCaption)}, mode) {}

ProjectWindow::~ProjectWindow() = default;

// The order matters: the project is opened before any widget exists, since the builders below use
// its protocol, and m_form must exist before headerGroup() binds fields to it. If opening fails,
// the function returns with the widgets still null, which is why closing() tests its pointers.
bool ProjectWindow::opening() {
  m_project = std::make_unique<core::WorkingProject>(workspace(), session(), windowPrompts(*this));
  // What open() reports is kept until all widgets are built and is drawn at the end.
  core::ProjectChanges first;
  if (!guarded([&] { first = m_project->open(); })) return false;
  // Lets the project send the user back to the list; the current project is selected again and the
  // list redrawn along with whatever that changes.
  m_project->setFocusListHandler([this] {
    m_list->setFocus();
    run([this] { return m_project->selectProject() | Change::List; });
  });
  m_form = std::make_unique<FieldForm>(*this);

  m_tabs = new ColourTabBar(this);
  connect(m_tabs, &QTabBar::currentChanged, this, guard([this](int index) {
            run([&] { return m_project->showTab(index); });
            // The strip is set to the tab the project now shows and not to the clicked index, so
            // it returns to the old tab if the switch did not take place.
            m_tabs->setShown(m_project->shownTab());
            stepGrid()->setFocus();
          }));
  m_scheduleLabel = new QLabel(QStringLiteral("스케줄"), this);
  m_scheduleLabel->setObjectName(QStringLiteral("scheduleLabel"));

  auto* left = new QVBoxLayout;
  left->addWidget(listGroup(), 2);
  left->addWidget(headerGroup(), 0);
  auto* right = new QVBoxLayout;
  right->addWidget(m_tabs);
  right->addWidget(stepGroup(), 3);
  right->addWidget(resourceGroup(), 2);
  // The panels report changes they have already collected, so these are drawn directly and need no
  // run().
  auto redrawHere = [this](core::ProjectChanges changes) { redraw(changes); };
  m_dailyWork = new DailyWorkGroup(*this, *m_project, redrawHere, this);
  m_memoGroup = new MemoGroup(*this, *m_project, redrawHere, this);
  auto* work = new QHBoxLayout;
  work->addWidget(m_dailyWork, 3);
  work->addWidget(m_memoGroup, 2);
  right->addLayout(work, 2);
  m_chart = new ScheduleChart(this);
  connect(m_chart, &ScheduleChart::workDateChosen, this, guard([this](const QString& ymd) {
            run([&] { return m_project->setWorkDate(ymd.toStdString()); });
          }));
  right->addWidget(m_chart, 0);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(m_scheduleLabel);
  bottom->addStretch(1);
  bottom->addLayout(buttonRow(*this, this,
                              {{"다시계산", "recalculate", [this] { run([this] { return m_project->recalculateAsked(); }); }},
                               {"새로작성", "rebuild", [this] { run([this] { return m_project->rebuildAsked(); }); }}}));
  right->addLayout(bottom);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 2);
  layout->addLayout(right, 5);

  // While the editor is open its dates go to the project under guarded() alone, and nothing is
  // redrawn. Closing goes through run(), which then collects and draws everything that has built
  // up.
  m_editor = new PlanPeriodEditor(
      {[this](QDate a, QDate b) { guarded([&] { m_project->planEditorShown({ymdOf(a), ymdOf(b)}); }); },
       [this](QDate d) { guarded([&] { m_project->planStartChanged(ymdOf(d)); }); },
       [this](QDate d) { guarded([&] { m_project->planEndChanged(ymdOf(d)); }); },
       [this] { run([this] { return m_project->planEditorClosed(); }); }},
      this);

  resize(1280, 760);
  // The new widgets are still empty, so these parts are drawn whatever open() reported.
  redraw(first | Change::Tabs | Change::TabShown | Change::Layout | Change::List | Change::Header);
  setFirstFocus(m_list);
  return true;
}

// Finishes pending input before the project closes: first the focused form field, then a typed
// cell in either step grid. The grids and the close are guarded separately, so that a failure in a
// cell does not keep the project from being closed.
void ProjectWindow::closing() {
  if (m_form) m_form->commitFocused();
  for (CursorGrid* grid : {m_majors, m_minors})
    if (grid) guarded([&] { leaveCell(grid); });
  if (m_project) guarded([this] { m_project->close(); });
}

// If the operation fails, the set stays empty and redraw() returns at once.
void ProjectWindow::run(const std::function<core::ProjectChanges()>& operation, const Place& where) {
  core::ProjectChanges changes;
  guarded([&] { changes = operation() | m_project->takeChanges(); }, where);
  redraw(changes);
}

CursorGrid* ProjectWindow::stepGrid() const { return m_project->overview() ? m_majors : m_minors; }

CursorGrid* ProjectWindow::resourceGrid() const {
  switch (m_project->resourceLevel()) {
    case core::ResourceLevel::Project: return m_total;
    case core::ResourceLevel::Major: return m_perMajor;
    case core::ResourceLevel::Minor: return m_perMinor;
  }
  // Reached only with a value outside the enumeration.
  return m_total;
}

QWidget* ProjectWindow::listGroup() {
  auto* group = new QGroupBox(QStringLiteral("프로젝트"), this);
  group->setObjectName(QStringLiteral("listGroup"));
  m_listMode = new QLabel(group);
  m_listMode->setObjectName(QStringLiteral("listMode"));
  // A QLabel has no click signal, so eventFilter() catches the press and toggles the list mode, as
  // a click on the "act" header does.
  m_listMode->installEventFilter(this);
  m_list = listGrid(*this, "wpjt", QStringLiteral("projects"), QStringLiteral("프로젝트 목록"),
                    {{ColumnKind::Code, "pname", "프로젝트 명", "건상주00_2026_000"}, {ColumnKind::Check, "act", "Act"}},
                    group);
  m_list->setRowStyle([](const GridRow& row) {
    CellStyle s;
    // Projects whose "act" is not 1 are shown on grey.
    s.background = row.number("act") == 1 ? QColor(255, 255, 255) : QColor(192, 192, 192);
    return s;
  });
  connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, guard([this](int section) {
            if (section == 1) run([this] { return m_project->toggleListMode(); });
          }));
  connect(m_list, &CursorGrid::cellEdited, this, guard([this](int, int column) {
            if (column == 1) run([this] { return m_project->activeChanged(); });
          }));
  connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, guard([this](const QModelIndex& at) {
            // Refreshing the list in redraw() can move the current row; without the flag, that
            // would select a project in the middle of drawing.
            if (!at.isValid() || m_redrawing) return;
            run([this] { return m_project->selectProject(); });
          }));
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(m_listMode);
  layout->addWidget(m_list, 1);
  layout->addLayout(buttonRow(*this, group,
                              {{"추가", "addProject", [this] { addProject(); }, "새로운 프로젝트 만들기"},
                               {"삭제", "deleteProject", [this] { run([this] { return m_project->deleteProject(); }); }},
                               {"등록", "registerProject", {}}}));
  // redrawHeader() sets the tool tips of these two buttons, so both are looked up by the names
  // given in the row above.
  m_deleteButton = group->findChild<QPushButton*>(QStringLiteral("deleteProject"));
  m_registerButton = group->findChild<QPushButton*>(QStringLiteral("registerProject"));
  return group;
}

QWidget* ProjectWindow::headerGroup() {
  auto* group = new QGroupBox(QStringLiteral("프로젝트 내용"), this);
  group->setObjectName(QStringLiteral("headerGroup"));
  auto* grid = new QGridLayout(group);
  auto* name = new QLineEdit(group);
  m_form->bind(name, "wpjt", "pname", QStringLiteral("프로젝트 명"), {.readOnly = true});
  m_content = new QLineEdit(group);
  m_content->setObjectName(QStringLiteral("content"));
  m_content->setAccessibleName(QStringLiteral("프로젝트 내용"));
  m_content->setReadOnly(true);
  auto* capacity = new QLineEdit(group);
  m_form->bind(capacity, "wpjt", "capacity", QStringLiteral("프로젝트 규모"),
               {.written = [this](const std::string&) { redraw(Change::ResourceSummary); }});
  auto* unit = new QLineEdit(group);
  unit->setToolTip(QStringLiteral("규모단위:평,M^2,톤,명,마리,식. 등."));
  m_form->bind(unit, "wpjt", "unit", QStringLiteral("규모단위"));
  auto* process = new QLineEdit(group);
  process->setToolTip(QStringLiteral("프로젝트의 기준 대일정"));
  m_form->bind(process, "wpjt", "process", QStringLiteral("대일정"));
  auto* base = new QLineEdit(group);
  base->setToolTip(QStringLiteral("프로젝트(기준공정)의 기준 날짜"));
  m_form->bind(base, "wpjt", "ymd", QStringLiteral("기준일"),
               {.date = true, .written = [this](const std::string&) { redrawHeader(); }});
  // The notes box lies over its place in the layout, so that it can grow over
  // its neighbours while it has the focus.
  m_memoPlace = new QWidget(group);
  m_memoPlace->setFixedSize(180, 60);
  // The placeholder moves when the layout changes inside the group, and the group moves when the
  // window is resized. Either shifts the notes box, so both are watched.
  m_memoPlace->installEventFilter(this);
  group->installEventFilter(this);
  // The box is a child of the window and not of the group, because a child widget is clipped to
  // its parent and could not grow beyond it.
  m_memo = new QPlainTextEdit(this);
  m_form->bind(m_memo, "wpjt", "memo", QStringLiteral("메모"));
  m_memo->installEventFilter(this);
  m_workDate = new QDateEdit(group);
  m_workDate->setObjectName(QStringLiteral("workDate"));
  m_workDate->setAccessibleName(QStringLiteral("작업일"));
  m_workDate->setCalendarPopup(true);
  m_workDate->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
  connect(m_workDate, &QDateEdit::dateChanged, this, guard([this](QDate d) {
            if (!m_redrawing) run([&] { return m_project->setWorkDate(ymdOf(d)); });
          }));
  m_days = shownBox(group, "days", "기준일로 부터 일수", 6);

  auto label = [group](const char* text) { return new QLabel(QString::fromUtf8(text), group); };
  grid->addWidget(name, 0, 0, 1, 4);
  grid->addWidget(m_content, 1, 0, 1, 4);
  grid->addWidget(label("프로젝트 규모:"), 2, 0);
  grid->addWidget(capacity, 2, 1);
  grid->addWidget(unit, 2, 2);
  grid->addWidget(label("대일정:"), 3, 0);
  grid->addWidget(process, 3, 1);
  grid->addWidget(label("기준일:"), 3, 2);
  grid->addWidget(base, 3, 3);
  grid->addWidget(m_memoPlace, 4, 0, 1, 4, Qt::AlignLeft);
  grid->addWidget(label("작업일"), 5, 0);
  grid->addWidget(m_workDate, 5, 1);
  auto* days = new QHBoxLayout;
  days->addWidget(label("기준일로 부터"));
  days->addWidget(label("D"));
  days->addWidget(m_days);
  days->addWidget(label("Days"));
  grid->addLayout(days, 5, 2, 1, 2);
  return group;
}

// Builds the grid for either level; the name field tells which. The stored columns come from
// listGrid(), and the computed ones are appended to a copy of that list, which is then set as a
// whole. With two stored columns, the computed ones begin at index 2.
CursorGrid* ProjectWindow::makeStepGrid(const char* alias, const char* objectName, const char* numberField,
                                        const char* nameField, QWidget* parent) {
  const bool major = std::string(nameField) == "process1";
  CursorGrid* grid = listGrid(*this, alias, QString::fromUtf8(objectName), QStringLiteral("일정"),
                              {{ColumnKind::Text, numberField, "Ss", "00", {}, kYellow},
                               {ColumnKind::Text, nameField, major ? "대일정" : "소일정", "대일정대일정"}},
                              parent);
  std::vector<GridColumn> columns;
  for (int c = 0; c < grid->gridModel().columnCount(); ++c) columns.push_back(grid->gridModel().gridColumn(c));
  // Reads the session's amount format each time a cell is computed, with a default picture when
  // none is set.
  auto amount = [this](double v) {
    return q(core::formatPicture(v, "@Z " + session().pdata.amount.value_or("999,999,999,999")));
  };
  // Wide enough for a full period text, from the first date to the last.
  const int periodWidth = grid->fontMetrics().horizontalAdvance(QStringLiteral("0000.00.00~0000.00.00")) + 16;
  columns.push_back(coloured(GridColumn::computed(QStringLiteral("계획"), period), kCyan, periodWidth));
  columns.push_back(coloured(GridColumn::computed(QStringLiteral("실시"), actual), kGreen, periodWidth));
  columns.push_back(GridColumn::computed(QStringLiteral("비고"), [](const GridRow& row) {
    core::Period plan{core::normalDate(row.text("bymd1")), core::normalDate(row.text("bymd2"))};
    core::Period done{core::normalDate(row.text("ymd1")), core::normalDate(row.text("ymd2"))};
    return q(core::formatPicture(core::dayDifference(plan, done), "@Z 9999"));
  }));
  columns.push_back(coloured(GridColumn::computed(QStringLiteral("계획"), [amount](const GridRow& r) { return amount(r.number("bprice")); }), kCyan, 130));
  columns.push_back(coloured(GridColumn::computed(QStringLiteral("사용"), [amount](const GridRow& r) { return amount(r.number("price")); }), kGreen, 130));
  // What is left of the plan: planned 1,000 and used 1,200 gives -200.
  columns.push_back(GridColumn::computed(QStringLiteral("비고"), [amount](const GridRow& r) {
    return amount(r.number("bprice") - r.number("price"));
  }));
  grid->setColumns(columns);
  // The cell names stand for the columns by position, number then name. The computed columns have
  // none, so leaveCell() passes over them.
  driveProtocol(grid, {std::string(cell::kStepNumber), std::string(cell::kStepName)});
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, guard([this](const QModelIndex& at) {
            if (!at.isValid() || m_redrawing) return;
            run([this] { return m_project->stepRowChanged(); });
          }));
  // In the plan column this opens the period editor at the mouse pointer, in the name column the
  // template lookup, started from the major or minor name depending on the tab. Other columns do
  // nothing.
  auto planOrLookup = [this, grid](const QModelIndex& at) {
    if (at.column() == kPlanColumn) openPlanEditor(QCursor::pos());
    if (at.column() == 1)
      openUnitPriceLookup(*this, "owpt2", 3, grid->cursor().eof() ? std::string() : grid->cursor().trimmed(
                                                                                        m_project->overview() ? "process1" : "process2"));
  };
  connect(grid, &QAbstractItemView::doubleClicked, this, guard(planOrLookup));
  connect(grid, &QWidget::customContextMenuRequested, this, guard([grid, planOrLookup](const QPoint& at) {
            QModelIndex index = grid->indexAt(at);
            if (index.isValid()) {
              // Making the cell current comes first: if the row changes, stepRowChanged() has run
              // before the editor or the lookup opens.
              grid->setCurrentIndex(index);
              planOrLookup(index);
            }
          }));
  // A single click opens the editor only for a step that has no planned start yet; once there is
  // one, it takes a double click or the context menu. The end-of-cursor test stands before the
  // read, since there is no record then.
  connect(grid, &QAbstractItemView::clicked, this, guard([this, grid](const QModelIndex& at) {
            if (at.column() == kPlanColumn && !grid->cursor().eof() &&
                core::normalDate(grid->cursor().text("bymd1")).empty())
              openPlanEditor(QCursor::pos());
          }));
  return grid;
}

QWidget* ProjectWindow::stepGroup() {
  auto* group = new QGroupBox(this);
  group->setObjectName(QStringLiteral("stepGroup"));
  m_stepTitle = titleBox(group, "stepTitle");
  m_stepStack = new QStackedWidget(group);
  m_majors = makeStepGrid("wpjt11", "majors", "order1", "process1", m_stepStack);
  m_minors = makeStepGrid("wpjt12", "minors", "order2", "process2", m_stepStack);
  m_stepStack->addWidget(m_majors);
  m_stepStack->addWidget(m_minors);
  auto* summary = new QHBoxLayout;
  // These three arrays run in parallel, and redrawSummaries() fills the boxes by position in this
  // same order.
  const char* names[] = {"stepPlan", "stepActual", "stepDays", "stepPlanAmount", "stepActualAmount", "stepDifference"};
  const char* captions[] = {"계획 기간", "실시 기간", "일수 차이", "계획 금액", "사용 금액", "차액"};
  const int widths[] = {24, 24, 5, 16, 16, 16};
  for (int i = 0; i < 6; ++i) {
    m_stepSummary.push_back(shownBox(group, names[i], captions[i], widths[i]));
    summary->addWidget(m_stepSummary.back());
  }
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(m_stepTitle);
  layout->addWidget(m_stepStack, 1);
  layout->addLayout(summary);
  layout->addLayout(buttonRow(*this, group,
                              {{"추가", "stepAdd", [this] {
                                  // Text still being typed is handled first, so that it goes to
                                  // the step it was typed in and not to the one about to be added.
                                  leaveCell(stepGrid());
                                  run([this] { return m_project->addStep(core::StepPlace::After); });
                                }},
                               {"삽입", "stepInsert", [this] {
                                  leaveCell(stepGrid());
                                  run([this] { return m_project->addStep(core::StepPlace::Before); });
                                }},
                               {"삭제", "stepDelete", [this] {
                                  run([this] { return m_project->deleteStep(); });
                                  stepGrid()->setFocus();
                                }}}));
  return group;
}

// Builds one of the three resource grids. After the stored name and planned figures come two
// computed groups of quantity, unit price and amount: actual use, on green, and plan minus actual.
// The formats are read once here, so a grid keeps the pictures it was built with.
CursorGrid* ProjectWindow::makeResourceGrid(const char* alias, const char* objectName, QWidget* parent) {
  CursorGrid* grid = listGrid(*this, alias, QString::fromUtf8(objectName), QStringLiteral("자원"),
                              {{ColumnKind::Code, "utility", "자원(Utility)", "자원자원자원"},
                               {ColumnKind::Code, "bqtty", "사용량", "0,000,000.000", {}, kCyan},
                               {ColumnKind::Code, "buprice", "단가", "000,000,000.00", {}, kCyan},
                               {ColumnKind::Code, "bprice", "금액", "000,000,000,000", {}, kCyan}},
                              parent);
  // Actual use and what remains of the plan, computed from the row.
  std::vector<GridColumn> columns;
  for (int c = 0; c < grid->gridModel().columnCount(); ++c) columns.push_back(grid->gridModel().gridColumn(c));
  const core::DisplayFormats& f = session().pdata;
  const std::string quantity = "@Z " + f.quantity.value_or("9,999,999.999");
  const std::string unitPrice = "@Z " + f.unitPrice.value_or("999,999,999.99");
  const std::string amount = "@Z " + f.amount.value_or("999,999,999,999");
  // Without a quantity there is no unit price, and 0 is given instead of dividing by zero.
  auto perUnit = [](double price, double qtty) { return qtty == 0 ? 0.0 : price / qtty; };
  auto shown = [](const char* header, std::string picture, std::function<double(const GridRow&)> value,
                  const QColor& colour, int width) {
    GridColumn c = GridColumn::computed(QString::fromUtf8(header), [picture, value](const GridRow& row) {
      return q(core::formatPicture(value(row), picture));
    });
    c.headerBackground = colour;
    c.width = width;
    return c;
  };
  const int numberWidth = grid->fontMetrics().horizontalAdvance(QStringLiteral("000,000,000,000")) + 12;
  columns.push_back(shown("사용량", quantity, [](const GridRow& r) { return r.number("qtty"); }, kGreen, numberWidth));
  columns.push_back(shown("단가", unitPrice, [perUnit](const GridRow& r) { return perUnit(r.number("price"), r.number("qtty")); },
                          kGreen, numberWidth));
  columns.push_back(shown("금액", amount, [](const GridRow& r) { return r.number("price"); }, kGreen, numberWidth));
  columns.push_back(shown("사용량", quantity, [](const GridRow& r) { return r.number("bqtty") - r.number("qtty"); }, {},
                          numberWidth));
  columns.push_back(shown("단가", unitPrice,
                          [perUnit](const GridRow& r) {
                            // The difference needs a price on both sides; otherwise the whole
                            // planned or used price would appear as the difference. Planned 1,000
                            // for 10 and used 450 for 5 gives 100 - 90 = 10, while a used quantity
                            // of 0 gives 0.
                            if (r.number("bqtty") == 0 || r.number("qtty") == 0) return 0.0;
                            return perUnit(r.number("bprice"), r.number("bqtty")) - perUnit(r.number("price"), r.number("qtty"));
                          },
                          {}, numberWidth));
  columns.push_back(shown("금액", amount, [](const GridRow& r) { return r.number("bprice") - r.number("price"); }, {},
                          numberWidth));
  grid->setColumns(columns);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return grid;
}

QWidget* ProjectWindow::resourceGroup() {
  auto* group = new QGroupBox(this);
  group->setObjectName(QStringLiteral("resourceGroup"));
  m_resourceTitle = titleBox(group, "resourceTitle");
  m_whole = new QRadioButton(QStringLiteral("전체"), group);
  m_whole->setObjectName(QStringLiteral("scopeWhole"));
  m_byStep = new QRadioButton(QStringLiteral("공정별"), group);
  m_byStep->setObjectName(QStringLiteral("scopeStep"));
  auto* scopes = new QButtonGroup(group);
  // The ids are cast to core::ResourceScope on a click, so they must equal its values.
  scopes->addButton(m_whole, 1);
  scopes->addButton(m_byStep, 2);
  // idClicked comes from clicks and not from setChecked(), so redraw() can set the buttons without
  // starting an operation.
  connect(scopes, &QButtonGroup::idClicked, this, guard([this](int id) {
            run([&] { return m_project->setResourceScope(static_cast<core::ResourceScope>(id)); });
          }));
  m_resourceStack = new QStackedWidget(group);
  m_total = makeResourceGrid("wpjt2", "projectResources", m_resourceStack);
  m_perMajor = makeResourceGrid("wpjt21", "majorResources", m_resourceStack);
  m_perMinor = makeResourceGrid("wpjt22", "minorResources", m_resourceStack);
  for (CursorGrid* g : {m_total, m_perMajor, m_perMinor}) m_resourceStack->addWidget(g);
  auto* summary = new QHBoxLayout;
  // The order must match the values that redrawSummaries() writes into these boxes.
  const char* names[] = {"resPlan", "resPlanPerUnit", "resActual", "resActualPerUnit", "resDifference", "resDifferencePerUnit"};
  const char* captions[] = {"계획 금액", "단위당 계획", "사용 금액", "단위당 사용", "차액", "단위당 차액"};
  for (int i = 0; i < 6; ++i) {
    m_resourceSummary.push_back(shownBox(group, names[i], captions[i], 15));
    summary->addWidget(m_resourceSummary.back());
  }
  auto* top = new QHBoxLayout;
  top->addWidget(m_resourceTitle, 1);
  top->addWidget(m_whole);
  top->addWidget(m_byStep);
  auto* layout = new QVBoxLayout(group);
  layout->addLayout(top);
  layout->addWidget(m_resourceStack, 1);
  // The shown grid changes with the resource level, and the daily-work panel is created only after
  // this group. Both are therefore passed as functions that are asked at the time of use.
  m_planControls = new ResourcePlanControls(
      *this, *m_project, m_perMinor, [this] { return resourceGrid(); }, [this] { return m_dailyWork; },
      [this](core::ProjectChanges changes) { redraw(changes); }, group);
  layout->addWidget(m_planControls);
  layout->addLayout(summary);
  return group;
}

// The step grid's cells run their handling through the window's protocol;
// what a handling changed is drawn once the grid has settled.
void ProjectWindow::driveProtocol(CursorGrid* grid, std::vector<std::string> cells) {
  // Copied before the list is moved on below, because leaveCell() needs it to name the current
  // column.
  m_cells[grid] = cells;
  driveCellProtocol(*this, grid, m_project->editProtocol(), std::move(cells),
                    [this] { run([] { return core::ProjectChanges{}; }); });
}

// Handles typed text in the current cell as if the focus had left it, for commands that must not
// wait for the grid to do so. Nothing happens when there is no current cell (column -1), when the
// column has no cell name or when nothing was typed.
void ProjectWindow::leaveCell(CursorGrid* grid) {
  const std::vector<std::string>& cells = m_cells[grid];
  const int column = grid->currentIndex().column();
  core::EditProtocol& protocol = m_project->editProtocol();
  if (column < 0 || column >= static_cast<int>(cells.size()) || !protocol.typed()) return;
  const std::string c = cells[static_cast<std::size_t>(column)];
  if (!c.empty()) run([&] { protocol.lostFocus(c); return core::ProjectChanges{}; });
}

void ProjectWindow::openPlanEditor(const QPoint& global) {
  std::optional<core::PlanEditor> e;
  // Nothing opens when the request fails or the project returns no editor.
  if (!guarded([&] { e = m_project->openPlanEditor(); }) || !e) return;
  m_editor->showAt(global, q(e->caption), q(e->mode), qdate(e->shown.start), qdate(e->shown.end));
}

// The template window makes the new project: opened in this window's mode it
// finds this window, takes its work date and places itself beside it. One the
// menu opened only edits templates and is brought forward unchanged.
void ProjectWindow::addProject() {
  // Must be asked before show(), after which the window is open in either case.
  const bool existed = registry().isOpen(core::window::oapt);
  auto* templates = qobject_cast<TemplateWindow*>(registry().show(core::window::oapt, core::window::owpt));
  // The message appears only when the window was open before and was not opened for making
  // projects; a newly opened one needs none.
  if (existed && templates && !templates->makesProjects())
    mainWindow().statusBar()->showMessage(
        QStringLiteral("기초자료 창이 메뉴에서 열려 있어 새 프로젝트를 만들 수 없습니다. 창을 닫고 \"추가\"로 다시 여십시오."));
}

// Serves two purposes: it places the notes box over its placeholder, small or grown, and it turns
// a press on the list mode label into a toggle. Only that press is consumed; the other events go
// on to the base class.
bool ProjectWindow::eventFilter(QObject* watched, QEvent* event) {
  const bool memoFocus = watched == m_memo && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut);
  const bool placeMoved = (watched == m_memoPlace || (m_memoPlace && watched == m_memoPlace->parentWidget())) &&
                          (event->type() == QEvent::Move || event->type() == QEvent::Resize);
  if (memoFocus || placeMoved) {
    // Its place in window coordinates; grown, it keeps its lower left corner.
    const QRect place(m_memoPlace->mapTo(this, QPoint(0, 0)), m_memoPlace->size());
    // A focus event decides by its own type, without asking hasFocus(). On a move or resize the
    // box keeps the state its focus calls for.
    const bool grown = event->type() == QEvent::FocusIn || (event->type() != QEvent::FocusOut && m_memo->hasFocus());
    if (grown) {
      // The grown box is 500 high, or less where the window leaves less room above.
      // QRect::bottom() is the last row inside, hence the + 1: a place at y 400 with height 60 has
      // bottom() 459, so the box is 460 high and starts at 0. With the lower edge at 700 it is 500
      // high and starts at 200.
      const QSize size(500, std::min(500, place.bottom() + 1));
      m_memo->setGeometry(QRect(QPoint(place.left(), place.bottom() + 1 - size.height()), size));
      m_memo->raise();
    } else {
      m_memo->setGeometry(place);
    }
    m_workDate->setVisible(!grown);
  }
  if (watched == m_listMode && event->type() == QEvent::MouseButtonPress) {
    run([this] { return m_project->toggleListMode(); });
    m_list->setFocus();
    return true;
  }
  return WindowBase::eventFilter(watched, event);
}

void ProjectWindow::redrawHeader() {
  core::WorkingProject& p = *m_project;
  // Record number 0 is passed when no project is open.
  m_form->show("wpjt", p.hasProject() ? p.projects().recno() : 0);
  m_content->setText(q(p.contentText()));
  std::optional<int> days = p.daysFromBase();
  // With no day count the box stays empty, so that a real 0 can still be told apart.
  m_days->setText(days ? QString::number(*days) : QString());
  m_deleteButton->setToolTip(q(p.deleteTooltip()));
  m_registerButton->setToolTip(q(p.registerTooltip()));
}

// Values are assigned by position, so each array must keep the order in which its boxes were
// created, and must have at least as many entries.
void ProjectWindow::redrawSummaries(core::ProjectChanges changes) {
  if (changes.has(Change::StepSummary)) {
    const core::StepSummary s = m_project->stepSummary();
    const std::string values[] = {s.plan, s.actual, s.days, s.planAmount, s.actualAmount, s.difference};
    for (std::size_t i = 0; i < m_stepSummary.size(); ++i) m_stepSummary[i]->setText(q(values[i]));
  }
  if (changes.has(Change::ResourceSummary)) {
    const core::ResourceSummary r = m_project->resourceSummary();
    const std::string values[] = {r.planAmount, r.planPerUnit, r.actualAmount, r.actualPerUnit, r.difference,
                                  r.differencePerUnit};
    for (std::size_t i = 0; i < m_resourceSummary.size(); ++i) m_resourceSummary[i]->setText(q(values[i]));
  }
}

// Redraws the resource and step grids without an operation of its own. The plan controls and the
// daily-work panel follow separately, since run() collects the project's pending changes but not
// those held by the daily-work panel.
void ProjectWindow::redrawAfterPick() {
  run([] { return core::ProjectChanges{Change::ResourceGrid, Change::StepGrid}; });
  m_planControls->afterPick();
  m_dailyWork->redrawPending();
}

void ProjectWindow::redrawChart() {
  if (!m_project->hasProject()) {
    m_chart->clearProject();
    return;
  }
  // The periods are read from the tables by project name on each call, so the chart shows what is
  // stored and keeps no state here.
  core::ProjectTables tables(workspace(), session().programDir);
  const core::ChartProject c = core::chartProject(tables, m_project->projectName());
  m_chart->showProject(c.plan, c.actual, c.steps);
}

// Draws the named parts in a fixed order. An empty set returns before anything is touched; any
// other set also brings the panels up to date at the end, even if it names nothing of theirs.
void ProjectWindow::redraw(core::ProjectChanges changes) {
  if (!changes.any()) return;
  core::WorkingProject& p = *m_project;
  m_redrawing = true;
  if (changes.has(Change::List)) {
    m_listMode->setText(q(p.listModeLabel()));
    m_listMode->setToolTip(q(p.listTooltip()));
    m_list->setToolTip(q(p.listTooltip()));
    m_list->gridModel().setHeaderData(1, Qt::Horizontal, q(p.activeHeader()));
    m_list->refresh();
  }
  // The work date is included because the header's day count is measured to it.
  if (changes.has(Change::Header) || changes.has(Change::WorkDate)) redrawHeader();
  if (changes.has(Change::WorkDate)) {
    // Keeps the project's own date from coming back through dateChanged as a new choice.
    const QSignalBlocker block(m_workDate);
    m_workDate->setDate(qdate(p.workDateText()));
  }
  if (changes.has(Change::Tabs) || changes.has(Change::TabShown)) {
    std::vector<ColourTabBar::Tab> tabs;
    for (const core::ProjectTab& t : p.tabs())
      tabs.push_back({q(t.caption), q(t.tooltip), colour(t.background), colour(t.text)});
    // The tabs are replaced before the shown one is set, so that its index already exists in the
    // strip.
    m_tabs->setTabs(tabs);
    m_tabs->setShown(p.shownTab());
  }
  if (changes.has(Change::TabShown) || changes.has(Change::Tabs)) {
    // shownTab() is used directly as an index, so the project must have at least one tab whenever
    // its tabs or its resource grid are redrawn.
    const core::ProjectTab& tab = p.tabs()[static_cast<std::size_t>(p.shownTab())];
    paintTitle(m_stepTitle, tab, q(tab.caption));
    // The step grid's lines take the shown tab's colour.
    const QString lines = QStringLiteral("QTableView { gridline-color: %1; }").arg(colour(tab.background).name());
    for (CursorGrid* g : {m_majors, m_minors}) g->setStyleSheet(lines);
  }
  if (changes.has(Change::Layout)) {
    // The stack is switched before the step grid is refreshed below; that refresh reaches only the
    // grid of the current level.
    m_stepStack->setCurrentWidget(p.overview() ? m_majors : m_minors);
    m_scheduleLabel->setVisible(p.overview());
  }
  if (changes.has(Change::StepGrid)) stepGrid()->refresh();
  if (changes.has(Change::WorkDate)) m_chart->setWorkDate(p.workDateText());
  if (changes.has(Change::Chart)) redrawChart();
  if (changes.has(Change::Scopes)) {
    m_byStep->setText(q(p.resourceScopeCaption()));
    (p.resourceScope() == core::ResourceScope::Whole ? m_whole : m_byStep)->setChecked(true);
  }
  if (changes.has(Change::ResourceGrid)) {
    // The level may have changed with the tab or the scope, so the matching grid is brought to the
    // front with every refresh.
    m_resourceStack->setCurrentWidget(resourceGrid());
    resourceGrid()->refresh();
    const core::ProjectTab& tab = p.tabs()[static_cast<std::size_t>(p.shownTab())];
    paintTitle(m_resourceTitle, tab, q(p.resourceTitle()));
  }
  redrawSummaries(changes);
  // The daily-work panel belongs to the step tabs; both panels follow the current minor step.
  m_dailyWork->setVisible(p.hasProject() && !p.overview());
  // Called for every non-empty set, because project, tab, step and work date can each change under
  // different names.
  m_planControls->follow();
  m_dailyWork->follow();
  m_memoGroup->follow();
  m_redrawing = false;
  // Editing starts last, since a refresh that resets the model would close an open editor. The
  // grid first moves to the cursor's row, then the name in column 1 is opened; with no rows the
  // index is invalid and nothing is edited.
  if (changes.has(Change::FocusStepName)) {
    CursorGrid* grid = stepGrid();
    grid->setFocus();
    grid->syncToCursor();
    const QModelIndex at = grid->gridModel().index(grid->currentIndex().row(), 1);
    if (at.isValid()) {
      grid->setCurrentIndex(at);
      grid->edit(at);
    }
  }
}

// The registry calls this factory when the window is to be created and passes on the mode it was
// asked for.
void registerProjectWindow(WindowRegistry& registry) {
  registry.registerFactory(ProjectWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<ProjectWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
