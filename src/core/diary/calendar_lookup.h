// Finding a day in the calendar table by its solar date (tag `solar`) or by its
// lunar date (tag `lunar`, whose key is the lunar year and month, the leap mark
// and the lunar day: "2001.04115" is the 15th of the leap fourth month of 2001).
#pragma once

#include <string>
#include <string_view>

#include "store/workspace.h"

namespace zentavo::core {

// "yyyy.mm" + (leap ? "1" : " ") + "dd".
std::string lunarKey(int year, int month, bool leap, int day);
// Positions the calendar cursor on the day; false (EOF) when the day is absent.
bool findSolarDay(store::Cursor& calendar, std::string_view ymd);
// Exact or near lookup of a lunar day; a near lookup lands on the next row in
// lunar key order (EOF past the last).
bool findLunarDay(store::Cursor& calendar, int year, int month, bool leap, int day, bool near = false);

}  // namespace zentavo::core
