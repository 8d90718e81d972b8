// The working project window (`wproject`, "프로젝트 작업", held in `owpt`): the
// list of its panels (the project list, the header, the steps with the tab
// strip, the resources, the daily work, the memos and the chart) over the
// project document. Every operation runs in core::ProjectDocument, which
// emits what it changed; the window hears the document's signal and hands the
// changes to every panel, then does what the operation asked (a focus, a
// lookup). No panel tells another to redraw.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/lookup/project_search.h"
#include "core/projects/working_project.h"
#include "core/shell/window_ids.h"
#include "ui/shell/window_base.h"
#include "ui/widgets/panel.h"

namespace zentavo::ui {

class ColourTabBar;
class CursorGrid;
class FieldForm;
class PeriodPopup;
class ScheduleChart;
class WindowRegistry;
class ProjectListPanel;
class StepPanel;
class ResourcePanel;
class WorkPanel;
class ProjectMemoPanel;
class ChartPanel;

using ProjectPanel = Panel<core::ProjectChange>;

class ProjectWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = core::window::owpt;

  ProjectWindow(const WindowContext& context, const std::string& mode);
  ~ProjectWindow() override;

  // The document, which is also what the template window (core::ProjectWindowLink)
  // and the unit price lookup (core::PickTarget) work on.
  core::ProjectDocument& project() { return *m_project; }
  FieldForm& form() { return *m_form; }
  // Runs an operation of the document inside the error boundary; the
  // document emits what it changed.
  void run(const std::function<core::ProjectChanges()>& operation, const Place& where = {});
  // A button's action: the operation run as run() runs it.
  std::function<void()> command(std::function<core::ProjectChanges()> operation);
  // The memo search or the daily work search, handed this window's project
  // to copy into.
  void openSearch(core::SearchKind kind);
  // Opens the unit price lookup of a mode, on what the document says it
  // starts from, with this window's document as its pick target.
  void openLookup(const std::string& mode);
  // Opens the plan period editor on the step grid's current row at a global position.
  void openPlanEditor(const QPoint& global);
  // "추가" of the project list: the template window makes the project.
  void addProject();
  void tell(const QString& text);

  CursorGrid* projectList() const;
  CursorGrid* stepGrid() const;
  CursorGrid* resourceGrid() const;
  ColourTabBar* tabBar() const;
  PeriodPopup* planEditor() const { return m_editor; }
  ScheduleChart* chart() const;
  CursorGrid* workGrid() const;
  CursorGrid* memoGrid() const;

 protected:
  bool opening() override;
  void closing() override;
  // Back in this window: the header boxes show the project's row as it is
  // now (the memo search may have written its memo).
  void activated() override;

 private:
  // What the document emitted: every panel redraws, then the requests are done.
  void apply(const core::ProjectUpdate& update);

  std::unique_ptr<core::ProjectDocument> m_project;
  std::unique_ptr<FieldForm> m_form;
  core::ProjectSignal::Subscription m_heard;
  std::vector<ProjectPanel*> m_panels;
  ProjectListPanel* m_list = nullptr;
  StepPanel* m_steps = nullptr;
  ResourcePanel* m_resources = nullptr;
  WorkPanel* m_work = nullptr;
  ProjectMemoPanel* m_memos = nullptr;
  ChartPanel* m_chart = nullptr;
  PeriodPopup* m_editor = nullptr;
};

// Registers the working project window under "owpt".
void registerProjectWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
