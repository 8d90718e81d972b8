// The operating-system calls under the store's files, behind one interface, so
// tests can put a file system that fails in chosen ways (short writes, a full
// disk, a rename refused) under real tables, memos and indexes.
//
// Every File takes the file system that is current when it is opened and keeps it
// until it is closed; renames and removals of table files go through current().
// The calls follow POSIX: a negative or -1 result with errno set is a failure.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace zentavo::store {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual int open(const std::filesystem::path& path, int flags, mode_t mode);
  virtual int close(int fd);
  virtual ssize_t pread(int fd, void* buffer, std::size_t size, off_t offset);
  virtual ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset);
  // Copies up to size bytes between two files inside the kernel (copy_file_range,
  // which shares the blocks where the file system can); the count copied.
  virtual ssize_t copyRange(int from, off_t fromOffset, int to, off_t toOffset, std::size_t size);
  // Sets the file's modification time (futimens; the access time is left alone).
  virtual int setModified(int fd, const struct timespec& modified);
  // The file's size in *size; 0 or -1.
  virtual int size(int fd, std::uint64_t* size);
  virtual int truncate(int fd, off_t size);
  virtual int sync(int fd);
  // Makes the names in a folder durable (files created, renamed or removed
  // there): fsync of the folder. 0 or -1.
  virtual int syncDirectory(const std::filesystem::path& dir);
  // Asks for the bytes [offset, offset + length) to start on their way to the
  // disk without waiting for them (sync_file_range), so that a later sync has
  // less to wait for. A hint: 0 or -1, and a failure changes nothing.
  virtual int startWriteback(int fd, off_t offset, off_t length);
  // fcntl(fd, F_OFD_SETLK, lock).
  virtual int setLock(int fd, struct flock* lock);
  // mmap(length, PROT_READ, MAP_SHARED) of the file from offset 0; nullptr on failure.
  virtual void* mapShared(int fd, std::size_t length);
  virtual void unmap(void* address, std::size_t length);
  virtual void rename(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);
  virtual bool remove(const std::filesystem::path& path, std::error_code& ec);

  // The real file system.
  static FileSystem& standard();
  // The file system new files open on: standard() unless a Scoped one is in place.
  static FileSystem& current();

  // Puts a file system in place for this scope (tests); the previous one comes back
  // at its end. Files opened meanwhile keep it until they close, so it must outlive them.
  class Scoped {
   public:
    explicit Scoped(FileSystem& fs);
    ~Scoped();
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

   private:
    FileSystem* m_previous;
  };
};

}  // namespace zentavo::store
