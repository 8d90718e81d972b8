// Makes the rows of the delivered calendar table (`calendar` layout, one row per
// solar day) and writes them as calendara.dbf: solar and lunar date, leap-month
// mark, sunrise and sunset, moonrise and moonset, the tide phase name and, when
// harmonic constants are given, the day's high and low waters.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "calendar/rise_set.h"
#include "calendar/tide_phase.h"
#include "calendar/tide_predictor.h"
#include "store/dbf_types.h"

namespace zentavo::calendar {

inline constexpr int kMinYear = 1900;
inline constexpr int kMaxYear = 2200;

struct GeneratorOptions {
  int firstYear = 1900;
  int lastYear = 2100;
  Location where;
  TideConvention convention = TideConvention::West7;
  std::optional<HarmonicConstants> tides;
};

struct CalendarRow {
  std::string ymd;   // yyyy.mm.dd
  bool leap = false;
  std::string lymd;  // lunar yyyy.mm.dd
  std::string sun1, sun2, moon1, moon2;  // HH:MM or empty
  std::string tide;                      // 물때 name
  std::array<std::string, 4> tideTime;   // HH:MM or empty
  std::array<std::optional<int>, 4> tideHeight;
};

// The sixteen fields of the `calendar` table, in order.
std::vector<store::FieldDef> calendarFields();

// "HH:MM" of a minute of the day.
std::string clockText(int minute);

// Rows for every day of the years asked for, in date order. Throws
// std::invalid_argument for years outside kMinYear..kMaxYear or in the wrong order.
std::vector<CalendarRow> generateCalendar(const GeneratorOptions& options);

// Writes the rows as a Visual FoxPro table in code page 949, through a temporary
// file renamed into place. Throws store::Error when the file cannot be written.
void writeCalendarTable(const std::filesystem::path& path, const std::vector<CalendarRow>& rows);

}  // namespace zentavo::calendar
