// Korea's clocks since 1900: the offset of each period at its boundaries, and
// the printed sun times that follow the clock of the day.
#include "calendar/korea_time.h"

#include <gtest/gtest.h>

#include <string>

#include "calendar/calendar_generator.h"
#include "store/date_text.h"

namespace zentavo::calendar {
namespace {

// The UT instant of local midnight starting `date` on a clock of `offsetHours`.
double localMidnight(const std::string& date, double offsetHours) {
  return static_cast<double>(store::julianDay(*store::parseDate(date))) - 0.5 - offsetHours / 24.0;
}

struct Boundary {
  double (*offset)(double jdUt);
  const char* firstDay;  // the first day of the new period
  double before;         // hours; the change comes at midnight on this clock
  double after;
};

TEST(KoreaTime, OffsetsChangeAtMidnightStartingEachPeriod) {
  const double kSeoulMean = 8.0 + 27.0 / 60 + 52.0 / 3600;
  const Boundary cases[] = {
      // Printed clock times.
      {clockOffsetHours, "1908.04.01", kSeoulMean, 8.5},
      {clockOffsetHours, "1912.01.01", 8.5, 9.0},
      {clockOffsetHours, "1954.03.21", 9.0, 8.5},
      {clockOffsetHours, "1961.08.10", 8.5, 9.0},
      // The day boundary of the lunar tables, at +8 before 1912.
      {calendarOffsetHours, "1912.01.01", 8.0, 9.0},
      {calendarOffsetHours, "1954.03.21", 9.0, 8.5},
      {calendarOffsetHours, "1961.08.10", 8.5, 9.0},
  };
  const double kMinute = 1.0 / 1440;
  for (const Boundary& b : cases) {
    const double change = localMidnight(b.firstDay, b.before);
    EXPECT_DOUBLE_EQ(b.offset(change - kMinute), b.before) << b.firstDay;
    EXPECT_DOUBLE_EQ(b.offset(change + kMinute), b.after) << b.firstDay;
  }
  EXPECT_DOUBLE_EQ(calendarOffsetHours(localMidnight("1900.01.01", 8.0)), 8.0);
  EXPECT_DOUBLE_EQ(calendarOffsetHours(localMidnight("1958.06.21", 8.5)), 8.5);
  EXPECT_DOUBLE_EQ(clockOffsetHours(localMidnight("2026.01.01", 9.0)), 9.0);
}

std::vector<CalendarRow> year(int y) {
  GeneratorOptions options;
  options.firstYear = y;
  options.lastYear = y;
  return generateCalendar(options);
}

int minutes(const std::string& hhmm) { return std::stoi(hhmm.substr(0, 2)) * 60 + std::stoi(hhmm.substr(3)); }

const CalendarRow& day(const std::vector<CalendarRow>& rows, const std::string& ymd) {
  for (const CalendarRow& r : rows)
    if (r.ymd == ymd) return r;
  throw std::out_of_range(ymd);
}

TEST(KoreaTime, PrintedSunTimesFollowTheClockOfTheDay) {
  // On the first day of a period the sunrise moves by the change of clock on
  // top of its drift of a minute or so a day.
  struct Change {
    int year;
    const char* lastDay;
    const char* firstDay;
    int clockMinutes;
  };
  const Change changes[] = {
      {1912, "1911.12.31", "1912.01.01", 30},
      {1954, "1954.03.20", "1954.03.21", -30},
      {1961, "1961.08.09", "1961.08.10", 30},
  };
  for (const Change& c : changes) {
    const auto rows = year(c.year);
    const std::vector<CalendarRow> before = c.year == 1912 ? year(1911) : rows;
    const int jump = minutes(day(rows, c.firstDay).sun1) - minutes(day(before, c.lastDay).sun1);
    EXPECT_NEAR(jump, c.clockMinutes, 2) << c.firstDay;
  }
  // Seoul at the solstice of 1958, on the +8:30 clock (the solar position
  // algorithm of NOAA gives 04:41 and 19:26).
  const auto rows1958 = year(1958);
  const CalendarRow& solstice = day(rows1958, "1958.06.21");
  EXPECT_EQ(solstice.sun1, "04:41");
  EXPECT_EQ(solstice.sun2, "19:26");
}

}  // namespace
}  // namespace zentavo::calendar
