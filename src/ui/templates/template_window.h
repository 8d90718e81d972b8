// The template window `aproject` ("프로젝트 유형 선택", held in `oapt`): the tree
// of template types, the selected template's boxes with their commands and
// ">>" to the steps editor, and the new-project part, enabled when the working
// project window opens this one. Its document is core::TemplateDocument; the
// three panels redraw from its changes, and the steps editor, opened from
// here, hears the same document to follow the selection.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/shell/window_ids.h"
#include "core/templates/template_document.h"
#include "ui/shell/window_base.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace zentavo::ui {

class EditProtocolBinder;
class FieldForm;
class NewProjectPanel;
class TemplateBoxesPanel;
class TemplateTreePanel;
class WindowRegistry;

// How the template window finds the working project window, which lends it
// its projects and work date: its model and the window, or nothing.
using ProjectWindowFinder = std::function<std::pair<core::ProjectWindowLink*, WindowBase*>(WindowRegistry&)>;

class TemplateWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = core::window::oapt;
  // The help page of the window.
  static constexpr int kHelpTopic = 6;

  TemplateWindow(const WindowContext& context, const std::string& mode, ProjectWindowFinder findProject);
  ~TemplateWindow() override;

  core::TemplateDocument& document() { return *m_document; }
  core::TemplateLibrary& library() { return m_document->library(); }
  FieldForm& form() { return *m_form; }
  EditProtocolBinder& binder() { return *m_binder; }
  QTreeWidget* tree() const;
  // The tree item of a node, or nullptr.
  QTreeWidgetItem* item(int node) const;

  // Opened by the working project window's "추가" (mode "owpt"): the
  // new-project part is enabled. Opened from the menu it only edits templates.
  bool makesProjects() const;
  bool projectLinked() const { return m_projectWindow != nullptr; }

  // Runs an operation of the document inside the error boundary.
  void run(const std::function<void()>& operation);
  // ">>" (and the base process box): the steps editor, following this document.
  void openSteps();
  // The unit price lookup for the name box.
  void lookUpName();
  // "<< 새 프로젝트 등록" succeeded: the window closes.
  void projectCreated() { closeWindow(); }

 protected:
  bool opening() override;
  void closing() override;
  void activated() override;
  std::optional<QPoint> unstoredPosition() const override;

 private:
  // Follows the working project window as it opens and closes.
  void linkProjectWindow();

  ProjectWindowFinder m_findProject;
  std::unique_ptr<core::TemplateDocument> m_document;
  core::TemplateDocument::Subscription m_hearing;
  std::unique_ptr<FieldForm> m_form;
  std::unique_ptr<EditProtocolBinder> m_binder;
  TemplateTreePanel* m_tree = nullptr;
  TemplateBoxesPanel* m_boxes = nullptr;
  NewProjectPanel* m_project = nullptr;
  QPointer<WindowBase> m_projectWindow;  // the working project window while it exists
};

// Registers the template window, the steps editor and the unit price lookup.
void registerTemplateWindows(WindowRegistry& registry, ProjectWindowFinder findProject = {});

}  // namespace zentavo::ui
