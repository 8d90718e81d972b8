// Small helpers the contact windows share: opening a table of the schema under
// an alias (shared, or the cursor another window opened first) in a given order,
// and the text rules of the card file.
#pragma once

#include <string>
#include <string_view>

#include "core/shell/blank_trim.h"
#include "core/shell/session.h"
#include "store/cursor.h"

namespace zentavo::core {

// The cursor of `alias` on the schema table `table`, opened shared when it is not
// open yet, set to `order` ("" keeps the order it has). Throws store::Error.
store::Cursor& useContactTable(store::Workspace& ws, const Session& session, std::string_view table,
                               std::string_view alias, std::string_view order);

// The first n characters (not bytes) of a UTF-8 text.
std::string firstCharacters(std::string_view utf8, std::size_t n);
// ASCII letters in capitals; other characters as they are.
std::string upperAscii(std::string_view s);

// The own company card that heads every printout.
inline constexpr std::string_view kOwnCompanyCode = "0000000";

}  // namespace zentavo::core
