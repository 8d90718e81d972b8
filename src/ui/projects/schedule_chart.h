// The schedule chart below the grids of the working project window: one plan
// bar per major step in its tab's colour with a thin black actual bar inside
// it, on a day scale that the day slider shares, the first and last dates and
// the span spinner with its "%" label. The box, bars, labels and slider are
// the kit's bar chart; the dates and "%" can be dragged inside the chart box,
// and the spinner follows "%".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/projects/chart_layout.h"
#include "ui/widgets/bar_chart.h"

class QSpinBox;

namespace zentavo::ui {

class ScheduleChart : public BarChart {
  Q_OBJECT

 public:
  explicit ScheduleChart(QWidget* parent = nullptr);

  // Draws a project again: its plan and actual period and its major steps in
  // order. No valid period (no project): no window and no bar.
  void showProject(const core::Period& plan, const core::Period& actual, std::vector<core::ChartStep> steps);
  // The work date changed: the slider moves when the date lies in the window.
  void setWorkDate(const std::string& ymd);

  const std::optional<core::ChartWindow>& chartWindow() const { return m_window; }
  const std::vector<core::ChartBar>& bars() const { return m_bars; }
  QSpinBox* spinner() const { return m_spinner; }
  // The draggable labels: the first date, the last date, "%".
  enum class Label { First, Last, Percent };
  QRect labelRect(Label label) const { return BarChart::labelRect(static_cast<int>(label)); }
  QString labelText(Label label) const { return BarChart::labelText(static_cast<int>(label)); }

 signals:
  // The user moved the slider: the work date becomes this day.
  void workDateChosen(const QString& ymd);

 protected:
  QRect draggedTo(int label, const QPoint& at) const override;
  void labelDropped(int label) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();
  // The dates in the box's top corners, the spinner and "%" at the top right,
  // until the user moves them.
  void placeLabels();
  // Moves the slider to a date in the window, without choosing it.
  void showDate(const std::string& ymd);

  QSpinBox* m_spinner = nullptr;
  core::Period m_plan, m_actual;
  std::vector<core::ChartStep> m_steps;
  std::optional<core::ChartWindow> m_window;
  std::vector<core::ChartBar> m_bars;
  std::string m_workDate;
};

}  // namespace zentavo::ui
