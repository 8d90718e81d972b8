// The compound index file: headers, the tag directory, page allocation and the
// free lists, the node cache with its version check, and the public CdxFile and
// CdxTag operations. Header layout: doc/formats/cdx.md, "Headers".
#include "store/cdx/cdx_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

#include "store/ascii_text.h"
#include "store/cdx/cdx_state.h"
#include "store/on_threads.h"

namespace zentavo::store {

namespace cdx {

namespace {

constexpr std::uint8_t kOptUnique = 0x01;
constexpr std::uint8_t kOptNullByte = 0x02;
constexpr std::uint8_t kOptCandidate = 0x04;
constexpr std::uint8_t kOptFor = 0x08;
constexpr std::uint8_t kOptCompactCompound = 0x60;
constexpr std::uint8_t kOptStructural = 0x80;
constexpr std::uint8_t kSignatureBinary = 0x05;
constexpr std::uint32_t kOffCollation = 494;
constexpr std::uint32_t kOffOrder = 502;
constexpr std::uint32_t kOffForStart = 504;
constexpr std::uint32_t kOffForLength = 506;
constexpr std::uint32_t kOffKeyStart = 508;
constexpr std::uint32_t kOffKeyLength = 510;
constexpr std::uint32_t kPoolOffset = 512;
constexpr std::uint32_t kPoolSize = 512;

std::string hex(std::uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
  return buf;
}

std::string trimName(std::string_view key) {
  std::size_t end = key.size();
  while (end > 0 && (key[end - 1] == ' ' || key[end - 1] == '\0')) --end;
  return std::string(key.substr(0, end));
}

std::string upper(std::string_view s) { return upperAscii(s); }

std::string poolText(const std::byte* header, std::uint32_t start, std::uint32_t length) {
  const char* pool = reinterpret_cast<const char*>(header + kPoolOffset);
  std::string text(pool + start, length);
  const auto nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

}  // namespace

// Shared with the bulk build (cdx_state.h).
void encodeTagHeader(const CdxTagInfo& info, const Tree& tree, std::array<std::byte, kHeaderBytes>& h) {
  h.fill(std::byte{0});
  writeLe32(h.data(), tree.root);
  writeLe32(h.data() + 4, tree.freeHead);
  writeLe16(h.data() + 12, static_cast<std::uint16_t>(info.keyLength));
  std::uint8_t options = kOptCompactCompound;
  if (info.unique) options |= kOptUnique;
  if (info.nullByte) options |= kOptNullByte;
  if (info.candidate) options |= kOptCandidate;
  if (!info.forExpression.empty()) options |= kOptFor;
  h[14] = static_cast<std::byte>(options);
  h[15] = std::byte{1};
  writeLe16(h.data() + kOffOrder, info.descending ? 1 : 0);
  const auto keyLen = static_cast<std::uint16_t>(info.keyExpression.size() + 1);
  writeLe16(h.data() + kOffKeyStart, 0);
  writeLe16(h.data() + kOffKeyLength, keyLen);
  writeLe16(h.data() + kOffForStart, keyLen);
  writeLe16(h.data() + kOffForLength, static_cast<std::uint16_t>(info.forExpression.size() + 1));
  std::memcpy(h.data() + kPoolOffset, info.keyExpression.data(), info.keyExpression.size());
  std::memcpy(h.data() + kPoolOffset + keyLen, info.forExpression.data(), info.forExpression.size());
}

// Checks and normalises a tag description for writing.
CdxTagInfo normalised(const CdxTagInfo& in, const std::string& fileName) {
  CdxTagInfo info = in;
  info.name = upper(in.name);
  auto invalid = [&](const std::string& fault) { throwError(ErrorCode::Invalid, fileName + ": tag " + info.name + ": " + fault); };
  if (info.name.empty() || info.name.size() > static_cast<std::size_t>(kCdxMaxTagName))
    invalid("a tag name has 1 to 10 characters");
  for (char c : info.name)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) invalid("a tag name has letters, digits and _ only");
  if (info.keyLength < 1 || info.keyLength > kCdxMaxKeyLength) invalid("key length must be 1 to 240 bytes");
  if (info.keyExpression.empty()) invalid("empty key expression");
  if (info.keyExpression.find('\0') != std::string::npos || info.forExpression.find('\0') != std::string::npos)
    invalid("expression contains a NUL byte");
  if (info.keyExpression.size() + info.forExpression.size() + 2 > kPoolSize) invalid("expressions longer than 510 bytes");
  if (!info.collation.empty()) invalid("only machine collation can be written");
  if (info.nullByte) info.binaryKey = true;
  info.signature = 1;
  info.readable = true;
  info.walkable = true;
  return info;
}


void FileState::corrupt(const std::string& fault) const { throwError(ErrorCode::Corrupt, name + ": " + fault); }

std::uint32_t FileState::readVersion() {
  // Through a shared mapping of the header: every operation asks, so it must cost
  // no system call. A file too short to map is read (and reported) the plain way.
  if (const std::byte* header = file.mappedPrefix(kHeaderBytes)) {
    std::byte v[4];
    for (int i = 0; i < 4; ++i) v[i] = static_cast<const volatile std::byte*>(header)[8 + i];
    return readBe32(v);
  }
  std::array<std::byte, 4> v{};
  if (file.readAt(8, v) != v.size()) corrupt("too short for a compound index header");
  return readBe32(v.data());
}

bool FileState::syncVersion() {
  const std::uint32_t v = readVersion();
  if (versionKnown && v == version) return false;
  reset();
  version = v;
  versionKnown = true;
  return true;
}

bool FileState::versionUnchanged() {
  return versionKnown && !exclusiveHeld && file.mappedPrefix(kHeaderBytes) && readVersion() == version;
}

void FileState::refresh() {
  if (exclusiveHeld) return;
  if (!syncVersion() && cache.size() > kMaxCachedNodes) clearCache();
}

void FileState::clearCache() {
  for (auto& [page, n] : cache)
    if (spareNodes.size() < kMaxSpareNodes) spareNodes.push_back(std::move(n));
  cache.clear();
  aheadPages = 0;
}

void FileState::forget(std::uint32_t page) {
  auto it = cache.find(page);
  if (it == cache.end()) return;
  if (spareNodes.size() < kMaxSpareNodes) spareNodes.push_back(std::move(it->second));
  cache.erase(it);
}

void FileState::reset() {
  clearCache();
  directoryLoaded = false;
  ++stamp;
  fileSize = file.size();
}

void FileState::releaseShared() {
  if (sharedHeld) {
    file.unlock(kIndexLockOffset, 1);
    sharedHeld = false;
  }
}

void FileState::beforeDiskRead() {
  if (exclusiveHeld || sharedHeld) return;
  if (!file.lock(kIndexLockOffset, 1, LockKind::Shared, lockTimeoutMs))
    throwError(ErrorCode::FileInUse, name + ": index is locked by another user");
  sharedHeld = true;
  const std::uint32_t v = readVersion();
  if (v != version || file.size() != fileSize) {
    version = v;
    versionKnown = true;
    throw Restart{};
  }
}

void FileState::readBytes(std::uint64_t offset, std::span<std::byte> out, const char* what) {
  beforeDiskRead();
  if (offset + out.size() > fileSize) corrupt(std::string(what) + " at " + hex(offset) + " lies outside the file");
  file.readExact(offset, out, what);
}

void FileState::checkPage(std::uint32_t page) const {
  if (page % kPageSize != 0 || page < kHeaderBytes || std::uint64_t{page} + kPageSize > fileSize)
    corrupt("node offset " + hex(page) + " is not a page inside the file");
}

const Node& FileState::node(const Tree& tree, std::uint32_t page) {
  auto it = cache.find(page);
  if (it != cache.end()) {
    if (it->second->owner != tree.header) corrupt("node " + hex(page) + " belongs to two trees");
    return *it->second;
  }
  checkPage(page);
  const std::byte* bytes = nullptr;
  std::array<std::byte, kPageSize> one{};
  if (exclusiveHeld) {
    readBytes(page, one, "index node");
    bytes = one.data();
  } else {
    if (aheadPages == 0 || page < aheadFirst || page >= aheadFirst + aheadPages * kPageSize) {
      // A run of pages from this one, as far as the file goes, in one read.
      const std::uint64_t pages = std::min<std::uint64_t>(kReadAheadPages, (fileSize - page) / kPageSize);
      ahead.resize(pages * kPageSize);
      aheadPages = 0;
      readBytes(page, ahead, "index node");
      aheadFirst = page;
      aheadPages = static_cast<std::uint32_t>(pages);
    }
    bytes = ahead.data() + (page - aheadFirst);
  }
  std::unique_ptr<Node> decoded;
  if (!spareNodes.empty()) {
    decoded = std::move(spareNodes.back());
    spareNodes.pop_back();
  } else {
    decoded = std::make_unique<Node>();
  }
  decodeNodeInto(ConstPage(bytes, kPageSize), page, tree.keyLength, tree.pad, name, *decoded);
  decoded->owner = tree.header;
  return *cache.emplace(page, std::move(decoded)).first->second;
}

void FileState::storeNode(const Tree& tree, const Node& n) {
  std::array<std::byte, kPageSize> bytes{};
  encodeNode(n, tree.keyLength, tree.pad, bytes);
  file.writeAt(n.page, bytes);
  auto& slot = cache[n.page];
  if (slot)
    *slot = n;
  else
    slot = std::make_unique<Node>(n);
  slot->owner = tree.header;
  if (n.isLeaf()) {
    slot->freeComputed = slot->freeField = kPageSize - leafBytes(n, tree.keyLength, tree.pad);
  }
}

std::uint32_t FileState::allocateAtEnd(std::uint32_t pages) {
  const std::uint64_t end = (fileSize + kPageSize - 1) / kPageSize * kPageSize;
  if (end + std::uint64_t{pages} * kPageSize > 0x7FFF0000ull) throwError(ErrorCode::Overflow, name + ": index file would pass 2 GB");
  fileSize = end + std::uint64_t{pages} * kPageSize;
  return static_cast<std::uint32_t>(end);
}

std::uint32_t FileState::allocate(Tree& tree) {
  for (Tree* from : {&tree, &directory}) {
    if (from->freeHead == 0 || from->freeHead == kNoPage) continue;
    const std::uint32_t page = from->freeHead;
    checkPage(page);
    std::array<std::byte, 4> next{};
    file.readExact(page, next, "free index page");
    std::uint32_t following = readLe32(next.data());
    if (following != 0 && following != kNoPage) checkPage(following);
    from->freeHead = following == kNoPage ? 0 : following;
    writeTreeHeader(*from);
    forget(page);
    return page;
  }
  return allocateAtEnd(1);
}

void FileState::release(Tree& tree, std::uint32_t page) {
  forget(page);
  std::array<std::byte, 12> mark{};
  writeLe32(mark.data(), tree.freeHead);
  file.writeAt(page, mark);
  tree.freeHead = page;
  writeTreeHeader(tree);
}

void FileState::writeTreeHeader(const Tree& tree) {
  std::array<std::byte, 8> h{};
  writeLe32(h.data(), tree.root);
  writeLe32(h.data() + 4, tree.freeHead);
  file.writeAt(tree.header, h);
}

void FileState::bumpVersion() {
  ++version;
  std::array<std::byte, 4> v{};
  writeBe32(v.data(), version);
  file.writeAt(8, v);
  ++stamp;
  aheadPages = 0;
}

void FileState::beginUpdate() {
  if (updateDepth > 0) {
    ++updateDepth;
    return;
  }
  if (!writable) throwError(ErrorCode::Invalid, name + ": index opened read-only");
  if (!file.lock(kIndexLockOffset, 1, LockKind::Exclusive, lockTimeoutMs))
    throwError(ErrorCode::FileInUse, name + ": index is locked by another user");
  exclusiveHeld = true;
  try {
    syncVersion();
    ensureDirectory();
  } catch (...) {
    exclusiveHeld = false;
    file.unlock(kIndexLockOffset, 1);
    throw;
  }
  updateDepth = 1;
  updateWrote = false;
  updateFailed = false;
}

void FileState::endUpdate() noexcept {
  if (--updateDepth > 0) return;
  try {
    if (updateWrote) bumpVersion();
  } catch (...) {
    updateFailed = true;
  }
  if (updateFailed) {
    reset();
    versionKnown = false;
  }
  exclusiveHeld = false;
  try {
    file.unlock(kIndexLockOffset, 1);
  } catch (...) {
  }
}

void FileState::ensureDirectory() {
  if (!directoryLoaded) loadDirectory();
}

void FileState::loadDirectory() {
  if (fileSize < kHeaderBytes) corrupt("too short for a compound index header");
  std::array<std::byte, kHeaderBytes> header{};
  readBytes(0, header, "compound header");
  directory.header = 0;
  directory.keyLength = readLe16(header.data() + 12);
  directory.pad = ' ';
  directory.root = readLe32(header.data());
  directory.freeHead = readLe32(header.data() + 4);
  if (directory.freeHead == kNoPage) directory.freeHead = 0;
  if (directory.keyLength < 1 || directory.keyLength > kCdxMaxKeyLength)
    corrupt("tag list key length " + std::to_string(directory.keyLength) + " out of range");
  for (auto& [tagName, tag] : tags) tag->present = false;

  Place place = firstPlace(*this, directory);
  std::uint64_t seen = 0;
  while (place.valid) {
    if (++seen > fileSize / kHeaderBytes) corrupt("more tags than the file can hold");
    const Node& n = node(directory, place.leaf);
    const std::string tagName = trimName(n.key(place.index, directory.keyLength));
    const std::uint32_t offset = n.recnos[place.index];
    if (offset % kPageSize != 0 || offset < kHeaderBytes || std::uint64_t{offset} + kHeaderBytes > fileSize)
      corrupt("header of tag " + tagName + " at " + hex(offset) + " lies outside the file");
    std::array<std::byte, kHeaderBytes> th{};
    readBytes(offset, th, "tag header");
    CdxTagInfo info;
    info.name = tagName;
    info.keyLength = readLe16(th.data() + 12);
    if (info.keyLength < 1 || info.keyLength > kCdxMaxKeyLength)
      corrupt("tag " + tagName + ": key length " + std::to_string(info.keyLength) + " out of range");
    const auto options = static_cast<std::uint8_t>(th[14]);
    info.unique = options & kOptUnique;
    info.nullByte = options & kOptNullByte;
    info.candidate = options & kOptCandidate;
    info.signature = static_cast<std::uint8_t>(th[15]);
    {
      const char* c = reinterpret_cast<const char*>(th.data() + kOffCollation);
      std::string coll(c, 8);
      const auto nul = coll.find('\0');
      if (nul != std::string::npos) coll.resize(nul);
      info.collation = trimName(coll);
      if (info.collation == "MACHINE") info.collation.clear();
    }
    info.descending = readLe16(th.data() + kOffOrder) != 0;
    const std::uint32_t keyStart = readLe16(th.data() + kOffKeyStart);
    const std::uint32_t keyLen = readLe16(th.data() + kOffKeyLength);
    const std::uint32_t forStart = readLe16(th.data() + kOffForStart);
    const std::uint32_t forLen = readLe16(th.data() + kOffForLength);
    if (keyStart + keyLen > kPoolSize || forStart + forLen > kPoolSize)
      corrupt("tag " + tagName + ": expressions lie outside the tag header");
    info.keyExpression = poolText(th.data(), keyStart, keyLen);
    info.forExpression = (options & kOptFor) ? poolText(th.data(), forStart, forLen) : std::string();
    info.walkable = info.signature != kSignatureBinary;
    info.readable = info.walkable && info.collation.empty();

    auto& slot = tags[tagName];
    if (!slot) slot = std::make_unique<TagState>();
    slot->present = true;
    slot->tree.header = offset;
    slot->tree.keyLength = info.keyLength;
    slot->tree.root = readLe32(th.data());
    slot->tree.freeHead = readLe32(th.data() + 4);
    if (slot->tree.freeHead == kNoPage) slot->tree.freeHead = 0;

    const auto override = padOverrides.find(tagName);
    if (override != padOverrides.end()) {
      info.binaryKey = override->second;
    } else if (info.nullByte) {
      info.binaryKey = true;
    } else if (info.walkable) {
      // Guess from the first leaf: stored bytes below 0x20 only occur in binary keys.
      slot->tree.pad = ' ';
      const Place first = firstPlace(*this, slot->tree);
      if (first.valid) {
        const Node& leaf = node(slot->tree, first.leaf);
        info.binaryKey = std::any_of(leaf.keys.begin(), leaf.keys.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 0x20; });
        if (info.binaryKey) forget(first.leaf);
      }
    }
    slot->tree.pad = info.binaryKey ? '\0' : ' ';
    slot->info = std::move(info);
    if (!stepNext(*this, directory, place)) break;
  }
  directoryLoaded = true;
}

TagState& FileState::usable(TagState* tag) {
  ensureDirectory();
  if (!tag->present) throwError(ErrorCode::NotFound, name + ": tag " + tag->info.name + " no longer exists");
  if (!tag->info.walkable)
    throwError(ErrorCode::Invalid, name + ": tag " + tag->info.name + " is a BINARY tag, which cannot be read");
  return *tag;
}

}  // namespace cdx

