/*
 * Manages a contact's telephone, mail and web entries and dials through a modem whose port is kept
 * in the configuration. open() has to come first: it opens the tables and reads the home area code
 * and modem setting that the other methods rely on. activate() then limits the page's table to the
 * session's contact and puts the cursor on the entry marked "@" in id. The action methods work on
 * the row under that cursor, and markUsed() moves the mark there.
 */
#include "core/contacts/contact_channels.h"

#include "core/contacts/contact_tables.h"
#include "core/forms/messages.h"
#include "core/shell/config_records.h"
#include "core/shell/config_tables.h"
#include "store/change_set.h"
#include "store/error.h"
#include "store/expr/condition.h"

namespace zentavo::core {

ChannelTable channelTable(ChannelPage page) {
  switch (page) {
    case ChannelPage::Telephone: return {"cttel", "ctt1", "cttel", "Telephone", "phone.bmp"};
    case ChannelPage::Mail: return {"ctmail", "ctm1", "ctmail", "eMail", "mail.bmp"};
    case ChannelPage::Web: return {"ctweb", "ctw1", "ctweb", "Web", "openadlg.bmp"};
  }
  return {"cttel", "ctt1", "cttel", "Telephone", "phone.bmp"};
}

ContactChannels::ContactChannels(store::Workspace& ws, Session& session) : m_ws(ws), m_session(session) {}

std::string ContactChannels::modemRecordName() {
  return changedefine(m_ws, *builtinText("config", "dialmodem"), m_session.clanguage);
}

void ContactChannels::open() {
  store::Cursor& cards = useContactTable(m_ws, m_session, "customer", "customer", "ctc4");
  m_homeArea.clear();
  // The comparison after seek confirms that the row found really is the own company's; otherwise
  // m_homeArea stays empty.
  if (cards.seek(kOwnCompanyCode) && cards.text("ctcode4") == kOwnCompanyCode) m_homeArea = cards.trimmed("cttel1");
  // Moves the cursor from the own company back to the contact, whose area code and number
  // activate() reads from it.
  cards.seek(trimBlanks(m_session.dctcode4));
  for (ChannelPage p : {ChannelPage::Telephone, ChannelPage::Mail, ChannelPage::Web}) {
    ChannelTable t = channelTable(p);
    useContactTable(m_ws, m_session, t.table, t.table, t.order);
  }
  readModem();
}

void ContactChannels::readModem() {
  std::string both = changeconfig(m_ws, "z@", modemRecordName(), "", "4", "");
  // The result is split by position: the first 20 bytes are itemdct and what follows is itemid,
  // which is empty when there are 20 bytes or fewer.
  std::string itemdct = both.size() >= 20 ? both.substr(0, 20) : both;
  std::string itemid = both.size() > 20 ? both.substr(20) : std::string();
  ModemSetting s = modemSetting(itemdct, itemid);
  m_prefix = s.prefix;
  m_port = ModemPort{s.port, {}};
  // A setting that starts with a slash is a device path and is kept beside the port number.
  if (std::string path = trimBlanks(itemdct); !path.empty() && path[0] == '/') m_port.device = path;
}

std::string ContactChannels::caption() const { return "Telephone,e-Mail,Web.." + trimBlanks(m_session.dctname1); }

store::Cursor& ContactChannels::entries() { return m_ws.cursor(channelTable(m_page).table); }

void ContactChannels::activate(ChannelPage page) {
  m_page = page;
  std::string code = m_session.dctcode4;
  store::Cursor& cards = m_ws.cursor("customer");
  if (page == ChannelPage::Telephone) {
    std::string area = cards.eof() ? std::string() : cards.trimmed("cttel1");
    // The contact's area code is left out when it equals the own company's: with home area 02, a
    // contact in 02 gets no prefix and one in 031 gets "031-".
    m_areaPrefix = area == m_homeArea ? std::string() : area + "-";
  }
  store::Cursor& e = entries();
  ChannelTable t = channelTable(page);
  store::ConditionBuilder b(e.dbf().codec());
  e.setFilter(*b.codeEquals("ctcode4", trimBlanks(code)).tree());
  e.seek(trimBlanks(code));
  // A contact without entries on this page gets a first one, already marked, and on the telephone
  // page filled with the number from the card.
  if (e.eof()) {
    std::string number = page == ChannelPage::Telephone ? m_areaPrefix + (cards.eof() ? "" : cards.trimmed("cttel2")) : "";
    e.appendBlank([&](store::DbfTable& table, store::Record& r) {
      table.setText(r, table.requireField("ctcode4"), code);
      table.setText(r, table.requireField("id"), "@");
      if (!number.empty()) table.setText(r, table.requireField(t.entry), number);
    });
  }
  e.goTop();
  // Looks for the marked entry; if none carries the mark, the cursor goes back to the first row
  // instead of staying at the end.
  store::RecNo first = e.recno();
  while (!e.eof() && e.text("id") != "@") e.skip();
  if (e.eof()) e.go(first);
}

void ContactChannels::add() {
  std::string code = m_session.dctcode4;
  std::string number = m_page == ChannelPage::Telephone ? m_areaPrefix : std::string();
  const char* entry = channelTable(m_page).entry;
  // id is not set here, so the mark stays with the earlier entry until markUsed() moves it.
  entries().appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("ctcode4"), code);
    if (!number.empty()) t.setText(r, t.requireField(entry), number);
  });
}

