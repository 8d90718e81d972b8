// The schedule window's rules: opening and closing, the day change, moving by a
// lunar date and the leap-month box, the weather choice lists and the contact
// rename question.
#include "core/diary/schedule.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/diary/schedule_fixture.h"
#include "core/shell/config_tables.h"
#include "core/shell/ini_file.h"

namespace zentavo::core {
namespace {

// The calendar row is found by the chosen date, and the weekday, colour and lunar values are read
// after each move, so a value left over from the previous case would fail the next one.
TEST_F(ScheduleTest, DayChangeSetsTheDayItsWeekdayAndItsCalendarRow) {
  struct Case {
    const char* day;
    int weekday;
    const char* name;
    Rgb colour;
    const char* lunar;
    bool leap;
  };
  // Weekdays count from 1 for Sunday to 7 for Saturday, and those two have their own colours. The
  // lunar dates follow from the fixture's month starts: 2023.03.19 is 27 days after 2023.02.20, so
  // it is day 28, and 2023.04.05 is 14 days after the leap month's start, so it is leap day 15.
  const Case cases[] = {
      {"2023.03.19", 1, "Sun", {255, 0, 0}, "2023.02.28", false},
      {"2023.03.18", 7, "Sat", {0, 0, 255}, "2023.02.27", false},
      {"2023.04.05", 4, "Wed", kBlack, "2023.02.15", true},
      {"2023.04.20", 5, "Thu", kBlack, "2023.03.01", false},
  };
  schedule.open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    ASSERT_TRUE(schedule.setDay(c.day));
    EXPECT_EQ(schedule.chosenDay(), c.day);
    EXPECT_EQ(dir.session.dyyyy, "2023");
    EXPECT_EQ(schedule.weekday(), c.weekday);
    EXPECT_EQ(schedule.weekdayName(), c.name);
    EXPECT_EQ(schedule.weekdayColour(), c.colour);
    EXPECT_EQ(schedule.lunarDate(), c.lunar);
    EXPECT_EQ(schedule.leapMonth(), c.leap);
    store::Cursor& cal = ws.cursor("calendar");
    EXPECT_EQ(cal.text("ymd"), c.day);
    EXPECT_EQ(schedule.currentRows().calendar, cal.recno());
    EXPECT_EQ(ws.cursor("diary").text("ymd"), c.day);
  }
  // 30 February is refused and the last case's day stays chosen.
  EXPECT_FALSE(schedule.setDay(2023, 2, 30));
  EXPECT_EQ(schedule.chosenDay(), "2023.04.20");
}

TEST_F(ScheduleTest, VisitingADayAppendsItsWeatherRowOnce) {
  openOn("2023.04.01");
  // Kept before moving away, so that coming back can be shown to reuse the record and not merely
  // to find an equal date.
  store::RecNo first = schedule.currentRows().diary;
  ASSERT_TRUE(schedule.setDay(2023, 4, 2));
  ASSERT_TRUE(schedule.setDay(2023, 4, 1));
  EXPECT_EQ(schedule.currentRows().diary, first);
  // Two days visited and two rows: open() itself appends none, and neither does the second visit
  // to 04.01.
  EXPECT_EQ(count("diary"), 2);
  EXPECT_EQ(dir.rowsOf(schemaTable("diary").path(dir.path())).size(), 2u);
}

TEST_F(ScheduleTest, ADayOutsideTheCalendarShowsNoCalendarValuesAndStillGetsItsWeatherRow) {
  openOn("2023.04.05");
  ASSERT_TRUE(schedule.setDay(2030, 1, 1));
  EXPECT_FALSE(schedule.calendarFound());
  EXPECT_EQ(schedule.lunarDate(), "");
  EXPECT_FALSE(schedule.leapMonth());
  EXPECT_TRUE(ws.cursor("calendar").eof());
  EXPECT_EQ(ws.cursor("calendar").trimmed("sun1"), "");
  // Record number 0 stands for no row, here and for the memo list.
  EXPECT_EQ(schedule.currentRows().calendar, 0u);
  EXPECT_EQ(dir.session.dyyyy, "2030");
  EXPECT_EQ(ws.cursor("diary").text("ymd"), "2030.01.01");
  EXPECT_EQ(count("diary"), 2);
}

// The lunar key is year and month, then a leap flag (blank or 1), then the day. The blank sorts
// before the 1, so all ordinary days of a month precede its leap days. Leap 2023.03.05 therefore
// sorts after every day of the third month, and the next key is 2023.04.01, which is solar
// 2023.05.20.
TEST_F(ScheduleTest, TypedLunarDatesMoveToTheNextExistingLunarDay) {
  struct Case {
    const char* lunar;
    bool leap;
    const char* lands;
  };
  const Case cases[] = {
      {"2023.02.25", false, "2023.03.16"},  // an ordinary day
      {"2023.02.25", true, "2023.04.15"},   // the same day of the leap month
      {"2023.02.30", true, "2023.04.20"},   // day 30 of the 29-day leap month: the third month's first day
      {"2023.03.05", true, "2023.05.20"},   // no leap third month: the next key is the fourth month
  };
  openOn("2023.04.01");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lunar) + (c.leap ? " leap" : ""));
    ASSERT_TRUE(schedule.enterLunarDate(c.lunar, c.leap));
    EXPECT_EQ(schedule.chosenDay(), c.lands);
    // A lunar move is a full day change, so the weather row follows to the day landed on.
    EXPECT_EQ(ws.cursor("diary").text("ymd"), c.lands);
  }
}

