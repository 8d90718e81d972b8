#include "calendar/korea_time.h"

#include <cmath>

namespace zentavo::calendar {

namespace {

// UT instants (Julian days) at which the offsets change: local midnight of the
// first day of each period, expressed in UT.
constexpr double kJd19080401 = 2418032.5 - (8.0 + 27.0 / 60 + 52.0 / 3600) / 24.0;
constexpr double kJd19120101 = 2419402.5 - 8.5 / 24.0;
constexpr double kJd19120101Cal = 2419402.5 - 8.0 / 24.0;
constexpr double kJd19540321 = 2434822.5 - 9.0 / 24.0;
constexpr double kJd19610810 = 2437521.5 - 8.5 / 24.0;

}  // namespace

double calendarOffsetHours(double jdUt) {
  if (jdUt < kJd19120101Cal) return 8.0;
  if (jdUt < kJd19540321) return 9.0;
  if (jdUt < kJd19610810) return 8.5;
  return 9.0;
}

double clockOffsetHours(double jdUt) {
  if (jdUt < kJd19080401) return 8.0 + 27.0 / 60 + 52.0 / 3600;
  if (jdUt < kJd19120101) return 8.5;
  // The clocks went to +9 at midnight of +8:30, half an hour before the lunar
  // tables leave their +8 day boundary.
  if (jdUt < kJd19120101Cal) return 9.0;
  return calendarOffsetHours(jdUt);
}

long civilDay(double jdUt, double offsetHours) {
  return static_cast<long>(std::floor(jdUt + 0.5 + offsetHours / 24.0));
}

}  // namespace zentavo::calendar
