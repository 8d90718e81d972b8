// Dates as the system keeps them: the 10-character text yyyy.mm.dd, with the empty
// date "    .  .  ". One small set of helpers serves every layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zentavo::store {

inline constexpr std::string_view kEmptyDate = "    .  .  ";

struct Ymd {
  int year = 0, month = 0, day = 0;
  friend bool operator==(const Ymd&, const Ymd&) = default;
};

// A blank text or the empty date: no date.
bool isEmptyDate(std::string_view text);
// yyyy.mm.dd naming a real calendar day (Gregorian, years 1 to 9999).
std::optional<Ymd> parseDate(std::string_view text);
bool isValidDate(std::string_view text);
std::string formatDate(const Ymd& d);
int daysInMonth(int year, int month);
bool isLeapYear(int year);

// Julian Day Number of a Gregorian date (noon-based JDN, as xBase stores it).
std::int64_t julianDay(const Ymd& d);
Ymd fromJulianDay(std::int64_t jdn);

// Adds days to a valid date; an empty or invalid date stays as it was.
std::string addDays(std::string_view date, int days);
// Days from a to b (b - a); nullopt when either is not a valid date.
std::optional<int> daysBetween(std::string_view a, std::string_view b);
// 1 = Sunday ... 7 = Saturday, as xBase DOW(); nullopt for an invalid date.
std::optional<int> weekday(std::string_view date);
// Today's date in local time.
std::string today();

}  // namespace zentavo::store
