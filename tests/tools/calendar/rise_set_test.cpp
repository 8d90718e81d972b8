// Sunrise, sunset, moonrise and moonset in Seoul against the times KASI published
// (sea level, upper limb, KST, to the minute).
#include "calendar/rise_set.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "calendar/calendar_generator.h"
#include "store/date_text.h"

namespace zentavo::calendar {
namespace {

long jdnOf(const std::string& date) { return static_cast<long>(store::julianDay(*store::parseDate(date))); }

class SeoulRiseSet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_sky = std::make_unique<RiseSetCalculator>(Location{}, jdnOf("2016.01.01") - 2.0, jdnOf("2027.01.01") + 2.0);
  }
  static void TearDownTestSuite() { s_sky.reset(); }
  static std::string text(const std::optional<int>& minute) { return minute ? clockText(*minute) : "none"; }
  static std::unique_ptr<RiseSetCalculator> s_sky;
};

std::unique_ptr<RiseSetCalculator> SeoulRiseSet::s_sky;

struct Published {
  const char* date;
  bool moon;
  bool rise;
  const char* time;
};

TEST_F(SeoulRiseSet, MatchesPublishedTimes) {
  const Published cases[] = {
      // New year sunrises and year-end sunsets (KASI press releases).
      {"2017.01.01", false, true, "07:47"}, {"2016.12.31", false, false, "17:24"},
      {"2024.01.01", false, true, "07:47"}, {"2023.12.31", false, false, "17:23"},
      // 추석 full moons: moonrise that evening, moonset next morning.
      {"2019.09.13", true, true, "18:38"},  {"2023.09.29", true, true, "18:23"},
      {"2023.09.30", true, false, "07:02"}, {"2025.10.06", true, true, "17:32"},
      {"2025.10.07", true, false, "06:20"},
  };
  for (const Published& c : cases) {
    const DayEvents e = c.moon ? s_sky->moon(jdnOf(c.date), 9.0) : s_sky->sun(jdnOf(c.date), 9.0);
    EXPECT_EQ(text(c.rise ? e.rise : e.set), c.time) << c.date << (c.moon ? " moon" : " sun");
  }
}

TEST_F(SeoulRiseSet, YearOfTwentyTwentySix) {
  // Sunrise runs from 05:10 to 07:47 and sunset from 17:13 to 19:57; the Moon
  // misses a rise on 13 days and a set on 12.
  int earliestRise = 1440, latestRise = 0, earliestSet = 1440, latestSet = 0;
  int noMoonrise = 0, noMoonset = 0;
  for (long d = jdnOf("2026.01.01"); d <= jdnOf("2026.12.31"); ++d) {
    const DayEvents sun = s_sky->sun(d, 9.0);
    ASSERT_TRUE(sun.rise && sun.set);
    earliestRise = std::min(earliestRise, *sun.rise);
    latestRise = std::max(latestRise, *sun.rise);
    earliestSet = std::min(earliestSet, *sun.set);
    latestSet = std::max(latestSet, *sun.set);
    const DayEvents moon = s_sky->moon(d, 9.0);
    noMoonrise += moon.rise ? 0 : 1;
    noMoonset += moon.set ? 0 : 1;
  }
  EXPECT_EQ(clockText(earliestRise), "05:10");
  EXPECT_EQ(clockText(latestRise), "07:47");
  EXPECT_EQ(clockText(earliestSet), "17:13");
  EXPECT_EQ(clockText(latestSet), "19:57");
  EXPECT_EQ(noMoonrise, 13);
  EXPECT_EQ(noMoonset, 12);
}

TEST_F(SeoulRiseSet, LimbAltitudeCrossesZeroAtTheReportedMinute) {
  // The solver's minute is the rounded crossing: half a minute either side the
  // limb is on opposite sides of the horizon.
  const long day = jdnOf("2026.03.20");
  const DayEvents e = s_sky->sun(day, 9.0);
  ASSERT_TRUE(e.rise);
  const double midnight = static_cast<double>(day) - 0.5 - 9.0 / 24.0;
  EXPECT_LT(s_sky->sunLimbAltitude(midnight + (*e.rise - 0.5) / 1440.0), 0.0);
  EXPECT_GT(s_sky->sunLimbAltitude(midnight + (*e.rise + 0.5) / 1440.0), 0.0);
}

}  // namespace
}  // namespace zentavo::calendar
