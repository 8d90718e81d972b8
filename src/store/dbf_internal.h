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

#include "store/file_system.h"

namespace zentavo::store::dbf_internal {

// Lock offsets (doc/formats/dbf.md, "Locks"): one scheme for every table, so that
// creating the first index tag never changes where processes lock.
inline constexpr std::uint64_t kLockBase = 0x7FFFFFFE;      // header and append lock
inline constexpr std::uint64_t kOpenLockOffset = 0x7FFFFFFF;  // held shared by every open
inline constexpr std::size_t kDescriptorSize = 32;
inline constexpr std::size_t kBacklinkSize = 263;
inline constexpr std::size_t kMaxPending = 256 * 1024;

inline std::uint32_t le32(const char* p) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(p[0])) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) << 8) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(p[3])) << 24);
}
inline void putLe32(char* p, std::uint32_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>((v >> 8) & 0xFF);
  p[2] = static_cast<char>((v >> 16) & 0xFF);
  p[3] = static_cast<char>((v >> 24) & 0xFF);
}
inline std::uint32_t le32(std::span<const std::byte> b, std::size_t at) {
  return le32(reinterpret_cast<const char*>(b.data() + at));
}
inline std::uint16_t le16(std::span<const std::byte> b, std::size_t at) {
  return static_cast<std::uint16_t>(std::to_integer<unsigned>(b[at]) | (std::to_integer<unsigned>(b[at + 1]) << 8));
}

inline bool isVfpType(std::uint8_t type) { return type == 0x30 || type == 0x31 || type == 0x32; }

inline bool isSupportedType(std::uint8_t type) {
  switch (type) {
    case 0x02: case 0x03: case 0x30: case 0x31: case 0x32: case 0x83: case 0x8B: case 0xF5: case 0xFB:
      return true;
    default:
      return false;
  }
}

inline std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

inline std::string hexByte(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", v & 0xFF);
  return buf;
}

inline std::string rtrim(std::string_view s) {
  std::size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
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

// Finishes or discards a pack interrupted by a crash: the commit marker says the
// new files are complete and must replace the old ones.
inline void recoverInterruptedPack(const std::filesystem::path& path, const std::optional<std::filesystem::path>& memo) {
  std::error_code ec;
  std::filesystem::path marker = pathPlus(path, ".packed");
  std::filesystem::path newDbf = pathPlus(path, ".pack");
  bool committed = std::filesystem::exists(marker, ec);
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moves = {{newDbf, path}};
  if (memo) moves.emplace_back(pathPlus(*memo, ".pack"), *memo);
  for (auto& [from, to] : moves) {
    if (!std::filesystem::exists(from, ec)) continue;
    if (committed)
      FileSystem::current().rename(from, to, ec);
    else
      FileSystem::current().remove(from, ec);
  }
  if (committed) FileSystem::current().remove(marker, ec);
}

}  // namespace zentavo::store::dbf_internal
