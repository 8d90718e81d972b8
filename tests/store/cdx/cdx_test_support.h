// Helpers for the compound index tests: a minimal raw reader of fixture tables
// (independent of the table engine, so key checks do not lean on it) and temp
// folders.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace zentavo::store::testing {

// A FoxPro file below tests/data/foxpro; a missing one fails the test that asks for it.
inline std::string fixture(const std::string& relative) {
  std::string path = std::string(ZENTAVO_FIXTURES_DIR) + "/foxpro/" + relative;
  if (!std::filesystem::is_regular_file(path)) ADD_FAILURE() << "test data file missing: " << path;
  return path;
}

inline std::string readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeWhole(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Fields and records of a .dbf read straight from its bytes.
class RawTable {
 public:
  explicit RawTable(const std::string& path) : m_bytes(readWhole(path)) {
    if (m_bytes.size() < 32) {
      ADD_FAILURE() << "not a table (" << m_bytes.size() << " bytes): " << path;
      return;
    }
    auto u16 = [&](std::size_t o) { return static_cast<unsigned>(static_cast<unsigned char>(m_bytes[o])) |
                                           static_cast<unsigned>(static_cast<unsigned char>(m_bytes[o + 1])) << 8; };
    m_count = static_cast<std::uint32_t>(u16(4) | u16(6) << 16);
    m_header = u16(8);
    m_recordLength = u16(10);
    std::size_t offset = 1;
    for (std::size_t d = 32; d + 32 <= m_header && m_bytes[d] != '\r' && m_bytes[d] != '\n'; d += 32) {
      Field f;
      f.name = std::string(m_bytes.data() + d, strnlen(m_bytes.data() + d, 11));
      f.type = m_bytes[d + 11];
      f.offset = offset;
      f.length = static_cast<unsigned char>(m_bytes[d + 16]);
      offset += f.length;
      m_fields.push_back(f);
    }
  }
  std::uint32_t count() const { return m_count; }
  // The stored bytes of a field of record recno (from 1).
  std::string raw(std::uint32_t recno, const std::string& field) const {
    for (const Field& f : m_fields)
      if (f.name == field)
        return m_bytes.substr(m_header + (recno - 1) * m_recordLength + f.offset, f.length);
    ADD_FAILURE() << "no field " << field;
    return {};
  }

 private:
  struct Field {
    std::string name;
    char type;
    std::size_t offset;
    std::size_t length;
  };
  std::string m_bytes;
  std::uint32_t m_count = 0;
  std::size_t m_header = 0;
  std::size_t m_recordLength = 0;
  std::vector<Field> m_fields;
};

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    m_path = std::filesystem::temp_directory_path() / ("zentavo-cdx-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(m_path);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

 private:
  std::filesystem::path m_path;
};

inline std::string upperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

inline std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace zentavo::store::testing
