// A FoxPro compound index file (.cdx): a set of named tags, each a B+tree of
// (key bytes, record number) pairs, laid out as doc/formats/cdx.md describes.
// This layer knows nothing of tables or expressions: keys arrive as the bytes the
// caller computed, and each tag's key and FOR expressions are stored and read
// back as text only.
//
// Sharing: every change is made under an exclusive lock on one byte of the file
// (offset 0x7FFFFFFE) and bumps the version counter of the compound header.
// Nodes are cached in memory; every operation first compares that counter with
// the one the cache was filled under and drops the cache when another process
// changed the file. Reads that must go to the disk take the same byte shared, so
// they never see a change half written.
//
// Damage: a file that does not hold together (offsets outside the file, key
// counts that do not fit a page, sibling chains out of order, bad bit widths)
// raises Error(Corrupt) naming the file and the fault.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/dbf_types.h"

namespace zentavo::store {

namespace cdx {
struct FileState;
struct TagState;
struct Node;
}  // namespace cdx

inline constexpr int kCdxMaxKeyLength = 240;
inline constexpr int kCdxMaxTagName = 10;

struct CdxTagInfo {
  std::string name;           // upper case, at most 10 characters
  std::string keyExpression;  // as the user wrote it
  std::string forExpression;  // empty when the tag has no FOR clause
  int keyLength = 0;          // bytes, 1..240
  bool descending = false;    // stored ascending all the same; walk backwards
  bool unique = false;        // only the first record of each key is kept
  bool candidate = false;     // candidate or primary: duplicate keys are refused
  bool binaryKey = false;     // keys are padded with 0x00 instead of blanks
  bool nullByte = false;      // keys carry a leading null-indicator byte (option 0x02)
  std::string collation;      // "" for MACHINE, else the stored name (e.g. "GENERAL")
  std::uint8_t signature = 1; // 0x01 plain, 0x02 collated, 0x05 VFP 9 BINARY
  // Keys are the raw bytes in machine order: false for BINARY tags and collated
  // tags, which are reported but never read as plain keys.
  bool readable = true;
  // The nodes follow the compact layout, so order and record numbers can be
  // walked and checked (true for collated tags, false for BINARY tags).
  bool walkable = true;
};

struct CdxEntry {
  std::string key;
  RecNo recno = 0;
  bool operator==(const CdxEntry&) const = default;
};

// A place in a tag: one entry, or nowhere (atEnd). It remembers its entry, so it
// stays meaningful after the file changed: the next move finds its way back.
class CdxPosition {
 public:
  bool atEnd() const { return !m_valid; }
  std::string_view key() const { return m_key; }
  RecNo recno() const { return m_recno; }
  bool startsWith(std::string_view prefix) const {
    return m_valid && m_key.size() >= prefix.size() && std::string_view(m_key).substr(0, prefix.size()) == prefix;
  }

 private:
  friend class CdxTag;
  bool m_valid = false;
  std::uint32_t m_leaf = 0;
  std::uint32_t m_index = 0;
  std::uint64_t m_stamp = 0;
  std::string m_key;
  RecNo m_recno = 0;
};

// A handle on one tag of an open CdxFile; cheap to copy, valid while the file is
// open. Operations on a tag that another process dropped throw NotFound.
class CdxTag {
 public:
  CdxTagInfo info() const;
  const std::string& name() const;

  // The first entry whose key is >= prefix (compared over the prefix's length,
  // so an entry that begins with the prefix is found first); atEnd when none.
  // Use startsWith() for an exact-prefix seek and the result itself for a near seek.
  CdxPosition seek(std::string_view prefix) const;
  // The first entry >= (key, recno) in tag order.
  CdxPosition seek(std::string_view key, RecNo recno) const;
  CdxPosition first() const;
  CdxPosition last() const;
  // Step to the next / previous entry; false (position unchanged) when there is none.
  bool next(CdxPosition& pos) const;
  bool prev(CdxPosition& pos) const;
  // Moves n entries on (back when n < 0) in one operation; returns how far it
  // moved (less than |n| at either end, the position then on the last entry reached).
  std::int64_t skip(CdxPosition& pos, std::int64_t n) const;
  // Up to `count` entries from pos on, pos's own entry first, read in one
  // operation; pos ends on the last entry returned. For filling grids.
  std::vector<CdxEntry> read(CdxPosition& pos, std::size_t count) const;
  // The same into `out`, whose entries' key buffers are reused from call to call.
  void read(CdxPosition& pos, std::size_t count, std::vector<CdxEntry>& out) const;
  // The record numbers of up to `count` entries from pos on, pos's own first,
  // forward or backward, while their keys begin with `prefix`, into out (which
  // is cleared first); pos does not move. One read operation, for reading the
  // rows of a walk ahead.
  void recnosFrom(const CdxPosition& pos, bool forward, std::string_view prefix, std::size_t count,
                  std::vector<RecNo>& out) const;
  // Every entry in order (for checks and tests).
  std::vector<CdxEntry> entries() const;
  std::uint64_t keyCount() const;
  // The entry's place in the tag as a fraction in [0, 1): from the path down to
  // it, each level's child index over its child count, so exact for an evenly
  // filled tree and an estimate otherwise (for scroll bars). 0 for atEnd.
  double fraction(const CdxPosition& pos) const;
  // The entry at about that fraction (the inverse of fraction); atEnd for an
  // empty tag.
  CdxPosition atFraction(double fraction) const;
  // About `count` entries spread evenly over the tag, as DealtEntries takes its
  // bounds (found by position in the tree, not by walking it).
  std::vector<std::string> spacedEntries(std::size_t count) const;

