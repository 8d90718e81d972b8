// The rules of the configuration record kinds the shell owns, on the values
// of records found through `changeconfig` (core/shell/config_tables.h): the
// per-user record "x" (printout choice, group last picked) and the modem record.
//
// A record of `aconfig` has the kind `id1` (two characters; a kind of one letter
// is stored with a trailing blank), the keys `item1` and `item2` and the values
// `itemdct` and `itemid`, 20 characters each.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zentavo::core {

inline constexpr int kKindWidth = 2;
inline constexpr int kConfigWidth = 20;

// The printout chosen in the working project window: `itemdct`'s first
// character "2" gives 2, anything else (blank included) 1.
int printoutChoice(std::string_view itemdct);

// The group last picked for a new customer is the single byte at position 18 of
// `itemid`, 48 plus the group's record number in `cscode4`. These work on the
// field's stored bytes (a byte above 127 is not a character of its own), so
// record numbers 1 to 207 can be kept.
std::optional<int> lastPickedGroup(std::string_view itemidBytes);
// Returns itemidBytes (padded to 20) with the group stored; a record number
// outside 1..207 clears it to a blank.
std::string withLastPickedGroup(std::string_view itemidBytes, int recno);

// The modem record "z@" <text "config"/"dialmodem">: the serial port number from
// the first character of `itemdct` (created as "4") and the dial prefix from
// `itemid`, "atdt" when blank.
struct ModemSetting {
  int port = 4;
  std::string prefix = "atdt";
  bool operator==(const ModemSetting&) const = default;
};
ModemSetting modemSetting(std::string_view itemdct, std::string_view itemid);

}  // namespace zentavo::core
