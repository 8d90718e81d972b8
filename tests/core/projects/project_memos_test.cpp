// Project memos: their scopes, a memo's date carried into the actual periods
// when added, changed or deleted, and the list handed back whole on closing.
#include "core/projects/project_memos.h"

#include <gtest/gtest.h>

#include "core/projects/daily_work.h"
#include "core/projects/worklog_fixture.h"

namespace zentavo::core {
namespace {

// Drives MemoModel as its window would: a test places the model on a step and date, adds, removes
// or redates memos, then reads the stored periods back from the project tables. The model is built
// by the first call of panel(), so rows a test needs from the start are filled in before that. Its
// hook ORs each reported change into `published`, which takePublished() reads and empties. Cell
// edits go through the shared EditProtocol in a fixed order: focus, write, mark typed, leave.
class ProjectMemosTest : public WorklogTest {
 protected:
  // at() calls panel() again, which ends at once because m_panel is already set by then.
  MemoModel& panel() {
    if (!m_panel) {
      m_panel.emplace(ws, dir.path(), edits, prompts(), ProjectHooks{[this](ProjectChanges c) { published |= c; }, {}, {}});
      at("A", "a", "2026.04.05");
    }
    return *m_panel;
  }
  void at(const std::string& p1, const std::string& p2, const std::string& date) {
    panel().setPlace({"P", StepKey{"P", p1, p2}, date});
  }
  // Leaves the grid past its last row, so a test that needs a current memo has to position the
  // grid again.
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    store::Cursor& g = panel().grid();
    for (g.goTop(); !g.eof(); g.skip(1))
      out.push_back(g.trimmed("ymd") + " " + g.trimmed("pname") + " " + g.trimmed("process1") + "." +
                    g.trimmed("process2"));
    return out;
  }
  std::string actualOf(const std::string& p1, const std::string& p2) {
    return actual(tables().minors(), tables().findMinor("P", p1, p2));
  }

  ProjectChanges takePublished() { return std::exchange(published, {}); }