  // Keys shorter than the key length are padded with the pad byte; longer ones
  // are refused (Invalid). insert returns false when a unique tag already holds
  // the key (the entry is not added); a candidate tag refuses a duplicate with
  // Invalid. remove returns false when the entry is not in the tag.
  bool insert(std::string_view key, RecNo recno);
  bool remove(std::string_view key, RecNo recno);

  // The key as this tag stores it: cut to nothing, padded to the key length.
  std::string padKey(std::string_view key) const;

 private:
  friend class CdxFile;
  CdxTag(cdx::FileState* file, cdx::TagState* tag) : m_file(file), m_tag(tag) {}
  void setPlace(CdxPosition& pos, std::uint32_t leaf, std::uint32_t index) const;
  void placeIn(CdxPosition& pos, const cdx::Node& node, std::uint32_t index) const;
  cdx::FileState* m_file = nullptr;
  cdx::TagState* m_tag = nullptr;
};

class CdxFile {
 public:
  // Opens an existing compound index; throws NotFound, Io or Corrupt.
  static CdxFile open(const std::filesystem::path& path, bool writable);
  // Creates an empty compound index (replacing any file of that name).
  static CdxFile create(const std::filesystem::path& path);

  CdxFile(CdxFile&&) noexcept;
  CdxFile& operator=(CdxFile&&) noexcept;
  ~CdxFile();

  const std::filesystem::path& path() const;
  bool writable() const;
  // Writes what the system holds of the file to the disk.
  void sync();
  // Opens the file at its path again, after a new file was renamed into place.
  // Every CdxTag handle stays valid: one whose tag is in the new file reads it
  // there, the others throw NotFound.
  void reopen();

  // The tags in name order.
  std::vector<CdxTagInfo> tags() const;
  bool hasTag(std::string_view name) const;
  // Throws NotFound when there is no such tag, Invalid when it is not walkable.
  CdxTag tag(std::string_view name) const;

  // Adds an empty tag; Invalid when the name is taken or the info is unusable.
  CdxTag createTag(const CdxTagInfo& info);
  // Removes a tag; its pages go to the file's free list. NotFound when absent.
  void dropTag(std::string_view name);
  // Builds a tag from scratch (replacing one of the same name) by a bulk load:
  // sorts the keys by (key, recno), writes full leaves and the levels above them.
  // A unique tag keeps the first record of each key; a candidate tag refuses
  // duplicates with Invalid.
  CdxTag buildTag(const CdxTagInfo& info, std::vector<std::pair<std::string, RecNo>> keys);
  // The same from keys packed end to end, each exactly keyLength bytes (padded
  // by the caller): key i is for record recnos[i]. Spares a string per key.
  CdxTag buildTag(const CdxTagInfo& info, std::string_view packedKeys, const std::vector<RecNo>& recnos);
  // The same from entries of keyLength key bytes (padded) followed by the record
  // number as 4 big-endian bytes, handed over whole (no copy is made).
  CdxTag buildTagFromEntries(const CdxTagInfo& info, std::string entries);

