// The anniversary editor's rules: filter terms, finding, the row groups, new
// and deleted rows, the expansion from the editor, and what it leaves of the
// shared cursors.
#include "core/diary/anniversary_editor.h"

#include <gtest/gtest.h>

#include "core/diary/diary_written.h"
#include "core/diary/schedule_fixture.h"

namespace zentavo::core {
namespace {

// Runs an AnniversaryEditor over a five-row memorial table made fresh for each test. The tests act
// through the editor and read the result from its own list cursor, while the workspace's shared
// cursors show what the schedule would see afterwards. Filter terms run as one parameterised
// suite; finding, row edits, appending, deleting, expanding and closing each get a scenario of
// their own.
Row anniversary(const char* code, const char* item, const char* yyyy, const char* mm, const char* dd,
                const char* id1 = "", const char* id2 = "1") {
  return {{"ctcode4", code}, {"item", item}, {"yyyy", yyyy}, {"mm", mm}, {"dd", dd}, {"id1", id1}, {"id2", id2}};
}

class Editor : public ScheduleTest {
 protected:
  void SetUp() override {
    ScheduleTest::SetUp();
    // The rows differ in what the terms look for: months 01, 10, 11, 04 and 12; id1 blank for
    // solar, "1" for lunar and "2" for leap month; id2 blank for once, "1" for yearly and "2" for
    // monthly. Two rows belong to contacts, three to nobody.
    dir.makeTable("memorial", {anniversary("", "생일", "1970", "01", "05"),
                               anniversary("", "제사", "1990", "10", "11", "1"),
                               anniversary("", "개업", "2001", "11", "01", "", ""),
                               anniversary("AA00001", "계약", "2023", "04", "10", "", "1"),
                               anniversary("AA00002", "결혼", "1999", "12", "01", "2", "2")});
    // The order matters: the table has to hold its rows before the schedule opens, and the editor
    // opens over the running schedule.
    openOn("2023.04.05");
    editor.open();
  }

  // The listed rows' names, from the top.
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    store::Cursor& c = editor.list();
    // Leaves the list past its last row, so a test that needs a current row has to find one again
    // after calling this.
    for (c.goTop(); !c.eof(); c.skip()) out.push_back(c.trimmed("item"));
    return out;
  }

  // The workspace and session belong to the base class, so they are built before the editor and
  // destroyed after it. Tests change the session later and expect expand() and close() to see it.
  AnniversaryEditor editor{ws, dir.session};
};

using Names = std::vector<std::string>;

struct TermCase {
  // Becomes the suffix of the test's name, so it has to be unique and hold only letters and
  // digits.
  const char* what;
  AnniversarySearch choice;
  AnniversarySearchValues values;
  Names expected;
};

class EditorTerms : public Editor, public testing::WithParamInterface<TermCase> {};

TEST_P(EditorTerms, AndNarrowsTheListToTheTerm) {
  const TermCase& c = GetParam();
  EditorResult r = editor.addTerm(Joiner::And, c.choice, c.values);
  EXPECT_TRUE(r.changes.has(AnniversaryChange::List));
  EXPECT_EQ(r.request, EditorRequest::FocusList);
  EXPECT_EQ(listed(), c.expected) << editor.filterText();
  // What the filter box shows reads back to the same filter.
  const std::string shown = editor.filterText();
  // Without this the second comparison would pass on the filter that is still in place.
  editor.clearFilter();
  EXPECT_TRUE(editor.readFilterBack(shown).has(AnniversaryChange::List));
  EXPECT_EQ(listed(), c.expected);
}

// This helper and the four below set one field and leave the rest at their defaults, so a case
// cannot pass through another field.
AnniversarySearchValues withMonth(const char* m) {
  AnniversarySearchValues v;
  v.month = m;
  return v;
}
AnniversarySearchValues withRepetition(RepeatChoice r) {
  AnniversarySearchValues v;
  v.repetition = r;
  return v;
}
AnniversarySearchValues withKind(KindChoice k) {
  AnniversarySearchValues v;
  v.kind = k;
  return v;
}
AnniversarySearchValues withName(const char* n) {
  AnniversarySearchValues v;
  v.name = n;
  return v;
}
AnniversarySearchValues withCode(const char* c) {
  AnniversarySearchValues v;
  v.code = c;
  return v;
}

// Expected names stand in list order, where rows without a contact come before AA00001. Solar
// therefore gives 개업, 생일, 계약, though 개업 was written third. "영희" also shows that a name term
// matches inside the name, not just at its start.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditorTerms,
    testing::Values(
        // "1" is January: months 10, 11 and 12 hold a 1 too.
        TermCase{"MonthOneIsJanuary", AnniversarySearch::Month, withMonth("1"), {"생일"}},
        TermCase{"OnceKeepsTheOneOffRows", AnniversarySearch::Repetition, withRepetition(RepeatChoice::Once),
                 {"개업"}},
        TermCase{"SolarIsABlankKind", AnniversarySearch::Kind, withKind(KindChoice::Solar), {"개업", "생일", "계약"}},
        TermCase{"LeapMonth", AnniversarySearch::Kind, withKind(KindChoice::Leap), {"결혼"}},
        TermCase{"CodeInCapitals", AnniversarySearch::Code, withCode("aa00002"), {"결혼"}},
        // The contact's name is the customer's: 이영희 is AA00002.
        TermCase{"ContactName", AnniversarySearch::Name, withName("영희"), {"결혼"}}),
    [](const testing::TestParamInfo<TermCase>& info) { return std::string(info.param.what); });

