// The expansion of repeating anniversaries into the year's diary.
#include "core/diary/mdiary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/diary/calendar_lookup.h"
#include "core/program_dir.h"
#include "store/date_text.h"
#include "store/fault_file_system.h"

namespace zentavo::core {
namespace {

using Row = std::vector<std::pair<std::string, std::string>>;

const std::pair<std::string, std::string> kFullMoons2023[] = {
    {"2023.01.06", "2022.12.15"}, {"2023.02.05", "2023.01.15"}, {"2023.05.04", "2023.03.15"},
    {"2023.06.03", "2023.04.15"}, {"2023.07.02", "2023.05.15"}, {"2023.08.01", "2023.06.15"},
    {"2023.08.30", "2023.07.15"}, {"2023.09.29", "2023.08.15"}, {"2023.10.29", "2023.09.15"},
    {"2023.11.27", "2023.10.15"}, {"2023.12.27", "2023.11.15"}, {"2024.01.25", "2023.12.15"},
};

class Expansion : public testing::Test {
 protected:
  void SetUp() override {
    // Every solar day of 2023 to 2025; lunar dates only where the tests need them.
    std::map<std::string, std::pair<std::string, std::string>> lunar = {
        {"2024.02.10", {"2024.01.01", " "}},  // lunar new year 2024
        {"2025.01.28", {"2024.12.29", " "}},  // late in lunar 2024, early in solar 2025
        {"2023.04.05", {"2023.02.15", "1"}},  // the leap second month of 2023
        {"2023.03.06", {"2023.02.15", " "}},  // the ordinary second month of 2023
        {"2024.03.24", {"2024.02.15", " "}},
    };
    // The 15th of every month of lunar 2023 (and of the last month of 2022).
    for (const auto& [solar, lunarDay] : kFullMoons2023) lunar.emplace(solar, std::pair{lunarDay, " "});
    std::vector<Row> days;
    for (std::string d = "2023.01.01"; d <= "2025.12.31"; d = store::addDays(d, 1)) {
      auto it = lunar.find(d);
      days.push_back(it == lunar.end() ? Row{{"ymd", d}} : Row{{"ymd", d}, {"lymd", it->second.first}, {"id", it->second.second}});
    }
    dir.makeTable("calendar", days);
    dir.makeTable("customer", {{{"ctcode4", "AA00001"}, {"ctname1", "김철수"}}});
    dir.makeTable("mdiary");
  }

  int expand(const std::vector<Row>& anniversaries, const std::string& year) {
    if (!ws.isOpen("memorial")) {
      dir.makeTable("memorial", anniversaries);
      for (const char* t : {"memorial", "mdiary", "calendar", "customer"}) ws.use(schemaTable(t).path(dir.path()), t);
    }
    return mdiary(ws, year);
  }

  std::vector<std::string> dates() {
    std::vector<std::string> out;
    store::Cursor& m = ws.cursor("mdiary");
    m.setOrder("mdiary");
    for (m.goTop(); !m.eof(); m.skip()) out.push_back(m.trimmed("ymd") + " " + m.trimmed("item") + " " + m.trimmed("ctname1"));
    return out;
  }

  test::ProgramDir dir;
  store::Workspace ws;
};

Row anniversary(const char* item, const char* mm, const char* dd, const char* id1, const char* id2, const char* code = "") {
  return {{"ctcode4", code}, {"yyyy", "2000"}, {"mm", mm}, {"dd", dd}, {"item", item}, {"note", "메모"}, {"id1", id1}, {"id2", id2}};
}

TEST_F(Expansion, SolarDatesCountOnlyWhereTheCalendarHasTheDay) {
  EXPECT_EQ(expand({anniversary("윤일", "02", "29", "", "1"), anniversary("말일", "00", "31", "", "2"),
                    anniversary("삼십일", "00", "30", "", "2"), anniversary("한번", "05", "05", "", "")},
                   "2023"),
            0 + 7 + 11);
  EXPECT_EQ(mdiary(ws, "2024"), 1 + 7 + 11);
  auto all = dates();
  EXPECT_NE(std::find(all.begin(), all.end(), "2024.02.29 윤일 "), all.end());
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& s) { return s.find("한번") != std::string::npos; }), 0);
  EXPECT_EQ(mdiary(ws, "2024"), 0);  // a second run adds nothing
  // Codes the editor does not write are never expanded.
  ws.cursor("memorial").appendBlank([](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("mm"), "06");
    t.setText(r, t.requireField("dd"), "01");
    t.setText(r, t.requireField("item"), "기타");
    t.setText(r, t.requireField("id1"), "0");
    t.setText(r, t.requireField("id2"), "1");
  });
  EXPECT_EQ(mdiary(ws, "2024"), 0);
  EXPECT_EQ(mdiary(ws, "2026"), 0);  // years the calendar does not cover yield nothing
}

TEST_F(Expansion, LunarDatesUseTheLunarYearAndLeapMonths) {
  expand({anniversary("설날", "01", "01", "1", "1"), anniversary("그믐", "12", "29", "1", "1"),
          anniversary("윤보름", "02", "15", "2", "1"), anniversary("윤매월", "00", "15", "2", "2"),
          anniversary("보름", "00", "15", "1", "2", "AA00001")},
         "2024");
  EXPECT_EQ(dates(), (std::vector<std::string>{"2024.02.10 설날 ", "2024.03.24 보름 김철수", "2025.01.28 그믐 "}));
  mdiary(ws, "2023");
  auto all = dates();
  EXPECT_NE(std::find(all.begin(), all.end(), "2023.04.05 윤보름 "), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), "2023.04.05 윤매월 "), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), "2023.03.06 보름 김철수"), all.end());
}

