/*
 * Builds the lunar key text and moves the calendar cursor by solar or lunar date, selecting the
 * matching order before each seek.
 */
#include "core/diary/calendar_lookup.h"

#include <cstdio>

namespace zentavo::core {

std::string lunarKey(int year, int month, bool leap, int day) {
  char buf[32];
  // The remainders keep each number within its column, so an ordinary fourth month, day 5 of 2001
  // gives "2001.04 05".
  std::snprintf(buf, sizeof buf, "%04d.%02d%c%02d", year % 10000, month % 100, leap ? '1' : ' ', day % 100);
  return buf;
}

bool findSolarDay(store::Cursor& calendar, std::string_view ymd) {
  calendar.setOrder("solar");
  // Text that is not ten characters long cannot be a full date, so it counts as absent without a
  // seek.
  if (ymd.size() != 10) {
    calendar.go(0);
    return false;
  }
  return calendar.seekKey(std::string(ymd));
}

bool findLunarDay(store::Cursor& calendar, int year, int month, bool leap, int day, bool near) {
  calendar.setOrder("lunar");
  return calendar.seekKey(lunarKey(year, month, leap, day), near);
}

}  // namespace zentavo::core
