// Trimming blanks and upper-casing ASCII letters: the forms xBase names and padded
// fields take. Bytes of 0x80 and above are left alone, so double-byte text passes
// through unchanged (no code page has a blank or an ASCII letter as a trail byte
// that these would touch in a way that changes a character).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zentavo::store {

// Padded fields end in long runs of blanks: those go eight bytes at a time.
inline std::string_view trimRightBlanks(std::string_view s) {
  std::size_t n = s.size();
  constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
  while (n >= 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + n - 8, 8);
    if (w != kBlanks) break;
    n -= 8;
  }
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
