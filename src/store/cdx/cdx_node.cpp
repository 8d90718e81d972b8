/*
 * Turns index pages into editable nodes and back. A node holds its keys end to end in one buffer,
 * with record numbers (and child pages, for an interior node) in parallel arrays that the edit
 * methods shift together. A page is unpacked by decodeNodeInto, changed in memory, measured with
 * fits and written by encodeNode, which relies on the node fitting. Interior pages store whole
 * keys; leaf pages drop the bytes a key shares with the one before it and its trailing pad bytes.
 * LeafPacker fills a leaf entry by entry without a node, and its pages go through the same
 * writeLeaf as encodeNode's.
 */
#include "store/cdx/cdx_node.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "store/error.h"

namespace zentavo::store::cdx {

// Position of the highest set bit, counted from 1: 10 (binary 1010) gives 4, and 0 gives 0.
int bitLength(std::uint32_t value) {
  int bits = 0;
  while (value) {
    ++bits;
    value >>= 1;
  }
  return bits;
}

// Picks the smallest entry width whose bits, after the two byte counts, hold the record number.
// With keyLength 10 each count takes 4 bits, so record 1000 (10 bits) fails at 2 bytes (8 bits
// left) and gets 3 (16 left). Short keys can run out of widths: with keyLength 1, 4 bytes leave 30
// bits and 5 leave 38, over the limit of 32, so a larger record number throws.
int entryBytesFor(RecNo maxRecno, int keyLength) {
  const int countBits = bitLength(static_cast<std::uint32_t>(keyLength));
  // Record number 0 still needs one bit; otherwise a width leaving no record bits would be
  // accepted, which decodeNodeInto refuses.
  const int need = std::max(1, bitLength(maxRecno));
  for (int e = 1; e <= 8; ++e) {
    const int r = 8 * e - 2 * countBits;
    if (r >= need && r <= 32) return e;
  }
  throwError(ErrorCode::Invalid, "record number " + std::to_string(maxRecno) + " does not fit an index leaf");
}

// The key's own size serves as the stride into the key buffer, so it must be exactly the tag's key
// length or every later key shifts out of place. A leaf ignores child.
void Node::insertEntry(std::size_t i, std::string_view key, RecNo recno, std::uint32_t child) {
  keys.insert(i * key.size(), key.data(), key.size());
  recnos.insert(recnos.begin() + static_cast<std::ptrdiff_t>(i), recno);
  if (!isLeaf()) children.insert(children.begin() + static_cast<std::ptrdiff_t>(i), child);
}

void Node::eraseEntry(std::size_t i, int keyLength) {
  const auto k = static_cast<std::size_t>(keyLength);
  keys.erase(i * k, k);
  recnos.erase(recnos.begin() + static_cast<std::ptrdiff_t>(i));
  if (!isLeaf()) children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
}

// Replaces key and record number but keeps the child page. The key must already be padded to
// keyLength, since a different size would move the keys behind it.
void Node::setEntry(std::size_t i, std::string_view key, RecNo recno, int keyLength) {
  keys.replace(i * static_cast<std::size_t>(keyLength), static_cast<std::size_t>(keyLength), key);
  recnos[i] = recno;
}

// Appends entries from..end to `to`, so whatever `to` already holds must sort before them. Both
// nodes must be of the same kind, and the sibling links are left for the caller to set.
void Node::moveTail(std::size_t from, Node& to, int keyLength) {
  const auto k = static_cast<std::size_t>(keyLength);
  to.keys.append(keys, from * k, std::string::npos);
  keys.resize(from * k);
  to.recnos.insert(to.recnos.end(), recnos.begin() + static_cast<std::ptrdiff_t>(from), recnos.end());
  recnos.resize(from);
  if (!isLeaf()) {
    to.children.insert(to.children.end(), children.begin() + static_cast<std::ptrdiff_t>(from), children.end());
    children.resize(from);
  }
}

namespace {

[[noreturn]] void corrupt(const std::string& fileName, std::uint32_t page, const std::string& fault) {
  char where[32];
  std::snprintf(where, sizeof where, "node 0x%X", page);
  throwError(ErrorCode::Corrupt, fileName + ": " + where + ": " + fault);
}

// Both compare eight bytes at a time where they can: keys are mostly long and
// share long prefixes and blank tails.
int trailingPad(const char* key, int keyLength, char pad) {
  int t = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // The cast to unsigned keeps a pad byte of 0x80 or above from being sign-extended before it is
    // repeated in all eight bytes.
    const std::uint64_t pads = 0x0101010101010101ull * static_cast<unsigned char>(pad);
    while (t + 8 <= keyLength) {
      std::uint64_t word;
      std::memcpy(&word, key + keyLength - t - 8, 8);
      // In a little-endian word the key's last byte is the highest, so leading zero bits of the
      // difference count matching tail bytes. With three pads at the end the count is 24 to 31,
      // and dividing by 8 gives 3.
      if (word != pads) return t + __builtin_clzll(word ^ pads) / 8;  // the highest bytes come last
      t += 8;
    }
  }
  while (t < keyLength && key[keyLength - 1 - t] == pad) ++t;
  return t;
}

int commonPrefix(const char* a, const char* b, int n) {
  int i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8) {
      std::uint64_t x, y;
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      if (x != y) return i + __builtin_ctzll(x ^ y) / 8;  // the lowest bytes come first
    }
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// A shift by the full 32 bits is undefined, so that width gets its own case.
std::uint32_t mask(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u; }

// One entry of a leaf page as written: the key, its record number, and how many
// leading bytes it shares with the key before it and trailing pad bytes it drops.
struct LeafEntry {
  const char* key;
  RecNo recno;
  int duplicate;
  int trailing;
};

// Writes a leaf page of n entries of e bytes each: header, entry bits, and the
// stored key parts packed from the page's end. entryAt(i) is called once for
// each i, in order.
template <class EntryAt>
void writeLeaf(std::size_t n, int keyLength, int e, std::uint16_t attributes, std::uint32_t left,
               std::uint32_t right, Page out, EntryAt entryAt) {
  std::memset(out.data(), 0, kPageSize);
  const int countBits = bitLength(static_cast<std::uint32_t>(keyLength));
  // The record number takes all bits the two counts leave, so the three fields fill the e bytes
  // exactly.
  const int r = 8 * e - 2 * countBits;
  std::byte* p = out.data();
  writeLe16(p, attributes);
  writeLe16(p + 2, static_cast<std::uint16_t>(n));
  writeLe32(p + 4, left);
  writeLe32(p + 8, right);
  writeLe32(p + 14, mask(r));
  p[18] = static_cast<std::byte>(mask(countBits));
  p[19] = static_cast<std::byte>(mask(countBits));
  p[20] = static_cast<std::byte>(r);
  p[21] = static_cast<std::byte>(countBits);
  p[22] = static_cast<std::byte>(countBits);
  p[23] = static_cast<std::byte>(e);
  // Key parts grow down from the page's end while entries grow up from the header: the first
  // entry's bytes lie last on the page. Nothing here stops the two from meeting, so the caller
  // must have checked the size.
  int keyEnd = static_cast<int>(kPageSize);
  for (std::size_t i = 0; i < n; ++i) {
    const LeafEntry en = entryAt(i);
    const int stored = keyLength - en.duplicate - en.trailing;
    keyEnd -= stored;
    std::memcpy(p + keyEnd, en.key + en.duplicate, static_cast<std::size_t>(stored));
    // Record number in the low bits, then the shared count, then the trailing count. With
    // keyLength 10 and e = 3 (r = 16), record 1000 sharing 3 bytes and dropping 2 gives 0x2303E8,
    // written low byte first as E8 03 23.
    const std::uint64_t entry = static_cast<std::uint64_t>(en.recno) | static_cast<std::uint64_t>(en.duplicate) << r |
                                static_cast<std::uint64_t>(en.trailing) << (r + countBits);
    std::byte* ep = p + kLeafHeader + static_cast<int>(i) * e;
    for (int b = 0; b < e; ++b) ep[b] = static_cast<std::byte>(entry >> (8 * b));
  }
  // The gap between the entry array and the lowest key part; decodeNodeInto works out the same
  // figure to set beside the stored one.
  const int freeSpace = keyEnd - (kLeafHeader + static_cast<int>(n) * e);
  writeLe16(p + 12, static_cast<std::uint16_t>(freeSpace));
}

// Writes the leaf layout for entries given by accessors.
template <class KeyAt>
void encodeLeafEntries(std::size_t n, KeyAt keyAt, const RecNo* recnos, int keyLength, char pad,
                       std::uint16_t attributes, std::uint32_t left, std::uint32_t right, Page out) {
  // One width serves the whole leaf, so the largest record number must be known before the first
  // entry is written.
  RecNo maxRecno = 0;
  for (std::size_t i = 0; i < n; ++i) maxRecno = std::max(maxRecno, recnos[i]);
  const char* prev = nullptr;
  writeLeaf(n, keyLength, entryBytesFor(maxRecno, keyLength), attributes, left, right, out, [&](std::size_t i) {
    const char* key = keyAt(i);
    const int t = trailingPad(key, keyLength, pad);
    // The shared count stops where the pad tail begins, or the same bytes would be dropped twice
    // and the stored length turn negative. A repeated "SMITH" padded to 10 has 10 bytes in common
    // and 5 pads, so it shares 5, drops 5 and stores none.
    const int d = prev ? std::min(commonPrefix(prev, key, keyLength), keyLength - t) : 0;
    prev = key;
    return LeafEntry{key, recnos[i], d, t};
  });
}

}  // namespace

