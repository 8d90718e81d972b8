// Change sets (change_set.h). Unfinished: the set is tracked and nests, but the
// journal, the row locks kept to the end and the recovery are not written yet,
// so a set does not yet undo anything.
#include "store/change_set.h"

#include <cstdio>

#include "store/error.h"

namespace zentavo::store {

struct ChangeSet::State {
  std::string operation;
  bool open = true;
  bool doomed = false;
};

namespace {
thread_local ChangeSet* t_current = nullptr;

std::function<void(const RecoveredSet&)>& recoveryHandler() {
  static std::function<void(const RecoveredSet&)> handler = [](const RecoveredSet& set) {
    std::fprintf(stderr, "zentavo: undid \"%s\", left unfinished by process %u\n", set.operation.c_str(), set.pid);
  };
  return handler;
}
}  // namespace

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
    }
  }
  if (!m_nested && t_current == this) t_current = nullptr;
}

void ChangeSet::commit() {
  if (m_ended) throwError(ErrorCode::Invalid, "change set \"" + m_state->operation + "\" has ended");
  if (m_state->doomed) throwError(ErrorCode::Invalid, "change set \"" + m_state->operation + "\" was rolled back");
  m_ended = true;
  if (m_nested) return;
  m_state->open = false;
}

void ChangeSet::rollback() {
  if (m_ended) return;
  m_ended = true;
  m_state->doomed = true;
  m_state->open = false;
}

bool ChangeSet::isOpen() const { return !m_ended && m_state->open; }
const std::string& ChangeSet::operation() const { return m_state->operation; }
ChangeSet* ChangeSet::current() { return t_current; }

void setChangeSetRecoveryHandler(std::function<void(const RecoveredSet&)> handler) { recoveryHandler() = std::move(handler); }

}  // namespace zentavo::store
