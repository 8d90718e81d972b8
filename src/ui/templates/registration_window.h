// The window `btype` ("실행중인 프로젝트를 기초자료에 등록하기", held in
// `obtp`): the current working project's schedule and resource use, as offsets
// and quantities per unit from its plan or its actual record, registered over
// the steps and resources of a template picked (or made) in the type tree.
// The project is the shared `wpjt` cursor's current row when the window is
// made; shown again, the window keeps it. Its document is
// core::RegistrationDocument, whose template tree is a TemplateDocument of its
// own; the tree, type and grids panels redraw from their changes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/shell/window_ids.h"
#include "core/templates/registration_document.h"
#include "ui/shell/window_base.h"

namespace zentavo::ui {

class CursorGrid;
class EditProtocolBinder;
class RegistrationGridsPanel;
class RegistrationTypePanel;
class TemplateTreePanel;
class WindowRegistry;

class RegistrationWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = core::window::obtp;

  RegistrationWindow(const WindowContext& context, const std::string& mode);
  ~RegistrationWindow() override;

  core::RegistrationDocument& document() { return *m_document; }
  core::TemplateLibrary& library() { return m_document->templates().library(); }
  CursorGrid* majorGrid() const;
  CursorGrid* minorGrid() const;

  // Runs an operation on the tree inside the error boundary.
  void runTree(const std::function<void()>& operation);
  // "등록": asks, registers, says so and closes; refused without a template.
  void registerProject();

 protected:
  bool opening() override;
  void closing() override;

 private:
  std::unique_ptr<core::RegistrationDocument> m_document;
  std::unique_ptr<EditProtocolBinder> m_binder;
  core::TemplateDocument::Subscription m_hearingTree;
  core::RegistrationDocument::Subscription m_hearing;
  TemplateTreePanel* m_tree = nullptr;
  RegistrationTypePanel* m_type = nullptr;
  RegistrationGridsPanel* m_grids = nullptr;
};

void registerRegistrationWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
