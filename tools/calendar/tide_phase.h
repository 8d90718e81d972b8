// The day's tide phase (물때) from its lunar day, on the 15-day cycle of numbered
// days, 조금 and 무시. The west-coast reckoning counts lunar day 1 as 일곱물 (the
// "7-물때" convention, the default); the south-coast one counts it as 여덟물.
//
// Short months: the name follows the lunar day alone, so day 29 of a 29-day month
// keeps its own name and the day after (day 1) starts the next cycle; the name of
// day 30 is skipped in that month.
#pragma once

#include <string_view>

namespace zentavo::calendar {

enum class TideConvention { West7 = 7, South8 = 8 };

// The phase number: 1..13 for 한물..열세물, 14 for 조금, 0 for 무시.
int tidePhaseNumber(int lunarDay, TideConvention convention);
// The phase name in Korean (UTF-8, at most three syllables). Throws
// std::out_of_range for a lunar day outside 1..30.
std::string_view tidePhaseName(int lunarDay, TideConvention convention);

}  // namespace zentavo::calendar
