// The daily-work and memo panels in the working project window: a record typed
// in the grid rolls up into the resource rows and the amounts of the three
// levels, and a memo added on a step tab is listed and dates its step.
#include <QAbstractItemView>

#include "core/schema/schema.h"
#include "store/cursor.h"
#include "store/date_text.h"
#include "ui/diary/schedule_window.h"
#include "ui/lookup/unit_price_window.h"
#include "ui/widgets/cursor_grid_model.h"
#include "ui/widgets/colour_tab_bar.h"
#include "ui/projects/project_window.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/table_rows.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

// Project P of the template 건축: major step 골조 with minor step 기초, planned on opening.
void project(store::Workspace& ws, const fs::path& dir) {
  // The template's rows hang together by the name 건00, and the project finds its template by the
  // type 건축. The order fields are text, padded to two characters.
  append(ws, dir, "apjt", {{"type", "건축"}, {"pname", "건00"}, {"unit", "평"}});
  append(ws, dir, "apjt11", {{"pname", "건00"}, {"order1", " 1"}, {"process1", "골조"}, {"date", "5"}, {"day2", "9"}});
  append(ws, dir, "apjt12", {{"pname", "건00"}, {"order1", " 1"}, {"process1", "골조"}, {"order2", " 1"},
                             {"process2", "기초"}, {"date", "2"}, {"day1", "1"}, {"day2", "3"}});
  // No step rows are seeded for the project itself. Opening the window creates them from the
  // template, and the tests read them back from wpjt11 and wpjt12.
  append(ws, dir, "wpjt", {{"act", "1"}, {"pname", "P"}, {"type", "건축"}, {"ymd", "2026.03.01"}, {"capacity", "1"}});
}

// "field|field" of the live rows of a table.
std::vector<std::string> rows(const fs::path& dir, const char* table, std::initializer_list<const char*> fields) {
  // Opens the table anew from disk, so a test sees what was really written and not what a window
  // still holds. Numbers come back with the decimals of their field, for example 철근|3.000|600.00.
  auto t = store::DbfTable::open(core::schemaTable(table).path(dir), store::OpenMode::ReadOnly);
  std::vector<std::string> out;
  store::DbfTable::Scanner scan(*t);
  store::RecordView row;
  while (scan.next(row)) {
    // A deleted record is only marked and stays in the file, so the scan still meets it.
    if (store::DbfTable::deleted(row)) continue;
    std::string line;
    for (const char* f : fields) line += (line.empty() ? "" : "|") + t->valueText(row, t->requireField(f));
    out.push_back(line);
  }
  return out;
}

// Leaves the cell being edited for the one to its right, as Tab would.
void next(WindowHarness& h, const char* grid, int row, int column) {
  // The column to the right must exist, because an invalid index would clear the current cell
  // instead of moving it.
  auto* view = h.find<QAbstractItemView>(grid);
  view->setCurrentIndex(view->model()->index(row, column + 1));
  h.settle();
}

