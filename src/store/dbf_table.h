// A FoxPro free table: the .dbf file with its memo file, opened shared, exclusive
// or read-only. This is the engine's lowest row layer: records by number, typed
// field access with code page conversion, appends, deletion marks, pack and zap,
// record and header locks. Cursors, orders and filters live above it.
//
// Sharing: every open holds a shared lock on a marker byte; an exclusive open
// takes that byte exclusively, so it fails with FileInUse while any other open
// exists in any process. Writes to a shared table lock the record (appends lock
// the header) with open-file-description locks at the offsets described in
// doc/formats/dbf.md, "Locks". A shared open never caches rows: a read goes to
// the file, so rows another process appended or changed are seen at once.
//
// Crash safety: an append writes the record and the end-of-file mark first and
// the header's record count after, so a process killed at any instant leaves a
// table that opens, with at most the row being written missing. Exclusive opens
// gather appended rows and write them in blocks (flush() or any read writes them
// out); the table on disk is consistent at every moment.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "store/change_set.h"
#include "store/codepage.h"
#include "store/dbf_types.h"
#include "store/file.h"
#include "store/intent_mark.h"
#include "store/memo_file.h"

namespace zentavo::store {

namespace pack {
class MemoCopier;
}

enum class OpenMode { Shared, Exclusive, ReadOnly };

inline constexpr std::uint8_t kTypeVfp = 0x30;
inline constexpr std::uint8_t kFlagStructuralCdx = 0x01;
inline constexpr std::uint8_t kFlagMemo = 0x02;

class DbfTable;

// Told about every change of rows, under the lock that guards the change, so that
// indexes stay right at once.
class TableListener {
 public:
  virtual ~TableListener() = default;
  virtual void rowAppended(RecordView row) = 0;
  virtual void rowChanged(RecordView before, RecordView after) = 0;
  virtual void tableRewritten() = 0;  // after pack and zap: record numbers changed
  // The rows after `count` are being cut away (an append undone): their index
  // entries go first.
  virtual void rowsCutBack(RecNo count) = 0;
  // Pack: the index of the packed rows, gathered while pack copies them. Pack
  // hands over each run of copied rows as it goes (`count` rows of this table's
  // layout end to end, the first numbered `first`; their memo pointers are being
  // rewritten meanwhile, so they must not be read from these rows: a tag that
  // reads a memo is keyed from the packed table in write()) and says when the last
  // has come (the keys are sorted meanwhile, while pack syncs the new table);
  // write() then builds the new index file of the packed table, complete and
  // synced.
  class PackIndex {
   public:
    virtual ~PackIndex() = default;
    virtual void addRows(std::shared_ptr<const std::string> rows, RecNo first, RecNo count) = 0;
    virtual void endRows() = 0;
    virtual void write(DbfTable& rows) = 0;
  };
  virtual std::unique_ptr<PackIndex> beginPackIndex(const std::filesystem::path& indexPath) = 0;
  // The index file the pack's new index replaces, or nullopt when there is none.
  virtual std::optional<std::filesystem::path> indexFile() const = 0;
  // Pack has put the new index file in place at the path indexFile() gave.
  virtual void indexReplaced() = 0;
  // Makes what was written to the index durable.
  virtual void syncIndex() {}
};

struct CreateOptions {
  std::uint8_t codePageMark = kMarkCp949;
  std::uint16_t memoBlockSize = kDefaultBlockSize;
};

class DbfTable {
 public:
  // Creates (or replaces) a Visual FoxPro 0x30 table with its memo file when it has
  // M or G fields; a structural index of the same name is removed. Opened exclusively.
  static std::unique_ptr<DbfTable> create(const std::filesystem::path& path, const std::vector<FieldDef>& fields,
                                          const CreateOptions& options = {});
  // Creates an empty table with exactly the layout of another (COPY STRUCTURE).
  static void copyStructure(const std::filesystem::path& from, const std::filesystem::path& to);
  // Opens a table; throws NotFound, FileInUse, Corrupt or Io.
  static std::unique_ptr<DbfTable> open(const std::filesystem::path& path, OpenMode mode = OpenMode::Shared);
  // The same, leaving a change a killed writer left unfinished for the caller,
  // who attaches the index first and then calls recoverIntent() (Table does).
  static std::unique_ptr<DbfTable> openToMendLater(const std::filesystem::path& path, OpenMode mode);

