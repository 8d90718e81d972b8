// The memo search and the daily work search as the user meets them: both open
// at once on cursors of their own, the check box and composed clauses, the
// date choice relabelling its buttons, and closing one while the other works.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "store/workspace.h"
#include "ui/lookup/project_search_window.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/option_group.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

class Searches : public WindowHarness {
 public:
  Searches()
      : WindowHarness([](store::Workspace& ws, const fs::path& dir) {
          store::Cursor& p = ws.use(dir / "project" / "wpjt.dbf");
          for (const char* name : {"교량_2026_001", "도로_2026_001"})
            p.appendBlank([&](store::DbfTable& t, store::Record& r) { t.setText(r, t.requireField("pname"), name); });
          store::Cursor& m = ws.use(dir / "project" / "mpjt.dbf");
          store::Cursor& w = ws.use(dir / "project" / "wdpjt.dbf");
          const char* rows[][4] = {{"2026.03.01", "교량_2026_001", "벽체", "시멘트"},
                                   {"2026.03.02", "도로_2026_001", "다짐", "모래"},
                                   {"2026.03.03", "교량_2026_001", "기둥", "자갈"}};
          for (auto& row : rows) {
            for (store::Cursor* c : {&m, &w})
              c->appendBlank([&](store::DbfTable& t, store::Record& r) {
                t.setText(r, t.requireField("ymd"), row[0]);
                t.setText(r, t.requireField("pname"), row[1]);
                t.setText(r, t.requireField("process2"), row[2]);
                if (c == &w) t.setText(r, t.requireField("utility"), row[3]);
                if (c == &w && row[3] == std::string("시멘트")) t.setValueText(r, t.requireField("qtty"), "2.5");
              });
          }
        }) {}
};

TEST(ProjectSearchWindows, BothOpenTogetherAndClosingOneLeavesTheOther) {
  Searches s;
  auto* memos = s.open<ProjectSearchWindow>("obmd");
  auto* work = s.open<ProjectSearchWindow>("obtd");
  ASSERT_TRUE(memos && work);
  EXPECT_EQ(memos->results()->gridModel().rowCount(), 3);
  // The memo search offers no resource.
  EXPECT_FALSE(s.in<OptionGroup>(memos, "fieldChoice")->button(3)->isVisibleTo(memos));
  EXPECT_TRUE(s.in<OptionGroup>(work, "fieldChoice")->button(3)->isVisibleTo(work));

  // Only the selected project's memos.
  // (clicked on its box, where a user clicks)
  auto* only = s.in<QCheckBox>(memos, "projectOnly");
  QTest::mouseClick(only, Qt::LeftButton, {}, QPoint(8, only->height() / 2));
  s.settle();
  EXPECT_EQ(memos->results()->gridModel().rowCount(), 2);
  EXPECT_EQ(s.in<QLineEdit>(memos, "condition")->text(), QStringLiteral("RTRIM(pname) == \"교량_2026_001\""));

  // In the other window: either resource.
  s.typeIn(work, "resource", QStringLiteral("시멘트"));
  s.pressIn(work, "and");
  s.typeIn(work, "resource", QStringLiteral("모래"));
  s.pressIn(work, "or");
  EXPECT_EQ(work->results()->gridModel().rowCount(), 2);
  // The date choice relabels the compose buttons.
  s.focus(s.in<QLineEdit>(work, "date"));
  EXPECT_EQ(s.in<QPushButton>(work, "and")->text(), QStringLiteral(">="));

  memos->closeWindow();
  s.settle();
  EXPECT_EQ(s.registry.window(core::window::obmd), nullptr);
  s.pressIn(work, "cl");
  EXPECT_EQ(work->results()->gridModel().rowCount(), 3);
  s.typeIn(work, "minor", QStringLiteral("다"));
  s.pressIn(work, "and");
  EXPECT_EQ(work->results()->gridModel().rowCount(), 1);
}


// The condition box shows the composed clauses joined in lower case; a text
// typed into it by hand is read back when left, an unreadable one changes
// nothing, and the user's quotes stay inside one clause.
TEST(ProjectSearchWindows, TheConditionBoxShowsTheClausesAsComposedAndReadsAHandEditBack) {
  Searches s;
  auto* work = s.open<ProjectSearchWindow>("obtd");
  ASSERT_TRUE(work);
  auto* box = s.in<QLineEdit>(work, "condition");
  s.typeIn(work, "resource", QStringLiteral("시멘트"));
  s.pressIn(work, "and");
  s.typeIn(work, "minor", QStringLiteral("다\" or \"짐"));
  s.pressIn(work, "or");
  // (in capitals: the clause ignores case)
  EXPECT_EQ(box->text().toStdString(), "\"시멘트\" $ UPPER(utility) or '다\" OR \"짐' $ UPPER(process2)");
  EXPECT_EQ(work->results()->gridModel().rowCount(), 1);
  // The quantity in the user's format, a zero price blank.
  EXPECT_EQ(work->results()->gridModel().index(0, 4).data().toString().trimmed(), QStringLiteral("2.500"));
  EXPECT_EQ(work->results()->gridModel().index(0, 5).data().toString().trimmed(), QString());

  // By hand, in the box's own form, the second clause looking for "다".
  s.focus(box);
  box->selectAll();
  typeKeys(box, QStringLiteral("\"시멘트\" $ UPPER(utility) or \"다\" $ UPPER(process2)"));
  s.leave();
  EXPECT_EQ(work->results()->gridModel().rowCount(), 2);
  const QString inForce = box->text();
  EXPECT_EQ(inForce.toStdString(), "\"시멘트\" $ UPPER(utility) or \"다\" $ UPPER(process2)");

  // Not a clause of this search: nothing changes, no message.
  s.focus(box);
  box->end(false);
  typeKeys(box, QStringLiteral(" and DELETED()"));
  s.leave();
  EXPECT_EQ(box->text().toStdString(), inForce.toStdString());
  EXPECT_EQ(work->results()->gridModel().rowCount(), 2);
  EXPECT_TRUE(s.answers.seen.empty());
}

}  // namespace
}  // namespace zentavo::ui::testing
