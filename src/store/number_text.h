// Numbers as N and F fields store them: right-aligned text rounded half away from
// zero to the field's decimals. Rounding works on the shortest decimal form of the
// double, so 2.675 rounds to 2.68 as the user wrote it, not as binary holds it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zentavo::store {

// The value rounded to `decimals` places, as plain decimal text ("-12.50").
std::string roundedDecimal(double value, int decimals);
// The value right-aligned in `width` characters, or nullopt when it does not fit.
std::optional<std::string> formatNumberField(double value, int width, int decimals);
// Rounds half away from zero to `decimals` places.
double roundHalfAway(double value, int decimals);
// Parses stored or typed number text: blanks around, optional sign, digits, point.
// A blank text reads as 0; nullopt when it is not a number.
std::optional<double> parseNumber(std::string_view text);
// VAL(): the number at the start of the text after blanks ("12.5평" gives 12.5),
// 0 when the text does not begin with one. Every reading of a text as a number
// the way xBase VAL() reads it goes through here.
double leadingNumber(std::string_view text);

}  // namespace zentavo::store
