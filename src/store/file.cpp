/*
 * Wraps one open descriptor, plus an optional shared mapping of its first bytes, in a movable
 * owner that reads, writes, copies, locks and syncs by absolute offset. Most system calls go
 * through the FileSystem that was current when the file was opened, and failures surface as typed
 * errors carrying the path. Writes and truncations raise m_unsynced, which sync() consumes, so
 * syncing an unchanged file costs nothing. The free functions at the end build on this to replace
 * a whole file so that a crash leaves either the old or the new content.
 */
#include "store/file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>
#include <algorithm>

#include "store/error.h"

namespace zentavo::store {

namespace {
// Reads errno as it stands, so call it before anything else that could overwrite the value.
std::string errnoText() { return std::strerror(errno); }
}  // namespace

File File::open(const std::filesystem::path& path, Access access) {
  FileSystem& fs = FileSystem::current();
  int flags = (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  int fd = fs.open(path, flags, 0);
  if (fd < 0) {
    if (errno == ENOENT) throwError(ErrorCode::NotFound, path.string() + ": no such file");
    throwError(ErrorCode::Io, path.string() + ": cannot open: " + errnoText());
  }
  return File(&fs, fd, path, access);
}

File File::create(const std::filesystem::path& path, bool truncate) {
  FileSystem& fs = FileSystem::current();
  // Without truncate, O_EXCL makes an existing file an error instead of opening it; the EEXIST
  // branch below reports that case.
  int flags = O_RDWR | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_EXCL);
  int fd = fs.open(path, flags, 0666);
  if (fd < 0) {
    if (errno == EEXIST) throwError(ErrorCode::Invalid, path.string() + ": file already exists");
    throwError(ErrorCode::Io, path.string() + ": cannot create: " + errnoText());
  }
  File created(&fs, fd, path, Access::ReadWrite);
  created.m_unsynced = true;  // its name and size are new
  return created;
}

// The first stamp is 1, so 0 can serve as "none yet". Relaxed order is enough because only the
// uniqueness of the number matters, not the order of other memory accesses.
std::uint64_t File::nextChangeStamp() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

File::File(File&& other) noexcept
    : m_fs(other.m_fs), m_fd(other.m_fd), m_map(other.m_map), m_mapLength(other.m_mapLength),
      m_path(std::move(other.m_path)), m_access(other.m_access), m_unsynced(other.m_unsynced.load()) {
  // Clearing the descriptor and the mapping turns the source's destructor into a no-op; otherwise
  // both objects would release the same resources. The stale m_mapLength does no harm, as it
  // counts only while m_map is set.
  other.m_fd = -1;
  other.m_map = nullptr;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // Releases what this object holds before the members are overwritten, since the old descriptor
    // and mapping would otherwise leak.
    close();
    m_fs = other.m_fs;
    m_fd = other.m_fd;
    m_map = other.m_map;
    m_mapLength = other.m_mapLength;
    other.m_map = nullptr;
    m_path = std::move(other.m_path);
    m_access = other.m_access;
    m_unsynced = other.m_unsynced.load();
    noteChange();
    other.m_fd = -1;
  }
  return *this;
}

File::~File() { close(); }

// May be called repeatedly: each resource is reset once released. It does not sync, so a caller
// that needs the data on disk calls sync() first.
void File::close() {
  if (m_map) {
    m_fs->unmap(m_map, m_mapLength);
    m_map = nullptr;
  }
  if (m_fd >= 0) {
    m_fs->close(m_fd);
    m_fd = -1;
  }
}

// Hands the release to a detached thread so the caller does not wait for it. Only the standard
// file system qualifies, because the thread calls the system directly; any other gets the ordinary
// close().
void File::closeAside() {
  if (m_fd < 0 || m_fs != &FileSystem::standard()) {
    close();
    return;
  }
  // The members are emptied first and the thread captures plain values, not this, so the File may
  // be destroyed while the thread still runs.
  const int fd = std::exchange(m_fd, -1);
  void* map = std::exchange(m_map, nullptr);
  const std::size_t length = std::exchange(m_mapLength, 0);
  try {
    std::thread([fd, map, length] {
      if (map) ::munmap(map, length);
      ::close(fd);
    }).detach();
  } catch (const std::system_error&) {  // no thread to be had: close it here
    if (map) ::munmap(map, length);
    ::close(fd);
  }
}

