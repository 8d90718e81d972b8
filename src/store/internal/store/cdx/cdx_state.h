// Inside a CdxFile: the open file, the node cache, the tag directory and the
// B+tree algorithms that work on them. Not part of the store's interface; only
// the cdx sources include this.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/cdx/cdx_file.h"
#include "store/cdx/cdx_node.h"
#include "store/error.h"
#include "store/file.h"

namespace zentavo::store::cdx {

inline constexpr std::uint64_t kIndexLockOffset = 0x7FFFFFFE;
inline constexpr std::uint32_t kHeaderBytes = 1024;
inline constexpr int kMaxDepth = 32;
inline constexpr std::size_t kMaxCachedNodes = 1u << 18;
// Nodes kept for reuse once the cache lets them go.
inline constexpr std::size_t kMaxSpareNodes = 4096;
// Pages read at once when a reading operation misses the cache: the pages after
// a leaf are mostly its right siblings, so a walk reads and locks once per run.
inline constexpr std::uint32_t kReadAheadPages = 32;

// Thrown inside an operation when the file turns out to have changed since the
// cache was filled; the operation is run again on a fresh cache.
struct Restart {};

// One B+tree: the tag list of the compound header, or one tag.
struct Tree {
  std::uint32_t header = 0;  // offset of the header that holds the root and free pointers
  int keyLength = 10;
  char pad = ' ';
  std::uint32_t root = 0;
  std::uint32_t freeHead = 0;  // 0 = no free pages
};

struct TagState {
  CdxTagInfo info;
  Tree tree;
  bool present = false;
};

struct Place {
  std::uint32_t leaf = 0;
  std::uint32_t index = 0;
  bool valid = false;
};

struct FileState {
  File file;
  std::string name;
  bool writable = false;
  int lockTimeoutMs = 10000;
  std::uint32_t version = 0;
  bool versionKnown = false;
  std::uint64_t stamp = 1;  // changes whenever cached places may be out of date
  std::uint32_t checkedLeaf = 0;  // the leaf the last reading operation placed a position in
  std::uint64_t fileSize = 0;
  bool directoryLoaded = false;
  Tree directory;
  std::map<std::string, std::unique_ptr<TagState>, std::less<>> tags;
  std::map<std::string, bool, std::less<>> padOverrides;
  std::unordered_map<std::uint32_t, std::unique_ptr<Node>> cache;
  // Nodes dropped from the cache, kept with their buffers for the next decodes.
  std::vector<std::unique_ptr<Node>> spareNodes;
  // The raw pages [aheadFirst, aheadFirst + aheadPages * kPageSize) as read under
  // the shared lock at the known version; like the cache, good until reset().
  // Only reading operations fill and use it (a write changes pages behind it).
  std::vector<std::byte> ahead;
  std::uint32_t aheadFirst = 0;
  std::uint32_t aheadPages = 0;
  bool exclusiveHeld = false;
  bool sharedHeld = false;
  int updateDepth = 0;       // CdxFile::Update scopes open
  bool updateWrote = false;
  bool updateFailed = false;

  [[noreturn]] void corrupt(const std::string& fault) const;
  std::uint32_t readVersion();
  // Reads the version counter and, when it is not the one known, drops what is
  // cached and takes it as known. True when it changed.
  bool syncVersion();
  // True when the version is known and the mapped header still shows it.
  bool versionUnchanged();
  void refresh();
  void reset();
  void releaseShared();
  // The first disk read of a reading operation takes the index lock shared and
  // confirms the cache is still current (else Restart).
  void beforeDiskRead();
  void readBytes(std::uint64_t offset, std::span<std::byte> out, const char* what);
  void checkPage(std::uint32_t page) const;
  // Empties the cache, keeping its nodes as spares; forget drops one page.
  void clearCache();
  void forget(std::uint32_t page);
  const Node& node(const Tree& tree, std::uint32_t page);
  void storeNode(const Tree& tree, const Node& node);
  std::uint32_t allocate(Tree& tree);
  std::uint32_t allocateAtEnd(std::uint32_t pages);
  void release(Tree& tree, std::uint32_t page);
  void writeTreeHeader(const Tree& tree);
  void ensureDirectory();
  void loadDirectory();
  TagState& usable(TagState* tag);
  void bumpVersion();
  void beginUpdate();
  void endUpdate() noexcept;

  template <class F>
  auto readOp(F&& f) {
    refresh();
    struct Guard {
      FileState* s;
      ~Guard() { s->releaseShared(); }
    } guard{this};
    for (int attempt = 0;; ++attempt) {
      try {
        return f();
      } catch (const Restart&) {
        reset();
        if (attempt > 3) corrupt("the file keeps changing while it is read");
      }
    }
  }

