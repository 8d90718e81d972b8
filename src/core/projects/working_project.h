// The working project document, the model of the project window (`wproject`): the project list
// (active only or all, the active flag and its question, deleting a project
// with every row that carries its name), selecting a project (its plan made
// when it has no step yet, the step tabs counted and titled), the tab strip
// with its colours, showing a tab and the step grid's row change with the
// resource scope, the step and resource summary boxes, the work date, the step
// grid's commands and cells, the plan period editor, recalculation and
// rebuild, and the saved state "owptymd"; it holds the daily-work, memo and
// resource plan models. Every operation runs through perform(), which returns
// what it changed and emits it, with any request, on the project signal; the
// handling of a cell emits the same way. Views bind their controls to the
// cursors exposed here and draw from the state below.
//
// Shared cursors (every window uses them by these names): `wpjt` (tag
// `pname`), `wpjt11` (`order1`), `wpjt12` (`order2`), `wpjt2`, `wpjt21`,
// `wpjt22` (`utility`), `wdpjt` (`wdpjt`); the memos have a cursor of their own. The grids show
// them limited to the selected project, tab and step; the rules change rows
// through cursors of their own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/diary/diary_lists.h"
#include "core/forms/changes.h"
#include "core/forms/edit_protocol.h"
#include "core/forms/messages.h"
#include "core/lookup/pick_target.h"
#include "core/lookup/project_search.h"
#include "core/projects/chart_layout.h"
#include "core/projects/daily_work_model.h"
#include "core/projects/project_changes.h"
#include "core/projects/project_memos.h"
#include "core/projects/project_periods.h"
#include "core/projects/project_steps.h"
#include "core/projects/resource_plan.h"
#include "core/shell/session.h"
#include "core/templates/template_library.h"
#include "store/cursor.h"

namespace zentavo::core {

inline constexpr int kStepTabsAtLeast = 10;
inline constexpr int kTabColourCount = 10;
inline constexpr std::string_view kBlankTab = "     ";

// Cells of the window's edited flag `id3`.
namespace project_cell {
inline constexpr std::string_view kStepNumber = "step.order";
inline constexpr std::string_view kStepName = "step.name";
inline constexpr std::string_view kCapacity = "header.capacity";
}  // namespace project_cell

struct ProjectTab {
  std::string caption;
  std::string tooltip;
  Rgb background;
  Rgb text;
  bool blank() const { return caption == kBlankTab; }
};

// The colours of step tab k (1-based): ten of their own, repeating.
Rgb stepTabColour(int k);
inline constexpr Rgb kOverviewTabColour{255, 255, 192};

enum class ResourceScope { Whole = 1, Step = 2 };  // "전체" / the current step's name
enum class ResourceLevel { Project, Major, Minor };  // wpjt2, wpjt21, wpjt22

// The boxes under the step grid, as shown.
struct StepSummary {
  std::string plan, actual, days, planAmount, actualAmount, difference;
};
// The boxes under the resource grid, as shown.
struct ResourceSummary {
  std::string planAmount, planPerUnit, actualAmount, actualPerUnit, difference, differencePerUnit;
};
// The figures of a step row (the step grid's columns, the boxes under it), in that order.
enum class StepFigure { Plan, Actual, Days, PlanAmount, ActualAmount, Difference };
// A resource row's use beside its plan, as its grid shows it: the quantity,
// unit price and amount used, and what is left of the plan of each.
enum class ResourceUse { Quantity, UnitPrice, Amount, QuantityLeft, UnitPriceLeft, AmountLeft };

// The unit price lookup a cell opens: its category and the text it starts searching for.
struct PriceLookupStart {
  int category = 0;
  std::string search;
};

// The plan period editor (`editpjt`) as the window shows it.
struct PlanEditor {
  std::string caption;  // "계획(" name ")"
  std::string mode;     // "owpt21" on the overview tab, "owpt22" on a step tab
  Period shown;         // what the two pickers show
};

// The project content text: `type`, then "/" and each non-blank item, trimmed.
std::string projectContent(std::string_view type, std::string_view item1, std::string_view item2,
                           std::string_view item3);

class ProjectDocument : public ProjectWindowLink, public PickTarget, public SearchCopyTarget {
 public:
  ProjectDocument(store::Workspace& ws, Session& session, Prompts prompts);
  ~ProjectDocument() override;