using cdx::FileState;
using cdx::Place;
using cdx::TagState;

// ---- CdxTag ----

CdxTagInfo CdxTag::info() const {
  return m_file->readOp([&] {
    m_file->ensureDirectory();
    if (!m_tag->present) throwError(ErrorCode::NotFound, m_file->name + ": tag " + m_tag->info.name + " no longer exists");
    return m_tag->info;
  });
}

const std::string& CdxTag::name() const { return m_tag->info.name; }

void CdxTag::setPlace(CdxPosition& pos, std::uint32_t leaf, std::uint32_t index) const {
  placeIn(pos, m_file->node(m_tag->tree, leaf), index);
  m_file->checkedLeaf = leaf;
}

void CdxTag::placeIn(CdxPosition& pos, const cdx::Node& n, std::uint32_t index) const {
  pos.m_valid = true;
  pos.m_leaf = n.page;
  pos.m_index = index;
  pos.m_stamp = m_file->stamp;
  pos.m_key.assign(n.key(index, m_tag->tree.keyLength));
  pos.m_recno = n.recnos[index];
}

std::string CdxTag::padKey(std::string_view key) const {
  const auto k = static_cast<std::size_t>(m_tag->tree.keyLength);
  if (key.size() > k)
    throwError(ErrorCode::Invalid, m_file->name + ": key of " + std::to_string(key.size()) + " bytes for tag " +
                                       m_tag->info.name + " of key length " + std::to_string(k));
  std::string out(key);
  out.resize(k, m_tag->tree.pad);
  return out;
}

