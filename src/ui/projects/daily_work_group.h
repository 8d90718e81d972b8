// The daily-work panel of the working project window (step tabs only): the
// scope options, the records' grid with its cells in the window's cell
// protocol, and "추가", "찾아 추가", "삭제", "전날 자료". The rules are
// core::DailyWorkPanel; what they change in the rest of the window is handed
// to the window's redraw.
#pragma once

#include <QGroupBox>
#include <functional>
#include <memory>

#include "core/projects/daily_work_panel.h"
#include "core/projects/working_project.h"

namespace zentavo::ui {

class CursorGrid;
class OptionGroup;
class WindowBase;

class DailyWorkGroup : public QGroupBox {
  Q_OBJECT

 public:
  // `project` gives the protocol the grid's cells join and takes the work
  // date a record sets, and learns from it the record cells the lookup fills
  // ("owpt4"); `redrawWindow` draws what a command changed elsewhere.
  DailyWorkGroup(WindowBase& window, core::WorkingProject& project,
                 std::function<void(core::ProjectChanges)> redrawWindow, QWidget* parent);
  ~DailyWorkGroup() override;

  core::DailyWorkPanel& panel() { return *m_panel; }
  CursorGrid* grid() const { return m_grid; }
  // The window's project, minor step or work date may have changed.
  void follow();
  // The "추가" beside the resource grid, with the resource of its current row.
  void addFromResource(const std::string& utility);
  // Draws what the cells' handling changed when another window drove them.
  void redrawPending() { run([this] { return m_panel->takeChanges(); }); }

 private:
  void run(const std::function<core::WorkChanges()>& command);
  void redraw(core::WorkChanges changes);
  void driveCells();

  WindowBase& m_window;
  core::WorkingProject& m_project;
  std::function<void(core::ProjectChanges)> m_redrawWindow;
  std::unique_ptr<core::DailyWorkPanel> m_panel;
  OptionGroup* m_scopes = nullptr;
  CursorGrid* m_grid = nullptr;
  QWidget* m_delete = nullptr;
};

}  // namespace zentavo::ui
