// The two small tables of the program directory as the program uses them: texts
// from the localized-text table `ldefine` (`changedefine`) and records of the
// configuration table `aconfig` (`changeconfig`, the display language, window
// positions), each found or appended under the cursors "ldefine" and "aconfig"
// of the workspace. When a table is not open the built-in values are used.
//
// Both lookups are seeks on the table's tag with the last key as a prefix, as
// every text comparison of the system is: `ldefine` by `screen` (20 bytes) +
// `keyword`, `aconfig` by `id1` (2) + `item1` (20) + `item2`. So a blank second
// key of a configuration record finds the first record of that kind and first
// key whatever its `item2`, which is where the postal-code records keep their
// value. Keys are cut to their field at a character boundary, as the fields
// store them, so a long Korean key finds the row it appended.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/shell/texts.h"
#include "store/workspace.h"

namespace zentavo::core {

// The stored bytes of a text padded with blanks (or cut at a character
// boundary) to `width` bytes of code page 949, as the tag keys hold it. Throws
// Encoding for a character code page 949 cannot hold.
std::string keyPart(std::string_view utf8, int width);

// The text of screen/keyword in the language ("english" shows the English column,
// anything else the local one), appending the row with the built-in versions when
// it is missing; without trailing blanks. Blank columns fall back to English, then
// to the built-in English.
std::string changedefine(store::Workspace& ws, std::string_view screen, std::string_view keyword,
                         std::string_view english, std::string_view local, std::string_view language);
std::string changedefine(store::Workspace& ws, const BuiltinText& text, std::string_view language);

// The record of kind/item1/item2, appended with value1 in `itemdct` and value2 in
// `itemid` when missing; returns `itemdct` + `itemid` (40 characters), or
// value1 + value2 when the configuration table is not open.
std::string changeconfig(store::Workspace& ws, std::string_view kind, std::string_view item1, std::string_view item2,
                         std::string_view value1, std::string_view value2);

// Positions the "aconfig" cursor on the record of kind/item1/item2; false (EOF)
// when there is none or the table is not open.
bool findConfig(store::Workspace& ws, std::string_view kind, std::string_view item1, std::string_view item2);

// `clanguage` from the record "z@" "language": "english" when its `itemid`
// begins with "english" or when there is no such record, "local" otherwise.
std::string clanguageFromConfig(store::Workspace& ws);

// A window's position record ("y", "y1", "y2"): left and top as numbers.
std::optional<std::pair<int, int>> windowPosition(store::Workspace& ws, std::string_view kind, std::string_view user,
                                                  std::string_view window);
void saveWindowPosition(store::Workspace& ws, std::string_view kind, std::string_view user, std::string_view window,
                        int left, int top);

// `lymdc3`: the short weekday name of n (1 = Sunday ... 7 = Saturday) through
// changedefine (screen "common", "weekday1".."weekday7"); two blanks otherwise.
std::string lymdc3(store::Workspace& ws, int n, std::string_view language);

}  // namespace zentavo::core
