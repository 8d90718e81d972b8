// Configuration records of `aconfig`: the lookup `changeconfig`, and the rules
// of the record kinds the shell owns: the display language "z@language", the
// per-user record "x" (decimal digits, printout choice, group last picked), the
// window position records "y", "y1" and "y2", and the modem record.
//
// A record has the kind `id1` (two characters; a kind of one letter is stored
// with a trailing blank), the keys `item1` and `item2` and the values `itemdct`
// and `itemid`, 20 characters each. The rules work on a ConfigTable, the three
// operations they need of `aconfig`: the seek on its tag `aconfig`
// (`id1` + `item1` + `item2`), an append and a rewrite of a found record. The
// binding to the real table lives with the workspace; MemoryConfigTable follows
// the same rules over rows in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentavo::core {

inline constexpr int kKindWidth = 2;
inline constexpr int kConfigWidth = 20;

// A record as stored: every field padded with blanks to its width.
struct ConfigRow {
  std::string id1;
  std::string item1;
  std::string item2;
  std::string itemdct;
  std::string itemid;
  bool operator==(const ConfigRow&) const = default;
};

// A row with its width rules applied: kind in 2, the others in 20 (code page 949
// bytes, cut at a character boundary). Throws Encoding for text it cannot hold.
ConfigRow storedConfigRow(std::string_view id1, std::string_view item1, std::string_view item2,
                          std::string_view itemdct, std::string_view itemid);

struct ConfigRecord {
  std::uint32_t recno = 0;  // record number, for write()
  ConfigRow row;
};

class ConfigTable {
 public:
  virtual ~ConfigTable() = default;
  // The first record in tag order whose key begins with the seek key: kind
  // padded to 2, first key padded to 20, then the second key as given. So the
  // second key is a prefix: a blank second key finds the first record of that
  // kind and first key, whatever its `item2` (the postal-code records keep their
  // value there). Rows marked deleted are not seen.
  virtual std::optional<ConfigRecord> find(std::string_view id1, std::string_view item1, std::string_view item2) = 0;
  // Appends a row (already in stored form); returns its record number.
  virtual std::uint32_t append(const ConfigRow& row) = 0;
  // Rewrites a record found before.
  virtual void write(const ConfigRecord& record) = 0;
};

class MemoryConfigTable : public ConfigTable {
 public:
  std::optional<ConfigRecord> find(std::string_view id1, std::string_view item1, std::string_view item2) override;
  std::uint32_t append(const ConfigRow& row) override;
  void write(const ConfigRecord& record) override;
  const std::vector<ConfigRow>& rows() const { return m_rows; }

 private:
  std::vector<ConfigRow> m_rows;
};

// Finds the record of that kind and keys, appends it with `itemdct` = value1 and
// `itemid` = value2 when missing, and returns `itemdct` followed by `itemid`
// (40 characters, as stored). With no table (nullptr: `aconfig` is not open) it
// returns value1 followed by value2 as given.
std::string changeconfig(ConfigTable* table, std::string_view id1, std::string_view item1, std::string_view item2,
                         std::string_view value1, std::string_view value2);

// The language record "z@" "language": its `itemid`, or nullopt when missing.
std::optional<std::string> languageSetting(ConfigTable& table);

// The user's record "x": found, or appended with `itemid` "320" (the decimal
// digits of quantities, unit prices and amounts). Its `itemid` becomes `cdec`.
ConfigRecord userRecord(ConfigTable& table, std::string_view user);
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

// Window positions: left in `itemdct`, top in `itemid`, each right-aligned in 4.
struct WindowPosition {
  int left = 0;
  int top = 0;
  bool operator==(const WindowPosition&) const = default;
};
// The 4-character form; values beyond what 4 characters hold are clamped to
// -999 and 9999.
std::string positionText(int value);
// The numeric value of a stored position (0 when it is not a number).
int positionValue(std::string_view text);

// The position record of a window: kind "y" with the window's variable name
// ("oscd", "owpt", ...), or "y1"/"y2" for the two ways the schedule window opens
// "ombs" and "obdr". Reading never appends; storing finds or appends.
std::optional<WindowPosition> windowPosition(ConfigTable& table, std::string_view kind, std::string_view user,
                                             std::string_view window);
void storeWindowPosition(ConfigTable& table, std::string_view kind, std::string_view user, std::string_view window,
                         WindowPosition position);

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