TEST_F(ScheduleTest, TickingTheLeapBoxMovesByTheLunarKey) {
  openOn("2023.03.16");  // lunar 2023.02.25, ordinary month
  ASSERT_TRUE(schedule.setLeap(true));
  EXPECT_EQ(schedule.chosenDay(), "2023.04.15");
  EXPECT_TRUE(schedule.leapMonth());
  // Unticking keeps the lunar day, 25, and only swaps the flag in the key, which leads back to the
  // starting day.
  ASSERT_TRUE(schedule.setLeap(false));
  EXPECT_EQ(schedule.chosenDay(), "2023.03.16");

  ASSERT_TRUE(schedule.setDay("2023.04.24"));  // lunar 2023.03.05: 2023 has no leap third month
  ASSERT_TRUE(schedule.setLeap(true));
  EXPECT_EQ(schedule.chosenDay(), "2023.05.20");
  EXPECT_EQ(schedule.lunarDate(), "2023.04.01");
  // The box shows the flag of the row landed on, so it is clear again although true was asked for.
  EXPECT_FALSE(schedule.leapMonth());
}

TEST_F(ScheduleTest, LunarTextThatDoesNotReadOrLiesPastTheCalendarMovesNothing) {
  openOn("2023.04.05");
  // The first five texts are not in the form yyyy.mm.dd with two-digit month and day. The last one
  // is well formed, but its key lies past the fixture's last row, lunar 2023.04.06.
  for (const char* text : {"", "    .  .  ", "2023.2.15", "2023.02.1x", "2023-02-15", "2023.12.01"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(schedule.enterLunarDate(text, false));
    EXPECT_EQ(schedule.chosenDay(), "2023.04.05");
    EXPECT_EQ(schedule.lunarDate(), "2023.02.15");
    // The cursor is checked as well as the chosen day, because a lookup past the last key would
    // otherwise leave it at the end of the table.
    EXPECT_EQ(ws.cursor("calendar").text("ymd"), "2023.04.05");
  }
  ASSERT_TRUE(schedule.setDay("2030.01.01"));
  EXPECT_FALSE(schedule.setLeap(true));  // no lunar date to move from
  EXPECT_EQ(schedule.chosenDay(), "2030.01.01");
}

TEST_F(ScheduleTest, MemoListStartsAtTheFirstMemoOnOrAfterTheDay) {
  // Replaces the empty memo table of SetUp, so it has to run before openOn opens the tables.
  dir.makeTable("mpjt", {{{"ymd", "2023.04.03"}, {"pname", "논_2023_001"}},
                         {{"ymd", "2023.04.07"}, {"pname", "논_2023_001"}, {"process1", "모내기"}},
                         {{"ymd", "2023.04.07"}, {"pname", "논_2023_001"}, {"process1", "거름"}}});
  openOn("2023.04.05");
  store::Cursor& memos = ws.cursor("mpjt");
  // Two memos share 04.07, and the list starts at the one stored last, so its order within a day
  // is not the record order.
  EXPECT_EQ(memos.trimmed("process1"), "거름");
  EXPECT_EQ(schedule.currentRows().memo, 3u);
  ASSERT_TRUE(schedule.setDay("2023.04.08"));
  EXPECT_TRUE(memos.eof());
  EXPECT_EQ(schedule.currentRows().memo, 0u);
}

TEST_F(ScheduleTest, OpeningReadsAndClosingSavesThePositionRecord) {
  // With no saved record there is no position to return, and the caller gets nullopt.
  EXPECT_EQ(schedule.open(), std::nullopt);
  for (const char* alias : {"calendar", "memorial", "diary", "mdiary", "diary1", "diary2", "customer", "mpjt", "aconfig"})
    EXPECT_TRUE(ws.isOpen(alias)) << alias;
  EXPECT_STRCASEEQ(ws.cursor("customer").order().c_str(), "ctc4");
  EXPECT_STRCASEEQ(ws.cursor("diary2").order().c_str(), "mdiary");
  schedule.close(120, 45);
  // Closing drops the two extra diary aliases, while the settings table stays open for the lookups
  // below.
  EXPECT_FALSE(ws.isOpen("diary1"));
  EXPECT_FALSE(ws.isOpen("diary2"));
  ASSERT_TRUE(findConfig(ws, "y", "tester", "oscd"));
  // The numbers are stored right-aligned in four characters, and trimmed() leaves the leading
  // blanks.
  EXPECT_EQ(ws.cursor("aconfig").trimmed("itemdct"), " 120");
  EXPECT_EQ(ws.cursor("aconfig").trimmed("itemid"), "  45");

  EXPECT_EQ(schedule.open(), (std::pair{120, 45}));
  EXPECT_TRUE(ws.isOpen("diary1"));
  schedule.close(7, 8);
  EXPECT_EQ(windowPosition(ws, "y", "tester", "oscd"), (std::pair{7, 8}));
  // The second close overwrote the record of the first, so there is still one row for this user
  // and window.
  EXPECT_EQ(dir.rowsOf(schemaTable("aconfig").path(dir.path())).size(), 1u);
}

TEST_F(ScheduleTest, ChoiceListsGetTheirDefaultsWrittenWhenMissingOrEmpty) {
  std::filesystem::path ini = dir / "diary/diary.ini";
  {
    // Three states in one file: Weather is missing, Wind is empty, and Sight has a last piece
    // without its semicolon. The inner block closes the stream, so the text is on disk before it
    // is read.
    std::ofstream f(ini);
    f << "[Diary]\nWind=\nSight=황사;안개;연무\n";
  }
  WeatherChoices lists = loadWeatherChoices(dir.session);
  EXPECT_EQ(lists.weather, (std::vector<std::string>{"맑음", "흐림", "개임", "비", "눈"}));
  EXPECT_EQ(lists.wind, (std::vector<std::string>{"동", "서", "남", "북", "남동", "남서", "북동", "북서"}));
  EXPECT_EQ(lists.sight, (std::vector<std::string>{"황사", "안개"}));  // the piece without ";" is dropped
  IniFile file(ini);
  EXPECT_EQ(file.readString("Diary", "Weather", "", 200).text, "맑음;흐림;개임;비;눈;");
  EXPECT_EQ(file.readString("Diary", "Wind", "", 200).text, "동;서;남;북;남동;남서;북동;북서;");
  // A list with a value is left as it was written, even though its last piece is not offered.
  EXPECT_EQ(file.readString("Diary", "Sight", "", 200).text, "황사;안개;연무");
}

TEST_F(ScheduleTest, RenamingAContactAsksAndCancelRestoresBothNames) {
  openOn("2023.04.05");
  store::Cursor& contact = ws.cursor("customer");
  ASSERT_TRUE(contact.seek("AA00002"));

  // The old name comes padded as a table field holds it. Trailing blanks do not count as a change,
  // so no question is asked.
  EXPECT_EQ(schedule.renameContact("이영희              ", "이영희"), RenameOutcome::Unchanged);
  EXPECT_TRUE(asked.empty());

  contact.setText("ctname1", "이순희");  // what the bound name box wrote
  answer = false;
  EXPECT_EQ(schedule.renameContact("이영희              ", "이순희 "), RenameOutcome::Restored);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "명칭이영희을이순희로 변경합니다. | Zentavo");
  EXPECT_EQ(contact.trimmed("ctname1"), "이영희");
  // The short name was 영희 before, so cancelling writes the old full name into both fields.
  EXPECT_EQ(contact.trimmed("ctname2"), "이영희");

  answer = true;
  EXPECT_EQ(schedule.renameContact("이영희", "이순희"), RenameOutcome::Kept);
  // The record held the old name again after the cancel, so accepting writes the new name itself
  // and does not rely on the name box. The short name is left alone.
  EXPECT_EQ(contact.trimmed("ctname1"), "이순희");
  EXPECT_EQ(contact.trimmed("ctname2"), "이영희");
  EXPECT_EQ(asked.size(), 2u);
}

}  // namespace
}  // namespace zentavo::core
