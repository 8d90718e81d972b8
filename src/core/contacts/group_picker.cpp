/*
 * Turns the row under the cursor of `cscode4` into a pick and, for a new card, into a card code.
 * open() has to run first, since groups() only looks the cursor up in the workspace. close() then
 * branches on the mode: two modes leave the group's code in a `tpara` slot of the session, while
 * the customer mode raises the counter, builds the code and writes it to the current `customer`
 * row within one change set. The group picked for a card also goes into the user's configuration
 * record, from which the next open() takes its starting row.
 */
#include "core/contacts/group_picker.h"

#include <cstdio>

#include "core/contacts/contact_tables.h"
#include "core/forms/messages.h"
#include "core/shell/config_records.h"
#include "core/shell/config_tables.h"
#include "store/change_set.h"
#include "store/error.h"

namespace zentavo::core {

// Blanks around the text are ignored, but the rest must match exactly: "Customer" gives nullopt.
std::optional<GroupPickerMode> groupPickerModeOf(std::string_view text) {
  std::string t = trimBlanks(text);
  if (t == "customer") return GroupPickerMode::Customer;
  if (t == "찾기") return GroupPickerMode::Find;
  if (t == "search") return GroupPickerMode::Search;
  return std::nullopt;
}

std::string serialExhaustedMessage(std::string_view groupName, std::string_view groupCode) {
  return message::fill(message::contacts::kSerialExhausted, {trimBlanks(groupName), trimBlanks(groupCode)});
}

std::optional<int> raiseGroupCounter(store::Cursor& groups) {
  if (groups.eof()) store::throwError(store::ErrorCode::Invalid, "no group is chosen");
  std::optional<int> serial;
  // The counter is raised from the row as it stands under its record lock.
  groups.replace([&](store::DbfTable& t, store::Record& r) {
    // A negative counter is taken as 0, so the next serial is 1. At 99998 the serial is 99999; at
    // 99999 the early return leaves both the row and `serial` untouched.
    int num = static_cast<int>(t.number(r, t.requireField("num")));
    if (num < 0) num = 0;
    if (num >= kMaxSerial) return;
    serial = num + 1;
    t.setNumber(r, t.requireField("num"), *serial);
  });
  return serial;
}

std::string customerCode(std::string_view groupCode, int serial) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%05d", serial);
  // A short group code is filled up so the digits start at the third place: "A" and 2 give "A
  // 00002".
  std::string code(groupCode.substr(0, 2));
  code.resize(2, ' ');
  return code + digits;
}

GroupPicker::GroupPicker(store::Workspace& ws, Session& session, GroupPickerMode mode)
    : m_ws(ws), m_session(session), m_mode(mode) {}

store::Cursor& GroupPicker::groups() { return m_ws.cursor("cscode4"); }

void GroupPicker::open() {
  store::Cursor& g = useContactTable(m_ws, m_session, "cscode4", "cscode4", "c");
  g.goTop();
  if (store::RecNo remembered = rememberedGroup(); remembered > 0) {
    g.go(remembered);
    // The remembered number may point past the end or at a row the list does not show; the first
    // group is the fallback.
    if (g.eof() || !g.visible()) g.goTop();
  }
}

store::RecNo GroupPicker::rememberedGroup() const {
  std::string bytes;
  if (findConfig(m_ws, "x", m_session.cuser, "")) {
    store::Cursor& c = m_ws.cursor("aconfig");
    // Read raw, because the byte holding 48 plus the record number need not decode as text.
    bytes = std::string(c.dbf().raw(c.record(), c.field("itemid")));
  } else {
    bytes = m_session.cdec;
  }
  std::optional<int> g = lastPickedGroup(bytes);
  return g ? static_cast<store::RecNo>(*g) : 0;
}

void GroupPicker::rememberGroup(store::RecNo recno) {
  if (!m_ws.isOpen("aconfig")) return;
  // The user's record exists from the start-up on; make it if it does not.
  changeconfig(m_ws, "x", m_session.cuser, "", "", "320");
  store::Cursor& c = m_ws.cursor("aconfig");
  std::string itemid;
  c.replace([&](store::DbfTable& t, store::Record& r) {
    const store::Field& f = t.field(t.requireField("itemid"));
    std::string stored = withLastPickedGroup(t.raw(r, t.requireField("itemid")), static_cast<int>(recno));
    // The value is brought back to the exact field length, or the replacement would shift the
    // fields behind it in the record.
    stored.resize(static_cast<std::size_t>(f.length), ' ');
    r.bytes.replace(f.offset, static_cast<std::size_t>(f.length), stored);
  });
  try {
    m_session.cdec = c.text("itemid");
  } catch (const store::Error&) {
    // A group byte that is no character of its own: the digits still hold.
    m_session.cdec.resize(17, ' ');
  }
}

GroupPick GroupPicker::close() {
  store::Cursor& g = groups();
  GroupPick pick;
  if (g.eof()) {
    pick.message = message::contacts::kNoGroups;
    return pick;
  }
  pick.code = g.trimmed("code");
  switch (m_mode) {
    case GroupPickerMode::Find:
      m_session.tpara[3] = pick.code;
      pick.ok = true;
      return pick;
    case GroupPickerMode::Search:
      m_session.tpara[4] = pick.code;
      pick.ok = true;
      return pick;
    case GroupPickerMode::Customer:
      break;
  }
  store::Cursor& card = m_ws.cursor("customer");
  // Checked before the counter is raised, so a missing card uses up no serial.
  if (card.eof()) {
    pick.message = message::contacts::kNoCardToRegister;
    return pick;
  }
  // The group's counter and the card's code land together or not at all.
  store::ChangeSet set("카드 등록");
  rememberGroup(g.recno());
  std::optional<int> serial = raiseGroupCounter(g);
  if (!serial) {
    // The commit keeps the remembered group even though the counter was refused.
    set.commit();
    pick.message = serialExhaustedMessage(g.text("name"), g.text("code"));
    return pick;
  }
  pick.ctcode4 = customerCode(g.text("code"), *serial);
  card.setText("ctcode4", pick.ctcode4);
  set.commit();
  // Set only after the commit, so a throw before it leaves these two session fields as they were.
  m_session.dctcode4 = pick.ctcode4;
  m_session.dctname1 = card.text("ctname1");
  pick.ok = true;
  return pick;
}

}  // namespace zentavo::core
