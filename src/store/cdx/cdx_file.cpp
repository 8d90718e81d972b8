// The compound index file: headers, the tag directory, page allocation and the
// free lists, the node cache with its version check, and opening, creating,
// listing, adding and dropping tags. Header layout: doc/formats/cdx.md, "Headers".
// The tags' reads, writes and bulk build have files of their own.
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

// Bits of header byte 14: encodeTagHeader builds the byte from a CdxTagInfo and loadDirectory
// tests the bits when reading it back, so these values are part of the file format.
constexpr std::uint8_t kOptUnique = 0x01;
constexpr std::uint8_t kOptNullByte = 0x02;
constexpr std::uint8_t kOptCandidate = 0x04;
constexpr std::uint8_t kOptFor = 0x08;
constexpr std::uint8_t kOptCompactCompound = 0x60;
constexpr std::uint8_t kOptStructural = 0x80;
constexpr std::uint8_t kSignatureBinary = 0x05;
// Byte offsets within a header. The collation name takes the eight bytes 494 to 501; the fields
// from 502 to 510 are 16-bit little-endian, and the expression starts are relative to kPoolOffset,
// not to the header.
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

// Takes off the blanks that directoryKey adds, and NULs as well, from the end only. A key of
// nothing but padding gives an empty string.
std::string trimName(std::string_view key) {
  std::size_t end = key.size();
  while (end > 0 && (key[end - 1] == ' ' || key[end - 1] == '\0')) --end;
  return std::string(key.substr(0, end));
}

std::string upper(std::string_view s) { return upperAscii(s); }

// Does no range check: the caller must have made sure that start + length stays within kPoolSize.
// The stored length counts the closing NUL, which the cut at the first NUL removes.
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
  // The zero fill also supplies the NUL behind each expression and the empty collation field,
  // neither of which is written below.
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
  // Both lengths count a closing NUL. A key expression of 4 characters gives keyLen 5, so the FOR
  // text starts at pool offset 5; an empty FOR text still has length 1. normalised() has to have
  // run first, as it keeps the two texts inside the pool.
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
  // Each failed check throws, so a description that comes back can be encoded as it is. The name
  // is put in upper case before it is checked, which is also the form used as the key of the tags
  // map.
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
  // The 2 stands for the two closing NULs: texts of 300 and 210 characters make 512 and just fit,
  // one more character is refused.
  if (info.keyExpression.size() + info.forExpression.size() + 2 > kPoolSize) invalid("expressions longer than 510 bytes");
  if (!info.collation.empty()) invalid("only machine collation can be written");
  // Keys with a null byte are padded with zero bytes instead of blanks; loadDirectory draws the
  // same conclusion when it reads the tag back.
  if (info.nullByte) info.binaryKey = true;
  // These three match what loadDirectory would derive from the header that encodeTagHeader writes,
  // so a new tag behaves the same before and after a reload.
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
    // Another process may change the mapped bytes at any time; volatile makes each call load them
    // again instead of reusing an earlier value. The version is big-endian, unlike the other
    // numbers in the header.
    std::byte v[4];
    for (int i = 0; i < 4; ++i) v[i] = static_cast<const volatile std::byte*>(header)[8 + i];
    return readBe32(v);
  }
  std::array<std::byte, 4> v{};
  if (file.readAt(8, v) != v.size()) corrupt("too short for a compound index header");
  return readBe32(v.data());
}

// Returns true if the cached state was dropped because the file's version differs from the
// remembered one, or none was remembered. The new version is stored only after reset() has gone
// through.
bool FileState::syncVersion() {
  const std::uint32_t v = readVersion();
  if (versionKnown && v == version) return false;
  reset();
  version = v;
  versionKnown = true;
  return true;
}

// A cheap test that neither locks nor changes anything. The mapping is tried before readVersion so
// that a file too short to map gives false here instead of an exception.
bool FileState::versionUnchanged() {
  return versionKnown && !exclusiveHeld && file.mappedPrefix(kHeaderBytes) && readVersion() == version;
}

// Under the exclusive lock the state was already matched in beginUpdate and includes this
// process's own writes, so it is kept. Otherwise an oversized cache is emptied here, unless
// syncVersion has just done so.
void FileState::refresh() {
  if (exclusiveHeld) return;
  if (!syncVersion() && cache.size() > kMaxCachedNodes) clearCache();
}

