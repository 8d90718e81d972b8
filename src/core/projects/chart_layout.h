// The schedule chart of a working project as numbers: the window of days it
// shows (the project's span with a margin), where each major step's plan and
// actual bar lies in pixels, the day slider's positions and the dragged
// labels. The chart widget only paints what this computes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/diary/diary_lists.h"
#include "core/projects/project_periods.h"
#include "core/projects/project_rows.h"

namespace zentavo::core {

inline constexpr int kChartHeight = 120;     // the chart box, where there is room
inline constexpr int kChartMinimumHeight = 64;  // the chart box on a small screen
inline constexpr int kSliderInset = 6;       // the slider's track is inset at each end
inline constexpr int kSpanPercentDefault = 80;
inline constexpr int kPlanBarHeight = 8;
inline constexpr int kActualBarHeight = 4;

// The share of the chart the project's span takes, as the spinner allows it: 10 to 100.
int clampSpanPercent(int typed);

// The days the chart shows: from `first` to `last`, `days` of them (N), of
// which the project's span (its plan, widened by its actual period, and at
// least about a week) takes `spanDays` (D) in the middle.
struct ChartWindow {
  std::string first, last;
  int days = 0;
  int spanDays = 0;
};

// Nullopt when the project has no valid plan or actual date.
std::optional<ChartWindow> chartWindow(const Period& plan, const Period& actual, int percent);

// One major step as the chart needs it.
struct ChartStep {
  std::string name;
  Period plan, actual;
  Rgb colour;  // the background of its tab
};

struct ChartBar {
  int step = 0;  // 1-based, in the order of the major steps
  bool actual = false;
  int left = 0, top = 0, width = 0, height = 0;  // in the chart's coordinates
  Rgb colour;
  std::string tooltip;
};

// Where the slider lies and the chart box's top: days are spread over the
// slider's width less its insets, starting at its left edge plus the inset.
struct ChartGeometry {
  int sliderLeft = 0;   // X0
  int sliderWidth = 0;  // W
  int boxTop = 0;       // T0
};

// The bars of the steps, plan bar before actual bar of each step; a period
// that is missing or ends before it starts has no bar.
std::vector<ChartBar> chartBars(const ChartWindow& window, const std::vector<ChartStep>& steps,
                                const ChartGeometry& geometry);

// What the chart draws of a project: its header's plan and actual period and
// its major steps in step order, each in the colour of its tab.
struct ChartProject {
  Period plan, actual;
  std::vector<ChartStep> steps;
};
ChartProject chartProject(ProjectTables& tables, std::string_view pname);

// The slider: its position (1 to N) for a date, nullopt outside the window;
// the date of a position.
std::optional<int> sliderPosition(const ChartWindow& window, std::string_view date);
std::string sliderDate(const ChartWindow& window, int position);

// Labels dragged inside the chart box are centred on the drop point; the
// spinner follows the "%" label: its right edge 2 pixels left of the label,
// its top 5 pixels above the label's.
struct LabelPlace {
  int left = 0, top = 0;
};
LabelPlace droppedLabel(int dropX, int dropY, int labelWidth, int labelHeight);
LabelPlace spinnerBesideLabel(const LabelPlace& label, int spinnerWidth);

}  // namespace zentavo::core
