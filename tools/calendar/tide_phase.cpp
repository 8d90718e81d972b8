/*
 * Turns a lunar day into its place in the 15-day tide cycle, and that number into a Korean name.
 */
#include "calendar/tide_phase.h"

#include <array>
#include <stdexcept>
#include <string>

namespace zentavo::calendar {

namespace {

constexpr std::array<std::string_view, 15> kNames = {
    "무시", "한물", "두물", "세물", "네물", "다섯물", "여섯물", "일곱물",
    "여덟물", "아홉물", "열물", "열한물", "열두물", "열세물", "조금"};

}  // namespace

int tidePhaseNumber(int lunarDay, TideConvention convention) {
  if (lunarDay < 1 || lunarDay > 30) {
    throw std::out_of_range("lunar day " + std::to_string(lunarDay) + " outside 1..30");
  }
  // West7 puts day 1 at (1 + 6) % 15 = 7; day 9 gives 15 % 15 = 0, so the cycle restarts at 무시.
  const int shift = convention == TideConvention::West7 ? 6 : 7;
  return (lunarDay + shift) % 15;
}

std::string_view tidePhaseName(int lunarDay, TideConvention convention) {
  return kNames[static_cast<std::size_t>(tidePhaseNumber(lunarDay, convention))];
}

}  // namespace zentavo::calendar
