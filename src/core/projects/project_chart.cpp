/*
 * Turns periods of days into pixels. chartWindow picks the days to show, and planBar and actualBar
 * place a period inside that window through the same horizontal step. Nothing is kept between
 * calls, so the bars and the slider agree only when the caller hands them the same window. Dates
 * are compared as text, which works because yyyy.mm.dd sorts in calendar order.
 */
#include "core/projects/project_chart.h"

#include <algorithm>
#include <cmath>

#include "core/shell/blank_trim.h"
#include "store/date_text.h"

namespace zentavo::core {

namespace {

int days(const std::string& from, const std::string& to) { return store::daysBetween(from, to).value_or(0); }

bool valid(const std::string& d) { return store::isValidDate(d); }

// The bar's row: ten rows, later groups of ten shifted 4 pixels each, centred.
int rowTop(int k, int n, int t0) {
  // With n = 25, groups is 2, so steps 1, 11 and 21 all have r = 1 and lie at t0 + 11, t0 + 15 and
  // t0 + 19.
  const int r = (k - 1) % 10 + 1;
  const int g = (k - 1) / 10;
  const int groups = std::max(10, n) / 10;
  return t0 + 5 + 10 * r + 4 * (g - groups + 1);
}

std::optional<Bar> horizontal(const Period& p, const ChartWindow& w, const ChartTrack& track) {
  if (!valid(p.start) || !valid(p.end) || p.end < p.start) return std::nullopt;
  const int inner = track.width - 12;
  Bar b;
  b.left = track.x0 + 6 + static_cast<double>(inner) * days(w.first, p.start) / w.days;
  // Both end days count. With 120 inner pixels over 12 days a one-day period is 10 wide. w.days
  // must not be 0.
  b.width = static_cast<int>(std::floor(static_cast<double>(inner) * (days(p.start, p.end) + 1) / w.days));
  return b;
}

}  // namespace

std::optional<ChartWindow> chartWindow(const Period& plan, const Period& actual, int percent) {
  std::string s = valid(plan.start) ? plan.start : std::string();
  std::string e = valid(plan.end) ? plan.end : std::string();
  if (valid(actual.start) && (s.empty() || s > actual.start)) s = actual.start;
  if (valid(actual.end) && (e.empty() || e < actual.end)) e = actual.end;
  // A project with dates at one end only spans that one day.
  if (s.empty()) s = e;
  if (e.empty()) e = s;
  if (s.empty()) return std::nullopt;
  if (e < s) std::swap(s, e);
  const int span = days(s, e);
  if (span < 6) {
    const int m = (6 - span) / 2;
    s = store::addDays(s, -m);
    e = store::addDays(e, m);
  }
  const int d = days(s, e) + 1;
  const double f = 1 + (100.0 - std::clamp(percent, 10, 100)) / 100.0;
  ChartWindow w;
  // Ten days at 80 percent give 10 * 1.2 = 12, one extra day on each side. The 1e-9 keeps a
  // rounding error in the product from adding a day.
  w.days = static_cast<int>(std::ceil(d * f - 1e-9));
  const int pad = (w.days - d) / 2;
  w.first = store::addDays(s, -pad);
  w.last = store::addDays(w.first, w.days - 1);
  return w;
}

std::optional<Bar> planBar(const Period& plan, const ChartWindow& window, const ChartTrack& track, int k, int n,
                           int t0) {
  std::optional<Bar> b = horizontal(plan, window, track);
  if (!b) return b;
  b->top = rowTop(k, n, t0);
  b->height = 8;
  return b;
}

std::optional<Bar> actualBar(const Period& actual, const ChartWindow& window, const ChartTrack& track, int k, int n,
                             int t0) {
  std::optional<Bar> b = horizontal(actual, window, track);
  if (!b) return b;
  b->top = rowTop(k, n, t0) + 4;
  b->height = 4;
  return b;
}

std::string barTooltip(const std::string& name, bool plan, const Period& period) {
  return trimBlanks(name) + (plan ? " 계획:(" : " 실시:(") + period.start + "~" + period.end + ") " +
         std::to_string(days(period.start, period.end) + 1) + " days";
}

std::optional<int> sliderPosition(const ChartWindow& window, const std::string& date) {
  if (!valid(date) || date < window.first || date > window.last) return std::nullopt;
  return days(window.first, date) + 1;
}

std::string sliderDate(const ChartWindow& window, int position) {
  // Positions outside 1 to window.days are pulled to the nearer end; position 1 is the first day,
  // the inverse of sliderPosition.
  return store::addDays(window.first, std::clamp(position, 1, window.days) - 1);
}

}  // namespace zentavo::core
