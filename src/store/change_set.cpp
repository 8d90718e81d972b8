// Change sets (change_set.h): the journal of old row images, the side file of
// each joined table that names the open journals, the locks a set keeps, and
// the rollback that both an unfinished set and a recovery run. Layout and
// order of the writes: doc/formats/change_set.md.
#include "store/change_set.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "store/byte_order.h"
#include "store/dbf_internal.h"
#include "store/dbf_table.h"
#include "store/error.h"
#include "store/table.h"

namespace zentavo::store {

namespace {

// Journal: a 128-byte head, then entries. Head: 0 "ZCS1"; 4 state (0 open,
// 1 done); 8 pid; 12 operation length; 16 the operation (at most 112 bytes).
// Entry: kind (1 byte), table (2), recno (4), payload length (4), payload,
// checksum (4, FNV-1a of all before it). Kinds: 1 a table joins (payload: its
// path from the journal's folder), 2 a row's old bytes, 3 a row appended, 4
// every row from this one on appended (an exclusive table: nobody else appends),
// 5 the rows from this one on that the entries before named were cut off the
// table again, and are no longer the set's.
constexpr std::size_t kHead = 128;
constexpr std::size_t kMaxOperation = 112;
constexpr char kMagic[4] = {'Z', 'C', 'S', '1'};
enum : std::uint8_t { kEntryTable = 1, kEntryImage = 2, kEntryAppend = 3, kEntryAppendsFrom = 4, kEntryCutFrom = 5 };
constexpr std::size_t kEntryFixed = 11;

// Side file of a table: slots of 128 bytes, byte 0 set while the slot is in
// use, then the journal's path from the table's folder, padded with NULs.
constexpr std::size_t kSlot = 128;

// Lock bytes of a journal: its owner holds the first for the life of the set;
// a process rolling back a dead set holds the second (and then the first).
constexpr std::uint64_t kOwnerLock = 0;
constexpr std::uint64_t kRecoveryLock = 1;

// A set waiting for a record lock while it holds one later in the lock order
// waits this long, then gives up: such waits are what could close a cycle.
constexpr int kOutOfOrderWaitMs = 300;

std::uint32_t fnv(std::string_view bytes) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
  return h;
}

std::filesystem::path absoluteOf(const std::filesystem::path& p) { return std::filesystem::absolute(p).lexically_normal(); }

std::filesystem::path setsPathFor(const std::filesystem::path& table) { return table.string() + ".sets"; }

void syncFolderOf(const std::filesystem::path& file) { syncFolder(file); }

std::string entry(std::uint8_t kind, std::uint16_t table, RecNo recno, std::string_view payload) {
  std::string e(kEntryFixed, '\0');
  e[0] = static_cast<char>(kind);
  e[1] = static_cast<char>(table & 0xFF);
  e[2] = static_cast<char>(table >> 8);
  putLe32(&e[3], recno);
  putLe32(&e[7], static_cast<std::uint32_t>(payload.size()));
  e.append(payload);
  char sum[4];
  putLe32(sum, fnv(e));
  e.append(sum, 4);
  return e;
}

// A journal as read back: its tables, and per table the rows' old bytes (the
// first image of each row) and the rows appended.
struct TableLog {
  std::filesystem::path path;  // absolute
  std::vector<std::pair<RecNo, std::string>> images;
  std::vector<RecNo> appended;
  RecNo appendsFrom = 0;  // every row from this one on is the set's (0: none)
};
struct JournalLog {
  bool done = false;
  std::uint32_t pid = 0;
  std::string operation;
  std::vector<TableLog> tables;
};

// The whole of a small file (a journal or a side file) as it stands.
std::string wholeFile(const File& file) {
  std::string bytes(file.size(), '\0');
  bytes.resize(file.readAt(0, std::as_writable_bytes(std::span(bytes.data(), bytes.size()))));
  return bytes;
}

// The journal name in the side file's slot at `at` (from the table's folder);
// empty for a free slot.
std::string slotName(const std::string& bytes, std::size_t at) {
  if (bytes[at] == 0) return {};
  std::string name(bytes.data() + at + 1, kSlot - 1);
  name.resize(std::strlen(name.c_str()));
  return name;
}

JournalLog readJournal(const File& file, const std::filesystem::path& path) {
  JournalLog log;
  std::string bytes = wholeFile(file);
  // Cut short, the journal was being made when its writer stopped, before any
  // table was touched.
  if (bytes.size() < kHead || std::memcmp(bytes.data(), kMagic, 4) != 0) {
    log.done = true;
    return log;
  }
  log.done = bytes[4] != 0;
  log.pid = le32(&bytes[8]);
  log.operation = bytes.substr(16, std::min<std::size_t>(le32(&bytes[12]), kMaxOperation));
  const std::filesystem::path dir = absoluteOf(path).parent_path();
  // Entries after the last sync may be torn or missing; nothing was changed
  // on their account, so the first one that does not check ends the journal.
  std::size_t at = kHead;
  while (at + kEntryFixed + 4 <= bytes.size()) {
    const std::uint32_t length = le32(&bytes[at + 7]);
    if (length > bytes.size() - at - kEntryFixed - 4) break;
    std::string_view whole(bytes.data() + at, kEntryFixed + length);
    if (le32(&bytes[at + kEntryFixed + length]) != fnv(whole)) break;
    const auto kind = static_cast<std::uint8_t>(bytes[at]);
    const std::size_t table = static_cast<unsigned char>(bytes[at + 1]) | (static_cast<unsigned char>(bytes[at + 2]) << 8);
    const RecNo recno = le32(&bytes[at + 3]);
    std::string payload(whole.substr(kEntryFixed));
    at += kEntryFixed + length + 4;
    if (kind == kEntryTable) {
      log.tables.push_back({(dir / payload).lexically_normal(), {}, {}});
    } else if (table < log.tables.size()) {
      if (kind == kEntryImage) log.tables[table].images.emplace_back(recno, std::move(payload));
      else if (kind == kEntryAppend) log.tables[table].appended.push_back(recno);
      else if (kind == kEntryAppendsFrom && log.tables[table].appendsFrom == 0) log.tables[table].appendsFrom = recno;
      else if (kind == kEntryCutFrom) {
        // Only what the entries so far named: the set may append there again later.
        TableLog& tl = log.tables[table];
        std::erase_if(tl.images, [recno](const auto& image) { return image.first >= recno; });
        std::erase_if(tl.appended, [recno](RecNo r) { return r >= recno; });
      }
    }
  }
  return log;
}

void writeJournalState(File& journal, bool done) {
  std::array<char, 1> b{static_cast<char>(done ? 1 : 0)};
  journal.writeAt(4, std::as_bytes(std::span(b)));
  journal.sync();
}

// The slots of a side file naming `journal` (from the table's folder) are
// cleared.
void clearSlots(File& sets, const std::string& journalName) {
  std::string bytes = wholeFile(sets);
  for (std::size_t at = 0; at + kSlot <= bytes.size(); at += kSlot) {
    const std::string name = slotName(bytes, at);
    if (name.empty()) continue;
    if (name != journalName) continue;
    std::array<char, 1> zero{0};
    sets.writeAt(at, std::as_bytes(std::span(zero)));
  }
}

std::string slotNameFor(const std::filesystem::path& journalAbs, const std::filesystem::path& tableAbs) {
  return journalAbs.lexically_relative(tableAbs.parent_path()).string();
}

void clearSlotsOf(const std::filesystem::path& tableAbs, const std::filesystem::path& journalAbs) {
  std::error_code ec;
  const auto sets = setsPathFor(tableAbs);
  if (!std::filesystem::exists(sets, ec)) return;
  File f = File::open(sets, File::Access::ReadWrite);
  clearSlots(f, slotNameFor(journalAbs, tableAbs));
}

std::function<void(const RecoveredSet&)>& recoveryHandler() {
  static std::function<void(const RecoveredSet&)> handler = [](const RecoveredSet& set) {
    std::fprintf(stderr, "zentavo: undid \"%s\", which process %u left unfinished\n", set.operation.c_str(), set.pid);
  };
  return handler;
}

}  // namespace

