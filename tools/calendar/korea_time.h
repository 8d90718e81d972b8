// The clocks of Korea since 1900, as the calendar needs them: which offset from UT
// draws the civil day boundary of the lunar calendar, and which one the printed
// sunrise, moonrise and tide times follow. Daylight saving time is never applied:
// the official tables are kept in standard time.
#pragma once

namespace zentavo::calendar {

// Offset from UT in hours of the day boundary the official lunar tables use for
// the instant jdUt: +8 before 1912 (the tables of that period follow the Chinese
// reckoning), then +9, +8:30 from 1954-03-21 to 1961-08-09, and +9 again.
double calendarOffsetHours(double jdUt);

// Offset from UT in hours of the standard time in force at jdUt, for printed
// clock times: Seoul mean time (+8:27:52) until 1908-03-31, +8:30 to 1911, then as
// calendarOffsetHours.
double clockOffsetHours(double jdUt);

// Julian day number of the civil day holding the instant jdUt at the given offset.
long civilDay(double jdUt, double offsetHours);

}  // namespace zentavo::calendar