  ~DbfTable();
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  OpenMode mode() const { return m_mode; }
  std::uint8_t tableType() const { return m_type; }
  std::uint8_t codePageMark() const { return m_codePage; }
  std::uint8_t tableFlags() const { return m_flags; }
  const Codec& codec() const { return *m_codec; }
  std::uint16_t headerLength() const { return m_headerLength; }
  std::uint16_t recordLength() const { return m_recordLength; }
  const std::vector<Field>& fields() const { return m_fields; }
  // Fields a user sees: without the hidden _NullFlags system field.
  int fieldCount() const { return static_cast<int>(m_fields.size()); }
  const Field& field(int index) const { return m_fields.at(static_cast<std::size_t>(index)); }
  // Case-insensitive; -1 when there is no such field.
  int fieldIndex(std::string_view name) const;
  // Like fieldIndex, but throws NotFound naming the table.
  int requireField(std::string_view name) const;
  const MemoFile* memoFile() const { return m_memo.isOpen() ? &m_memo : nullptr; }

  // The number of records; a shared table re-reads it from the header.
  RecNo recordCount();
  // Whether a record number is in the table (reads the header only when the
  // number is past the count seen last).
  bool exists(RecNo recno) { return recno >= 1 && (recno <= m_count || recno <= recordCount()); }

  Record blank() const;
  // Reads a record; throws NotFound for a number outside 1..recordCount().
  Record read(RecNo recno);
  // Records first .. first + count - 1 side by side into out, in one read.
  void readRun(RecNo first, std::size_t count, std::string& out);
  // The records of `recnos` (any order, each in 1..recordCount()) into out, row
  // i at i * recordLength(), with few reads: records near each other in the file
  // are read in one span, the rows between them included, since a read of a few
  // kilobytes costs about what a read of one row does. Throws NotFound like read.
  void readRecords(std::span<const RecNo> recnos, std::string& out);
  // The same with work buffers the caller keeps from call to call, which also
  // tell what the call read; `order` lists the rows (their places in recnos)
  // in file order.
  struct ReadBuffers {
    std::vector<std::uint32_t> order, stretch, counts;
    std::string span;
    std::size_t reads = 0;
    std::uint64_t bytesRead = 0;
  };
  void readRecords(std::span<const RecNo> recnos, std::string& out, ReadBuffers& buffers);
  void readInto(RecNo recno, Record& out);
  // Changes whenever this open writes or cuts the table, or takes or lets go
  // of a lock on it: rows read under an older stamp may be older than a read
  // under the locks now held.
  std::uint64_t changeStamp() const { return m_file.changeStamp(); }
  // Writes a whole record back (under its record lock when shared).
  void write(const Record& record);
  // Appends a record (under the header lock when shared) and returns its number.
  RecNo append(const Record& record);
  RecNo appendBlank();
  void setDeleted(RecNo recno, bool deleted);
  // Read, change and write one record under its locks: the record lock (shared),
  // then the header lock, whose first take mends or rolls back what a dead
  // writer left; only then is the record read, as it stands, and given to
  // `change`, and the result written. A change that throws leaves the record as
  // it was. Returns the record as written. Every value derived from what is
  // stored (a total, a counter) is changed this way, never from a value read
  // before the lock.
  Record update(RecNo recno, const std::function<void(DbfTable&, Record&)>& change);
  // Adds each delta to its numeric field as the field stands under the lock,
  // rounded to the field's decimals; throws Overflow (and writes nothing) when
  // a sum does not fit. Returns the record as written.
  Record addToNumbers(RecNo recno, const std::vector<std::pair<int, double>>& deltas);
  // The same for one field; returns the value stored.
  double addToNumber(RecNo recno, int field, double delta);

