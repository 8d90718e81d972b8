/*
 * Runs the work on one selected project: it opens the tables, follows the current project, tab and
 * step row, and turns user actions into table changes. Selection flows downwards: selectProject()
 * builds the tabs and calls showTab(), which limits the step grid, and stepRowChanged() then
 * limits the resource grid and places the work and memo models. Operations return the set of
 * things that changed; perform() gathers such sets over nested calls and notifies subscribers
 * once. open() has to come first, as it creates the cursors and models that most methods use.
 */
#include "core/projects/working_project.h"

#include <malloc.h>

#include <algorithm>
#include <map>

#include "core/forms/messages.h"
#include "core/projects/cell_snapshot.h"
#include "core/projects/project_lock.h"
#include "core/projects/project_plan.h"
#include "core/schema/schema.h"
#include "core/shell/blank_trim.h"
#include "core/shell/picture.h"
#include "core/shell/settings.h"
#include "core/templates/template_steps.h"
#include "store/date_text.h"
#include "store/expr/condition.h"

namespace zentavo::core {

namespace {

constexpr std::string_view kTitle = "Zentavo";
// These pictures apply when the session's own settings give none.
constexpr std::string_view kDefaultAmount = "999,999,999,999";
constexpr std::string_view kDefaultUnitPrice = "999,999,999.99";
constexpr std::string_view kDefaultQuantity = "9,999,999.999";

constexpr Rgb kStepTabColours[kTabColourCount] = {
    {192, 0, 0},   {0, 102, 204}, {0, 128, 0},   {128, 0, 160}, {204, 102, 0},
    {0, 128, 128}, {128, 64, 0},  {192, 0, 128}, {64, 64, 160}, {96, 96, 96},
};

}  // namespace

// The second remainder keeps the index in range for zero and negative k. With ten colours, k = 11
// gives the first again, and k = 0 gives (-1 + 10) % 10 = 9, the last.
Rgb stepTabColour(int k) { return kStepTabColours[((k - 1) % kTabColourCount + kTabColourCount) % kTabColourCount]; }

// Blank items drop out together with their slash: type "House" with the items "A", "" and "B"
// gives "House/A/B".
std::string projectContent(std::string_view type, std::string_view item1, std::string_view item2,
                           std::string_view item3) {
  std::string text = trimBlanks(type);
  for (std::string_view item : {item1, item2, item3}) {
    std::string t = trimBlanks(item);
    if (!t.empty()) text += "/" + t;
  }
  return text;
}

ProjectSignal& projectSignal(const store::Workspace& ws) {
  // One signal per workspace for the program's life: a window that subscribes
  // before any document exists hears the documents made later.
  static std::map<const store::Workspace*, std::unique_ptr<ProjectSignal>> signals;
  // A workspace seen for the first time gets a null entry here, filled on the next line. Entries
  // are not erased, so the returned reference stays valid for subscribers.
  std::unique_ptr<ProjectSignal>& s = signals[&ws];
  if (!s) s = std::make_unique<ProjectSignal>();
  return *s;
}

// Registers the editable cells before open() has set any cursor. That works because the handlers
// ask for the grid, the tab and m_tables only when they run. They hold this, so the document must
// outlive any call that m_edits makes to them.
ProjectDocument::ProjectDocument(store::Workspace& ws, Session& session, Prompts prompts)
    : m_ws(ws), m_session(session), m_prompts(std::move(prompts)), m_workDate(store::today()) {
  // The step grid's number and name cells remember the text they had, taken
  // from the row the grid shows when the cell gets the focus.
  using Handle = std::function<ProjectChanges(store::Cursor&, const std::string& field, const std::string& old)>;
  auto stepCell = [this](bool name, Handle handle) {
    // One registration serves both step grids: the field is chosen by the tab shown at the time,
    // order1 or process1 on the overview and order2 or process2 on a step tab.
    auto field = [this, name] { return std::string(overview() ? (name ? "process1" : "order1") : (name ? "process2" : "order2")); };
    return snapshotCell<std::string>(
        [this, field]() -> std::optional<std::string> {
          store::Cursor& g = stepGrid();
          if (g.eof()) return std::nullopt;
          return g.text(field());
        },
        [this, field, handle](const std::string* old) {
          store::Cursor& g = stepGrid();
          if (g.eof()) return;
          // Without a remembered text the present one stands in as the old text, so the handler
          // sees old and new as equal.
          ProjectChanges changes = handle(g, field(), old ? *old : g.text(field()));
          // On the overview the edited row is a major step, whose name and number determine the
          // captions and order of the tabs.
          if (overview()) changes |= afterMajorChange();
          publish(changes);
        });
  };
  m_edits.addCell(std::string(project_cell::kStepNumber),
                  stepCell(false, [this](store::Cursor& g, const std::string& field, const std::string& old) {
                    renumberStep(g, !overview(), g.text(field), old);
                    return ProjectChanges{ProjectChange::StepGrid, ProjectChange::Chart};
                  }));
  m_edits.addCell(std::string(project_cell::kStepName),
                  stepCell(true, [this](store::Cursor& g, const std::string&, const std::string& old) {
                    renameStep(m_ws, m_session.programDir, *m_tables, g, !overview(), old, m_prompts);
                    return ProjectChanges{ProjectChange::StepGrid, ProjectChange::Chart} | stepRowChanged();
                  }));
  // The summary divides its amounts by the capacity, so a new capacity changes those figures;
  // there is no old value to remember.
  m_edits.addCell(std::string(project_cell::kCapacity),
                  {{}, [this] { publish(ProjectChange::ResourceSummary); }});
}

ProjectDocument::~ProjectDocument() = default;

// Counts nesting in m_depth so that inner operations only add to m_running, and the outermost one
// sends a single notification after all writes are done. The returned set holds this operation's
// own changes, not those published by calls inside it.
ProjectChanges ProjectDocument::perform(const std::function<ProjectChanges()>& operation) {
  ++m_depth;
  ProjectChanges changes;
  try {
    changes = operation();
  } catch (...) {
    // A failed outermost operation drops what was gathered, so the next one doesn't announce it.
    // If an enclosing operation is still running, the gathered part is kept for it.
    if (--m_depth == 0) m_running = {};
    throw;
  }
  m_running.changes |= changes;
  if (--m_depth == 0) {
    // m_running is emptied before the notification, and m_depth is already 0, so a subscriber that
    // starts a new operation begins with a clean record and sends its own update.
    const ProjectUpdate done = std::exchange(m_running, {});
    if (done.changes || done.requests) signal().notify(done);
  }
  return changes;
}

// Inside a running operation the changes join its update; outside one they are announced at once.
void ProjectDocument::publish(ProjectChanges changes) {
  perform([changes] { return changes; });
}

// Going through perform() makes a lone request go out immediately, while one made within an
// operation waits for the changes it belongs with.
void ProjectDocument::request(ProjectRequest request) {
  perform([this, request] {
    m_running.requests |= request;
    return ProjectChanges{};
  });
}

// Gives the models a way to report changes and requests and to set the date without knowing the
// document. The callbacks hold this and are valid only while the document lives.
ProjectHooks ProjectDocument::hooks() {
  return {[this](ProjectChanges c) { publish(c); }, [this](ProjectRequest r) { request(r); },
          [this](const std::string& ymd) { setWorkDate(ymd); }};
}

// The order of the steps matters: cursors first, then m_tables and the models built on them, then
// the saved selection, and last the calls that scope the grids and place the models.
ProjectChanges ProjectDocument::open() {
  const std::filesystem::path& dir = m_session.programDir;
  // The grids keep one order from here on: the project tag where the file has
  // it (they are scoped within it), else the table's own order (filtered).
  auto use = [&](const char* table, const char* tag) {
    store::Cursor& c = m_ws.use(schemaTable(table).path(dir), table);
    const std::string_view name(table);
    const bool grid = name.starts_with("wpjt1") || name.starts_with("wpjt2");
    const bool scoped = grid && c.table().hasTag(kProjectTag);
    if (scoped && c.order() != kProjectTag) c.setOrder(kProjectTag);
    if (!scoped && c.order() != tag) c.setOrder(tag);
    return &c;
  };
  m_list = use("wpjt", "pname");
  m_majors = use("wpjt11", "order1");
  m_minors = use("wpjt12", "order2");
  m_total = use("wpjt2", "utility");
  m_perMajor = use("wpjt21", "utility");
  m_perMinor = use("wpjt22", "utility");
  // The cursors of these three are not kept here; the calls serve to open the tables under their
  // own names and set the order.
  use("wdpjt", "wdpjt");
  use("apjt", "type");
  use("stpu", "stpu");
  m_tables.emplace(m_ws, dir);
  m_work = std::make_unique<DailyWorkModel>(m_ws, dir, m_edits, m_prompts, hooks());
  m_memos = std::make_unique<MemoModel>(m_ws, dir, m_edits, m_prompts, hooks());
  m_plan = std::make_unique<ResourcePlanModel>(m_ws, dir, m_edits, m_prompts, hooks(), *m_perMinor);
  m_all = false;
  limitList();

  std::string date = store::today();
  bool positioned = false;
  if (std::optional<DateKey> saved = Settings(dir).owptymd()) {
    if (store::isValidDate(saved->ymd())) date = saved->ymd();
    // close() stores the scope as its enum value, so 2 has to remain the value of
    // ResourceScope::Step for the scope to survive a restart. Any other option means the whole.
    m_scope = saved->option == 2 ? ResourceScope::Step : ResourceScope::Whole;
    // The name is compared again after the seek, so only a full match restores the project;
    // otherwise the list starts at its top.
    if (!saved->pname.empty() && m_list->seek(saved->pname) && m_list->trimmed("pname") == saved->pname)
      positioned = true;
  }
  if (!positioned) m_list->goTop();
  m_tab = 0;
  // A negative previous tab means that none has been shown yet, which makes showTab() report the
  // layout as changed.
  m_previousTab = -1;
  // The first two calls may run in either order: both end in placeModels(), so the later one
  // places the models with the date and the project both known.
  return setWorkDate(date) | selectProject() | ProjectChange::List;
}

// Saves the date, scope and project that open() reads back. The memo model exists only after
// open(), hence the test before its release.
void ProjectDocument::close() {
  Settings(m_session.programDir)
      .setOwptymd(dateKeyFromYmd(m_workDate, static_cast<int>(m_scope), m_pname));
  if (m_memos) m_memos->release();
}

// The short list shows the projects whose act is 1; with m_all set an empty filter lets all of
// them through.
void ProjectDocument::limitList() {
  if (m_all) {
    m_list->setFilter("");
    return;
  }
  store::ConditionBuilder b(m_list->dbf().codec());
  m_list->setFilter(*b.compare("act", store::CompareOp::Equal, 1).tree());
}

ProjectChanges ProjectDocument::toggleListMode() {
  m_all = !m_all;
  // The record number is taken before the filter changes, since applying a filter may move the
  // cursor.
  const store::RecNo at = m_list->recno();
  limitList();
  if (!m_list->eof()) m_list->go(at);
  // Going by record number can land on a row that the new filter hides, such as an inactive
  // project after returning to the short list; the top row is taken then.
  if (m_list->eof() || !m_list->visible()) m_list->goTop();
  return ProjectChange::List;
}

// Runs after the flag has been written. Only switching off is questioned, and a "no" writes the 1
// back.
ProjectChanges ProjectDocument::activeChanged() {
  if (m_list->eof() || m_list->number("act") != 0) return ProjectChange::List;
  if (!m_prompts.ask(message::fill(message::projects::kDeactivateQuestion, {m_list->trimmed("pname")}),
                     std::string(kTitle)))
    m_list->setNumber("act", 1);
  return ProjectChange::List;
}

// Deletes the project's rows in seven tables and then its header, in one write under the project's
// lock. The standards in stpu stay, as they are not keyed by project.
ProjectChanges ProjectDocument::deleteProject() {
  if (m_list->eof()) return {};
  const std::string pname = m_list->trimmed("pname");
  if (!m_prompts.ask(message::fill(message::projects::kDeleteQuestion, {pname}), std::string(kTitle))) return {};
  ProjectTables& t = *m_tables;
  ProjectWrite w(lockProject(t.header, pname), "프로젝트 삭제");  // the rows go all together or none
  for (store::Cursor* c : {&t.majors, &t.minors, &t.total, &t.perMajor, &t.perMinor, &t.work, &t.memos}) {
    // The record numbers are collected first and the rows deleted afterwards, so that deleting
    // doesn't disturb the walk that finds them.
    std::vector<store::RecNo> rows;
    forEachProjectRow(*c, projectKey(*c, pname), [&](store::DbfTable&, store::RecordView row) { rows.push_back(row.recno); });
    for (store::RecNo n : rows) {
      c->go(n);
      c->markDeleted();
    }
  }
  m_list->markDeleted();
  w.commit();
  // The cursor still stands on the deleted header: it moves to the next project, or to the last
  // one when there is no next. With none left, selectProject() finds the end of the list and
  // clears the selection.
  m_list->skip(1);
  if (m_list->eof()) m_list->goBottom();
  return selectProject() | ProjectChange::List;
}

// Takes the project from the list's current row. m_pname and m_header are set together here, and
// the later reads of the project's rows and header rely on both.
ProjectChanges ProjectDocument::selectProject() {
  ProjectChanges changes{ProjectChange::Header, ProjectChange::Tabs, ProjectChange::Chart, ProjectChange::WorkDate};
  if (m_list->eof() || m_list->deleted()) {
    m_pname.clear();
    m_header = 0;
  } else {
    m_header = m_list->recno();
    m_pname = m_list->trimmed("pname");
  }
  titleTabs();
  // A project without major steps is given its first rows by newpjt(), after which the tabs have
  // to be read again.
  if (hasProject() && m_majorNames.empty()) {
    core::newpjt(m_ws, m_session.programDir, m_header);
    titleTabs();
  }
  // Forgetting the previous tab makes showTab() treat this as a first display, so the layout is
  // reported again for the new project.
  m_previousTab = -1;
  int tab = m_tab;
  // The tab position is kept across projects where it exists: from tab 3, a project with two major
  // steps falls back to the overview, as its tab 3 is blank.
  if (tab < 0 || tab >= static_cast<int>(m_tabs.size()) || m_tabs[static_cast<std::size_t>(tab)].blank()) tab = 0;
  return changes | showTab(tab);
}

std::string ProjectDocument::contentText() const {
  if (!hasProject()) return {};
  return projectContent(m_list->text("type"), m_list->text("item1"), m_list->text("item2"), m_list->text("item3"));
}

std::string ProjectDocument::deleteTooltip() const { return message::fill(message::projects::kDeleteTip, {m_pname}); }

std::string ProjectDocument::registerTooltip() const {
  return message::fill(message::projects::kRegisterTip, {m_pname});
}

// An invalid date leaves everything as it was. The session's year is the date's first four
// characters and has to change along with it, and the work and memo models move to the new day.
ProjectChanges ProjectDocument::setWorkDate(std::string_view ymd) {
  if (!store::isValidDate(ymd)) return {};
  m_workDate = std::string(ymd);
  m_session.dyyyy = m_workDate.substr(0, 4);
  return ProjectChanges{ProjectChange::WorkDate, ProjectChange::Chart} | placeModels();
}

std::optional<int> ProjectDocument::daysFromBase() const {
  if (!hasProject()) return std::nullopt;
  return store::daysBetween(m_list->text("ymd"), m_workDate);
}

// Rebuilds the tabs and m_majorNames together from the major rows. Tab 0 is the overview, so tab k
// belongs to m_majorNames[k - 1]. m_tab is left alone; callers that may have made it invalid
// choose a tab themselves.
void ProjectDocument::titleTabs() {
  struct Major {
    std::string order, name;
  };
  std::vector<Major> majors;
  if (hasProject())
    forEachProjectRow(m_tables->majors, projectKey(m_tables->majors, m_pname),
                      [&](store::DbfTable& t, store::RecordView row) {
                        StepRow s = readStepRow(t, row, false);
                        majors.push_back({s.order1, s.process1});
                      });
  // Numbers are compared as text, and steps with the same number keep the order in which the walk
  // met them.
  std::stable_sort(majors.begin(), majors.end(), [](const Major& a, const Major& b) { return a.order < b.order; });
  m_majorNames.clear();
  for (const Major& m : majors) m_majorNames.push_back(m.name);

  m_tabs.clear();
  m_tabs.push_back({message::projects::kOverviewTab,
                    hasProject() ? message::fill(message::projects::kOverviewTip, {m_pname}) : "", kOverviewTabColour,
                    kBlack});
  // Blank tabs fill up to the minimum: with two major steps and a minimum of 5, tabs 1 and 2 are
  // named and 3 to 5 are blank.
  const int count = std::max<int>(kStepTabsAtLeast, static_cast<int>(majors.size()));
  for (int k = 1; k <= count; ++k) {
    if (k <= static_cast<int>(majors.size())) {
      const std::string& name = majors[static_cast<std::size_t>(k - 1)].name;
      m_tabs.push_back({name, message::fill(message::projects::kStepTabTip, {name}), stepTabColour(k), kWhite});
    } else {
      m_tabs.push_back({std::string(kBlankTab), "", stepTabColour(k), kWhite});
    }
  }
}

// Returns the first row with this name; the walk goes on to the end but ignores later matches.
// storedNumber may be null; otherwise it receives the order1 text just as the table holds it, and
// is left untouched when there is no match.
std::optional<StepRow> ProjectDocument::majorRow(const std::string& major, std::string* storedNumber) {
  std::optional<StepRow> found;
  forEachProjectRow(m_tables->majors, projectKey(m_tables->majors, m_pname), [&](store::DbfTable& t, store::RecordView row) {
    if (found || trimBlanks(t.text(row, t.requireField("process1"))) != major) return;
    found = readStepRow(t, row, false);
    if (storedNumber) *storedNumber = t.text(row, t.requireField("order1"));
  });
  return found;
}

std::string ProjectDocument::majorNumber(const std::string& major) {
  std::string order1;
  majorRow(major, &order1);
  return order1;
}

// The overview and the blank tabs have no major step and give an empty name.
std::string ProjectDocument::tabMajor(int tab) const {
  if (tab < 1 || tab > static_cast<int>(m_majorNames.size())) return {};
  return m_majorNames[static_cast<std::size_t>(tab - 1)];
}

// An index out of range changes nothing. A blank tab is refused while another is shown, but on a
// first display it turns into the overview, so that something appears.
ProjectChanges ProjectDocument::showTab(int tab) {
  if (tab < 0 || tab >= static_cast<int>(m_tabs.size())) return {};
  if (m_tabs[static_cast<std::size_t>(tab)].blank()) {
    if (m_previousTab >= 0) return {};  // the shown tab stays
    tab = 0;
  }
  ProjectChanges changes{ProjectChange::TabShown, ProjectChange::StepGrid, ProjectChange::StepSummary};
  // The layout differs only between the overview and the step tabs: going from 0 to 2 reports it,
  // going from 2 to 3 doesn't.
  if (m_previousTab < 0 || (m_previousTab == 0) != (tab == 0)) changes |= ProjectChange::Layout;
  m_tab = tab;
  m_previousTab = tab;
  // The step grid must be limited first, because stepRowChanged() takes the resources, work and
  // memos from its current row.
  limitSteps();
  return changes | stepRowChanged();
}

// Scopes the step grid of the shown tab, through the project tag where possible and by a filter
// otherwise. On the overview the minor cursor keeps its earlier scope, which is why shownMinor()
// tests for the overview before reading it.
void ProjectDocument::limitSteps() {
  if (!hasProject()) {
    scopeToNothing(*m_majors);
    scopeToNothing(*m_minors);
    return;
  }
  if (overview()) {
    if (scopeByTag(*m_majors, kProjectTag, fieldsKey(*m_majors, {{"pname", m_pname}}))) return;
    store::ConditionBuilder b(m_majors->dbf().codec());
    m_majors->setFilter(*b.codeEquals("pname", m_pname).tree());
    m_majors->goTop();
    return;
  }
  const std::string major = tabMajor(m_tab);
  // The key parts have to follow the tag's field order, project before major step.
  if (!scopeByTag(*m_minors, kProjectTag, fieldsKey(*m_minors, {{"pname", m_pname}, {"process1", major}}))) {
    store::ConditionBuilder b(m_minors->dbf().codec());
    m_minors->setFilter(*(b.codeEquals("pname", m_pname) && b.codeEquals("process1", major)).tree());
    m_minors->goTop();
  }
  if (!m_minors->eof()) return;
  // A major step without minor steps gets a common one to work under.
  const std::string order1 = majorNumber(major);
  m_tables->minors.appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("pname"), m_pname);
    t.setText(r, t.requireField("order1"), order1);
    t.setText(r, t.requireField("process1"), major);
    t.setText(r, t.requireField("order2"), stepNumber(1));
    t.setText(r, t.requireField("process2"), kCommonMinorStep);
  });
  // The append went through m_tables, so the grid's cursor is moved to pick up the new row.
  m_minors->goTop();
}

