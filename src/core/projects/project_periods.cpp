/*
 * Holds the date arithmetic by which children widen their parents. Every function works only on
 * its arguments, and an end that is not a valid date counts as missing instead of as an error.
 */
#include "core/projects/project_periods.h"

#include "store/date_text.h"

namespace zentavo::core {

std::string normalDate(std::string_view stored) {
  if (store::isEmptyDate(stored)) return {};
  return std::string(stored);
}

bool widenByPeriod(Period& parent, const Period& child) {
  bool changed = false;
  // Text order is calendar order here. The validity test on the parent comes first, so a blank or
  // broken end is replaced whatever its text compares to.
  if (store::isValidDate(child.start) && (!store::isValidDate(parent.start) || parent.start > child.start)) {
    parent.start = child.start;
    changed = true;
  }
  if (store::isValidDate(child.end) && (!store::isValidDate(parent.end) || parent.end < child.end)) {
    parent.end = child.end;
    changed = true;
  }
  return changed;
}

bool widenByDate(Period& period, std::string_view date) {
  if (!store::isValidDate(date)) return false;
  if (!store::isValidDate(period.start)) {
    const bool changed = period.start != date || period.end != date;
    // An end without a valid start is dropped: with no start and end 2024.03.10, the date
    // 2024.03.05 gives 2024.03.05~2024.03.05.
    period.start = period.end = std::string(date);
    return changed;
  }
  if (date < std::string_view(period.start)) {
    period.start = std::string(date);
    return true;
  }
  // A start without a valid end: the end compares as no date, so the date becomes it.
  if (!store::isValidDate(period.end) || date > std::string_view(period.end)) {
    period.end = std::string(date);
    return true;
  }
  return false;
}

int periodDays(const Period& period) { return store::daysBetween(period.start, period.end).value_or(0); }

// A plan of 2024.03.01~2024.03.10 is 9 and an actual period of 2024.03.01~2024.03.12 is 11, so the
// result is -2.
int dayDifference(const Period& plan, const Period& actual) { return periodDays(plan) - periodDays(actual); }

std::string periodText(const Period& period) {
  auto shown = [](const std::string& d) { return d.empty() ? std::string(10, ' ') : d; };
  return shown(period.start) + "~" + shown(period.end);
}

std::string datePlus(std::string_view date, int days) {
  if (!store::isValidDate(date)) return {};
  return store::addDays(date, days);
}

}  // namespace zentavo::core
