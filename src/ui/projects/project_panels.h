// The panels of the working project window. Each builds its controls from
// declared tables, runs its commands through the window (and so through the
// document), and redraws only what the changes it is handed name.
#pragma once

#include <QColor>
#include <string>
#include <vector>

#include "ui/projects/project_window.h"
#include "ui/widgets/cursor_grid_model.h"
#include "ui/widgets/qt_text.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QDateEdit;
class QRadioButton;
class QStackedWidget;

namespace zentavo::ui {

class ClickLabel;
class OptionGroup;

// A tab's colour as Qt's (the panels draw in the shown tab's colours).
QColor colour(const core::Rgb& c);

// The project list, its mode label and its commands.
class ProjectListPanel : public ProjectPanel {
 public:
  ProjectListPanel(ProjectWindow& window, QWidget* parent);
  void redraw(core::ProjectChanges changes) override;
  CursorGrid* grid() const { return m_grid; }

 private:
  ProjectWindow& m_w;
  ClickLabel* m_mode;
  CursorGrid* m_grid;
  QWidget* m_delete;
  QWidget* m_register;
  bool m_redrawing = false;
};

// The selected project's boxes, its notes (grown while they have the focus),
// the work date and the days since the base date.
class ProjectHeaderPanel : public ProjectPanel {
 public:
  ProjectHeaderPanel(ProjectWindow& window, QWidget* parent);
  void redraw(core::ProjectChanges changes) override;

 private:
  ProjectWindow& m_w;
  QLineEdit* m_content;
  QDateEdit* m_workDate;
  QLineEdit* m_days;
};

// The tab strip, the step grid of the shown tab, its figures and commands.
class StepPanel : public ProjectPanel {
 public:
  StepPanel(ProjectWindow& window, QWidget* parent);
  void redraw(core::ProjectChanges changes) override;
  CursorGrid* grid() const;
  ColourTabBar* tabs() const { return m_tabs; }
  // Leaves the cell being typed in, so that its handling runs first.
  void leaveCell();
  void focusName();

 private:
  CursorGrid* makeGrid(const char* alias, const char* objectName, const char* numberField, const char* nameField);

  ProjectWindow& m_w;
  ColourTabBar* m_tabs;
  QLabel* m_title;
  QStackedWidget* m_stack;
  CursorGrid* m_majors;
  CursorGrid* m_minors;
  std::vector<QLineEdit*> m_figures;
};

// The resource grid of the shown level, its scope, the plan commands and figures.
class ResourcePanel : public ProjectPanel {
 public:
  ResourcePanel(ProjectWindow& window, QWidget* parent);
  void redraw(core::ProjectChanges changes) override;
  CursorGrid* grid() const;
  void focusResource();

 private:
  CursorGrid* makeGrid(const char* alias, const char* objectName);
  // The plan cells of the minor step's rows typed in, or read-only.
  void setPlanEditing(bool editing);

  ProjectWindow& m_w;
  QLabel* m_title;
  QRadioButton* m_whole;
  QRadioButton* m_byStep;
  QStackedWidget* m_stack;
  CursorGrid* m_total;
  CursorGrid* m_perMajor;
  CursorGrid* m_perMinor;
  bool m_editing = false;
  QWidget* m_add;
  QWidget* m_delete;
  QWidget* m_addWork;
  std::vector<QLineEdit*> m_figures;
};

// The daily work records of the scope, on step tabs.
class WorkPanel : public ProjectPanel {
 public:
  WorkPanel(ProjectWindow& window, QWidget* parent);
  void redraw(core::ProjectChanges changes) override;
  CursorGrid* grid() const { return m_grid; }

 private:
  ProjectWindow& m_w;
  OptionGroup* m_scopes;
  CursorGrid* m_grid;
  QWidget* m_delete;
};

// The memos of the scope; the scope and commands on step tabs.
class ProjectMemoPanel : public ProjectPanel {
 public:
  ProjectMemoPanel(ProjectWindow& window, QWidget* parent);
  void redraw(core::ProjectChanges changes) override;
  CursorGrid* grid() const { return m_grid; }

 private:
  ProjectWindow& m_w;
  OptionGroup* m_scopes;
  CursorGrid* m_grid;
  QWidget* m_commands;
  QWidget* m_delete;
};

// The schedule chart of the selected project, drawn from the document, with
// "다시계산" and "새로작성".
class ChartPanel : public ProjectPanel {
 public:
  ChartPanel(ProjectWindow& window, QWidget* parent);
  void redraw(core::ProjectChanges changes) override;
  ScheduleChart* chart() const { return m_chart; }

 private:
  ProjectWindow& m_w;
  ScheduleChart* m_chart;
};

}  // namespace zentavo::ui
