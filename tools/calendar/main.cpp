// zentavo-calendar: writes the delivered calendar table for a span of years (see
// calendar_cli.h for the command line).
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "calendar/calendar_cli.h"
#include "calendar/calendar_generator.h"

// Parses the arguments, then reads the tide constants if a path was given, builds the rows in
// memory and writes them out. A usage error returns 2, a standard exception from the later steps
// 1, and success 0.
int main(int argc, char** argv) {
  using namespace zentavo::calendar;
  // Declared outside the try block because the second one still needs it.
  CommandLine cmd;
  try {
    cmd = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& e) {
    std::fprintf(stderr, "zentavo-calendar: %s\n%s", e.what(), kCalendarUsage);
    return 2;
  }
  try {
    if (!cmd.tideConstants.empty()) cmd.options.tides = readHarmonicConstants(cmd.tideConstants);
    const auto rows = generateCalendar(cmd.options);
    writeCalendarTable(cmd.out, rows);
    std::printf("zentavo-calendar: wrote %zu days (%d..%d) to %s\n", rows.size(), cmd.options.firstYear,
                cmd.options.lastYear, cmd.out.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zentavo-calendar: %s\n", e.what());
    return 1;
  }
  return 0;
}
