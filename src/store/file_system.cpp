/*
 * Passes each operation straight to the matching system or standard-library call and keeps no
 * state per file. Nothing is retried here: short counts and interrupted calls reach the caller as
 * they come. One process-wide pointer selects the instance that current() returns, and Scoped
 * swaps it and puts it back.
 */
#include "store/file_system.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace zentavo::store {

namespace {
// Null stands for standard(), so no start-up order matters.
std::atomic<FileSystem*> g_current{nullptr};
}  // namespace

int FileSystem::open(const std::filesystem::path& path, int flags, mode_t mode) { return ::open(path.c_str(), flags, mode); }

int FileSystem::close(int fd) { return ::close(fd); }

ssize_t FileSystem::pread(int fd, void* buffer, std::size_t size, off_t offset) { return ::pread(fd, buffer, size, offset); }

ssize_t FileSystem::pwrite(int fd, const void* data, std::size_t size, off_t offset) {
  return ::pwrite(fd, data, size, offset);
}

// The offsets are by-value copies; the kernel advances those and leaves both descriptors' own file
// positions alone.
ssize_t FileSystem::copyRange(int from, off_t fromOffset, int to, off_t toOffset, std::size_t size) {
  return ::copy_file_range(from, &fromOffset, to, &toOffset, size, 0);
}

int FileSystem::setModified(int fd, const struct timespec& modified) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, modified};
  return ::futimens(fd, times);
}

int FileSystem::size(int fd, std::uint64_t* size) {
  // On failure *size keeps its old value.
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -1;
  *size = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

int FileSystem::truncate(int fd, off_t size) { return ::ftruncate(fd, size); }

// fdatasync flushes the data and the metadata needed to read it back, such as a new length, but
// may leave out timestamps.
int FileSystem::sync(int fd) { return ::fdatasync(fd); }

int FileSystem::syncDirectory(const std::filesystem::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  int rc = ::fsync(fd);
  // close may overwrite errno, so the value fsync left is put back for the caller.
  int saved = errno;
  ::close(fd);
  errno = saved;
  return rc;
}

int FileSystem::startWriteback(int fd, off_t offset, off_t length) {
  return ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
}

int FileSystem::setLock(int fd, struct flock* lock) { return ::fcntl(fd, F_OFD_SETLK, lock); }

void* FileSystem::mapShared(int fd, std::size_t length) {
  void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
  // mmap signals failure with MAP_FAILED, which is not null.
  return p == MAP_FAILED ? nullptr : p;
}

void FileSystem::unmap(void* address, std::size_t length) { ::munmap(address, length); }

void FileSystem::rename(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) {
  std::filesystem::rename(from, to, ec);
}

bool FileSystem::remove(const std::filesystem::path& path, std::error_code& ec) { return std::filesystem::remove(path, ec); }

FileSystem& FileSystem::standard() {
  static FileSystem real;
  return real;
}

FileSystem& FileSystem::current() {
  FileSystem* fs = g_current.load(std::memory_order_acquire);
  return fs ? *fs : standard();
}

// Nested scopes must end in reverse order, as each restores the pointer it found.
FileSystem::Scoped::Scoped(FileSystem& fs) : m_previous(g_current.exchange(&fs)) {}

FileSystem::Scoped::~Scoped() { g_current.store(m_previous); }

}  // namespace zentavo::store
