// The working project window (`wproject`, "프로젝트 작업", held in `owpt`): the
// project list with its commands, the selected project's header boxes and work
// date, the tab strip of the overview and the major steps, the step grid with
// its commands and plan period editor, and the resource grid with its scope
// and summaries. Every rule runs in core::WorkingProject; run() hands what an
// operation changed to redraw().
#pragma once

#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/projects/working_project.h"
#include "core/shell/window_ids.h"
#include "ui/shell/window_base.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QStackedWidget;

namespace zentavo::ui {

class ColourTabBar;
class DailyWorkGroup;
class MemoGroup;
class CursorGrid;
class FieldForm;
class PlanPeriodEditor;
class ResourcePlanControls;
class ScheduleChart;
class WindowRegistry;

class ProjectWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = core::window::owpt;

  ProjectWindow(const WindowContext& context, const std::string& mode);
  ~ProjectWindow() override;

  // The rules, which are also what the template window (core::ProjectWindowLink)
  // and the unit price lookup (core::PickTarget, modes "owpt2" and "owpt3") use.
  core::WorkingProject& project() { return *m_project; }
  // Draws what another window's pick into this window's rows changed.
  void redrawPending() {
    run([] { return core::ProjectChanges{}; });
  }
  // Runs an operation inside the error boundary and redraws what it changed.
  void run(const std::function<core::ProjectChanges()>& operation, const Place& where = {});
  void redraw(core::ProjectChanges changes);
  // The unit price lookup wrote into one of the window's rows and ran its handling.
  void redrawAfterPick();

  CursorGrid* stepGrid() const;
  CursorGrid* resourceGrid() const;
  ColourTabBar* tabBar() const { return m_tabs; }
  PlanPeriodEditor* planEditor() const { return m_editor; }
  ScheduleChart* chart() const { return m_chart; }
  DailyWorkGroup* dailyWork() const { return m_dailyWork; }
  MemoGroup* memos() const { return m_memoGroup; }
  // Opens the plan period editor on the step grid's current row at a global position.
  void openPlanEditor(const QPoint& global);

 protected:
  bool opening() override;
  void closing() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* listGroup();
  QWidget* headerGroup();
  QWidget* stepGroup();
  QWidget* resourceGroup();
  CursorGrid* makeStepGrid(const char* alias, const char* objectName, const char* numberField,
                           const char* nameField, QWidget* parent);
  CursorGrid* makeResourceGrid(const char* alias, const char* objectName, QWidget* parent);
  void driveProtocol(CursorGrid* grid, std::vector<std::string> cells);
  void leaveCell(CursorGrid* grid);
  void addProject();
  void redrawHeader();
  void redrawSummaries(core::ProjectChanges changes);
  void redrawChart();

  std::unique_ptr<core::WorkingProject> m_project;
  std::unique_ptr<FieldForm> m_form;
  std::map<CursorGrid*, std::vector<std::string>> m_cells;
  CursorGrid* m_list = nullptr;
  QLabel* m_listMode = nullptr;
  QLineEdit* m_content = nullptr;
  QPlainTextEdit* m_memo = nullptr;
  QWidget* m_memoPlace = nullptr;
  QDateEdit* m_workDate = nullptr;
  QLineEdit* m_days = nullptr;
  QWidget* m_deleteButton = nullptr;
  QWidget* m_registerButton = nullptr;
  ColourTabBar* m_tabs = nullptr;
  QLabel* m_stepTitle = nullptr;
  QStackedWidget* m_stepStack = nullptr;
  CursorGrid* m_majors = nullptr;
  CursorGrid* m_minors = nullptr;
  std::vector<QLineEdit*> m_stepSummary;
  QLabel* m_resourceTitle = nullptr;
  QRadioButton* m_whole = nullptr;
  QRadioButton* m_byStep = nullptr;
  QStackedWidget* m_resourceStack = nullptr;
  CursorGrid* m_total = nullptr;
  CursorGrid* m_perMajor = nullptr;
  CursorGrid* m_perMinor = nullptr;
  std::vector<QLineEdit*> m_resourceSummary;
  QLabel* m_scheduleLabel = nullptr;
  PlanPeriodEditor* m_editor = nullptr;
  ScheduleChart* m_chart = nullptr;
  DailyWorkGroup* m_dailyWork = nullptr;
  MemoGroup* m_memoGroup = nullptr;
  ResourcePlanControls* m_planControls = nullptr;
  bool m_redrawing = false;
};

// Registers the working project window under "owpt".
void registerProjectWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
