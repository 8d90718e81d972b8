// Localized texts: the catalogue of texts the program shows in English or
// Korean through the `ldefine` table, and `changedefine`, the lookup that picks
// the version to show and adds every text it does not find to the table, so the
// table becomes the catalogue a user may translate or reword.
//
// The lookup works on a DefineTable, the two operations it needs of `ldefine`:
// the seek on the tag `ldefine` (`screen` + `keyword`) and an append. The
// binding to the real table lives with the workspace; MemoryDefineTable below
// follows the same rules over rows in memory.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// One row of `ldefine`, its texts as stored: padded with blanks to the field width.
struct DefineRow {
  std::string screen;
  std::string keyword;
  std::string english;
  std::string local;
};

class DefineTable {
 public:
  virtual ~DefineTable() = default;
  // The first row in tag order whose key begins with the seek key: `screen` cut
  // or padded to 20, followed by `keyword` (a prefix seek: "mess1" also finds
  // "mess10" when "mess1" itself is missing). Rows marked deleted are not seen.
  virtual std::optional<DefineRow> find(std::string_view screen, std::string_view keyword) = 0;
  // Appends a row; returns the row as stored (texts cut and padded to the fields).
  // Throws Encoding when a text cannot be stored.
  virtual DefineRow append(const DefineRow& row) = 0;
};

// `ldefine` in memory, ordered as its tag orders it.
class MemoryDefineTable : public DefineTable {
 public:
  std::optional<DefineRow> find(std::string_view screen, std::string_view keyword) override;
  DefineRow append(const DefineRow& row) override;
  const std::vector<DefineRow>& rows() const { return m_rows; }

 private:
  std::vector<DefineRow> m_rows;
};

// The text to show, without trailing blanks:
// 1. with no table (nullptr: `ldefine` is not open) the built-in English;
// 2. the row found for screen and keyword, or a row appended with both built-in
//    versions when there is none;
// 3. when language is not "english" and the row's `local` is not blank, `local`;
// 4. else the row's `english` when not blank, else the built-in English.
std::string changedefine(DefineTable* table, std::string_view screen, std::string_view keyword,
                         std::string_view english, std::string_view korean, std::string_view language);
std::string changedefine(DefineTable* table, const BuiltinText& text, std::string_view language);

// `clanguage` from the `itemid` of the configuration record "z@language":
// "english" when the value begins with "english", "local" otherwise; "english"
// when there is no such record.
std::string clanguageFor(const std::optional<std::string>& itemid);

// A text cut to `width` bytes of code page 949 (never splitting a character) and
// padded with blanks, as a C field of that width holds it. Throws Encoding for a
// character code page 949 cannot hold.
std::string fieldText(std::string_view utf8, int width);
std::string_view rightTrimmed(std::string_view text);

}  // namespace zentavo::core
