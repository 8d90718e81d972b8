#include "core/contacts/group_picker_document.h"

#include <utility>

namespace zentavo::core {

GroupPickerDocument::GroupPickerDocument(store::Workspace& ws, Session& session, GroupPickerMode mode)
    : m_picker(ws, session, mode) {}

GroupPickerChanges GroupPickerDocument::open() {
  m_picker.open();
  return tell(GroupPickerChange::Groups);
}

void GroupPickerDocument::choose() { ask(GroupPickerRequest::Close); }

GroupPick GroupPickerDocument::close() {
  // The target is let go before the pick is made: a pick that throws is not
  // handed on later by a second close.
  GroupPickTarget target = std::exchange(m_target, nullptr);
  GroupPick pick = m_picker.close();
  if (target) target(m_picker.mode(), pick);
  return pick;
}

}  // namespace zentavo::core