CdxPosition CdxTag::seek(std::string_view prefix) const {
  return m_file->readOp([&] {
    TagState& t = m_file->usable(m_tag);
    const Place p = cdx::lowerBound(*m_file, t.tree, prefix, 0, true);
    CdxPosition pos;
    if (p.valid) setPlace(pos, p.leaf, p.index);
    return pos;
  });
}

CdxPosition CdxTag::seek(std::string_view key, RecNo recno) const {
  return m_file->readOp([&] {
    TagState& t = m_file->usable(m_tag);
    const std::string full = padKey(key);
    const Place p = cdx::lowerBound(*m_file, t.tree, full, recno, false);
    CdxPosition pos;
    if (p.valid) setPlace(pos, p.leaf, p.index);
    return pos;
  });
}

CdxPosition CdxTag::first() const {
  return m_file->readOp([&] {
    TagState& t = m_file->usable(m_tag);
    const Place p = cdx::firstPlace(*m_file, t.tree);
    CdxPosition pos;
    if (p.valid) setPlace(pos, p.leaf, p.index);
    return pos;
  });
}

CdxPosition CdxTag::last() const {
  return m_file->readOp([&] {
    TagState& t = m_file->usable(m_tag);
    const Place p = cdx::lastPlace(*m_file, t.tree);
    CdxPosition pos;
    if (p.valid) setPlace(pos, p.leaf, p.index);
    return pos;
  });
}

bool CdxTag::next(CdxPosition& pos) const { return skip(pos, 1) == 1; }

bool CdxTag::prev(CdxPosition& pos) const { return skip(pos, -1) == -1; }

std::int64_t CdxTag::skip(CdxPosition& pos, std::int64_t n) const {
  if (pos.atEnd() || n == 0) return 0;
  // A step within the leaf the last reading operation placed a position in needs
  // only the version, read from the mapped header; it takes no lock and no read.
  if (m_file->checkedLeaf == pos.m_leaf && pos.m_stamp == m_file->stamp && m_file->versionUnchanged()) {
    auto it = m_file->cache.find(pos.m_leaf);
    if (it != m_file->cache.end()) {
      const std::int64_t to = static_cast<std::int64_t>(pos.m_index) + n;
      if (to >= 0 && to < static_cast<std::int64_t>(it->second->count())) {
        placeIn(pos, *it->second, static_cast<std::uint32_t>(to));
        return n;
      }
    }
  }
  return m_file->readOp([&]() -> std::int64_t {
    TagState& t = m_file->usable(m_tag);
    const int k = t.tree.keyLength;
    const std::uint64_t want = n > 0 ? static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(-(n + 1)) + 1;
    std::uint64_t moved = 0;
    Place p{pos.m_leaf, pos.m_index, true};
    const bool fresh = pos.m_stamp == m_file->stamp && m_file->node(t.tree, p.leaf).count() > p.index;
    if (!fresh) {
      // The file changed since pos was taken: find pos's entry again. When it is
      // gone, the entry that took its place is already one step on.
      p = cdx::lowerBound(*m_file, t.tree, pos.m_key, pos.m_recno, false);
      if (n > 0) {
        if (!p.valid) return 0;
        const cdx::Node& node = m_file->node(t.tree, p.leaf);
        if (cdx::compareEntry(node.key(p.index, k), node.recnos[p.index], pos.m_key, pos.m_recno) != 0) moved = 1;
      } else if (!p.valid) {
        p = cdx::lastPlace(*m_file, t.tree);
        if (!p.valid) return 0;
        moved = 1;
      }
    }
    if (n > 0) {
      while (moved < want && cdx::stepNext(*m_file, t.tree, p)) ++moved;
    } else {
      while (moved < want && cdx::stepPrev(*m_file, t.tree, p)) ++moved;
    }
    if (moved > 0) setPlace(pos, p.leaf, p.index);
    return n > 0 ? static_cast<std::int64_t>(moved) : -static_cast<std::int64_t>(moved);
  });
}

std::vector<CdxEntry> CdxTag::read(CdxPosition& pos, std::size_t count) const {
  std::vector<CdxEntry> out;
  read(pos, count, out);
  return out;
}

void CdxTag::read(CdxPosition& pos, std::size_t count, std::vector<CdxEntry>& out) const {
  std::size_t n = 0;
  if (!pos.atEnd() && count > 0) {
    n = m_file->readOp([&]() -> std::size_t {
      TagState& t = m_file->usable(m_tag);
      const int k = t.tree.keyLength;
      Place p{pos.m_leaf, pos.m_index, true};
      if (pos.m_stamp != m_file->stamp || m_file->node(t.tree, p.leaf).count() <= p.index) {
        p = cdx::lowerBound(*m_file, t.tree, pos.m_key, pos.m_recno, false);
        if (!p.valid) return 0;
      }
      std::size_t got = 0;
      const cdx::Node* node = &m_file->node(t.tree, p.leaf);
      for (;;) {
        // Whole leaves at a time; the next leaf only through the sibling walk.
        if (got < out.size()) {
          out[got].key.assign(node->key(p.index, k));
          out[got].recno = node->recnos[p.index];
        } else {
          out.push_back({std::string(node->key(p.index, k)), node->recnos[p.index]});
        }
        if (++got == count) break;
        if (p.index + 1 < node->count()) {
          ++p.index;
          continue;
        }
        Place q = p;
        if (!cdx::stepNext(*m_file, t.tree, q)) break;
        p = q;
        node = &m_file->node(t.tree, p.leaf);
      }
      setPlace(pos, p.leaf, p.index);
      return got;
    });
  }
  out.resize(n);
}

