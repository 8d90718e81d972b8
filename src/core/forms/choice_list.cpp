/*
 * Reads a choice list and falls back on the character count alone: a value without ";" gives no
 * items, not the defaults.
 */
#include "core/forms/choice_list.h"

namespace zentavo::core {

std::vector<std::string> readChoiceList(IniFile& file, const ChoiceListKey& list) {
  ProfileText read = file.readString(list.section, list.key, "", kChoiceBuffer);
  if (read.count > 0) return splitChoiceList(read.text);
  file.writeString(list.section, list.key, list.defaultValue);
  return splitChoiceList(list.defaultValue);
}

}  // namespace zentavo::core
