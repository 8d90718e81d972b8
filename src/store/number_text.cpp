/*
 * Turns doubles into fixed-width decimal text and back. Rounding is done on the digits of the
 * printed number, not by arithmetic, and both the field formatter and the numeric rounding build
 * on that one routine. Parsing has a strict form that must use up the whole text and a lenient one
 * that cuts out the leading number and hands it to the strict form.
 */
#include "store/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zentavo::store {

namespace {

// Increments a string of decimal digits (no sign, may contain one '.') by one unit
// in its last place, carrying leftwards.
void incrementDigits(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] == '.') continue;
    if (digits[i] < '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  // Reached only when every digit was 9 and is now 0: "9.99" has become "0.00" and turns into
  // "10.00".
  digits.insert(digits.begin(), '1');
}

}  // namespace

// `decimals` must be 0 or more, because it serves as an index into the fraction.
std::string roundedDecimal(double value, int decimals) {
  if (!std::isfinite(value)) return "nan";
  char buf[400];
  // Without a precision argument this gives the shortest digits that read back as the same double.
  // The longest such fixed forms, some 330 characters for tiny values, fit the buffer.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string s(buf, res.ptr);
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.erase(0, 1);
  std::size_t point = s.find('.');
  std::string intPart = point == std::string::npos ? s : s.substr(0, point);
  std::string frac = point == std::string::npos ? std::string() : s.substr(point + 1);
  // The first dropped digit alone decides: 2.675 to two places drops a 5, so "2.67" is raised to
  // "2.68".
  bool roundUp = static_cast<int>(frac.size()) > decimals && frac[static_cast<std::size_t>(decimals)] >= '5';
  if (static_cast<int>(frac.size()) > decimals) frac.resize(static_cast<std::size_t>(decimals));
  while (static_cast<int>(frac.size()) < decimals) frac += '0';
  std::string out = decimals > 0 ? intPart + "." + frac : intPart;
  if (roundUp) incrementDigits(out);
  // Drops the sign of a result that rounded to nothing: -0.001 to two places gives "0.00".
  bool zero = out.find_first_not_of("0.") == std::string::npos;
  if (negative && !zero) out.insert(out.begin(), '-');
  return out;
}

std::optional<std::string> formatNumberField(double value, int width, int decimals) {
  if (!std::isfinite(value) || width <= 0) return std::nullopt;
  if (decimals < 0) decimals = 0;
  std::string text = roundedDecimal(value, decimals);
  // A fraction-only value keeps its leading zero where it fits ("0.50"), else drops it (".50").
  if (static_cast<int>(text.size()) > width) {
    bool negative = text[0] == '-';
    std::size_t zeroAt = negative ? 1 : 0;
    // For width 3, "-0.5" becomes "-.5" and fits.
    if (text.size() > zeroAt + 1 && text[zeroAt] == '0' && text[zeroAt + 1] == '.') text.erase(zeroAt, 1);
  }
  // A number that is still too long is refused rather than cut, since lost digits would change its
  // value.
  if (static_cast<int>(text.size()) > width) return std::nullopt;
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

// The result is the double nearest to the rounded decimal text. An infinite value comes back as
// NaN, through the text "nan".
double roundHalfAway(double value, int decimals) {
  std::string text = roundedDecimal(value, decimals);
  return std::strtod(text.c_str(), nullptr);
}

std::optional<double> parseNumber(std::string_view text) {
  std::size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return 0.0;
  std::size_t e = text.find_last_not_of(' ');
  std::string_view t = text.substr(b, e - b + 1);
  // from_chars does not accept a leading plus.
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  double v = 0;
  auto res = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
  // The whole text must be used up, so "12abc" is refused, and so is "1e5", as the fixed format
  // stops at the exponent.
  if (res.ec != std::errc() || res.ptr != t.data() + t.size()) {
    // FoxPro writes ".5" and "-.5"; from_chars wants a digit first.
    std::string fixed(t);
    std::size_t p = fixed[0] == '-' ? 1 : 0;
    if (fixed.size() > p && fixed[p] == '.') {
      fixed.insert(p, "0");
      auto r2 = std::from_chars(fixed.data(), fixed.data() + fixed.size(), v, std::chars_format::fixed);
      if (r2.ec == std::errc() && r2.ptr == fixed.data() + fixed.size()) return v;
    }
    return std::nullopt;
  }
  return v;
}

double leadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t start = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    std::size_t j = i + 1;
    std::size_t frac = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j, ++frac;
    // A point counts only with a digit on at least one side: "5." and ".5" pass, while "-." leaves
    // no digits and gives 0.
    if (frac > 0 || digits > 0) i = j, digits += frac;
  }
  if (digits == 0) return 0;
  std::string_view number = text.substr(start, i - start);
  if (number.back() == '.') number.remove_suffix(1);
  auto v = parseNumber(number);
  // A run of digits too large for a double fails to parse and also gives 0.
  return v ? *v : 0;
}

}  // namespace zentavo::store