  // Typed access to fields of a record. Text is UTF-8; widths count stored bytes.
  static bool deleted(RecordView row) { return !row.bytes.empty() && row.bytes[0] == '*'; }
  static void setDeleted(Record& row, bool deleted) { row.bytes[0] = deleted ? '*' : ' '; }
  std::string_view raw(RecordView row, int field) const {
    // Inline: scans call it for every field of every row.
    const Field& f = m_fields.at(static_cast<std::size_t>(field));
    return row.bytes.substr(f.offset, static_cast<std::size_t>(f.length));
  }
  bool isNull(RecordView row, int field) const;
  // C and V as stored (padded), M as its memo text; other types throw Invalid.
  std::string text(RecordView row, int field) const;
  // N, F, I, Y, B; a blank N reads as 0.
  double number(RecordView row, int field) const;
  bool logical(RecordView row, int field) const;
  // D as "yyyy.mm.dd" ("    .  .  " when empty); C returns its text.
  std::string date(RecordView row, int field) const;
  // The raw bytes of an M, G or W field's memo ("" when none).
  std::string memo(RecordView row, int field) const;
  std::uint32_t memoBlock(RecordView row, int field) const;
  // The block a memo field's stored bytes point to (4 bytes binary, or digits).
  static std::uint32_t memoPointer(std::string_view stored);

  // Setters change the record in memory only; write() or append() stores it. Text
  // longer than a C field is cut at a character boundary; text the code page cannot
  // hold throws Encoding, a number that does not fit throws Overflow, and the record
  // is then unchanged. setText on M or G stores the memo at once (the memo file only
  // grows; the record keeps pointing at the old memo until it is written).
  void setText(Record& row, int field, std::string_view utf8);
  void setNumber(Record& row, int field, double value) const;
  void setLogical(Record& row, int field, bool value) const;
  void setDate(Record& row, int field, std::string_view date) const;
  void setMemo(Record& row, int field, std::string_view bytes, std::uint32_t type = kMemoTypeText);
  void setBlank(Record& row, int field) const;

  // The value in the text form of `zentavo-db dump`, and its inverse (throws
  // Invalid naming the field for a value that does not read).
  std::string valueText(RecordView row, int field) const;
  // The same appended to out, decoded straight into it (for dumps).
  void appendValueText(const RecordView& row, int field, std::string& out) const;
  // The same for a text memo field whose bytes were read already.
  void appendMemoText(int field, std::string_view bytes, std::string& out) const;
  void setValueText(Record& row, int field, std::string_view text);
  // Checks a dump-form value without touching any file (for all-or-nothing appends).
  void validateValueText(int field, std::string_view text) const;

  // Explicit record locks; several may be held at once. A no-op when exclusive.
  void lockRecord(RecNo recno);
  bool tryLockRecord(RecNo recno);
  void unlockRecord(RecNo recno);
  void unlockAll();
  bool holdsLock(RecNo recno) const { return m_mode != OpenMode::Shared || holdsRecordLock(recno); }
  void setLockTimeout(int milliseconds) { m_lockTimeoutMs = milliseconds; }

  // Removes rows marked deleted and compacts the memo file (exclusive only).
  // The kept rows, their memos and the index are written to work files beside
  // the table; a commit marker then makes them the table, and renames put them
  // in place. Every open finishes a pack that was committed, or (exclusive)
  // removes the work files of one that was not.
  void pack();
  // Removes every row (exclusive only).
  void zap();
  // Writes gathered appends and syncs the files to disk.
  void flush();
  void close();
  bool isOpen() const { return m_file.isOpen(); }

