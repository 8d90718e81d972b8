// The schedule chart's numbers: the window of days, the bars in pixels, the
// rows of the steps, the slider and the dragged labels.
#include "core/projects/chart_layout.h"

#include <gtest/gtest.h>

#include "core/projects/working_project.h"
#include "core/projects/worklog_fixture.h"

namespace zentavo::core {
namespace {

// The last value is the top from which the rows are counted; the test of the shared rows uses 100
// there.
const ChartGeometry kGeometry{10, 600, 0};

struct WindowCase {
  const char* what;
  Period plan, actual;
  int percent;
  const char* first;
  const char* last;
  // days counts the whole window with its margin, spanDays the dated span inside it, after
  // widening to six days where it is shorter.
  int days, spanDays;
};

// The case as the test log names it.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.what; }

class ChartWindowTest : public testing::TestWithParam<WindowCase> {};

TEST_P(ChartWindowTest, CoversTheSpanWithItsMargin) {
  const WindowCase& c = GetParam();
  std::optional<ChartWindow> w = chartWindow(c.plan, c.actual, c.percent);
  ASSERT_TRUE(w) << c.what;
  EXPECT_EQ(w->first, c.first) << c.what;
  EXPECT_EQ(w->last, c.last) << c.what;
  EXPECT_EQ(w->days, c.days) << c.what;
  EXPECT_EQ(w->spanDays, c.spanDays) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChartWindowTest,
    testing::Values(
        WindowCase{"April at 80%", {"2026.04.01", "2026.04.30"}, {}, 80, "2026.03.29", "2026.05.03", 36, 30},
        WindowCase{"May at 80%: 37.2 days round up", {"2026.05.01", "2026.05.31"}, {}, 80, "2026.04.28", "2026.06.04",
                   38, 31},
        WindowCase{"April at 100%", {"2026.04.01", "2026.04.30"}, {}, 100, "2026.04.01", "2026.04.30", 30, 30},
        WindowCase{"two days widened to six", {"2026.04.10", "2026.04.11"}, {}, 100, "2026.04.08", "2026.04.13", 6, 6},
        WindowCase{"actual before the plan", {"2026.04.01", "2026.04.30"}, {"2026.03.20", "2026.04.02"}, 100,
                   "2026.03.20", "2026.04.30", 42, 42},
        WindowCase{"actual only", {}, {"2026.04.01", "2026.04.30"}, 10, "2026.03.19", "2026.05.14", 57, 30},
        WindowCase{"a typed share beyond 100 counts as 100", {"2026.04.01", "2026.04.30"}, {}, 150, "2026.04.01",
                   "2026.04.30", 30, 30}));

TEST(ChartWindow, NoneWithoutAnyDate) {
  EXPECT_FALSE(chartWindow({}, {}, 80));
  // A blank date mask and a day that does not exist both count as no date, so no window can be
  // made.
  EXPECT_FALSE(chartWindow({"    .  .  ", "2026.02.30"}, {}, 80));
}

TEST(ChartBars, AprilStepLiesWhereTheSliderShowsItsDays) {
  const ChartWindow w = *chartWindow({"2026.04.01", "2026.04.30"}, {}, 80);
  const std::vector<ChartStep> steps{{"기초", {"2026.04.05", "2026.04.14"}, {"2026.04.06", "2026.04.08"}, {1, 2, 3}}};
  const std::vector<ChartBar> bars = chartBars(w, steps, kGeometry);
  ASSERT_EQ(bars.size(), 2u);
  // April 5 is the eighth day of a window starting on March 29, so seven days lie to the left of
  // the bar.
  EXPECT_EQ(bars[0].left, 130);
  EXPECT_EQ(bars[0].width, 163);
  EXPECT_EQ(bars[0].height, 8);
  EXPECT_EQ(bars[0].colour, (Rgb{1, 2, 3}));
  // Both end days count: the 5th to the 14th makes 10 days.
  EXPECT_EQ(bars[0].tooltip, "기초 계획:(2026.04.05~2026.04.14) 10 days");
  EXPECT_TRUE(bars[1].actual);
  // The actual bar covers the lower half of the plan's 8 pixels, so the plan stays visible above
  // it.
  EXPECT_EQ(bars[1].top, bars[0].top + 4);
  EXPECT_EQ(bars[1].height, 4);
  EXPECT_EQ(bars[1].colour, (Rgb{0, 0, 0}));
  EXPECT_EQ(bars[1].tooltip, "기초 실시:(2026.04.06~2026.04.08) 3 days");
}

TEST(ChartBars, StepsBeyondTenShareTheRowsInGroups) {
  const ChartWindow w = *chartWindow({"2026.04.01", "2026.04.30"}, {}, 80);
  auto tops = [&](int n) {
    // The steps have a plan and no actual period, so each gives one bar and the index in out is
    // the step's index.
    std::vector<ChartStep> steps(static_cast<std::size_t>(n), ChartStep{"s", {"2026.04.01", "2026.04.02"}, {}, {}});
    std::vector<int> out;
    for (const ChartBar& b : chartBars(w, steps, {10, 600, 100})) out.push_back(b.top);
    return out;
  };
  const std::vector<int> twelve = tops(12);
  ASSERT_EQ(twelve.size(), 12u);
  // Rows lie 10 pixels apart, so step 9 is at 100 + 5 + 10 x 10. Step 10 goes back to the first
  // row, 4 pixels lower.
  EXPECT_EQ(twelve[0], 100 + 5 + 10);
  EXPECT_EQ(twelve[9], 100 + 5 + 100);
  EXPECT_EQ(twelve[10], twelve[0] + 4);
  EXPECT_EQ(twelve[11], twelve[1] + 4);
  // With twenty steps and more the groups are centred: the first goes 4 up.
  const std::vector<int> twenty = tops(20);
  EXPECT_EQ(twenty[0], 100 + 5 + 10 - 4);
  EXPECT_EQ(twenty[10], 100 + 5 + 10);
}

TEST(ChartBars, APeriodEndingBeforeItStartsHasNoBar) {
  const ChartWindow w = *chartWindow({"2026.04.01", "2026.04.30"}, {}, 80);
  // Step a loses its reversed plan but keeps its actual bar; step b has a start without an end and
  // gets no bar.
  const std::vector<ChartStep> steps{{"a", {"2026.04.14", "2026.04.05"}, {"2026.04.06", "2026.04.08"}, {}},
                                     {"b", {"2026.04.05", ""}, {}, {}}};
  const std::vector<ChartBar> bars = chartBars(w, steps, kGeometry);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_TRUE(bars[0].actual);
}

TEST(ChartSlider, PositionsAndDatesMeetInTheWindow) {
  const ChartWindow w = *chartWindow({"2026.04.01", "2026.04.30"}, {}, 80);
  // Positions count from 1, so the last day's position equals the window's 36 days. Position 4 is
  // three days after March 29, which is April 1.
  EXPECT_EQ(sliderPosition(w, "2026.03.29"), 1);
  EXPECT_EQ(sliderPosition(w, "2026.05.03"), 36);
  EXPECT_EQ(sliderPosition(w, "2026.05.04"), std::nullopt);
  EXPECT_EQ(sliderPosition(w, "2026.03.28"), std::nullopt);
  EXPECT_EQ(sliderDate(w, 4), "2026.04.01");
  EXPECT_EQ(clampSpanPercent(5), 10);
}

TEST(ChartLabels, ADroppedLabelIsCentredAndTheSpinnerFollowsThePercentLabel) {
  // The drop point is the label's centre: 200 - 20 / 2 = 190 and 50 - 12 / 2 = 44.
  const LabelPlace label = droppedLabel(200, 50, 20, 12);
  EXPECT_EQ(label.left, 190);
  EXPECT_EQ(label.top, 44);
  const LabelPlace spinner = spinnerBesideLabel(label, 40);
  EXPECT_EQ(spinner.left, 190 - 40 - 2);
  // Five pixels above the label's top of 44.
  EXPECT_EQ(spinner.top, 39);
}

class ChartProjectTest : public WorklogTest {};

TEST_F(ChartProjectTest, TakesTheHeaderPeriodsAndTheMajorStepsInStepOrderWithTheirTabColours) {
  // The header has no ymd2, so the actual period keeps an empty end instead of borrowing one.
  refill("wpjt", {{{"pname", "P"}, {"bymd1", "2026.04.01"}, {"bymd2", "2026.04.30"}, {"ymd1", "2026.04.02"}}});
  // A is stored before B but has the later order1, so the file's order would give the wrong
  // result. The row of project Q must be left out.
  refill("wpjt11", {{{"pname", "P"}, {"order1", " 2"}, {"process1", "A"}, {"bymd1", "2026.04.03"}},
                    {{"pname", "Q"}, {"order1", " 1"}, {"process1", "Q1"}},
                    {{"pname", "P"}, {"order1", " 1"}, {"process1", "B"}, {"ymd2", "2026.04.09"}}});
  ProjectTables t(ws, dir.path());
  const ChartProject c = chartProject(t, "P");
  EXPECT_EQ(c.plan, (Period{"2026.04.01", "2026.04.30"}));
  EXPECT_EQ(c.actual, (Period{"2026.04.02", ""}));
  ASSERT_EQ(c.steps.size(), 2u);
  EXPECT_EQ(c.steps[0].name, "B");
  EXPECT_EQ(c.steps[0].actual.end, "2026.04.09");
  // Tab colours are numbered from 1, so the step at index 0 takes colour 1.
  EXPECT_EQ(c.steps[0].colour, stepTabColour(1));
  EXPECT_EQ(c.steps[1].name, "A");
  EXPECT_EQ(c.steps[1].plan.start, "2026.04.03");
  EXPECT_EQ(c.steps[1].colour, stepTabColour(2));
}

}  // namespace
}  // namespace zentavo::core
