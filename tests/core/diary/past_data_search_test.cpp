// The past-data search: its own cursor and base filter per mode, finding,
// composing, the month-day term, the saved day and copying into the schedule.
#include "core/diary/past_data_search.h"

#include <gtest/gtest.h>

#include "core/diary/schedule_fixture.h"
#include "store/codepage.h"

namespace zentavo::core {
namespace {

// Builds one year-diary row as column and value pairs. The rows with an empty code and name are
// the ones the Personal tests expect to see, and the rows with a contact are the ones the
// Agreement tests expect.
Row entry(const char* ymd, const char* code, const char* name, const char* item, const char* note,
          const char* id1 = "", const char* id2 = "") {
  return {{"ymd", ymd},   {"ctcode4", code}, {"ctname1", name}, {"item", item},
          {"note", note}, {"id1", id1},      {"id2", id2},      {"check", "0"}};
}

class Search : public ScheduleTest {
 protected:
  // ScheduleTest::SetUp calls this to fill mdiary. The values overlap on purpose: "벽" starts an
  // item of both kinds, and "Wall" and "wall" stand in a note of each kind, so a lost base filter
  // shows up as an extra date.
  std::vector<Row> diaryRows() override {
    return {entry("2001.03.05", "", "", "생일", "엄마 선물"),
            entry("2003.12.03", "", "", "개업", "떡"),
            entry("2004.03.12", "", "", "벽지", "도배 Wall"),
            entry("2003.03.12", "AA00001", "김철수", "납품", "사과 10상자", "1", "1"),
            entry("2005.06.01", "AA00002", "이영희", "벽돌", "견본 wall")};
  }

  // The schedule is opened first, on the same workspace the search then uses. The day passed here
  // is a fallback, which gives way to a day stored by an earlier close().
  void openSearch(PastDataMode mode, const char* day = "2001.01.01") {
    openOn("2023.04.05");
    search = std::make_unique<PastDataSearch>(ws, dir.session, mode);
    search->open(day);
  }

  // Walks the filtered cursor from the top and leaves it past the end, so a test that needs the
  // current row must read it before calling this.
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    store::Cursor& c = search->list();
    for (c.goTop(); !c.eof(); c.skip()) out.push_back(c.text("ymd"));
    return out;
  }

