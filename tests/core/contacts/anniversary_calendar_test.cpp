/*
 * Checks the dated events made from the anniversary table against two outside measures: the rows
 * mdiary() writes from the same tables, and libical's reading of the exported file. The fixture
 * builds a fresh program directory for each test. diaryDates() writes into that directory's
 * `mdiary` table, so a check that the table is empty has to come before it.
 */
#include "core/contacts/anniversary_calendar.h"

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "core/schema/schema.h"
#include "core/diary/mdiary.h"
#include "core/program_dir.h"

namespace zentavo::core {
namespace {

namespace fs = std::filesystem;

// A program directory with the delivered calendar and a few anniversaries: a
// yearly one on the 15th of the leap fourth lunar month (2020 has that month),
// the lunar new year, and two on one solar day.
class AnniversaryCalendar : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    fs::path built = fs::path(ZENTAVO_PROGRAM_DIR) / "calendara.dbf";
    ASSERT_TRUE(fs::exists(built)) << built;
  }
  void SetUp() override {
    fs::path calendar = schemaTable("calendar").path(dir.path());
    fs::copy_file(fs::path(ZENTAVO_PROGRAM_DIR) / "calendara.dbf", calendar);
    {
      // The copied file gets its tags here. The block ends the exclusive hold before a later step
      // opens the calendar again.
      auto t = store::Table::open(calendar, store::OpenMode::Exclusive);
      for (const store::TagDef& tag : schemaTable("calendar").tags) t->createTag(tag);
    }
    dir.makeTable("customer", {{{"ctcode4", "AA00001"}, {"ctname1", "김철수"}}});
    // `id1` tells the kinds apart: "2" is a day of a leap lunar month, "1" a day of an ordinary
    // lunar month, and a row without it keeps its solar month and day.
    dir.makeTable("memorial", {{{"ctcode4", "AA00001"}, {"mm", "04"}, {"dd", "15"}, {"item", "생신"}, {"note", "윤사월 보름"},
                                {"id1", "2"}, {"id2", "1"}},
                               {{"mm", "01"}, {"dd", "01"}, {"item", "설날"}, {"id1", "1"}, {"id2", "1"}},
                               {{"mm", "03"}, {"dd", "01"}, {"item", "삼일절"}, {"id2", "1"}},
                               {{"ctcode4", "AA00001"}, {"mm", "03"}, {"dd", "01"}, {"item", "계약일"}, {"id2", "1"}}});
    dir.makeTable("mdiary");
  }

  // The dates of an anniversary in the program's own year diary, expanded year by year.
  std::vector<std::string> diaryDates(const std::string& item, int from, int to) {
    store::Workspace ws;
    for (const char* t : {"memorial", "calendar", "customer", "mdiary"}) ws.use(schemaTable(t).path(dir.path()), t);
    // The years gather in one table, which is then read once in the order of its tag; both ends of
    // the range count.
    for (int y = from; y <= to; ++y) mdiary(ws, std::to_string(y));
    store::Cursor& rows = ws.cursor("mdiary");
    rows.setOrder("mdiary");
    std::vector<std::string> out;
    for (rows.goTop(); !rows.eof(); rows.skip())
      if (rows.trimmed("item") == item) out.push_back(rows.text("ymd"));
    return out;
  }

  // Looks a lunar date up by a plain scan, and gives an empty string when no row fits. The leap
  // flag is needed because 2020 has 04.15 twice, once in the ordinary fourth month and once in the
  // leap one.
  std::string solarOfLunar(const std::string& lymd, const char* leap) {
    store::Workspace ws;
    store::Cursor& c = ws.use(schemaTable("calendar").path(dir.path()), "calendar");
    for (c.goTop(); !c.eof(); c.skip())
      if (c.text("lymd") == lymd && c.text("id") == leap) return c.text("ymd");
    return {};
  }

  test::ProgramDir dir;
};

