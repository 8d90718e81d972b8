// Periods of a working project: a start and an end date as yyyy.mm.dd texts,
// either of them possibly no date. Parents cover their children by widening;
// a date that is not a real calendar day never widens anything.
#pragma once

#include <string>
#include <string_view>

namespace zentavo::core {

struct Period {
  std::string start;  // "" or a stored date text
  std::string end;

  bool operator==(const Period&) const = default;
};

// A stored date text as the rules keep it: "" for a blank field or the empty
// date, otherwise the text as stored.
std::string normalDate(std::string_view stored);

// Widens the parent by the child: each end independently, only by a valid date,
// and only outwards (a parent end without a date takes the child's). True when
// the parent changed.
bool widenByPeriod(Period& parent, const Period& child);
// Widens the period by one valid date: a period without a valid start becomes
// that single day; otherwise an earlier date becomes the start, else a later one
// the end. Nothing for an invalid date. True when the period changed.
bool widenByDate(Period& period, std::string_view date);

// End minus start in days; 0 when either end is not a valid date.
int periodDays(const Period& period);
// The step grid's and summaries' day difference: plan length minus actual length.
int dayDifference(const Period& plan, const Period& actual);

// "start~end" as the grids and summary boxes show a period (blank dates as ten blanks).
std::string periodText(const Period& period);

// yyyy.mm.dd of a date plus days (the date must be valid; otherwise "").
std::string datePlus(std::string_view date, int days);

}  // namespace zentavo::core