// Each interior entry is a whole key plus 4 bytes of record number and 4 of child page.
int interiorCapacity(int keyLength) { return (static_cast<int>(kPageSize) - kInteriorHeader) / (keyLength + 8); }

// Must count exactly as encodeLeafEntries writes, or fits would pass a leaf that overruns its
// page. One large record number widens every entry: with keyLength 10, going from 65535 to 65536
// raises the width from 3 to 4 bytes and costs a byte per entry.
int leafBytes(const Node& node, int keyLength, char pad) {
  const std::size_t n = node.count();
  RecNo maxRecno = 0;
  for (RecNo r : node.recnos) maxRecno = std::max(maxRecno, r);
  int total = kLeafHeader + static_cast<int>(n) * entryBytesFor(maxRecno, keyLength);
  const char* prev = nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    const char* key = node.keys.data() + i * static_cast<std::size_t>(keyLength);
    const int t = trailingPad(key, keyLength, pad);
    const int d = prev ? std::min(commonPrefix(prev, key, keyLength), keyLength - t) : 0;
    total += keyLength - d - t;
    prev = key;
  }
  return total;
}

bool fits(const Node& node, int keyLength, char pad) {
  if (node.isLeaf()) return leafBytes(node, keyLength, pad) <= static_cast<int>(kPageSize);
  return static_cast<int>(node.count()) <= interiorCapacity(keyLength);
}

