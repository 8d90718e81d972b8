// The schedule chart's geometry: the window of days it shows around the
// project's plan and actual periods, where each major step's plan and actual
// bars lie in pixels, their tooltips, and the day slider's position.
#pragma once

#include <optional>
#include <string>

#include "core/projects/project_periods.h"

namespace zentavo::core {

inline constexpr int kChartPercentDefault = 80;

struct ChartWindow {
  std::string first;  // F
  std::string last;   // L = F + days - 1
  int days = 0;       // N
};

// The chart window for the project's plan and actual periods with the share
// `percent` (10 to 100) the project's span takes; nullopt when the project has
// no valid date at all. A span shorter than a week is widened to about one.
std::optional<ChartWindow> chartWindow(const Period& plan, const Period& actual, int percent);

// The slider's track: its left edge X0 and width W in pixels, inset 6 at each end.
struct ChartTrack {
  int x0 = 0;
  int width = 0;
};

struct Bar {
  double left = 0;
  int width = 0;
  int top = 0;
  int height = 0;
};

// The plan bar of the k-th (1-based) of n major steps; nullopt unless both
// ends are dates and the end is not before the start. t0 is the chart box's top.
std::optional<Bar> planBar(const Period& plan, const ChartWindow& window, const ChartTrack& track, int k, int n, int t0);
// The actual bar, inside the lower half of the plan bar's row.
std::optional<Bar> actualBar(const Period& actual, const ChartWindow& window, const ChartTrack& track, int k, int n,
                             int t0);
// "name 계획:(s~e) n days" / "name 실시:(s~e) n days".
std::string barTooltip(const std::string& name, bool plan, const Period& period);

// The slider position (1-based) of a date, nullopt outside the window; and the date of a position.
std::optional<int> sliderPosition(const ChartWindow& window, const std::string& date);
std::string sliderDate(const ChartWindow& window, int position);

}  // namespace zentavo::core