// ---------------------------------------------------------------------------
// The state of an open set

struct ChangeSet::State {
  struct Joined {
    DbfTable* table = nullptr;       // nullptr once the table was closed
    std::filesystem::path path;      // absolute
    std::uint16_t index = 0;
    std::set<RecNo> rows;            // rows imaged or appended: kept locked
    RecNo appendsFrom = 0;           // exclusive: the first row the set appended
    File kept;                       // the closed table's file, holding its row locks
  };

  std::string operation;
  bool open = true;
  bool doomed = false;
  std::filesystem::path journalPath;  // absolute; empty until the first write
  File journal;
  std::uint64_t journalEnd = kHead;
  std::vector<std::unique_ptr<Joined>> tables;
  // The latest (table, record) this set holds locked, for the lock order.
  std::pair<std::string, RecNo> lastLock;

  Joined& join(DbfTable& t);
  void append(const std::string& bytes);
  void beforeWrite(DbfTable& t, RecNo recno, const std::string& before);
  void beforeAppend(DbfTable& t, RecNo recno);
  void rowsCutBack(DbfTable& t);
  void detach(DbfTable& t);
  void finish(bool commit);
  // Ends a set whose rollback failed: its locks go, and with the journal's own
  // lock given back, the next process (or this one) to take the header lock of
  // one of its tables finishes the rollback.
  void abandon();
  // Rolls one table back to its images, under its header lock (held by the
  // caller): appended rows are cut off when nobody appended after them, else
  // blanked and marked deleted; the rows imaged get their old bytes.
  static void rollBackRows(DbfTable& t, const TableLog& log);
  void requireOpen() const {
    if (!open || doomed) throwError(ErrorCode::Invalid, "change set \"" + operation + "\" was rolled back; nothing more can join it");
  }
};