std::vector<CdxEntry> CdxTag::entries() const {
  return m_file->readOp([&] {
    TagState& t = m_file->usable(m_tag);
    std::vector<CdxEntry> out;
    Place p = cdx::firstPlace(*m_file, t.tree);
    while (p.valid) {
      const cdx::Node& n = m_file->node(t.tree, p.leaf);
      out.push_back({std::string(n.key(p.index, t.tree.keyLength)), n.recnos[p.index]});
      if (!cdx::stepNext(*m_file, t.tree, p)) break;
    }
    return out;
  });
}

std::uint64_t CdxTag::keyCount() const {
  return m_file->readOp([&] {
    TagState& t = m_file->usable(m_tag);
    std::uint64_t count = 0;
    Place p = cdx::firstPlace(*m_file, t.tree);
    while (p.valid) {
      const cdx::Node& n = m_file->node(t.tree, p.leaf);
      count += n.count() - p.index;
      p.index = static_cast<std::uint32_t>(n.count() - 1);
      if (!cdx::stepNext(*m_file, t.tree, p)) break;
    }
    return count;
  });
}

double CdxTag::fraction(const CdxPosition& pos) const {
  if (pos.atEnd()) return 0;
  return m_file->readOp([&] {
    TagState& t = m_file->usable(m_tag);
    return cdx::placeFraction(*m_file, t.tree, pos.m_key, pos.m_recno);
  });
}

std::vector<std::string> CdxTag::spacedEntries(std::size_t count) const {
  return m_file->readOp([&] {
    TagState& t = m_file->usable(m_tag);
    const auto k = static_cast<std::size_t>(t.tree.keyLength);
    std::vector<std::string> out;
    out.reserve(count);
    for (std::size_t j = 1; j <= count; ++j) {
      const Place p = cdx::placeAtFraction(*m_file, t.tree, static_cast<double>(j) / static_cast<double>(count + 1));
      if (!p.valid) continue;
      const cdx::Node& n = m_file->node(t.tree, p.leaf);
      std::string e(n.key(p.index, t.tree.keyLength));
      if (e.size() > k) continue;
      e.resize(k, t.tree.pad);
      char recno[4];
      cdx::writeBe32(reinterpret_cast<std::byte*>(recno), n.recnos[p.index]);
      e.append(recno, 4);
      out.push_back(std::move(e));
    }
    return out;
  });
}

CdxPosition CdxTag::atFraction(double fraction) const {
  return m_file->readOp([&] {
    TagState& t = m_file->usable(m_tag);
    const Place p = cdx::placeAtFraction(*m_file, t.tree, fraction);
    CdxPosition pos;
    if (p.valid) setPlace(pos, p.leaf, p.index);
    return pos;
  });
}

bool CdxTag::insert(std::string_view key, RecNo recno) {
  return m_file->writeOp([&] {
    TagState& t = m_file->usable(m_tag);
    if (!t.info.readable)
      throwError(ErrorCode::Invalid, m_file->name + ": tag " + t.info.name + " has collation " + t.info.collation +
                                         "; its keys cannot be written");
    if (recno == 0) throwError(ErrorCode::Invalid, m_file->name + ": record number 0 in tag " + t.info.name);
    const std::string full = padKey(key);
    if (t.info.unique || t.info.candidate) {
      const Place p = cdx::lowerBound(*m_file, t.tree, full, 0, false);
      if (p.valid && m_file->node(t.tree, p.leaf).key(p.index, t.tree.keyLength) == full) {
        if (t.info.unique) return false;
        throwError(ErrorCode::Invalid, m_file->name + ": uniqueness of index " + t.info.name + " is violated");
      }
    }
    return cdx::insertEntry(*m_file, t.tree, full, recno);
  });
}

bool CdxTag::remove(std::string_view key, RecNo recno) {
  return m_file->writeOp([&] {
    TagState& t = m_file->usable(m_tag);
    if (!t.info.readable)
      throwError(ErrorCode::Invalid, m_file->name + ": tag " + t.info.name + " has collation " + t.info.collation +
                                         "; its keys cannot be written");
    return cdx::removeEntry(*m_file, t.tree, padKey(key), recno);
  });
}

// ---- CdxFile ----

CdxFile::Update::Update(CdxFile& file) : m_state(file.m_state.get()) { m_state->beginUpdate(); }
CdxFile::Update::~Update() { m_state->endUpdate(); }

CdxFile::CdxFile(std::unique_ptr<FileState> state) : m_state(std::move(state)) {}
CdxFile::CdxFile(CdxFile&&) noexcept = default;
CdxFile& CdxFile::operator=(CdxFile&&) noexcept = default;
CdxFile::~CdxFile() = default;

CdxFile CdxFile::open(const std::filesystem::path& path, bool writable) {
  auto state = std::make_unique<FileState>();
  state->file = File::open(path, writable ? File::Access::ReadWrite : File::Access::ReadOnly);
  state->name = path.string();
  state->writable = writable;
  state->readOp([&] { state->ensureDirectory(); });
  return CdxFile(std::move(state));
}

CdxFile CdxFile::create(const std::filesystem::path& path) {
  auto state = std::make_unique<FileState>();
  state->file = File::create(path, true);
  state->name = path.string();
  state->writable = true;
  std::array<std::byte, cdx::kHeaderBytes + cdx::kPageSize> bytes{};
  std::byte* h = bytes.data();
  cdx::writeLe32(h, cdx::kHeaderBytes);
  cdx::writeLe16(h + 12, kCdxMaxTagName);
  h[14] = static_cast<std::byte>(cdx::kOptCompactCompound | cdx::kOptStructural);
  h[15] = std::byte{1};
  cdx::writeLe16(h + cdx::kOffForStart, 1);
  cdx::writeLe16(h + cdx::kOffForLength, 1);
  cdx::writeLe16(h + cdx::kOffKeyLength, 1);
  cdx::Node root;
  root.attributes = cdx::kAttrRoot | cdx::kAttrLeaf;
  cdx::encodeNode(root, kCdxMaxTagName, ' ', cdx::Page(h + cdx::kHeaderBytes, cdx::kPageSize));
  state->file.writeAt(0, bytes);
  state->readOp([&] { state->ensureDirectory(); });
  return CdxFile(std::move(state));
}

const std::filesystem::path& CdxFile::path() const { return m_state->file.path(); }

void CdxFile::sync() { m_state->file.sync(); }

void CdxFile::reopen() {
  FileState& fs = *m_state;
  File fresh = File::open(fs.file.path(), fs.writable ? File::Access::ReadWrite : File::Access::ReadOnly);
  fs.file.closeAside();  // the replaced file: the system frees its pages meanwhile
  fs.file = std::move(fresh);
  fs.reset();
  fs.versionKnown = false;
  for (auto& [tagName, tag] : fs.tags) tag->present = false;
  fs.readOp([&] { fs.ensureDirectory(); });
}
bool CdxFile::writable() const { return m_state->writable; }
void CdxFile::setLockTimeout(int milliseconds) { m_state->lockTimeoutMs = milliseconds; }

void CdxFile::setBinaryKey(std::string_view tagName, bool binary) {
  m_state->padOverrides[cdx::upper(tagName)] = binary;
  m_state->reset();
}

std::uint32_t CdxFile::version() const {
  return m_state->readOp([&] { return m_state->version; });
}

std::vector<CdxTagInfo> CdxFile::tags() const {
  return m_state->readOp([&] {
    m_state->ensureDirectory();
    std::vector<CdxTagInfo> out;
    for (const auto& [name, tag] : m_state->tags)
      if (tag->present) out.push_back(tag->info);
    return out;
  });
}

bool CdxFile::hasTag(std::string_view name) const {
  return m_state->readOp([&] {
    m_state->ensureDirectory();
    auto it = m_state->tags.find(cdx::upper(name));
    return it != m_state->tags.end() && it->second->present;
  });
}

