// The schedule chart in the working project window: drawn for the selected
// project, redrawn after a plan change, and bound to the work date both ways.
#include <QDateEdit>
#include <QSlider>

#include "core/schema/schema.h"
#include "store/cursor.h"
#include "ui/widgets/colour_tab_bar.h"
#include "ui/widgets/period_popup.h"
#include "ui/projects/project_window.h"
#include "ui/projects/schedule_chart.h"
#include "ui/table_rows.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

// Project P of the template 건축: major steps 골조 (minor step 기초) and 마감,
// planned from its base date 2026.03.01 when the window selects it.
void project(store::Workspace& ws, const fs::path& dir) {
  append(ws, dir, "apjt", {{"type", "건축"}, {"pname", "건00"}, {"unit", "평"}});
  append(ws, dir, "apjt11", {{"pname", "건00"}, {"order1", " 1"}, {"process1", "골조"}, {"date", "5"}, {"day2", "9"}});
  append(ws, dir, "apjt11", {{"pname", "건00"}, {"order1", " 2"}, {"process1", "마감"}, {"date", "20"}, {"day2", "4"}});
  append(ws, dir, "apjt12", {{"pname", "건00"}, {"order1", " 1"}, {"process1", "골조"}, {"order2", " 1"},
                             {"process2", "기초"}, {"date", "2"}, {"day1", "1"}, {"day2", "3"}});
  append(ws, dir, "wpjt", {{"act", "1"}, {"pname", "P"}, {"type", "건축"}, {"ymd", "2026.03.01"}, {"capacity", "1"}});
}

TEST(ProjectChart, FollowsThePlanAndTheWorkDate) {
  WindowHarness h(project);
  auto* w = h.open<ProjectWindow>(core::window::owpt);
  ASSERT_NE(w, nullptr);
  h.settle();
  ScheduleChart* chart = w->chart();
  ASSERT_NE(chart, nullptr);
  ASSERT_TRUE(chart->chartWindow());
  // The plan runs from 2026.03.06 to 2026.03.25: 20 days, 24 at 80%.
  EXPECT_EQ(chart->chartWindow()->days, 24);
  ASSERT_EQ(chart->bars().size(), 2u);
  EXPECT_EQ(chart->bars()[0].tooltip, "골조 계획:(2026.03.06~2026.03.15) 10 days");

  // The minor step's plan stretched to the month's end stretches 골조's bar.
  w->tabBar()->setCurrentIndex(1);
  h.settle();
  const int before = chart->bars()[0].width;
  w->openPlanEditor(w->mapToGlobal(QPoint(200, 200)));
  w->planEditor()->endPicker()->setDate(QDate(2026, 3, 31));
  w->planEditor()->hide();
  h.settle();
  ASSERT_EQ(chart->bars().size(), 2u);
  EXPECT_EQ(chart->bars()[0].tooltip, "골조 계획:(2026.03.06~2026.03.31) 26 days");
  EXPECT_GT(chart->bars()[0].width, before);

  // The slider sets the work date, and the work date moves the slider.
  chart->slider()->setValue(3);
  h.settle();
  EXPECT_EQ(w->project().workDateText(), core::datePlus(chart->chartWindow()->first, 2));
  EXPECT_EQ(h.find<QDateEdit>("workDate")->date().toString("yyyy.MM.dd").toStdString(), w->project().workDateText());
  h.find<QDateEdit>("workDate")->setDate(QDate::fromString(QString::fromStdString(chart->chartWindow()->first),
                                                           "yyyy.MM.dd").addDays(9));
  h.settle();
  EXPECT_EQ(chart->slider()->value(), 10);
}

}  // namespace
}  // namespace zentavo::ui::testing