TEST_F(Editor, TermsJoinWithAndBindingTighterThanOr) {
  AnniversarySearchValues v;
  v.month = "1";
  editor.addTerm(Joiner::And, AnniversarySearch::Month, v);
  // The month stays set in v, but a Kind term must read only the kind; if the month leaked in, 계약
  // in April would drop out below.
  v.kind = KindChoice::Solar;
  editor.addTerm(Joiner::Or, AnniversarySearch::Kind, v);
  v.code = "AA";
  editor.addTerm(Joiner::And, AnniversarySearch::Code, v);
  // January OR (solar AND AA), not (January OR solar) AND AA.
  EXPECT_EQ(listed(), (Names{"생일", "계약"}));
  EXPECT_TRUE(editor.clearFilter().has(AnniversaryChange::Filter));
  EXPECT_EQ(editor.filterText(), "");
  EXPECT_EQ(listed().size(), 5u);
}

TEST_F(Editor, EmptyValuesAddNoTermAndAnEmptyCodeAsksForAGroup) {
  EXPECT_FALSE(editor.addTerm(Joiner::And, AnniversarySearch::Year, {}).changes);
  EXPECT_EQ(editor.filterText(), "");
  EditorResult r = editor.addTerm(Joiner::And, AnniversarySearch::Code, {});
  EXPECT_EQ(r.request, EditorRequest::PickGroup);
  EXPECT_EQ(editor.filterText(), "");  // no filter applied yet
  // A name no contact has adds nothing either, and says so.
  EXPECT_EQ(editor.addTerm(Joiner::And, AnniversarySearch::Name, withName("없는이름")).request,
            EditorRequest::NoContactNamed);
  EXPECT_EQ(editor.filterText(), "");
}

TEST_F(Editor, FindMovesToTheContactsFirstAnniversary) {
  // The name leads to contact AA00002 and the code to its row 결혼. The next call reaches another
  // contact's row, so finding leaves no filter behind.
  EditorResult r = editor.find(AnniversarySearch::Name, withName("이영"));
  EXPECT_EQ(r.request, EditorRequest::FocusList);
  EXPECT_EQ(editor.list().trimmed("item"), "결혼");
  editor.find(AnniversarySearch::Code, withCode("aa00001"));
  EXPECT_EQ(editor.list().trimmed("item"), "계약");
  // The shared cursor follows, so a contact picked on the card lands here.
  EXPECT_EQ(ws.cursor("memorial").recno(), editor.list().recno());
  // A code past every code lands past the end; other choices do not find.
  editor.find(AnniversarySearch::Code, withCode("ZZ"));
  EXPECT_TRUE(editor.list().eof());
  EXPECT_EQ(editor.find(AnniversarySearch::Year, {}).request, EditorRequest::None);
}