// Nodes move to spareNodes, up to its limit, so that node() can refill them instead of allocating.
// References handed out by node() are invalid after this. The read-ahead bytes go too, since they
// may be as old as the nodes.
void FileState::clearCache() {
  for (auto& [page, n] : cache)
    if (spareNodes.size() < kMaxSpareNodes) spareNodes.push_back(std::move(n));
  cache.clear();
  aheadPages = 0;
}

// The node may be refilled for another page, so a reference to it must not be used afterwards. The
// read-ahead buffer stays as it is.
void FileState::forget(std::uint32_t page) {
  auto it = cache.find(page);
  if (it == cache.end()) return;
  if (spareNodes.size() < kMaxSpareNodes) spareNodes.push_back(std::move(it->second));
  cache.erase(it);
}

// The entries of tags are kept, because CdxTag objects hold pointers to them; clearing
// directoryLoaded makes the next ensureDirectory refill them in place.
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

// The shared lock is taken only when something must really come from disk, so work answered from
// the cache takes no lock here. A writer may have finished between the version check and the lock,
// so version and size are compared again; on a difference Restart abandons the operation, since it
// may have mixed old nodes with new pages. The lock is still held when Restart is thrown.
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

// The lock comes before the range check, because only then is fileSize known to match the file.
// what names the item in the error text.
void FileState::readBytes(std::uint64_t offset, std::span<std::byte> out, const char* what) {
  beforeDiskRead();
  if (offset + out.size() > fileSize) corrupt(std::string(what) + " at " + hex(offset) + " lies outside the file");
  file.readExact(offset, out, what);
}

// Guards every offset taken from the file before it is used. The sum is made in 64 bits so that an
// offset near 4 GB cannot wrap round and pass.
void FileState::checkPage(std::uint32_t page) const {
  if (page % kPageSize != 0 || page < kHeaderBytes || std::uint64_t{page} + kPageSize > fileSize)
    corrupt("node offset " + hex(page) + " is not a page inside the file");
}

