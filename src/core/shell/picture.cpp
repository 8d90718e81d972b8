/*
 * Turns numbers into fixed-width text following a picture, and such text back into numbers.
 * parsePicture splits the picture into its function and mask and rejects what it does not know, so
 * formatting can rely on a checked mask. formatPicture rounds first, then lays the integer digits
 * from the right and appends the fraction. Whatever cannot be shown becomes asterisks of the
 * mask's width.
 */
#include "core/shell/picture.h"

#include <cmath>

#include "store/error.h"
#include "store/number_text.h"

namespace zentavo::core {

using store::ErrorCode;
using store::throwError;

Picture parsePicture(std::string_view text) {
  Picture picture;
  std::string_view mask = text;
  if (!mask.empty() && mask[0] == '@') {
    std::size_t end = mask.find(' ');
    // For "@Z 9,999.99" the blank is at 2, so the functions are "Z" and the mask is "9,999.99",
    // with two decimals.
    std::string_view functions = mask.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
    for (char f : functions) {
      if (f == 'Z' || f == 'z')
        picture.blankZero = true;
      else
        throwError(ErrorCode::Invalid, "picture \"" + std::string(text) + "\": unknown function @" + std::string(1, f));
    }
    mask = end == std::string_view::npos ? std::string_view() : mask.substr(end + 1);
  }
  if (mask.empty()) throwError(ErrorCode::Invalid, "picture \"" + std::string(text) + "\" has no digit positions");
  bool point = false;
  for (char c : mask) {
    if (c == '9') {
      if (point) ++picture.decimals;
    } else if (c == '.' && !point) {
      point = true;
    } else if (c != ',' || point) {
      throwError(ErrorCode::Invalid, "picture \"" + std::string(text) + "\": unexpected \"" + std::string(1, c) + "\"");
    }
  }
  picture.mask = std::string(mask);
  return picture;
}

namespace {

// Lays the integer digits into the mask's integer part from the right; false
// when digits or the sign do not fit.
bool layInteger(std::string_view mask, std::string_view digits, bool negative, std::string& out) {
  out.assign(mask.size(), ' ');
  std::size_t left = digits.size();  // digits still to place
  bool signPending = negative;
  // 1234 in "99,999" places 4, 3, 2, then the comma because a digit is still left, then 1, giving
  // " 1,234". Once no digits are left, separator positions stay blank or take the sign.
  for (std::size_t i = mask.size(); i-- > 0;) {
    if (mask[i] == '9' && left > 0) {
      out[i] = digits[--left];
    } else if (mask[i] == ',' && left > 0) {
      out[i] = ',';
    } else if (left == 0 && signPending) {
      out[i] = '-';
      signPending = false;
    }
  }
  return left == 0 && !signPending;
}

std::string asterisks(const Picture& picture) { return std::string(picture.mask.size(), '*'); }

}  // namespace

std::string formatPicture(double value, const Picture& picture) {
  // Infinity and NaN have no digits to lay out.
  if (!std::isfinite(value)) return asterisks(picture);
  std::string text = store::roundedDecimal(value, picture.decimals);
  bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  std::size_t dot = text.find('.');
  std::string digits = text.substr(0, dot);
  std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  // Tests the rounded digits, so 0.004 with two decimals counts as zero.
  if (picture.blankZero && digits.find_first_not_of('0') == std::string::npos &&
      fraction.find_first_not_of('0') == std::string::npos)
    return std::string(picture.mask.size(), ' ');

  std::size_t maskPoint = picture.mask.find('.');
  std::string_view intMask = std::string_view(picture.mask).substr(0, maskPoint);
  std::string out;
  if (!layInteger(intMask, digits, negative, out)) {
    // Only a lone zero may be dropped. For -0.5 in "9.99" the "0" takes the single position and
    // the sign does not fit; the second try without digits gives "-", and the result is "-.50".
    if (digits != "0" || !layInteger(intMask, "", negative, out)) return asterisks(picture);
  }
  if (maskPoint != std::string::npos) {
    out += '.';
    out += fraction;
  }
  return out;
}

// Parses the picture on each call and throws for a bad one; the other overload reuses a parsed
// Picture.
std::string formatPicture(double value, std::string_view picture) { return formatPicture(value, parsePicture(picture)); }

std::optional<double> pictureValue(std::string_view text) {
  std::string plain;
  // "1,234.50" becomes "1234.50". Separators are dropped wherever they stand, without checking
  // their grouping.
  for (char c : text)
    if (c != ',' && c != ' ') plain += c;
  return store::parseNumber(plain);
}

}  // namespace zentavo::core
