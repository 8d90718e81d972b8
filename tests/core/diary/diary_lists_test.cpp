// The personal and agreement lists of the schedule window: positioning, the
// agreement filter, the current-contact rule, the commands and the colours.
#include "core/diary/diary_lists.h"

#include <gtest/gtest.h>

#include "core/diary/schedule_fixture.h"
#include "store/codepage.h"
#include "store/expr/condition.h"

namespace zentavo::core {
namespace {

// Exercises the two lists of the schedule window over one eight-row diary table, where rows
// without a contact code are personal and rows with one are agreements. A test opens the schedule
// on a day, places the shared customer cursor, changes options or conditions and compares the
// visible rows. Changes made directly on the lists are followed by refilterAgreements() or add()
// before rows are compared, whereas the schedule's own setters show their effect at once. The
// colour tests mostly work on plain values and need no tables.
Row entry(const char* ymd, const char* code, const char* name, const char* item, const char* note, const char* id1 = "",
          const char* id2 = "", const char* check = "0") {
  return {{"ymd", ymd}, {"ctcode4", code}, {"ctname1", name}, {"item", item}, {"note", note},
          {"id1", id1}, {"id2", id2},     {"check", check}};
}

class Lists : public ScheduleTest {
 protected:
  std::vector<Row> diaryRows() override {
    // Three personal rows and five agreements lie around 2023.04.05. That day has no personal row
    // but two agreements, written with AA00002 first so that index order differs from file order.
    // The last row alone has check "1", meaning done. File order matters too: the deletion test
    // looks up 치과 as the third record.
    return {
        entry("2023.04.01", "", "", "생일", "엄마", "1", "1"),
        entry("2023.04.04", "", "", "결혼기념", "저녁", "", "1"),
        entry("2023.04.06", "", "", "치과", ""),
        entry("2023.04.03", "AA00001", "김철수", "납품", "사과 10상자"),
        entry("2023.04.05", "AA00002", "이영희", "계약", "사과 계약", "", "1"),
        entry("2023.04.05", "AA00001", "김철수", "수금", "배 대금", "1", "2"),
        entry("2023.04.07", "AA00002", "이영희", "방문", "배 견본", "2", "1"),
        entry("2023.04.09", "AA00001", "김철수", "정산", "월말", "", "", "1"),
    };
  }

  DiaryLists& lists() { return schedule.lists(); }
  // Both cursors show the same mdiary table: diary2 the rows with a contact code, diary1 those
  // without.
  store::Cursor& agreements() { return ws.cursor("diary2"); }
  store::Cursor& personal() { return ws.cursor("diary1"); }

  // The visible rows of a list, as "ymd item", from the top.
  std::vector<std::string> rows(store::Cursor& c) {
    std::vector<std::string> out;
    // The position is put back afterwards, so tests can list the rows and still check which one is
    // current.
    store::RecNo keep = c.recno();
    for (c.goTop(); !c.eof(); c.skip()) out.push_back(c.text("ymd") + " " + c.trimmed("item"));
    c.go(keep);
    return out;
  }

