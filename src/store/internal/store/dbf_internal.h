// Helpers shared by the files that make up DbfTable (header, values, records,
// locks, memo glue, pack). Private to the store library.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/ascii_text.h"
#include "store/byte_order.h"
#include "store/file_system.h"

namespace zentavo::store::dbf_internal {

// Lock offsets (doc/formats/dbf.md, "Locks"): one scheme for every table, so that
// creating the first index tag never changes where processes lock.
inline constexpr std::uint64_t kLockBase = 0x7FFFFFFE;      // header and append lock
inline constexpr std::uint64_t kOpenLockOffset = 0x7FFFFFFF;  // held shared by every open
inline constexpr std::size_t kDescriptorSize = 32;
inline constexpr std::size_t kBacklinkSize = 263;
inline constexpr std::size_t kMaxPending = 256 * 1024;

// Integers at an offset of a header read into bytes.
inline std::uint32_t le32(std::span<const std::byte> b, std::size_t at) { return store::le32(b.data() + at); }
inline std::uint16_t le16(std::span<const std::byte> b, std::size_t at) { return store::le16(b.data() + at); }

inline bool isVfpType(std::uint8_t type) { return type == 0x30 || type == 0x31 || type == 0x32; }

inline bool isSupportedType(std::uint8_t type) {
  switch (type) {
    case 0x02: case 0x03: case 0x30: case 0x31: case 0x32: case 0x83: case 0x8B: case 0xF5: case 0xFB:
      return true;
    default:
      return false;
  }
}


inline std::string hexByte(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", v & 0xFF);
  return buf;
}


inline void headerDate(char* p) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  p[0] = static_cast<char>(local.tm_year % 100);  // Visual FoxPro writes the year modulo 100
  p[1] = static_cast<char>(local.tm_mon + 1);
  p[2] = static_cast<char>(local.tm_mday);
}

inline std::string pathPlus(const std::filesystem::path& p, const char* suffix) { return p.string() + suffix; }

}  // namespace zentavo::store::dbf_internal
