/*
 * Decodes and encodes small settings packed into the text fields of a configuration record; the
 * functions work on values passed in, touch no table, and leave finding and saving the record to
 * the caller.
 */
#include "core/shell/config_records.h"

#include "core/shell/texts.h"

namespace zentavo::core {

namespace {

constexpr std::size_t kGroupAt = 17;  // position 18 of `itemid`
constexpr int kGroupBase = 48;
constexpr int kMaxGroup = 255 - kGroupBase;

}  // namespace

int printoutChoice(std::string_view itemdct) { return !itemdct.empty() && itemdct[0] == '2' ? 2 : 1; }

std::optional<int> lastPickedGroup(std::string_view itemidBytes) {
  if (itemidBytes.size() <= kGroupAt) return std::nullopt;
  int code = static_cast<unsigned char>(itemidBytes[kGroupAt]);
  // A blank (32) and "0" (48) both mean no group; "A" (65) gives group 17.
  if (code <= kGroupBase) return std::nullopt;
  return code - kGroupBase;
}

std::string withLastPickedGroup(std::string_view itemidBytes, int recno) {
  std::string out(itemidBytes);
  if (out.size() < static_cast<std::size_t>(kConfigWidth)) out.resize(kConfigWidth, ' ');
  // The padding above guarantees that this position exists. Group 17 is stored as byte 65, and the
  // blank reads back as no group.
  out[kGroupAt] = recno >= 1 && recno <= kMaxGroup ? static_cast<char>(kGroupBase + recno) : ' ';
  return out;
}

ModemSetting modemSetting(std::string_view itemdct, std::string_view itemid) {
  ModemSetting setting;
  // A blank or other non-digit gives port 0, not the member default 4.
  setting.port = !itemdct.empty() && itemdct[0] >= '0' && itemdct[0] <= '9' ? itemdct[0] - '0' : 0;
  std::string_view prefix = rightTrimmed(itemid);
  std::size_t b = prefix.find_first_not_of(' ');
  setting.prefix = b == std::string_view::npos ? std::string("atdt") : std::string(prefix.substr(b));
  return setting;
}

}  // namespace zentavo::core
