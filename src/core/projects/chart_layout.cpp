/*
 * Works out the schedule chart in whole days first and pixels last. chartProject() reads the
 * periods and sorted steps, chartWindow() turns the project's two periods into a padded range of
 * days, and chartBars() and the slider functions place dates within that range. Bars and slider
 * positions agree only when they are given the same window.
 */
#include "core/projects/chart_layout.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/forms/messages.h"
#include "core/projects/working_project.h"
#include "store/date_text.h"

namespace zentavo::core {

namespace {

// A bar of a period, or nullopt when the period has no valid, ordered ends.
std::optional<std::pair<int, int>> barSpan(const ChartWindow& w, const Period& p, const ChartGeometry& g) {
  if (!store::isValidDate(p.start) || !store::isValidDate(p.end)) return std::nullopt;
  // Both ends count, so a period of one day has length 1. A failed day count becomes 0 and, like
  // an end before the start, gives no bar.
  const int length = store::daysBetween(p.start, p.end).value_or(-1) + 1;
  if (length < 1) return std::nullopt;
  const int from = store::daysBetween(w.first, p.start).value_or(0);
  // A slider 600 wide has a track of 588, so in a 12-day window a 3-day bar starting on the second
  // day is 147 wide and begins 55 right of sliderLeft.
  const double track = g.sliderWidth - 2 * kSliderInset;
  const double left = g.sliderLeft + kSliderInset + track * from / w.days;
  const int width = static_cast<int>(std::floor(track * length / w.days));
  return std::pair(static_cast<int>(std::lround(left)), width);
}

std::string barTip(const std::string& name, const char* kind, const Period& p) {
  const int days = store::daysBetween(p.start, p.end).value_or(0) + 1;
  return name + " " + kind + ":(" + p.start + "~" + p.end + ") " + std::to_string(days) + " days";
}

}  // namespace

int clampSpanPercent(int typed) { return std::clamp(typed, 10, 100); }

std::optional<ChartWindow> chartWindow(const Period& plan, const Period& actual, int percent) {
  std::string s = store::isValidDate(plan.start) ? plan.start : std::string();
  std::string e = store::isValidDate(plan.end) ? plan.end : std::string();
  // The dates are compared as text, which relies on text order being date order.
  if (store::isValidDate(actual.start) && (s.empty() || actual.start < s)) s = actual.start;
  if (store::isValidDate(actual.end) && (e.empty() || actual.end > e)) e = actual.end;
  // A period with one end only stands for that single day.
  if (s.empty()) s = e;
  if (e.empty()) e = s;
  if (s.empty()) return std::nullopt;
  if (e < s) std::swap(s, e);

  int span = *store::daysBetween(s, e);
  // A short span grows equally on both sides. A single day gets 3 each way and becomes 7 days; an
  // odd shortfall drops its half, so 2 days become 6.
  if (span < 6) {
    const int m = (6 - span) / 2;
    s = store::addDays(s, -m);
    e = store::addDays(e, m);
    span += 2 * m;
  }
  ChartWindow w;
  w.spanDays = span + 1;
  // N = ceil(D * (1 + (100 - p) / 100)), in whole numbers so no rounding slips in.
  const int p = clampSpanPercent(percent);
  // 10 days at 80 percent give (10 * 120 + 99) / 100 = 12.
  w.days = (w.spanDays * (200 - p) + 99) / 100;
  // An odd surplus leaves its extra day after the span: 10 days at 70 percent give 13, with one
  // before and two after.
  const int pad = (w.days - w.spanDays) / 2;
  w.first = store::addDays(s, -pad);
  w.last = store::addDays(w.first, w.days - 1);
  return w;
}

std::vector<ChartBar> chartBars(const ChartWindow& w, const std::vector<ChartStep>& steps, const ChartGeometry& g) {
  std::vector<ChartBar> bars;
  if (w.days <= 0) return bars;
  const int n = static_cast<int>(steps.size());
  const int groups = std::max(10, n) / 10;
  for (int k = 1; k <= n; ++k) {
    const ChartStep& step = steps[static_cast<std::size_t>(k - 1)];
    const int row = (k - 1) % 10 + 1;
    const int group = (k - 1) / 10;
    // Later steps reuse the ten rows, each further ten 4 pixels lower. Of 20 steps, step 3 lies at
    // boxTop + 31 and step 13 at boxTop + 35.
    const int top = g.boxTop + 5 + 10 * row + 4 * (group - groups + 1);
    if (auto span = barSpan(w, step.plan, g))
      bars.push_back({k, false, span->first, top, span->second, kPlanBarHeight, step.colour,
                      barTip(step.name, message::projects::kPlanBar, step.plan)});
    if (auto span = barSpan(w, step.actual, g))
      bars.push_back({k, true, span->first, top + 4, span->second, kActualBarHeight, Rgb{0, 0, 0},
                      barTip(step.name, message::projects::kActualBar, step.actual)});
  }
  return bars;
}

ChartProject chartProject(ProjectTables& tables, std::string_view pname) {
  ChartProject out;
  bool seen = false;
  forEachProjectRow(tables.header, projectKey(tables.header, pname), [&](store::DbfTable& t, store::RecordView row) {
    // Only the first header row counts; later ones of the same name are passed over.
    if (std::exchange(seen, true)) return;
    auto date = [&](const char* f) { return normalDate(t.text(row, t.requireField(f))); };
    out.plan = {date("bymd1"), date("bymd2")};
    out.actual = {date("ymd1"), date("ymd2")};
  });
  std::vector<StepRow> majors;
  forEachProjectRow(tables.majors, projectKey(tables.majors, pname), [&](store::DbfTable& t, store::RecordView row) {
    majors.push_back(readStepRow(t, row, false));
  });
  // In step order; equal numbers keep their row order, as the tabs do.
  std::stable_sort(majors.begin(), majors.end(),
                   [](const StepRow& a, const StepRow& b) { return a.order1 < b.order1; });
  int k = 0;
  // The colour follows the place in the sorted list, so gaps or duplicates in order1 don't shift
  // it.
  for (const StepRow& m : majors) out.steps.push_back({m.process1, m.plan, m.actual, stepTabColour(++k)});
  return out;
}

std::optional<int> sliderPosition(const ChartWindow& w, std::string_view date) {
  // The first day is position 1 and the last is position N. sliderDate() is the inverse but checks
  // no range.
  std::optional<int> from = store::daysBetween(w.first, date);
  if (!from || *from < 0 || *from >= w.days) return std::nullopt;
  return *from + 1;
}

std::string sliderDate(const ChartWindow& w, int position) { return store::addDays(w.first, position - 1); }

LabelPlace droppedLabel(int dropX, int dropY, int labelWidth, int labelHeight) {
  return {dropX - labelWidth / 2, dropY - labelHeight / 2};
}

LabelPlace spinnerBesideLabel(const LabelPlace& label, int spinnerWidth) {
  return {label.left - spinnerWidth - 2, label.top - 5};
}

}  // namespace zentavo::core
