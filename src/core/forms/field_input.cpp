/*
 * Decides whether a typed text can be stored in its field and words the Korean sentence shown when
 * it cannot. FieldInput::of() reduces a stored field to the kind, width and decimals the checks
 * read. refusal() joins the checks: numbers pass numberForm() before numberFits(), dates use the
 * store's date checks, and texts are searched for unstorable characters before their width is
 * counted. The text checks share one character walk, which counts width in code-page-949 bytes but
 * positions in UTF-8 bytes. fittingPrefix() and fitText() serve callers that shorten a text
 * instead of refusing it.
 */
#include "core/forms/field_input.h"

#include <cmath>
#include <cstdio>

#include "core/forms/messages.h"
#include "store/ascii_text.h"
#include "store/codepage.h"
#include "store/date_text.h"
#include "store/error.h"
#include "store/number_text.h"

namespace zentavo::core {

namespace {

// Length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
std::size_t sequenceLength(unsigned char lead) {
  // The ranges nest, so the highest must be tested first. A continuation byte (0x80 to 0xBF) falls
  // through to 1, which keeps the walk moving on malformed text.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The stored width of one character: 0 when the code page cannot hold it.
std::size_t characterWidth(std::string_view ch) {
  // ASCII is answered without the codec; a lone byte from 0x80 up still goes through encode().
  if (ch.size() == 1 && static_cast<unsigned char>(ch[0]) < 0x80) return 1;
  try {
    return store::Codec::cp949().encode(ch).size();
  } catch (const store::Error&) {
    return 0;
  }
}

// Calls f(offset, character) until f returns false. A sequence cut off by the end of the text is
// passed on as the bytes that are left.
template <class F>
void forEachCharacter(std::string_view utf8, F&& f) {
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t n = std::min(sequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    if (!f(i, utf8.substr(i, n))) return;
    i += n;
  }
}

// Strips spaces only, so a tab around a number stays and makes numberForm() fail.
std::string trimmed(std::string_view s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// "U+1F600" for the code point of a UTF-8 character.
std::string codePoint(std::string_view ch) {
  if (ch.empty()) return {};
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(ch[i]) & 0x3F; };
  unsigned lead = static_cast<unsigned char>(ch[0]);
  unsigned cp = lead;
  if (ch.size() == 2) cp = ((lead & 0x1F) << 6) | b(1);
  // For example EA B0 80 gives 0xA000 | 0xC00 | 0 = U+AC00.
  if (ch.size() == 3) cp = ((lead & 0x0F) << 12) | (b(1) << 6) | b(2);
  if (ch.size() == 4) cp = ((lead & 0x07) << 18) | (b(1) << 12) | (b(2) << 6) | b(3);
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", cp);
  return buf;
}

// The largest value an N(width, decimals) field holds, as text ("999.9").
std::string largest(int width, int decimals) {
  int digits = decimals > 0 ? width - decimals - 1 : width;
  // The minimum of 1 keeps a negative count from turning into a huge size_t; the next line then
  // replaces the nine with "0".
  std::string s(static_cast<std::size_t>(std::max(digits, 1)), '9');
  if (digits <= 0) s = "0";
  if (decimals > 0) s += "." + std::string(static_cast<std::size_t>(decimals), '9');
  return s;
}

// The sign uses up one position: width 5 with 1 decimal gives "-99.9", against "999.9" for the
// largest.
std::string smallest(int width, int decimals) { return "-" + largest(width - 1, decimals); }

}  // namespace

FieldInput FieldInput::of(const store::FieldDef& field, std::string caption, bool date) {
  using store::FieldType;
  FieldInput in;
  in.caption = std::move(caption);
  in.width = field.length;
  in.decimals = field.decimals;
  // The date flag matters for Character fields alone; other types ignore it.
  if (field.type == FieldType::Character)
    in.kind = date ? InputKind::Date : InputKind::Text;
  else if (store::isNumberType(field.type))
    in.kind = InputKind::Number;
  else if (field.type == FieldType::Logical)
    in.kind = InputKind::Check;
  else
    in.kind = store::isMemoType(field.type) || field.type == FieldType::Varchar ? InputKind::Memo : InputKind::Text;
  // Integer and binary number fields have no text width of their own.
  if (field.type == FieldType::Integer) in.width = 11;
  if (field.type == FieldType::Double || field.type == FieldType::Currency) in.width = 20;
  return in;
}

std::string quoted(std::string_view caption) { return "'" + std::string(caption) + "'"; }

std::size_t storedWidth(std::string_view utf8) {
  std::size_t total = 0;
  forEachCharacter(utf8, [&](std::size_t, std::string_view ch) {
    std::size_t w = characterWidth(ch);
    total += w == 0 ? 2 : w;
    return true;
  });
  return total;
}

std::string unstorableCharacter(std::string_view utf8) {
  std::string bad;
  forEachCharacter(utf8, [&](std::size_t, std::string_view ch) {
    if (characterWidth(ch) != 0) return true;
    bad = std::string(ch);
    return false;
  });
  return bad;
}

std::size_t fittingPrefix(const FieldInput& input, std::string_view utf8) {
  if (input.kind == InputKind::Memo || input.kind == InputKind::Check || input.width <= 0) return utf8.size();
  std::size_t used = 0, fits = 0;
  forEachCharacter(utf8, [&](std::size_t at, std::string_view ch) {
    std::size_t w = characterWidth(ch);
    // An unstorable character uses one byte here, not the two of storedWidth(), so it can stay in
    // the text for refusal() to name.
    used += w == 0 ? 1 : w;
    if (used > static_cast<std::size_t>(input.width)) return false;
    // Moves only after a whole character has fitted. With width 5, three Korean syllables use 2,
    // 4, then 6 bytes, so the result is 6, the UTF-8 length of the first two.
    fits = at + ch.size();
    return true;
  });
  return fits;
}

// A lone sign or "12." passes, so a number can be checked while it is being typed; refusal()
// parses the value separately.
bool numberForm(const FieldInput& input, std::string_view text) {
  std::string s = trimmed(text);
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') continue;
    if (s[i] == '.' && !point && input.decimals > 0) {
      point = true;
      continue;
    }
    return false;
  }
  return true;
}

bool numberFits(const FieldInput& input, std::string_view text) {
  std::string s = trimmed(text);
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.erase(0, 1);
  const auto point = s.find('.');
  const std::size_t whole = point == std::string::npos ? s.size() : point;
  const std::size_t decimals = point == std::string::npos ? 0 : s.size() - point - 1;
  // The sign takes a position of its own; the point one when there are decimals.
  const int sign = !trimmed(text).empty() && trimmed(text)[0] == '-' ? 1 : 0;
  // Width 5 with 1 decimal leaves 5 - 0 - 2 = 3 whole digits, so "123.4" fits; a minus leaves 2,
  // so "-123.4" does not. A plus sign costs nothing.
  const int room = input.width - sign - (input.decimals > 0 ? input.decimals + 1 : 0);
  return static_cast<int>(whole) <= std::max(room, 0) && static_cast<int>(decimals) <= input.decimals;
}

std::string fitText(std::string_view text, int width) {
  const store::Codec& codec = store::Codec::cp949();
  std::string bytes = codec.encode(std::string(store::trimBlanks(text)), "name");
  // The cut is made on encoded bytes because width counts stored bytes. width must not be
  // negative, as the cast would make it huge.
  bytes.resize(codec.safeCut(bytes, static_cast<std::size_t>(width)));
  // Trimmed again because the cut can expose a blank: "ab cd" cut to 3 bytes leaves "ab ".
  return std::string(store::trimBlanks(codec.decode(bytes)));
}

std::optional<std::string> refusal(const FieldInput& input, std::string_view text) {
  const std::string box = quoted(input.caption);
  switch (input.kind) {
    case InputKind::Check:
      return std::nullopt;
    case InputKind::Number: {
      // Built before the checks because both number refusals quote the range.
      const std::string range = message::fill(
          message::input::kNumberRange, {smallest(input.width, input.decimals), largest(input.width, input.decimals)});
      const std::string decimals = input.decimals > 0
                                       ? message::fill(message::input::kDecimals, {std::to_string(input.decimals)})
                                       : std::string(message::input::kInteger);
      if (!numberForm(input, text))
        return message::fill(message::input::kNumberCharacters,
                             {box, input.decimals > 0 ? message::input::kDecimalPoint : "", range, decimals});
      auto value = store::parseNumber(trimmed(text));
      // The missing value must be tested first, since formatNumberField() dereferences it.
      if (!value || !numberFits(input, text) || !store::formatNumberField(*value, input.width, input.decimals))
        return message::fill(message::input::kNumberOutOfRange, {box, range, decimals, trimmed(text)});
      return std::nullopt;
    }
    case InputKind::Date: {
      // With emptyDate off, an empty date has to pass isValidDate() like any other text.
      if ((input.emptyDate && store::isEmptyDate(text)) || store::isValidDate(text)) return std::nullopt;
      return message::fill(message::input::kNoSuchDate, {box, trimmed(text)});
    }
    case InputKind::Text:
    case InputKind::Memo:
      break;
  }
  // Runs before the width check, as storedWidth() only assumes two bytes for a character it cannot
  // encode. Memo texts get this check too, but no width limit.
  if (std::string bad = unstorableCharacter(text); !bad.empty())
    return message::fill(message::input::kUnstorableCharacter, {box, bad, codePoint(bad)});
  if (input.kind == InputKind::Text && input.width > 0) {
    std::size_t used = storedWidth(text);
    if (used > static_cast<std::size_t>(input.width))
      return message::fill(message::input::kTooLong,
                           {box, std::to_string(input.width), std::to_string(input.width / 2), std::to_string(used)});
  }
  return std::nullopt;
}

}  // namespace zentavo::core
