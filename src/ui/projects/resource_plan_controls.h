// The plan side of the working project window's resource grid: while a step
// tab shows the minor step's own resource rows, the plan quantity, unit price
// and amount cells are edited through the window's cell protocol and "추가"
// and "삭제" are shown; the second "추가" puts the current row's resource into
// a new daily work record. The rules are core::ResourcePlanPanel.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "core/projects/resource_plan.h"
#include "ui/widgets/cursor_grid_model.h"

namespace zentavo::ui {

class CursorGrid;
class DailyWorkGroup;
class WindowBase;

class ResourcePlanControls : public QWidget {
  Q_OBJECT

 public:
  // `minorGrid` shows `wpjt22`; `shownGrid` gives the resource grid shown now,
  // `dailyWork` the daily-work panel (made after this).
  ResourcePlanControls(WindowBase& window, core::WorkingProject& project, CursorGrid* minorGrid,
                       std::function<CursorGrid*()> shownGrid, std::function<DailyWorkGroup*()> dailyWork,
                       std::function<void(core::ProjectChanges)> redrawWindow, QWidget* parent);
  ~ResourcePlanControls() override;

  // Editability, the buttons shown and the second "추가"'s tooltip, after any change of the window.
  void follow();

 private:
  void run(const std::function<core::ProjectChanges()>& command);

  WindowBase& m_window;
  core::WorkingProject& m_project;
  CursorGrid* m_grid;
  std::function<CursorGrid*()> m_shownGrid;
  std::function<DailyWorkGroup*()> m_dailyWork;
  std::function<void(core::ProjectChanges)> m_redrawWindow;
  std::unique_ptr<core::ResourcePlanPanel> m_panel;
  std::vector<GridColumn> m_readOnly, m_editable;
  bool m_editing = false;
  QWidget* m_add = nullptr;
  QWidget* m_delete = nullptr;
  QWidget* m_addWork = nullptr;
};

}  // namespace zentavo::ui
