#pragma once
// Stored character fields are padded with blanks; rules compare and show them without.

#include <string>
#include <string_view>

namespace zentavo::core {

// The text without leading and trailing blanks.
inline std::string trimBlanks(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(text.substr(begin, end - begin + 1));
}

}  // namespace zentavo::core
