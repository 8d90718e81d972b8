// The resource grid's plan side in the working project window: a plan
// quantity typed in a minor step's own resource row carries its amount to
// every level, and the "추가" beside the grid makes a daily work record of the
// current row's resource.
#include <QAbstractItemView>
#include <QRadioButton>

#include "core/schema/schema.h"
#include "store/cursor.h"
#include "ui/lookup/unit_price_window.h"
#include "ui/widgets/colour_tab_bar.h"
#include "ui/projects/project_window.h"
#include "ui/table_rows.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

// Project P of capacity 2 planned on opening from 건축: step 골조/기초 needs 철근, 0.5 a unit at 30.
void project(store::Workspace& ws, const fs::path& dir) {
  append(ws, dir, "apjt", {{"type", "건축"}, {"pname", "건00"}, {"unit", "평"}});
  append(ws, dir, "apjt11", {{"pname", "건00"}, {"order1", " 1"}, {"process1", "골조"}, {"date", "5"}, {"day2", "9"}});
  append(ws, dir, "apjt12", {{"pname", "건00"}, {"order1", " 1"}, {"process1", "골조"}, {"order2", " 1"},
                             {"process2", "기초"}, {"date", "2"}, {"day1", "1"}, {"day2", "3"}});
  append(ws, dir, "apjt22", {{"pname", "건00"}, {"process1", "골조"}, {"process2", "기초"}, {"utility", "철근"},
                             {"uqtty", "0.5"}, {"uprice", "30"}});
  append(ws, dir, "wpjt", {{"act", "1"}, {"pname", "P"}, {"type", "건축"}, {"ymd", "2026.03.01"}, {"capacity", "2"}});
}

std::vector<std::string> rows(const fs::path& dir, const char* table, std::initializer_list<const char*> fields) {
  auto t = store::DbfTable::open(core::schemaTable(table).path(dir), store::OpenMode::ReadOnly);
  std::vector<std::string> out;
  store::DbfTable::Scanner scan(*t);
  store::RecordView row;
  while (scan.next(row)) {
    if (store::DbfTable::deleted(row)) continue;
    std::string line;
    for (const char* f : fields) line += (line.empty() ? "" : "|") + t->valueText(row, t->requireField(f));
    out.push_back(line);
  }
  return out;
}

TEST(ResourcePlanControls, APlanQuantityTypedCarriesItsAmountToEveryLevel) {
  WindowHarness h(project);
  auto* w = h.open<ProjectWindow>(core::window::owpt);
  ASSERT_NE(w, nullptr);
  w->tabBar()->setCurrentIndex(1);
  h.settle();
  EXPECT_FALSE(h.find<QWidget>("planAdd")->isVisible());
  QTest::mouseClick(h.find<QRadioButton>("scopeStep"), Qt::LeftButton);
  h.settle();
  ASSERT_TRUE(w->project().resourcePlanEditable());
  EXPECT_TRUE(h.find<QWidget>("planAdd")->isVisible());
  ASSERT_EQ(rows(h.dir(), "wpjt22", {"utility", "bqtty", "bprice"}), std::vector<std::string>{"철근|1.000|30.00"});

  // A row planned from the template has no unit price until a recalculation: the
  // quantity keeps its amount and gives the unit price.
  auto* grid = h.find<QAbstractItemView>("minorResources");
  h.typeInCell("minorResources", 0, 1, "4");
  grid->setCurrentIndex(grid->model()->index(0, 2));
  h.settle();
  EXPECT_EQ(rows(h.dir(), "wpjt22", {"bqtty", "buprice", "bprice"}), std::vector<std::string>{"4.000|7.50|30.00"});
  EXPECT_EQ(rows(h.dir(), "wpjt2", {"bqtty", "buprice", "bprice"}), std::vector<std::string>{"4.000|7.50|30.00"});
  // A unit price makes the amount, carried to every level.
  h.typeInCell("minorResources", 0, 2, "40");
  grid->setCurrentIndex(grid->model()->index(0, 3));
  h.settle();
  for (const char* level : {"wpjt22", "wpjt21", "wpjt2"})
    EXPECT_EQ(rows(h.dir(), level, {"bqtty", "buprice", "bprice"}), std::vector<std::string>{"4.000|40.00|160.00"})
        << level;
  EXPECT_EQ(rows(h.dir(), "wpjt12", {"bprice"}), std::vector<std::string>{"160.00"});
  EXPECT_EQ(rows(h.dir(), "wpjt11", {"bprice"}), std::vector<std::string>{"160.00"});
  EXPECT_EQ(rows(h.dir(), "wpjt", {"bprice"}), std::vector<std::string>{"160.00"});

  // The "추가" beside the grid: a record of 철근 on the work date, nothing rolled up yet.
  EXPECT_EQ(h.find<QWidget>("workAddFromResource")->toolTip(), "철근 항목 작업을 아래에 추가합니다.");
  h.press("workAddFromResource");
  EXPECT_EQ(rows(h.dir(), "wdpjt", {"process2", "utility", "qtty"}), std::vector<std::string>{"기초|철근|0.000"});
  EXPECT_EQ(rows(h.dir(), "wpjt22", {"qtty", "price"}), std::vector<std::string>{"0.000|0.00"});
}

TEST(ResourcePlanControls, ANewPlanRowTakesItsResourceFromTheLookupWithItsRowsAbove) {
  WindowHarness h([](store::Workspace& ws, const fs::path& dir) {
    project(ws, dir);
    append(ws, dir, "stpu", {{"sort", "utility"}, {"item", "모래"}, {"uqtty", "1"}, {"uprice", "5"}});
  });
  auto* w = h.open<ProjectWindow>(core::window::owpt);
  ASSERT_NE(w, nullptr);
  w->tabBar()->setCurrentIndex(1);
  h.settle();
  QTest::mouseClick(h.find<QRadioButton>("scopeStep"), Qt::LeftButton);
  h.settle();
  h.press("planAdd");
  auto* grid = h.find<QAbstractItemView>("minorResources");
  ASSERT_EQ(grid->model()->rowCount(), 2);
  // The new row has no resource yet, so the resource order lists it first.
  const QModelIndex blank = grid->model()->index(0, 0);
  ASSERT_EQ(blank.data().toString().trimmed(), "");
  grid->setCurrentIndex(blank);
  const QPoint at = grid->visualRect(blank).center();
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
  h.settle();
  auto* lookup = h.registry.windowAs<UnitPriceWindow>(UnitPriceWindow::kName);
  ASSERT_NE(lookup, nullptr);
  EXPECT_EQ(lookup->lookup().mode(), "owpt3");
  ASSERT_TRUE(lookup->lookup().entries().seek("모래"));
  h.press("pick");
  EXPECT_EQ(rows(h.dir(), "wpjt22", {"utility"}), (std::vector<std::string>{"철근", "모래"}));
  EXPECT_EQ(grid->model()->index(0, 0).data().toString().trimmed(), "모래");
  EXPECT_EQ(rows(h.dir(), "wpjt21", {"utility"}), (std::vector<std::string>{"철근", "모래"}));
  EXPECT_EQ(rows(h.dir(), "wpjt2", {"utility"}), (std::vector<std::string>{"철근", "모래"}));
}

}  // namespace
}  // namespace zentavo::ui::testing
