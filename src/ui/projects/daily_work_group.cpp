/*
 * Connects the daily-work grid, its scope options and its buttons to a core::DailyWorkPanel. A
 * command goes through run(), which executes it under the window's guard, merges in the changes
 * the panel has pending and passes the result to redraw(). redraw() updates the group's own
 * widgets and turns the remaining changes into project changes for the window's callback. follow()
 * works the other way and tells the panel the window's current project, step and work date. Typed
 * cells reach the panel through the project's edit protocol, and their effects are fetched with
 * takeChanges().
 */
#include "ui/projects/daily_work_group.h"

#include <QVBoxLayout>

#include "ui/shell/window_base.h"
#include "ui/templates/template_prompts.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/cursor_grid_model.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/option_group.h"
#include "ui/widgets/panel.h"

namespace zentavo::ui {

namespace {

const QColor kYellow(255, 255, 128), kCyan(128, 255, 255), kGreen(128, 255, 128), kRed(255, 128, 128);
// Index of the "utility" column in the grid the constructor builds; the two must move together.
constexpr int kResourceColumn = 3;
// The protocol cell of each grid column ("" for the read-only step names).
const std::string_view kCells[] = {core::work_cell::kDate,     "", "", core::work_cell::kResource,
                                   core::work_cell::kQuantity, core::work_cell::kUnitPrice,
                                   core::work_cell::kAmount};

// An index outside the table gives the same empty string as the two step-name columns, so callers
// need one test for both. cellOf(4) gives kQuantity, cellOf(1) and cellOf(7) give "".
std::string cellOf(int column) {
  return column >= 0 && column < static_cast<int>(std::size(kCells)) ? std::string(kCells[column]) : std::string();
}

}  // namespace

DailyWorkGroup::DailyWorkGroup(WindowBase& window, core::WorkingProject& project,
                               std::function<void(core::ProjectChanges)> redrawWindow, QWidget* parent)
    : QGroupBox(parent), m_window(window), m_project(project), m_redrawWindow(std::move(redrawWindow)) {
  setObjectName(QStringLiteral("dailyWorkGroup"));
  m_panel = std::make_unique<core::DailyWorkPanel>(window.workspace(), window.session().programDir,
                                                   project.editProtocol(), windowPrompts(window));
  project.setPanelCells([this](std::string_view mode) { return m_panel->pickCell(mode); });
  m_scopes = new OptionGroup({QStringLiteral("전체"), QStringLiteral("Process1"), QStringLiteral("Process2")},
                             Qt::Horizontal, this);
  m_scopes->setObjectName(QStringLiteral("workScope"));
  m_scopes->setValue(static_cast<int>(m_panel->scope()));
  connect(m_scopes, &OptionGroup::activated, this, window.guard([this](int value) {
            // The option's value is cast straight to core::WorkScope and redraw() casts it back,
            // so both must use the same numbering.
            run([&] { return m_panel->setScope(static_cast<core::WorkScope>(value)); });
          }));
  // kCells and kResourceColumn address these columns by position, so a column added or moved here
  // needs the same change there.
  m_grid = listGrid(window, "wdpjt", QStringLiteral("dailyWork"), QStringLiteral("작업 내용"),
                    {{ColumnKind::Date, "ymd", "년월일", "0000.00.00", {}, kYellow},
                     {ColumnKind::Code, "process1", "대일정", "대일정대일정"},
                     {ColumnKind::Code, "process2", "소일정", "소일정소일정"},
                     {ColumnKind::Text, "utility", "자원(Utility)", "자원자원자원", {}, kCyan},
                     {ColumnKind::Text, "qtty", "사용량", "0,000,000.000", {}, kGreen},
                     {ColumnKind::Text, "uprice", "단가", "000,000,000.00", {}, kRed},
                     {ColumnKind::Text, "price", "금액", "000,000,000,000"}},
                    this);
  driveCells();
  // Shared by double click and context menu; it acts only on the resource cell of an editable
  // panel. At the end of the cursor there is no record to read, so the lookup starts with an empty
  // text.
  auto lookup = [this](const QModelIndex& at) {
    if (at.column() != kResourceColumn || !m_panel->editable()) return;
    openUnitPriceLookup(m_window, "owpt4", 4, m_grid->cursor().eof() ? std::string() : m_grid->cursor().trimmed("utility"));
  };
  connect(m_grid, &QAbstractItemView::doubleClicked, this, window.guard(lookup));
  m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_grid, &QWidget::customContextMenuRequested, this, window.guard([this, lookup](const QPoint& at) {
            const QModelIndex index = m_grid->indexAt(at);
            if (!index.isValid()) return;
            // The clicked cell is made current first, because lookup takes the resource from the
            // grid's cursor and not from the index.
            m_grid->setCurrentIndex(index);
            lookup(index);
          }));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_scopes);
  layout->addWidget(m_grid, 1);
  QHBoxLayout* buttons = buttonRow(
      window, this,
      {{"추가", "workAdd", [this] { run([this] { return m_panel->add(); }); }},
       {"찾아 추가", "workFindAdd", [this] { run([this] { return m_panel->findAndAdd(); }); }},
       {"삭제", "workDelete", [this] { run([this] { return m_panel->remove(); }); }},
       // The daily work search is not built yet: its button stays disabled.
       {"전날 자료", "workPrevious"}});
  layout->addLayout(buttons);
  // The button row hands out no pointers, so the button is found by its object name; redraw()
  // allows for a null result.
  m_delete = findChild<QWidget*>(QStringLiteral("workDelete"));
  redraw(core::WorkChange::WorkGrid);
}

