// The project print's controls for the working project window: the preview
// and print buttons and the content choice ("프로젝트 현황" or
// "현황+자원(Utility)"), kept in the user's "x" record. The window gives the
// panel a function that names the selected project's header row of `wpjt`
// (0 when none is selected); the buttons build the job and hand it to the
// application's print job runner.
//
// Use in a window:
//   auto* print = new ProjectPrintPanel(window, [this] { return selectedHeaderRecno(); }, parent);
//   layout->addWidget(print);
#pragma once

#include <functional>

#include <QWidget>

#include "core/printing/project_print.h"

class QComboBox;

namespace zentavo::ui {

class WindowBase;

class ProjectPrintPanel : public QWidget {
  Q_OBJECT

 public:
  ProjectPrintPanel(WindowBase& window, std::function<store::RecNo()> currentProject, QWidget* parent = nullptr);

  core::ProjectPrintout choice() const;
  // Builds the job of the current project in mode "preview" or "prompt" and
  // hands it over; does nothing without a project.
  void print(const char* mode);

 private:
  WindowBase& m_window;
  std::function<store::RecNo()> m_current;
  QComboBox* m_choice = nullptr;
};

}  // namespace zentavo::ui