// The common last step whenever the current step row, tab or scope changes: what hangs on the row
// is limited again and the models follow.
ProjectChanges ProjectDocument::stepRowChanged() {
  limitResources();
  return ProjectChanges{ProjectChange::Scopes, ProjectChange::ResourceGrid, ProjectChange::ResourceSummary} |
         placeModels();
}

// Empty on the overview, without a project and when the step grid has no row, so callers need no
// tests of their own.
std::optional<StepKey> ProjectDocument::shownMinor() {
  if (!hasProject() || overview() || m_minors->eof()) return std::nullopt;
  return currentStepKey();
}

ProjectChanges ProjectDocument::placeModels() {
  // A date can be set before open() has made the models; there is nothing to place then.
  if (!m_work) return {};
  const std::optional<StepKey> minor = shownMinor();
  return m_work->setPlace({m_pname, minor, m_workDate}) | m_memos->setPlace({m_pname, minor, m_workDate});
}

ProjectChanges ProjectDocument::addPlanResource() {
  const std::optional<StepKey> minor = shownMinor();
  // A planned resource needs a minor step to belong to, so nothing is added on the overview or
  // without a step row.
  if (!minor || !resourcePlanEditable()) return {};
  return m_plan->add(*minor);
}

ProjectChanges ProjectDocument::removePlanResource() {
  return hasProject() && resourcePlanEditable() ? m_plan->remove() : ProjectChanges{};
}