void File::fail(const char* what) const {
  throwError(ErrorCode::Io, m_path.string() + ": " + what + ": " + errnoText());
}

// Returns fewer bytes than asked only when the end of the file is reached; short reads and
// interrupted calls are continued.
std::size_t File::readAt(std::uint64_t offset, std::span<std::byte> buffer) const {
  std::size_t done = 0;
  while (done < buffer.size()) {
    ssize_t n = m_fs->pread(m_fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("read failed");
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void File::readExact(std::uint64_t offset, std::span<std::byte> buffer, const char* what) const {
  if (readAt(offset, buffer) != buffer.size())
    throwError(ErrorCode::Corrupt, m_path.string() + ": " + what + " runs past the end of the file");
}

void File::writeAt(std::uint64_t offset, std::span<const std::byte> data) {
  if (m_access != Access::ReadWrite) throwError(ErrorCode::Invalid, m_path.string() + ": opened read-only");
  // Set before the first byte goes out, so a write that fails halfway still leaves the file marked
  // as needing a sync.
  m_unsynced.store(true, std::memory_order_relaxed);
  noteChange();
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = m_fs->pwrite(m_fd, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("write failed");
    }
    if (n == 0) {
      errno = EIO;  // a write that stores nothing and reports no error would repeat for ever
      fail("write failed");
    }
    done += static_cast<std::size_t>(n);
  }
}

std::uint64_t File::copyFrom(const File& source) {
  if (m_access != Access::ReadWrite) throwError(ErrorCode::Invalid, m_path.string() + ": opened read-only");
  m_unsynced.store(true, std::memory_order_relaxed);
  truncate(0);
  const std::uint64_t total = source.size();
  std::uint64_t done = 0;
  while (done < total) {
    // At most 1 GiB per call: a 2.5 GiB source takes at least three rounds, each starting at done.
    const std::size_t ask = static_cast<std::size_t>(std::min<std::uint64_t>(total - done, 1u << 30));
    ssize_t n = m_fs->copyRange(source.m_fd, static_cast<off_t>(done), m_fd, static_cast<off_t>(done), ask);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Files on different file systems, or one that cannot copy in the kernel:
      // the rest goes through a buffer.
      if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL) break;
      fail("copy failed");
    }
    if (n == 0) break;  // the source is shorter than it was
    done += static_cast<std::uint64_t>(n);
  }
  if (done < total) {
    std::vector<std::byte> buffer(1 << 20);
    // Continues from done, keeping what the kernel already copied. It runs until the source yields
    // nothing rather than stopping at total, so the returned count is what was really copied.
    for (;;) {
      const std::size_t n = source.readAt(done, buffer);
      if (n == 0) break;
      writeAt(done, std::span<const std::byte>(buffer.data(), n));
      done += n;
    }
  }
  return done;
}

void File::setModified(const struct timespec& modified) {
  if (m_fs->setModified(m_fd, modified) != 0) fail("cannot set the modification time");
}

std::uint64_t File::size() const {
  std::uint64_t size = 0;
  if (m_fs->size(m_fd, &size) != 0) fail("stat failed");
  return size;
}

// The first successful mapping is kept until close, so pointers already handed out stay valid; a
// later request for a longer prefix gets nullptr. The size check matters because touching mapped
// pages beyond the end of the file raises SIGBUS.
const std::byte* File::mappedPrefix(std::size_t length) {
  if (m_map && m_mapLength >= length) return static_cast<const std::byte*>(m_map);
  if (m_map || m_fd < 0 || size() < length) return nullptr;
  m_map = m_fs->mapShared(m_fd, length);
  m_mapLength = m_map ? length : 0;
  return static_cast<const std::byte*>(m_map);
}