TEST(DailyWorkPanel, ARecordTypedInTheGridRollsUpIntoEveryLevel) {
  WindowHarness h(project);
  auto* w = h.open<ProjectWindow>(core::window::owpt);
  ASSERT_NE(w, nullptr);
  // Tab 1 is the tab of the minor step 기초. A record added there takes both its steps from the tab,
  // which the scope and the new row below confirm.
  w->tabBar()->setCurrentIndex(1);
  h.settle();
  ASSERT_TRUE(h.find<QWidget>("dailyWorkGroup")->isVisible());
  // The date is set before the record is added, because the new record takes its ymd from the work
  // date.
  w->run([&] { return w->project().setWorkDate("2026.03.07"); });
  h.press("workAdd");
  EXPECT_EQ(w->project().work().scope(), core::WorkScope::Minor);
  ASSERT_EQ(rows(h.dir(), "wdpjt", {"ymd", "process1", "process2"}), std::vector<std::string>{"2026.03.07|골조|기초"});

  // Columns 3, 4 and 5 take the resource, the quantity and the unit price. Each cell is left
  // before the next is typed, as the tables are read from disk afterwards.
  h.typeInCell("dailyWork", 0, 3, "철근");
  next(h, "dailyWork", 0, 3);
  h.typeInCell("dailyWork", 0, 4, "3");
  next(h, "dailyWork", 0, 4);
  h.typeInCell("dailyWork", 0, 5, "200");
  next(h, "dailyWork", 0, 5);
  // The price field of the record holds the amount and not the unit price: 3 x 200 = 600.00.
  EXPECT_EQ(rows(h.dir(), "wdpjt", {"utility", "qtty", "price"}), std::vector<std::string>{"철근|3.000|600.00"});
  // The resource rows of the minor step, the major step and the project. With a single record,
  // each level's total equals that record.
  for (const char* level : {"wpjt22", "wpjt21", "wpjt2"})
    EXPECT_EQ(rows(h.dir(), level, {"utility", "qtty", "price"}), std::vector<std::string>{"철근|3.000|600.00"}) << level;
  // The first record also dates the step: ymd1 becomes the work date, not the planned start.
  EXPECT_EQ(rows(h.dir(), "wpjt12", {"price", "ymd1"}), std::vector<std::string>{"600.00|2026.03.07"});
  EXPECT_EQ(rows(h.dir(), "wpjt11", {"price"}), std::vector<std::string>{"600.00"});
  EXPECT_EQ(rows(h.dir(), "wpjt", {"price"}), std::vector<std::string>{"600.00"});
  EXPECT_EQ(h.find<QLineEdit>("stepActualAmount")->text().trimmed(), "600");
  // The resource grid shows the actual use with its unit price, and what is left of the plan.
  CursorGridModel& resources = w->resourceGrid()->gridModel();
  // Read in groups after the name: planned 0.000 and 0.00; used 3.000 at 200.00, making 600; left
  // 0 - 3 = -3.000 and 0 - 600 = -600. Nothing was planned for 철근, so the rest is negative.
  QStringList shown;
  for (int c = 0; c < resources.columnCount(); ++c) shown << resources.data(resources.index(0, c)).toString().trimmed();
  EXPECT_EQ(shown, (QStringList{"철근", "0.000", "0.00", "0.00", "3.000", "200.00", "600", "-3.000", "", "-600"}));
}

TEST(DailyWorkPanel, AResourcePickedInTheLookupFillsTheRecordAsIfTyped) {
  WindowHarness h([](store::Workspace& ws, const fs::path& dir) {
    project(ws, dir);
    // The standard gives a quantity for one unit of capacity and a unit price; the project's
    // capacity of 1 leaves the 0.5 as it is.
    append(ws, dir, "stpu", {{"sort", "utility"}, {"item", "철근"}, {"uqtty", "0.5"}, {"uprice", "30"}});
  });
  auto* w = h.open<ProjectWindow>(core::window::owpt);
  ASSERT_NE(w, nullptr);
  w->tabBar()->setCurrentIndex(1);
  h.settle();
  h.press("workFindAdd");
  // The project window opens the lookup itself, so the test has to fetch it from the registry.
  auto* lookup = h.registry.windowAs<UnitPriceWindow>(UnitPriceWindow::kName);
  ASSERT_NE(lookup, nullptr);
  EXPECT_EQ(lookup->lookup().mode(), "owpt4");
  // The pick button takes the entry the cursor stands on, so a failed seek ends the test here
  // rather than picking another resource.
  ASSERT_TRUE(lookup->lookup().entries().seek("철근"));
  h.press("pick");
  // Capacity 1 x 0.5 at the standard's 30.
  EXPECT_EQ(rows(h.dir(), "wdpjt", {"utility", "qtty", "uprice", "price"}),
            std::vector<std::string>{"철근|0.500|30.00|15.00"});
  // The picked record rolls up just as a typed one does: 1 x 0.5 x 30 = 15.00 at each level.
  for (const char* level : {"wpjt22", "wpjt21", "wpjt2"})
    EXPECT_EQ(rows(h.dir(), level, {"utility", "qtty", "price"}), std::vector<std::string>{"철근|0.500|15.00"}) << level;
  EXPECT_EQ(rows(h.dir(), "wpjt", {"price"}), std::vector<std::string>{"15.00"});
  EXPECT_EQ(h.find<QLineEdit>("stepActualAmount")->text().trimmed(), "15");
}