  // One line per problem found in the header, the field descriptors and the memo
  // references; empty when the table is sound.
  std::vector<std::string> check();

  void setListener(TableListener* listener) { m_listener = listener; }
  // Writes gathered appends and syncs the memo, the index and the table, in
  // that order.
  void syncAll();
  // Leaves the change set this table joined (change_set.h), its writes synced;
  // the set keeps the file open, and with it the locks of the rows it wrote,
  // until it ends. Close does it; a Table does it before its index goes.
  void detachFromChangeSet();

  // Mends what a writer killed in the middle of a change left (see
  // intent_mark.h): under the header lock when shared. Opens do it first; a
  // Table calls it again once its index is attached, so the index follows.
  void recoverIntent();
  // The mark of a change that was never finished, read under the header lock
  // (waiting for a change in flight to end); nullopt when there is none.
  std::optional<Intent> leftOverIntent();
  // The change sets (change_set.h) that wrote this table and whose process
  // died before they ended, one line each; nothing is written.
  std::vector<std::string> leftOverChangeSets();

  // All or nothing: the appends made while a Batch is open are cut back (rows,
  // memos, index entries) unless commit() is called, and after a crash at the
  // next open. A shared table's header lock is held throughout, so no other
  // process appends or writes in between.
  class Batch {
   public:
    explicit Batch(DbfTable& table);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // Writes what is gathered and ends the batch; throws Io when that fails
    // (the batch is then still open, for rollback()).
    void commit();
    // Cuts the table back to where the batch began.
    void rollback();

   private:
    DbfTable& m_table;
    bool m_open = false;
    RecNo m_count = 0;
    std::uint32_t m_memoNext = 0;
  };
  // Sets or clears the header's structural-index flag (byte 28, bit 0x01).
  void setStructuralIndexFlag(bool on);

  // Reads records in physical order through a fixed buffer.
  class Scanner {
   public:
    explicit Scanner(DbfTable& table, RecNo first = 1, std::size_t bufferBytes = 256 * 1024);
    // The next record, or false at the end. The view stays valid until the next call.
    bool next(RecordView& row);

   private:
    DbfTable& m_table;
    RecNo m_next;
    RecNo m_end;
    RecNo m_bufferFirst = 0;
    std::size_t m_bufferRecords = 0;
    std::size_t m_capacity;
    std::string m_buffer;
  };

