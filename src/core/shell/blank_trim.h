#pragma once
// Stored character fields are padded with blanks; rules compare and show them without.

#include <string>
#include <string_view>

#include "store/ascii_text.h"

namespace zentavo::core {

// The text without leading and trailing blanks, as a string of its own.
inline std::string trimBlanks(std::string_view text) { return std::string(store::trimBlanks(text)); }

}  // namespace zentavo::core
