// The memo panel of the working project window: the memo grid on every tab,
// and on step tabs the scope options and "추가", "삭제", "전날 자료". The rules
// are core::MemoPanel; what they change elsewhere goes to the window's redraw.
#pragma once

#include <QGroupBox>
#include <functional>
#include <memory>

#include "core/projects/project_memos.h"
#include "core/projects/working_project.h"

namespace zentavo::ui {

class CursorGrid;
class OptionGroup;
class WindowBase;

class MemoGroup : public QGroupBox {
  Q_OBJECT

 public:
  MemoGroup(WindowBase& window, core::WorkingProject& project, std::function<void(core::ProjectChanges)> redrawWindow,
            QWidget* parent);
  ~MemoGroup() override;

  core::MemoPanel& panel() { return *m_panel; }
  CursorGrid* grid() const { return m_grid; }
  // The window's project, tab, minor step or work date may have changed.
  void follow();
  // The window closes: every memo is listed again for the schedule window.
  void release() { m_panel->release(); }

 private:
  void run(const std::function<core::MemoChanges()>& command);
  void redraw(core::MemoChanges changes);

  WindowBase& m_window;
  core::WorkingProject& m_project;
  std::function<void(core::ProjectChanges)> m_redrawWindow;
  std::unique_ptr<core::MemoPanel> m_panel;
  OptionGroup* m_scopes = nullptr;
  CursorGrid* m_grid = nullptr;
  QWidget* m_commands = nullptr;
  QWidget* m_delete = nullptr;
};

}  // namespace zentavo::ui