CdxTag CdxFile::tag(std::string_view name) const {
  return m_state->readOp([&] {
    m_state->ensureDirectory();
    auto it = m_state->tags.find(cdx::upper(name));
    if (it == m_state->tags.end() || !it->second->present)
      throwError(ErrorCode::NotFound, m_state->name + ": no tag " + std::string(name));
    m_state->usable(it->second.get());
    return CdxTag(m_state.get(), it->second.get());
  });
}

namespace cdx {

std::string directoryKey(const std::string& name) {
  std::string key = name;
  key.resize(kCdxMaxTagName, ' ');
  return key;
}

// Two adjacent pages for a tag header: the pair a dropped tag's header left at
// the head of the free list (dropping frees it last, upper page first), else
// the end of the file.
std::uint32_t allocateHeader(FileState& fs) {
  const std::uint32_t head = fs.directory.freeHead;
  if (head != 0 && head >= cdx::kHeaderBytes + cdx::kPageSize) {
    fs.checkPage(head);
    std::array<std::byte, 4> next{};
    fs.file.readExact(head, next, "free index page");
    if (cdx::readLe32(next.data()) == head - cdx::kPageSize) {
      const std::uint32_t first = fs.allocate(fs.directory);
      const std::uint32_t second = fs.allocate(fs.directory);
      return std::min(first, second);
    }
  }
  return fs.allocateAtEnd(2);
}

// Adds a tag header (and, unless the caller fills it, an empty root leaf).
TagState& addTag(FileState& fs, const CdxTagInfo& info, bool emptyRoot) {
  auto& slot = fs.tags[info.name];
  if (!slot) slot = std::make_unique<TagState>();
  TagState& t = *slot;
  t.info = info;
  t.tree = cdx::Tree{};
  t.tree.header = allocateHeader(fs);
  t.tree.keyLength = info.keyLength;
  t.tree.pad = info.binaryKey ? '\0' : ' ';
  t.tree.freeHead = 0;
  if (emptyRoot) {
    cdx::Node root;
    root.attributes = cdx::kAttrRoot | cdx::kAttrLeaf;
    root.page = fs.allocate(t.tree);
    fs.storeNode(t.tree, root);
    t.tree.root = root.page;
  }
  return t;
}

void finishTag(FileState& fs, TagState& t) {
  std::array<std::byte, cdx::kHeaderBytes> header{};
  cdx::encodeTagHeader(t.info, t.tree, header);
  fs.file.writeAt(t.tree.header, header);
  if (!cdx::insertEntry(fs, fs.directory, directoryKey(t.info.name), t.tree.header))
    fs.corrupt("tag list already holds tag " + t.info.name);
  t.present = true;
  fs.padOverrides[t.info.name] = t.info.binaryKey;
}

// Every page a tag owns: its nodes, its own free list and its two header pages
// (the header pages last, upper page first, so a later tag header finds them
// together at the head of the free list).
std::vector<std::uint32_t> tagPages(FileState& fs, const TagState& t) {
  std::vector<std::uint32_t> pages;
  if (t.info.walkable) pages = cdx::treePages(fs, t.tree);
  std::set<std::uint32_t> seen(pages.begin(), pages.end());
  for (std::uint32_t page = t.tree.freeHead; page != 0 && page != cdx::kNoPage;) {
    fs.checkPage(page);
    if (!seen.insert(page).second) fs.corrupt("free list of tag " + t.info.name + " loops");
    pages.push_back(page);
    std::array<std::byte, 4> next{};
    fs.file.readExact(page, next, "free index page");
    page = cdx::readLe32(next.data());
  }
  pages.push_back(t.tree.header);
  pages.push_back(t.tree.header + cdx::kPageSize);
  return pages;
}

void dropLocked(FileState& fs, TagState& t) {
  std::vector<std::uint32_t> pages = tagPages(fs, t);
  if (!cdx::removeEntry(fs, fs.directory, directoryKey(t.info.name), t.tree.header))
    fs.corrupt("tag " + t.info.name + " is missing from the tag list");
  for (std::uint32_t page : pages) fs.release(fs.directory, page);
  t.present = false;
}

// Points a tag's entry in the tag list from its old header to a new one. In a
// tag list of one page (up to a few dozen tags) that is one page write, so a
// crash leaves the old tag or the new one; a longer list would also have to
// mend the parent's copy of a last entry, and takes a remove and an insert.
void switchTag(FileState& fs, const std::string& name, std::uint32_t oldHeader, std::uint32_t newHeader) {
  const std::string key = directoryKey(name);
  const int k = fs.directory.keyLength;
  if (fs.node(fs.directory, fs.directory.root).isLeaf()) {
    const Place p = cdx::lowerBound(fs, fs.directory, key, oldHeader, false);
    if (p.valid) {
      cdx::Node n = fs.node(fs.directory, p.leaf);
      if (n.key(p.index, k) == key && n.recnos[p.index] == oldHeader) {
        n.recnos[p.index] = newHeader;
        if (cdx::fits(n, k, fs.directory.pad)) {
          fs.storeNode(fs.directory, n);
          return;
        }
      }
    }
  }
  if (!cdx::removeEntry(fs, fs.directory, key, oldHeader)) fs.corrupt("tag " + name + " is missing from the tag list");
  if (!cdx::insertEntry(fs, fs.directory, key, newHeader)) fs.corrupt("tag list already holds tag " + name);
}

}  // namespace cdx

CdxTag CdxFile::createTag(const CdxTagInfo& in) {
  const CdxTagInfo info = cdx::normalised(in, m_state->name);
  return m_state->writeOp([&] {
    auto it = m_state->tags.find(info.name);
    if (it != m_state->tags.end() && it->second->present)
      throwError(ErrorCode::Invalid, m_state->name + ": tag " + info.name + " already exists");
    TagState& t = addTag(*m_state, info, true);
    finishTag(*m_state, t);
    return CdxTag(m_state.get(), &t);
  });
}

void CdxFile::dropTag(std::string_view name) {
  m_state->writeOp([&] {
    auto it = m_state->tags.find(cdx::upper(name));
    if (it == m_state->tags.end() || !it->second->present)
      throwError(ErrorCode::NotFound, m_state->name + ": no tag " + std::string(name));
    dropLocked(*m_state, *it->second);
  });
}