ProjectChanges ProjectDocument::planRowChanged() {
  return hasProject() && resourcePlanEditable() ? m_plan->rowBecameCurrent() : ProjectChanges{};
}

bool ProjectDocument::planRowWithoutResource() {
  store::Cursor& row = *m_perMinor;
  return hasProject() && resourcePlanEditable() && !row.eof() && row.trimmed("utility").empty();
}

// perform() joins whatever the model publishes while adding into one notification.
void ProjectDocument::addMemo(const std::string& note) {
  if (!showsStep()) return;
  perform([&] { return m_memos->addWithNote(note); });
}

// Adds a daily work record and fills three of its cells. Everything runs inside one perform(), so
// subscribers hear once, after the amount is in, and not after each cell.
void ProjectDocument::addWork(const std::string& utility, double qtty, double price) {
  if (!showsStep()) return;
  perform([&] {
    ProjectChanges changes = m_work->add();
    // The found values go in as typed, cell by cell: the resource first, so
    // that its rows exist before the quantity and the amount roll up.
    const auto type = [&](const char* mode, const std::function<void(store::Cursor&)>& write) {
      // The cell is asked for anew each time, and the write stands between gaining and losing the
      // focus, so that the edit handling can remember the old value before it and act on the new
      // one after it.
      PickCell cell = m_work->pickCell(mode);
      if (!cell.row || cell.row->eof()) return;
      m_edits.gotFocus(cell.cell);
      write(*cell.row);
      m_edits.markTyped();
      m_edits.lostFocus(cell.cell);
    };
    type("owpt4", [&](store::Cursor& row) { row.setText("utility", utility); });
    type("owpt4.qtty", [&](store::Cursor& row) { row.setNumber("qtty", qtty); });
    type("owpt4.price", [&](store::Cursor& row) { row.setNumber("price", price); });
    return changes | ProjectChanges{ProjectChange::WorkGrid, ProjectChange::ResourceGrid, ProjectChange::ResourceSummary,
                                    ProjectChange::StepGrid, ProjectChange::StepSummary, ProjectChange::Chart};
  });
}

