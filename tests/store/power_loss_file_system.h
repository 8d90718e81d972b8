// A file system for tests that loses power. It passes every call to the real
// files and records, per file, what was written since the file's last sync,
// and per folder, which names were made, renamed or removed since the
// folder's last sync. At a chosen crash point (the n-th write, cut, sync,
// rename, removal or creation) the call fails and so does every later one,
// as if the machine had stopped there; losePower() then puts every file back
// as the disk is sure to hold it: each file's bytes as of its last sync, and
// each folder's names as of its last sync. Writes to one file between two of
// its syncs are all kept or all lost together.
//
// everyCrashPoint() runs a scenario once to count its crash points, then once
// per point on a fresh fixture, and checks what is left after the power cut.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "store/error.h"
#include "store/file_system.h"

namespace zentavo::test {

class PowerLossFileSystem : public store::FileSystem {
 public:
  // The n-th crash point (from 1) fails and everything after it; 0: none.
  void crashAt(long n) {
    std::lock_guard lock(m_mutex);
    m_crashAt = n;
  }
  long points() const {
    std::lock_guard lock(m_mutex);
    return m_points;
  }
  bool crashed() const {
    std::lock_guard lock(m_mutex);
    return m_crashed;
  }

  // Puts the files back as the disk held them when the power went. Every file
  // opened through this file system must be closed first.
  void losePower() {
    std::lock_guard lock(m_mutex);
    for (const auto& [path, bytes] : m_durable) {
      if (path.rfind("#orphan", 0) == 0) continue;
      writeWhole(path, bytes);
    }
    for (auto it = m_names.rbegin(); it != m_names.rend(); ++it) {
      std::error_code ec;
      switch (it->kind) {
        case NameChange::Created: std::filesystem::remove(it->path, ec); break;
        case NameChange::Removed: writeWhole(it->path, it->bytes); break;
        case NameChange::Renamed:
          std::filesystem::rename(it->to, it->path, ec);
          if (it->overwrote) writeWhole(it->to, it->bytes);
          break;
      }
    }
    m_durable.clear();
    m_names.clear();
    m_fds.clear();
  }

  int open(const std::filesystem::path& path, int flags, mode_t mode) override {
    const std::string name = normal(path);
    std::lock_guard lock(m_mutex);
    const bool existed = std::filesystem::exists(name);
    const bool creates = (flags & O_CREAT) && !existed;
    const bool truncates = (flags & O_TRUNC) && existed;
    if (creates || truncates) {
      if (!point()) return -1;
      if (truncates && !m_durable.count(name)) m_durable[name] = readWhole(name);
    }
    int fd = ::open(name.c_str(), flags, mode);
    if (fd < 0) return fd;
    m_fds[fd] = name;
    if (creates) {
      m_durable[name] = "";  // its bytes are new: none of them is on the disk yet
      m_names.push_back({NameChange::Created, name, "", "", false});
    }
    return fd;
  }
  int close(int fd) override {
    std::lock_guard lock(m_mutex);
    m_fds.erase(fd);
    return ::close(fd);
  }
  ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) override {
    std::lock_guard lock(m_mutex);
    if (!point()) return -1;
    keepDurable(fd);
    return ::pwrite(fd, data, size, offset);
  }
  int truncate(int fd, off_t size) override {
    std::lock_guard lock(m_mutex);
    if (!point()) return -1;
    keepDurable(fd);
    return ::ftruncate(fd, size);
  }
  int sync(int fd) override {
    std::lock_guard lock(m_mutex);
    if (!point()) return -1;
    auto it = m_fds.find(fd);
    if (it != m_fds.end()) m_durable.erase(it->second);
    return 0;  // what the disk holds is modelled here; the real sync would only cost time
  }
  int syncDirectory(const std::filesystem::path& dir) override {
    const std::string name = normal(dir);
    std::lock_guard lock(m_mutex);
    if (!point()) return -1;
    std::erase_if(m_names, [&](const NameChange& c) {
      return parentOf(c.path) == name || (c.kind == NameChange::Renamed && parentOf(c.to) == name);
    });
    return 0;
  }
  int startWriteback(int, off_t, off_t) override { return 0; }
  void rename(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) override {
    const std::string a = normal(from), b = normal(to);
    std::lock_guard lock(m_mutex);
    if (!point()) {
      ec = std::error_code(EIO, std::generic_category());
      return;
    }
    NameChange change{NameChange::Renamed, a, b, "", false};
    if (std::filesystem::exists(b)) {
      change.overwrote = true;
      change.bytes = durableOf(b);
    }
    std::filesystem::rename(a, b, ec);
    if (ec) return;
    m_durable.erase(b);
    if (auto it = m_durable.find(a); it != m_durable.end()) {
      m_durable[b] = std::move(it->second);
      m_durable.erase(it);
    }
    for (auto& [fd, path] : m_fds) {
      if (path == b) path = orphan();
      else if (path == a) path = b;
    }
    m_names.push_back(std::move(change));
  }
  bool remove(const std::filesystem::path& path, std::error_code& ec) override {
    const std::string name = normal(path);
    std::lock_guard lock(m_mutex);
    if (!std::filesystem::exists(name)) return std::filesystem::remove(name, ec);
    if (!point()) {
      ec = std::error_code(EIO, std::generic_category());
      return false;
    }
    NameChange change{NameChange::Removed, name, "", durableOf(name), false};
    bool removed = std::filesystem::remove(name, ec);
    if (!removed) return false;
    m_durable.erase(name);
    for (auto& [fd, p] : m_fds)
      if (p == name) p = orphan();
    m_names.push_back(std::move(change));
    return true;
  }