// The reference stays good while other pages are loaded, since the cache holds pointers, but not
// after forget, clearCache or reset.
const Node& FileState::node(const Tree& tree, std::uint32_t page) {
  auto it = cache.find(page);
  if (it != cache.end()) {
    // A tree is identified by its header offset, 0 for the tag list. A page reached from a second
    // tree means damaged links, and its keys would have been decoded with the wrong length or pad.
    if (it->second->owner != tree.header) corrupt("node " + hex(page) + " belongs to two trees");
    return *it->second;
  }
  checkPage(page);
  const std::byte* bytes = nullptr;
  std::array<std::byte, kPageSize> one{};
  // During an update pages are read singly and past the read-ahead buffer, which could still hold
  // bytes from before this update's own writes.
  if (exclusiveHeld) {
    readBytes(page, one, "index node");
    bytes = one.data();
  } else {
    if (aheadPages == 0 || page < aheadFirst || page >= aheadFirst + aheadPages * kPageSize) {
      // A run of pages from this one, as far as the file goes, in one read.
      const std::uint64_t pages = std::min<std::uint64_t>(kReadAheadPages, (fileSize - page) / kPageSize);
      ahead.resize(pages * kPageSize);
      // The buffer counts as empty until the read has succeeded. readBytes can throw, and the old
      // aheadFirst would then describe bytes that are no longer there. checkPage has ensured that
      // at least one page is left to read; with three left, at most three are asked for.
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
  // The node enters the cache only once it is decoded, so damaged bytes that make the decoder
  // throw leave no half-filled entry behind.
  decodeNodeInto(ConstPage(bytes, kPageSize), page, tree.keyLength, tree.pad, name, *decoded);
  decoded->owner = tree.header;
  return *cache.emplace(page, std::move(decoded)).first->second;
}

// Writes the page first and then updates the cache, so a failed write does not leave the cache
// ahead of the file. The caller must have set n.page and made sure that the node fits.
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
  // A leaf changed in memory may carry the free space of its former contents, so both figures are
  // worked out again from the entries just written.
  if (n.isLeaf()) {
    slot->freeComputed = slot->freeField = kPageSize - leafBytes(n, tree.keyLength, tree.pad);
  }
}

// Moves only the remembered size; the file itself grows when the caller writes the pages. The old
// size is rounded up first: with pages of 512 bytes, a size of 1500 would give a new page at 1536.
// The limit also keeps the result within 32 bits.
std::uint32_t FileState::allocateAtEnd(std::uint32_t pages) {
  const std::uint64_t end = (fileSize + kPageSize - 1) / kPageSize * kPageSize;
  if (end + std::uint64_t{pages} * kPageSize > 0x7FFF0000ull) throwError(ErrorCode::Overflow, name + ": index file would pass 2 GB");
  fileSize = end + std::uint64_t{pages} * kPageSize;
  return static_cast<std::uint32_t>(end);
}

// Tries the tree's own free list, then the tag list's, then the end of the file. A page given out
// still holds old bytes until the caller stores something in it.
std::uint32_t FileState::allocate(Tree& tree) {
  for (Tree* from : {&tree, &directory}) {
    if (from->freeHead == 0 || from->freeHead == kNoPage) continue;
    const std::uint32_t page = from->freeHead;
    checkPage(page);
    std::array<std::byte, 4> next{};
    file.readExact(page, next, "free index page");
    // The first four bytes of a free page point to the next one, with 0 or kNoPage at the end. The
    // link is checked before it becomes the new head, so a damaged list is reported here and not
    // at a later allocation.
    std::uint32_t following = readLe32(next.data());
    if (following != 0 && following != kNoPage) checkPage(following);
    from->freeHead = following == kNoPage ? 0 : following;
    writeTreeHeader(*from);
    // A node cached from the page's former use would carry its old owner and make node() report a
    // page in two trees.
    forget(page);
    return page;
  }
  return allocateAtEnd(1);
}

// Puts the page at the head of the tree's free list. If the head was 0x800 and page 0xA00 is
// released, 0xA00 stores 0x800 and becomes the head. The link is written before the header, so the
// header does not point to a page that has no link yet.
void FileState::release(Tree& tree, std::uint32_t page) {
  forget(page);
  std::array<std::byte, 12> mark{};
  writeLe32(mark.data(), tree.freeHead);
  file.writeAt(page, mark);
  tree.freeHead = page;
  writeTreeHeader(tree);
}

// Writes only the first eight bytes. In the compound header the version follows directly at byte 8
// and must not be touched here.
void FileState::writeTreeHeader(const Tree& tree) {
  std::array<std::byte, 8> h{};
  writeLe32(h.data(), tree.root);
  writeLe32(h.data() + 4, tree.freeHead);
  file.writeAt(tree.header, h);
}

// Tells other processes to drop what they have cached. This process keeps its nodes, as storeNode
// has kept them current and version moves along with the file, but its read-ahead bytes may
// predate the writes.
void FileState::bumpVersion() {
  ++version;
  std::array<std::byte, 4> v{};
  writeBe32(v.data(), version);
  file.writeAt(8, v);
  ++stamp;
  aheadPages = 0;
}

// Updates nest: only the outermost call locks and synchronises, inner ones just count. If it
// throws, updateDepth is still 0 and the lock has been given back, so no endUpdate may follow.
void FileState::beginUpdate() {
  if (updateDepth > 0) {
    ++updateDepth;
    return;
  }
  if (!writable) throwError(ErrorCode::Invalid, name + ": index opened read-only");
  if (!file.lock(kIndexLockOffset, 1, LockKind::Exclusive, lockTimeoutMs))
    throwError(ErrorCode::FileInUse, name + ": index is locked by another user");
  // Set before the state is loaded, because beforeDiskRead would otherwise ask for a shared lock
  // on the byte already locked exclusively.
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

// Only the outermost call acts. The version is raised before the lock is released, so no reader
// can get the lock and see changed pages under the old number. An update that wrote nothing leaves
// the version alone and other processes' caches valid.
void FileState::endUpdate() noexcept {
  if (--updateDepth > 0) return;
  try {
    if (updateWrote) bumpVersion();
  } catch (...) {
    updateFailed = true;
  }
  // After a failure the cached nodes may differ from the file, so everything is dropped, and an
  // unknown version forces a reload even if the number in the file is the same.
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

// The tag list is itself a tree, whose header is at offset 0; each entry has a tag name as key and
// the offset of that tag's header in place of a record number.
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
  // Every known tag starts as absent, and the walk marks those it finds. A tag dropped by another
  // process thus keeps its TagState, and usable() can report it as gone.
  for (auto& [tagName, tag] : tags) tag->present = false;

  Place place = firstPlace(*this, directory);
  std::uint64_t seen = 0;
  while (place.valid) {
    // Each tag needs a header of its own, so the file size limits the count. This ends the walk
    // when damaged links lead round in a circle.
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
      // Machine order is held as an empty collation, whether the header names it or leaves the
      // field blank; the readable flag below depends on that.
      if (info.collation == "MACHINE") info.collation.clear();
    }
    info.descending = readLe16(th.data() + kOffOrder) != 0;
    const std::uint32_t keyStart = readLe16(th.data() + kOffKeyStart);
    const std::uint32_t keyLen = readLe16(th.data() + kOffKeyLength);
    const std::uint32_t forStart = readLe16(th.data() + kOffForStart);
    const std::uint32_t forLen = readLe16(th.data() + kOffForLength);
    // Must come before poolText, which trusts its arguments. The four values are 16-bit numbers
    // held in 32 bits, so the sums cannot wrap.
    if (keyStart + keyLen > kPoolSize || forStart + forLen > kPoolSize)
      corrupt("tag " + tagName + ": expressions lie outside the tag header");
    info.keyExpression = poolText(th.data(), keyStart, keyLen);
    info.forExpression = (options & kOptFor) ? poolText(th.data(), forStart, forLen) : std::string();
    // A tag with a foreign collation is walkable but not readable: its nodes can be decoded, so it
    // can be checked and dropped. A binary signature rules out both.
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

    // A setting from setBinaryKey or finishTag comes first, then the null byte, and the guess is
    // the last resort. For an empty tag there is nothing to guess from and binaryKey keeps its
    // default.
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
        // The leaf was decoded with blanks as padding, which is wrong for binary keys; without
        // this the cache would go on serving it after the pad changes below.
        if (info.binaryKey) forget(first.leaf);
      }
    }
    slot->tree.pad = info.binaryKey ? '\0' : ' ';
    slot->info = std::move(info);
    if (!stepNext(*this, directory, place)) break;
  }
  // Set last, so a load broken off by an exception is started afresh by the next ensureDirectory.
  directoryLoaded = true;
}