ChartProject ProjectDocument::chart() {
  if (!hasProject()) return {};
  return chartProject(*m_tables, m_pname);
}

// The scope decides which resource table is shown, so the grid has to be limited again even though
// the step row is the same.
ProjectChanges ProjectDocument::setResourceScope(ResourceScope scope) {
  m_scope = scope;
  return stepRowChanged();
}

std::string ProjectDocument::resourceScopeCaption() const {
  store::Cursor& row = overview() ? *m_majors : *m_minors;
  if (!hasProject() || row.eof()) return message::projects::kByStep;
  return row.trimmed(overview() ? "process1" : "process2");
}

// Follows m_level, which limitResources() sets, so it answers for the tab and scope last applied.
store::Cursor& ProjectDocument::resourceGrid() {
  switch (m_level) {
    case ResourceLevel::Project: return *m_total;
    case ResourceLevel::Major: return *m_perMajor;
    case ResourceLevel::Minor: return *m_perMinor;
  }
  return *m_total;
}

// Picks table and level from the tab and the scope. On the overview, Whole shows the project's
// totals and Step the rows of the current major step; on a step tab, Whole shows the tab's major
// step and Step the current minor step. The level and the title are set along with the scope, as
// resourceGrid() and pickCell() depend on the level.
void ProjectDocument::limitResources() {
  // A null name leaves that key out, so the same lambda serves all three levels. The names are
  // joined in the order project, major step, minor step, which the tag's key must share.
  auto limit = [&](store::Cursor& c, const std::string* p1, const std::string* p2) {
    if (!hasProject()) {
      scopeToNothing(c);
      return;
    } else if (scopeByTag(c, kProjectTag,
                          fieldsKey(c, {{"pname", m_pname}}) + (p1 ? fieldsKey(c, {{"process1", *p1}}) : "") +
                              (p2 ? fieldsKey(c, {{"process2", *p2}}) : ""))) {
      return;
    } else {
      store::ConditionBuilder b(c.dbf().codec());
      store::Condition cond = b.codeEquals("pname", m_pname);
      if (p1) cond = cond && b.codeEquals("process1", *p1);
      if (p2) cond = cond && b.codeEquals("process2", *p2);
      c.setFilter(*cond.tree());
    }
    c.goTop();
  };
  const std::string& tabCaption = m_tabs.empty() ? std::string() : m_tabs[static_cast<std::size_t>(m_tab)].caption;
  if (overview()) {
    if (m_scope == ResourceScope::Whole) {
      m_level = ResourceLevel::Project;
      m_resourceTitle = tabCaption;
      limit(*m_total, nullptr, nullptr);
    } else {
      m_level = ResourceLevel::Major;
      const std::string major = m_majors->eof() ? std::string() : m_majors->trimmed("process1");
      m_resourceTitle = major;
      // Without a current step the grid is emptied outright, rather than searched with a blank
      // step name.
      if (m_majors->eof()) {
        scopeToNothing(*m_perMajor);
      } else {
        limit(*m_perMajor, &major, nullptr);
      }
    }
    return;
  }
  const std::string major = tabMajor(m_tab);
  if (m_scope == ResourceScope::Whole) {
    m_level = ResourceLevel::Major;
    m_resourceTitle = tabCaption;
    limit(*m_perMajor, &major, nullptr);
    return;
  }
  m_level = ResourceLevel::Minor;
  const std::string minor = m_minors->eof() ? std::string() : m_minors->trimmed("process2");
  m_resourceTitle = minor;
  if (m_minors->eof()) {
    scopeToNothing(*m_perMinor);
  } else {
    limit(*m_perMinor, &major, &minor);
  }
}

