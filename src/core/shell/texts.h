// Localized texts: the catalogue of texts the program shows in English or
// Korean through the `ldefine` table, with their built-in versions. The lookup
// `changedefine` that picks the version to show, and adds every text it does
// not find to the table, works on the workspace (core/shell/config_tables.h).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zentavo::core {

inline constexpr int kScreenWidth = 20;   // `screen` and `keyword` of `ldefine`
inline constexpr int kDefineWidth = 150;  // `english` and `local`

// A text with its built-in versions. The Korean version is what `local` gets.
struct BuiltinText {
  std::string_view screen;
  std::string_view keyword;
  std::string_view english;
  std::string_view korean;
};

// Every text of the shell and the set-up that passes through `changedefine`:
// the shutdown and update questions, the weekday names, the modem record key,
// the captions of the set-up window and of the group picker.
std::span<const BuiltinText> builtinTexts();
// The built-in text of that screen and keyword (exact, case-sensitive), or nullptr.
const BuiltinText* builtinText(std::string_view screen, std::string_view keyword);

// The text without its trailing blanks, as fields are shown.
std::string_view rightTrimmed(std::string_view text);

}  // namespace zentavo::core
