// The telephone, e-mail and web dialog `tmw`: the current contact's numbers and
// addresses on three pages over `cttel`, `ctmail` and `ctweb`, each narrowed to
// the contact `dctcode4`, with "@" marking the entry used last. A page that has
// no entry for the contact gets one on its first activation (the telephone page
// builds it from the area code and main number of the card). The action dials
// the number through a modem, or hands a "mailto:" or web address to the
// desktop; after it (also after Cancel on the dialling question) the current
// entry takes the "@" mark from the contact's other entries.
//
// The modem setting is the configuration record "z@" + the text
// "config"/"dialmodem" ("DialModem", "다이알모뎀"): the port number (1 to 8) is the
// first character of `itemdct`, or the whole `itemdct` when it is a device path;
// the dial prefix is `itemid`, "atdt" when blank. When a port does not answer,
// the modem search moves to the next port (8 is followed by 1), stores it and
// dials again; it ends after one full round with a message.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/forms/messages.h"
#include "core/shell/session.h"
#include "store/cursor.h"

namespace zentavo::core {

enum class ChannelPage { Telephone, Mail, Web };

// The table, order, entry field, column header and button picture of a page.
struct ChannelTable {
  const char* table;
  const char* order;
  const char* entry;
  const char* header;
  const char* picture;
};
ChannelTable channelTable(ChannelPage page);

// Where the modem is: a port number 1..8, or a device path.
struct ModemPort {
  int number = 4;
  std::string device;  // set when the record names a device path
};

inline constexpr const char* kDialTitle = "Kivo_Ra";

// How one attempt to dial went: Dialled (the line was held and let go),
// NoAnswer (the port could not be opened or written: the modem search moves
// on), Failed (anything else: dialling ends without a message).
enum class DialOutcome { Dialled, Cancelled, NoAnswer, Failed };
// Sends the bytes to the modem on the port and holds the line.
using ModemDial = std::function<DialOutcome(const ModemPort& port, const std::string& bytes)>;
using Question = std::function<bool(const std::string& text, const std::string& title)>;
// Shows a message with an OK button.
using Notice = std::function<void(const std::string& text, const std::string& title)>;

class ContactChannels {
 public:
  ContactChannels(store::Workspace& ws, Session& session);

  // Opens the work areas, reads the own company's area code, makes `dctcode4`
  // the current card and reads (or creates) the modem record. Throws
  // store::Error.
  void open();
  std::string caption() const;
  const std::string& homeAreaCode() const { return m_homeArea; }
  const ModemPort& port() const { return m_port; }
  const std::string& dialPrefix() const { return m_prefix; }

  // Page activation: the area prefix (telephone page), the first entry when the
  // contact has none, the page's table narrowed to the contact, on the entry
  // marked "@" or else the first.
  void activate(ChannelPage page);
  ChannelPage page() const { return m_page; }
  store::Cursor& entries();
  // Empty when the contact is in the own company's area, else its area code
  // and "-".
  const std::string& areaPrefix() const { return m_areaPrefix; }

  // "추가": a new entry for the contact (the area prefix as the number on the
  // telephone page), current.
  void add();
  // After an action: the current entry marked "@", the contact's others not.
  void markUsed();

  std::string dialQuestion() const;
  // The bytes sent to the modem: the prefix, the trimmed number, a carriage
  // return.
  std::string dialCommand();
  std::string mailUrl();
  std::string webUrl();

  // The telephone page's action: asks, dials through `dial` (moving through
  // the ports while they do not answer) and marks the entry used, also after
  // Cancel.
  DialOutcome telephoneAction(const Question& ask, const Notice& tell, const ModemDial& dial);

  // The modem search's step after a port did not answer: the next port (after
  // 8 the first) is stored in the modem record and used from now on.
  int advancePort();
  static std::string searchMessage(int port);

 private:
  std::string modemRecordName();
  void readModem();

  store::Workspace& m_ws;
  Session& m_session;
  std::string m_homeArea;
  std::string m_areaPrefix;
  ModemPort m_port;
  std::string m_prefix = "atdt";
  ChannelPage m_page = ChannelPage::Telephone;
};

// One round of the modem search: starting at the port that failed first, each
// failure moves to the next port until every port 1..8 has been tried once.
class ModemSearch {
 public:
  explicit ModemSearch(int firstPort) : m_first(firstPort) {}
  // Called after a failure with the port that comes next: true while it is one
  // not yet tried in this round.
  bool another(int nextPort) {
    ++m_tried;
    return m_tried < 8 && nextPort != m_first;
  }
  static constexpr const char* kNoModem = message::contacts::kNoModem;

 private:
  int m_first;
  int m_tried = 0;
};

}  // namespace zentavo::core
