/*
 * Runs the memo grid on top of a core::MemoPanel. Buttons and scope options call run(), which
 * guards the command and gives the merged changes to redraw(); that updates the grid first and
 * then reports what concerns the window through m_redrawWindow. follow() feeds the panel the
 * window's project, step and work date, and shows or hides the controls of the step tabs. Of the
 * grid's cells, only the date takes part in the project's edit protocol, and its text is handled
 * when the cell is left.
 */
#include "ui/projects/memo_group.h"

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

const QColor kYellow(255, 255, 128);

// Changes one column's flag by copying all columns out of the model and setting the whole list
// again. It returns early when the flag is already right, so an ordinary redraw does not replace
// the columns.
void setReadOnly(CursorGrid* grid, int column, bool readOnly) {
  std::vector<GridColumn> columns;
  for (int c = 0; c < grid->gridModel().columnCount(); ++c) columns.push_back(grid->gridModel().gridColumn(c));
  // at() throws for a column the grid does not have, which also covers the unchecked index below.
  if (columns.at(static_cast<std::size_t>(column)).readOnly == readOnly) return;
  columns[static_cast<std::size_t>(column)].readOnly = readOnly;
  grid->setColumns(columns);
}

}  // namespace

MemoGroup::MemoGroup(WindowBase& window, core::WorkingProject& project,
                     std::function<void(core::ProjectChanges)> redrawWindow, QWidget* parent)
    : QGroupBox(parent), m_window(window), m_project(project), m_redrawWindow(std::move(redrawWindow)) {
  setObjectName(QStringLiteral("memoGroup"));
  m_panel = std::make_unique<core::MemoPanel>(window.workspace(), window.session().programDir,
                                              project.editProtocol(), windowPrompts(window));
  m_scopes = new OptionGroup({QStringLiteral("전체"), QStringLiteral("Project"), QStringLiteral("Process1"),
                              QStringLiteral("Process2")},
                             Qt::Horizontal, this);
  m_scopes->setObjectName(QStringLiteral("memoScope"));
  connect(m_scopes, &OptionGroup::activated, this, window.guard([this](int value) {
            // The option's value is cast directly to core::MemoScope, and redraw() casts the other
            // way, so the numbering of options and enumeration must agree.
            run([&] { return m_panel->setScope(static_cast<core::MemoScope>(value)); });
          }));
  m_grid = listGrid(window, "mpjt", QStringLiteral("memos"), QStringLiteral("메모"),
                    {{ColumnKind::Date, "ymd", "년월일", "0000.00.00", {}, kYellow},
                     {ColumnKind::Code, "pname", "프로젝트", "프로젝트프로젝트"},
                     {ColumnKind::Code, "process1", "대일정", "대일정대일정"},
                     {ColumnKind::Code, "process2", "소일정", "소일정소일정"},
                     {ColumnKind::Text, "note", "내용", "내용내용내용내용내용내용내용내용"},
                     {ColumnKind::Check, "check", "All"}},
                    this);
  core::EditProtocol& protocol = project.editProtocol();
  // Held as a string of its own and copied into the lambdas, which are called long after the
  // constructor has returned.
  const std::string date(core::memo_cell::kDate);
  connect(m_grid, &CursorGrid::cellEntered, this, window.guard([&protocol, date](int, int column) {
            // Column 0 is the date; the other columns are passed over in all three handlers.
            if (column == 0) protocol.gotFocus(date);
          }));
  connect(m_grid, &CursorGrid::cellEdited, this, [&protocol](int, int column) {
    if (column == 0) protocol.markTyped();
  });
  connect(m_grid, &CursorGrid::cellLeft, this, window.guard([this, &protocol, date](int, int column) {
            // Leaving a date that was not typed in does nothing.
            if (column != 0 || !protocol.typed()) return;
            protocol.lostFocus(date);
            // Queued, so the changes are drawn after the grid has finished leaving the cell and
            // not in the middle of its signal.
            QMetaObject::invokeMethod(this, [this] { run([this] { return m_panel->takeChanges(); }); },
                                      Qt::QueuedConnection);
          }));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_scopes);
  layout->addWidget(m_grid, 1);
  // The buttons get a widget of their own so that follow() can hide the whole row at once.
  m_commands = new QWidget(this);
  m_commands->setLayout(buttonRow(window, m_commands,
                                  {{"추가", "memoAdd", [this] { run([this] { return m_panel->add(); }); }},
                                   {"삭제", "memoDelete", [this] { run([this] { return m_panel->remove(); }); }},
                                   // The memo search is not built yet: its button stays disabled.
                                   {"전날 자료", "memoPrevious"}}));
  layout->addWidget(m_commands);
  m_delete = m_commands->findChild<QWidget*>(QStringLiteral("memoDelete"));
  redraw(core::MemoChange::MemoGrid);
}

MemoGroup::~MemoGroup() = default;

void MemoGroup::follow() {
  core::MemoPanel::Place place{m_project.projectName(), std::nullopt, m_project.workDateText()};
  // Without a project, on the overview tab or with no current step, the place carries no minor
  // step.
  if (m_project.hasProject() && !m_project.overview()) {
    store::Cursor& steps = m_project.stepGrid();
    if (!steps.eof())
      place.minor = core::StepKey{m_project.projectName(), steps.trimmed("process1"), steps.trimmed("process2")};
  }
  // The scope options and commands belong to the step tabs.
  const bool stepTab = m_project.hasProject() && !m_project.overview();
  // Set on every call, whether or not the panel reports a change below.
  m_scopes->setVisible(stepTab);
  m_commands->setVisible(stepTab);
  // Redraws only on a reported change, since redraw() can lead to the window's redraw and from
  // there back to follow().
  if (core::MemoChanges changes = m_panel->setPlace(std::move(place)); changes.any()) redraw(changes);
}

void MemoGroup::run(const std::function<core::MemoChanges()>& command) {
  core::MemoChanges changes;
  // A command that fails under the guard draws nothing.
  if (m_window.guarded([&] { changes = command() | m_panel->takeChanges(); })) redraw(changes);
}

void MemoGroup::redraw(core::MemoChanges changes) {
  using M = core::MemoChange;
  using P = core::ProjectChange;
  if (changes.has(M::MemoGrid)) {
    // Just the first option, "전체", keeps the caption given in the constructor.
    for (core::MemoScope s : {core::MemoScope::Project, core::MemoScope::Major, core::MemoScope::Minor})
      m_scopes->setCaption(static_cast<int>(s), QString::fromStdString(m_panel->scopeCaption(s)));
    m_scopes->setValue(static_cast<int>(m_panel->scope()));
    if (m_delete) m_delete->setVisible(m_panel->deleteShown());
    // Done before the refresh, because a changed flag replaces the grid's columns.
    setReadOnly(m_grid, 0, !m_panel->dateEditable());
    m_grid->refresh();
    m_grid->syncToCursor();
  }
  core::ProjectChanges window;
  if (changes.has(M::StepGrid)) window |= P::StepGrid;
  if (changes.has(M::StepSummary)) window |= P::StepSummary;
  if (changes.has(M::Chart)) window |= P::Chart;
  // The project answers with the changes the new date causes in the window; they are merged so
  // that one callback draws everything.
  if (changes.has(M::WorkDate)) window |= m_project.setWorkDate(m_panel->workDate());
  if (window.any() && m_redrawWindow) m_redrawWindow(window);
  // The focus is set last, after the window has redrawn its own widgets.
  if (changes.has(M::FocusMemoGrid)) m_grid->setFocus();
}

}  // namespace zentavo::ui
