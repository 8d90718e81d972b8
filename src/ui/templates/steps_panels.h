// The panels of the steps and resources editor: the template's header line,
// the major and the minor steps (one class, two levels), and the resources
// with the major step's totals. Each redraws what the steps document's
// changes name.
#pragma once

#include "core/templates/steps_document.h"
#include "ui/widgets/panel.h"

class QLabel;
class QLineEdit;

namespace zentavo::ui {

class CursorGrid;
class StepsWindow;
using StepsPanelBase = Panel<core::StepsChange>;

class StepsHeaderPanel : public StepsPanelBase {
 public:
  StepsHeaderPanel(StepsWindow& window, QWidget* parent);
  void redraw(core::StepsChanges changes) override;

 private:
  StepsWindow& m_w;
  QLineEdit* m_header = nullptr;
  QLineEdit* m_base = nullptr;
};

class StepListPanel : public StepsPanelBase {
 public:
  enum class Level { Major, Minor };
  StepListPanel(StepsWindow& window, Level level, QWidget* parent);
  void redraw(core::StepsChanges changes) override;
  CursorGrid* grid() const { return m_grid; }

 private:
  StepsWindow& m_w;
  Level m_level;
  CursorGrid* m_grid = nullptr;
  QLabel* m_selected = nullptr;
  QLabel* m_line = nullptr;
  QLineEdit* m_duration = nullptr;
};

class ResourcesPanel : public StepsPanelBase {
 public:
  ResourcesPanel(StepsWindow& window, QWidget* parent);
  void redraw(core::StepsChanges changes) override;
  CursorGrid* resources() const { return m_resources; }
  CursorGrid* totals() const { return m_totals; }

 private:
  StepsWindow& m_w;
  CursorGrid* m_resources = nullptr;
  CursorGrid* m_totals = nullptr;
};

}  // namespace zentavo::ui
