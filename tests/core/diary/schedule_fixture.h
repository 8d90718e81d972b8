// A program directory for the schedule window's rules: a calendar of
// 2023.03.15 to 2023.05.25 around the leap second month of lunar 2023
// (ordinary month 2 from 02.20, 30 days; leap month 2 from 03.22, 29 days;
// month 3 from 04.20, 30 days; month 4 from 05.20), contacts, and empty diary
// tables, with a scripted question callback.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/diary/schedule.h"
#include "core/program_dir.h"
#include "store/date_text.h"

namespace zentavo::core {

using Row = std::vector<std::pair<std::string, std::string>>;

inline std::vector<Row> calendarRows() {
  struct Month {
    const char* start;
    int month;
    bool leap;
  };
  const Month months[] = {{"2023.02.20", 2, false}, {"2023.03.22", 2, true}, {"2023.04.20", 3, false},
                          {"2023.05.20", 4, false}};
  std::vector<Row> rows;
  for (std::string d = "2023.03.15"; d <= "2023.05.25"; d = store::addDays(d, 1)) {
    const Month* m = &months[0];
    for (const Month& candidate : months)
      if (d >= candidate.start) m = &candidate;
    int lunarDay = *store::daysBetween(m->start, d) + 1;
    char lymd[32];
    std::snprintf(lymd, sizeof lymd, "2023.%02d.%02d", m->month % 100, lunarDay % 100);
    rows.push_back({{"ymd", d}, {"id", m->leap ? "1" : " "}, {"lymd", lymd}, {"sun1", "06:30"}, {"tide", "7물"}});
  }
  return rows;
}

class ScheduleTest : public testing::Test {
 protected:
  void SetUp() override {
    dir.makeTable("calendar", calendarRows());
    dir.makeTable("customer", {{{"ctcode4", "AA00001"}, {"ctname1", "김철수"}, {"ctname2", "철수"}},
                               {{"ctcode4", "AA00002"}, {"ctname1", "이영희"}, {"ctname2", "영희"}}});
    for (const char* t : {"diary", "memorial", "mpjt", "aconfig"}) dir.makeTable(t);
    dir.makeTable("mdiary", diaryRows());
  }

  // Rows of the year diary the lists are tested on; none by default.
  virtual std::vector<Row> diaryRows() { return {}; }

  void openOn(const std::string& day) {
    schedule.open();
    ASSERT_TRUE(schedule.setDay(day));
  }

  int count(const char* alias) {
    int n = 0;
    store::Cursor& c = ws.cursor(alias);
    for (c.goTop(); !c.eof(); c.skip()) ++n;
    return n;
  }

  test::ProgramDir dir;
  store::Workspace ws;
  std::vector<std::string> asked;
  bool answer = false;
  Schedule schedule{ws, dir.session, [this](const std::string& text, const std::string& title) {
                      asked.push_back(text + " | " + title);
                      return answer;
                    }};
};

}  // namespace zentavo::core