  EditProtocol edits;
  ProjectChanges published;
  std::optional<MemoModel> m_panel;
};

TEST_F(ProjectMemosTest, AMemoGivesItsStepAnActualDayThatKeepsTheStepFromBeingDeleted) {
  EXPECT_EQ(panel().scope(), MemoScope::All);
  // Adding from the widest scope narrows the list to the minor step the memo went to.
  panel().add();
  EXPECT_EQ(panel().scope(), MemoScope::Minor);
  EXPECT_TRUE(panel().deleteShown());
  EXPECT_EQ(actualOf("A", "a"), "2026.04.05~2026.04.05");
  EXPECT_EQ(actual(tables().majors(), tables().findMajor("P", "A")), "2026.04.05~2026.04.05");
  EXPECT_EQ(actual(tables().header(), tables().findHeader("P")), "2026.04.05~2026.04.05");

  // A second set of cursors on the same tables, used to try deleting the step while its memo gives
  // it an actual day, and again once the period is back to "~".
  ProjectTables steps(ws, dir.path());
  EXPECT_EQ(deleteStep(steps, {"P", "A", std::string("a")}, prompts()), DeleteOutcome::Refused);
  panel().remove();
  EXPECT_EQ(shown.back(), "(2026.04.05A.a) 항목을 삭제할까요?");
  EXPECT_EQ(actualOf("A", "a"), "~");
  EXPECT_EQ(actual(tables().header(), tables().findHeader("P")), "~");
  EXPECT_EQ(deleteStep(steps, {"P", "A", std::string("a")}, prompts()), DeleteOutcome::Deleted);
}

// The start is the earliest day among records and memos: with work on 04.07 and memos on 04.03 and
// 04.06 it is 04.03, then 04.06, then 04.07 as the memos go.
TEST_F(ProjectMemosTest, DeletingTheEarliestMemoMovesTheStartToTheNextRecordOrMemo) {
  DailyWork work(ws, dir.path());
  work.add({"P", "A", std::string("a")}, "2026.04.07");
  at("A", "a", "2026.04.03");
  panel().add();
  at("A", "a", "2026.04.06");
  panel().add();
  EXPECT_EQ(actualOf("A", "a"), "2026.04.03~2026.04.07");
  // remove() takes the current memo, and the last add was for 04.06; the top row is the one of
  // 04.03.
  panel().grid().goTop();
  ASSERT_TRUE(panel().remove());
  EXPECT_EQ(actualOf("A", "a"), "2026.04.06~2026.04.07");
  ASSERT_TRUE(panel().remove());
  EXPECT_EQ(actualOf("A", "a"), "2026.04.07~2026.04.07");
}

TEST_F(ProjectMemosTest, ScopesNarrowFromEveryProjectToTheMinorStep) {
  // One row drops out at each narrower scope seen from A.b: Q's first, then B.c, then A.a, which
  // leaves 4, 3, 2 and 1.
  refill("mpjt", {{{"ymd", "2026.04.01"}, {"pname", "Q"}, {"process1", "A"}, {"process2", "a"}},
                  {{"ymd", "2026.04.02"}, {"pname", "P"}, {"process1", "B"}, {"process2", "c"}},
                  {{"ymd", "2026.04.03"}, {"pname", "P"}, {"process1", "A"}, {"process2", "b"}},
                  {{"ymd", "2026.04.04"}, {"pname", "P"}, {"process1", "A"}, {"process2", "a"}}});
  // The schedule window's cursor on the memos, open beside the model's.
  store::Cursor& shared = ws.use(schemaTable("mpjt").path(dir.path()), "mpjt");
  at("A", "b", "2026.04.05");
  EXPECT_EQ(listed().size(), 4u);
  EXPECT_EQ(panel().scopeCaption(MemoScope::Project), "P");
  EXPECT_EQ(panel().scopeCaption(MemoScope::Major), "A");
  EXPECT_EQ(panel().scopeCaption(MemoScope::Minor), "b");
  panel().setScope(MemoScope::Project);
  EXPECT_EQ(listed(), (std::vector<std::string>{"2026.04.02 P B.c", "2026.04.03 P A.b", "2026.04.04 P A.a"}));
  // In the project scope a memo's date is closed to editing and a deletion is declined.
  EXPECT_FALSE(panel().dateEditable());
  EXPECT_FALSE(panel().remove());
  panel().setScope(MemoScope::Major);
  EXPECT_EQ(listed(), (std::vector<std::string>{"2026.04.03 P A.b", "2026.04.04 P A.a"}));
  panel().setScope(MemoScope::Minor);
  EXPECT_EQ(listed(), (std::vector<std::string>{"2026.04.03 P A.b"}));
  // The schedule window's list was never narrowed; closing lists every memo again.
  EXPECT_EQ(shared.filter(), "");
  EXPECT_EQ(shared.scope(), "");
  panel().release();
  EXPECT_EQ(listed().size(), 4u);
}

TEST_F(ProjectMemosTest, TheDateCellSetsTheWorkDateAndTheActualPeriodOrTakesBackAText) {
  panel().add();
  // The typed text is judged on leaving the cell, so the checks come after lostFocus.
  auto typeDate = [&](const char* text) {
    edits.gotFocus(memo_cell::kDate);
    panel().grid().setText("ymd", text);
    edits.markTyped();
    edits.lostFocus(memo_cell::kDate);
  };
  // The add has already reported changes; they are dropped so that the checks below see only what
  // the typed dates cause.
  takePublished();
  // February has no 30th day, so the cell returns to 04.05 and no new work date is reported.
  typeDate("2026.02.30");
  EXPECT_EQ(panel().grid().trimmed("ymd"), "2026.04.05");
  EXPECT_FALSE(takePublished().has(ProjectChange::WorkDate));
  typeDate("2026.04.09");
  EXPECT_TRUE(takePublished().has(ProjectChange::WorkDate));
  EXPECT_EQ(panel().workDate(), "2026.04.09");
  EXPECT_EQ(actualOf("A", "a"), "2026.04.09~2026.04.09");
}

}  // namespace
}  // namespace zentavo::core
