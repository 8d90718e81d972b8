// The schedule chart's window of days, bar geometry and slider positions.
#include "core/projects/project_chart.h"

#include <gtest/gtest.h>

namespace zentavo::core {
namespace {

TEST(ProjectChart, TheWindowAddsTheMarginAroundTheProjectsSpan) {
  struct Case {
    Period plan, actual;
    int percent;
    const char* first;
    const char* last;
    int days;
  };
  for (const Case& c : {
           Case{{"2026.04.01", "2026.04.30"}, {}, 80, "2026.03.29", "2026.05.03", 36},
           Case{{"2026.04.01", "2026.04.30"}, {}, 100, "2026.04.01", "2026.04.30", 30},
           // Two days are widened to six before the margin: 8 to 13 April, then 8 days.
           Case{{"2026.04.10", "2026.04.11"}, {}, 80, "2026.04.07", "2026.04.14", 8},
           Case{{"2026.04.10", "2026.04.11"}, {}, 100, "2026.04.08", "2026.04.13", 6},
           // Work that started before the plan moves the window earlier.
           Case{{"2026.04.01", "2026.04.30"}, {"2026.03.21", "2026.04.02"}, 100, "2026.03.21", "2026.04.30", 41},
           Case{{}, {"2026.04.05", ""}, 100, "2026.04.02", "2026.04.08", 7},
       }) {
    SCOPED_TRACE(c.first);
    std::optional<ChartWindow> w = chartWindow(c.plan, c.actual, c.percent);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->first, c.first);
    EXPECT_EQ(w->last, c.last);
    EXPECT_EQ(w->days, c.days);
  }
  EXPECT_FALSE(chartWindow({}, {"bad", ""}, 80));
}

TEST(ProjectChart, BarsLieOnTheDayScaleOfTheSlidersTrack) {
  const ChartWindow w = *chartWindow({"2026.04.01", "2026.04.30"}, {}, 80);
  std::optional<Bar> b = planBar({"2026.04.05", "2026.04.14"}, w, {10, 600}, 1, 3, 0);
  ASSERT_TRUE(b);
  EXPECT_NEAR(b->left, 130.33, 0.01);
  EXPECT_EQ(b->width, 163);
  EXPECT_EQ(b->height, 8);
  std::optional<Bar> a = actualBar({"2026.04.06", "2026.04.06"}, w, {10, 600}, 1, 3, 0);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->top, b->top + 4);
  EXPECT_EQ(a->height, 4);
  // An end before the start, or a missing date, has no bar.
  EXPECT_FALSE(planBar({"2026.04.14", "2026.04.05"}, w, {10, 600}, 1, 3, 0));
  EXPECT_FALSE(planBar({"2026.04.14", ""}, w, {10, 600}, 1, 3, 0));
  EXPECT_EQ(barTooltip("골조", true, {"2026.04.05", "2026.04.14"}), "골조 계획:(2026.04.05~2026.04.14) 10 days");
  EXPECT_EQ(barTooltip("골조", false, {"2026.04.06", "2026.04.06"}), "골조 실시:(2026.04.06~2026.04.06) 1 days");
}

TEST(ProjectChart, StepsBeyondTheTenthShareTheRowsFourPixelsLower) {
  const ChartWindow w = *chartWindow({"2026.04.01", "2026.04.30"}, {}, 80);
  const Period p{"2026.04.05", "2026.04.14"};
  auto top = [&](int k, int n) { return planBar(p, w, {10, 600}, k, n, 100)->top; };
  EXPECT_EQ(top(1, 12), 115);
  EXPECT_EQ(top(10, 12), 205);
  EXPECT_EQ(top(11, 12), top(1, 12) + 4);
  EXPECT_EQ(top(12, 12), top(2, 12) + 4);
  // With twenty steps the groups are centred: the first lies 4 pixels up.
  EXPECT_EQ(top(1, 20), 111);
}

TEST(ProjectChart, TheSliderStandsForTheDaysOfTheWindow) {
  const ChartWindow w = *chartWindow({"2026.04.01", "2026.04.30"}, {}, 80);
  EXPECT_EQ(sliderPosition(w, "2026.03.29"), 1);
  EXPECT_EQ(sliderPosition(w, "2026.05.03"), 36);
  EXPECT_FALSE(sliderPosition(w, "2026.05.04"));
  EXPECT_EQ(sliderDate(w, 4), "2026.04.01");
}

}  // namespace
}  // namespace zentavo::core