TEST_F(Expansion, MonthlyLunarCoversEveryMonthOfTheLunarYear) {
  // Lunar 2023 has a leap second month: the ordinary monthly anniversary comes
  // in each of the twelve numbered months, the last one in solar 2024; the
  // leap-month one only in the leap month.
  expand({anniversary("보름", "00", "15", "1", "2"), anniversary("윤보름", "00", "15", "2", "2")}, "2023");
  std::vector<std::string> ordinary, leap;
  for (const std::string& row : dates()) (row.find("윤보름") != std::string::npos ? leap : ordinary).push_back(row.substr(0, 10));
  EXPECT_EQ(ordinary, (std::vector<std::string>{"2023.02.05", "2023.03.06", "2023.05.04", "2023.06.03", "2023.07.02",
                                                "2023.08.01", "2023.08.30", "2023.09.29", "2023.10.29", "2023.11.27",
                                                "2023.12.27", "2024.01.25"}));
  EXPECT_EQ(leap, std::vector<std::string>{"2023.04.05"});
}

TEST_F(Expansion, ExistingAndDeletedOccurrencesFollowTheCaller) {
  expand({anniversary("생일", "07", "01", "", "1", "AA00001"), anniversary("생일", "07", "01", "", "1", "AA00001"),
          anniversary("창립", "07", "01", "", "1", "ZZ99999")},
         "2024");
  EXPECT_EQ(dates(), (std::vector<std::string>{"2024.07.01 생일 김철수", "2024.07.01 창립 "}));
  store::Cursor& m = ws.cursor("mdiary");
  m.goTop();
  m.markDeleted();
  ws.setDeletedHidden(false);  // the data set-up: a deleted occurrence keeps its place
  EXPECT_EQ(mdiary(ws, "2024"), 0);
  ws.setDeletedHidden(true);  // the anniversary editor: it comes back
  EXPECT_EQ(mdiary(ws, "2024"), 1);
}

// A year's expansion lands whole or not at all: a disk that fills up partway
// through leaves the diary without any of the year's rows once the store has
// undone the unfinished change.
TEST(ExpansionOnAFullDisk, LeavesNoneOfTheYearsRows) {
  static test::FaultFileSystem disk;  // outlives every file opened on it
  const auto run = [](std::int64_t budget, bool& failed) {
    test::ProgramDir dir;
    std::vector<Row> days;
    for (std::string d = "2023.01.01"; d <= "2023.12.31"; d = store::addDays(d, 1)) days.push_back(Row{{"ymd", d}});
    dir.makeTable("calendar", days);
    dir.makeTable("customer");
    dir.makeTable("mdiary");
    dir.makeTable("memorial", {anniversary("말일", "00", "31", "", "2"), anniversary("중순", "00", "15", "", "2")});
    failed = false;
    {
      store::FileSystem::Scoped inPlace(disk);
      store::Workspace ws;
      for (const char* t : {"memorial", "mdiary", "calendar", "customer"}) ws.use(schemaTable(t).path(dir.path()), t);
      disk.resetWritten();
      if (budget >= 0) disk.failWritesAfter(budget, ENOSPC);
      try {
        mdiary(ws, "2023");
      } catch (const std::exception&) {
        failed = true;
      }
      disk.heal();
    }
    const std::int64_t written = disk.written();
    // Opened again, the table is as the unfinished change found it.
    store::Workspace ws;
    store::Cursor& m = ws.use(schemaTable("mdiary").path(dir.path()), "mdiary");
    int rows = 0;
    for (m.goTop(); !m.eof(); m.skip()) ++rows;
    return std::pair{rows, written};
  };
  bool failed = false;
  const auto [all, whole] = run(-1, failed);
  ASSERT_FALSE(failed);
  ASSERT_EQ(all, 7 + 12);
  int tried = 0;
  for (std::int64_t budget = whole / 8; budget < whole; budget += whole / 8) {
    const int rows = run(budget, failed).first;
    if (!failed) continue;
    ++tried;
    EXPECT_EQ(rows, 0) << "the disk filled after " << budget << " of " << whole << " bytes";
  }
  EXPECT_GT(tried, 0);
}

TEST(CalendarLookup, LunarKeysAndNearLookups) {
  EXPECT_EQ(lunarKey(2001, 4, true, 15), "2001.04115");
  EXPECT_EQ(lunarKey(2001, 4, false, 15), "2001.04 15");
  test::ProgramDir dir;
  dir.makeTable("calendar", {{{"ymd", "2023.03.20"}, {"lymd", "2023.02.29"}, {"id", ""}},
                             {{"ymd", "2023.03.22"}, {"lymd", "2023.02.01"}, {"id", "1"}}});
  store::Workspace ws;
  store::Cursor& c = ws.use(schemaTable("calendar").path(dir.path()), "calendar");
  EXPECT_FALSE(findLunarDay(c, 2023, 2, false, 30));
  EXPECT_FALSE(findLunarDay(c, 2023, 2, false, 30, true));
  EXPECT_EQ(c.trimmed("ymd"), "2023.03.22");  // the next day in lunar key order: the leap month
  EXPECT_TRUE(findSolarDay(c, "2023.03.20"));
  EXPECT_FALSE(findSolarDay(c, "2023.03.21"));
  EXPECT_TRUE(c.eof());
}

}  // namespace
}  // namespace zentavo::core