 private:
  struct NameChange {
    enum Kind { Created, Removed, Renamed } kind;
    std::string path;   // Renamed: from
    std::string to;     // Renamed: to
    std::string bytes;  // Removed: its bytes on the disk; Renamed: those of the file it replaced
    bool overwrote;
  };

  static std::string normal(const std::filesystem::path& p) { return std::filesystem::absolute(p).lexically_normal().string(); }
  static std::string parentOf(const std::string& p) { return std::filesystem::path(p).parent_path().string(); }
  static std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void writeWhole(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string orphan() { return "#orphan" + std::to_string(++m_orphans); }

  // Counts a crash point; false (errno EIO) once the crash has come.
  bool point() {
    if (m_crashed) {
      errno = EIO;
      return false;
    }
    ++m_points;
    if (m_crashAt != 0 && m_points >= m_crashAt) {
      m_crashed = true;
      errno = EIO;
      return false;
    }
    return true;
  }
  std::string durableOf(const std::string& path) {
    auto it = m_durable.find(path);
    return it != m_durable.end() ? it->second : readWhole(path);
  }
  // Before a file's first change since its last sync: what the disk holds of it.
  void keepDurable(int fd) {
    auto it = m_fds.find(fd);
    if (it == m_fds.end() || m_durable.count(it->second)) return;
    std::string bytes;
    char buf[65536];
    for (off_t at = 0;;) {
      ssize_t n = ::pread(fd, buf, sizeof buf, at);
      if (n <= 0) break;
      bytes.append(buf, static_cast<std::size_t>(n));
      at += n;
    }
    m_durable[it->second] = std::move(bytes);
  }

  mutable std::mutex m_mutex;
  long m_crashAt = 0;
  long m_points = 0;
  bool m_crashed = false;
  long m_orphans = 0;
  std::map<int, std::string> m_fds;
  std::map<std::string, std::string> m_durable;  // by name: the bytes as of the last sync
  std::vector<NameChange> m_names;               // in order, since each folder's last sync
};

struct CrashPointResult {
  long points = 0;
  long failures = 0;
  std::vector<std::string> problems;  // the first few, each naming its point
};

// `setup` makes the fixture afresh (on the real file system: all of it is on
// the disk); `scenario` runs the operation (its store errors are expected once
// the crash has come); `verify` reopens as the program does, after the power
// cut, and returns what is wrong (nothing: the point passed). The scenario is
// run once without a crash first, to count the points and check the result;
// `failures` counts the points that failed, and that run when it did.
inline CrashPointResult everyCrashPoint(const std::function<void()>& setup, const std::function<void()>& scenario,
                                        const std::function<std::vector<std::string>()>& verify) {
  CrashPointResult result;
  auto run = [&](long crashAt) {
    bool failed = false;
    setup();
    PowerLossFileSystem fs;
    fs.crashAt(crashAt);
    {
      store::FileSystem::Scoped scoped(fs);
      try {
        scenario();
      } catch (const store::Error& e) {
        if (!fs.crashed()) {
          failed = true;
          if (result.problems.size() < 20) result.problems.push_back("point " + std::to_string(crashAt) + ": " + e.what());
        }
      }
    }
    fs.losePower();
    if (crashAt == 0) result.points = fs.points();
    for (const std::string& p : verify()) {
      if (result.problems.size() < 20) result.problems.push_back("point " + std::to_string(crashAt) + ": " + p);
      failed = true;
    }
    if (failed) ++result.failures;
  };
  run(0);  // a failure here counts too: the operation itself went wrong
  const long points = result.points;
  for (long n = 1; n <= points; ++n) run(n);
  return result;
}

}  // namespace zentavo::test