// The wide form puts one more digit group in front: the default becomes "@Z 9,999,999,999,999",
// thirteen digits in place of twelve.
std::string ProjectDocument::amountPicture(bool wide) const {
  const std::string amount = m_session.pdata.amount.value_or(std::string(kDefaultAmount));
  return (wide ? "@Z 9," : "@Z ") + amount;
}

std::string ProjectDocument::unitPricePicture() const {
  return "@Z " + m_session.pdata.unitPrice.value_or(std::string(kDefaultUnitPrice));
}

std::string ProjectDocument::quantityPicture() const {
  return "@Z " + m_session.pdata.quantity.value_or(std::string(kDefaultQuantity));
}

// The difference is plan less actual, so it is positive while the spending stays below the plan:
// 100 planned and 80 spent gives 20.
std::string ProjectDocument::stepFigure(StepFigure figure, const Period& plan, const Period& actual, double bprice,
                                        double price, bool wide) const {
  switch (figure) {
    case StepFigure::Plan: return periodText(plan);
    case StepFigure::Actual: return periodText(actual);
    case StepFigure::Days: return formatPicture(dayDifference(plan, actual), "@Z 9999");
    case StepFigure::PlanAmount: return formatPicture(bprice, amountPicture(wide));
    case StepFigure::ActualAmount: return formatPicture(price, amountPicture(wide));
    case StepFigure::Difference: break;
  }
  return formatPicture(bprice - price, amountPicture(wide));
}