TEST_F(Editor, RowGroupsWriteTheCodesAndCellsTakeTwoDigits) {
  // The setters below write to the list's current row, so it has to be found first.
  editor.find(AnniversarySearch::Code, withCode("AA00001"));
  editor.setRowKind(KindChoice::Leap);
  editor.setRowRepetition(RepeatChoice::Monthly);
  EXPECT_EQ(editor.list().trimmed("id1"), "2");
  EXPECT_EQ(editor.list().trimmed("id2"), "2");
  editor.setRowRepetition(RepeatChoice::Once);
  EXPECT_EQ(editor.list().trimmed("id2"), "");
  EXPECT_EQ(kindChoiceOf("1"), KindChoice::Lunar);
  EXPECT_EQ(repeatChoiceOf(" "), RepeatChoice::Once);
  EXPECT_EQ(twoDigits("3"), "03");
  // Blanks are trimmed before the zero is added, and an empty cell stays empty instead of turning
  // into "00".
  EXPECT_EQ(twoDigits(" 7 "), "07");
  EXPECT_EQ(twoDigits("12"), "12");
  EXPECT_EQ(twoDigits(""), "");
}

TEST_F(Editor, NewRowsRepeatYearlyForTheNewRowContact) {
  editor.append("aa00002");
  EXPECT_EQ(editor.list().trimmed("ctcode4"), "AA00002");
  EXPECT_EQ(editor.list().trimmed("id2"), "1");
  EXPECT_EQ(editor.contactName(editor.list().text("ctcode4")), "이영희");
  // A blank code gives a blank name, not the name of whichever customer is current.
  EXPECT_EQ(editor.contactName(""), "");
}

TEST_F(Editor, DeletedAnniversariesKeepTheirOccurrences) {
  dir.session.dyyyy = "2023";
  editor.expand();
  const auto occurrences = [&] {
    int n = 0;
    store::Cursor& d = ws.cursor("mdiary");
    for (d.goTop(); !d.eof(); d.skip())
      if (d.trimmed("item") == "계약") ++n;
    return n;
  };
  // The starting count of one gives the final check its meaning: the occurrence existed before its
  // anniversary was deleted.
  ASSERT_EQ(occurrences(), 1);
  editor.find(AnniversarySearch::Code, withCode("AA00001"));
  EXPECT_EQ(editor.deleteQuestion(), "(2023.04.10.계약      ) 항목을 삭제할까요?");
  editor.remove();
  EXPECT_EQ(listed().size(), 4u);
  // The other anniversaries are already in the diary and the deleted one is no longer expanded, so
  // a second run adds nothing.
  EXPECT_EQ(editor.expand(), 0);
  EXPECT_EQ(occurrences(), 1);
}

TEST_F(Editor, ExpansionIsToldAndKeepsTheEditorsFilterAndTheSharedContact) {
  editor.addTerm(Joiner::And, AnniversarySearch::Kind, withKind(KindChoice::Lunar));
  ws.cursor("customer").seek("AA00002");
  const store::RecNo contact = ws.cursor("customer").recno();
  dir.session.dyyyy = "2023";
  std::vector<DiaryWrite> heard;
  // The callback writes into heard, which is declared first and so outlives the subscription.
  auto hearing = diaryWritten(ws).subscribe([&](DiaryWrite w) { heard.push_back(w); });
  EXPECT_GT(editor.expand(), 0);
  // One notice covers the whole run, however many rows it added.
  EXPECT_EQ(heard, std::vector<DiaryWrite>{DiaryWrite::Expansion});
  EXPECT_EQ(listed(), (Names{"제사"}));
  EXPECT_EQ(ws.cursor("customer").recno(), contact);
  // The shared cursor carries no filter of the editor: registering finds
  // every anniversary there.
  EXPECT_EQ(ws.cursor("memorial").filter(), "");
}

TEST_F(Editor, ClosingMakesTheChosenContactCurrentAgain) {
  // The session and the shared cursor name different contacts on purpose, so the check below
  // passes only if close() goes by the session.
  dir.session.dctcode4 = "AA00001";
  ws.cursor("customer").seek("AA00002");
  editor.close();
  EXPECT_EQ(ws.cursor("customer").trimmed("ctcode4"), "AA00001");
  EXPECT_FALSE(ws.isOpen(AnniversaryEditor::kList));
  EXPECT_TRUE(ws.isOpen("memorial"));  // the schedule's
}

}  // namespace
}  // namespace zentavo::core
