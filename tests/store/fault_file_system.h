// A file system for tests that stores writes up to a byte budget and then fails
// them (a short write, or a full disk), and that can refuse renames and syncs.
#pragma once

#include <cerrno>
#include <cstdint>
#include <mutex>

#include "store/file_system.h"

namespace zentavo::test {

class FaultFileSystem : public store::FileSystem {
 public:
  // After `bytes` more bytes have been stored, writes fail with `error`: the write
  // that crosses the budget stores its first part and returns short, the next one
  // fails. EIO gives a short write, ENOSPC a full disk.
  void failWritesAfter(std::int64_t bytes, int error) {
    std::lock_guard lock(m_mutex);
    m_budget = bytes;
    m_writeError = error;
  }
  // The next renames fail with `error`, after `after` more have succeeded.
  void failRenames(int error, int after = 0) {
    std::lock_guard lock(m_mutex);
    m_renameError = error;
    m_renamesLeft = after;
  }
  // The next `count` syncs fail with EIO, as a disk that lost a write reports it.
  void failSyncs(int count) {
    std::lock_guard lock(m_mutex);
    m_syncFailures = count;
  }
  // Every call succeeds again.
  void heal() {
    std::lock_guard lock(m_mutex);
    m_budget = -1;
    m_renameError = 0;
    m_syncFailures = 0;
  }
  // Syncs that reached this file system, failed ones included.
  int syncs() const {
    std::lock_guard lock(m_mutex);
    return m_syncs;
  }
  int failures() const {
    std::lock_guard lock(m_mutex);
    return m_failures;
  }
  // Bytes stored since the last reset (to size a budget).
  std::int64_t written() const {
    std::lock_guard lock(m_mutex);
    return m_written;
  }
  void resetWritten() {
    std::lock_guard lock(m_mutex);
    m_written = 0;
  }

  ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) override {
    return stored(size, [&](std::size_t allowed) { return FileSystem::pwrite(fd, data, allowed, offset); });
  }

  // Bytes copied inside the kernel count against the budget as written ones do.
  ssize_t copyRange(int from, off_t fromOffset, int to, off_t toOffset, std::size_t size) override {
    return stored(size, [&](std::size_t allowed) { return FileSystem::copyRange(from, fromOffset, to, toOffset, allowed); });
  }

  int sync(int fd) override {
    {
      std::lock_guard lock(m_mutex);
      ++m_syncs;
      if (m_syncFailures > 0) {
        --m_syncFailures;
        ++m_failures;
        errno = EIO;
        return -1;
      }
    }
    return FileSystem::sync(fd);
  }

  void rename(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) override {
    {
      std::lock_guard lock(m_mutex);
      if (m_renameError != 0 && m_renamesLeft-- <= 0) {
        ++m_failures;
        ec = std::error_code(m_renameError, std::generic_category());
        return;
      }
    }
    FileSystem::rename(from, to, ec);
  }

 private:
  template <class Store>
  ssize_t stored(std::size_t size, Store store) {
    std::size_t allowed = size;
    {
      std::lock_guard lock(m_mutex);
      if (m_budget >= 0 && static_cast<std::int64_t>(size) > m_budget) {
        if (m_budget == 0) {
          ++m_failures;
          errno = m_writeError;
          return -1;
        }
        allowed = static_cast<std::size_t>(m_budget);
      }
    }
    ssize_t n = store(allowed);
    if (n > 0) {
      std::lock_guard lock(m_mutex);
      m_written += n;
      if (m_budget >= 0) m_budget -= n;
    }
    return n;
  }

  mutable std::mutex m_mutex;
  std::int64_t m_budget = -1;
  int m_writeError = EIO;
  int m_renameError = 0;
  int m_renamesLeft = 0;
  int m_syncFailures = 0;
  int m_syncs = 0;
  int m_failures = 0;
  std::int64_t m_written = 0;
};

}  // namespace zentavo::test