DailyWorkGroup::~DailyWorkGroup() = default;

void DailyWorkGroup::driveCells() {
  core::EditProtocol& protocol = m_project.editProtocol();
  connect(m_grid, &CursorGrid::cellEntered, this, m_window.guard([&protocol](int, int column) {
            if (std::string c = cellOf(column); !c.empty()) protocol.gotFocus(c);
          }));
  // The typed mark is what cellLeft tests below: a cell that was merely passed through is not
  // handled.
  connect(m_grid, &CursorGrid::cellEdited, this, [&protocol](int, int column) {
    if (!cellOf(column).empty()) protocol.markTyped();
  });
  connect(m_grid, &CursorGrid::cellLeft, this, m_window.guard([this, &protocol](int, int column) {
            const std::string c = cellOf(column);
            if (c.empty() || !protocol.typed()) return;
            // The handling runs on the record that was left; its changes are
            // drawn once the grid has settled.
            protocol.lostFocus(c);
            // Queued with this as context, so Qt drops the call if the group is destroyed before
            // the event loop reaches it.
            QMetaObject::invokeMethod(this, [this] { run([this] { return m_panel->takeChanges(); }); },
                                      Qt::QueuedConnection);
          }));
}

// The minor step stays empty without a project, on the overview tab and when the step grid has no
// current record. Redrawing only on a reported change matters here, because the window's redraw
// calls follow() again and the two would otherwise keep calling each other.
void DailyWorkGroup::follow() {
  core::DailyWorkPanel::Place place{m_project.projectName(), std::nullopt, m_project.workDateText()};
  if (m_project.hasProject() && !m_project.overview()) {
    store::Cursor& steps = m_project.stepGrid();
    if (!steps.eof())
      place.minor = core::StepKey{m_project.projectName(), steps.trimmed("process1"), steps.trimmed("process2")};
  }
  if (core::WorkChanges changes = m_panel->setPlace(std::move(place)); changes.any()) redraw(changes);
}

void DailyWorkGroup::addFromResource(const std::string& utility) {
  run([&] { return m_panel->addFromResource(utility); });
}

// When guarded() reports failure, nothing is drawn.
void DailyWorkGroup::run(const std::function<core::WorkChanges()>& command) {
  core::WorkChanges changes;
  if (m_window.guarded([&] { changes = command() | m_panel->takeChanges(); })) redraw(changes);
}

void DailyWorkGroup::redraw(core::WorkChanges changes) {
  using W = core::WorkChange;
  using P = core::ProjectChange;
  if (changes.has(W::WorkGrid)) {
    // The whole-project option keeps its fixed caption; the other two take theirs from the panel.
    for (core::WorkScope s : {core::WorkScope::Major, core::WorkScope::Minor})
      m_scopes->setCaption(static_cast<int>(s), QString::fromStdString(m_panel->scopeCaption(s)));
    m_scopes->setValue(static_cast<int>(m_panel->scope()));
    // Editing starts from the keyboard alone, which leaves the double click free for the unit
    // price lookup.
    m_grid->setEditTriggers(m_panel->editable() ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                                : QAbstractItemView::NoEditTriggers);
    if (m_delete) m_delete->setVisible(m_panel->editable());
    m_grid->refresh();
    m_grid->syncToCursor();
  }
  core::ProjectChanges window;
  // Changes that lie outside this group, paired with the name the window knows them by. WorkGrid
  // is missing because it was drawn above.
  const std::pair<W, P> carried[] = {{W::ResourceGrid, P::ResourceGrid}, {W::ResourceSummary, P::ResourceSummary},
                                     {W::StepGrid, P::StepGrid},         {W::StepSummary, P::StepSummary},
                                     {W::Chart, P::Chart}};
  for (auto [from, to] : carried)
    if (changes.has(from)) window |= to;
  // Setting the project's work date yields project changes of its own; they join the set so that
  // the window is redrawn once for all of them.
  if (changes.has(W::WorkDate)) window |= m_project.setWorkDate(m_panel->workDate());
  if (window.any() && m_redrawWindow) m_redrawWindow(window);
  // Focus and lookup come after the window's redraw, so they act on widgets that are already up to
  // date.
  if (changes.has(W::FocusWorkGrid)) m_grid->setFocus();
  if (changes.has(W::OpenLookup))
    openUnitPriceLookup(m_window, "owpt4", 4, m_grid->cursor().eof() ? std::string() : m_grid->cursor().trimmed("utility"));
}

}  // namespace zentavo::ui