// The directory is brought up first, because present and info are current only after that. The
// pointer itself stays good across the reload.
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

// ---- CdxFile ----

CdxFile::CdxFile(std::unique_ptr<FileState> state) : m_state(std::move(state)) {}
CdxFile::CdxFile(CdxFile&&) noexcept = default;
CdxFile& CdxFile::operator=(CdxFile&&) noexcept = default;
// Defined here because destroying m_state needs the full FileState. A move passes on the same
// FileState, so CdxTag objects pointing to it remain usable, but they must not outlive it.
CdxFile::~CdxFile() = default;

CdxFile CdxFile::open(const std::filesystem::path& path, bool writable) {
  auto state = std::make_unique<FileState>();
  state->file = File::open(path, writable ? File::Access::ReadWrite : File::Access::ReadOnly);
  state->name = path.string();
  state->writable = writable;
  // Loads the tag list at once, so a file that is no compound index, or has a damaged list, fails
  // in open and not at first use.
  state->readOp([&] { state->ensureDirectory(); });
  return CdxFile(std::move(state));
}

CdxFile CdxFile::create(const std::filesystem::path& path) {
  auto state = std::make_unique<FileState>();
  state->file = File::create(path, true);
  state->name = path.string();
  state->writable = true;
  // The header and an empty root leaf right behind it go out in a single write. The tag list has
  // no expressions, so both lengths are 1, just the closing NUL, and the FOR text starts at 1.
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
  // Reads the new file back by the normal path, which fills in directory, fileSize and version.
  state->readOp([&] { state->ensureDirectory(); });
  return CdxFile(std::move(state));
}

const std::filesystem::path& CdxFile::path() const { return m_state->file.path(); }

void CdxFile::sync() { m_state->file.sync(); }

