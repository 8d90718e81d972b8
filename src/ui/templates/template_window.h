// The template window `aproject` ("프로젝트 유형 선택", held in `oapt`): the tree
// of template types with its commands, the selected template's header, base
// process, unit and memo, ">>" to the steps editor, and the new-project part,
// enabled when the working project window opens this one. Every rule runs in
// core::TemplateLibrary; the tree mirrors its tree of nodes.
#pragma once

#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/templates/template_library.h"
#include "core/shell/window_ids.h"
#include "ui/shell/window_base.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zentavo::ui {

class EditProtocolBinder;
class FieldForm;
class ProjectWindow;
class WindowRegistry;

class TemplateWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = core::window::oapt;
  // The help page of the window.
  static constexpr int kHelpTopic = 6;

  TemplateWindow(const WindowContext& context, const std::string& mode);
  ~TemplateWindow() override;

  core::TemplateLibrary& library() { return *m_library; }
  QTreeWidget* tree() const { return m_tree; }
  // The tree item of a node, or nullptr.
  QTreeWidgetItem* item(int node) const;

  // Opened by the working project window's "추가" (mode "owpt"): the
  // new-project part is enabled. Opened from the menu it only edits templates.
  bool makesProjects() const;

  // Runs a rule of the window and redraws.
  void run(const std::function<void()>& operation);
  // The tree, the boxes and the tooltips as the rules left them.
  void redraw();

 protected:
  bool opening() override;
  void closing() override;
  void activated() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  std::optional<QPoint> unstoredPosition() const override;

 private:
  QWidget* templateGroup();
  QWidget* projectGroup();
  void syncTree();
  void openSteps();
  void createProject();
  // Follows the working project window as it opens and closes.
  void linkProjectWindow(ProjectWindow* window);
  std::optional<std::string> scaleRefusal() const;

  std::unique_ptr<core::TemplateLibrary> m_library;
  std::unique_ptr<FieldForm> m_form;
  std::unique_ptr<EditProtocolBinder> m_binder;
  QTreeWidget* m_tree = nullptr;
  std::vector<QTreeWidgetItem*> m_items;  // by node
  bool m_syncing = false;                 // the tree is being brought in line: its signals are ours
  QLineEdit* m_path = nullptr;
  QLineEdit* m_name = nullptr;
  QLineEdit* m_header = nullptr;
  QLineEdit* m_process = nullptr;
  QLineEdit* m_newName = nullptr;
  QLineEdit* m_scale = nullptr;
  QDateEdit* m_date = nullptr;
  QPushButton* m_subItem = nullptr;
  QPushButton* m_delete = nullptr;
  QPushButton* m_steps = nullptr;
  QWidget* m_newProject = nullptr;
  std::vector<QWidget*> m_newProjectControls;
  QPointer<ProjectWindow> m_projectWindow;  // the working project window while it exists
};

// Registers the template window, the steps editor and the unit price lookup.
void registerTemplateWindows(WindowRegistry& registry);

}  // namespace zentavo::ui