  store::ConditionBuilder builder{store::Codec::cp949()};
};

using Names = std::vector<std::string>;

TEST_F(Lists, BothListsStartAtTheFirstRowOnOrAfterTheChosenDay) {
  openOn("2023.04.05");
  EXPECT_EQ(personal().trimmed("item"), "치과");
  EXPECT_EQ(agreements().trimmed("item"), "수금");  // the day's rows in contact code order
  EXPECT_EQ(rows(personal()), (Names{"2023.04.01 생일", "2023.04.04 결혼기념", "2023.04.06 치과"}));
  // The last rows are dated 04.06 and 04.09, so nothing is on or after this day. The lists then
  // have no current row; they do not fall back to the last one.
  ASSERT_TRUE(schedule.setDay("2023.04.10"));
  EXPECT_TRUE(personal().eof());
  EXPECT_TRUE(agreements().eof());
}

TEST_F(Lists, AgreementOptionsNarrowTheList) {
  struct Case {
    ContactScope scope;
    RepetitionOption repetition;
    CalendarOption calendar;
    Names shown;
  };
  // Repeating means id2 "1" or "2", and Once means it is blank. Lunar takes id1 "1" and also the
  // leap month's "2", which is why 방문 appears there. The options narrow together: in the final
  // case AA00002 has 계약 and 방문, both repeating, and Solar leaves just 계약.
  const Case cases[] = {
      {ContactScope::All, RepetitionOption::All, CalendarOption::All,
       {"2023.04.03 납품", "2023.04.05 수금", "2023.04.05 계약", "2023.04.07 방문", "2023.04.09 정산"}},
      {ContactScope::Single, RepetitionOption::All, CalendarOption::All, {"2023.04.05 계약", "2023.04.07 방문"}},
      {ContactScope::All, RepetitionOption::Repeating, CalendarOption::All,
       {"2023.04.05 수금", "2023.04.05 계약", "2023.04.07 방문"}},
      {ContactScope::All, RepetitionOption::Once, CalendarOption::All, {"2023.04.03 납품", "2023.04.09 정산"}},
      {ContactScope::All, RepetitionOption::All, CalendarOption::Solar,
       {"2023.04.03 납품", "2023.04.05 계약", "2023.04.09 정산"}},
      {ContactScope::All, RepetitionOption::All, CalendarOption::Lunar, {"2023.04.05 수금", "2023.04.07 방문"}},
      {ContactScope::Single, RepetitionOption::Repeating, CalendarOption::Solar, {"2023.04.05 계약"}},
  };
  openOn("2023.04.05");
  // Single scope goes by the current customer, so the contact is placed before any case refilters.
  ASSERT_TRUE(ws.cursor("customer").seek("AA00002"));
  for (const Case& c : cases) {
    lists().setOptions(c.scope, c.repetition, c.calendar);
    lists().refilterAgreements();
    EXPECT_EQ(rows(agreements()), c.shown) << static_cast<int>(c.scope) << static_cast<int>(c.repetition)
                                           << static_cast<int>(c.calendar);
  }
}

// "개별": the contact's run of tag mdiaryc, positioned by one seek on contact and
// day; an index made before that tag gives the same list through the filter.
TEST_F(Lists, OneContactsAgreementsComeFromItsRunOfTheContactTag) {
  for (bool oldIndex : {false, true}) {
    SCOPED_TRACE(oldIndex ? "index without mdiaryc" : "index with mdiaryc");
    // Exclusive access requires that nobody else has the table open, so the tag is dropped before
    // openOn.
    if (oldIndex) store::Table::open(dir.path() / "diary" / "mdiary.dbf", store::OpenMode::Exclusive)->dropTag("mdiaryc");
    openOn("2023.04.04");
    ASSERT_TRUE(ws.cursor("customer").seek("AA00001"));
    lists().setOptions(ContactScope::Single, RepetitionOption::All, CalendarOption::All);
    lists().refilterAgreements();
    EXPECT_EQ(agreements().order(), oldIndex ? "MDIARY" : "MDIARYC");
    // AA00001 has no row on 04.04, so the seek lands on its next one, dated 04.05.
    EXPECT_EQ(agreements().trimmed("item"), "수금");
    EXPECT_EQ(rows(agreements()), (Names{"2023.04.03 납품", "2023.04.05 수금", "2023.04.09 정산"}));
    // After the contact's last row: no row, though other contacts' rows follow in the tag.
    ASSERT_TRUE(schedule.setDay("2023.04.10"));
    EXPECT_TRUE(agreements().eof());
    // No current contact: no rows at all.
    ws.cursor("customer").goBottom();
    ws.cursor("customer").skip();
    lists().refilterAgreements();
    EXPECT_EQ(rows(agreements()), Names{});
    // Back to every contact: tag mdiary again.
    lists().setOptions(ContactScope::All, RepetitionOption::All, CalendarOption::All);
    lists().refilterAgreements();
    EXPECT_EQ(agreements().order(), "MDIARY");
    EXPECT_EQ(rows(agreements()).size(), 5u);
    // Everything is closed before the next pass, which opens the diary table exclusively.
    schedule.close(0, 0);
    ws.closeAll();
  }
}

TEST_F(Lists, AnOrInTheUserConditionNeverWidensTheListBeyondTheContact) {
  openOn("2023.04.05");
  ASSERT_TRUE(ws.cursor("customer").seek("AA00002"));
  lists().setOptions(ContactScope::Single, RepetitionOption::All, CalendarOption::All);
  // item contains "계약" OR note contains "배": 수금 (배 대금) is 김철수's and stays hidden.
  UserCondition condition(agreementConditionGrammar(agreements().dbf().codec()));
  condition.append(Joiner::Or, "item", TermKind::Contains, "계약");
  // The blanks around the word are not part of the search: the note "배 대금" has none before 배 and
  // still matches below.
  condition.append(Joiner::Or, "note", TermKind::Contains, " 배 ");
  lists().setUserCondition(condition.tree());
  lists().refilterAgreements();
  // The user's terms have to be grouped before they are joined to the contact. Read flat, contact
  // AND 계약 OR 배 would let in 수금, whose note holds 배 but whose contact is AA00001.
  EXPECT_EQ(rows(agreements()), (Names{"2023.04.05 계약", "2023.04.07 방문"}));

  lists().setOptions(ContactScope::All, RepetitionOption::All, CalendarOption::All);
  lists().refilterAgreements();
  EXPECT_EQ(rows(agreements()), (Names{"2023.04.05 수금", "2023.04.05 계약", "2023.04.07 방문"}));

  // Text that looks like expression source stays a literal.
  lists().setUserCondition(builder.contains("note", "\") .OR. .T. .OR. (\"").tree());
  lists().refilterAgreements();
  EXPECT_EQ(rows(agreements()), Names{});
  // A null condition removes the user's part of the filter.
  lists().setUserCondition(nullptr);
  lists().refilterAgreements();
  EXPECT_EQ(rows(agreements()).size(), 5u);
}

TEST_F(Lists, TheAgreementRowsContactBecomesTheCurrentContact) {
  openOn("2023.04.05");
  ws.cursor("customer").go(0);  // no current contact
  ASSERT_EQ(agreements().trimmed("item"), "수금");
  // Gaining focus applies the same rule as followAgreementContact(): the current agreement row
  // decides the contact, in the customer cursor and in the session.
  EXPECT_TRUE(schedule.focusGained());
  EXPECT_EQ(ws.cursor("customer").trimmed("ctcode4"), "AA00001");
  EXPECT_EQ(dir.session.dctcode4, "AA00001");
  // Three Hangul syllables take nine bytes in UTF-8; the cut leaves out any padding after the
  // name.
  EXPECT_EQ(dir.session.dctname1.substr(0, 9), "김철수");
  EXPECT_FALSE(lists().followAgreementContact());  // the same contact: nothing to redraw

  agreements().skip();
  ASSERT_EQ(agreements().trimmed("item"), "계약");
  EXPECT_TRUE(lists().followAgreementContact());
  EXPECT_EQ(dir.session.dctcode4, "AA00002");
  EXPECT_EQ(schedule.contactName().substr(0, 9), "이영희");

  // Without a current agreement row there is nothing to follow, so the contact chosen before
  // stays.
  ASSERT_TRUE(schedule.setDay("2023.04.10"));  // no current agreement row
  EXPECT_FALSE(lists().followAgreementContact());
  EXPECT_EQ(dir.session.dctcode4, "AA00002");
}

TEST_F(Lists, AddingAPersonalRowDatesItTheChosenDay) {
  openOn("2023.04.05");
  EXPECT_EQ(lists().add(DiaryList::Personal), AddResult::Added);
  // The new row takes the chosen day, although the list stood on 치과 of 04.06. Its blank contact
  // code is what makes it personal, so diary1 grows from three rows to four.
  EXPECT_EQ(personal().text("ymd"), "2023.04.05");
  EXPECT_EQ(personal().trimmed("ctcode4"), "");
  EXPECT_EQ(count("diary1"), 4);
  EXPECT_EQ(count("mdiary"), 9);
}

TEST_F(Lists, AddingAnAgreementNeedsAContact) {
  openOn("2023.04.05");
  lists().setOptions(ContactScope::All, RepetitionOption::Repeating, CalendarOption::Lunar);
  ws.cursor("customer").go(0);  // no current contact
  // With no contact, nothing is written, but the options already change: scope goes to Single and
  // the other two to All, ready for the user to pick someone.
  EXPECT_EQ(lists().add(DiaryList::Agreement), AddResult::ChooseContact);
  EXPECT_EQ(lists().contactScope(), ContactScope::Single);
  EXPECT_EQ(lists().repetition(), RepetitionOption::All);
  EXPECT_EQ(lists().calendarKind(), CalendarOption::All);
  EXPECT_EQ(count("mdiary"), 8);

  ASSERT_TRUE(ws.cursor("customer").seek("AA00002"));
  // Repeating and Lunar would hide a row whose id1 and id2 are blank, so add() has to set both
  // back to All for the new row to be seen.
  lists().setOptions(ContactScope::Single, RepetitionOption::Repeating, CalendarOption::Lunar);
  EXPECT_EQ(lists().add(DiaryList::Agreement), AddResult::Added);
  EXPECT_EQ(lists().repetition(), RepetitionOption::All);
  EXPECT_EQ(lists().calendarKind(), CalendarOption::All);
  EXPECT_EQ(lists().contactScope(), ContactScope::Single);
  store::Cursor& added = agreements();
  EXPECT_EQ(added.text("ymd"), "2023.04.05");
  EXPECT_EQ(added.text("ctcode4"), "AA00002");
  EXPECT_EQ(added.trimmed("ctname1"), "이영희");
  EXPECT_EQ(added.trimmed("item"), "");
  EXPECT_EQ(count("mdiary"), 9);
  // The new row has the same day and contact as 계약 and is listed ahead of it.
  EXPECT_EQ(rows(agreements()), (Names{"2023.04.05 ", "2023.04.05 계약", "2023.04.07 방문"}));
}

TEST_F(Lists, AnAgreementAddedUnderAUserConditionIsShownAndCurrent) {
  openOn("2023.04.05");
  ASSERT_TRUE(ws.cursor("customer").seek("AA00002"));
  UserCondition condition(agreementConditionGrammar(agreements().dbf().codec()));
  condition.append(Joiner::And, "item", TermKind::Contains, "계약");
  schedule.setCondition(condition.tree());
  ASSERT_EQ(rows(agreements()), (Names{"2023.04.05 계약"}));

  const ScheduleChanges changes = schedule.add(DiaryList::Agreement);
  EXPECT_TRUE(changes.has(ScheduleChange::Agreements));
  // The blank new row is current, listed beside the rows the condition admits.
  EXPECT_EQ(agreements().recno(), static_cast<store::RecNo>(count("mdiary")));
  EXPECT_EQ(agreements().trimmed("item"), "");
  EXPECT_EQ(rows(agreements()), (Names{"2023.04.05 ", "2023.04.05 계약"}));
  // It stays through a redraw; a new condition applies to it like any row.
  lists().refilterAgreements();
  EXPECT_EQ(agreements().trimmed("item"), "");
  // Setting the condition again, even the same one, ends the new row's exemption. Its blank item
  // does not contain 계약, so it disappears from the list.
  schedule.setCondition(condition.tree());
  EXPECT_EQ(rows(agreements()), (Names{"2023.04.05 계약"}));
}

TEST_F(Lists, EveryOptionChangeRebuildsTheAgreementFilter) {
  openOn("2023.04.05");
  ASSERT_EQ(rows(agreements()).size(), 5u);
  ws.cursor("customer").go(0);  // no current contact: "추가" asks for one
  // Through the schedule the outcome arrives as change flags instead of an AddResult.
  const ScheduleChanges changes = schedule.add(DiaryList::Agreement);
  EXPECT_TRUE(changes.has(ScheduleChange::ContactWanted));
  EXPECT_TRUE(changes.has(ScheduleChange::Options));
  // The scope is "개별" now, and the list already shows it: no contact, no rows.
  EXPECT_EQ(lists().contactScope(), ContactScope::Single);
  EXPECT_EQ(rows(agreements()), Names{});
  // No refilterAgreements() call is needed here. All scope also lists rows while there is still no
  // current contact.
  EXPECT_TRUE(schedule.setOptions(ContactScope::All, RepetitionOption::Once, CalendarOption::All)
                  .has(ScheduleChange::Agreements));
  EXPECT_EQ(rows(agreements()), (Names{"2023.04.03 납품", "2023.04.09 정산"}));
}

TEST_F(Lists, DeletingAsksOnceAndCancelLeavesTheRow) {
  openOn("2023.04.05");
  // The fixture's reply to the next question; asked records each question together with its title.
  answer = false;
  EXPECT_FALSE(lists().remove(DiaryList::Agreement));
  ASSERT_EQ(asked.size(), 1u);
  // The item is shown at its full field width of ten bytes: two Hangul syllables take four in
  // cp949 and six blanks fill the rest.
  EXPECT_EQ(asked[0], "(2023.04.05 수금      ) 항목을 삭제할까요? | Zentavo");
  EXPECT_EQ(count("diary2"), 5);

  answer = true;
  EXPECT_TRUE(lists().remove(DiaryList::Personal));
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1], "(2023.04.06 치과      ) 항목을 삭제할까요? | Zentavo");
  EXPECT_EQ(rows(personal()), (Names{"2023.04.01 생일", "2023.04.04 결혼기념"}));
  // Deleting only marks the record: a dBASE row starts with "*" once deleted and keeps its place
  // in the file. 치과 is the third record, hence index 2.
  EXPECT_EQ(dir.rowsOf(schemaTable("mdiary").path(dir.path()))[2].substr(0, 1), "*");