TEST(MemoPanel, AMemoAddedOnAStepTabIsListedAndDatesItsStep) {
  WindowHarness h(project);
  auto* w = h.open<ProjectWindow>(core::window::owpt);
  ASSERT_NE(w, nullptr);
  w->tabBar()->setCurrentIndex(1);
  h.settle();
  // A day other than the project's base date 2026.03.01, so the dates found below can only come
  // from the memo.
  w->run([&] { return w->project().setWorkDate("2026.03.08"); });
  h.press("memoAdd");
  EXPECT_EQ(w->project().memos().scope(), core::MemoScope::Minor);
  EXPECT_EQ(w->memoGrid()->model()->rowCount(), 1);
  h.typeInCell("memos", 0, 4, "철근 입고");
  EXPECT_EQ(rows(h.dir(), "mpjt", {"ymd", "process2", "note"}), std::vector<std::string>{"2026.03.08|기초|철근 입고"});
  // The date reaches the project's own row as well. With one memo, the first and the last day are
  // the same.
  EXPECT_EQ(rows(h.dir(), "wpjt", {"ymd1", "ymd2"}), std::vector<std::string>{"2026.03.08|2026.03.08"});
}

TEST(MemoPanel, TheScheduleWindowListsTheMemosOfTheProjectWindow) {
  // Taken once, so the calendar and the memos count from the same day even if midnight passes
  // during the test.
  const std::string today = store::today();
  WindowHarness h([&](store::Workspace& ws, const fs::path& dir) {
    project(ws, dir);
    store::Cursor& calendar = ws.use(dir / "diary" / "calendar.dbf");
    // Twenty-one days around today, which cover the memo dates one and three days ahead.
    for (int d = -10; d <= 10; ++d)
      calendar.appendBlank([&](store::DbfTable& t, store::Record& r) {
        t.setText(r, t.requireField("ymd"), store::addDays(today, d));
      });
  });
  // Opened before any memo exists, so its list has to pick up records that another window adds
  // later.
  auto* schedule = h.open<ScheduleWindow>("oscd");
  ASSERT_NE(schedule, nullptr);
  auto* w = h.open<ProjectWindow>(core::window::owpt);
  ASSERT_NE(w, nullptr);
  w->tabBar()->setCurrentIndex(1);
  h.settle();
  // The later day is entered first, so the expected order, 메모 1 before 메모 3, shows sorting by date
  // and not by entry.
  for (int day : {3, 1}) {
    w->run([&] { return w->project().setWorkDate(store::addDays(today, day)); });
    h.press("memoAdd");
    // The row comes from the grid's current cell, because on the second pass the list already
    // holds a memo and the new one need not be in row 0.
    h.typeInCell("memos", w->memoGrid()->currentIndex().row(), 4, QStringLiteral("메모 %1").arg(day));
  }
  // The project window lists only its step's memos; closed, it hands the list back whole.
  w->run([&] { return w->project().memos().setScope(core::MemoScope::Minor); });
  ASSERT_TRUE(w->closeWindow());
  h.settle();
  CursorGridModel& memos = schedule->memoView()->gridModel();
  // The view is refreshed and told to list everything before its rows are counted, so that both
  // memos are in the model when the loop reads them.
  schedule->memoView()->refresh();
  memos.listAll();
  QStringList notes;
  for (int r = 0; r < memos.rowCount(); ++r) notes << memos.data(memos.index(r, 4)).toString().trimmed();
  EXPECT_EQ(notes, (QStringList{"메모 1", "메모 3"}));
}

}  // namespace
}  // namespace zentavo::ui::testing
