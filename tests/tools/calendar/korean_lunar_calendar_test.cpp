// The Korean lunar calendar against published dates: holidays, leap months, the
// days where Korea and China differ, the pre-1912 day boundary; and the new
// moons and solar terms behind it against published instants.
#include "calendar/korean_lunar_calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "calendar/delta_t.h"
#include "store/date_text.h"

namespace zentavo::calendar {
namespace {

long jdnOf(const std::string& date) {
  const auto d = store::parseDate(date);
  EXPECT_TRUE(d.has_value()) << date;
  return static_cast<long>(store::julianDay(*d));
}

std::string lunarText(const LunarDate& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d.%02d.%02d%s", d.year, d.month, d.day, d.leap ? " leap" : "");
  return buf;
}

class KoreanLunarCalendarTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_calendar = std::make_unique<KoreanLunarCalendar>(1900, 2100); }
  static void TearDownTestSuite() { s_calendar.reset(); }

  static std::string lunarOf(const std::string& solar) {
    const auto d = s_calendar->lunarDate(jdnOf(solar));
    return d ? lunarText(*d) : "none";
  }

  static std::unique_ptr<KoreanLunarCalendar> s_calendar;
};

std::unique_ptr<KoreanLunarCalendar> KoreanLunarCalendarTest::s_calendar;

struct Day {
  const char* solar;
  const char* lunar;
};

TEST_F(KoreanLunarCalendarTest, PublishedHolidaysAndKoreaChinaDifferences) {
  // 설날 (1.1) and 추석 (8.15) as the Korean almanac prints them, and the day
  // before wherever China has the holiday one day earlier (a new moon between
  // 00:00 and 01:00 KST, 1916 to 2040).
  const Day days[] = {
      {"2020.01.25", "2020.01.01"}, {"2021.02.12", "2021.01.01"}, {"2022.02.01", "2022.01.01"},
      {"2023.01.22", "2023.01.01"}, {"2024.02.10", "2024.01.01"}, {"2025.01.29", "2025.01.01"},
      {"2026.02.17", "2026.01.01"}, {"2020.10.01", "2020.08.15"}, {"2021.09.21", "2021.08.15"},
      {"2022.09.10", "2022.08.15"}, {"2023.09.29", "2023.08.15"}, {"2024.09.17", "2024.08.15"},
      {"2025.10.06", "2025.08.15"}, {"2026.09.25", "2026.08.15"},
      {"1916.02.03", "1915.12.30"}, {"1916.02.04", "1916.01.01"}, {"1944.01.25", "1943.12.30"},
      {"1944.01.26", "1944.01.01"}, {"1997.02.07", "1996.12.30"}, {"1997.02.08", "1997.01.01"},
      {"2027.02.06", "2026.12.30"}, {"2027.02.07", "2027.01.01"}, {"2028.01.26", "2027.12.30"},
      {"2028.01.27", "2028.01.01"}, {"1942.09.24", "1942.08.14"}, {"1942.09.25", "1942.08.15"},
      {"2040.09.20", "2040.08.14"}, {"2040.09.21", "2040.08.15"},
      // 2026: the new moon at 00:50 KST starts month 9 on 10-11 (China: 10-10),
      // so month 8 has 30 days.
      {"2026.10.10", "2026.08.30"}, {"2026.10.11", "2026.09.01"},
  };
  for (const Day& d : days) EXPECT_EQ(lunarOf(d.solar), d.lunar) << d.solar;
}

TEST_F(KoreanLunarCalendarTest, LeapMonthsOfThePublishedList1900To2050) {
  const std::map<int, int> published = {
      {1900, 8}, {1903, 5}, {1906, 4}, {1909, 2}, {1911, 6}, {1914, 5}, {1917, 2}, {1919, 7}, {1922, 5},
      {1925, 4}, {1928, 2}, {1930, 6}, {1933, 5}, {1936, 3}, {1938, 7}, {1941, 6}, {1944, 4}, {1947, 2},
      {1949, 7}, {1952, 5}, {1955, 3}, {1957, 8}, {1960, 6}, {1963, 4}, {1966, 3}, {1968, 7}, {1971, 5},
      {1974, 4}, {1976, 8}, {1979, 6}, {1982, 4}, {1984, 10}, {1987, 6}, {1990, 5}, {1993, 3}, {1995, 8},
      {1998, 5}, {2001, 4}, {2004, 2}, {2006, 7}, {2009, 5}, {2012, 3}, {2014, 9}, {2017, 5}, {2020, 4},
      {2023, 2}, {2025, 6}, {2028, 5}, {2031, 3}, {2033, 11}, {2036, 6}, {2039, 5}, {2042, 2}, {2044, 7},
      {2047, 5}, {2050, 3}};
  std::map<int, int> computed;
  for (const LunarMonth& m : s_calendar->months()) {
    if (m.leap && m.year >= 1900 && m.year <= 2050) {
      EXPECT_FALSE(computed.count(m.year)) << "two leap months in " << m.year;
      computed[m.year] = m.month;
    }
  }
  EXPECT_EQ(computed, published);
}

