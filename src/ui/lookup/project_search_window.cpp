/*
 * Serves two searches with one window class, told apart by SearchKind. An operation goes through
 * run() into the document's perform(), and its changes come back through the subscription made in
 * the constructor, which calls apply() to redraw the panels. The copy target is a function asked
 * again at each use, because the caller's project can disappear while the search stays open.
 * openProjectSearch() is the way in for callers and decides the starting day.
 */
#include "ui/lookup/project_search_window.h"

#include <QDateEdit>
#include <QStatusBar>

#include "store/date_text.h"
#include "ui/captions.h"
#include "ui/lookup/project_search_panels.h"
#include "ui/shell/main_window.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/cursor_grid.h"

namespace zentavo::ui {

using core::ProjectSearchChange;

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }
QString q(const std::string& s) { return QString::fromStdString(s); }

WindowDef searchDef(core::SearchKind kind) {
  // The same choice of name is made in openProjectSearch() and in the registration below. The
  // three must agree, because the registry finds the window by this name.
  WindowDef def{kind == core::SearchKind::Memos ? core::window::obmd : core::window::obtd, q(caption::kProjectSearch)};
  def.centred = true;
  def.alwaysOnTop = true;
  return def;
}

}  // namespace

ProjectSearchWindow::ProjectSearchWindow(const WindowContext& context, core::SearchKind kind, const std::string& mode)
    : WindowBase(context, searchDef(kind), mode), m_kind(kind) {
  setObjectName(q(kind == core::SearchKind::Memos ? "sbmd" : "sbtd"));
  m_document = std::make_unique<core::SearchDocument>(workspace(), session(), kind);
  // The subscription starts before the panels exist; until opening() fills m_panels, apply() has
  // nothing to loop over.
  m_hearing = m_document->subscribe([this](core::ProjectSearchChanges changes) { apply(changes); });
}

ProjectSearchWindow::~ProjectSearchWindow() = default;

bool ProjectSearchWindow::opening() {
  // The search opens before the panels are built, because the condition panel's constructor reads
  // the saved field and day from it.
  search().open({});
  m_projects = new SearchProjectsPanel(*this, this);
  m_condition = new SearchConditionPanel(*this, this);
  m_results = new SearchResultsPanel(*this, this);
  m_panels = {m_projects, m_condition, m_results};
  m_projects->onMemoGrown = [picker = m_condition->picker()](bool grown) { picker->setVisible(!grown); };
  layPanels(this, {{{m_projects, 1}}, {{m_condition}, {m_results, 1}}}, {});
  resize(960, 560);
  // The project list takes the focus, which goes to the picked day.
  run([this] { return search().selectProject(inputs()); });
  setFirstFocus(m_projects->grid());
  return true;
}

void ProjectSearchWindow::closing() { search().close(); }

CursorGrid* ProjectSearchWindow::results() const { return m_results->grid(); }
CursorGrid* ProjectSearchWindow::projects() const { return m_projects->grid(); }
core::SearchInputs ProjectSearchWindow::inputs() const { return m_condition->inputs(); }
void ProjectSearchWindow::setInputs(const core::SearchInputs& in) { m_condition->setInputs(in); }

void ProjectSearchWindow::run(const std::function<core::ProjectSearchChanges()>& operation) {
  // A failed operation leaves the results to be listed again from the table.
  if (!guarded([&] { m_document->perform(operation); }, {search().resultsAlias()}))
    m_document->notify({ProjectSearchChange::Results, ProjectSearchChange::Row});
}

void ProjectSearchWindow::apply(core::ProjectSearchChanges changes) {
  if (!changes) return;
  for (ProjectSearchPanel* p : m_panels) guarded([&] { p->redraw(changes); });
}

void ProjectSearchWindow::goToDay(const std::string& ymd) {
  if (!store::isValidDate(ymd)) return;
  // Setting the date emits dateChanged, which the condition panel answers with goToDate(). If the
  // picker already shows that day, Qt emits nothing and no operation runs.
  if (auto d = store::parseDate(ymd)) m_condition->picker()->setDate(QDate(d->year, d->month, d->day));
}

void ProjectSearchWindow::copyIntoProject() {
  core::SearchCopyTarget* project = target();
  if (!project) return;
  bool copied = false;
  // There are three outcomes: a failure ends here without a status line from this method, a false
  // result reports kNoStepShown, and a success names what was copied.
  if (!guarded([&] { copied = search().copyInto(*project); }, {search().resultsAlias()})) return;
  if (!copied) {
    mainWindow().statusBar()->showMessage(q(caption::kNoStepShown), 10000);
    return;
  }
  mainWindow().statusBar()->showMessage(q(caption::kCopiedIntoProject) + q(core::copiedName(search())), 10000);
}

void ProjectSearchWindow::appendMemo() {
  core::SearchCopyTarget* project = target();
  if (!project) return;
  bool appended = false;
  // Unlike in copyIntoProject(), a false result here gives no message.
  if (guarded([&] { appended = search().appendMemoTo(*project); }, {search().projectsAlias(), "memo"}) && appended)
    mainWindow().statusBar()->showMessage(q(caption::kMemoAppended), 10000);
}

void openProjectSearch(WindowBase& caller, core::SearchKind kind, std::function<core::SearchCopyTarget*()> target) {
  const char* name = kind == core::SearchKind::Memos ? core::window::obmd : core::window::obtd;
  // This has to be asked before show(), which opens the window and would make the answer true for
  // a new one as well.
  const bool existed = caller.registry().isOpen(name);
  auto* w = qobject_cast<ProjectSearchWindow*>(caller.registry().show(name));
  if (!w) return;
  // The target is replaced even in a window that was already open, so copies go to the latest
  // caller. The day is set only in a newly opened window that has no day from its key and does
  // have a target.
  w->setCopyTarget(target);
  if (existed || w->search().dayFromKey() || !target) return;
  if (core::SearchCopyTarget* t = target()) w->goToDay(t->workDate());
}

void registerProjectSearchWindows(WindowRegistry& registry) {
  registry.registerFactory(core::window::obmd, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<ProjectSearchWindow>(context, core::SearchKind::Memos, mode);
  });
  registry.registerFactory(core::window::obtd, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<ProjectSearchWindow>(context, core::SearchKind::DailyWork, mode);
  });
}

}  // namespace zentavo::ui
