// The working project window on the screens it is used on: at 1024×768 it
// fits the work area, at both sizes every grid of a step tab shows at least
// five rows, and no figure box cuts the longest text its picture gives.
#include <QTableView>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

#include "core/schema/schema.h"
#include "store/cursor.h"
#include "ui/widgets/colour_tab_bar.h"
#include "ui/projects/project_window.h"
#include "ui/shell/main_window.h"
#include "ui/table_rows.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

void project(store::Workspace& ws, const fs::path& dir) {
  append(ws, dir, "wpjt", {{"act", "1"}, {"pname", "P"}, {"ymd", "2027.03.01"}});
  append(ws, dir, "wpjt11", {{"pname", "P"}, {"order1", " 1"}, {"process1", "골조공사"}, {"bymd1", "2027.03.01"},
                             {"bymd2", "2027.03.18"}});
  append(ws, dir, "wpjt12", {{"pname", "P"}, {"order1", " 1"}, {"process1", "골조공사"}, {"order2", " 1"},
                             {"process2", "공통"}, {"bymd1", "2027.03.01"}, {"bymd2", "2027.03.18"}});
}

// The texts the figure boxes show at their longest.
const std::pair<const char*, const char*> kLongest[] = {
    {"stepPlan", "2027.03.01~2027.03.18"}, {"stepActual", "2027.03.01~2027.03.18"},
    {"stepPlanAmount", "999,999,999,999"},  {"stepDifference", "-999,999,999,999"},
    {"resPlan", "999,999,999,999"},         {"resDifferencePerUnit", "-999,999,999.99"},
};

class ProjectWindowSize : public ::testing::TestWithParam<QSize> {};

TEST_P(ProjectWindowSize, FitsTheWorkAreaAndShowsFiveRowsInEveryGrid) {
  WindowHarness h(project);
  h.main.resize(GetParam());
  h.settle();
  auto* w = h.open<ProjectWindow>(core::window::owpt);
  ASSERT_NE(w, nullptr);
  w->tabBar()->setCurrentIndex(1);
  h.settle();
  // A line in the status line takes its height from the work area.
  h.main.statusBar()->showMessage(QStringLiteral("계획 기간이 소일정에 맞추어 줄었습니다"));
  h.settle();
  const QRect area(QPoint(0, 0), h.main.mdiArea()->viewport()->size());
  EXPECT_TRUE(area.contains(w->frame()->geometry())) << "frame " << w->frame()->width() << "x" << w->frame()->height()
                                                      << " in " << area.width() << "x" << area.height();
  for (const char* name : {"projects", "minors", "projectResources", "dailyWork", "memos"}) {
    auto* grid = h.find<QTableView>(name);
    if (!grid || !grid->isVisible()) continue;
    const int rows = grid->viewport()->height() / std::max(1, grid->verticalHeader()->defaultSectionSize());
    EXPECT_GE(rows, 5) << name << " shows " << grid->viewport()->height() << " px";
  }
  for (const auto& [name, text] : kLongest) {
    auto* box = h.find<QLineEdit>(name);
    if (!box) continue;
    const int room = box->contentsRect().width() - box->textMargins().left() - box->textMargins().right() - 4;
    EXPECT_GE(room, box->fontMetrics().horizontalAdvance(QString::fromUtf8(text))) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ProjectWindowSize, ::testing::Values(QSize(1024, 768), QSize(1600, 1200)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                           return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

}  // namespace
}  // namespace zentavo::ui::testing
