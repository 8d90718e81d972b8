/*
 * Binds the plan cells of one resource grid and a row of three buttons to a
 * core::ResourcePlanPanel that shares the grid's cursor and the project's edit protocol. Signals
 * from the grid pass into the protocol or the panel, and the resulting changes go through run() to
 * the window's redraw callback. follow() sets m_editing, which the grid handlers and the plan
 * commands test before acting. The constructor does not call follow(), so plan editing stays off
 * until its first call.
 */
#include "ui/projects/resource_plan_controls.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>

#include "ui/projects/daily_work_group.h"
#include "ui/shell/window_base.h"
#include "ui/templates/template_prompts.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/panel.h"

namespace zentavo::ui {

namespace {

const QColor kCyan(128, 255, 255);
// The plan columns of the resource grid and their cells.
constexpr int kFirstPlanColumn = 1;
const std::string_view kCells[] = {core::plan_cell::kQuantity, core::plan_cell::kUnitPrice, core::plan_cell::kAmount};

// Maps a grid column to its plan cell, or to an empty string outside the plan. Column 1 gives
// index 0, the quantity, and column 3 gives index 2, the amount; columns 0 and 4 give -1 and 3,
// which both fail the range check.
std::string cellOf(int column) {
  const int i = column - kFirstPlanColumn;
  return i >= 0 && i < static_cast<int>(std::size(kCells)) ? std::string(kCells[i]) : std::string();
}

}  // namespace

ResourcePlanControls::ResourcePlanControls(WindowBase& window, core::WorkingProject& project, CursorGrid* minorGrid,
                                           std::function<CursorGrid*()> shownGrid,
                                           std::function<DailyWorkGroup*()> dailyWork,
                                           std::function<void(core::ProjectChanges)> redrawWindow, QWidget* parent)
    : QWidget(parent),
      m_window(window),
      m_project(project),
      m_grid(minorGrid),
      m_shownGrid(std::move(shownGrid)),
      m_dailyWork(std::move(dailyWork)),
      m_redrawWindow(std::move(redrawWindow)) {
  m_panel = std::make_unique<core::ResourcePlanPanel>(window.workspace(), window.session().programDir,
                                                      project.editProtocol(), windowPrompts(window),
                                                      minorGrid->cursor());
  // The grid's columns as the window made them, and the same with the plan cells editable.
  for (int c = 0; c < m_grid->gridModel().columnCount(); ++c) m_readOnly.push_back(m_grid->gridModel().gridColumn(c));
  // The copy is taken once, so the window must have set the grid's columns before constructing
  // this object; later column changes would be lost when follow() swaps the sets.
  m_editable = m_readOnly;
  const std::vector<GridColumn> plan =
      makeColumns(m_grid->cursor().dbf(), m_grid->fontMetrics(),
                  {{ColumnKind::Text, "bqtty", "", nullptr, {}, kCyan},
                   {ColumnKind::Text, "buprice", "", nullptr, {}, kCyan},
                   {ColumnKind::Text, "bprice", "", nullptr, {}, kCyan}});
  // Plan column i replaces grid column 1 + i but keeps the header and width already shown, so
  // switching modes does not shift the layout. The bound covers a narrower grid: with three
  // columns, only i = 0 and 1 are applied.
  for (std::size_t i = 0; i < plan.size() && kFirstPlanColumn + i < m_editable.size(); ++i) {
    GridColumn& to = m_editable[kFirstPlanColumn + i];
    const GridColumn shown = to;
    to = plan[i];
    to.header = shown.header;
    to.width = shown.width;
  }

  core::EditProtocol& protocol = project.editProtocol();
  connect(m_grid, &CursorGrid::cellEntered, this, window.guard([this, &protocol](int, int column) {
            if (std::string c = cellOf(column); m_editing && !c.empty()) protocol.gotFocus(c);
          }));
  connect(m_grid, &CursorGrid::cellEdited, this, [this, &protocol](int, int column) {
    if (m_editing && !cellOf(column).empty()) protocol.markTyped();
  });
  // Only a typed cell goes through lostFocus(), so merely passing through a cell does nothing. The
  // redraw is queued to run from the event loop, after the grid has finished emitting this signal;
  // Qt drops the call if this object is destroyed first.
  connect(m_grid, &CursorGrid::cellLeft, this, window.guard([this, &protocol](int, int column) {
            const std::string c = cellOf(column);
            if (!m_editing || c.empty() || !protocol.typed()) return;
            protocol.lostFocus(c);
            QMetaObject::invokeMethod(this, [this] { run([this] { return m_panel->takeChanges(); }); },
                                      Qt::QueuedConnection);
          }));
  // This binds to the selection model the grid has now; giving the grid another one would leave
  // the handler behind.
  connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          window.guard([this](const QModelIndex& at) {
            if (at.isValid() && m_editing) run([this] { return m_panel->rowBecameCurrent(); });
          }));

