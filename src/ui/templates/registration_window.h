// The window `btype` ("실행중인 프로젝트를 기초자료에 등록하기", held in
// `obtp`): the current working project's schedule and resource use, as offsets
// and quantities per unit from its plan or its actual record, registered over
// the steps and resources of a template picked (or made) in the type tree.
// The project is the shared `wpjt` cursor's current row when the window is
// made; shown again, the window keeps it. The tree's rules are those of the
// template window (core::TemplateLibrary); the registration's are
// core::ProjectRegistration.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/shell/window_ids.h"
#include "core/templates/project_registration.h"
#include "core/templates/template_library.h"
#include "ui/shell/window_base.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace zentavo::ui {

class CursorGrid;
class EditProtocolBinder;
class WindowRegistry;

class RegistrationWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = core::window::obtp;

  RegistrationWindow(const WindowContext& context, const std::string& mode);
  ~RegistrationWindow() override;

  core::ProjectRegistration& registration() { return *m_registration; }
  core::TemplateLibrary& library() { return *m_library; }
  CursorGrid* majorGrid() const { return m_majors; }
  CursorGrid* minorGrid() const { return m_minors; }

  // "등록": asks, registers, says so and closes; refused without a template.
  void registerProject();

 protected:
  bool opening() override;
  void closing() override;

 private:
  QWidget* treeGroup();
  QWidget* projectGroup();
  void runTree(const std::function<void()>& operation);
  void syncTree();
  void redrawGrids();
  void majorMoved();
  void minorMoved();
  bool planSchedule() const;
  bool planResources() const;

  std::unique_ptr<core::ProjectRegistration> m_registration;
  std::unique_ptr<core::TemplateLibrary> m_library;
  std::unique_ptr<EditProtocolBinder> m_binder;
  QTreeWidget* m_tree = nullptr;
  bool m_syncing = false;
  QLineEdit* m_path = nullptr;
  QLineEdit* m_name = nullptr;
  QComboBox* m_schedule = nullptr;
  QComboBox* m_resources = nullptr;
  CursorGrid* m_majors = nullptr;
  CursorGrid* m_minors = nullptr;
  CursorGrid* m_majorUse = nullptr;
  CursorGrid* m_minorUse = nullptr;
  std::string m_unit;  // the template unit in the resource grids' headers
};

void registerRegistrationWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
