/*
 * Computes one row for each day of a range of whole years and stores the rows as a dbf table.
 * generateCalendar steps through Julian day numbers and asks the lunar calendar, the rise and set
 * calculator and, if given, the tide predictor about each day. writeCalendarTable takes the
 * finished rows and does no astronomy. It finds the columns by the names set in calendarFields, so
 * a name has to change in both places.
 */
#include "calendar/calendar_generator.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "calendar/korea_time.h"
#include "calendar/korean_lunar_calendar.h"
#include "store/date_text.h"
#include "store/dbf_table.h"
#include "store/error.h"

namespace zentavo::calendar {

namespace {

// Zero padding gives ten characters, as in 2026.02.07, which fills the date columns and makes text
// order the same as date order.
std::string dateText(int year, int month, int day) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", year, month, day);
  return buf;
}

// A day without the event gives an empty text, which stays distinct from midnight, "00:00".
std::string optionalClock(const std::optional<int>& minute) { return minute ? clockText(*minute) : std::string(); }

}  // namespace

std::vector<store::FieldDef> calendarFields() {
  using store::FieldType;
  auto c = [](const char* name, int width) { return store::FieldDef{name, FieldType::Character, width, 0, 0}; };
  // Four characters without decimals hold -999 to 9999, to match the heights rounded to whole
  // numbers.
  auto n = [](const char* name) { return store::FieldDef{name, FieldType::Numeric, 4, 0, 0}; };
  return {c("ymd", 10),   c("id", 1),     c("lymd", 10),  c("sun1", 5),   c("sun2", 5),   c("moon1", 5),
          c("moon2", 5),  c("tide", 6),   c("tide11", 5), c("tide21", 5), c("tide31", 5), c("tide41", 5),
          n("tide12"),    n("tide22"),    n("tide32"),    n("tide42")};
}

std::string clockText(int minute) {
  // The % operator keeps the sign in C++, hence the second step: -5 becomes 1435 and reads 23:55,
  // and 1440 wraps to 00:00.
  const int m = ((minute % 1440) + 1440) % 1440;
  return {static_cast<char>('0' + m / 600), static_cast<char>('0' + m / 60 % 10), ':',
          static_cast<char>('0' + m % 60 / 10), static_cast<char>('0' + m % 10)};
}

std::vector<CalendarRow> generateCalendar(const GeneratorOptions& options) {
  // Together with the order check below, these two comparisons keep both years inside the range.
  if (options.firstYear < kMinYear || options.lastYear > kMaxYear) {
    throw std::invalid_argument("years must lie in " + std::to_string(kMinYear) + ".." + std::to_string(kMaxYear));
  }
  if (options.firstYear > options.lastYear) throw std::invalid_argument("the first year is after the last");

  const long firstDay = store::julianDay({options.firstYear, 1, 1});
  const long lastDay = store::julianDay({options.lastYear, 12, 31});
  const KoreanLunarCalendar lunar(options.firstYear, options.lastYear);
  // A day at UTC+9 runs from 0.875 before its Julian day number to 0.125 after it, so the margin
  // of 1.5 covers the first and last days whole.
  const RiseSetCalculator sky(options.where, static_cast<double>(firstDay) - 1.5, static_cast<double>(lastDay) + 1.5);
  std::optional<TidePredictor> tides;
  if (options.tides) tides.emplace(*options.tides);

  std::vector<CalendarRow> rows;
  rows.reserve(static_cast<std::size_t>(lastDay - firstDay + 1));
  for (long jdn = firstDay; jdn <= lastDay; ++jdn) {
    CalendarRow row;
    const store::Ymd solar = store::fromJulianDay(jdn);
    row.ymd = dateText(solar.year, solar.month, solar.day);
    const auto date = lunar.lunarDate(jdn);
    // The lunar calendar was built for these same years, so a day without a month is an error in
    // the program, not in the input.
    if (!date) throw std::logic_error("no lunar month holds " + row.ymd);
    row.leap = date->leap;
    row.lymd = dateText(date->year, date->month, date->day);
    // The clock of the day: every change of offset took effect at a local
    // midnight, so the one in force at local noon holds for the whole day.
    const double offset = clockOffsetHours(static_cast<double>(jdn) - 9.0 / 24.0);
    const DayEvents sun = sky.sun(jdn, offset);
    const DayEvents moon = sky.moon(jdn, offset);
    row.sun1 = optionalClock(sun.rise);
    row.sun2 = optionalClock(sun.set);
    row.moon1 = optionalClock(moon.rise);
    row.moon2 = optionalClock(moon.set);
    // The phase follows the day of the lunar month and needs no tide constants, so it is filled
    // even when the times and heights stay empty.
    row.tide = std::string(tidePhaseName(date->day, options.convention));
    if (tides) {
      const auto events = tides->day(jdn, offset);
      // The table has four slots: further events are dropped, and a day with fewer leaves the
      // later slots empty.
      for (std::size_t i = 0; i < events.size() && i < 4; ++i) {
        row.tideTime[i] = clockText(events[i].minute);
        row.tideHeight[i] = static_cast<int>(std::lround(events[i].height));
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void writeCalendarTable(const std::filesystem::path& path, const std::vector<CalendarRow>& rows) {
  // The partial file lies beside the target, so the rename stays within one file system and the
  // old table is replaced only by a complete one.
  const std::filesystem::path temp = path.parent_path() / (path.stem().string() + "-partial.dbf");
  {
    auto table = store::DbfTable::create(temp, calendarFields());
    const int ymd = table->requireField("ymd"), id = table->requireField("id"), lymd = table->requireField("lymd");
    const int sun1 = table->requireField("sun1"), sun2 = table->requireField("sun2");
    const int moon1 = table->requireField("moon1"), moon2 = table->requireField("moon2");
    const int tide = table->requireField("tide");
    const std::array<int, 4> times = {table->requireField("tide11"), table->requireField("tide21"),
                                      table->requireField("tide31"), table->requireField("tide41")};
    const std::array<int, 4> heights = {table->requireField("tide12"), table->requireField("tide22"),
                                        table->requireField("tide32"), table->requireField("tide42")};
    // Each row starts from a fresh copy of the blank record, so a field it does not set cannot
    // keep the previous day's value.
    const store::Record blank = table->blank();
    for (const CalendarRow& row : rows) {
      store::Record rec = blank;
      table->setText(rec, ymd, row.ymd);
      if (row.leap) table->setText(rec, id, "1");
      table->setText(rec, lymd, row.lymd);
      table->setText(rec, sun1, row.sun1);
      table->setText(rec, sun2, row.sun2);
      table->setText(rec, moon1, row.moon1);
      table->setText(rec, moon2, row.moon2);
      table->setText(rec, tide, row.tide);
      for (std::size_t i = 0; i < 4; ++i) {
        if (row.tideTime[i].empty()) continue;
        table->setText(rec, times[i], row.tideTime[i]);
        // Tests whether a height is present, not its value, so a height of 0 is written as well.
        if (row.tideHeight[i]) table->setNumber(rec, heights[i], *row.tideHeight[i]);
      }
      table->append(rec);
    }
    // The table must be closed before the rename, since Windows may refuse to move an open file.
    table->close();
  }
  std::error_code ec;
  // The form with an error code does not throw on a failed move, which leaves room to remove the
  // partial file before reporting the error.
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp);
    throw store::Error(store::ErrorCode::Io, "cannot move " + temp.string() + " to " + path.string() + ": " + ec.message());
  }
}

}  // namespace zentavo::calendar
