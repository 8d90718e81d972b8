// A file system for tests that runs out of space as a disk does: once `room`
// more bytes have been added to files, every write or cut that would make a
// file longer fails with ENOSPC and stores nothing, while writes inside a
// file's present length still succeed (their blocks are there already).
#pragma once

#include <cerrno>
#include <cstdint>
#include <mutex>

#include "store/file_system.h"

namespace zentavo::test {

class FullDiskFileSystem : public store::FileSystem {
 public:
  // From now on the files may grow by `room` bytes in all; -1: no limit.
  void fillAfter(std::int64_t room) {
    std::lock_guard lock(m_mutex);
    m_room = room;
  }
  // Bytes the files grew by (to size a room).
  std::int64_t grown() const {
    std::lock_guard lock(m_mutex);
    return m_grown;
  }
  int refusals() const {
    std::lock_guard lock(m_mutex);
    return m_refusals;
  }

  ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) override {
    std::uint64_t length = 0;
    if (FileSystem::size(fd, &length) != 0) return FileSystem::pwrite(fd, data, size, offset);
    const std::uint64_t end = static_cast<std::uint64_t>(offset) + size;
    const std::int64_t growth = end > length ? static_cast<std::int64_t>(end - length) : 0;
    if (!take(growth)) {
      errno = ENOSPC;
      return -1;
    }
    return FileSystem::pwrite(fd, data, size, offset);
  }

  int truncate(int fd, off_t size) override {
    std::uint64_t length = 0;
    if (FileSystem::size(fd, &length) == 0 && static_cast<std::uint64_t>(size) > length &&
        !take(static_cast<std::int64_t>(static_cast<std::uint64_t>(size) - length))) {
      errno = ENOSPC;
      return -1;
    }
    return FileSystem::truncate(fd, size);
  }

 private:
  bool take(std::int64_t growth) {
    std::lock_guard lock(m_mutex);
    if (growth == 0) return true;
    if (m_room >= 0 && growth > m_room) {
      ++m_refusals;
      return false;
    }
    if (m_room >= 0) m_room -= growth;
    m_grown += growth;
    return true;
  }

  mutable std::mutex m_mutex;
  std::int64_t m_room = -1;
  std::int64_t m_grown = 0;
  int m_refusals = 0;
};

}  // namespace zentavo::test