void ContactChannels::markUsed() {
  store::Cursor& e = entries();
  if (e.eof()) return;
  store::RecNo current = e.recno();
  store::ChangeSet set("사용 표시");  // the one mark moves whole
  for (e.goTop(); !e.eof(); e.skip()) {
    bool want = e.recno() == current;
    // Writes only rows whose mark is wrong. With three entries, the first marked and the third
    // current, two rows are written and the second is left alone.
    if ((e.text("id") == "@") != want) e.setText("id", want ? "@" : " ");
  }
  set.commit();
  e.go(current);
}

std::string ContactChannels::dialQuestion() const {
  return message::fill(message::contacts::kDialQuestion, {trimBlanks(m_session.dctname1)});
}

std::string ContactChannels::dialCommand() {
  store::Cursor& e = m_ws.cursor("cttel");
  // The carriage return ends the modem command: prefix ATDT and entry 555-0100 give ATDT555-0100
  // and the return.
  return m_prefix + (e.eof() ? std::string() : trimBlanks(e.text("cttel"))) + "\r";
}

std::string ContactChannels::mailUrl() {
  store::Cursor& e = m_ws.cursor("ctmail");
  return "mailto:" + (e.eof() ? std::string() : trimBlanks(e.text("ctmail")));
}

std::string ContactChannels::webUrl() {
  store::Cursor& e = m_ws.cursor("ctweb");
  return e.eof() ? std::string() : trimBlanks(e.text("ctweb"));
}

int ContactChannels::advancePort() {
  std::string name = modemRecordName();
  changeconfig(m_ws, "z@", name, "", "0", "");
  // Ports run from 1 to 8 in a ring: 3 leads to 4, 8 to 1, and a number outside the range also to
  // 1.
  int next = m_port.number >= 8 || m_port.number < 1 ? 1 : m_port.number + 1;
  if (findConfig(m_ws, "z@", name, "")) {
    store::Cursor& c = m_ws.cursor("aconfig");
    std::string itemdct = c.text("itemdct");
    // A device path gives way to the port numbers once it has failed.
    if (!m_port.device.empty()) itemdct = std::string(20, ' ');
    // Only the first byte takes the digit. On a device path that would turn /dev/modem into
    // something like 4dev/modem, hence the blanks above; without a path the other bytes go back as
    // read.
    itemdct[0] = static_cast<char>('0' + next);
    c.setText("itemdct", itemdct);
  }
  // Clears the device as well and happens even when no record was found, so the next attempt uses
  // the new number.
  m_port = ModemPort{next, {}};
  return next;
}

DialOutcome ContactChannels::telephoneAction(const Question& ask, const Notice& tell, const ModemDial& dial) {
  DialOutcome outcome = DialOutcome::Cancelled;
  if (ask && ask(dialQuestion(), kDialTitle)) {
    // Built once, since a retry changes the port but not the number dialled.
    std::string command = dialCommand();
    ModemSearch search(m_port.number);
    for (;;) {
      outcome = dial(m_port, command);
      // Only NoAnswer moves on to another port; any other outcome ends the loop, as does search
      // refusing the next port, in which case NoAnswer is returned.
      if (outcome != DialOutcome::NoAnswer) break;
      int next = advancePort();
      if (!search.another(next)) {
        if (tell) tell(ModemSearch::kNoModem, kDialTitle);
        break;
      }
      if (tell) tell(searchMessage(next), kDialTitle);
    }
  }
  // Reached on every normal path, so the current entry takes the mark even when the question was
  // declined or no modem answered.
  markUsed();
  return outcome;
}

std::string ContactChannels::searchMessage(int port) {
  return message::fill(message::contacts::kSearchingModem, {std::to_string(port)});
}

}  // namespace zentavo::core