  ASSERT_TRUE(schedule.setDay("2023.04.10"));
  EXPECT_FALSE(lists().remove(DiaryList::Personal));  // no row: nothing asked
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(Lists, RegisteringTakesTheChosenDaysSolarOrLunarDate) {
  openOn("2023.04.05");  // lunar 2023.02.15 in the leap month
  store::Cursor& memorial = ws.cursor("memorial");

  // The lunar agreement row 수금 of 김철수.
  auto lunar = lists().registerRow(DiaryList::Agreement);
  ASSERT_TRUE(lunar);
  EXPECT_TRUE(lunar->added);
  EXPECT_EQ(lunar->mode, "oscd2");
  EXPECT_EQ(lunar->configKind, "y2");
  EXPECT_EQ(memorial.recno(), lunar->memorial);
  // The neighbouring literals join into one string, code and then date. The lunar date is that of
  // the chosen day, 2023.02.15.
  EXPECT_EQ(memorial.text("ctcode4") + memorial.text("yyyy") + memorial.text("mm") + memorial.text("dd"),
            "AA00001" "2023" "02" "15");
  // The final "12" is id1 "1" and id2 "2" copied from the row. The chosen day lies in a leap
  // month, yet the row's ordinary lunar kind is kept.
  EXPECT_EQ(memorial.trimmed("item") + "|" + memorial.trimmed("note") + "|" + memorial.text("id1") + memorial.text("id2"),
            "수금|배 대금|12");

  // A lunar personal row on another day still takes the chosen day's lunar date.
  personal().goTop();
  ASSERT_EQ(personal().trimmed("item"), "생일");
  auto birthday = lists().registerRow(DiaryList::Personal);
  ASSERT_TRUE(birthday);
  EXPECT_EQ(birthday->mode, "oscd1");
  EXPECT_EQ(birthday->configKind, "y1");
  EXPECT_EQ(birthday->contactCode, "");
  // The blank code trims to nothing, so the expected text begins with the year.
  EXPECT_EQ(memorial.trimmed("ctcode4") + memorial.text("yyyy") + memorial.text("mm") + memorial.text("dd"),
            "2023" "02" "15");

  // A solar row takes the chosen day itself.
  personal().skip();
  auto wedding = lists().registerRow(DiaryList::Personal);
  ASSERT_TRUE(wedding);
  EXPECT_EQ(memorial.text("yyyy") + memorial.text("mm") + memorial.text("dd"), "20230405");
  EXPECT_EQ(count("memorial"), 3);

  // Registering again finds the anniversary and adds nothing.
  agreements().goTop();
  agreements().skip();
  ASSERT_EQ(agreements().trimmed("item"), "수금");
  ws.cursor("customer").seek("AA00001");
  auto again = lists().registerRow(DiaryList::Agreement);
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->added);
  // The same record number shows that the existing anniversary was found, not a second one made;
  // the count stays at three.
  EXPECT_EQ(again->memorial, lunar->memorial);
  EXPECT_EQ(memorial.recno(), lunar->memorial);
  EXPECT_EQ(again->contactCode, "AA00001");
  EXPECT_EQ(again->contactName.substr(0, 9), "김철수");
  EXPECT_EQ(count("memorial"), 3);

