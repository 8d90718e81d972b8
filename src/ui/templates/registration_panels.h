// The panels of the registration window beside the shared tree of types: the
// selected type's path and name with its commands, and the project's steps and
// resources as they would be registered, with the plan-or-actual choices.
#pragma once

#include "core/templates/registration_document.h"
#include "ui/widgets/panel.h"

class QComboBox;
class QLineEdit;

namespace zentavo::ui {

class CursorGrid;
class EditProtocolBinder;
class RegistrationWindow;

// The path and name of the selected type, "주 항목 등록", "부 항목 등록", "삭제".
class RegistrationTypePanel : public Panel<core::TemplateChange> {
 public:
  RegistrationTypePanel(RegistrationWindow& window, EditProtocolBinder& binder, QWidget* parent);
  void redraw(core::TemplateChanges changes) override;

 private:
  RegistrationWindow& m_w;
  QLineEdit* m_path = nullptr;
  QLineEdit* m_name = nullptr;
};

// The sentence with the two choices, the four grids, "등록" and "취소".
class RegistrationGridsPanel : public Panel<core::RegistrationChange> {
 public:
  RegistrationGridsPanel(RegistrationWindow& window, QWidget* parent);
  void redraw(core::RegistrationChanges changes) override;
  CursorGrid* majors() const { return m_majors; }
  CursorGrid* minors() const { return m_minors; }

 private:
  QLayout* sentence();
  void setResourceColumns();

  RegistrationWindow& m_w;
  QComboBox* m_schedule = nullptr;
  QComboBox* m_resources = nullptr;
  CursorGrid* m_majors = nullptr;
  CursorGrid* m_minors = nullptr;
  CursorGrid* m_majorUse = nullptr;
  CursorGrid* m_minorUse = nullptr;
};

}  // namespace zentavo::ui
