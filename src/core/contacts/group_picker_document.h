// The document of the group picker window: the rules of GroupPicker as
// operations that tell every view what they changed, and the target the pick
// is handed to when the picker closes.
#pragma once

#include <functional>

#include "core/contacts/group_picker.h"
#include "core/forms/document.h"

namespace zentavo::core {

enum class GroupPickerChange {
  Groups,  // the list of groups and the row it stands on
};
using GroupPickerChanges = Changes<GroupPickerChange>;

enum class GroupPickerRequest {
  Close,  // a group was chosen (Enter, a double-click): the picker closes
};

// Where a pick goes: the picker's mode and what it gave.
using GroupPickTarget = std::function<void(GroupPickerMode, const GroupPick&)>;

class GroupPickerDocument : public Document<GroupPickerChange, GroupPickerRequest> {
 public:
  GroupPickerDocument(store::Workspace& ws, Session& session, GroupPickerMode mode);

  GroupPickerMode mode() const { return m_picker.mode(); }
  store::Cursor& groups() { return m_picker.groups(); }

  // The list opened on the first group or the one this user picked last.
  GroupPickerChanges open();
  // Enter or a double-click on the list: the view is asked to close.
  void choose();
  // The target the next pick goes to (replaces the one given before).
  void handBackTo(GroupPickTarget target) { m_target = std::move(target); }
  // The picker closing, however: the group under the cursor is picked
  // (GroupPicker::close) and handed to the target, once. Throws store::Error.
  GroupPick close();

 private:
  GroupPicker m_picker;
  GroupPickTarget m_target;
};

}  // namespace zentavo::core
