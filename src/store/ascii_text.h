// Trimming blanks and upper-casing ASCII letters: the forms xBase names and padded
// fields take. Bytes of 0x80 and above are left alone, so double-byte text passes
// through unchanged (no code page has a blank or an ASCII letter as a trail byte
// that these would touch in a way that changes a character).
#pragma once

#include <string>
#include <string_view>

namespace zentavo::store {

inline std::string_view trimRightBlanks(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

inline std::string_view trimLeftBlanks(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

inline std::string_view trimBlanks(std::string_view s) { return trimLeftBlanks(trimRightBlanks(s)); }

inline char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upperAscii(c);
  return out;
}

}  // namespace zentavo::store
