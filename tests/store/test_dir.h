// A temporary directory for one test, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace zentavo::test {

class TestDir {
 public:
  TestDir() {
    std::random_device rd;
    m_path = std::filesystem::temp_directory_path() / ("zentavo-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(m_path);
  }
  ~TestDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  TestDir(const TestDir&) = delete;
  TestDir& operator=(const TestDir&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

 private:
  std::filesystem::path m_path;
};

// A FoxPro file below tests/data/foxpro; a missing one fails the test that asks for it.
inline std::filesystem::path fixture(const std::string& relative) {
  std::filesystem::path path = std::filesystem::path(ZENTAVO_FIXTURES_DIR) / "foxpro" / relative;
  if (!std::filesystem::is_regular_file(path)) ADD_FAILURE() << "test data file missing: " << path.string();
  return path;
}

}  // namespace zentavo::test
