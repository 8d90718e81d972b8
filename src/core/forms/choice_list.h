// Editable choice lists kept in the settings files: a key whose value holds the
// items, each followed by ";". Reading one follows the windows' rule:
//
// 1. read the key through a 200-character buffer (at most 199 characters, cut
//    as the settings files count them, see ini_file.h);
// 2. when that yields no characters (key missing, file missing, value empty),
//    write the default value under the same key and use it;
// 3. the items are the pieces that end in ";", in order; whatever follows the
//    last ";" is ignored.
//
// The settings file keeps its encoding: a code page 949 file is read as such and
// the default is written into it in code page 949.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/shell/ini_file.h"
#include "core/shell/settings.h"  // splitChoiceList, kChoiceBuffer

namespace zentavo::core {

// Where a choice list lives and what it holds when missing.
struct ChoiceListKey {
  std::string_view section;
  std::string_view key;
  std::string_view defaultValue;
};

// The lists of the schedule window's weather group (diary/diary.ini) and of the
// unit price lookup's kind chooser (project/project.ini).
inline constexpr ChoiceListKey kWeatherList{"Diary", "Weather", "맑음;흐림;개임;비;눈;"};
inline constexpr ChoiceListKey kWindList{"Diary", "Wind", "동;서;남;북;남동;남서;북동;북서;"};
inline constexpr ChoiceListKey kSightList{"Diary", "Sight", "안개;운무;황사;"};
inline constexpr ChoiceListKey kTypeProcessUtilityList{"Project", "TypeProcessUtility", "All;Type;Process;Utility;"};

// The items of the list (steps above). Throws what IniFile throws: Io for a file
// that cannot be read or written, Encoding when the default cannot be written in
// the file's code page, FileInUse when the settings directory stays locked.
std::vector<std::string> readChoiceList(IniFile& file, const ChoiceListKey& list);

}  // namespace zentavo::core
