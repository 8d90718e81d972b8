/*
 * Turns the argument list into a CommandLine in two passes: the first collects option and value
 * pairs in a map, the second converts and checks them. A fault in the arguments is thrown as
 * UsageError, so the caller gets either a complete result or an exception. Options left out keep
 * the defaults of GeneratorOptions. File names are only checked for being non-empty; no file is
 * opened here.
 */
#include "calendar/calendar_cli.h"

#include <charconv>
#include <cmath>
#include <map>
#include <set>

namespace zentavo::calendar {

namespace {

// The rise and set search wants a rise and a set hours apart every day, which
// holds away from the polar circles.
constexpr double kMaxLatitude = 60.0;

// The whole text must be a number: from_chars stops at the x of "2026x" without an error, so the
// end pointer is compared too. A number too large for int comes back as an error code.
int parseYear(const std::string& option, const std::string& text) {
  int value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) {
    throw UsageError(option + " wants a year, not \"" + text + "\"");
  }
  if (value < kMinYear || value > kMaxYear) {
    throw UsageError(option + " " + text + " is outside " + std::to_string(kMinYear) + ".." + std::to_string(kMaxYear));
  }
  return value;
}

double parseDegrees(const std::string& option, const std::string& text, double limit) {
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan", which the finite test refuses; a NaN would slip through
  // the limit comparison below.
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value)) {
    throw UsageError(option + " wants degrees, not \"" + text + "\"");
  }
  // The limit itself is allowed: with 60, both 60 and -60 pass and 60.5 does not.
  if (std::abs(value) > limit) {
    const std::string l = std::to_string(static_cast<int>(limit));
    throw UsageError(option + " " + text + " is outside -" + l + ".." + l);
  }
  return value;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  static const std::set<std::string> kOptions = {"--from", "--to", "--lat", "--lon",
                                                 "--tide-constants", "--tide-convention", "--out"};
  std::map<std::string, std::string> values;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!kOptions.count(arg)) throw UsageError("unknown argument \"" + arg + "\"");
    if (values.count(arg)) throw UsageError(arg + " given twice");
    if (i + 1 >= args.size()) throw UsageError(arg + " wants a value");
    // Takes the next argument as the value whatever it looks like, so "--lon -5" works, while
    // "--from --to" fails later as a bad year.
    values[arg] = args[++i];
  }
  for (const char* required : {"--from", "--to", "--out"}) {
    if (!values.count(required)) throw UsageError(std::string(required) + " is missing");
  }
  CommandLine c;
  c.options.firstYear = parseYear("--from", values["--from"]);
  c.options.lastYear = parseYear("--to", values["--to"]);
  // Equal years are fine and give a calendar of one year.
  if (c.options.firstYear > c.options.lastYear) throw UsageError("--from is after --to");
  if (values.count("--lat")) c.options.where.latitude = parseDegrees("--lat", values["--lat"], kMaxLatitude);
  if (values.count("--lon")) c.options.where.longitude = parseDegrees("--lon", values["--lon"], 180.0);
  if (values.count("--tide-convention")) {
    const std::string& v = values["--tide-convention"];
    if (v == "7") {
      c.options.convention = TideConvention::West7;
    } else if (v == "8") {
      c.options.convention = TideConvention::South8;
    } else {
      throw UsageError("--tide-convention wants 7 or 8, not \"" + v + "\"");
    }
  }
  if (values.count("--tide-constants")) {
    c.tideConstants = values["--tide-constants"];
    // An empty name in the result means that no file was given, so an empty value given by the
    // user must be refused here.
    if (c.tideConstants.empty()) throw UsageError("--tide-constants wants a file name");
  }
  c.out = values["--out"];
  if (c.out.empty()) throw UsageError("--out wants a file name");
  return c;
}

}  // namespace zentavo::calendar
