// The Korean lunisolar calendar (음력), computed from the Sun and the Moon.
//
// A month begins on the civil day (at the offset of korea_time.h) that holds the
// new moon; the month holding the winter solstice is the 11th; when 13 months lie
// between two such months, the first of them without a principal solar term is the
// leap month and repeats the number of the month before it. The lunar year is the
// Gregorian year in which its first month begins.
#pragma once

#include <optional>
#include <vector>

namespace zentavo::calendar {

struct LunarDate {
  int year = 0;
  int month = 0;  // 1..12
  bool leap = false;
  int day = 0;  // 1..30
  friend bool operator==(const LunarDate&, const LunarDate&) = default;
};

struct LunarMonth {
  long firstDay = 0;  // Julian day number of day 1
  int length = 0;     // 29 or 30
  int year = 0;
  int month = 0;
  bool leap = false;
  double newMoonUt = 0;  // the instant that starts it
};

// Instant (UT Julian day) of the new moon nearest to jdUt.
double newMoonNear(double jdUt);
// Instant (UT Julian day) when the Sun's apparent longitude reaches lonDeg,
// searching from a guess within a few weeks of it.
double solarLongitudeTime(double lonDeg, double guessJdUt);

class KoreanLunarCalendar {
 public:
  // Builds the months that cover 1 January of firstYear to 31 December of lastYear.
  KoreanLunarCalendar(int firstYear, int lastYear);

  const std::vector<LunarMonth>& months() const { return m_months; }
  // Lunar date of a solar day given as a Julian day number; nullopt outside the range.
  std::optional<LunarDate> lunarDate(long jdn) const;
  // The month a solar day falls in, or nullptr outside the range.
  const LunarMonth* monthOf(long jdn) const;

 private:
  std::vector<LunarMonth> m_months;
};

}  // namespace zentavo::calendar