  // Being a member of the derived class, it is destroyed before ws and dir, on which it was built.
  std::unique_ptr<PastDataSearch> search;
};

using Dates = std::vector<std::string>;

TEST_F(Search, ClearBringsBackTheModesBaseFilterOnly) {
  openSearch(PastDataMode::Personal);
  EXPECT_EQ(listed(), (Dates{"2001.03.05", "2003.12.03", "2004.03.12"}));
  search->setChoice(PastDataSearchChoice::Note);
  PastDataBoxes boxes;
  boxes.note = "WALL";  // ignoring case, and rows of either kind
  // A find by note replaces the base filter instead of adding to it: 2005.06.01 is an agreement
  // row, yet it is listed in Personal mode.
  search->find(boxes);
  EXPECT_EQ(listed(), (Dates{"2004.03.12", "2005.06.01"}));
  // Taken before clear(), since the text is needed afterwards to bring the same filter back.
  const std::string shown = search->filterText();
  search->clear();
  EXPECT_EQ(listed(), (Dates{"2001.03.05", "2003.12.03", "2004.03.12"}));
  // The box's text reads back.
  EXPECT_TRUE(search->readFilterBack(shown).has(PastDataChange::List));
  EXPECT_EQ(listed(), (Dates{"2004.03.12", "2005.06.01"}));
  // The text breaks off after OR, so it cannot be read and no change is reported.
  EXPECT_FALSE(search->readFilterBack("ymd = \"x\" OR").any());
}

// One composed term and the dates left in the list. The field what becomes the test's name, so it
// must be unique and made of letters and digits.
struct ComposeCase {
  const char* what;
  PastDataMode mode;
  PastDataSearchChoice choice;
  Joiner joiner;
  PastDataBoxes boxes;
  Dates expected;
};

class PastCompose : public Search, public testing::WithParamInterface<ComposeCase> {};

// Unlike a find by note, compose() keeps the mode's base filter and adds the term to it.
TEST_P(PastCompose, TermNarrowsTheList) {
  const ComposeCase& c = GetParam();
  openSearch(c.mode);
  search->setChoice(c.choice);
  search->compose(c.joiner, c.boxes);
  EXPECT_EQ(listed(), c.expected) << search->filterText();
}

PastDataBoxes monthDay(const char* md) {
  PastDataBoxes b;
  b.monthDay = md;
  return b;
}
PastDataBoxes date(const char* d) {
  PastDataBoxes b;
  b.date = d;
  return b;
}
PastDataBoxes name(const char* n) {
  PastDataBoxes b;
  b.name = n;
  return b;
}

// For a date range the joiner picks the direction: And gives at or after, Or gives at or before.
// The name box is matched against the item, so "벽" fits both 벽지 (2004.03.12) and 벽돌 (2005.06.01),
// and the mode's base filter decides which one is left.
INSTANTIATE_TEST_SUITE_P(
    Cases, PastCompose,
    testing::Values(
        // Month and day only: 2003.12.03 holds "03.12" at its year's end.
        ComposeCase{"MonthDayIsMonthAndDay", PastDataMode::Personal, PastDataSearchChoice::MonthDay, Joiner::And,
                    monthDay("03.12"), {"2004.03.12"}},
        ComposeCase{"BlankMonthDayMatchesAll", PastDataMode::Personal, PastDataSearchChoice::MonthDay, Joiner::And,
                    monthDay("  .  "), {"2001.03.05", "2003.12.03", "2004.03.12"}},
        ComposeCase{"AtOrAfter", PastDataMode::Personal, PastDataSearchChoice::DateRange, Joiner::And,
                    date("2003.12.03"), {"2003.12.03", "2004.03.12"}},
        ComposeCase{"AtOrBefore", PastDataMode::Personal, PastDataSearchChoice::DateRange, Joiner::Or,
                    date("2003.12.03"), {"2001.03.05", "2003.12.03"}},
        ComposeCase{"InvalidDateAddsNoTerm", PastDataMode::Personal, PastDataSearchChoice::DateRange, Joiner::And,
                    date("2003.13.40"), {"2001.03.05", "2003.12.03", "2004.03.12"}},
        ComposeCase{"NameInAgreements", PastDataMode::Agreement, PastDataSearchChoice::Name, Joiner::And, name("벽"),
                    {"2005.06.01"}},
        ComposeCase{"NameInPersonal", PastDataMode::Personal, PastDataSearchChoice::Name, Joiner::And, name("벽"),
                    {"2004.03.12"}}),
    [](const testing::TestParamInfo<ComposeCase>& info) { return std::string(info.param.what); });

TEST_F(Search, FindMovesForwardToAPrefixMatch) {
  openSearch(PastDataMode::Agreement);
  search->setChoice(PastDataSearchChoice::ContactName);
  PastDataBoxes b;
  b.contactName = "이";
  search->find(b);
  EXPECT_EQ(search->list().text("ymd"), "2005.06.01");
  b.contactName = "김";
  search->find(b);  // forward only: past the end
  EXPECT_TRUE(search->list().eof());
  search->find(b);  // past the end starts at the first row
  EXPECT_EQ(search->list().text("ymd"), "2003.03.12");
  // The month-day box is the tail of the row's date: "2003.03.12" gives "03.12".
  EXPECT_EQ(boxesOfRow(search->list()).monthDay, "03.12");
}

TEST_F(Search, TheDayAndChoiceAreKeptForTheNextOpening) {
  openSearch(PastDataMode::Personal);
  search->setDay("2001.03.05");
  search->setChoice(PastDataSearchChoice::ContactName);
  search->close();
  Settings settings(dir.session.programDir);
  // Month and day are padded with a blank to two places: "2001", " 3" and " 5", followed by one
  // more digit that is not part of the date.
  EXPECT_EQ(settings.projectIni().readString("Project", "obdrymd", "", 50).text, "2001 3 51");
  PastDataSearch again(ws, dir.session, PastDataMode::Personal);
  again.open("2023.04.05");
  // The stored day wins over the 2023.04.05 passed to open(), and the cursor is already on that
  // day's row.
  EXPECT_EQ(again.day(), "2001.03.05");
  EXPECT_EQ(again.choice(), PastDataSearchChoice::ContactName);
  EXPECT_EQ(again.list().text("ymd"), "2001.03.05");
}

TEST_F(Search, CopyIntoTheScheduleDatesTheRowOnTheChosenDayAndTellsIt) {
  openSearch(PastDataMode::Agreement);
  search->setDay("2003.03.12");
  // Declared before the subscription so that it is destroyed after it, as the callback writes to
  // it by reference.
  std::vector<DiaryWrite> heard;
  auto hearing = diaryWritten(ws).subscribe([&](DiaryWrite w) { heard.push_back(w); });
  ASSERT_TRUE(search->copyInto({"2023.04.05", "AA00002", "이영희"}));
  store::Cursor& target = ws.cursor("diary2");
  // Date, code and name come from the call, while the item 납품 and id2 come from the source row of
  // 2003.03.12. That row belongs to AA00001, so the code checked below shows that the contact was
  // replaced.
  EXPECT_EQ(target.text("ymd"), "2023.04.05");
  EXPECT_EQ(target.trimmed("item"), "납품");
  EXPECT_EQ(target.trimmed("ctcode4"), "AA00002");
  EXPECT_EQ(target.trimmed("ctname1"), "이영희");
  EXPECT_EQ(target.trimmed("id2"), "1");
  EXPECT_EQ(target.number("check"), 0);
  EXPECT_EQ(heard, std::vector<DiaryWrite>{DiaryWrite::AgreementRow});
  // No current row: nothing written, nothing told.
  search->setDay("2099.01.01");
  EXPECT_FALSE(search->copyInto({"2023.04.05", "", ""}));
  EXPECT_EQ(heard.size(), 1u);
}

// The opener's day replaces the fallback only: a stored day, or one the user
// chose since, stays.
TEST_F(Search, TheOpenersDayStandsWhereNoDayWasStored) {
  openSearch(PastDataMode::Personal);
  EXPECT_TRUE(search->takeOpenersDay("2003.12.03").has(PastDataChange::Day));
  EXPECT_EQ(search->day(), "2003.12.03");
  EXPECT_EQ(search->list().text("ymd"), "2003.12.03");
  // The first call has already set a day, so a second opener's day is refused and 2003.12.03
  // stays.
  EXPECT_FALSE(search->takeOpenersDay("2004.03.12"));
  search->close();
  PastDataSearch again(ws, dir.session, PastDataMode::Personal);
  again.open("2001.01.01");
  // close() stored the day taken from the opener, so for the next search it counts as a stored day
  // and can no longer be replaced this way.
  EXPECT_FALSE(again.takeOpenersDay("2004.03.12"));
  EXPECT_EQ(again.day(), "2003.12.03");
}

}  // namespace
}  // namespace zentavo::core