  template <class F>
  auto writeOp(F&& f) {
    if (!writable) throwError(ErrorCode::Invalid, name + ": index opened read-only");
    if (updateDepth > 0) {
      ensureDirectory();
      updateWrote = true;
      try {
        return f();
      } catch (...) {
        updateFailed = true;
        reset();
        throw;
      }
    }
    if (!file.lock(kIndexLockOffset, 1, LockKind::Exclusive, lockTimeoutMs))
      throwError(ErrorCode::FileInUse, name + ": index is locked by another user");
    exclusiveHeld = true;
    struct Guard {
      FileState* s;
      bool ok = false;
      ~Guard() {
        if (!ok) {
          s->reset();
          s->versionKnown = false;
        }
        s->exclusiveHeld = false;
        s->file.unlock(kIndexLockOffset, 1);
      }
    } guard{this};
    syncVersion();
    ensureDirectory();
    if constexpr (std::is_void_v<decltype(f())>) {
      f();
      bumpVersion();
      guard.ok = true;
    } else {
      auto result = f();
      bumpVersion();
      guard.ok = true;
      return result;
    }
  }
};

// The tag directory (cdx_file.cpp), also used by the bulk build: a tag header's
// bytes, a tag description checked for writing, and adding, finishing, listing
// and switching tags in the directory.
void encodeTagHeader(const CdxTagInfo& info, const Tree& tree, std::array<std::byte, kHeaderBytes>& h);
CdxTagInfo normalised(const CdxTagInfo& in, const std::string& fileName);
std::uint32_t allocateHeader(FileState& fs);
TagState& addTag(FileState& fs, const CdxTagInfo& info, bool emptyRoot);
void finishTag(FileState& fs, TagState& t);
std::vector<std::uint32_t> tagPages(FileState& fs, const TagState& t);
void switchTag(FileState& fs, const std::string& name, std::uint32_t oldHeader, std::uint32_t newHeader);

// Tree algorithms (cdx_tree.cpp). Keys passed in are full length.
int compareEntry(std::string_view a, RecNo ar, std::string_view b, RecNo br);
Place lowerBound(FileState& fs, const Tree& tree, std::string_view key, RecNo recno, bool prefix);
Place firstPlace(FileState& fs, const Tree& tree);
Place lastPlace(FileState& fs, const Tree& tree);
bool stepNext(FileState& fs, const Tree& tree, Place& place);
bool stepPrev(FileState& fs, const Tree& tree, Place& place);
// The place of the first entry >= (key, recno) as a fraction of the tree, from
// the child indexes on the path down to it; and the entry at about a fraction.
double placeFraction(FileState& fs, const Tree& tree, std::string_view key, RecNo recno);
Place placeAtFraction(FileState& fs, const Tree& tree, double fraction);
// Adds (key, recno); false when exactly that entry is already there.
bool insertEntry(FileState& fs, Tree& tree, std::string_view key, RecNo recno);
// Removes (key, recno); false when it is not there.
bool removeEntry(FileState& fs, Tree& tree, std::string_view key, RecNo recno);
// Every page of a tree (nodes only), for dropping it.
std::vector<std::uint32_t> treePages(FileState& fs, const Tree& tree);
// Writes a new tree at the end of the file from `count` sorted entries, end to
// end, and sets
// tree.root. Each entry points at keyLength key bytes followed by the record
// number as 4 big-endian bytes.
void bulkLoad(FileState& fs, Tree& tree, const char* sorted, std::size_t count);
// The two halves of that: the leaf pages packed from sorted entries (no file
// needed), with their last entries; then the leaves placed at the end of the
// file, their sibling links filled in, and the interior levels built over them.
// Many entries are packed on up to `threads` threads, into the same pages.
void packLeaves(int keyLength, char pad, const char* sorted, std::size_t count, const std::string& fileName,
                std::vector<std::byte>& pages, std::vector<const char*>& lasts, unsigned threads = 1);
void placeLeaves(FileState& fs, Tree& tree, std::vector<std::byte>& pages, const std::vector<const char*>& lasts);
// Structural faults of one tree, appended to faults; pages seen are added to used.
void checkTree(FileState& fs, const Tree& tree, const std::string& label, RecNo maxRecno, bool distinctKeys,
               std::vector<std::string>& faults, std::set<std::uint32_t>& used);

}  // namespace zentavo::store::cdx