TEST_F(AnniversaryCalendar, ALeapMonthAnniversaryFallsOnTheDiarysDates) {
  std::vector<AnniversaryEvent> events = anniversaryEvents(dir.path(), 2020, 2029);
  // Has to stand before the first diaryDates() call, which fills this very table.
  EXPECT_TRUE(dir.rowsOf(schemaTable("mdiary").path(dir.path())).empty());  // the program's own diary is not touched
  std::vector<std::string> dates;
  for (const AnniversaryEvent& e : events)
    if (e.summary == "생신 - 김철수") {
      dates.push_back(e.date);
      EXPECT_EQ(e.description, "윤사월 보름");
    }
  EXPECT_EQ(dates, diaryDates("생신", 2020, 2029));
  ASSERT_FALSE(dates.empty());
  EXPECT_EQ(dates.front(), solarOfLunar("2020.04.15", "1"));  // the leap month itself
  std::vector<std::string> newYear;
  for (const AnniversaryEvent& e : events)
    if (e.summary == "설날") newYear.push_back(e.date);
  // One new year for each year from 2020 to 2029, both included.
  EXPECT_EQ(newYear.size(), 10u);
  EXPECT_EQ(newYear, diaryDates("설날", 2020, 2029));
}

TEST_F(AnniversaryCalendar, UidsAreStableAndNeverShared) {
  std::vector<AnniversaryEvent> first = anniversaryEvents(dir.path(), 2024, 2026);
  std::vector<AnniversaryEvent> again = anniversaryEvents(dir.path(), 2024, 2026);
  // The loop below indexes both lists with one counter, so a difference in length must stop the
  // test here.
  ASSERT_EQ(first.size(), again.size());
  std::set<std::string> uids;
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].uid, again[i].uid);
    uids.insert(first[i].uid);
  }
  // A set drops duplicates, so equal sizes mean that no two events share a uid.
  EXPECT_EQ(uids.size(), first.size());
  int onFirstOfMarch2025 = 0;
  for (const AnniversaryEvent& e : first) onFirstOfMarch2025 += e.date == "2025.03.01";
  // The holiday and the contract day both fall on 03.01; that they stay two events shows the uid
  // is not made from the date alone.
  EXPECT_EQ(onFirstOfMarch2025, 2);
}

TEST_F(AnniversaryCalendar, TheExportedFilePassesLibicalsParser) {
  fs::path file = dir.path() / "out.ics";
  std::string command = std::string(ZENTAVO_PROGRAM_DIR) + "/zentavo-db ics export " + file.string() +
                        " --from 2020 --to 2029 --dir " + dir.path().string() + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // Binary mode keeps the CR LF pairs as they were written, for the check below.
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  // `at` is the start of a line and `end` its CR, so end + 2 is the start of the next. The 75 is
  // counted in bytes without the line break, and a lone LF inside a line fails too.
  for (std::size_t at = 0, end; at < text.size(); at = end + 2) {
    end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    EXPECT_LE(end - at, 75u);
    EXPECT_EQ(text.substr(at, end - at).find('\n'), std::string::npos);
  }
  // The parsed tree belongs to the test until icalcomponent_free() below.
  icalcomponent* calendar = icalparser_parse_string(text.c_str());
  ASSERT_NE(calendar, nullptr);
  std::vector<std::string> starts;
  for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
       e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
    icaltimetype start = icalcomponent_get_dtstart(e);
    EXPECT_TRUE(start.is_date);
    // An all-day event ends, exclusively, on the next day.
    icalproperty* dtend = icalcomponent_get_first_property(e, ICAL_DTEND_PROPERTY);
    if (!dtend) {
      ADD_FAILURE() << "no DTEND";
      // Going on, instead of an ASSERT, still checks the other events and reaches the call that
      // frees the tree.
      continue;
    }
    icaltimetype end = icalproperty_get_dtend(dtend);
    icaltimetype next = start;
    // The adjustment carries over month and year ends: one day after 2020-12-31 is 2021-01-01.
    icaltime_adjust(&next, 1, 0, 0, 0);
    EXPECT_TRUE(end.is_date);
    EXPECT_EQ(icaltime_compare_date_only(end, next), 0)
        << icaltime_as_ical_string(start) << " ends " << icaltime_as_ical_string(end);
    char day[16];
    // Written in the diary's own form, such as 2025.03.01, so that the two lists compare as text.
    std::snprintf(day, sizeof day, "%04d.%02d.%02d", start.year, start.month, start.day);
    if (std::string(icalcomponent_get_summary(e)) == "생신 - 김철수") starts.push_back(day);
  }
  icalcomponent_free(calendar);
  EXPECT_EQ(starts, diaryDates("생신", 2020, 2029));
}

}  // namespace
}  // namespace zentavo::core
