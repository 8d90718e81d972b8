// The code page tables generated from iconv at build time (codepage_tables.cpp in
// the build folder, written by tools/codepage). Private to the store library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zentavo::store::cptables {

inline constexpr std::uint16_t kNone = 0xFFFF;  // no character / cannot be stored

struct Table {
  const char* name;
  // The character each byte is on its own, or kNone (a lead byte or no character).
  const std::uint16_t* single;
  // Double-byte code pages: the character of lead 0x80-0xFF and any trail, at
  // (lead - 0x80) * 256 + trail, or kNone. nullptr for single-byte code pages.
  const std::uint16_t* pairs;
  // Encoding: pages[c >> 8] is the number of a block of 256 codes in codes (or
  // kNone); the code is one byte (below 0x100) or lead << 8 | trail, or kNone.
  const std::uint16_t* pages;
  const std::uint16_t* codes;
};

extern const Table kTables[];
extern const std::size_t kTableCount;

}  // namespace zentavo::store::cptables
