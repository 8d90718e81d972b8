// zentavo-calendar: writes the delivered calendar table for a span of years.
//
//   zentavo-calendar --from YEAR --to YEAR [--lat DEG --lon DEG
//                    --tide-constants FILE --tide-convention 7|8] --out FILE
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <string_view>

#include "calendar/calendar_generator.h"
#include "store/error.h"

namespace {

using namespace zentavo::calendar;

constexpr const char* kUsage =
    "usage: zentavo-calendar --from YEAR --to YEAR [--lat DEG --lon DEG --tide-constants FILE "
    "--tide-convention 7|8] --out FILE\n";

struct UsageError {
  std::string message;
};

int parseYear(const std::string& option, const std::string& text) {
  int value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) {
    throw UsageError{option + " wants a year, not \"" + text + "\""};
  }
  if (value < kMinYear || value > kMaxYear) {
    throw UsageError{option + " " + text + " is outside " + std::to_string(kMinYear) + ".." + std::to_string(kMaxYear)};
  }
  return value;
}

double parseDegrees(const std::string& option, const std::string& text, double limit) {
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value)) {
    throw UsageError{option + " wants degrees, not \"" + text + "\""};
  }
  if (std::abs(value) > limit) {
    throw UsageError{option + " " + text + " is outside -" + std::to_string(static_cast<int>(limit)) + ".." +
                     std::to_string(static_cast<int>(limit))};
  }
  return value;
}

struct Arguments {
  GeneratorOptions options;
  std::string out;
  std::string tideFile;
};

Arguments parseArguments(int argc, char** argv) {
  static const std::map<std::string, bool> kKnown = {
      {"--from", true}, {"--to", true}, {"--lat", true}, {"--lon", true},
      {"--tide-constants", true}, {"--tide-convention", true}, {"--out", true}};
  std::map<std::string, std::string> values;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!kKnown.count(arg)) throw UsageError{"unknown argument \"" + arg + "\""};
    if (values.count(arg)) throw UsageError{arg + " given twice"};
    if (i + 1 >= argc) throw UsageError{arg + " wants a value"};
    values[arg] = argv[++i];
  }
  for (const char* required : {"--from", "--to", "--out"}) {
    if (!values.count(required)) throw UsageError{std::string(required) + " is missing"};
  }
  Arguments a;
  a.options.firstYear = parseYear("--from", values["--from"]);
  a.options.lastYear = parseYear("--to", values["--to"]);
  if (a.options.firstYear > a.options.lastYear) throw UsageError{"--from is after --to"};
  // The rise and set search assumes days with a rise and a set hours apart, which
  // holds away from the polar circles.
  if (values.count("--lat")) a.options.where.latitude = parseDegrees("--lat", values["--lat"], 60);
  if (values.count("--lon")) a.options.where.longitude = parseDegrees("--lon", values["--lon"], 180);
  if (values.count("--tide-convention")) {
    const std::string& c = values["--tide-convention"];
    if (c == "7") {
      a.options.convention = TideConvention::West7;
    } else if (c == "8") {
      a.options.convention = TideConvention::South8;
    } else {
      throw UsageError{"--tide-convention wants 7 or 8, not \"" + c + "\""};
    }
  }
  if (values.count("--tide-constants")) a.tideFile = values["--tide-constants"];
  a.out = values["--out"];
  if (a.out.empty()) throw UsageError{"--out wants a file name"};
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  try {
    args = parseArguments(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "zentavo-calendar: %s\n%s", e.message.c_str(), kUsage);
    return 2;
  }
  try {
    if (!args.tideFile.empty()) args.options.tides = readHarmonicConstants(args.tideFile);
    const auto rows = generateCalendar(args.options);
    writeCalendarTable(args.out, rows);
    std::printf("zentavo-calendar: wrote %zu days (%d..%d) to %s\n", rows.size(), args.options.firstYear,
                args.options.lastYear, args.out.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zentavo-calendar: %s\n", e.what());
    return 1;
  }
  return 0;
}
