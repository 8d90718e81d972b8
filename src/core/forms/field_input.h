// The one write rule of the editing windows: what a bound box or a grid cell may
// take for a field, checked before anything is written. Text fields count their
// width in stored code-page-949 bytes (a Korean syllable takes two) and a cut
// never splits a character; a character the code page cannot hold is refused by
// name; number fields take digits, a leading sign and one decimal point, and
// only values their width holds; date fields (10-character texts) take real
// days or the empty date. Every refusal is one Korean sentence that names the
// box by its caption and says what fits.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "store/dbf_types.h"

namespace zentavo::core {

enum class InputKind { Text, Number, Date, Memo, Check };

struct FieldInput {
  std::string caption;  // the box's caption or label, as the user sees it
  InputKind kind = InputKind::Text;
  int width = 0;  // Text: stored bytes; Number: characters with sign and point
  int decimals = 0;
  bool emptyDate = true;  // Date: the empty date may be written

  // The input of a stored field: C is text (a date when `date` is set), N/F/I/Y/B
  // numbers, M/G/W and V memo-like texts without a limit, L a check.
  static FieldInput of(const store::FieldDef& field, std::string caption, bool date = false);
};

// The number of leading bytes of the UTF-8 text that fit a Text input: whole
// characters only, the code page's bytes counted. Characters the code page
// cannot hold count as fitting (they are refused by name when written).
std::size_t fittingPrefix(const FieldInput& input, std::string_view utf8);

// The text trimmed and cut to `width` bytes of code page 949 at a character
// boundary, as UTF-8 without padding: what a name keeps when it is stored
// without a question. Throws store::Error (Encoding) for text the code page
// cannot hold.
std::string fitText(std::string_view text, int width);

// The stored byte count of a text in code page 949; characters it cannot hold
// count two bytes.
std::size_t storedWidth(std::string_view utf8);

// The first character of the text that code page 949 cannot hold, or "".
std::string unstorableCharacter(std::string_view utf8);

// Whether a number text has the form a number box takes: blanks around, an
// optional leading sign, digits and at most one decimal point (none when the
// field has no decimals). A blank text is 0.
bool numberForm(const FieldInput& input, std::string_view text);

// Whether a number text, as far as it is typed ("-", "12."), fits the field:
// no more integer digits and decimals than the field holds.
bool numberFits(const FieldInput& input, std::string_view text);

// Checks a text before it is written into the field. nullopt: it may be written
// as it is; otherwise the Korean sentence that says why not and what fits.
std::optional<std::string> refusal(const FieldInput& input, std::string_view text);

// "'caption'" as messages quote a box.
std::string quoted(std::string_view caption);

}  // namespace zentavo::core