  // Runs an operation: what it changed is returned and, with the requests it
  // made, emitted once it is done (an operation inside another adds to the
  // outer one's). A failing operation emits nothing and its error goes on.
  ProjectChanges perform(const std::function<ProjectChanges()>& operation);
  // Where the document's changes are heard (the workspace's project signal).
  ProjectSignal& signal() { return projectSignal(m_ws); }

  // Opening: the tables and orders, the active projects listed, the saved
  // state read (work date, resource scope, the project made current when it
  // is listed), and the current project selected.
  ProjectChanges open();
  // Closing: the saved state written and the memo list's limit removed.
  void close();

  // --- the project list
  store::Cursor& projects() override { return *m_list; }
  bool allProjects() const { return m_all; }
  std::string listModeLabel() const { return m_all ? message::projects::kListAll : message::projects::kListActive; }
  std::string activeHeader() const { return m_all ? "All" : "Act"; }
  std::string listTooltip() const { return m_all ? message::projects::kListAllTip : message::projects::kListActiveTip; }
  ProjectChanges toggleListMode();
  // The check box of the current row was changed (the grid wrote `act`):
  // clearing it asks, and Cancel ticks it again.
  ProjectChanges activeChanged();
  // "삭제": asks, then deletes the project and every row that carries its name.
  ProjectChanges deleteProject();
  // The list's current row changed (or the same project again).
  ProjectChanges selectProject();
  bool hasProject() const { return !m_pname.empty(); }
  const std::string& projectName() const { return m_pname; }
  std::string contentText() const;
  std::string deleteTooltip() const;
  std::string registerTooltip() const;

  // --- work date
  const std::string& workDateText() const { return m_workDate; }
  std::string workDate() override { return m_workDate; }
  ProjectChanges setWorkDate(std::string_view ymd);
  // Work date minus base date in days; nullopt without a project or dates.
  std::optional<int> daysFromBase() const;

  // --- tabs and scopes
  const std::vector<ProjectTab>& tabs() const { return m_tabs; }  // [0] is "종합"
  int shownTab() const { return m_tab; }
  bool overview() const { return m_tab == 0; }
  ProjectChanges showTab(int tab);
  ProjectChanges stepRowChanged();
  // The minor step a step tab shows (nullopt on the overview tab or without a
  // step): the place of the daily-work and memo models.
  std::optional<StepKey> shownMinor();
  ResourceScope resourceScope() const { return m_scope; }
  ProjectChanges setResourceScope(ResourceScope scope);
  std::string resourceScopeCaption() const;  // the second option: the current step's name
  std::string stepColumnHeader() const {
    return overview() ? message::projects::kMajorStep : message::projects::kMinorStep;
  }
  std::string resourceTitle() const { return m_resourceTitle; }

  // --- grids
  store::Cursor& stepGrid() { return overview() ? *m_majors : *m_minors; }
  ResourceLevel resourceLevel() const { return m_level; }
  store::Cursor& resourceGrid();
  // Plan cells editable and "추가"/"삭제" shown: a step tab with the second scope.
  bool resourcePlanEditable() const { return !overview() && m_scope == ResourceScope::Step; }

  StepSummary stepSummary();
  ResourceSummary resourceSummary();
  // A step's figure as shown: a column of the step grid's row, and (with the
  // wide amount picture of the overview) a box under it.
  std::string stepFigure(StepFigure figure, const Period& plan, const Period& actual, double bprice, double price,
                         bool wide = false) const;
  // A resource row's use from its planned and used quantity and amount. A
  // unit price over no quantity is 0; the unit price left is 0 unless both
  // quantities are set.
  std::string resourceUse(ResourceUse figure, double bqtty, double bprice, double qtty, double price) const;

  // --- step grid commands and cells
  ProjectChanges addStep(StepPlace place);
  ProjectChanges deleteStep();
  EditProtocol& editProtocol() override { return m_edits; }
  PickCell pickCell(std::string_view mode) override;
  double projectCapacity() override;

