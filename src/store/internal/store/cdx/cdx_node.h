// One 512-byte node of a compound index tree, decoded: the keys at full length
// (padded), their record numbers and, for interior nodes, the child offsets.
// Leaves are stored compressed (duplicate and trailing counts, record-number bit
// fields); decodeNode checks every count against the page so a damaged node is
// refused rather than misread. Layout: doc/formats/cdx.md, "Nodes".
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/byte_order.h"
#include "store/dbf_types.h"

namespace zentavo::store::cdx {

inline constexpr std::uint32_t kPageSize = 512;
inline constexpr std::uint32_t kNoPage = 0xFFFFFFFF;
inline constexpr std::uint16_t kAttrRoot = 0x01;
inline constexpr std::uint16_t kAttrLeaf = 0x02;
inline constexpr int kLeafHeader = 24;
inline constexpr int kInteriorHeader = 12;

using Page = std::span<std::byte, kPageSize>;
using ConstPage = std::span<const std::byte, kPageSize>;

struct Node {
  std::uint32_t page = 0;
  std::uint16_t attributes = 0;
  std::uint32_t left = kNoPage;
  std::uint32_t right = kNoPage;
  std::string keys;                  // count() keys of keyLength bytes each
  std::vector<RecNo> recnos;
  std::vector<std::uint32_t> children;  // interior nodes only
  std::uint32_t owner = 0;           // header offset of the tree the node was read for
  int freeField = -1;                // leaves: the stored free-space field
  int freeComputed = -1;             // leaves: what the free space really is

  bool isLeaf() const { return (attributes & kAttrLeaf) != 0; }
  bool isRoot() const { return (attributes & kAttrRoot) != 0; }
  std::size_t count() const { return recnos.size(); }
  std::string_view key(std::size_t i, int keyLength) const {
    return std::string_view(keys).substr(i * static_cast<std::size_t>(keyLength), static_cast<std::size_t>(keyLength));
  }
  void insertEntry(std::size_t i, std::string_view key, RecNo recno, std::uint32_t child);
  void eraseEntry(std::size_t i, int keyLength);
  void setEntry(std::size_t i, std::string_view key, RecNo recno, int keyLength);
  // Moves entries [from, count) to the end of `to` (same key length).
  void moveTail(std::size_t from, Node& to, int keyLength);
};

// Bit length of a value: the duplicate and trailing counts use bitLength(keyLength) bits.
int bitLength(std::uint32_t value);
// Bytes per leaf entry that hold record numbers up to maxRecno beside the counts.
int entryBytesFor(RecNo maxRecno, int keyLength);

// Decodes the page at file offset `page`. Throws Corrupt naming `fileName`.
Node decodeNode(ConstPage bytes, std::uint32_t page, int keyLength, char pad, const std::string& fileName);
// The same into `out`, whose buffers are reused (no allocation once they are
// large enough).
void decodeNodeInto(ConstPage bytes, std::uint32_t page, int keyLength, char pad, const std::string& fileName, Node& out);

// Bytes a leaf with these entries takes (fits when <= kPageSize).
int leafBytes(const Node& node, int keyLength, char pad);
int interiorCapacity(int keyLength);
bool fits(const Node& node, int keyLength, char pad);

// Encodes a node into a zeroed page; the node must fit.
void encodeNode(const Node& node, int keyLength, char pad, Page out);

// Encodes leaf entries straight from sorted keys (bulk build): keyAt(i) points
// at keyLength bytes.
class LeafPacker {
 public:
  LeafPacker(int keyLength, char pad) : m_keyLength(keyLength), m_pad(pad) {}
  void reset();
  // Adds an entry if it still fits; false (nothing added) when the leaf is full.
  bool add(const char* key, RecNo recno);
  std::size_t count() const { return m_recnos.size(); }
  RecNo lastRecno() const { return m_recnos.back(); }
  const char* lastKey() const { return m_keys.back(); }
  void encode(std::uint16_t attributes, std::uint32_t left, std::uint32_t right, Page out) const;

 private:
  int m_keyLength;
  char m_pad;
  int m_entryBytes = 0;
  RecNo m_recnoLimit = 0;  // the largest record number the entry width holds
  int m_stored = 0;
  std::vector<const char*> m_keys;
  std::vector<RecNo> m_recnos;
  // Per entry: the bytes it shares with the one before, and its trailing pads.
  std::vector<std::pair<std::uint8_t, std::uint8_t>> m_counts;
};

// Byte order in pages: little-endian pointers and counts, big-endian record numbers.
inline std::uint32_t readLe32(const std::byte* p) { return store::le32(p); }
inline std::uint16_t readLe16(const std::byte* p) { return store::le16(p); }
inline std::uint32_t readBe32(const std::byte* p) { return store::be32(p); }
inline void writeLe32(std::byte* p, std::uint32_t v) { store::putLe32(p, v); }
inline void writeLe16(std::byte* p, std::uint16_t v) { store::putLe16(p, v); }
inline void writeBe32(std::byte* p, std::uint32_t v) { store::putBe32(p, v); }

}  // namespace zentavo::store::cdx
