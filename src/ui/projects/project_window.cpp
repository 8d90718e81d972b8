#include "ui/projects/project_window.h"

#include <QMdiArea>
#include <QStatusBar>

#include "ui/captions.h"
#include "ui/lookup/project_search_window.h"
#include "ui/lookup/unit_price_window.h"
#include "ui/projects/project_panels.h"
#include "ui/projects/schedule_chart.h"
#include "ui/shell/main_window.h"
#include "ui/shell/window_registry.h"
#include "ui/templates/template_window.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/date_box.h"
#include "ui/widgets/field_form.h"
#include "ui/widgets/period_popup.h"
#include "ui/widgets/window_prompts.h"

namespace zentavo::ui {

using Request = core::ProjectRequest;

ProjectWindow::ProjectWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context, WindowDef{kName, QString::fromUtf8(caption::kProjectWindow)}, mode) {}

ProjectWindow::~ProjectWindow() = default;

bool ProjectWindow::opening() {
  m_project = std::make_unique<core::ProjectDocument>(workspace(), session(), windowPrompts(*this));
  if (!guarded([&] { m_project->open(); })) return false;
  m_form = std::make_unique<FieldForm>(*this);

  m_list = new ProjectListPanel(*this, this);
  auto* header = new ProjectHeaderPanel(*this, this);
  m_steps = new StepPanel(*this, this);
  m_resources = new ResourcePanel(*this, this);
  m_work = new WorkPanel(*this, this);
  m_memos = new ProjectMemoPanel(*this, this);
  m_chart = new ChartPanel(*this, this);
  m_panels = {m_list, header, m_steps, m_resources, m_work, m_memos, m_chart};
  // Left: the list over the header. Middle: the steps over the resources.
  // Right: the daily work over the memos. The chart the window's width below.
  layPanels(this, {{{m_list, 2}, {header}}, {{m_steps, 1}, {m_resources, 1}}, {{m_work, 1}, {m_memos, 1}}},
            {{m_chart}});

  m_editor = new PeriodPopup(
      {"editpjt", caption::kPlanPeriodEditor, "planStart", caption::kPlanStart, "planEnd", caption::kPlanEnd},
      {[this](QDate a, QDate b) { guarded([&] {
                                    m_project->planEditorShown({ymdText(a), ymdText(b)});
                                  }); },
       [this](QDate d) { guarded([&] { m_project->planStartChanged(ymdText(d)); }); },
       [this](QDate d) { guarded([&] { m_project->planEndChanged(ymdText(d)); }); },
       [this] { run([this] { return m_project->planEditorClosed(); }); }},
      this);

  // Every change the document emits reaches the panels once the control that
  // caused it has settled (a grid finishing the edit that ran a cell's handling).
  m_heard = m_project->signal().subscribe([this](const core::ProjectUpdate& update) {
    QMetaObject::invokeMethod(
        this, [this, update] { apply(update); }, Qt::QueuedConnection);
  });
  // As large as the work area allows, up to what the panels use; the grids
  // take what the boxes leave, and their columns scroll.
  const QSize room = mainWindow().mdiArea()->viewport()->size();
  // Room is left for the frame and for the status line, which shows when a
  // command reports and takes its height from the area.
  resize(std::min(1500, room.width() - 12), std::min(1050, room.height() - 64));
  // On a low screen the chart gives its height to the grids.
  if (room.height() < 900) m_chart->chart()->setPreferredBoxHeight(core::kChartMinimumHeight);
  apply({core::kAllProjectChanges, {}});
  setFirstFocus(m_list->grid());
  return true;
}

void ProjectWindow::closing() {
  if (m_form) m_form->commitFocused();
  if (m_steps) guarded([&] { m_steps->leaveCell(); });
  m_heard.end();
  if (m_project) guarded([this] { m_project->close(); });
}