namespace {

struct SortItem {
  std::uint64_t head = 0;
  const char* entry = nullptr;
};

// Stable sort of items by head, one counting pass per byte of the head that
// differs between items (bytes all items share cost nothing).
void radixSortHeads(SortItem* items, std::size_t n, std::uint64_t varying, std::vector<SortItem>& scratch) {
  std::array<std::array<std::size_t, 256>, 8> counts{};
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t h = items[i].head;
    for (int b = 0; b < 8; ++b) ++counts[b][(h >> (8 * b)) & 0xFF];
  }
  if (scratch.size() < n) scratch.resize(n);
  SortItem* from = items;
  SortItem* to = scratch.data();
  for (int b = 0; b < 8; ++b) {
    if (((varying >> (8 * b)) & 0xFF) == 0) continue;
    std::array<std::size_t, 256> at{};
    std::size_t sum = 0;
    for (int d = 0; d < 256; ++d) {
      at[d] = sum;
      sum += counts[b][d];
    }
    for (std::size_t i = 0; i < n; ++i) to[at[(from[i].head >> (8 * b)) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != items) std::copy(from, from + n, items);
}

// Sorts entries of `stride` bytes by their bytes, eight at a time: the items
// are ordered by the eight bytes from `offset` on as one integer, and each run
// of items equal there by the next eight. A stretch of bytes every item shares
// is stepped over, and a run that is in order already (entries met in record
// order usually are, once their keys are equal) is left as it is.
void sortEntries(SortItem* items, std::size_t n, std::size_t offset, std::size_t stride, std::vector<SortItem>& scratch) {
  while (n > 1 && offset < stride) {
    std::uint64_t varying = 0;
    bool ordered = true;
    for (std::size_t i = 0; i < n; ++i) {
      if (i + 16 < n) __builtin_prefetch(items[i + 16].entry + offset);
      const char* e = items[i].entry + offset;
      std::uint64_t head = 0;
      if (offset + 8 <= stride) {
        std::memcpy(&head, e, 8);
        head = __builtin_bswap64(head);
      } else {
        for (std::size_t b = 0; b < 8; ++b) head = head << 8 | (offset + b < stride ? static_cast<unsigned char>(e[b]) : 0u);
      }
      items[i].head = head;
      if (i > 0) {
        varying |= head ^ items[0].head;
        ordered = ordered && items[i - 1].head <= head;
      }
    }
    if (varying != 0) {
      if (!ordered) {
        if (n >= 512) radixSortHeads(items, n, varying, scratch);
        else std::sort(items, items + n, [](const SortItem& a, const SortItem& b) { return a.head < b.head; });
      }
      break;
    }
    offset += 8;  // all equal here: on to the next eight bytes
  }
  if (n <= 1 || offset + 8 >= stride) return;
  for (std::size_t run = 0; run < n;) {
    std::size_t runEnd = run + 1;
    while (runEnd < n && items[runEnd].head == items[run].head) ++runEnd;
    if (runEnd - run > 1) sortEntries(items + run, runEnd - run, offset + 8, stride, scratch);
    run = runEnd;
  }
}

}  // namespace

CdxTag CdxFile::buildTag(const CdxTagInfo& in, std::vector<std::pair<std::string, RecNo>> keys) {
  return buildTag(sortKeys(in, std::move(keys), m_state->name));
}

CdxFile::SortedKeys CdxFile::sortKeys(const CdxTagInfo& in, std::vector<std::pair<std::string, RecNo>> keys,
                                      const std::string& fileName) {
  const CdxTagInfo info = cdx::normalised(in, fileName);
  const auto k = static_cast<std::size_t>(info.keyLength);
  const char pad = info.binaryKey ? '\0' : ' ';
  // Entries as key bytes followed by the big-endian record number, so that one
  // memcmp orders them by (key, recno).
  const std::size_t stride = k + 4;
  std::string flat(keys.size() * stride, '\0');
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto& [key, recno] = keys[i];
    if (key.size() > k)
      throwError(ErrorCode::Invalid, fileName + ": key of " + std::to_string(key.size()) + " bytes for tag " +
                                         info.name + " of key length " + std::to_string(k));
    if (recno == 0) throwError(ErrorCode::Invalid, fileName + ": record number 0 in tag " + info.name);
    char* dst = flat.data() + i * stride;
    std::memcpy(dst, key.data(), key.size());
    std::memset(dst + key.size(), pad, k - key.size());
    cdx::writeBe32(reinterpret_cast<std::byte*>(dst + k), recno);
  }
  keys.clear();
  keys.shrink_to_fit();
  return sortEntriesOf(info, std::move(flat), fileName);
}

CdxTag CdxFile::buildTag(const CdxTagInfo& in, std::string_view packedKeys, const std::vector<RecNo>& recnos) {
  const CdxTagInfo info = cdx::normalised(in, m_state->name);
  const auto k = static_cast<std::size_t>(info.keyLength);
  if (packedKeys.size() != recnos.size() * k)
    throwError(ErrorCode::Invalid, m_state->name + ": tag " + info.name + ": " + std::to_string(packedKeys.size()) +
                                       " key bytes for " + std::to_string(recnos.size()) + " keys of " +
                                       std::to_string(k) + " bytes");
  const std::size_t stride = k + 4;
  std::string flat(recnos.size() * stride, '\0');
  for (std::size_t i = 0; i < recnos.size(); ++i) {
    if (recnos[i] == 0) throwError(ErrorCode::Invalid, m_state->name + ": record number 0 in tag " + info.name);
    char* dst = flat.data() + i * stride;
    std::memcpy(dst, packedKeys.data() + i * k, k);
    cdx::writeBe32(reinterpret_cast<std::byte*>(dst + k), recnos[i]);
  }
  return buildTag(sortEntriesOf(info, std::move(flat), m_state->name));
}

CdxFile::SortedKeys CdxFile::sortEntryBlock(const CdxTagInfo& in, std::string entries, const std::string& fileName,
                                            unsigned threads) {
  const CdxTagInfo info = cdx::normalised(in, fileName);
  if (entries.size() % (static_cast<std::size_t>(info.keyLength) + 4) != 0)
    throwError(ErrorCode::Invalid, fileName + ": tag " + info.name + ": entries are not of key length " +
                                       std::to_string(info.keyLength) + " plus a record number");
  return sortEntriesOf(info, std::move(entries), fileName, threads);
}

CdxTag CdxFile::buildTagFromEntries(const CdxTagInfo& info, std::string entries) {
  return buildTag(sortEntryBlock(info, std::move(entries), m_state->name));
}

namespace {

// Whether entry `e`, which follows `previous` in tag order, is left out of the
// tag: a later record of a key in a unique tag, or the same entry twice. Throws
// for a duplicate key in a candidate tag.
bool leftOut(const CdxTagInfo& info, std::size_t k, const char* previous, const char* e, const std::string& fileName) {
  if (!previous || std::memcmp(previous, e, k) != 0) return false;
  if (info.candidate) throwError(ErrorCode::Invalid, fileName + ": uniqueness of index " + info.name + " is violated");
  return info.unique || std::memcmp(previous + k, e + k, 4) == 0;
}

// Copies the sorted items' entries out end to end from `out` on, leaving out
// what leftOut says; returns the number copied. Reading the entries in tag
// order jumps around memory, so they are fetched ahead.
std::size_t copyOut(const CdxTagInfo& info, const SortItem* items, std::size_t n, std::size_t stride, char* out,
                    const std::string& fileName) {
  const std::size_t k = stride - 4;
  const char* previous = nullptr;
  char* const begin = out;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + 16 < n) __builtin_prefetch(items[i + 16].entry);
    const char* e = items[i].entry;
    if (leftOut(info, k, previous, e, fileName)) continue;
    std::memcpy(out, e, stride);
    previous = out;
    out += stride;
  }
  return static_cast<std::size_t>(out - begin) / stride;
}

constexpr std::size_t kEntriesPerThread = 1u << 16;  // fewer than this are not worth a thread

// Finds the bucket of an entry among sorted bounds (the number of bounds not
// above it) with few compares: entries are told apart by up to eight of the
// byte positions where the bounds differ, read as one integer. An entry must
// hold what every bound holds at the other positions before the last of
// those; one that does not, or that ties a bound there, is compared whole.
class BucketFinder {
 public:
  BucketFinder(const std::vector<const char*>& bounds, std::size_t stride) : m_bounds(bounds), m_stride(stride) {
    auto varies = [&](std::size_t p) {
      return std::any_of(bounds.begin(), bounds.end(), [&](const char* b) { return b[p] != bounds.front()[p]; });
    };
    for (std::size_t p = 0; p < stride && m_positions.size() < 8; ++p)
      if (!bounds.empty() && varies(p)) m_positions.push_back(p);
    const std::size_t span = m_positions.empty() ? stride : m_positions.back() + 1;
    for (std::size_t at = 0; at < span; at += 8) {
      Word w;
      w.offset = at;
      w.length = std::min<std::size_t>(8, stride - at);
      for (std::size_t b = 0; b < w.length && at + b < span; ++b) {
        if (std::find(m_positions.begin(), m_positions.end(), at + b) != m_positions.end()) continue;
        w.mask |= std::uint64_t{0xFF} << (8 * b);
        w.expected |= std::uint64_t{static_cast<unsigned char>(bounds.front()[at + b])} << (8 * b);
      }
      if (w.mask != 0) m_words.push_back(w);
    }
    for (const char* b : bounds) m_heads.push_back(head(b));
  }

