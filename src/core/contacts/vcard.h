// Cards in and out as vCard 4.0 (RFC 6350), so that contacts move between the
// card file and phones or mail programs. The text form is written and read
// here: content lines "NAME;PARAM=value:value" ended by CR LF, folded at 75
// octets (never inside a UTF-8 character), with "\\", ",", ";" and line breaks
// escaped in values.
//
// The mapping of a card (`customer` and its rows in `cttel`, `ctmail`,
// `ctweb`) is listed in the README. An export writes every registered card in
// code order except the own company records (codes "00000..."). An import never
// overwrites a card: one with the same name and main telephone number as a card
// of the table is skipped and reported; a new card gets its code through its
// group's counter as registering in the window does. Nothing is cut or
// changed on the way in, apart from a tab becoming a blank: a card with a
// control character, text that code page 949 cannot hold, or a value wider than
// its field is refused with a line naming the card, the field and its width,
// and nothing of it is written.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentavo::core {

// One content line: group and name in capitals, parameters as given (values
// unquoted), the value with its escapes still in place.
struct VCardLine {
  std::string name;
  std::vector<std::pair<std::string, std::string>> params;  // name in capitals
  std::string value;
  std::size_t line = 0;  // where it starts in the text, from 1

  // The first value of a parameter, "" when absent.
  std::string param(std::string_view paramName) const;
  bool hasType(std::string_view type) const;  // TYPE holds the type, any case
};

struct VCard {
  std::vector<VCardLine> lines;  // between BEGIN and END
  std::size_t line = 0;          // the BEGIN line
  const VCardLine* first(std::string_view name) const;
};

// A text that is not vCard; the message names the line.
class VCardError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads every card of a text (CR LF or LF lines, folded lines joined). Throws
// VCardError for a line without a colon inside a card, or a card not ended.
std::vector<VCard> parseVCards(std::string_view text);

// The value with its escapes resolved ("\n" and "\N" a line break).
std::string unescapeText(std::string_view value);
// A structured value split at its unescaped ";" (or ","), each part unescaped.
std::vector<std::string> splitComponents(std::string_view value, char separator = ';');
std::string escapeText(std::string_view value);
// Text as a report line shows it: control characters and bytes that are not
// UTF-8 as \xNN, everything else as it is.
std::string shownText(std::string_view text);
// The content line folded at 75 octets and ended by CR LF.
std::string foldLine(std::string_view line);

// The cards of the table (basedata/customer.dbf; `cttel`, `ctmail`, `ctweb`
// and `cscode4` beside it) as a vCard text. Throws store::Error.
std::string exportVCards(const std::filesystem::path& customerTable);

struct VCardImport {
  int added = 0;
  int skipped = 0;  // the card file has a card of that name and main telephone number
  int refused = 0;  // something of the card cannot be written as it is
  std::vector<std::string> report;  // one line per card skipped or refused
};
// Imports the cards of a text into the table. `defaultGroup` is the group code
// for a card that names no group of `cscode4`. Throws VCardError for a text that
// is not vCard and store::Error for the tables.
VCardImport importVCards(const std::filesystem::path& customerTable, std::string_view text,
                         std::string_view defaultGroup = "JA");

}  // namespace zentavo::core