void encodeNode(const Node& node, int keyLength, char pad, Page out) {
  const std::size_t n = node.count();
  if (node.isLeaf()) {
    encodeLeafEntries(
        n, [&](std::size_t i) { return node.keys.data() + i * static_cast<std::size_t>(keyLength); },
        node.recnos.data(), keyLength, pad, node.attributes, node.left, node.right, out);
    return;
  }
  std::memset(out.data(), 0, kPageSize);
  std::byte* p = out.data();
  writeLe16(p, node.attributes);
  writeLe16(p + 2, static_cast<std::uint16_t>(n));
  writeLe32(p + 4, node.left);
  writeLe32(p + 8, node.right);
  std::byte* q = p + kInteriorHeader;
  for (std::size_t i = 0; i < n; ++i) {
    std::memcpy(q, node.keys.data() + i * static_cast<std::size_t>(keyLength), static_cast<std::size_t>(keyLength));
    // Record number and child page are big-endian here, unlike the little-endian header fields.
    writeBe32(q + keyLength, node.recnos[i]);
    writeBe32(q + keyLength + 4, node.children[i]);
    q += keyLength + 8;
  }
}

Node decodeNode(ConstPage bytes, std::uint32_t page, int keyLength, char pad, const std::string& fileName) {
  Node node;
  decodeNodeInto(bytes, page, keyLength, pad, fileName, node);
  return node;
}

