// Memo files beside a table: FoxPro .fpt (big-endian block header, any block size)
// for writing and reading, and dBase .dbt (III and IV) for reading. See
// doc/formats/memo.md. New memos are always appended, never written over a memo a
// record may still point to, so a crash mid-write cannot damage existing text;
// pack compacts the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/file.h"

namespace zentavo::store {

inline constexpr std::uint32_t kMemoTypePicture = 0;
inline constexpr std::uint32_t kMemoTypeText = 1;
inline constexpr std::uint32_t kMemoTypeObject = 2;
inline constexpr std::uint32_t kFptHeaderSize = 512;
inline constexpr std::uint16_t kDefaultBlockSize = 64;

class MemoFile {
 public:
  enum class Kind { Fpt, Dbt3, Dbt4 };

  static MemoFile open(const std::filesystem::path& path, Kind kind, bool writable);
  static MemoFile create(const std::filesystem::path& path, std::uint16_t blockSize = kDefaultBlockSize);

  MemoFile() = default;
  bool isOpen() const { return m_file.isOpen(); }
  Kind kind() const { return m_kind; }
  std::uint32_t blockSize() const { return m_blockSize; }
  const std::filesystem::path& path() const { return m_file.path(); }

  struct Block {
    std::uint32_t type = kMemoTypeText;
    std::string data;
  };
  // Reads the memo at a block number; throws Corrupt when the block or its length
  // runs outside the file. Block 0 reads as empty.
  Block read(std::uint32_t block) const;
  // The same into `data` (its capacity kept for the next memo); returns the type.
  // Memos come from a window of the file, so reading memos in file order (a
  // scan, or every few memos in file order) costs one read per 64 KiB; a memo
  // elsewhere costs one short read, two when it is longer than a kilobyte. The file's size is asked again only
  // when a memo lies beyond the size last seen. The window stays valid because
  // memo bytes once written never change until a pack or zap replaces the file.
  std::uint32_t readInto(std::uint32_t block, std::string& data) const;
  // Appends a memo and returns its block number (0 for empty data, which needs no
  // block). The caller holds the table's header lock when the table is shared.
  std::uint32_t append(std::string_view data, std::uint32_t type = kMemoTypeText);
  // The next free block as the header says now (re-read every time), or as kept
  // while held.
  std::uint32_t nextFree() const;
  // While the caller holds the table's header lock over many appends (a batch),
  // the next free block is kept here and written to the header once, at
  // releaseNextFree(); a crash in between leaves only unreferenced bytes past
  // the header's end, as a single append does.
  void holdNextFree();
  void releaseNextFree();
  // Stops holding without writing (the appends were cut back).
  void dropHeldNextFree() noexcept {
    m_holding = false;
    m_heldDirty = false;
  }
  // Resets the file to an empty header (zap).
  void clear();
  // Undoes appends: the next free block goes back to `nextFree` and the file is
  // cut there (an append that failed or was rolled back).
  void cutBack(std::uint32_t nextFree);
  // Fills a new FoxPro memo file through a large buffer; finish() writes what is
  // left and the header's next-free pointer.
  class Writer {
   public:
    // Takes a full buffer (its bytes and where in which file they go) in place
    // of writing it, and gives back an empty buffer to fill next.
    using Spill = std::function<std::string(File& file, std::uint64_t offset, std::string bytes)>;
    explicit Writer(MemoFile& file, std::size_t buffer = 4u << 20, Spill spill = {});
    std::uint32_t add(std::string_view data, std::uint32_t type = kMemoTypeText);
    void finish();
    // The block the next memo added takes.
    std::uint32_t next() const { return m_next; }
    // Where a memo of `size` bytes goes when the next free block is `next`,
    // which moves past it: the rule add() numbers by, for numbering memos ahead.
    // 0 (and `next` as it was) for an empty memo; Overflow when the file would
    // pass its last block number.
    // Inline: pack numbers every memo by it.
    std::uint32_t place(std::uint64_t& next, std::size_t size) const {
      if (size == 0) return 0;
      const std::uint64_t bytes = 8 + std::uint64_t{size} + m_blockSize - 1;
      const std::uint64_t blocks = m_blockShift >= 0 ? bytes >> m_blockShift : bytes / m_blockSize;
      if (next + blocks > 0xFFFFFFFFull) full();
      const auto block = static_cast<std::uint32_t>(next);
      next += blocks;
      return block;
    }

   private:
    void spill();
    [[noreturn]] void full() const;
    MemoFile& m_file;
    std::uint32_t m_blockSize;
    int m_blockShift;  // log2 of the block size when it is a power of two, else -1
    Spill m_spill;
    std::size_t m_capacity;
    std::uint32_t m_next;          // the block the next memo takes
    std::uint64_t m_bufferStart;   // file offset of m_buffer[0]
    std::string m_buffer;
  };

  void sync() { m_file.sync(); }
  void close() { m_file.close(); }
  void closeAside() { m_file.closeAside(); }
  std::uint64_t fileSize() const { return m_file.size(); }
  // Reads up to out.size() bytes at `offset` (fewer at the end of the file) as
  // they stand.
  std::size_t readAt(std::uint64_t offset, std::span<std::byte> out) const { return m_file.readAt(offset, out); }

 private:
  static constexpr std::size_t kWindow = 64 * 1024;
  static constexpr std::size_t kNearWindow = 1024;
  // A memo this far past the window's end is still read with a whole window.
  static constexpr std::size_t kOnwardGap = 8192;
  // Bytes [offset, offset + length) of the file through the window: a view into
  // it, or an empty view when they lie beyond the file as read.
  std::string_view windowed(std::uint64_t offset, std::size_t length) const;
  // The file's size, asked again when an offset lies beyond the size last seen.
  std::uint64_t sizeFor(std::uint64_t end) const;

  File m_file;
  mutable std::uint64_t m_knownSize = 0;
  std::string m_appendBuffer;  // append's blocks, kept for the capacity
  bool m_holding = false;
  std::uint32_t m_heldNext = 0;  // while holding: the next free block
  bool m_heldDirty = false;      // ... and it is not in the header yet
  mutable std::string m_window;            // file bytes from m_windowOffset on
  mutable std::uint64_t m_windowOffset = 0;
  Kind m_kind = Kind::Fpt;
  std::uint32_t m_blockSize = kDefaultBlockSize;
};

}  // namespace zentavo::store
