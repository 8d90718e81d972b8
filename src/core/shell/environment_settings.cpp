/*
 * Serves three kinds of setting from three places: own cards from the customer table, decimal
 * places from the user's `aconfig` record, and the printer from the settings of the program
 * directory. The list from ownCards() is what chooseCard() takes its index into, and both work on
 * the shared "customer" cursor. The decimal places live in the session's `cdec` and in the stored
 * `itemid`; `cdec` is read only while the configuration table is not open.
 */
#include "core/shell/environment_settings.h"

#include <algorithm>

#include "core/schema/schema.h"
#include "core/shell/config_tables.h"
#include "core/shell/settings.h"

namespace zentavo::core {

namespace {

constexpr char kOwnCardsAlias[] = "owncards";

// The shared card file, opened in code order when no window has it yet.
store::Cursor& cardFile(store::Workspace& ws, const Session& session) {
  store::Cursor& c = ws.use(schemaTable("customer").path(session.programDir), "customer");
  if (c.order() != "ctc4" && c.order() != "CTC4") c.setOrder("ctc4");
  return c;
}

// Limits the digit to `most`, so '7' with a limit of 2 gives 2; a missing position or a byte that
// is no digit gives 0.
int digitAt(std::string_view bytes, std::size_t position, int most) {
  if (position >= bytes.size() || bytes[position] < '0' || bytes[position] > '9') return 0;
  return std::min(bytes[position] - '0', most);
}

}  // namespace

EnvironmentSettings::EnvironmentSettings(store::Workspace& ws, Session& session) : m_ws(ws), m_session(session) {}

std::vector<OwnCard> EnvironmentSettings::ownCards() {
  store::Cursor& shared = cardFile(m_ws, m_session);
  // Read on a cursor of its own: the card window's condition on the shared
  // cursor does not hide own cards from the list.
  store::Cursor& own = m_ws.use(shared.table().path(), kOwnCardsAlias);
  // Closes the second cursor on every way out, also when appending or reading throws, so the alias
  // does not outlive the call.
  struct Closer {
    store::Workspace& ws;
    ~Closer() { ws.close(kOwnCardsAlias); }
  } closer{m_ws};
  own.setOrder("ctc4");
  if (!own.seek(kHeadCard)) {
    own.appendBlank([](store::DbfTable& t, store::Record& r) {
      t.setText(r, t.requireField("ctcode4"), kHeadCard);
      t.setText(r, t.requireField("ctname1"), kHeadCardName);
    });
  }
  std::vector<OwnCard> cards;
  // The order by code keeps the own cards together, so the first code without the prefix ends the
  // walk.
  for (own.seek(kOwnCardPrefix, true); !own.eof() && own.text("ctcode4").starts_with(kOwnCardPrefix); own.skip())
    cards.push_back({own.trimmed("ctcode4"), own.trimmed("ctname1")});
  return cards;
}

bool EnvironmentSettings::chooseCard(const std::vector<OwnCard>& cards, std::size_t index) {
  if (index >= cards.size()) return false;
  store::Cursor& c = cardFile(m_ws, m_session);
  // The condition goes first, since it could hide the wanted card from the seek.
  c.setFilter(std::string_view{});
  if (!c.seek(cards[index].code)) return false;
  m_session.dctcode4 = c.text("ctcode4");
  return true;
}

std::array<int, 3> EnvironmentSettings::decimals() {
  std::string bytes = m_session.cdec;
  if (m_ws.isOpen("aconfig")) {
    // Called to put the cursor on the user's record; the returned text is dropped and the bytes
    // are read straight from `itemid`.
    changeconfig(m_ws, "x", m_session.cuser, "", "", "320");
    store::Cursor& c = m_ws.cursor("aconfig");
    bytes = std::string(c.dbf().raw(c.record(), c.field("itemid")));
  }
  std::array<int, 3> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = digitAt(bytes, i, kMostDecimals[i]);
  return out;
}

void EnvironmentSettings::setDecimal(int position, int digit) {
  const auto at = static_cast<std::size_t>(std::clamp(position, 0, 2));
  const char ch = static_cast<char>('0' + std::clamp(digit, 0, kMostDecimals[at]));
  // Fills a short `cdec` with zeros up to the position: "3" becomes "300" before digit 2 is set.
  if (m_session.cdec.size() <= at) m_session.cdec.resize(at + 1, '0');
  m_session.cdec[at] = ch;
  if (!m_ws.isOpen("aconfig")) return;
  changeconfig(m_ws, "x", m_session.cuser, "", "", "320");
  m_ws.cursor("aconfig").replace([&](store::DbfTable& t, store::Record& r) {
    const store::Field& f = t.field(t.requireField("itemid"));
    r.bytes[f.offset + at] = ch;
  });
}

std::string EnvironmentSettings::printer() const {
  return Settings(m_session.programDir).privatePrinter(m_session.cuser).value_or("");
}

std::string EnvironmentSettings::choosePrinter(PrinterChooser& chooser) {
  std::string chosen = chooser.choose(printer()).value_or("");
  Settings(m_session.programDir).setPrivatePrinter(m_session.cuser, chosen);
  return chosen;
}

}  // namespace zentavo::core