// Refills a node that may have held another page, so its buffers can be reused. Only what one page
// can show is checked; key order, sibling links and child pages are taken as read. After a throw
// the node may be partly filled.
void decodeNodeInto(ConstPage bytes, std::uint32_t page, int keyLength, char pad, const std::string& fileName, Node& node) {
  const std::byte* p = bytes.data();
  node.page = page;
  node.owner = 0;
  // -1 stays in both fields for an interior page, which has no free-space field.
  node.freeField = -1;
  node.freeComputed = -1;
  node.attributes = readLe16(p);
  const int n = readLe16(p + 2);
  node.left = readLe32(p + 4);
  node.right = readLe32(p + 8);
  const auto k = static_cast<std::size_t>(keyLength);
  if (!node.isLeaf()) {
    if (n > interiorCapacity(keyLength)) corrupt(fileName, page, "interior key count " + std::to_string(n) + " does not fit a page");
    node.keys.resize(static_cast<std::size_t>(n) * k);
    node.recnos.resize(static_cast<std::size_t>(n));
    node.children.resize(static_cast<std::size_t>(n));
    const std::byte* q = p + kInteriorHeader;
    for (int i = 0; i < n; ++i) {
      std::memcpy(node.keys.data() + static_cast<std::size_t>(i) * k, q, k);
      node.recnos[static_cast<std::size_t>(i)] = readBe32(q + keyLength);
      node.children[static_cast<std::size_t>(i)] = readBe32(q + keyLength + 4);
      q += keyLength + 8;
    }
    return;
  }
  // The node may last have held an interior page, whose children must not linger in a leaf.
  node.children.clear();
  const int freeField = readLe16(p + 12);
  const int r = static_cast<int>(p[20]);
  const int dc = static_cast<int>(p[21]);
  const int tc = static_cast<int>(p[22]);
  const int e = static_cast<int>(p[23]);
  if (n > 0) {
    // An entry is gathered in 64 bits, hence at most 8 bytes, and its fields may not overlap. An
    // empty leaf skips these checks because no entry is read with the widths.
    if (e < 1 || e > 8 || r < 1 || r > 32 || dc > 8 || tc > 8 || r + dc + tc > 8 * e)
      corrupt(fileName, page, "leaf bit widths out of range (" + std::to_string(r) + "/" + std::to_string(dc) + "/" +
                                  std::to_string(tc) + " bits in " + std::to_string(e) + " bytes)");
    if (kLeafHeader + n * e > static_cast<int>(kPageSize))
      corrupt(fileName, page, "leaf key count " + std::to_string(n) + " does not fit a page");
  }
  node.keys.resize(static_cast<std::size_t>(n) * k);
  node.recnos.resize(static_cast<std::size_t>(n));
  int keyEnd = static_cast<int>(kPageSize);
  const int entriesEnd = kLeafHeader + n * e;
  char* out = node.keys.data();
  for (int i = 0; i < n; ++i) {
    const std::byte* ep = p + kLeafHeader + i * e;
    std::uint64_t entry = 0;
    for (int b = 0; b < e; ++b) entry |= static_cast<std::uint64_t>(ep[b]) << (8 * b);
    const RecNo recno = static_cast<RecNo>(entry & mask(r));
    const int d = static_cast<int>((entry >> r) & mask(dc));
    // Taken from the top of the entry, not from just above the shared count, as a page may leave
    // unused bits between them. With 4 bytes and widths 16/4/4 the trailing count starts at bit
    // 28, not 24.
    const int t = static_cast<int>((entry >> (8 * e - tc)) & mask(tc));
    if (d + t > keyLength) corrupt(fileName, page, "leaf entry " + std::to_string(i) + " has counts beyond the key length");
    // There is no earlier key to copy from; the copy below would read before the buffer.
    if (i == 0 && d > 0) corrupt(fileName, page, "first leaf entry shares bytes with no key");
    const int stored = keyLength - d - t;
    keyEnd -= stored;
    // Tested before the copy, so a bad count cannot make it read from the entry array or before
    // the page.
    if (keyEnd < entriesEnd) corrupt(fileName, page, "leaf keys overlap the entry array");
    char* key = out + static_cast<std::size_t>(i) * k;
    // The previous key is already rebuilt in full, so its prefix can be copied whole; this is why
    // entries must be decoded in order.
    if (d > 0) std::memcpy(key, key - k, static_cast<std::size_t>(d));
    std::memcpy(key + d, p + keyEnd, static_cast<std::size_t>(stored));
    std::memset(key + d + stored, pad, static_cast<std::size_t>(t));
    node.recnos[static_cast<std::size_t>(i)] = recno;
  }
  node.freeField = freeField;
  // A mismatch with the stored field does not throw; both values are kept for comparison. An empty
  // leaf repeats the stored value, so it shows no difference.
  node.freeComputed = n > 0 ? keyEnd - entriesEnd : freeField;
}

