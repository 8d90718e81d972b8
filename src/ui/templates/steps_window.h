// The steps and resources editor `atype` ("일정및 자원 기초자료 등록", held in
// `otpe`) for the current template: the major step grid with its date line, the
// minor step grid of the selected major step with its date line, the resources
// of the selected minor step and the totals of the major step, with the
// template's header and unit. Its document is core::StepsDocument; the four
// panels redraw from its changes. The grids drive its cell protocol, so a
// lookup pick runs the same follow-up as typing. Opened from the template
// window, it hears that window's document to follow the selected template,
// and shows the template again when a project is registered into one.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/shell/window_ids.h"
#include "core/templates/registration_document.h"
#include "core/templates/steps_document.h"
#include "core/templates/template_document.h"
#include "ui/shell/window_base.h"

namespace zentavo::ui {

class CursorGrid;
class EditProtocolBinder;
class FieldForm;
class ResourcesPanel;
class StepListPanel;
class StepsHeaderPanel;
class WindowRegistry;

class StepsWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = core::window::otpe;

  StepsWindow(const WindowContext& context, const std::string& mode);
  ~StepsWindow() override;

  core::StepsDocument& document() { return *m_document; }
  core::TemplateSteps& steps() { return m_document->steps(); }
  FieldForm& form() { return *m_form; }
  EditProtocolBinder& binder() { return *m_binder; }
  CursorGrid* majorGrid() const;
  CursorGrid* minorGrid() const;
  CursorGrid* resourceGrid() const;
  CursorGrid* totalGrid() const;

  // Shown again: the opening repairs and the first major step.
  void reopen();
  // Follows the selection of that template document from now on; `caller`
  // (its window) comes forward again when the editor closes.
  void followTemplates(core::TemplateDocument& templates, WindowBase& caller);

  // Runs an operation of the document inside the error boundary.
  void run(const std::function<void()>& operation);
  // Whether the grids are being listed anew: their row moves are not the user's.
  bool listing() const { return m_listing; }
  // A grid's cells run through the editor's protocol, `cells[i]` for column i.
  void driveProtocol(CursorGrid* grid, std::vector<std::string> cells);
  // Redraws the lines besides the grids (the labels and the span warning).
  void labelsChanged() { apply(core::StepsChanges{core::StepsChange::Labels}); }
  // Opens the unit price lookup with this editor's rows as the pick target.
  void lookUp(const char* mode, int category);

 protected:
  bool opening() override;
  void closing() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Runs the handling of the grid's current cell when it was typed in.
  void leaveCell(CursorGrid* grid);
  void apply(core::StepsChanges changes);

  std::unique_ptr<core::StepsDocument> m_document;
  core::StepsDocument::Subscription m_hearing;
  core::TemplateDocument::Subscription m_following;
  core::TemplatesWrittenSignal::Subscription m_written;
  std::unique_ptr<FieldForm> m_form;
  std::unique_ptr<EditProtocolBinder> m_binder;
  StepsHeaderPanel* m_header = nullptr;
  StepListPanel* m_majors = nullptr;
  StepListPanel* m_minors = nullptr;
  ResourcesPanel* m_resources = nullptr;
  std::map<CursorGrid*, std::vector<std::string>> m_cells;  // each grid's protocol cell by column
  bool m_listing = false;
  QPointer<WindowBase> m_caller;
  QString m_spanWarning;  // the warning on the status line, if any
};

// Opens (or shows again) the steps editor for the template window's document.
void openStepsEditor(WindowBase& caller, core::TemplateDocument& templates);

void registerStepsWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
