// DbfTable: the intent mark of every change, the mending of a change a killed
// writer left unfinished, and all-or-nothing batches of appends. The design:
// doc/formats/dbf.md, "Intent mark".
#include <array>

#include "store/dbf_internal.h"
#include "store/dbf_table.h"
#include "store/error.h"

namespace zentavo::store {

using namespace dbf_internal;

std::uint32_t DbfTable::memoNextFree() const {
  return m_memo.isOpen() && m_memo.kind() == MemoFile::Kind::Fpt ? m_memo.nextFree() : 0;
}

bool DbfTable::marksChanges() const {
  // Without an index a single append or rewrite needs no mark: its record goes
  // before the count, in one write each, so a crash leaves the old row or the new.
  return m_listener != nullptr || (m_flags & kFlagStructuralCdx) != 0;
}

void DbfTable::beginChange(Intent intent) {
  if (m_batchDepth > 0 || !marksChanges()) return;  // a batch's mark covers its rows
  if (m_mode == OpenMode::Exclusive) {
    if (m_sessionMarked) return;
    intent = Intent{};
    intent.kind = Intent::Kind::Session;
    intent.count = m_count;
    m_intent.set(intent);
    m_sessionMarked = true;
    return;
  }
  m_intent.set(intent);
}

void DbfTable::endChange() {
  if (m_batchDepth > 0 || m_mode == OpenMode::Exclusive || !marksChanges()) return;
  m_intent.clear();
}

void DbfTable::abandonChange() noexcept {
  if (m_batchDepth > 0 || m_mode == OpenMode::Exclusive) return;
  m_changeFailed = true;
  try {
    if (auto intent = m_intent.read()) applyIntent(*intent);
    m_changeFailed = false;
  } catch (...) {
    // The mark stays set: the next process to take the header lock (or this one,
    // at its next change or its close) mends the table.
    return;
  }
  // An append that did not land leaves no row of a change set past the count.
  if (m_mode == OpenMode::Shared) changeSetRowsCutBack();
}

void DbfTable::cutBackTo(RecNo count, std::uint32_t memoNext, bool dropEntries) {
  m_pending.clear();
  m_pendingFirst = 0;
  if (m_listener && dropEntries) m_listener->rowsCutBack(count);
  writeHeaderCount(count);
  m_count = count;
  const std::uint64_t end = recordOffset(count + 1);
  if (m_file.size() > end) m_file.truncate(end);
  std::array<std::byte, 1> eof{std::byte{0x1A}};
  m_file.writeAt(end, eof);
  if (memoNext != 0 && m_memo.isOpen() && m_memo.kind() == MemoFile::Kind::Fpt && memoNext < m_memo.nextFree())
    m_memo.cutBack(memoNext);
}

void DbfTable::applyIntent(const Intent& intent) {
  const bool byOthers = intent.pid != 0 && !m_changeFailed;
  // The index pages the change was writing may be torn (a split half done), so
  // its tags are built again from the mended rows rather than patched.
  switch (intent.kind) {
    case Intent::Kind::Append:
      // Rows after the old count were never reported written: they go. (A count
      // above today's cannot come from this table's own history; nothing to cut.)
      if (intent.count <= recordCount()) cutBackTo(intent.count, intent.memoNext, false);
      break;
    case Intent::Kind::Write: {
      if (intent.before.size() != m_recordLength)
        throwError(ErrorCode::Corrupt, m_path.string() + ": intent mark: record image of the wrong length");
      if (intent.recno >= 1 && recordOffset(intent.recno + 1) <= m_file.size()) {
        std::string before = intent.before;
        dropDanglingMemos(before);
        m_file.writeAt(recordOffset(intent.recno), asBytes(before));
      }
      break;
    }
    case Intent::Kind::Session:  // an exclusive session cut short: the rows on disk stand
    case Intent::Kind::None:
      break;
  }
  if (m_listener) m_listener->tableRewritten();
  // Without its index open, the rows are mended and the index is left for the
  // next open that has it.
  const bool stale = !m_listener && (m_flags & kFlagStructuralCdx) != 0;
  m_intent.clear(stale);
  m_sessionMarked = false;
  m_changeFailed = false;
  if (byOthers && intent.kind != Intent::Kind::None)
    logRecovery(m_path.string() + ": mended " + intent.describe() + " that did not finish" +
                (stale ? "; the index is rebuilt at the next open with it" : ""));
  else if (intent.kind == Intent::Kind::None && m_listener)
    logRecovery(m_path.string() + ": rebuilt the index, which an earlier repair left out of step");
}

void DbfTable::recoverIntent() {
  if (m_mode == OpenMode::ReadOnly || !m_file.isOpen()) return;
  if (m_mode == OpenMode::Shared) {
    lockHeader();  // mends under the lock
    unlockHeader();
    return;
  }
  if (auto intent = m_intent.read()) applyIntent(*intent);
  if (!recoverChangeSets())
    throwError(ErrorCode::FileInUse, m_path.string() + ": another user is undoing an unfinished change of this table");
}

std::optional<Intent> DbfTable::leftOverIntent() {
  if (m_mode == OpenMode::Exclusive) return m_sessionMarked ? std::nullopt : m_intent.read();
  if (m_headerDepth > 0) return std::nullopt;  // this process's own change is in flight
  if (!m_file.lock(kLockBase, 1, LockKind::Shared, m_lockTimeoutMs))
    throwError(ErrorCode::FileInUse, m_path.string() + ": the table header is locked by another user");
  std::optional<Intent> intent;
  try {
    intent = m_intent.read();
  } catch (...) {
    m_file.unlock(kLockBase, 1);
    throw;
  }
  m_file.unlock(kLockBase, 1);
  return intent;
}

// ---------------------------------------------------------------------------
// Batch

DbfTable::Batch::Batch(DbfTable& table) : m_table(table) {
  m_table.requireWritable("append");
  m_table.flushPending();
  if (m_table.m_mode == OpenMode::Shared) m_table.lockHeader();
  try {
    m_count = m_table.recordCount();
    m_memoNext = m_table.memoNextFree();
    if (m_table.m_memo.isOpen()) m_table.m_memo.holdNextFree();
    Intent intent;
    intent.kind = Intent::Kind::Append;
    intent.count = m_count;
    intent.memoNext = m_memoNext;
    m_table.m_intent.set(intent);
  } catch (...) {
    if (m_table.m_mode == OpenMode::Shared) m_table.unlockHeader();
    throw;
  }
  ++m_table.m_batchDepth;
  m_open = true;
}

DbfTable::Batch::~Batch() {
  if (!m_open) return;
  try {
    rollback();
  } catch (...) {
    // The mark stays: the next open cuts the table back.
  }
}

void DbfTable::Batch::commit() {
  if (!m_open) return;
  m_table.flushPending();
  m_table.m_memo.releaseNextFree();
  if (m_table.m_mode == OpenMode::Exclusive && m_table.m_sessionMarked) {
    Intent session;
    session.kind = Intent::Kind::Session;
    session.count = m_table.m_count;
    m_table.m_intent.set(session);
  } else {
    m_table.m_intent.clear();
  }
  m_open = false;
  --m_table.m_batchDepth;
  if (m_table.m_mode == OpenMode::Shared) m_table.unlockHeader();
}

void DbfTable::Batch::rollback() {
  if (!m_open) return;
  m_open = false;
  --m_table.m_batchDepth;
  struct Unlock {
    DbfTable& t;
    ~Unlock() {
      // Cutting back wrote the memo header as it was (or left the mark that will).
      t.m_memo.dropHeldNextFree();
      if (t.m_mode == OpenMode::Shared) t.unlockHeader();
    }
  } unlock{m_table};
  try {
    m_table.cutBackTo(m_count, m_memoNext, true);
  } catch (const Error&) {
    // The index could not be mended entry by entry (its pages may be torn by
    // the failure that brought us here): cut the rows and build it again.
    m_table.cutBackTo(m_count, m_memoNext, false);
    if (m_table.m_listener) m_table.m_listener->tableRewritten();
  }
  if (m_table.m_mode == OpenMode::Exclusive && m_table.m_sessionMarked) {
    Intent session;
    session.kind = Intent::Kind::Session;
    session.count = m_count;
    m_table.m_intent.set(session);
  } else {
    m_table.m_intent.clear();
  }
  // Still under the header lock: the rows undone stop being a change set's
  // before anyone else can append in their place.
  m_table.changeSetRowsCutBack();
}

}  // namespace zentavo::store
