// Little- and big-endian integers in file bytes: xBase headers and records are
// little-endian, memo block headers and CDX record numbers big-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zentavo::store {

// Reads and writes integers one byte at a time, so the pointers need no alignment and the result
// does not depend on the machine's own byte order. Nothing checks bounds: the caller must supply
// two or four readable bytes, or as many writable ones for the put functions.
inline std::uint16_t le16(const void* p) {
  auto b = static_cast<const unsigned char*>(p);
  return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}
inline std::uint32_t le32(const void* p) {
  auto b = static_cast<const unsigned char*>(p);
  // Each byte is widened before its shift, since 0x80 or more shifted by 24 as a signed int would
  // overflow.
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 | static_cast<std::uint32_t>(b[2]) << 16 |
         static_cast<std::uint32_t>(b[3]) << 24;
}
inline std::uint32_t be32(const void* p) {
  auto b = static_cast<const unsigned char*>(p);
  return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 | static_cast<std::uint32_t>(b[2]) << 8 |
         static_cast<std::uint32_t>(b[3]);
}
inline void putLe16(void* p, std::uint16_t v) {
  auto b = static_cast<unsigned char*>(p);
  b[0] = static_cast<unsigned char>(v);
  b[1] = static_cast<unsigned char>(v >> 8);
}
inline void putLe32(void* p, std::uint32_t v) {
  auto b = static_cast<unsigned char*>(p);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void putBe32(void* p, std::uint32_t v) {
  auto b = static_cast<unsigned char*>(p);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

}  // namespace zentavo::store
