// The lock that keeps a project's structure changes and its work entry apart:
// the record lock of the project's header row in `wpjt`. A rename, insertion,
// deletion or renumbering of steps, a recalculation and a rebuild hold it from
// their first write to their last; daily work, memo and plan entry hold it for
// their roll-up, which writes the header's totals anyway. Taking it waits as
// every record lock of the store does and then throws store::Error FileInUse,
// which the windows show as "another user holds the data".
//
// Nested takes in one process are free: a lock already held stays held until
// its first taker lets it go.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "store/change_set.h"
#include "store/cursor.h"

namespace zentavo::core {

class ProjectLock {
 public:
  ProjectLock() = default;
  // Locks header row `recno` of `header` (0: nothing to lock).
  ProjectLock(store::DbfTable& header, store::RecNo recno);
  ~ProjectLock() { release(); }
  ProjectLock(ProjectLock&& other) noexcept { *this = std::move(other); }
  ProjectLock& operator=(ProjectLock&& other) noexcept;
  ProjectLock(const ProjectLock&) = delete;
  ProjectLock& operator=(const ProjectLock&) = delete;

  store::RecNo header() const { return m_recno; }
  void release() noexcept;

 private:
  store::DbfTable* m_table = nullptr;
  store::RecNo m_recno = 0;
  bool m_took = false;
};

// The header row of the project in `wpjt` (a cursor on it in any order), 0 when none.
store::RecNo projectHeaderRow(store::Cursor& header, std::string_view pname);
// Locks the header of the project; nothing when the project has none.
ProjectLock lockProject(store::Cursor& header, std::string_view pname);
// The same through any table of the project subsystem: its `wpjt` lies beside it.
ProjectLock lockProjectOf(store::Cursor& anyProjectTable, std::string_view pname);

// One operation on a project: its header lock, then one change set inside it,
// so that the set ends (landed or undone) before the lock is given back.
// commit() makes the writes land; going out of scope without it undoes them.
class ProjectWrite {
 public:
  ProjectWrite(ProjectLock lock, std::string operation)
      : m_lock(std::move(lock)), m_set(std::make_unique<store::ChangeSet>(std::move(operation))) {}
  ProjectWrite(ProjectWrite&&) noexcept = default;
  ProjectWrite& operator=(ProjectWrite&&) = delete;
  ~ProjectWrite() { m_set.reset(); }  // the set ends first, then the lock goes
  void commit() { m_set->commit(); }

 private:
  ProjectLock m_lock;
  std::unique_ptr<store::ChangeSet> m_set;  // a set stays where it was opened
};

// Runs `body` as one ProjectWrite: committed when it returns, undone when it throws.
template <typename Body>
decltype(auto) asOneChange(ProjectLock lock, std::string operation, Body&& body) {
  ProjectWrite write(std::move(lock), std::move(operation));
  if constexpr (std::is_void_v<decltype(body())>) {
    body();
    write.commit();
  } else {
    decltype(auto) result = body();
    write.commit();
    return result;
  }
}

// Work entry found the step it writes to gone (another user renamed or
// deleted it meanwhile); the message names the step, in Korean.
class StepGone : public std::runtime_error {
 public:
  StepGone(std::string_view process1, std::string_view process2);
};

}  // namespace zentavo::core
