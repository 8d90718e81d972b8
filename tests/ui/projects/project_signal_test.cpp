// What travels through the project document's signal to every view: a price
// the lookup picks into a daily work record reaches the resource grid on
// screen, a memo added in the project window reaches the schedule window's
// list, and a typed quantity reaches the chart.
#include <QAbstractItemView>
#include <QRadioButton>
#include <QTest>

#include "core/schema/schema.h"
#include "store/cursor.h"
#include "store/date_text.h"
#include "ui/diary/schedule_window.h"
#include "ui/lookup/unit_price_window.h"
#include "ui/widgets/colour_tab_bar.h"
#include "ui/projects/project_window.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/cursor_grid_model.h"
#include "ui/table_rows.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

// Project P of the template 건축: major step 골조 with minor step 기초, and a
// standard price of 철근; the calendar around today for the schedule window.
void project(store::Workspace& ws, const fs::path& dir) {
  append(ws, dir, "apjt", {{"type", "건축"}, {"pname", "건00"}, {"unit", "평"}});
  append(ws, dir, "apjt11", {{"pname", "건00"}, {"order1", " 1"}, {"process1", "골조"}, {"date", "5"}, {"day2", "9"}});
  append(ws, dir, "apjt12", {{"pname", "건00"}, {"order1", " 1"}, {"process1", "골조"}, {"order2", " 1"},
                             {"process2", "기초"}, {"date", "2"}, {"day1", "1"}, {"day2", "3"}});
  append(ws, dir, "wpjt", {{"act", "1"}, {"pname", "P"}, {"type", "건축"}, {"ymd", "2026.03.01"}, {"capacity", "1"}});
  append(ws, dir, "stpu", {{"sort", "utility"}, {"item", "철근"}, {"uqtty", "0.5"}, {"uprice", "30"}});
  store::Cursor& calendar = ws.use(dir / "diary" / "calendar.dbf");
  for (int d = -10; d <= 10; ++d)
    calendar.appendBlank([&](store::DbfTable& t, store::Record& r) {
      t.setText(r, t.requireField("ymd"), store::addDays(store::today(), d));
    });
}

// A project window on the step tab of 기초, and what its document's signal carries.
struct OnStepTab {
  explicit OnStepTab(WindowHarness& h) : h(h) {
    w = h.open<ProjectWindow>(core::window::owpt);
    if (!w) return;
    w->tabBar()->setCurrentIndex(1);
    h.settle();
    heardSub = w->project().signal().subscribe([this](const core::ProjectUpdate& u) { heard |= u.changes; });
  }
  QString cell(const char* grid, int row, int column) {
    QAbstractItemModel* m = h.find<QAbstractItemView>(grid)->model();
    return m->data(m->index(row, column)).toString().trimmed();
  }
  WindowHarness& h;
  ProjectWindow* w = nullptr;
  core::ProjectChanges heard;
  core::ProjectSignal::Subscription heardSub;
};

TEST(ProjectSignal, APricePickedIntoARecordIsShownInTheResourceRowsOfTheStep) {
  WindowHarness h(project);
  OnStepTab s(h);
  ASSERT_NE(s.w, nullptr);
  // The minor step's own resource rows are on screen.
  QTest::mouseClick(h.find<QRadioButton>("scopeStep"), Qt::LeftButton);
  h.settle();
  ASSERT_EQ(s.w->resourceGrid()->objectName(), "minorResources");
  h.press("workFindAdd");
  auto* lookup = h.registry.windowAs<UnitPriceWindow>(UnitPriceWindow::kName);
  ASSERT_NE(lookup, nullptr);
  ASSERT_TRUE(lookup->lookup().entries().seek("철근"));
  s.heard = {};
  h.press("pick");
  EXPECT_TRUE(s.heard.has(core::ProjectChange::ResourceGrid));
  // Resource, then the actual quantity and amount (capacity 1 x 0.5 at 30).
  EXPECT_EQ(s.cell("minorResources", 0, 0), "철근");
  EXPECT_EQ(s.cell("minorResources", 0, 4), "0.500");
  EXPECT_EQ(s.cell("minorResources", 0, 6), "15");
  EXPECT_EQ(s.cell("dailyWork", 0, 6), "15.00");
}

TEST(ProjectSignal, AMemoAddedInTheProjectWindowIsListedByTheScheduleWindow) {
  WindowHarness h(project);
  auto* schedule = h.open<ScheduleWindow>("oscd");
  ASSERT_NE(schedule, nullptr);
  OnStepTab s(h);
  ASSERT_NE(s.w, nullptr);
  CursorGridModel& listed = schedule->memoView()->gridModel();
  ASSERT_EQ(listed.rowCount(), 0);
  s.w->run([&] { return s.w->project().setWorkDate(store::addDays(store::today(), 2)); });
  h.press("memoAdd");
  // The schedule's list has the new memo, still without its note.
  listed.listAll();
  ASSERT_EQ(listed.rowCount(), 1);
  h.typeInCell("memos", s.w->memoGrid()->currentIndex().row(), 4, "철근 입고");
  // The note's date cell ran nothing, but the memo's date did: the schedule
  // window redrew its list from the signal; nobody asked it to.
  h.typeInCell("memos", s.w->memoGrid()->currentIndex().row(), 0, store::addDays(store::today(), 1).c_str());
  auto* memos = h.find<QAbstractItemView>("memos");
  memos->setCurrentIndex(memos->model()->index(memos->currentIndex().row(), 4));
  h.settle();
  listed.listAll();
  ASSERT_EQ(listed.rowCount(), 1);
  EXPECT_EQ(listed.data(listed.index(0, 4)).toString().trimmed(), "철근 입고");
}

TEST(ProjectSignal, ATypedQuantityRedrawsTheChart) {
  WindowHarness h(project);
  OnStepTab s(h);
  ASSERT_NE(s.w, nullptr);
  s.w->run([&] { return s.w->project().setWorkDate("2026.03.07"); });
  h.press("workAdd");
  h.typeInCell("dailyWork", 0, 3, "철근");
  auto* grid = h.find<QAbstractItemView>("dailyWork");
  grid->setCurrentIndex(grid->model()->index(0, 4));
  h.settle();
  s.heard = {};
  h.typeInCell("dailyWork", 0, 4, "3");
  grid->setCurrentIndex(grid->model()->index(0, 5));
  h.settle();
  EXPECT_TRUE(s.heard.has(core::ProjectChange::Chart));
  EXPECT_TRUE(s.heard.has(core::ProjectChange::StepSummary));
}

}  // namespace
}  // namespace zentavo::ui::testing