  // Keys sorted for a bulk build, made without touching any file, so that the
  // tags of one index can be sorted at once on several threads and then written
  // one after the other with buildTag(SortedKeys).
  struct SortedKeys {
    CdxTagInfo info;
    // `count` entries of key bytes and big-endian record number, end to end in
    // tag order; held on the heap so that the leaves' last entries stay valid
    // when the struct moves.
    std::unique_ptr<char[]> entries;
    std::size_t count = 0;
    const char* entry(std::size_t i) const {
      return entries.get() + i * (static_cast<std::size_t>(info.keyLength) + 4);
    }
    // The leaf pages, when packLeaves made them ahead: complete but for their
    // sibling links, which buildTag fills in once it knows where they go. Each
    // leaf's last entry (null for the one empty leaf of an empty tag) is kept
    // for the interior levels.
    std::vector<std::byte> leafPages;
    std::vector<const char*> leafLasts;
  };
  // Throws Invalid naming `fileName` for a key too long, record number 0, or a
  // duplicate in a candidate tag.
  static SortedKeys sortKeys(const CdxTagInfo& info, std::vector<std::pair<std::string, RecNo>> keys,
                             const std::string& fileName);
  // Sorts entries as buildTagFromEntries takes them, without touching any file,
  // on up to `threads` threads (a large tag is split among them).
  static SortedKeys sortEntryBlock(const CdxTagInfo& info, std::string entries, const std::string& fileName,
                                   unsigned threads = 1);
  // The same for entries lying in several parts, in any order (each part a
  // whole number of entries), as several threads made them: a large tag's
  // parts are read where they lie, not joined first.
  static SortedKeys sortEntryParts(const CdxTagInfo& info, std::vector<std::string> parts, const std::string& fileName,
                                   unsigned threads = 1);
  // Entries dealt into buckets as they are made, so that their sort starts
  // with the buckets already filled: bounds known ahead (entries of the tag's
  // old tree, say) split the key range, and each entry goes into the bucket
  // between the two bounds around it. Bounds that split the entries badly cost
  // time, never the order.
  class DealtEntries {
   public:
    // `bounds`: entries as buildTagFromEntries takes them, in any order;
    // `expected`: about how many entries will come, to size the buckets.
    DealtEntries(const CdxTagInfo& info, std::vector<std::string> bounds, std::size_t expected,
                 const std::string& fileName);
    DealtEntries(DealtEntries&&) noexcept;
    DealtEntries& operator=(DealtEntries&&) noexcept;
    ~DealtEntries();
    // Deals entries lying end to end. Throws Invalid for a length that is not
    // a whole number of entries.
    void deal(std::string_view entries);

   private:
    friend class CdxFile;
    struct Buckets;
    std::unique_ptr<Buckets> m_buckets;
  };
  // Sorts dealt entries, each bucket on its own, on up to `threads` threads.
  static SortedKeys sortDealt(DealtEntries dealt, const std::string& fileName, unsigned threads = 1);
  // Packs the sorted keys into leaf pages ahead of buildTag, without touching any
  // file (so on the thread that sorted them, with up to `threads` threads of
  // its own). Throws Invalid naming `fileName` for a key that fits no leaf.
  static void packLeaves(SortedKeys& keys, const std::string& fileName, unsigned threads = 1);
  CdxTag buildTag(SortedKeys keys);

  // Structural faults of every walkable tag, one line each (empty when sound):
  // key order, sibling links, interior keys, free-space fields, key counts,
  // record numbers within 1..recordCount, the free lists.
  std::vector<std::string> check(RecNo recordCount) const;

  // Sets how a tag's keys are padded (0x00 for binary keys, blanks for text),
  // which the file does not record; open guesses it from the stored keys. The
  // caller that knows the key expression's type should set it.
  void setBinaryKey(std::string_view tagName, bool binary);

  // The update counter of the compound header (offset 8, big-endian).
  std::uint32_t version() const;

  // Holds the index lock over several changes (say every tag of one appended
  // row), which then bump the version counter once. Changes through any tag of
  // this file inside the scope join it; scopes nest.
  class Update {
   public:
    explicit Update(CdxFile& file);
    ~Update();
    Update(const Update&) = delete;
    Update& operator=(const Update&) = delete;

   private:
    cdx::FileState* m_state;
  };

  // How long a change waits for the index lock before failing with FileInUse.
  void setLockTimeout(int milliseconds);

 private:
  explicit CdxFile(std::unique_ptr<cdx::FileState> state);
  // Sorts entries of keyLength key bytes plus a big-endian record number (the
  // info already normalised).
  static SortedKeys sortEntriesOf(const CdxTagInfo& info, std::vector<std::string> parts, const std::string& fileName,
                                  unsigned threads = 1);
  std::unique_ptr<cdx::FileState> m_state;
};

}  // namespace zentavo::store