std::string ProjectDocument::resourceUse(ResourceUse figure, double bqtty, double bprice, double qtty,
                                         double price) const {
  // A zero quantity gives a unit price of 0 instead of a division by zero.
  auto perUnit = [](double amount, double quantity) { return quantity == 0 ? 0.0 : amount / quantity; };
  switch (figure) {
    case ResourceUse::Quantity: return formatPicture(qtty, quantityPicture());
    case ResourceUse::UnitPrice: return formatPicture(perUnit(price, qtty), unitPricePicture());
    case ResourceUse::Amount: return formatPicture(price, amountPicture(false));
    case ResourceUse::QuantityLeft: return formatPicture(bqtty - qtty, quantityPicture());
    case ResourceUse::UnitPriceLeft: {
      // Planned less actual unit price, and 0 unless both quantities exist. With 10 planned for
      // 1000 and 4 used for 480 it is 100 - 120 = -20.
      const double left = bqtty == 0 || qtty == 0 ? 0.0 : perUnit(bprice, bqtty) - perUnit(price, qtty);
      return formatPicture(left, unitPricePicture());
    }
    case ResourceUse::AmountLeft: break;
  }
  return formatPicture(bprice - price, amountPicture(false));
}

ProjectChanges ProjectDocument::addWorkFromResource() {
  store::Cursor& row = resourceGrid();
  if (row.eof()) return {};
  return m_work->addFromResource(row.trimmed("utility"));
}

// Empty unless a step tab and a resource row are shown, since a work record needs a step to go
// under.
std::optional<std::string> ProjectDocument::addWorkTooltip() {
  store::Cursor& row = resourceGrid();
  if (!hasProject() || overview() || row.eof()) return std::nullopt;
  return DailyWorkModel::addFromResourceTooltip(row.trimmed("utility"));
}

// The lookup starts with the name in the current row, or with an empty text when there is no row.
// Modes other than "owpt2" read the work grid, so open() must have run.
PriceLookupStart ProjectDocument::lookupFor(std::string_view mode) {
  if (mode == "owpt2") {
    store::Cursor& row = stepGrid();
    return {3, row.eof() ? std::string() : row.trimmed(overview() ? "process1" : "process2")};
  }
  store::Cursor& row = m_work->grid();
  return {4, mode != "owpt4" || row.eof() ? std::string() : row.trimmed("utility")};
}

// The start date alone decides: a step whose start doesn't give a normal date counts as unplanned.
bool ProjectDocument::stepWithoutPlan() {
  store::Cursor& row = stepGrid();
  return !row.eof() && normalDate(row.text("bymd1")).empty();
}

// The overview takes the figures from the project header, a step tab from its major step's row.
// When that row is missing, the periods stay empty and the amounts 0.
StepSummary ProjectDocument::stepSummary() {
  if (!hasProject()) return {};
  Period plan, actual;
  double bprice = 0, price = 0;
  if (overview()) {
    // Other operations move this cursor, so it is put back on the project's header before each
    // reading.
    m_tables->header.go(m_header);
    store::Cursor& h = m_tables->header;
    plan = {normalDate(h.text("bymd1")), normalDate(h.text("bymd2"))};
    actual = {normalDate(h.text("ymd1")), normalDate(h.text("ymd2"))};
    bprice = h.number("bprice");
    price = h.number("price");
  } else {
    if (std::optional<StepRow> r = majorRow(tabMajor(m_tab))) {
      plan = r->plan;
      actual = r->actual;
      bprice = r->bprice;
      price = r->price;
    }
  }
  auto shown = [&](StepFigure f) { return stepFigure(f, plan, actual, bprice, price, overview()); };
  return {shown(StepFigure::Plan),       shown(StepFigure::Actual),       shown(StepFigure::Days),
          shown(StepFigure::PlanAmount), shown(StepFigure::ActualAmount), shown(StepFigure::Difference)};
}