  ASSERT_TRUE(schedule.setDay("2023.04.10"));
  // No row is current on this day, so there is nothing to register and no result.
  EXPECT_EQ(lists().registerRow(DiaryList::Personal), std::nullopt);
}

TEST(DiaryColours, RowsShowCalendarKindAndRepetition) {
  struct Case {
    const char* id1;
    const char* id2;
    RowStyle style;
  };
  const Rgb yellow{255, 255, 196}, brown{128, 0, 0};
  // Both lunar kinds turn the background yellow, and the leap month also turns the text brown.
  // Yearly sets the first flag and monthly sets both. Codes outside the known set, such as "x" and
  // "0", look like a plain solar one-off.
  const Case cases[] = {
      {" ", " ", {kWhite, kBlack, false, false}}, {"1", " ", {yellow, kBlack, false, false}},
      {"2", "1", {yellow, brown, true, false}},   {" ", "2", {kWhite, kBlack, true, true}},
      {"x", "0", {kWhite, kBlack, false, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(diaryRowStyle(c.id1, c.id2), c.style) << "'" << c.id1 << "' '" << c.id2 << "'";
}

TEST(DiaryColours, AgreementNotesAgainstTheChosenDay) {
  const char* day = "2023.04.05";
  // An open agreement is cyan on the day itself, red once its day has passed and blue while it
  // lies ahead. A done one, with 1 as the second argument, stays plain whatever its day.
  EXPECT_EQ(agreementNoteStyle("2023.04.05", 0, day), (CellStyle{{128, 255, 255}, kBlack}));
  EXPECT_EQ(agreementNoteStyle("2023.04.04", 0, day), (CellStyle{kWhite, {255, 0, 0}}));
  EXPECT_EQ(agreementNoteStyle("2023.04.06", 0, day), (CellStyle{kWhite, {0, 0, 255}}));
  EXPECT_EQ(agreementNoteStyle("2023.04.04", 1, day), (CellStyle{kWhite, kBlack}));
  EXPECT_EQ(agreementNoteStyle("2023.04.05", 1, day), (CellStyle{kWhite, kBlack}));
}

TEST_F(Lists, ColoursReadTheCursorsRow) {
  openOn("2023.04.07");
  ASSERT_EQ(agreements().trimmed("item"), "방문");
  // 방문 has id1 "2" and id2 "1", so the cursor overload must give the leap-month yearly style of
  // the table above.
  EXPECT_EQ(diaryRowStyle(agreements()), (RowStyle{{255, 255, 196}, {128, 0, 0}, true, false}));
  EXPECT_EQ(agreementNoteStyle(agreements(), schedule.chosenDay()), (CellStyle{{128, 255, 255}, kBlack}));
  // Moves to 정산 of 04.09, which would be red against 04.10 if its check field were not "1".
  agreements().skip();
  EXPECT_EQ(agreementNoteStyle(agreements(), "2023.04.10"), (CellStyle{kWhite, kBlack}));  // done
}

}  // namespace
}  // namespace zentavo::core
