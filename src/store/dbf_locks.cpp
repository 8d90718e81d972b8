// DbfTable: header and record locks, and the structural index flag in the header.
#include "store/dbf_table.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <chrono>
#include <thread>

#include "store/date_text.h"
#include "store/dbf_internal.h"
#include "store/error.h"
#include "store/number_text.h"

namespace zentavo::store {

using namespace dbf_internal;

// ---------------------------------------------------------------------------
// Locks

namespace {

// The tables whose header locks this thread holds (a batch, a rollback of a
// dead change set), by absolute path.
thread_local std::multiset<std::string> t_headersHeld;

// How long a header lock is waited for while this thread holds others: those
// are held in the order of their paths, and a wait against that order, which
// could close a cycle with another process, is kept short (as a change set's
// record locks are, change_set.h).
constexpr int kOutOfOrderWaitMs = 300;

}  // namespace

int DbfTable::headerLockWait() const {
  if (t_headersHeld.empty()) return m_lockTimeoutMs;
  const std::string mine = std::filesystem::absolute(m_path).lexically_normal().string();
  return *t_headersHeld.rbegin() > mine ? std::min(m_lockTimeoutMs, kOutOfOrderWaitMs) : m_lockTimeoutMs;
}

void DbfTable::lockHeader() {
  if (m_headerDepth > 0) {
    ++m_headerDepth;
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(headerLockWait());
  for (int attempt = 0;; ++attempt) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (!m_file.lock(kLockBase, 1, LockKind::Exclusive, static_cast<int>(std::max<std::int64_t>(left.count(), 0))))
      throwError(ErrorCode::FileInUse, m_path.string() + ": the table header is locked by another user");
    m_headerDepth = 1;
    m_headerHeldAs = std::filesystem::absolute(m_path).lexically_normal().string();
    t_headersHeld.insert(m_headerHeldAs);
    // A mark still set under a lock nobody holds: its writer died mid-change.
    // Then the change sets of dead processes that wrote this table.
    bool done = false;
    try {
      if (auto intent = m_intent.read()) applyIntent(*intent);
      done = recoverChangeSets();
    } catch (...) {
      unlockHeader();
      throw;
    }
    if (done) return;
    // Another process is rolling back a set that wrote this table: give the
    // lock back (it may need it) and try again.
    unlockHeader();
    if (std::chrono::steady_clock::now() >= deadline)
      throwError(ErrorCode::FileInUse, m_path.string() + ": another user is undoing an unfinished change of this table");
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + (attempt % 8)));
  }
}

void DbfTable::unlockHeader() {
  if (m_headerDepth > 0 && --m_headerDepth == 0) {
    if (auto it = t_headersHeld.find(m_headerHeldAs); it != t_headersHeld.end()) t_headersHeld.erase(it);
    m_file.unlock(kLockBase, 1);
  }
}

bool DbfTable::tryLockRecord(RecNo recno) {
  if (m_mode != OpenMode::Shared) return true;
  if (holdsRecordLock(recno)) return true;
  if (recno == 0 || recno >= kLockBase) throwError(ErrorCode::Invalid, m_path.string() + ": no record " + std::to_string(recno));
  if (!m_file.tryLock(kLockBase - recno, 1, LockKind::Exclusive)) return false;
  m_heldLocks.insert(recno);
  noteRecordLocked(recno);
  return true;
}

void DbfTable::lockRecord(RecNo recno) {
  if (m_mode != OpenMode::Shared || holdsRecordLock(recno)) return;
  if (recno == 0 || recno >= kLockBase) throwError(ErrorCode::Invalid, m_path.string() + ": no record " + std::to_string(recno));
  if (!m_file.lock(kLockBase - recno, 1, LockKind::Exclusive, recordLockWait(recno)))
    throwError(ErrorCode::FileInUse, m_path.string() + ": record " + std::to_string(recno) + " is locked by another user");
  m_heldLocks.insert(recno);
  noteRecordLocked(recno);
}

void DbfTable::unlockRecord(RecNo recno) {
  if (m_setLocks.count(recno)) return;  // the change set keeps it to its end
  if (m_heldLocks.erase(recno)) m_file.unlock(kLockBase - recno, 1);
}

void DbfTable::unlockAll() {
  for (auto it = m_heldLocks.begin(); it != m_heldLocks.end();) {
    if (m_setLocks.count(*it)) {
      ++it;
      continue;
    }
    m_file.unlock(kLockBase - *it, 1);
    it = m_heldLocks.erase(it);
  }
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