 private:
  friend struct ChangeSet::State;
  friend class pack::MemoCopier;  // points the packed rows at their new memos
  DbfTable() = default;
  // A write with the header lock held (and the record's when shared): the old
  // bytes go to the change set (when `joinSet`) and the intent mark first.
  void writeLocked(const Record& record, bool joinSet);
  // Change sets (change_set.cpp): the hooks before a row is first written or
  // appended, the rollback's writes (header lock held; no set joins them), and
  // the recovery of sets that dead processes left open, run at the first take
  // of the header lock (false: one is being rolled back elsewhere; try again).
  bool inChangeSet() const;
  void changeSetBeforeWrite(RecNo recno, const std::string& before);
  void changeSetBeforeAppend(RecNo recno);
  // After rows were cut off the end (a batch undone, an append that failed):
  // the open set gives up the rows it appended past the count.
  void changeSetRowsCutBack() noexcept;
  void requireNoChangeSet(const char* what) const;
  void restoreRow(const Record& record);
  // Clears memo pointers of a row image that point past the memo file's memos.
  void dropDanglingMemos(std::string& bytes) const;
  void undoAppendsFrom(RecNo first);
  bool recoverChangeSets();
  // How long a record lock is waited for: short when an open set holds a lock
  // later in the lock order (change_set.h).
  int recordLockWait(RecNo recno) const;
  // How long the header lock is waited for: short when this thread holds the
  // header lock of a table later in the order of paths (a batch, a rollback).
  int headerLockWait() const;
  void noteRecordLocked(RecNo recno);
  void loadHeader(std::span<const std::byte> header, std::uint64_t fileSize);
  void openMemo();
  // Opens the table file again after pack closed it, and reads its header and memo.
  void flushPending();
  void writeHeaderCount(RecNo count);
  // Takes the header lock (nested takes count); the first take mends a change
  // that a writer killed under the lock left unfinished.
  void lockHeader();
  std::uint32_t memoNextFree() const;
  bool marksChanges() const;
  // Marks a change before its first write (shared: one mark per change; exclusive:
  // one for the whole session, cleared by flush and close).
  void beginChange(Intent intent);
  void endChange();
  // Undoes a change that failed in this process, or leaves its mark for the next.
  void abandonChange() noexcept;
  void applyIntent(const Intent& intent);
  // Cuts rows, memos and (with dropEntries) their index entries back to `count`.
  void cutBackTo(RecNo count, std::uint32_t memoNext, bool dropEntries);
  void recoverPackLeftovers();
  void unlockHeader();
  bool holdsRecordLock(RecNo recno) const { return m_heldLocks.count(recno) != 0; }
  void requireWritable(const char* what) const;
  void requireExclusive(const char* what) const;
  void requireType(int field, std::initializer_list<FieldType> types, const char* what) const;
  void putMemoPointer(Record& row, int field, std::uint32_t block) const;
  // The same into a row's bytes.
  void putMemoPointer(char* row, int field, std::uint32_t block) const;
  std::string fieldLabel(int field) const;
  // Encodes text for a field; an Encoding error names the field.
  std::string encodeFor(int field, std::string_view utf8) const;
  std::uint64_t recordOffset(RecNo recno) const {
    return m_headerLength + static_cast<std::uint64_t>(recno - 1) * m_recordLength;
  }

  std::filesystem::path m_path;
  OpenMode m_mode = OpenMode::Shared;
  File m_file;
  MemoFile m_memo;
  std::uint8_t m_type = kTypeVfp;
  std::uint8_t m_flags = 0;
  std::uint8_t m_codePage = kMarkCp949;
  const Codec* m_codec = nullptr;
  std::uint16_t m_headerLength = 0;
  std::uint16_t m_recordLength = 0;
  std::vector<Field> m_fields;
  std::map<std::string, int> m_fieldByName;
  int m_nullFlagsField = -1;
  RecNo m_count = 0;
  // Exclusive opens: appended rows not yet written, starting at m_pendingFirst.
  std::string m_pending;
  RecNo m_pendingFirst = 0;
  std::set<RecNo> m_heldLocks;
  int m_lockTimeoutMs = 10000;
  TableListener* m_listener = nullptr;
  mutable std::string m_memoBuffer;  // the memo read last, kept for its capacity
  std::string m_encoded;             // the text setValueText stored last, encoded

  // The stored bytes of a C, V, Q or M field (V and Q to their stored length, M
  // its memo, read into m_memoBuffer); `binary` says whether they are text to decode.
  std::string_view textBytes(RecordView row, int field, bool& binary) const;
  IntentFile m_intent;
  int m_headerDepth = 0;
  std::string m_headerHeldAs;  // the path this table's header lock is counted under
  int m_batchDepth = 0;
  bool m_sessionMarked = false;  // exclusive: the session's mark is set
  bool m_changeFailed = false;   // a change failed and its mark may still be set
  ChangeSet::State* m_changeSet = nullptr;  // the open set this table joined
  std::set<RecNo> m_setLocks;               // rows that set keeps locked
  File m_setsFile;                          // <table>.dbf.sets, once it exists
};

// Finds a file beside `path` with the same stem and the given extension in any
// letter case (".fpt", ".FPT", ...); nullopt when there is none.
std::optional<std::filesystem::path> findSibling(const std::filesystem::path& path, std::string_view extension);

}  // namespace zentavo::store
