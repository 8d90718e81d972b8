// The command line of zentavo-calendar:
//   zentavo-calendar --from YEAR --to YEAR [--lat DEG --lon DEG
//                    --tide-constants FILE --tide-convention 7|8] --out FILE
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "calendar/calendar_generator.h"

namespace zentavo::calendar {

inline constexpr const char* kCalendarUsage =
    "usage: zentavo-calendar --from YEAR --to YEAR [--lat DEG --lon DEG --tide-constants FILE "
    "--tide-convention 7|8] --out FILE\n";

// A command line that cannot be run; the message says which argument and why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CommandLine {
  GeneratorOptions options;  // tides not read yet: see tideConstants
  std::string out;
  std::string tideConstants;  // file name, empty when none
};

// Parses the arguments after the program name; throws UsageError.
CommandLine parseCommandLine(const std::vector<std::string>& args);

}  // namespace zentavo::calendar