  // --- the models of the step tabs' panels (their commands run through perform())
  DailyWorkModel& work() { return *m_work; }
  MemoModel& memos() { return *m_memos; }
  ResourcePlanModel& plan() { return *m_plan; }
  // "추가" and "삭제" of the plan rows, and the plan row moved to: only while
  // the plan is editable (addPlanResource() a row for the shown minor step).
  ProjectChanges addPlanResource();
  ProjectChanges removePlanResource();
  ProjectChanges planRowChanged();
  // The plan row is editable and names no resource yet (its resource cell opens the lookup).
  bool planRowWithoutResource();
  // The "추가" beside the resource grid: a daily work record of its current
  // row's resource; its tooltip names the resource (none without a row).
  ProjectChanges addWorkFromResource();
  std::optional<std::string> addWorkTooltip();
  // The lookup a mode opens on the rows shown: "owpt2" the step names from
  // the step grid's row, "owpt3" the resources for a blank plan row, "owpt4"
  // the resources from the daily work record.
  PriceLookupStart lookupFor(std::string_view mode);
  // The step grid's current row has no plan period yet (a click on its plan opens the editor).
  bool stepWithoutPlan();

  // --- what the memo and daily work searches copy in ("<<")
  bool showsStep() override { return hasProject() && !overview() && shownMinor().has_value(); }
  std::string currentProject() override { return m_pname; }
  // A memo of the work date and shown step with the note, through the memo
  // model's own add.
  void addMemo(const std::string& note) override;
  // A daily work record of the work date and shown step, booked as if the
  // resource, the quantity and the amount had been typed in that order: each
  // cell's handling runs (roll-ups, the unit price from the amount).
  void addWork(const std::string& utility, double qtty, double price) override;

  // --- the schedule chart of the selected project
  ChartProject chart();

  // --- plan period editor
  // Opening on the step grid's current row; nullopt without a step.
  std::optional<PlanEditor> openPlanEditor();
  // Right after showing: both dates written into the step.
  void planEditorShown(const Period& shown);
  void planStartChanged(std::string_view ymd);
  void planEndChanged(std::string_view ymd);
  // The editor lost the focus and closed: the change carried upward.
  ProjectChanges planEditorClosed();

  // --- whole-project commands
  // "다시계산"; when it narrows a major step's plan period to its minor steps,
  // the notice says which (ShowNotice).
  ProjectChanges recalculateAsked();
  ProjectChanges rebuildAsked();      // "새로작성"
  void newpjt() override;
  // The last line an operation had for the status line.
  const std::string& notice() const { return m_notice; }
  // What the template window calls after a new project: the project is
  // selected and the list asked for the focus.
  void focusProjectList() override;

 private:
  void limitList();
  void limitSteps();
  void limitResources();
  void titleTabs();
  StepKey currentStepKey();
  std::string tabMajor(int tab) const;
  // The project's first major step of that name, as stored.
  std::optional<StepRow> majorRow(const std::string& major, std::string* storedNumber = nullptr);
  // Its stored number ("" when none).
  std::string majorNumber(const std::string& major);
  void publish(ProjectChanges changes);
  void request(ProjectRequest request);
  ProjectHooks hooks();
  ProjectChanges placeModels();
  ProjectChanges afterMajorChange();
  ProjectChanges refreshAll();
  std::string amountPicture(bool wide) const;
  std::string unitPricePicture() const;
  std::string quantityPicture() const;

  store::Workspace& m_ws;
  Session& m_session;
  Prompts m_prompts;
  std::optional<ProjectTables> m_tables;
  store::Cursor* m_list = nullptr;
  store::Cursor* m_majors = nullptr;
  store::Cursor* m_minors = nullptr;
  store::Cursor* m_total = nullptr;
  store::Cursor* m_perMajor = nullptr;
  store::Cursor* m_perMinor = nullptr;
  bool m_all = false;
  std::string m_pname;
  store::RecNo m_header = 0;
  std::string m_workDate;
  std::vector<ProjectTab> m_tabs;
  std::vector<std::string> m_majorNames;  // the major steps in order, one per step tab
  int m_tab = 0;
  int m_previousTab = -1;
  ResourceScope m_scope = ResourceScope::Whole;
  ResourceLevel m_level = ResourceLevel::Project;
  std::string m_resourceTitle;
  EditProtocol m_edits;
  std::optional<StepKey> m_planStep;
  store::RecNo m_planRow = 0;
  std::unique_ptr<DailyWorkModel> m_work;
  std::unique_ptr<MemoModel> m_memos;
  std::unique_ptr<ResourcePlanModel> m_plan;
  // The operation being performed: its depth, and what it changed and asked so far.
  std::string m_notice;
  int m_depth = 0;
  ProjectUpdate m_running;
};

}  // namespace zentavo::core
