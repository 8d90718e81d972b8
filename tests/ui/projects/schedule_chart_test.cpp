// The schedule chart widget: bars painted in the steps' colours and redrawn
// when the plan changes, the slider and the work date bound both ways, and
// the labels dragged inside the chart box only.
#include "ui/projects/schedule_chart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

namespace zentavo::ui {
namespace {

const core::Rgb kRed{255, 0, 0};

// Every test starts from the same chart: April as the project, one red step planned for 04.05 to
// 04.14 with actual work from 04.06 to 04.08, and the work date on 04.10.
class ScheduleChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chart.resize(620, 150);
    chart.show();
    chart.setWorkDate("2026.04.10");
    chart.showProject({"2026.04.01", "2026.04.30"}, {},
                      {{"골조", {"2026.04.05", "2026.04.14"}, {"2026.04.06", "2026.04.08"}, kRed}});
  }
  // grab() renders the widget anew, so a pixel read right after a change shows the new state
  // without waiting for a paint event.
  QColor pixel(int x, int y) { return chart.grab().toImage().pixelColor(x, y); }
  const core::ChartBar& planBar() { return chart.bars().at(0); }

  ScheduleChart chart;
};

TEST_F(ScheduleChartTest, PaintsTheBarsAndRedrawsThemAfterAPlanChange) {
  ASSERT_EQ(chart.bars().size(), 2u);
  // The spinner and its "%" sit above the bars, not on them.
  for (const core::ChartBar& b : chart.bars()) {
    const QRect r(b.left, b.top, b.width, b.height);
    EXPECT_FALSE(r.intersects(chart.spinner()->geometry()));
    EXPECT_FALSE(r.intersects(chart.labelRect(ScheduleChart::Label::Percent)));
  }
  const core::ChartBar bar = planBar();
  EXPECT_EQ(pixel(bar.left + 2, bar.top + 1), QColor(255, 0, 0));
  const core::ChartBar actual = chart.bars().at(1);
  EXPECT_EQ(pixel(actual.left + 2, bar.top + 5), QColor(0, 0, 0));  // the actual bar in the lower half
  EXPECT_EQ(pixel(actual.left + 2, bar.top + 2), QColor(255, 0, 0));
  EXPECT_EQ(chart.labelText(ScheduleChart::Label::First), "2026.03.29");

  // The step's plan moves to the end of the month.
  chart.showProject({"2026.04.01", "2026.04.30"}, {}, {{"골조", {"2026.04.25", "2026.04.30"}, {}, kRed}});
  ASSERT_EQ(chart.bars().size(), 1u);
  EXPECT_GT(planBar().left, bar.left);
  EXPECT_EQ(pixel(bar.left + 2, bar.top + 1), QColor(Qt::white));
  EXPECT_EQ(pixel(planBar().left + 2, planBar().top + 1), QColor(255, 0, 0));

  // The spinner widens the span over the whole chart.
  chart.spinner()->setValue(100);
  EXPECT_EQ(chart.labelText(ScheduleChart::Label::First), "2026.04.01");
  EXPECT_EQ(chart.slider()->maximum(), 30);

  chart.showProject({}, {}, {});  // no project
  EXPECT_TRUE(chart.bars().empty());
  EXPECT_FALSE(chart.slider()->isEnabled());
}

TEST_F(ScheduleChartTest, BarsAndLabelsTellWhatTheyAre) {
  // Sends the help event directly, which avoids the hover delay. A hidden tip comes back as an
  // empty string and so fails the comparisons.
  auto tipAt = [&](QPoint at) {
    QHelpEvent help(QEvent::ToolTip, at, chart.mapToGlobal(at));
    QApplication::sendEvent(&chart, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  const core::ChartBar plan = chart.bars().at(0), actual = chart.bars().at(1);
  // Both ends count: 04.05 to 04.14 is 10 days, 04.06 to 04.08 is 3.
  EXPECT_EQ(tipAt({plan.left + 1, plan.top + 1}), "골조 계획:(2026.04.05~2026.04.14) 10 days");
  EXPECT_EQ(tipAt({actual.left + 1, actual.top + 1}), "골조 실시:(2026.04.06~2026.04.08) 3 days");
  EXPECT_EQ(tipAt(chart.labelRect(ScheduleChart::Label::First).center()), "이동 가능");
}

TEST_F(ScheduleChartTest, TheSliderAndTheWorkDateFollowEachOther) {
  EXPECT_EQ(chart.slider()->value(), 13);  // 2026.04.10 in a window from 2026.03.29
  QSignalSpy chosen(&chart, &ScheduleChart::workDateChosen);
  chart.slider()->setValue(4);
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.at(0).at(0).toString(), "2026.04.01");

  chart.setWorkDate("2026.05.03");
  // Day 1 is 03.29, so 04.10 is 13, 04.30 is 33 and 05.03 is 36.
  EXPECT_EQ(chart.slider()->value(), 36);
  chart.setWorkDate("2026.06.01");  // outside the window: the slider stays
  EXPECT_EQ(chart.slider()->value(), 36);
  // Still the one signal from the slider: setting the date from outside moves the slider but
  // reports no choice, which keeps the two from answering each other endlessly.
  EXPECT_EQ(chosen.count(), 1);
}

TEST_F(ScheduleChartTest, LabelsMoveWithinTheChartBoxAndTheSpinnerFollowsThePercentLabel) {
  const QRect percent = chart.labelRect(ScheduleChart::Label::Percent);
  QTest::mousePress(&chart, Qt::LeftButton, {}, percent.center());
  QTest::mouseMove(&chart, QPoint(300, 60));
  QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(300, 60));
  const QRect moved = chart.labelRect(ScheduleChart::Label::Percent);
  // The label is centred on the point of release.
  EXPECT_EQ(moved.left(), 300 - moved.width() / 2);
  EXPECT_EQ(moved.top(), 60 - moved.height() / 2);
  // QRect::right() is left + width - 1, hence the + 1; the spinner ends 2 pixels before the label.
  EXPECT_EQ(chart.spinner()->geometry().right() + 1, moved.left() - 2);
  EXPECT_EQ(chart.spinner()->y(), moved.top() - 5);

  const QRect first = chart.labelRect(ScheduleChart::Label::First);
  QTest::mousePress(&chart, Qt::LeftButton, {}, first.center());
  QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(300, 140));  // below the box
  EXPECT_EQ(chart.labelRect(ScheduleChart::Label::First), first);
}

}  // namespace
}  // namespace zentavo::ui