  std::size_t operator()(const char* e) const {
    if (!matches(e)) return whole(e, 0, m_bounds.size());
    const std::uint64_t h = head(e);
    // The first head above h, by halving without a branch to mispredict.
    const std::uint64_t* base = m_heads.data();
    std::size_t n = m_heads.size();
    if (n == 0) return 0;
    while (n > 1) {
      const std::size_t half = n / 2;
      base += static_cast<std::size_t>(base[half - 1] <= h) * half;
      n -= half;
    }
    const std::size_t hi = static_cast<std::size_t>(base - m_heads.data()) + static_cast<std::size_t>(*base <= h);
    std::size_t lo = hi;
    while (lo > 0 && m_heads[lo - 1] == h) --lo;
    return lo == hi ? lo : whole(e, lo, hi);
  }

 private:
  struct Word {
    std::size_t offset = 0, length = 8;
    std::uint64_t mask = 0, expected = 0;  // little-endian, as loaded
  };
  bool matches(const char* e) const {
    for (const Word& w : m_words) {
      std::uint64_t v = 0;
      if (w.length == 8) std::memcpy(&v, e + w.offset, 8);
      else
        for (std::size_t b = 0; b < w.length; ++b) v |= std::uint64_t{static_cast<unsigned char>(e[w.offset + b])} << (8 * b);
      if ((v & w.mask) != w.expected) return false;
    }
    return true;
  }
  std::uint64_t head(const char* e) const {
    std::uint64_t h = 0;
    for (std::size_t p : m_positions) h = h << 8 | static_cast<unsigned char>(e[p]);
    return h << (8 * (8 - m_positions.size()) % 64);
  }
  std::size_t whole(const char* e, std::size_t from, std::size_t to) const {
    const std::size_t stride = m_stride;
    return static_cast<std::size_t>(
        std::upper_bound(m_bounds.begin() + static_cast<std::ptrdiff_t>(from), m_bounds.begin() + static_cast<std::ptrdiff_t>(to), e,
                         [stride](const char* a, const char* b) { return std::memcmp(a, b, stride) < 0; }) -
        m_bounds.begin());
  }

  const std::vector<const char*>& m_bounds;
  std::size_t m_stride;
  std::vector<std::size_t> m_positions;  // where the bounds differ, the first eight
  std::vector<Word> m_words;
  std::vector<std::uint64_t> m_heads;
};

// Sorts each bucket's entries, which lie at from[b] (the count its place in
// `dst` has, from bucketStart[b] on), into that place, the largest bucket
// first, each on its own thread; from[b] may be the place itself. Then closes
// up the buckets, leaving out what follows the last entry of the bucket before
// at each seam; returns how many entries were kept. Calls done(b), when set,
// as soon as bucket b's source is no longer needed.
std::size_t sortBucketsInto(const CdxTagInfo& info, std::size_t stride, unsigned threads, const std::string& fileName,
                            const std::vector<const char*>& from, const std::vector<std::size_t>& bucketStart, char* dst,
                            const std::function<void(std::size_t)>& done) {
  const std::size_t buckets = from.size();
  std::vector<std::size_t> order(buckets);
  for (std::size_t b = 0; b < buckets; ++b) order[b] = b;
  auto size = [&](std::size_t b) { return bucketStart[b + 1] - bucketStart[b]; };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return size(a) > size(b); });
  std::vector<std::size_t> keptIn(buckets, 0);
  std::atomic<std::size_t> next{0};
  onThreads(std::max(1u, threads), [&](unsigned) {
    std::vector<SortItem> items;
    std::vector<SortItem> scratch;
    std::vector<char> sorted;
    for (std::size_t j; (j = next.fetch_add(1)) < buckets;) {
      const std::size_t b = order[j];
      const char* source = from[b];
      const std::size_t count = size(b);
      items.assign(count, SortItem{});
      for (std::size_t i = 0; i < count; ++i) items[i].entry = source + i * stride;
      sortEntries(items.data(), count, 0, stride, scratch);
      sorted.resize(count * stride);
      keptIn[b] = copyOut(info, items.data(), count, stride, sorted.data(), fileName);
      std::memcpy(dst + bucketStart[b] * stride, sorted.data(), keptIn[b] * stride);
      if (done) done(b);
    }
  });

  const std::size_t k = stride - 4;
  std::size_t kept = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    const char* at = dst + bucketStart[b] * stride;
    std::size_t count = keptIn[b];
    const char* previous = kept > 0 ? dst + (kept - 1) * stride : nullptr;
    while (count > 0 && leftOut(info, k, previous, at, fileName)) {
      at += stride;
      --count;
    }
    char* to = dst + kept * stride;
    if (to != at && count > 0) std::memmove(to, at, count * stride);
    kept += count;
  }
  return kept;
}

// Sorts the entries on several threads; returns them end to end in tag order
// and how many were kept. A sample of the entries gives the bounds of buckets
// small enough to sort within the cache; each thread deals the entries of its
// share into them, and the buckets are then sorted each on its own, in place.
// Entries left out at the seam of two buckets are closed up last.
std::pair<std::unique_ptr<char[]>, std::size_t> sortInBuckets(const CdxTagInfo& info, std::unique_ptr<std::string> flat,
                                                              std::size_t stride, unsigned threads,
                                                              const std::string& fileName) {
  const std::size_t n = flat->size() / stride;
  const char* base = flat->data();
  auto less = [stride](const char* a, const char* b) { return std::memcmp(a, b, stride) < 0; };
  const std::size_t buckets = std::clamp<std::size_t>(n / 8192, std::size_t{threads} * 4, 255);
  // Bounds from an even sample; entries differ in their record numbers, so even
  // a tag of one key value splits evenly.
  const std::size_t perBucket = 32;
  std::vector<const char*> sample;
  sample.reserve(buckets * perBucket);
  for (std::size_t j = 0; j < buckets * perBucket; ++j) sample.push_back(base + (j * n / (buckets * perBucket)) * stride);
  std::sort(sample.begin(), sample.end(), less);
  std::vector<const char*> bounds;  // bucket b holds the entries from bounds[b-1] up to bounds[b]
  for (std::size_t b = 1; b < buckets; ++b) bounds.push_back(sample[b * perBucket]);
  const BucketFinder bucketOf(bounds, stride);

  // Deal: each thread counts its share's entries per bucket, then moves them.
  std::vector<std::uint8_t> dealt(n);
  std::vector<std::vector<std::size_t>> at(threads, std::vector<std::size_t>(buckets, 0));
  auto share = [&](unsigned t) { return std::pair{n * t / threads, n * (t + 1) / threads}; };
  onThreads(threads, [&](unsigned t) {
    auto [from, to] = share(t);
    std::vector<std::size_t>& c = at[t];
    for (std::size_t i = from; i < to; ++i) {
      const std::size_t b = bucketOf(base + i * stride);
      dealt[i] = static_cast<std::uint8_t>(b);
      ++c[b];
    }
  });
  std::vector<std::size_t> bucketStart(buckets + 1, 0);
  std::size_t sum = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    bucketStart[b] = sum;
    for (unsigned t = 0; t < threads; ++t) sum += std::exchange(at[t][b], sum);
  }
  bucketStart[buckets] = sum;
  std::unique_ptr<char[]> out(new char[flat->size()]);  // no need to clear what is written over
  char* const dst = out.get();
  onThreads(threads, [&](unsigned t) {
    auto [from, to] = share(t);
    std::vector<std::size_t>& place = at[t];
    for (std::size_t i = from; i < to; ++i) std::memcpy(dst + place[dealt[i]]++ * stride, base + i * stride, stride);
  });
  flat.reset();
  std::vector<std::uint8_t>().swap(dealt);

  std::vector<const char*> from(buckets);
  for (std::size_t b = 0; b < buckets; ++b) from[b] = dst + bucketStart[b] * stride;
  const std::size_t kept = sortBucketsInto(info, stride, threads, fileName, from, bucketStart, dst, nullptr);
  return {std::move(out), kept};
}

}  // namespace

