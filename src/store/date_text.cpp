/*
 * Checks, formats and calculates with dates held as ten-character text. Functions that calculate
 * from text first pass it through parseDate, then turn it into a Julian Day Number, so that adding
 * days or finding a difference is plain integer arithmetic. addDays returns to text through
 * fromJulianDay and formatDate.
 */
#include "store/date_text.h"

#include <cstdio>
#include <ctime>

namespace zentavo::store {

bool isEmptyDate(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '.') return false;
  return true;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<Ymd> parseDate(std::string_view t) {
  if (t.size() != 10 || t[4] != '.' || t[7] != '.') return std::nullopt;
  auto digits = [&](std::size_t from, std::size_t n) -> int {
    int v = 0;
    for (std::size_t i = from; i < from + n; ++i) {
      // The -1 fails the lower bounds tested below, so a bad character rejects the whole date.
      if (t[i] < '0' || t[i] > '9') return -1;
      v = v * 10 + (t[i] - '0');
    }
    return v;
  };
  Ymd d{digits(0, 4), digits(5, 2), digits(8, 2)};
  if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysInMonth(d.year, d.month)) return std::nullopt;
  return d;
}

bool isValidDate(std::string_view text) { return parseDate(text).has_value(); }

std::string formatDate(const Ymd& d) {
  char buf[16];
  // The remainders hold each part to its width: year 12345 prints as 2345.
  std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", d.year % 10000, d.month % 100, d.day % 100);
  return buf;
}

std::int64_t julianDay(const Ymd& d) {
  // Fliegel and Van Flandern's conversion for the proleptic Gregorian calendar.
  std::int64_t a = (14 - d.month) / 12;
  // January and February count as months 10 and 11 of the year before, which puts the leap day
  // last: 2024.02.10 gives y = 6823 and m = 11.
  std::int64_t y = d.year + 4800 - a;
  std::int64_t m = d.month + 12 * a - 3;
  // (153 * m + 2) / 5 is the number of days before month m, counted from March: m = 1 gives 31.
  return d.day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

Ymd fromJulianDay(std::int64_t jdn) {
  std::int64_t a = jdn + 32044;
  std::int64_t b = (4 * a + 3) / 146097;
  std::int64_t c = a - 146097 * b / 4;
  std::int64_t d = (4 * c + 3) / 1461;
  std::int64_t e = c - 1461 * d / 4;
  std::int64_t m = (5 * e + 2) / 153;
  Ymd r;
  r.day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  // Undoes the March count: m = 10 becomes month 1, and m / 10 adds the year back below.
  r.month = static_cast<int>(m + 3 - 12 * (m / 10));
  r.year = static_cast<int>(100 * b + d - 4800 + m / 10);
  return r;
}

std::string addDays(std::string_view date, int days) {
  auto d = parseDate(date);
  if (!d) return std::string(date);
  Ymd r = fromJulianDay(julianDay(*d) + days);
  // A result outside the four-digit years leaves the date as given: 9999.12.31 plus 1 stays.
  if (r.year < 1 || r.year > 9999) return std::string(date);
  return formatDate(r);
}

std::optional<int> daysBetween(std::string_view a, std::string_view b) {
  auto da = parseDate(a), db = parseDate(b);
  if (!da || !db) return std::nullopt;
  return static_cast<int>(julianDay(*db) - julianDay(*da));
}

std::optional<int> weekday(std::string_view date) {
  auto d = parseDate(date);
  if (!d) return std::nullopt;
  // JDN 0 was a Monday; DOW counts Sunday as 1.
  return static_cast<int>((julianDay(*d) + 1) % 7) + 1;
}

std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0.
  return formatDate(Ymd{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday});
}

}  // namespace zentavo::store