  auto* row = buttonRow(
      window, this,
      {{"추가", "planAdd",
        [this] {
          // The new row's key comes from the step grid's current row, so without a current step
          // nothing is added.
          run([this]() -> core::ProjectChanges {
            store::Cursor& steps = m_project.stepGrid();
            if (!m_editing || steps.eof()) return {};
            return m_panel->add({m_project.projectName(), steps.trimmed("process1"), steps.trimmed("process2")});
          });
        }},
       {"삭제", "planDelete", [this] { run([this] { return m_editing ? m_panel->remove() : core::ProjectChanges{}; }); }},
       {"추가", "workAddFromResource",
        [this] {
          CursorGrid* shown = m_shownGrid();
          DailyWorkGroup* work = m_dailyWork();
          if (!shown || !work || shown->cursor().eof()) return;
          work->addFromResource(shown->cursor().trimmed("utility"));
        },
        core::kAddFromResourceTooltip.data()}});
  row->setContentsMargins(0, 0, 0, 0);
  setLayout(row);
  // These names must match the button list above, because follow() uses the pointers without a
  // null check.
  m_add = findChild<QWidget*>(QStringLiteral("planAdd"));
  m_delete = findChild<QWidget*>(QStringLiteral("planDelete"));
  m_addWork = findChild<QWidget*>(QStringLiteral("workAddFromResource"));
}

ResourcePlanControls::~ResourcePlanControls() = default;

void ResourcePlanControls::follow() {
  const bool editing = m_project.hasProject() && m_project.resourcePlanEditable();
  // Columns and triggers are touched only when the mode flips. m_editing is set first, so a
  // handler fired by the column swap sees the new mode.
  if (editing != m_editing) {
    m_editing = editing;
    m_grid->setColumns(editing ? m_editable : m_readOnly);
    m_grid->setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::AnyKeyPressed
                                    : QAbstractItemView::NoEditTriggers);
  }
  m_add->setVisible(editing);
  m_delete->setVisible(editing);
  // This button needs only a step tab, so it can be visible while the plan itself is not editable.
  const bool stepTab = m_project.hasProject() && !m_project.overview();
  m_addWork->setVisible(stepTab);
  CursorGrid* shown = m_shownGrid();
  if (stepTab && shown && !shown->cursor().eof())
    m_addWork->setToolTip(
        QString::fromStdString(core::DailyWorkPanel::addFromResourceTooltip(shown->cursor().trimmed("utility"))));
}

// Merges the command's changes with those pending in the panel, and redraws only if the guarded
// call succeeded and something changed.
void ResourcePlanControls::run(const std::function<core::ProjectChanges()>& command) {
  core::ProjectChanges changes;
  if (m_window.guarded([&] { changes = command() | m_panel->takeChanges(); }) && changes.any() && m_redrawWindow)
    m_redrawWindow(changes);
}

}  // namespace zentavo::ui