void File::truncate(std::uint64_t size) {
  m_unsynced.store(true, std::memory_order_relaxed);
  noteChange();
  if (m_fs->truncate(m_fd, static_cast<off_t>(size)) != 0) fail("truncate failed");
}

void File::sync() {
  // The flag is cleared before the sync, not after, so a write arriving meanwhile raises it again
  // and is not forgotten. A failed sync puts it back.
  if (!m_unsynced.exchange(false, std::memory_order_relaxed)) return;
  if (m_fs->sync(m_fd) != 0) {
    m_unsynced.store(true, std::memory_order_relaxed);
    fail("sync failed");
  }
}

// Leaves m_unsynced alone, so a later sync() still does its full work.
void File::startWriteback(std::uint64_t offset, std::uint64_t length) {
  m_fs->startWriteback(m_fd, static_cast<off_t>(offset), static_cast<off_t>(length));
}

// Compares device and inode, so it turns false once another file has been renamed over the path,
// even though this descriptor still reads the old one. A failed stat also gives false.
bool File::isAt(const std::filesystem::path& path) const {
  struct stat mine {}, named {};
  if (::fstat(m_fd, &mine) != 0 || ::stat(path.c_str(), &named) != 0) return false;
  return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

bool File::tryLock(std::uint64_t offset, std::uint64_t length, LockKind kind) {
  struct flock fl {};
  fl.l_type = static_cast<short>(kind == LockKind::Exclusive ? F_WRLCK : F_RDLCK);
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  // A write lock needs write access; a read-only open takes read locks only.
  if (kind == LockKind::Exclusive && m_access != Access::ReadWrite) fl.l_type = F_RDLCK;
  while (m_fs->setLock(m_fd, &fl) != 0) {
    if (errno == EINTR) continue;
    // Either code means another holder has a conflicting lock, which is an ordinary answer rather
    // than an error.
    if (errno == EAGAIN || errno == EACCES) return false;
    fail("lock failed");
  }
  noteChange();
  return true;
}

// Tries at least once, even with a timeout of 0. The pause doubles from 50 µs through 3.2 ms to
// 6.4 ms and stays there, so the wait can overrun the deadline by about one pause.
bool File::lock(std::uint64_t offset, std::uint64_t length, LockKind kind, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  auto pause = std::chrono::microseconds(50);
  while (!tryLock(offset, length, kind)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(pause);
    if (pause < std::chrono::milliseconds(5)) pause *= 2;
  }
  return true;
}

void File::unlock(std::uint64_t offset, std::uint64_t length) {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  // Comes before the release, while the range is still locked.
  noteChange();
  while (m_fs->setLock(m_fd, &fl) != 0) {
    if (errno == EINTR) continue;
    fail("unlock failed");
  }
}

void replaceFileAtomically(const std::filesystem::path& path, std::span<const std::byte> data) {
  std::filesystem::path tmp = path;
  // Appends to the full name ("a.dbf" becomes "a.dbf.tmp"), keeping the temporary file in the same
  // folder, since a rename cannot cross file systems.
  tmp += ".tmp";
  {
    File f = File::create(tmp, true);
    f.writeAt(0, data);
    // The content must be on disk before the rename; otherwise a crash could leave the final name
    // pointing at incomplete data.
    f.sync();
  }
  std::error_code ec;
  FileSystem::current().rename(tmp, path, ec);
  if (ec) throwError(ErrorCode::Io, path.string() + ": cannot replace: " + ec.message());
  syncFolder(path);
}

void syncFolder(const std::filesystem::path& file) {
  // Made absolute first, because a bare file name has an empty parent path. Syncing the folder
  // makes the renamed entry itself durable.
  std::filesystem::path dir = std::filesystem::absolute(file).lexically_normal().parent_path();
  if (FileSystem::current().syncDirectory(dir) != 0)
    throwError(ErrorCode::Io, dir.string() + ": cannot sync the folder: " + errnoText());
}

}  // namespace zentavo::store