struct CdxFile::DealtEntries::Buckets {
  Buckets(const CdxTagInfo& in, std::vector<std::string> given, std::size_t expected, const std::string& fileName)
      : info(cdx::normalised(in, fileName)), stride(static_cast<std::size_t>(info.keyLength) + 4), name(fileName) {
    // Buckets of some 8,192 entries sort within the cache.
    const std::size_t want = std::clamp<std::size_t>(expected / 8192, 1, 255);
    std::vector<std::string> sorted;
    for (std::string& e : given)
      if (e.size() == stride) sorted.push_back(std::move(e));
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Every so many of them, down to the count wanted.
    const std::size_t step = std::max<std::size_t>(1, (sorted.size() + want - 1) / want);
    for (std::size_t i = step / 2; i < sorted.size(); i += step) store.push_back(std::move(sorted[i]));
    for (const std::string& e : store) bounds.push_back(e.data());
    if (!bounds.empty()) finder.emplace(bounds, stride);
    parts.resize(bounds.size() + 1);
    const std::size_t each = expected / parts.size() * stride;
    for (std::string& part : parts) part.reserve(each + each / 4);
  }
  CdxTagInfo info;
  std::size_t stride;
  std::string name;  // of the index file, for errors
  std::vector<std::string> store;  // the bounds' bytes
  std::vector<const char*> bounds;
  std::optional<BucketFinder> finder;
  std::vector<std::string> parts;  // part b holds the entries from bounds[b-1] up to bounds[b]
};

CdxFile::DealtEntries::DealtEntries(const CdxTagInfo& info, std::vector<std::string> bounds, std::size_t expected,
                                    const std::string& fileName)
    : m_buckets(std::make_unique<Buckets>(info, std::move(bounds), expected, fileName)) {}
CdxFile::DealtEntries::DealtEntries(DealtEntries&&) noexcept = default;
CdxFile::DealtEntries& CdxFile::DealtEntries::operator=(DealtEntries&&) noexcept = default;
CdxFile::DealtEntries::~DealtEntries() = default;

void CdxFile::DealtEntries::deal(std::string_view entries) {
  Buckets& b = *m_buckets;
  if (entries.size() % b.stride != 0)
    throwError(ErrorCode::Invalid, b.name + ": tag " + b.info.name + ": entries are not of key length " +
                                       std::to_string(b.info.keyLength) + " plus a record number");
  for (std::size_t at = 0; at < entries.size(); at += b.stride) {
    const char* e = entries.data() + at;
    b.parts[b.finder ? (*b.finder)(e) : 0].append(e, b.stride);
  }
}

CdxFile::SortedKeys CdxFile::sortDealt(DealtEntries dealt, const std::string& fileName, unsigned threads) {
  DealtEntries::Buckets& d = *dealt.m_buckets;
  const std::size_t stride = d.stride;
  const std::size_t buckets = d.parts.size();
  std::vector<std::size_t> bucketStart(buckets + 1, 0);
  std::size_t largest = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    const std::size_t count = d.parts[b].size() / stride;
    bucketStart[b + 1] = bucketStart[b] + count;
    largest = std::max(largest, count);
  }
  const std::size_t n = bucketStart[buckets];
  threads = std::max(1u, static_cast<unsigned>(std::min<std::size_t>(threads, n / kEntriesPerThread)));
  // Bounds that left one bucket with a large share (an old tree far from the
  // new keys): the entries are sorted together instead, split as they lie.
  if (largest > std::max<std::size_t>(kEntriesPerThread, 4 * n / buckets)) {
    std::string flat;
    flat.reserve(n * stride);
    for (std::string& part : d.parts) {
      flat.append(part);
      std::string().swap(part);
    }
    return sortEntriesOf(d.info, std::move(flat), fileName, threads);
  }
  std::unique_ptr<char[]> out(new char[std::max<std::size_t>(1, n * stride)]);
  std::vector<const char*> from(buckets);
  for (std::size_t b = 0; b < buckets; ++b) from[b] = d.parts[b].data();
  const std::size_t kept = sortBucketsInto(d.info, stride, threads, fileName, from, bucketStart, out.get(),
                                           [&](std::size_t b) { std::string().swap(d.parts[b]); });
  return SortedKeys{d.info, std::move(out), kept, {}, {}};
}

CdxFile::SortedKeys CdxFile::sortEntriesOf(const CdxTagInfo& info, std::string entries, const std::string& fileName,
                                           unsigned threads) {
  auto flat = std::make_unique<std::string>(std::move(entries));
  const auto k = static_cast<std::size_t>(info.keyLength);
  const std::size_t stride = k + 4;
  const std::size_t n = flat->size() / stride;
  std::unique_ptr<char[]> ordered;
  std::size_t kept = 0;
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, n / kEntriesPerThread));
  if (threads > 1) {
    std::tie(ordered, kept) = sortInBuckets(info, std::move(flat), stride, threads, fileName);
  } else {
    std::vector<SortItem> items(n);
    for (std::size_t i = 0; i < n; ++i) items[i].entry = flat->data() + i * stride;
    std::vector<SortItem> scratch;
    sortEntries(items.data(), n, 0, stride, scratch);
    std::vector<SortItem>().swap(scratch);
    // The entries are copied out in tag order, so that what follows reads them
    // end to end instead of all over memory.
    ordered.reset(new char[flat->size()]);  // no need to clear what is written over
    kept = copyOut(info, items.data(), n, stride, ordered.get(), fileName);
  }
  flat.reset();
  return SortedKeys{info, std::move(ordered), kept, {}, {}};
}

void CdxFile::packLeaves(SortedKeys& keys, const std::string& fileName, unsigned threads) {
  cdx::packLeaves(keys.info.keyLength, keys.info.binaryKey ? '\0' : ' ', keys.entries.get(), keys.count, fileName, keys.leafPages,
                  keys.leafLasts, threads);
}

CdxTag CdxFile::buildTag(SortedKeys keys) {
  const CdxTagInfo& info = keys.info;
  return m_state->writeOp([&] {
    FileState& fs = *m_state;
    auto load = [&](cdx::Tree& tree) {
      if (keys.leafLasts.empty()) cdx::bulkLoad(fs, tree, keys.entries.get(), keys.count);
      else cdx::placeLeaves(fs, tree, keys.leafPages, keys.leafLasts);
    };
    auto it = fs.tags.find(info.name);
    if (it == fs.tags.end() || !it->second->present) {
      TagState& t = addTag(fs, info, false);
      load(t.tree);
      finishTag(fs, t);
      return CdxTag(m_state.get(), &t);
    }
    // A tag that exists is rebuilt beside itself: the new tree and header are
    // written first, then the tag list is switched over, and only then are the
    // old pages freed. A crash at any point leaves the old tag or the new one.
    TagState& t = *it->second;
    // A tree torn by a crash cannot be walked for its pages: they are left
    // unused then, and the next rebuild into a new file drops them.
    std::vector<std::uint32_t> oldPages;
    try {
      oldPages = tagPages(fs, t);
    } catch (const Error& e) {
      if (e.code() != ErrorCode::Corrupt) throw;
    }
    cdx::Tree tree;
    tree.header = allocateHeader(fs);
    tree.keyLength = info.keyLength;
    tree.pad = info.binaryKey ? '\0' : ' ';
    load(tree);
    std::array<std::byte, cdx::kHeaderBytes> header{};
    cdx::encodeTagHeader(info, tree, header);
    fs.file.writeAt(tree.header, header);
    switchTag(fs, info.name, t.tree.header, tree.header);
    t.info = info;
    t.tree = tree;
    fs.padOverrides[t.info.name] = t.info.binaryKey;
    for (std::uint32_t page : oldPages) fs.release(fs.directory, page);
    return CdxTag(m_state.get(), &t);
  });
}

std::vector<std::string> CdxFile::check(RecNo recordCount) const {
  return m_state->readOp([&] {
    m_state->ensureDirectory();
    std::vector<std::string> faults;
    std::set<std::uint32_t> used;
    cdx::checkTree(*m_state, m_state->directory, "tag list", 0, true, faults, used);
    for (const auto& [name, tag] : m_state->tags) {
      if (!tag->present || !tag->info.walkable) continue;
      used.insert(tag->tree.header);
      used.insert(tag->tree.header + cdx::kPageSize);
      cdx::checkTree(*m_state, tag->tree, "tag " + name, recordCount, tag->info.unique || tag->info.candidate,
                     faults, used);
    }
    return faults;
  });
}

}  // namespace zentavo::store