namespace {

std::mutex g_registryMutex;
// Journals of sets open in this process, and those this process is rolling back.
std::set<std::string> g_live;
std::set<std::string> g_recovering;

thread_local ChangeSet* t_current = nullptr;

bool isLiveHere(const std::string& journal) {
  std::lock_guard lock(g_registryMutex);
  return g_live.count(journal) || g_recovering.count(journal);
}

std::string newJournalName() {
  std::random_device rd;
  std::uint64_t id = (static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^
                     static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  char name[32];
  std::snprintf(name, sizeof name, "cs-%016llx.zcs", static_cast<unsigned long long>(id));
  return name;
}

}  // namespace

ChangeSet::State::Joined& ChangeSet::State::join(DbfTable& t) {
  requireOpen();
  if (t.m_changeSet == this) {
    for (auto& j : tables)
      if (j->table == &t) return *j;
  }
  if (t.m_changeSet) throwError(ErrorCode::Invalid, t.path().string() + ": the table is in another change set");
  if (tables.size() >= 0xFFFF) throwError(ErrorCode::Invalid, "change set \"" + operation + "\": too many tables");
  const std::filesystem::path tableAbs = absoluteOf(t.path());
  const bool first = journalPath.empty();
  const std::filesystem::path path = first ? tableAbs.parent_path() / newJournalName() : journalPath;
  // The table's side file names the journal first (under the header lock,
  // which the caller holds, so nobody looks at it meanwhile), synced: a set
  // killed at any moment after this is found from the table, and one killed
  // before its journal exists leaves a name that the next look clears.
  const std::string name = slotNameFor(path, tableAbs);
  if (name.size() >= kSlot - 1) throwError(ErrorCode::Invalid, path.string() + ": path too long for a change set mark");
  if (!t.m_setsFile.isOpen()) {
    std::error_code ec;
    const auto sets = setsPathFor(t.path());
    if (std::filesystem::exists(sets, ec)) {
      t.m_setsFile = File::open(sets, File::Access::ReadWrite);
    } else {
      t.m_setsFile = File::create(sets, true);
      t.m_setsFile.sync();
      syncFolderOf(sets);
    }
  }
  std::string bytes = wholeFile(t.m_setsFile);
  std::size_t at = 0;
  while (at + kSlot <= bytes.size() && bytes[at] != 0) at += kSlot;
  std::string slot(kSlot, '\0');
  slot[0] = 1;
  std::memcpy(&slot[1], name.data(), name.size());
  t.m_setsFile.writeAt(at, asBytes(slot));
  t.m_setsFile.sync();
  if (first) {
    // Then the journal, with its head, synced with its folder before any
    // table is written.
    File f = File::create(path);
    try {
      if (!f.tryLock(kOwnerLock, 1, LockKind::Exclusive))
        throwError(ErrorCode::FileInUse, path.string() + ": journal locked by another process");
      std::string head(kHead, '\0');
      std::memcpy(head.data(), kMagic, 4);
      putLe32(&head[8], static_cast<std::uint32_t>(::getpid()));
      std::string op = operation.substr(0, kMaxOperation);
      putLe32(&head[12], static_cast<std::uint32_t>(op.size()));
      std::memcpy(&head[16], op.data(), op.size());
      f.writeAt(0, asBytes(head));
      f.sync();
      syncFolderOf(path);
    } catch (...) {
      f.close();
      std::error_code ec;
      FileSystem::current().remove(path, ec);
      throw;
    }
    journal = std::move(f);
    journalPath = path;
    std::lock_guard lock(g_registryMutex);
    g_live.insert(journalPath.string());
  }
  auto joined = std::make_unique<Joined>();
  joined->table = &t;
  joined->path = tableAbs;
  joined->index = static_cast<std::uint16_t>(tables.size());
  // Synced with the entry that follows it, the row's, before the table is touched.
  append(entry(kEntryTable, joined->index, 0, tableAbs.lexically_relative(journalPath.parent_path()).string()));
  t.m_changeSet = this;
  tables.push_back(std::move(joined));
  return *tables.back();
}

void ChangeSet::State::append(const std::string& bytes) {
  journal.writeAt(journalEnd, asBytes(bytes));
  journalEnd += bytes.size();
}

void ChangeSet::State::beforeWrite(DbfTable& t, RecNo recno, const std::string& before) {
  Joined& j = join(t);
  if (j.rows.count(recno) || (j.appendsFrom != 0 && recno >= j.appendsFrom)) return;
  append(entry(kEntryImage, j.index, recno, before));
  journal.sync();
  j.rows.insert(recno);
  if (t.mode() == OpenMode::Shared) t.m_setLocks.insert(recno);
}

void ChangeSet::State::beforeAppend(DbfTable& t, RecNo recno) {
  Joined& j = join(t);
  if (t.mode() == OpenMode::Shared && !t.holdsRecordLock(recno)) {
    // A row past the count: nobody else can hold its lock but by mistake.
    if (!t.m_file.tryLock(dbf_internal::kLockBase - recno, 1, LockKind::Exclusive))
      throwError(ErrorCode::FileInUse, t.path().string() + ": record " + std::to_string(recno) + " is locked by another user");
    t.m_heldLocks.insert(recno);
    // Others may wait for this row once it is written: it counts in the order.
    t.noteRecordLocked(recno);
  }
  if (t.mode() == OpenMode::Shared) {
    // Kept from here, so that the set's end lets the lock go even when the
    // entry below cannot be written.
    t.m_setLocks.insert(recno);
    j.rows.insert(recno);
  } else {
    // Held exclusively, the table's rows from the set's first append on are
    // all the set's: one entry covers them, however many there are.
    if (j.appendsFrom != 0) return;
    append(entry(kEntryAppendsFrom, j.index, recno, {}));
    journal.sync();
    j.appendsFrom = recno;
    return;
  }
  append(entry(kEntryAppend, j.index, recno, {}));
  journal.sync();
}

void ChangeSet::State::rowsCutBack(DbfTable& t) {
  // A shared table only: an exclusive one's rows from the set's first append
  // on stay the set's, and nobody else can append there.
  if (!open || doomed || t.mode() != OpenMode::Shared) return;
  Joined* j = nullptr;
  for (auto& candidate : tables)
    if (candidate->table == &t) j = candidate.get();
  const RecNo count = t.recordCount();
  if (!j || j->rows.empty() || *j->rows.rbegin() <= count) return;
  // The rows past the count are gone from the table (the caller cut them off,
  // under the header lock it still holds). Another user may append there as
  // soon as the set gives them up, and the set's rollback must then leave
  // that user's rows alone: the cut goes to the disk first, then the entry
  // that takes back the set's claim on them, and only then their locks go.
  // Should any of that fail, the set keeps the rows to its end, as before.
  try {
    t.syncAll();
    append(entry(kEntryCutFrom, j->index, count + 1, {}));
    journal.sync();
  } catch (...) {
    return;
  }
  for (auto it = j->rows.upper_bound(count); it != j->rows.end();) {
    const RecNo r = *it;
    it = j->rows.erase(it);
    t.m_setLocks.erase(r);
    try {
      t.unlockRecord(r);
    } catch (const Error&) {
      // The lock goes with the file when it closes.
    }
  }
}

void ChangeSet::State::detach(DbfTable& t) {
  for (auto& j : tables) {
    if (j->table != &t) continue;
    // What the set wrote goes to the disk now; the file stays open with the
    // set, so its row locks stay until the set ends.
    t.syncAll();
    j->kept = std::move(t.m_file);
    j->table = nullptr;
    t.m_heldLocks.clear();
    t.m_setLocks.clear();
  }
  t.m_changeSet = nullptr;
}

void ChangeSet::State::finish(bool commit) {
  if (journalPath.empty()) {
    open = false;
    return;
  }
  if (commit) {
    for (auto& j : tables)
      if (j->table) j->table->syncAll();
  } else {
    JournalLog log = readJournal(journal, journalPath);
    for (auto& j : tables) {
      if (j->index >= log.tables.size()) continue;
      const TableLog& tl = log.tables[j->index];
      std::shared_ptr<Table> reopened;
      DbfTable* t = j->table;
      if (!t) {
        reopened = Table::open(j->path, OpenMode::Shared);
        t = &reopened->dbf();
      }
      // An exclusive table needs no header lock (and taking it would act on
      // the session's own mark).
      const bool shared = t->mode() == OpenMode::Shared;
      if (shared) t->lockHeader();
      try {
        rollBackRows(*t, tl);
        t->syncAll();
      } catch (...) {
        if (shared) t->unlockHeader();
        throw;
      }
      if (shared) t->unlockHeader();
    }
  }
  // The moment the set has landed (or is undone): a journal marked done is
  // never rolled back, whatever is lost of what follows.
  writeJournalState(journal, true);
  open = false;
  // The journal goes before the names of it: a name left names nothing, and
  // the next look clears it.
  journal.close();
  {
    std::error_code ec;
    FileSystem::current().remove(journalPath, ec);
  }
  for (auto& j : tables) {
    try {
      if (j->table && j->table->m_setsFile.isOpen()) clearSlots(j->table->m_setsFile, slotNameFor(journalPath, j->path));
      else if (!j->table) clearSlotsOf(j->path, journalPath);
    } catch (const Error&) {
      // A slot left set names a journal that is done or gone: the next look clears it.
    }
    if (j->table) {
      for (RecNo r : j->rows) j->table->m_setLocks.erase(r);
      for (RecNo r : j->rows) {
        try {
          j->table->unlockRecord(r);
        } catch (const Error&) {
          // The lock goes with the file when it closes.
        }
      }
      j->table->m_changeSet = nullptr;
    }
    j->kept.close();
  }
  std::lock_guard lock(g_registryMutex);
  g_live.erase(journalPath.string());
}

void ChangeSet::State::abandon() {
  if (!open || journalPath.empty()) return;
  for (auto& j : tables) {
    if (j->table) {
      j->table->m_changeSet = nullptr;
      for (RecNo r : j->rows) j->table->m_setLocks.erase(r);
      for (RecNo r : j->rows) {
        try {
          j->table->unlockRecord(r);
        } catch (const Error&) {
          // The lock goes with the file when it closes.
        }
      }
    }
    j->kept.close();
  }
  open = false;
  journal.close();
  std::lock_guard lock(g_registryMutex);
  g_live.erase(journalPath.string());
}

// ---------------------------------------------------------------------------
// ChangeSet

ChangeSet::ChangeSet(std::string operation) {
  if (t_current) {
    m_state = t_current->m_state;
    m_nested = true;
    return;
  }
  m_state = std::make_shared<State>();
  m_state->operation = std::move(operation);
  t_current = this;
}

ChangeSet::~ChangeSet() {
  if (!m_ended) {
    try {
      rollback();
    } catch (...) {
      // The journal stays, its lock goes with it below: the next process to
      // touch one of its tables finishes the rollback.
    }
  }
  if (!m_nested) {
    if (t_current == this) t_current = nullptr;
    m_state->abandon();
  }
}

void ChangeSet::commit() {
  if (m_ended) throwError(ErrorCode::Invalid, "change set \"" + m_state->operation + "\" has ended");
  m_state->requireOpen();
  if (m_nested) {
    m_ended = true;
    return;
  }
  m_state->finish(true);
  m_ended = true;
  t_current = nullptr;
}

void ChangeSet::rollback() {
  if (m_ended) return;
  m_ended = true;
  State& s = *m_state;
  if (!s.open) return;
  s.doomed = true;
  s.finish(false);
  if (!m_nested && t_current == this) t_current = nullptr;
}

bool ChangeSet::isOpen() const { return !m_ended && m_state->open && !m_state->doomed; }
const std::string& ChangeSet::operation() const { return m_state->operation; }
ChangeSet* ChangeSet::current() { return t_current; }

void setChangeSetRecoveryHandler(std::function<void(const RecoveredSet&)> handler) { recoveryHandler() = std::move(handler); }

// ---------------------------------------------------------------------------
// DbfTable's side

void DbfTable::changeSetBeforeWrite(RecNo recno, const std::string& before) {
  if (ChangeSet* cs = ChangeSet::current()) cs->m_state->beforeWrite(*this, recno, before);
}

void DbfTable::changeSetBeforeAppend(RecNo recno) {
  if (ChangeSet* cs = ChangeSet::current()) cs->m_state->beforeAppend(*this, recno);
}

void DbfTable::changeSetRowsCutBack() noexcept {
  if (m_changeSet) m_changeSet->rowsCutBack(*this);
}

bool DbfTable::inChangeSet() const { return ChangeSet::current() != nullptr; }

void DbfTable::detachFromChangeSet() {
  if (m_changeSet) m_changeSet->detach(*this);
}

void DbfTable::requireNoChangeSet(const char* what) const {
  if (ChangeSet::current())
    throwError(ErrorCode::Invalid, m_path.string() + ": " + what + " cannot run inside a change set");
}

void DbfTable::syncAll() {
  flushPending();
  if (m_mode == OpenMode::ReadOnly || !m_file.isOpen()) return;
  // Memo and index before the table: a synced row never points at a memo or
  // misses an index entry that a power cut could take away.
  if (m_memo.isOpen()) m_memo.sync();
  if (m_listener) m_listener->syncIndex();
  m_file.sync();
  m_intent.sync();
}

int DbfTable::recordLockWait(RecNo recno) const {
  ChangeSet* cs = ChangeSet::current();
  if (!cs) return m_lockTimeoutMs;
  const auto& last = cs->m_state->lastLock;
  const std::pair<std::string, RecNo> mine{absoluteOf(m_path).string(), recno};
  if (!last.first.empty() && mine < last) return std::min(m_lockTimeoutMs, kOutOfOrderWaitMs);
  return m_lockTimeoutMs;
}

void DbfTable::noteRecordLocked(RecNo recno) {
  ChangeSet* cs = ChangeSet::current();
  if (!cs) return;
  std::pair<std::string, RecNo> mine{absoluteOf(m_path).string(), recno};
  if (mine > cs->m_state->lastLock) cs->m_state->lastLock = std::move(mine);
}

void ChangeSet::State::rollBackRows(DbfTable& t, const TableLog& log) {
  if (log.appendsFrom != 0) t.undoAppendsFrom(log.appendsFrom);
  const std::set<RecNo> appended(log.appended.begin(), log.appended.end());
  if (!appended.empty()) {
    const RecNo count = t.recordCount();
    const RecNo first = *appended.begin();
    bool tail = first <= count + 1;
    for (RecNo r = first; tail && r <= count; ++r) tail = appended.count(r) != 0;
    if (tail && first <= count) {
      t.undoAppendsFrom(first);
    } else if (!tail) {
      Record blank = t.blank();
      DbfTable::setDeleted(blank, true);
      for (RecNo r : appended) {
        if (r > count) continue;
        blank.recno = r;
        t.restoreRow(blank);
      }
    }
  }
  for (const auto& [recno, bytes] : log.images) {
    if (appended.count(recno) || (log.appendsFrom != 0 && recno >= log.appendsFrom) || bytes.size() != t.recordLength() || recno > t.recordCount()) continue;
    Record r;
    r.recno = recno;
    r.bytes = bytes;
    t.restoreRow(r);
  }
}

std::vector<std::string> DbfTable::leftOverChangeSets() {
  std::vector<std::string> out;
  std::error_code ec;
  const auto sets = setsPathFor(m_path);
  if (!std::filesystem::exists(sets, ec)) return out;
  File file = File::open(sets, File::Access::ReadOnly);
  std::string bytes = wholeFile(file);
  const std::filesystem::path self = absoluteOf(m_path);
  for (std::size_t at = 0; at + kSlot <= bytes.size(); at += kSlot) {
    const std::string name = slotName(bytes, at);
    if (name.empty()) continue;
    const std::filesystem::path journalPath = (self.parent_path() / name).lexically_normal();
    if (isLiveHere(journalPath.string()) || !std::filesystem::exists(journalPath, ec)) continue;
    try {
      File journal = File::open(journalPath, File::Access::ReadOnly);
      // Read-only, the lock taken is a shared one: had only while nobody owns the set.
      if (!journal.tryLock(kOwnerLock, 1, LockKind::Shared)) continue;
      JournalLog log = readJournal(journal, journalPath);
      if (log.done) continue;
      out.push_back("the change set \"" + log.operation + "\" of process " + std::to_string(log.pid) +
                    " did not finish (" + journalPath.filename().string() +
                    "); open the table for writing to undo it");
    } catch (const Error& e) {
      if (e.code() != ErrorCode::NotFound) throw;
    }
  }
  return out;
}

// Returns false when a set named here is being rolled back by another
// process, or cannot be now: the caller gives the header lock back and tries
// again.
bool DbfTable::recoverChangeSets() {
  if (!m_setsFile.isOpen()) {
    std::error_code ec;
    const auto sets = setsPathFor(m_path);
    if (!std::filesystem::exists(sets, ec)) return true;
    m_setsFile = File::open(sets, m_mode == OpenMode::ReadOnly ? File::Access::ReadOnly : File::Access::ReadWrite);
  }
  std::string bytes = wholeFile(m_setsFile);
  const std::filesystem::path self = absoluteOf(m_path);
  for (std::size_t at = 0; at + kSlot <= bytes.size(); at += kSlot) {
    const std::string name = slotName(bytes, at);
    if (name.empty()) continue;
    const std::filesystem::path journalPath = (self.parent_path() / name).lexically_normal();
    if (isLiveHere(journalPath.string())) continue;
    std::error_code ec;
    if (!std::filesystem::exists(journalPath, ec)) {
      std::array<char, 1> zero{0};
      m_setsFile.writeAt(at, std::as_bytes(std::span(zero)));
      continue;
    }
    File journal;
    try {
      journal = File::open(journalPath, File::Access::ReadWrite);
    } catch (const Error& e) {
      if (e.code() == ErrorCode::NotFound) continue;  // removed meanwhile: done
      throw;
    }
    if (!journal.tryLock(kRecoveryLock, 1, LockKind::Exclusive)) return false;  // another process rolls it back
    if (!journal.tryLock(kOwnerLock, 1, LockKind::Exclusive)) continue;         // its owner is alive
    {
      std::lock_guard lock(g_registryMutex);
      g_recovering.insert(journalPath.string());
    }
    struct Unregister {
      std::string name;
      ~Unregister() {
        std::lock_guard lock(g_registryMutex);
        g_recovering.erase(name);
      }
    } unregister{journalPath.string()};
    JournalLog log = readJournal(journal, journalPath);
    if (!log.done) {
      // Every table of the set, under its header lock, before any is written.
      std::vector<std::shared_ptr<Table>> opened;
      std::vector<DbfTable*> tables;
      struct Unlock {
        std::vector<DbfTable*>& t;
        DbfTable* self;
        ~Unlock() {
          for (DbfTable* d : t)
            if (d != self) d->unlockHeader();
        }
      } unlock{tables, this};
      for (const TableLog& tl : log.tables) {
        if (tl.path == self) {
          tables.push_back(this);
          continue;
        }
        std::error_code missing;
        if (!std::filesystem::exists(tl.path, missing)) {
          logRecovery(tl.path.string() + ": gone; the change set \"" + log.operation + "\" is undone without it");
          tables.push_back(nullptr);
          continue;
        }
        std::shared_ptr<Table> other;
        try {
          other = Table::open(tl.path, OpenMode::Shared);
          other->dbf().lockHeader();
        } catch (const Error& e) {
          if (e.code() == ErrorCode::FileInUse) return false;  // give back and try again
          throw;
        }
        opened.push_back(other);
        tables.push_back(&other->dbf());
      }
      for (std::size_t i = 0; i < tables.size(); ++i) {
        if (!tables[i]) continue;
        ChangeSet::State::rollBackRows(*tables[i], log.tables[i]);
        tables[i]->syncAll();
      }
      writeJournalState(journal, true);
      RecoveredSet report{log.operation, log.pid, {}};
      for (const TableLog& tl : log.tables) report.tables.push_back(tl.path);
      if (recoveryHandler()) recoveryHandler()(report);
    }
    journal.close();
    FileSystem::current().remove(journalPath, ec);
    for (const TableLog& tl : log.tables) {
      try {
        if (tl.path != self) clearSlotsOf(tl.path, journalPath);
      } catch (const Error&) {
        // A slot left names a journal that is gone: the next look clears it.
      }
    }
    std::array<char, 1> zero{0};
    m_setsFile.writeAt(at, std::as_bytes(std::span(zero)));
  }
  return true;
}

}  // namespace zentavo::store
