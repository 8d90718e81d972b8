// The files of the store: positioned reads and writes, byte-range locks and
// whole-file replacement. All table, memo and index I/O goes through File, and
// File through the FileSystem current when it was opened (file_system.h), so
// tests can make writes, syncs and renames fail.
//
// Locks are Linux open-file-description locks (F_OFD_SETLK): they belong to this
// open of the file, so closing another descriptor of the same file in the process
// does not drop them, and two opens in one process conflict like two processes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "store/file_system.h"

namespace zentavo::store {

enum class LockKind { Shared, Exclusive };

class File {
 public:
  enum class Access { ReadOnly, ReadWrite };

  // Opens an existing file; throws NotFound or Io.
  static File open(const std::filesystem::path& path, Access access);
  // Creates a file, failing if it exists (Invalid) unless truncate is set.
  static File create(const std::filesystem::path& path, bool truncate = false);

  File() = default;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  bool isOpen() const { return m_fd >= 0; }
  const std::filesystem::path& path() const { return m_path; }
  bool writable() const { return m_access == Access::ReadWrite; }
  // After the file was renamed: the name it goes by from now on.
  void setPath(std::filesystem::path path) { m_path = std::move(path); }
  // Whether the path still names this open file (it may have been replaced by a
  // rename since it was opened).
  bool isAt(const std::filesystem::path& path) const;

  // Reads up to buffer.size() bytes at offset; returns the count read (short at end of file).
  std::size_t readAt(std::uint64_t offset, std::span<std::byte> buffer) const;
  // Reads exactly buffer.size() bytes or throws Corrupt naming `what`.
  void readExact(std::uint64_t offset, std::span<std::byte> buffer, const char* what) const;
  void writeAt(std::uint64_t offset, std::span<const std::byte> data);
  // Makes this file a copy of all of `source`, by copy_file_range where the two
  // file systems allow it and through a buffer where not; returns the size copied.
  std::uint64_t copyFrom(const File& source);
  void setModified(const struct timespec& modified);
  std::uint64_t size() const;
  // Changes whenever this open writes or cuts the file, takes or lets go of a
  // lock, or is opened or moved, and never takes a value twice in the process:
  // bytes read under one stamp may be older than a read under the locks held
  // once it has changed.
  std::uint64_t changeStamp() const { return m_changeStamp.load(std::memory_order_relaxed); }
  // The first `length` bytes mapped shared for reading, so that writes to them by
  // any process are seen without a read call; nullptr when the file is shorter or
  // cannot be mapped. The mapping lasts until the file is closed; the caller must
  // not let the file shrink below `length` meanwhile.
  const std::byte* mappedPrefix(std::size_t length);
  void truncate(std::uint64_t size);
  // Makes what this open wrote durable. Skipped when it wrote nothing since its
  // last sync: even a sync with nothing to write waits for the file system's
  // journal, which after a pack is busy handing back the replaced files' blocks.
  void sync();
  // Starts those bytes on their way to the disk without waiting (a hint that
  // makes a later sync shorter; failures are left to that sync to report).
  void startWriteback(std::uint64_t offset, std::uint64_t length);
  void close();
  // Closes a file that nothing will read again, such as one a rename has just
  // replaced: on the real file system a thread of its own closes it, as handing
  // back the pages of a large unlinked file takes a while. On any other file
  // system it is closed now, through that file system.
  void closeAside();

  // Byte-range locks. tryLock returns false when another open holds a conflicting lock.
  bool tryLock(std::uint64_t offset, std::uint64_t length, LockKind kind);
  // Waits for the lock, retrying for up to timeoutMs; returns false on time-out.
  bool lock(std::uint64_t offset, std::uint64_t length, LockKind kind, int timeoutMs);
  void unlock(std::uint64_t offset, std::uint64_t length);

 private:
  File(FileSystem* fs, int fd, std::filesystem::path path, Access access)
      : m_fs(fs), m_fd(fd), m_path(std::move(path)), m_access(access) {}
  [[noreturn]] void fail(const char* what) const;
  static std::uint64_t nextChangeStamp();
  void noteChange() { m_changeStamp.store(nextChangeStamp(), std::memory_order_relaxed); }

  FileSystem* m_fs = nullptr;
  int m_fd = -1;
  void* m_map = nullptr;
  std::size_t m_mapLength = 0;
  std::filesystem::path m_path;
  Access m_access = Access::ReadOnly;
  // Written (or created, or cut) since the last sync. Atomic: some files are
  // written from several threads at once.
  std::atomic<bool> m_unsynced{false};
  std::atomic<std::uint64_t> m_changeStamp{nextChangeStamp()};
};

// Makes the names in the folder of `file` durable (a file created, renamed or
// removed there); throws Io.
void syncFolder(const std::filesystem::path& file);

// Writes a whole file to a temporary name beside it, syncs and renames it into
// place, and syncs the folder.
void replaceFileAtomically(const std::filesystem::path& path, std::span<const std::byte> data);

inline std::span<const std::byte> asBytes(const std::string& s) {
  return std::as_bytes(std::span<const char>(s.data(), s.size()));
}

}  // namespace zentavo::store
