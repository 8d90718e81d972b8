/*
 * Reads and appends memos stored as runs of fixed-size blocks, where a memo is known by the number
 * of its first block and block 0 means no memo. Reads check a block against the file size, then
 * take its 8-byte header and text through a cached window that follows the last place read.
 * Appends take the next free block, write the memo, and only then move the pointer in the file
 * header, or the copy held in memory between holdNextFree() and releaseNextFree(). The bulk writer
 * reads that pointer once and stores it again only in finish(), so append() must not run on the
 * same file in between.
 */
#include "store/memo_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "store/byte_order.h"
#include "store/error.h"

namespace zentavo::store {


MemoFile MemoFile::open(const std::filesystem::path& path, Kind kind, bool writable) {
  MemoFile m;
  m.m_kind = kind;
  // dBase files are opened read-only even when writable is set, which matches append() refusing
  // them.
  m.m_file = File::open(path, writable && kind == Kind::Fpt ? File::Access::ReadWrite : File::Access::ReadOnly);
  std::array<std::byte, 32> header{};
  m.m_file.readExact(0, header, "memo file header");
  if (kind == Kind::Fpt) {
    // FoxPro keeps the block size big-endian at bytes 6 and 7, dBase IV little-endian at 20 and
    // 21. A zero is corrupt for FoxPro, since later code divides by it, but means 512 for dBase
    // IV.
    m.m_blockSize = (std::to_integer<std::uint32_t>(header[6]) << 8) | std::to_integer<std::uint32_t>(header[7]);
    if (m.m_blockSize == 0) throwError(ErrorCode::Corrupt, path.string() + ": memo block size is 0");
  } else if (kind == Kind::Dbt4) {
    m.m_blockSize = std::to_integer<std::uint32_t>(header[20]) | (std::to_integer<std::uint32_t>(header[21]) << 8);
    if (m.m_blockSize == 0) m.m_blockSize = 512;
  } else {
    m.m_blockSize = 512;
  }
  return m;
}

MemoFile MemoFile::create(const std::filesystem::path& path, std::uint16_t blockSize) {
  if (blockSize == 0) throwError(ErrorCode::Invalid, path.string() + ": memo block size must not be 0");
  MemoFile m;
  m.m_kind = Kind::Fpt;
  m.m_blockSize = blockSize;
  m.m_file = File::create(path, true);
  // clear() computes the first block from m_blockSize and writes through m_file, so both must be
  // set by now.
  m.clear();
  return m;
}

void MemoFile::clear() {
  std::vector<std::byte> header(kFptHeaderSize);
  // The first block past the header, rounded up: 512 / 64 gives block 8, while a block size of 33
  // gives block 16, at byte 528.
  std::uint32_t first = (kFptHeaderSize + m_blockSize - 1) / m_blockSize;
  putBe32(header.data(), first);
  header[6] = std::byte(m_blockSize >> 8);
  header[7] = std::byte(m_blockSize & 0xFF);
  // The cached size and window describe the old contents, so they are dropped together with the
  // file's bytes.
  m_file.truncate(0);
  m_knownSize = 0;
  m_heldNext = first;
  m_heldDirty = false;
  m_window.clear();
  m_file.writeAt(0, header);
  // Pad to the first block so that next_free * block_size equals the file size.
  if (static_cast<std::uint64_t>(first) * m_blockSize > kFptHeaderSize)
    m_file.truncate(static_cast<std::uint64_t>(first) * m_blockSize);
}

void MemoFile::cutBack(std::uint32_t next) {
  std::uint32_t first = (kFptHeaderSize + m_blockSize - 1) / m_blockSize;
  // Never goes back into the header, whatever the caller passes.
  next = std::max(next, first);
  std::array<std::byte, 4> b{};
  putBe32(b.data(), next);
  m_file.writeAt(0, b);
  m_file.truncate(static_cast<std::uint64_t>(next) * m_blockSize);
  // The header already holds this value, so a later releaseNextFree() has nothing to write.
  m_heldNext = next;
  m_heldDirty = false;
}

void MemoFile::holdNextFree() {
  if (m_holding || m_kind != Kind::Fpt) return;
  // Must run before m_holding is set, because nextFree() would then return the old m_heldNext. A
  // second call while holding returns early, which keeps the blocks already handed out.
  m_heldNext = nextFree();
  m_heldDirty = false;
  m_holding = true;
}

void MemoFile::releaseNextFree() {
  if (!m_holding) return;
  if (m_heldDirty) {
    std::array<std::byte, 4> next{};
    putBe32(next.data(), m_heldNext);
    m_file.writeAt(0, next);
  }
  m_holding = false;
  m_heldDirty = false;
}

std::uint32_t MemoFile::nextFree() const {
  if (m_holding) return m_heldNext;
  std::array<std::byte, 4> b{};
  m_file.readExact(0, b, "memo file header");
  return m_kind == Kind::Fpt ? be32(b.data()) : le32(b.data());
}

MemoFile::Block MemoFile::read(std::uint32_t block) const {
  Block out;
  out.type = readInto(block, out.data);
  return out;
}

std::uint64_t MemoFile::sizeFor(std::uint64_t end) const {
  // Asks the file again only when the cached size is too small, so a file grown by another process
  // is noticed without a size query per memo.
  if (end > m_knownSize) m_knownSize = m_file.size();
  return m_knownSize;
}

std::uint32_t MemoFile::readInto(std::uint32_t block, std::string& data) const {
  data.clear();
  if (block == 0) return kMemoTypeText;
  auto corrupt = [&](const std::string& what) {
    throwError(ErrorCode::Corrupt, "corrupt memo block " + std::to_string(block) + " in " + m_file.path().string() + ": " + what);
  };
  std::uint64_t offset = static_cast<std::uint64_t>(block) * m_blockSize;
  if (m_kind == Kind::Fpt && offset < kFptHeaderSize) corrupt("inside the header");
  // Asking for offset + 1 refreshes the cached size when the memo starts exactly at the old end of
  // the file.
  std::uint64_t size = sizeFor(offset + 1);
  if (offset >= size) corrupt("beyond the end of the file");
  if (m_kind == Kind::Dbt3) {
    // dBase III: text up to the first 0x1A, within the file.
    std::array<char, 512> chunk{};
    std::uint64_t pos = offset;
    while (pos < size) {
      std::size_t n = m_file.readAt(pos, std::as_writable_bytes(std::span(chunk)));
      if (n == 0) break;
      std::string_view piece(chunk.data(), n);
      std::size_t end = piece.find('\x1A');
      if (end != std::string_view::npos) {
        data.append(piece.substr(0, end));
        break;
      }
      data.append(piece);
      pos += n;
    }
    return kMemoTypeText;
  }
  if (offset + 8 > size) corrupt("block header cut off");
  std::string_view head = windowed(offset, 8);
  // windowed() returns an empty view when the read came up short, which the cached size alone
  // cannot rule out.
  if (head.size() < 8) corrupt("block header cut off");
  std::uint32_t type = kMemoTypeText;
  std::uint64_t length = 0;
  if (m_kind == Kind::Fpt) {
    type = be32(head.data());
    length = be32(head.data() + 4);
  } else {
    // dBase IV: FF FF 08 00, then the length including these 8 bytes.
    length = le32(head.data() + 4);
    // A stored length of 108 means 100 bytes of text; anything below 8 reads as empty instead of
    // wrapping around.
    length = length >= 8 ? length - 8 : 0;
  }
  if (offset + 8 + length > sizeFor(offset + 8 + length))
    corrupt("length " + std::to_string(length) + " runs past the end of the file");
  if (length <= kWindow) {
    // This call may refill the window and invalidate head, so type and length were taken out of it
    // first. Memos longer than the window skip it and are read straight into data.
    std::string_view text = windowed(offset + 8, static_cast<std::size_t>(length));
    if (text.size() == length) {
      data.assign(text);
      return type;
    }
  }
  data.resize(static_cast<std::size_t>(length));
  m_file.readExact(offset + 8, std::as_writable_bytes(std::span(data.data(), data.size())), "memo data");
  return type;
}

std::string_view MemoFile::windowed(std::uint64_t offset, std::size_t length) const {
  auto inside = [&] { return offset >= m_windowOffset && offset + length <= m_windowOffset + m_window.size(); };
  if (!inside()) {
    // A memo running past the window's end, or starting a little after it: a
    // walk in file order (a scan, or the rows of a batch read in record order,
    // which may pass over some memos), which a whole window serves for many
    // memos. Anywhere else a short read serves the memo's head and most memos
    // (the memos of rows read in some other order lie far apart, and a window
    // read for each would copy far more than they hold).
    const std::uint64_t end = m_windowOffset + m_window.size();
    // With a window covering bytes 0 to 65536, a memo at 70000 lies within the 8192-byte gap and
    // loads a whole window; one at 80000, or one before the window, loads 1 KiB.
    const bool onward = !m_window.empty() && offset >= m_windowOffset && offset <= end + kOnwardGap;
    // At least length bytes are requested, so a refill fails to cover the range only at the end of
    // the file. The returned view lasts until the next refill.
    m_window.resize(std::max(length, onward ? kWindow : kNearWindow));
    std::size_t got = m_file.readAt(offset, std::as_writable_bytes(std::span(m_window.data(), m_window.size())));
    m_window.resize(got);
    m_windowOffset = offset;
    if (!inside()) return {};
  }
  return std::string_view(m_window).substr(static_cast<std::size_t>(offset - m_windowOffset), length);
}

std::uint32_t MemoFile::append(std::string_view data, std::uint32_t type) {
  if (m_kind != Kind::Fpt) throwError(ErrorCode::Invalid, m_file.path().string() + ": dBase memo files are read-only here");
  if (data.empty()) return 0;
  std::uint32_t first = (kFptHeaderSize + m_blockSize - 1) / m_blockSize;
  // A header pointer that is too low would otherwise put the memo over the file header.
  std::uint32_t block = std::max(nextFree(), first);
  std::uint64_t total = 8 + data.size();
  // Rounded up to whole blocks: 100 bytes plus the 8-byte header take two blocks of 64, and the
  // last 20 bytes stay zero.
  std::uint64_t blocks = (total + m_blockSize - 1) / m_blockSize;
  if (static_cast<std::uint64_t>(block) + blocks > 0xFFFFFFFFull)
    throwError(ErrorCode::Overflow, m_file.path().string() + ": memo file is full");
  std::string& buffer = m_appendBuffer;
  buffer.assign(static_cast<std::size_t>(blocks * m_blockSize), '\0');
  auto* p = reinterpret_cast<std::byte*>(buffer.data());
  putBe32(p, type);
  putBe32(p + 4, static_cast<std::uint32_t>(data.size()));
  std::copy(data.begin(), data.end(), buffer.begin() + 8);
  // Data first, then the header's next-free pointer: a crash in between leaves
  // only unreferenced bytes past the end.
  m_file.writeAt(static_cast<std::uint64_t>(block) * m_blockSize, asBytes(buffer));
  if (m_holding) {
    m_heldNext = static_cast<std::uint32_t>(block + blocks);
    m_heldDirty = true;
  } else {
    std::array<std::byte, 4> next{};
    putBe32(next.data(), static_cast<std::uint32_t>(block + blocks));
    m_file.writeAt(0, next);
  }
  // Lets the new memo be read back without asking for the file size again.
  m_knownSize = std::max<std::uint64_t>(m_knownSize, static_cast<std::uint64_t>(block + blocks) * m_blockSize);
  return block;
}

// ---------------------------------------------------------------------------
// Reading and writing in bulk

MemoFile::Writer::Writer(MemoFile& file, std::size_t buffer, Spill spill)
    : m_file(file), m_blockSize(file.m_blockSize),
      m_blockShift(std::has_single_bit(file.m_blockSize) ? std::countr_zero(file.m_blockSize) : -1),
      m_spill(std::move(spill)), m_capacity(buffer), m_next(std::max(file.nextFree(), (kFptHeaderSize + file.m_blockSize - 1) / file.m_blockSize)) {
  m_bufferStart = static_cast<std::uint64_t>(m_next) * m_file.m_blockSize;
  // The extra 64 KiB leaves room for the memo that crosses the capacity, as the buffer is spilled
  // only after a memo is added whole.
  m_buffer.reserve(m_capacity + 64 * 1024);
}

void MemoFile::Writer::full() const { throwError(ErrorCode::Overflow, m_file.path().string() + ": memo file is full"); }

std::uint32_t MemoFile::Writer::add(std::string_view data, std::uint32_t type) {
  // place() works on a copy, so an overflow thrown there leaves m_next and the buffer unchanged.
  std::uint64_t next = m_next;
  const std::uint32_t block = place(next, data.size());
  if (block == 0) return 0;
  const std::size_t bytes = static_cast<std::size_t>(next - m_next) * m_file.m_blockSize;
  std::array<std::byte, 8> head{};
  putBe32(head.data(), type);
  putBe32(head.data() + 4, static_cast<std::uint32_t>(data.size()));
  m_buffer.append(reinterpret_cast<const char*>(head.data()), head.size());
  m_buffer.append(data);
  // Zero padding to the block end keeps m_bufferStart plus the buffer size equal to m_next times
  // the block size.
  m_buffer.resize(m_buffer.size() + bytes - 8 - data.size(), '\0');
  m_next = static_cast<std::uint32_t>(next);
  if (m_buffer.size() >= m_capacity) spill();
  return block;
}

void MemoFile::Writer::spill() {
  if (m_buffer.empty()) return;
  // Taken before the buffer is moved into the callback, since the file offset still has to advance
  // by it.
  const std::size_t size = m_buffer.size();
  if (m_spill) {
    m_buffer = m_spill(m_file.m_file, m_bufferStart, std::move(m_buffer));
    m_buffer.clear();
    m_buffer.reserve(m_capacity + 64 * 1024);
  } else {
    m_file.m_file.writeAt(m_bufferStart, asBytes(m_buffer));
    m_buffer.clear();
  }
  m_bufferStart += size;
}

void MemoFile::Writer::finish() {
  // The remaining memos go out before the pointer that covers them. The callback receives only
  // memo bytes; the pointer is written directly.
  spill();
  std::array<std::byte, 4> next{};
  putBe32(next.data(), m_next);
  m_file.m_file.writeAt(0, next);
}

}  // namespace zentavo::store