void ProjectWindow::activated() {
  // Typing still pending in a box stays as typed.
  if (!m_project || !m_form || !m_project->hasProject() || m_form->protocol().typed()) return;
  store::Cursor& row = m_project->projects();
  if (row.eof()) return;
  row.refresh();
  m_form->show("wpjt", row.recno());
}

void ProjectWindow::run(const std::function<core::ProjectChanges()>& operation, const Place& where) {
  if (!guarded([&] { m_project->perform(operation); }, where)) apply({core::kAllProjectChanges, {}});
}

std::function<void()> ProjectWindow::command(std::function<core::ProjectChanges()> operation) {
  return [this, operation = std::move(operation)] { run(operation); };
}

void ProjectWindow::apply(const core::ProjectUpdate& update) {
  if (!m_project || m_panels.empty()) return;
  if (update.changes)
    for (ProjectPanel* p : m_panels) guarded([&] { p->redraw(update.changes); });
  const core::ProjectRequests r = update.requests;
  if (r.has(Request::FocusList)) m_list->grid()->setFocus();
  if (r.has(Request::FocusStepName)) m_steps->focusName();
  if (r.has(Request::FocusPlanResource)) m_resources->focusResource();
  if (r.has(Request::FocusWorkGrid)) m_work->grid()->setFocus();
  if (r.has(Request::FocusMemoGrid)) m_memos->grid()->setFocus();
  if (r.has(Request::OpenWorkLookup)) openLookup("owpt4");
  if (r.has(Request::ShowNotice)) tell(QString::fromStdString(m_project->notice()));
}

void ProjectWindow::openLookup(const std::string& mode) {
  core::PriceLookupStart start;
  if (!guarded([&] { start = m_project->lookupFor(mode); })) return;
  QPointer<ProjectWindow> self(this);
  // The document tells its views what the pick changed: nothing follows it here.
  openUnitPriceLookup(*this, mode, start.category, start.search,
                      {.cells = [self]() -> core::PickTarget* { return self ? &self->project() : nullptr; }});
}

void ProjectWindow::openSearch(core::SearchKind kind) {
  QPointer<ProjectWindow> self(this);
  openProjectSearch(*this, kind, [self]() -> core::SearchCopyTarget* { return self ? &self->project() : nullptr; });
}

void ProjectWindow::openPlanEditor(const QPoint& global) {
  std::optional<core::PlanEditor> e;
  if (!guarded([&] { e = m_project->openPlanEditor(); }) || !e) return;
  m_editor->showAt(global, QString::fromStdString(e->caption), ymdDate(e->shown.start), ymdDate(e->shown.end));
}

// The template window makes the new project: opened in this window's mode it
// finds this window, takes its work date and places itself beside it. One the
// menu opened only edits templates and is brought forward unchanged.
void ProjectWindow::addProject() {
  const bool existed = registry().isOpen(core::window::oapt);
  auto* templates = qobject_cast<TemplateWindow*>(registry().show(core::window::oapt, core::window::owpt));
  if (existed && templates && !templates->makesProjects()) tell(QString::fromUtf8(caption::kProjectTemplatesBusy));
}

void ProjectWindow::tell(const QString& text) { mainWindow().statusBar()->showMessage(text, 10000); }

CursorGrid* ProjectWindow::projectList() const { return m_list->grid(); }
CursorGrid* ProjectWindow::stepGrid() const { return m_steps->grid(); }
CursorGrid* ProjectWindow::resourceGrid() const { return m_resources->grid(); }
ColourTabBar* ProjectWindow::tabBar() const { return m_steps->tabs(); }
ScheduleChart* ProjectWindow::chart() const { return m_chart->chart(); }
CursorGrid* ProjectWindow::workGrid() const { return m_work->grid(); }
CursorGrid* ProjectWindow::memoGrid() const { return m_memos->grid(); }

// The registry calls this factory when the window is to be created and passes on the mode it was
// asked for.
void registerProjectWindow(WindowRegistry& registry) {
  registry.registerFactory(ProjectWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<ProjectWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
