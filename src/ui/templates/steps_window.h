// The steps and resources editor `atype` ("일정및 자원 기초자료 등록", held in
// `otpe`) for the current template: the major step grid with its date line, the
// minor step grid of the selected major step with its date line, the resources
// of the selected minor step and the totals of the major step, with the
// template's header and unit. Every rule runs in core::TemplateSteps; the grids
// drive its cell protocol, so a lookup pick runs the same follow-up as typing.
#pragma once

#include <map>
#include <memory>
#include <vector>
#include <string>

#include "core/templates/template_steps.h"
#include "core/shell/window_ids.h"
#include "ui/shell/window_base.h"

class QLabel;
class QLineEdit;

namespace zentavo::ui {

class CursorGrid;
class EditProtocolBinder;
class FieldForm;
class WindowRegistry;

class StepsWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = core::window::otpe;

  StepsWindow(const WindowContext& context, const std::string& mode);
  ~StepsWindow() override;

  core::TemplateSteps& steps() { return *m_steps; }
  CursorGrid* majorGrid() const { return m_majors; }
  CursorGrid* minorGrid() const { return m_minors; }
  CursorGrid* resourceGrid() const { return m_resources; }
  CursorGrid* totalGrid() const { return m_totals; }

  // Shown again: the opening repairs and the first major step.
  void reopen();
  // The template window selected another template.
  void follow(const std::string& caption);
  // Every grid, box and label anew.
  void redrawAll();

 protected:
  bool opening() override;
  void closing() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Opens the unit price lookup with this editor's rows as the pick target.
  void lookUp(const char* mode, int category);
  QWidget* majorGroup();
  QWidget* minorGroup();
  QWidget* resourceGroup();
  void driveProtocol(CursorGrid* grid, std::vector<std::string> cells);
  // Runs the handling of the grid's current cell when it was typed in.
  void leaveCell(CursorGrid* grid);
  void run(const std::function<void()>& operation);
  void redrawLabels();
  void redrawBelow(CursorGrid* selected);

  std::unique_ptr<core::TemplateSteps> m_steps;
  std::unique_ptr<FieldForm> m_form;
  std::unique_ptr<EditProtocolBinder> m_binder;
  CursorGrid* m_majors = nullptr;
  CursorGrid* m_minors = nullptr;
  CursorGrid* m_resources = nullptr;
  CursorGrid* m_totals = nullptr;
  QLineEdit* m_header = nullptr;
  QLineEdit* m_base = nullptr;
  QLineEdit* m_majorDuration = nullptr;
  QLineEdit* m_minorDuration = nullptr;
  QLabel* m_selectedMajor = nullptr;
  QLabel* m_majorLine = nullptr;
  QLabel* m_selectedMinor = nullptr;
  QLabel* m_minorLine = nullptr;
  std::map<CursorGrid*, std::vector<std::string>> m_cells;  // each grid's protocol cell by column
  bool m_redrawing = false;  // the grids are being listed anew: their row moves are not the user's
};

void registerStepsWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
