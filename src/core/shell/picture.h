// Number pictures as the windows show quantities, unit prices and amounts:
// "9" is a digit position, "," a thousands separator shown only between digits,
// "." the decimal point, and the function "@Z" (written before the mask and a
// blank, "@Z 9,999.99") shows zero as blanks. This is display only: a value too
// wide for the picture shows as asterisks over the picture's width, while stored
// values are refused when they do not fit (see store/number_text.h).
//
// Rules beyond the mask itself:
// - the value is rounded half away from zero to the picture's decimals first;
//   "@Z" blanks a value that rounds to zero;
// - the units position shows "0" for a value below 1 ("    0.50");
// - a minus sign takes the first free position left of the first digit, a
//   separator's position included ("9,999" shows -123 as " -123"); when that
//   leaves no room for a value below 1 its leading zero is dropped ("-.50").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zentavo::core {

struct Picture {
  bool blankZero = false;  // "@Z"
  std::string mask;        // the "9", "," and "." part
  int decimals = 0;        // "9" positions after "."

  int width() const { return static_cast<int>(mask.size()); }
};

// Parses a picture; throws Invalid for an unknown function letter, an empty mask
// or a mask character other than "9", "," and "." (at most one ".", no "," after it).
Picture parsePicture(std::string_view picture);

std::string formatPicture(double value, const Picture& picture);
std::string formatPicture(double value, std::string_view picture);

// The value of text typed or shown through a picture: separators and blanks are
// dropped; an all-blank text is 0; nullopt when it is not a number.
std::optional<double> pictureValue(std::string_view text);

}  // namespace zentavo::core