void LeafPacker::reset() {
  m_keys.clear();
  m_recnos.clear();
  m_counts.clear();
  m_entryBytes = 0;
  m_recnoLimit = 0;
  m_stored = 0;
}

// Takes entries in tag order and returns false, with nothing changed, when the page would
// overflow; the caller then encodes, resets and adds the entry again. False from an empty packer
// means the entry fits no leaf. Only the key's pointer is kept, so its bytes must stay in place
// until encode is done.
bool LeafPacker::add(const char* key, RecNo recno) {
  const int t = trailingPad(key, m_keyLength, m_pad);
  const int d = m_keys.empty() ? 0 : std::min(commonPrefix(m_keys.back(), key, m_keyLength), m_keyLength - t);
  const int stored = m_keyLength - d - t;
  // The entry width follows the largest record number, and only grows.
  const int e = recno > m_recnoLimit || m_keys.empty() ? std::max(m_entryBytes, entryBytesFor(recno, m_keyLength)) : m_entryBytes;
  // Earlier entries are charged at the new width too. With keyLength 10, record 1000 sets 3 bytes
  // and a limit of 65535; record 70000 then raises all entries to 4 bytes.
  const int size = kLeafHeader + static_cast<int>(m_keys.size() + 1) * e + m_stored + stored;
  if (size > static_cast<int>(kPageSize)) return false;
  if (e != m_entryBytes || m_keys.empty()) {
    m_entryBytes = e;
    m_recnoLimit = mask(8 * e - 2 * bitLength(static_cast<std::uint32_t>(m_keyLength)));  // what fits that width
  }
  m_stored += stored;
  m_keys.push_back(key);
  m_recnos.push_back(recno);
  // Both counts fit a byte because a key has at most 240 bytes.
  m_counts.push_back({static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(t)});
  return true;
}

void LeafPacker::encode(std::uint16_t attributes, std::uint32_t left, std::uint32_t right, Page out) const {
  // The counts add() worked out, written as encodeLeafEntries writes them.
  const std::size_t n = m_keys.size();
  // An empty packer has width 0, which would leave a negative number of record bits; this takes
  // the width encodeLeafEntries gives an empty leaf.
  const int e = n > 0 ? m_entryBytes : entryBytesFor(0, m_keyLength);
  writeLeaf(n, m_keyLength, e, attributes, left, right, out, [this](std::size_t i) {
    return LeafEntry{m_keys[i], m_recnos[i], m_counts[i].first, m_counts[i].second};
  });
}

}  // namespace zentavo::store::cdx
