// DbfTable: header and record locks, and the structural index flag in the header.
#include "store/dbf_table.h"

#include <array>

#include "store/date_text.h"
#include "store/dbf_internal.h"
#include "store/error.h"
#include "store/number_text.h"

namespace zentavo::store {

using namespace dbf_internal;

// ---------------------------------------------------------------------------
// Locks

void DbfTable::lockHeader() {
  // Nested calls only raise the depth. The file lock is taken once, at depth zero, so a method
  // holding it may call another that needs it.
  if (m_headerDepth > 0) {
    ++m_headerDepth;
    return;
  }
  if (!m_file.lock(kLockBase, 1, LockKind::Exclusive, m_lockTimeoutMs))
    throwError(ErrorCode::FileInUse, m_path.string() + ": the table header is locked by another user");
  // Set before the mark is read, so that if applyIntent fails, unlockHeader finds depth 1 and
  // releases the lock.
  m_headerDepth = 1;
  // A mark still set under a lock nobody holds: its writer died mid-change.
  try {
    if (auto intent = m_intent.read()) applyIntent(*intent);
  } catch (...) {
    unlockHeader();
    throw;
  }
}

void DbfTable::unlockHeader() {
  if (m_headerDepth > 0 && --m_headerDepth == 0) m_file.unlock(kLockBase, 1);
}

bool DbfTable::tryLockRecord(RecNo recno) {
  // Outside shared mode no record lock is taken: the call succeeds and nothing enters m_heldLocks.
  if (m_mode != OpenMode::Shared) return true;
  if (holdsRecordLock(recno)) return true;
  // Record locks run downwards from the header lock: record 1 locks byte 0x7FFFFFFD, record 2 byte
  // 0x7FFFFFFC. Record 0 would fall on the header lock itself, and numbers above kLockBase would
  // wrap below zero.
  if (recno == 0 || recno >= kLockBase) throwError(ErrorCode::Invalid, m_path.string() + ": no record " + std::to_string(recno));
  if (!m_file.tryLock(kLockBase - recno, 1, LockKind::Exclusive)) return false;
  m_heldLocks.insert(recno);
  return true;
}

void DbfTable::lockRecord(RecNo recno) {
  if (m_mode != OpenMode::Shared || holdsRecordLock(recno)) return;
  if (recno == 0 || recno >= kLockBase) throwError(ErrorCode::Invalid, m_path.string() + ": no record " + std::to_string(recno));
  if (!m_file.lock(kLockBase - recno, 1, LockKind::Exclusive, m_lockTimeoutMs))
    throwError(ErrorCode::FileInUse, m_path.string() + ": record " + std::to_string(recno) + " is locked by another user");
  m_heldLocks.insert(recno);
}

void DbfTable::unlockRecord(RecNo recno) {
  // A record that is not held erases nothing, so no unlock reaches the file.
  if (m_heldLocks.erase(recno)) m_file.unlock(kLockBase - recno, 1);
}

void DbfTable::unlockAll() {
  for (RecNo r : m_heldLocks) m_file.unlock(kLockBase - r, 1);
  m_heldLocks.clear();
}

void DbfTable::setStructuralIndexFlag(bool on) {
  requireWritable("change the index flag");
  std::array<std::byte, 1> b{};
  // The byte is read from the file, not taken from m_flags, so its other bits are kept as stored.
  // m_flags changes only after the write has succeeded.
  m_file.readExact(28, b, "table flags");
  std::uint8_t flags = std::to_integer<std::uint8_t>(b[0]);
  flags = on ? (flags | kFlagStructuralCdx) : (flags & ~kFlagStructuralCdx);
  b[0] = std::byte(flags);
  m_file.writeAt(28, b);
  m_flags = flags;
}

}  // namespace zentavo::store