double ProjectDocument::projectCapacity() {
  if (!hasProject()) return 0;
  m_tables->header.go(m_header);
  return m_tables->header.number("capacity");
}

// Totals for the resource grid, read from the row one level above the resources: header, major
// step or minor step, by the same tab and scope choice as limitResources().
ResourceSummary ProjectDocument::resourceSummary() {
  ResourceSummary s;
  if (!hasProject()) return s;
  double bprice = 0, price = 0;
  auto from = [&](store::Cursor& c) {
    if (c.eof()) return;
    bprice = c.number("bprice");
    price = c.number("price");
  };
  if (overview() && m_scope == ResourceScope::Whole) {
    m_tables->header.go(m_header);
    from(m_tables->header);
  } else if (overview()) {
    from(*m_majors);
  } else if (m_scope == ResourceScope::Whole) {
    if (std::optional<StepRow> r = majorRow(tabMajor(m_tab))) {
      bprice = r->bprice;
      price = r->price;
    }
  } else {
    from(*m_minors);
  }
  const double capacity = projectCapacity();
  // A capacity of 0 leaves the amount undivided: 1000 at capacity 4 shows 250, at capacity 0 it
  // shows 1000.
  auto perUnit = [&](double v) { return capacity == 0 ? v : v / capacity; };
  const std::string amount = amountPicture(false), unit = unitPricePicture();
  s.planAmount = formatPicture(bprice, amount);
  s.planPerUnit = formatPicture(perUnit(bprice), unit);
  s.actualAmount = formatPicture(price, amount);
  s.actualPerUnit = formatPicture(perUnit(price), unit);
  s.difference = formatPicture(bprice - price, amount);
  s.differencePerUnit = formatPicture(perUnit(bprice - price), unit);
  return s;
}

// The missing minor name on the overview is what marks the key as a major step's. The grid must
// stand on a row, which callers check first.
StepKey ProjectDocument::currentStepKey() {
  if (overview()) return {m_pname, m_majors->trimmed("process1"), std::nullopt};
  return {m_pname, m_minors->trimmed("process1"), m_minors->trimmed("process2")};
}

ProjectChanges ProjectDocument::afterMajorChange() {
  titleTabs();
  return {ProjectChange::Tabs, ProjectChange::Chart};
}

ProjectChanges ProjectDocument::addStep(StepPlace place) {
  if (!hasProject()) return {};
  std::optional<store::RecNo> added;
  if (overview()) {
    std::optional<int> current;
    // An empty grid passes no current number, while a row whose number can't be read counts as 0.
    if (!m_majors->eof()) current = stepNumberValue(m_majors->text("order1")).value_or(0);
    added = addMajorStep(*m_tables, m_pname, current, place);
  } else {
    const std::string major = tabMajor(m_tab);
    const std::string order1 = majorNumber(major);
    std::optional<int> current;
    if (!m_minors->eof()) current = stepNumberValue(m_minors->text("order2")).value_or(0);
    added = addMinorStep(*m_tables, m_pname, order1, major, current, place);
  }
  // No record number means that there was no free step number left, and nothing was added.
  if (!added) {
    m_prompts.tell(overview() ? message::projects::kMajorStepsFull : message::projects::kMinorStepsFull,
                   std::string(kTitle));
    return {};
  }
  // The grid has to stand on the new row before stepRowChanged(), so that the resources shown are
  // the new step's; the focus request then lets the user name it.
  stepGrid().go(*added);
  request(ProjectRequest::FocusStepName);
  ProjectChanges changes{ProjectChange::StepGrid, ProjectChange::Chart};
  if (overview()) changes |= afterMajorChange();
  return changes | stepRowChanged();
}

ProjectChanges ProjectDocument::deleteStep() {
  store::Cursor& grid = stepGrid();
  if (!hasProject() || grid.eof()) return {};
  // The key is taken while the grid still stands on the step. Any outcome but Deleted leaves the
  // grid and the display as they are.
  if (core::deleteStep(*m_tables, currentStepKey(), m_prompts) != DeleteOutcome::Deleted) return {};
  // The next step becomes current, or the last one when the deleted step was at the end.
  grid.skip(1);
  if (grid.eof()) grid.goBottom();
  ProjectChanges changes{ProjectChange::StepGrid, ProjectChange::StepSummary};
  if (overview()) changes |= afterMajorChange();
  return changes | stepRowChanged();
}

// Names the cell that a picked value goes into. Resources can be picked only in the minor step's
// grid; at the higher levels the row is null, which tells the caller that there is nothing to
// fill.
PickCell ProjectDocument::pickCell(std::string_view mode) {
  if (mode == "owpt2")
    return {&stepGrid(), std::string(project_cell::kStepName), overview() ? "process1" : "process2"};
  if (mode == "owpt3")
    return {m_level == ResourceLevel::Minor ? m_perMinor : nullptr, std::string(plan_cell::kResource), "utility"};
  // The daily work record of "owpt4" belongs to the daily-work model.
  return m_work ? m_work->pickCell(mode) : PickCell{};
}