TEST_F(KoreanLunarCalendarTest, FirstDaysOfLeapMonths) {
  const Day days[] = {
      {"1914.06.24", "1914.05.01 leap"},  // China starts this leap month on another day
      {"1919.08.26", "1919.07.01 leap"}, {"1925.05.23", "1925.04.01 leap"},
      {"1984.11.23", "1984.10.01 leap"},
      {"2001.05.23", "2001.04.01 leap"},
      {"2012.05.20", "2012.03.30 leap"},  // Korea leap 3, China leap 4: new moon 00:02 KST
      {"2012.05.21", "2012.04.01"},
      {"2017.06.23", "2017.05.29"}, {"2017.06.24", "2017.05.01 leap"},  // China: leap 6
      {"2033.12.21", "2033.11.30"}, {"2033.12.22", "2033.11.01 leap"},  // the "2033 problem"
  };
  for (const Day& d : days) EXPECT_EQ(lunarOf(d.solar), d.lunar) << d.solar;
}

TEST_F(KoreanLunarCalendarTest, BeforeNineteenTwelveDaysEndAtMidnightOfUtcPlusEight) {
  // Months of the official table whose first day moves when the day boundary of
  // the Seoul meridian (+8:28 or +8:30) is used instead of +8.
  const Day days[] = {
      {"1904.01.17", "1903.12.01"}, {"1904.11.07", "1904.10.01"}, {"1905.05.04", "1905.04.01"},
      {"1908.04.01", "1908.03.01"}, {"1908.04.30", "1908.04.01"}, {"1908.05.30", "1908.05.01"},
      {"1911.12.20", "1911.11.01"},
  };
  for (const Day& d : days) EXPECT_EQ(lunarOf(d.solar), d.lunar) << d.solar;
}

TEST_F(KoreanLunarCalendarTest, MonthsAreContiguousAndNumberedInOrder) {
  const auto& months = s_calendar->months();
  ASSERT_FALSE(months.empty());
  EXPECT_LE(months.front().firstDay, jdnOf("1900.01.01"));
  EXPECT_GE(months.back().firstDay + months.back().length, jdnOf("2100.12.31"));
  std::map<int, int> monthsPerYear;
  for (std::size_t i = 0; i < months.size(); ++i) {
    const LunarMonth& m = months[i];
    ASSERT_TRUE(m.length == 29 || m.length == 30) << m.firstDay;
    ++monthsPerYear[m.year];
    if (i == 0) continue;
    const LunarMonth& prev = months[i - 1];
    ASSERT_EQ(prev.firstDay + prev.length, m.firstDay);
    if (m.leap) {
      EXPECT_EQ(m.month, prev.month);
      EXPECT_FALSE(prev.leap);
    } else {
      EXPECT_EQ(m.month, prev.month % 12 + 1);
      EXPECT_EQ(m.year, prev.year + (m.month == 1 ? 1 : 0));
    }
  }
  for (const auto& [year, count] : monthsPerYear) {
    if (year > 1900 && year < 2100) {
      EXPECT_TRUE(count == 12 || count == 13) << year;
    }
  }
  EXPECT_FALSE(s_calendar->lunarDate(jdnOf("1899.01.01")).has_value());
}

// Prints a UT instant as KST "yyyy.mm.dd HH:MM", rounded to the minute.
std::string kstMinute(double jdUt) {
  const double minutes = std::floor((jdUt + 0.5 + 9.0 / 24.0) * 1440.0 + 0.5);
  const auto day = static_cast<std::int64_t>(std::floor(minutes / 1440.0));
  const int m = static_cast<int>(minutes - static_cast<double>(day) * 1440.0);
  char buf[16];
  std::snprintf(buf, sizeof buf, " %02d:%02d", m / 60, m % 60);
  return store::formatDate(store::fromJulianDay(day)) + buf;
}

TEST(LunarAstronomy, NewMoonsAndSolarTermsMatchPublishedInstants) {
  // Meeus, Astronomical Algorithms, example 49.a: the new moon of 1977 February 18
  // falls at 3h37m40s dynamical time by the full ELP-2000/82.
  const double newMoon = ttFromUt(newMoonNear(2443192.6));
  EXPECT_NEAR(newMoon, 2443192.6511574, 5.0 / 86400.0);
  // KASI's equinoxes and solstices of 2024 (KST, to the minute).
  EXPECT_EQ(kstMinute(solarLongitudeTime(0, 2460390)), "2024.03.20 12:06");
  EXPECT_EQ(kstMinute(solarLongitudeTime(90, 2460482)), "2024.06.21 05:51");
  EXPECT_EQ(kstMinute(solarLongitudeTime(180, 2460576)), "2024.09.22 21:44");
  EXPECT_EQ(kstMinute(solarLongitudeTime(270, 2460666)), "2024.12.21 18:21");
  // The new moons that decide 2012 (leap 3) and 2026 (month 9 on 10-11).
  EXPECT_EQ(kstMinute(newMoonNear(2456098.0)), "2012.06.20 00:02");
  EXPECT_EQ(kstMinute(newMoonNear(2461324.0)), "2026.10.11 00:50");
}

TEST(DeltaT, FollowsMeasuredValues) {
  // ΔT measured (IERS): 1900 −2.7 s, 1950 29.1 s, 2000 63.8 s, 2020 69.4 s.
  EXPECT_NEAR(deltaTSeconds(1900.0), -2.7, 0.5);
  EXPECT_NEAR(deltaTSeconds(1950.0), 29.1, 0.5);
  EXPECT_NEAR(deltaTSeconds(2000.0), 63.8, 0.5);
  EXPECT_NEAR(deltaTSeconds(2020.0), 69.4, 0.5);
  // Continuous where the pieces meet.
  for (double y : {1920.0, 1941.0, 1961.0, 1986.0, 2005.0, 2025.0}) {
    EXPECT_NEAR(deltaTSeconds(y - 1e-6), deltaTSeconds(y + 1e-6), 0.6) << y;
  }
}

}  // namespace
}  // namespace zentavo::calendar
