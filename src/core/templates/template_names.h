// Names of the template library: level names, headers and paths, and the byte
// rules they follow. Level names and headers are stored in 10 bytes of code
// page 949 (a Korean syllable takes two); a cut never splits a character, and
// text the code page cannot hold is refused before anything is written.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/forms/field_input.h"
#include "core/shell/blank_trim.h"

namespace zentavo::core {

inline constexpr int kLevelWidth = 10;   // `type`, `item1`, `item2`, `item3`, `pname`
inline constexpr int kLevelCount = 4;

// The four level names of a template record, trimmed (blank below its level).
using Levels = std::array<std::string, kLevelCount>;

// A level name as stored: fitText() at the level width.
inline std::string fitName(std::string_view text, int width = kLevelWidth) { return fitText(text, width); }

// Why a typed level name cannot be used, or nullopt when it can: text code page
// 949 cannot hold, or a "/" (it separates the levels of a path). An empty name
// is judged by the caller (a top type may not be empty; a sub-item's empty name
// meets its parent in the sibling check).
std::optional<std::string> levelNameProblem(std::string_view name);

// The record's level: the number of the deepest non-blank level (0 when all blank).
int levelOf(const Levels& levels);

// The path: non-blank levels joined by "/".
std::string pathOf(const Levels& levels);
// The levels of a path cut at "/" (at most four; levels not present stay blank).
Levels levelsOf(std::string_view path);

// The initials of `mkpname`: the first two stored bytes of each level (padded
// to 10), joined, without leading and trailing blanks. A character that would
// be split is left out, so "A건" gives "A". 건설/상가/주상 gives 건상주.
std::string initialsOf(const Levels& levels);

// Whether `text` begins with `prefix` (byte comparison of the UTF-8 texts).
bool beginsWith(std::string_view text, std::string_view prefix);

}  // namespace zentavo::core