void CdxFile::reopen() {
  FileState& fs = *m_state;
  // Opened before the old file is let go, so if this throws, the object goes on with the old file
  // and its state.
  File fresh = File::open(fs.file.path(), fs.writable ? File::Access::ReadWrite : File::Access::ReadOnly);
  fs.file.closeAside();  // the replaced file: the system frees its pages meanwhile
  fs.file = std::move(fresh);
  fs.reset();
  // The new file may happen to carry the same version number, so comparing numbers would not be
  // enough to notice the change.
  fs.versionKnown = false;
  for (auto& [tagName, tag] : fs.tags) tag->present = false;
  fs.readOp([&] { fs.ensureDirectory(); });
}
bool CdxFile::writable() const { return m_state->writable; }
void CdxFile::setLockTimeout(int milliseconds) { m_state->lockTimeoutMs = milliseconds; }

void CdxFile::setBinaryKey(std::string_view tagName, bool binary) {
  m_state->padOverrides[cdx::upper(tagName)] = binary;
  // Cached nodes were decoded with the former pad, so they must go. The override outlasts this and
  // later resets, and reopen as well.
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
    // Refuses a tag that exists but cannot be walked, so no CdxTag is handed out for it.
    m_state->usable(it->second.get());
    return CdxTag(m_state.get(), it->second.get());
  });
}

namespace cdx {

// Keys in the tag list have a fixed length of 10: a four-letter name is followed by six blanks.
// Inserting, removing and looking up must all use this form.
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
    // Dropping releases the lower header page and then the upper one, so the list starts at the
    // upper page, which links to the one just below it. Both are then popped in that order and the
    // lower offset is the header. If the head page is not half of such a pair, the list is not
    // searched further.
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
    // The new tree has no free pages of its own, so this comes from the tag list's free list or
    // the end of the file.
    root.page = fs.allocate(t.tree);
    fs.storeNode(t.tree, root);
    t.tree.root = root.page;
  }
  return t;
}

void finishTag(FileState& fs, TagState& t) {
  std::array<std::byte, cdx::kHeaderBytes> header{};
  cdx::encodeTagHeader(t.info, t.tree, header);
  // Written before the entry is inserted, so the tag list does not point to a header that is not
  // there yet.
  fs.file.writeAt(t.tree.header, header);
  if (!cdx::insertEntry(fs, fs.directory, directoryKey(t.info.name), t.tree.header))
    fs.corrupt("tag list already holds tag " + t.info.name);
  t.present = true;
  // Keeps a later loadDirectory from guessing the kind of key, which an empty or untypical first
  // leaf could not show.
  fs.padOverrides[t.info.name] = t.info.binaryKey;
}

// Every page a tag owns: its nodes, its own free list and its two header pages
// (the header pages last, upper page first, so a later tag header finds them
// together at the head of the free list).
std::vector<std::uint32_t> tagPages(FileState& fs, const TagState& t) {
  std::vector<std::uint32_t> pages;
  if (t.info.walkable) pages = cdx::treePages(fs, t.tree);
  // Starting from the tree's pages catches not only a circular free list but also a page that is
  // both free and in use. Released twice, such a page would later be given out twice.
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
  // Collected before anything changes, because release() overwrites the start of each page, where
  // the links being followed are stored.
  std::vector<std::uint32_t> pages = tagPages(fs, t);
  if (!cdx::removeEntry(fs, fs.directory, directoryKey(t.info.name), t.tree.header))
    fs.corrupt("tag " + t.info.name + " is missing from the tag list");
  // The pages go to the tag list's free list, where allocate() finds them for any tree, and only
  // after the entry pointing to them is gone.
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
      // A copy, since the cached node must stay as it is if the changed one turns out not to fit.
      cdx::Node n = fs.node(fs.directory, p.leaf);
      if (n.key(p.index, k) == key && n.recnos[p.index] == oldHeader) {
        n.recnos[p.index] = newHeader;
        // The new offset can need more room than the old one in the packed leaf. If the page
        // cannot hold it, the entry is removed and inserted again below.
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
  // Done before writeOp, so a bad description is refused without starting an update.
  const CdxTagInfo info = cdx::normalised(in, m_state->name);
  return m_state->writeOp([&] {
    // Looked up inside the update, where the tag list is current and no other process can add the
    // same name in between.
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

// Faults found by checkTree are gathered in the result, but a tag list that cannot be loaded still
// throws.
std::vector<std::string> CdxFile::check(RecNo recordCount) const {
  return m_state->readOp([&] {
    m_state->ensureDirectory();
    std::vector<std::string> faults;
    // Shared by all the trees, so a page that turns up in two of them can be noticed; each tag's
    // two header pages are entered before its tree is walked.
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
