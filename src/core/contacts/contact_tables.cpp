/*
 * Opens schema tables for the contact windows and handles their text by UTF-8 character or ASCII
 * letter, so multi-byte characters are never split or altered.
 */
#include "core/contacts/contact_tables.h"

#include "core/schema/schema.h"

namespace zentavo::core {

store::Cursor& useContactTable(store::Workspace& ws, const Session& session, std::string_view table,
                               std::string_view alias, std::string_view order) {
  store::Cursor& c = ws.use(schemaTable(table).path(session.programDir), alias);
  // Order names are compared without regard to case, so a cursor already in the order is left
  // alone.
  if (!order.empty() && upperAscii(c.order()) != upperAscii(order)) c.setOrder(order);
  return c;
}

std::string firstCharacters(std::string_view utf8, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t count = 0; i < utf8.size() && count < n; ++count) {
    // Takes the lead byte, then its continuation bytes (10xxxxxx).
    ++i;
    while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
  }
  return std::string(utf8.substr(0, i));
}

std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace zentavo::core