// Remembers the step's key and record number, because the later date calls work on this row even
// if the grid moves meanwhile. Nothing is written yet; planEditorShown() does that.
std::optional<PlanEditor> ProjectDocument::openPlanEditor() {
  store::Cursor& grid = stepGrid();
  if (!hasProject() || grid.eof()) return std::nullopt;
  grid.refresh();
  m_planStep = currentStepKey();
  m_planRow = grid.recno();
  PlanEditor e;
  e.caption =
      message::fill(message::projects::kPlanCaption, {overview() ? m_planStep->process1 : *m_planStep->process2});
  e.mode = overview() ? "owpt21" : "owpt22";
  const std::string start = normalDate(grid.text("bymd1")), end = normalDate(grid.text("bymd2"));
  // A step without a valid start is offered today as both ends; one with only a start is offered
  // that single day.
  if (!store::isValidDate(start)) {
    const std::string today = store::today();
    e.shown = {today, today};
  } else {
    e.shown = {start, store::isValidDate(end) ? end : start};
  }
  return e;
}

// Writes the period as soon as the editor shows it, so a step without a plan gets the offered one
// even if no date is touched. Without an open editor the call does nothing.
void ProjectDocument::planEditorShown(const Period& shown) {
  if (!m_planStep) return;
  store::Cursor& c = m_planStep->minor() ? m_tables->minors : m_tables->majors;
  c.go(m_planRow);
  writePlanPeriod(c, shown);
}

void ProjectDocument::planStartChanged(std::string_view ymd) {
  if (!m_planStep || !store::isValidDate(ymd)) return;
  store::Cursor& c = m_planStep->minor() ? m_tables->minors : m_tables->majors;
  // Each date call goes to the remembered row again, as other operations share this cursor.
  c.go(m_planRow);
  c.setText("bymd1", ymd);
}

void ProjectDocument::planEndChanged(std::string_view ymd) {
  if (!m_planStep || !store::isValidDate(ymd)) return;
  store::Cursor& c = m_planStep->minor() ? m_tables->minors : m_tables->majors;
  c.go(m_planRow);
  c.setText("bymd2", ymd);
}

// Closing is what passes the dates on to the levels above; until then only the step's own row has
// changed. The grid is refreshed afterwards to show what was written through m_tables.
ProjectChanges ProjectDocument::planEditorClosed() {
  if (!m_planStep) return {};
  carryPlanUp(*m_tables, *m_planStep);
  // Cleared only after the carry, which needs the key; date calls arriving later are then ignored.
  m_planStep.reset();
  if (!stepGrid().eof()) stepGrid().refresh();
  return {ProjectChange::StepGrid, ProjectChange::StepSummary, ProjectChange::Chart};
}

// Compares the major steps' plan periods from before and after the run, so that the user is told
// where the recalculation shortened one.
ProjectChanges ProjectDocument::recalculateAsked() {
  if (!hasProject()) return {};
  if (!m_prompts.ask(message::fill(message::projects::kRecalculateQuestion, {m_pname}), std::string(kTitle))) return {};
  auto planOfMajors = [this] {
    std::vector<std::pair<std::string, Period>> plans;
    forEachProjectRow(m_tables->majors, projectKey(m_tables->majors, m_pname),
                      [&](store::DbfTable& t, store::RecordView row) {
                        StepRow r = readStepRow(t, row, false);
                        plans.emplace_back(r.process1, r.plan);
                      });
    return plans;
  };
  // A copy is needed, since the recalculation overwrites the periods.
  const auto before = planOfMajors();
  recalculate(m_ws, m_session.programDir, m_header);
  // The run's rows were held only while it ran: their memory goes back to
  // the system rather than staying with the allocator.
  ::malloc_trim(0);
  const auto after = planOfMajors();
  // A plan period that the minor steps narrowed: recalculation follows them, and says so.
  std::string narrowed;
  for (const auto& [name, was] : before)
    for (const auto& [again, now] : after)
      if (again == name && !was.start.empty() && !now.start.empty() &&
          (now.start > was.start || now.end < was.end)) {
        narrowed += (narrowed.empty() ? "" : ", ") + name + " " + periodText(was) + " → " + periodText(now);
        break;
      }
  if (!narrowed.empty()) {
    // The text is stored before the request, so that it is there when a subscriber comes to show
    // it.
    m_notice = message::fill(message::projects::kNarrowedNotice, {narrowed});
    request(ProjectRequest::ShowNotice);
  }
  // The project is selected again because its steps, and with them the tabs and scopes, may have
  // changed.
  return selectProject() | ProjectChange::ResourceGrid;
}

ProjectChanges ProjectDocument::rebuildAsked() {
  if (!hasProject()) return {};
  if (!m_prompts.ask(message::fill(message::projects::kRebuildQuestion, {m_pname}), std::string(kTitle))) return {};
  rebuild(m_ws, m_session.programDir, m_header);
  return selectProject() | ProjectChange::ResourceGrid;
}

// Works on the list's current row, not on m_header, so the row need not have been selected. It
// reports no changes; a caller that wants the new steps shown has to select the project.
void ProjectDocument::newpjt() {
  if (m_list->eof()) return;
  core::newpjt(m_ws, m_session.programDir, m_list->recno());
}

// The focus request and the selection's changes go out in one notification, because both happen
// inside the same perform().
void ProjectDocument::focusProjectList() {
  perform([this] {
    request(ProjectRequest::FocusList);
    return selectProject() | ProjectChange::List;
  });
}

}  // namespace zentavo::core
