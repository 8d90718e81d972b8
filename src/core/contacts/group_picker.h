// The group picker `cscode41`: a list of the customer groups of `cscode4` (order
// `c`) from which the user picks one, to give a newly registered card its code or
// to search by group. There is no cancel: however the window closes, the group
// under the cursor counts as picked.
//
// A new card's code is the group's `code` and the group's counter `num` raised by
// one, as five digits. The counter is raised in place on the shared table under
// the record lock (read, add one, write, all while the lock is held), so two users
// registering in one group at the same moment get different serials. A counter
// that would pass 99999 is refused with a message and the card stays without a
// code; the counter is left as it was.
//
// The group last picked for a new card is remembered per user as character 18 of
// `itemid` of the user's configuration record "x" (48 plus the group's record
// number), and the picker opens on it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/shell/session.h"
#include "store/cursor.h"

namespace zentavo::core {

enum class GroupPickerMode { Customer, Find, Search };  // "customer", "찾기", "search"

// The mode of an opener's argument, or nullopt for a text that names none.
std::optional<GroupPickerMode> groupPickerModeOf(std::string_view text);

inline constexpr int kMaxSerial = 99999;

// A refused counter: the text names the group.
std::string serialExhaustedMessage(std::string_view groupName, std::string_view groupCode);

struct GroupPick {
  bool ok = false;
  std::string message;  // why nothing was given (ok false)
  std::string code;     // the group code (every mode)
  std::string ctcode4;  // mode customer: the new card's code
};

// Raises the counter of the current row of `groups` in place under its record
// lock and returns the new serial, or nullopt (counter unchanged) when it would
// pass kMaxSerial. Throws store::Error.
std::optional<int> raiseGroupCounter(store::Cursor& groups);

// The code a serial gives in a group: "CA" and 2 give "CA00002".
std::string customerCode(std::string_view groupCode, int serial);

class GroupPicker {
 public:
  GroupPicker(store::Workspace& ws, Session& session, GroupPickerMode mode);

  GroupPickerMode mode() const { return m_mode; }
  // Opens `cscode4` (shared unless open) in order `c`, at the first group, or at
  // the group remembered for this user. Throws store::Error.
  void open();
  // The cursor the list shows.
  store::Cursor& groups();
  // The record number the picker opens on for this user (0: none remembered).
  store::RecNo rememberedGroup() const;

  // Closing (Esc, Enter or a double-click): the group under the cursor counts as
  // picked. Mode customer gives the current `customer` row its code (and
  // remembers the group, sets `dctcode4` and `dctname1`); mode 찾기 puts the code
  // into slot 4 of `tpara`, mode search into slot 5. Throws store::Error.
  GroupPick close();

 private:
  void rememberGroup(store::RecNo recno);

  store::Workspace& m_ws;
  Session& m_session;
  GroupPickerMode m_mode;
};

}  // namespace zentavo::core
