/*
 * Byte-level text helpers for stored, possibly double-byte text. Positions and widths count bytes,
 * so the functions that cut, search or change case step through lead and trail bytes to avoid
 * treating half a character as a whole one. Results are views into the input or into the caller's
 * scratch string, so both must stay alive and unchanged while a result is in use.
 */
#include "store/expr/text_ops.h"

#include <algorithm>
#include <cmath>

#include "store/codepage.h"
#include "store/number_text.h"

namespace zentavo::store::expr_detail {

// start counts from 0. A character cut in half at either end is replaced by a blank, which keeps
// the byte count: with two double-byte characters, start 1 and count 2 take the trail of one and
// the lead of the next, and give two blanks.
std::string_view sliceBytes(std::string_view text, std::size_t start, std::size_t count, const Codec& codec,
                            std::string& scratch) {
  if (start >= text.size() || count == 0) return {};
  count = std::min(count, text.size() - start);
  std::size_t end = start + count;
  if (!codec.doubleByte()) return text.substr(start, count);
  bool startSplit = false, endSplit = false;
  // The walk begins at byte 0, not at start, because a trail byte can have the value of a lead
  // byte; character limits are known only from the beginning of the text.
  for (std::size_t i = 0; i < end;) {
    std::size_t step = codec.isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (i < start && i + step > start) startSplit = true;
    if (i + step > end) endSplit = true;
    i += step;
  }
  if (!startSplit && !endSplit) return text.substr(start, count);
  scratch.assign(text.substr(start, count));
  if (startSplit) scratch.front() = ' ';
  if (endSplit) scratch.back() = ' ';
  return scratch;
}

// Changes ASCII letters alone; other single bytes and both halves of double-byte characters stay
// as they are, so the length never changes.
std::string_view changeCase(std::string_view text, bool upper, const Codec& codec, std::string& scratch) {
  scratch.assign(text);
  bool dbcs = codec.doubleByte();
  for (std::size_t i = 0; i < scratch.size(); ++i) {
    char& c = scratch[i];
    if (dbcs && codec.isLeadByte(static_cast<unsigned char>(c))) {
      ++i;  // the trail byte may look like an ASCII letter; leave it
      continue;
    }
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    else if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return scratch;
}

// Returns the byte offset, from 0, of the given occurrence, counted from 1. A match that begins on
// a trail byte is not counted. boundary moves only forward along with the matches, so the text is
// walked at most once however many matches are tried.
std::size_t findAligned(std::string_view needle, std::string_view hay, std::size_t occurrence, const Codec& codec) {
  if (needle.empty() || needle.size() > hay.size() || occurrence == 0) return std::string_view::npos;
  bool dbcs = codec.doubleByte();
  std::size_t seen = 0;
  std::size_t boundary = 0;  // the first character start at or after the last match tried
  // The search resumes one byte after the last match, so overlapping matches count: "aa" occurs
  // twice in "aaa".
  for (std::size_t at = hay.find(needle); at != std::string_view::npos; at = hay.find(needle, at + 1)) {
    while (dbcs && boundary < at)
      boundary += codec.isLeadByte(static_cast<unsigned char>(hay[boundary])) && boundary + 1 < hay.size() ? 2 : 1;
    if ((!dbcs || boundary == at) && ++seen == occurrence) return at;
  }
  return std::string_view::npos;
}

std::string_view trimRight(std::string_view text) {
  std::size_t e = text.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string_view() : text.substr(0, e + 1);
}

std::string_view trimLeft(std::string_view text) {
  std::size_t b = text.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string_view() : text.substr(b);
}

// The result has exactly width bytes: longer text is cut by sliceBytes, shorter text is filled
// with the first character of pad, or blanks if pad is empty. With three bytes to fill, a
// double-byte pad goes in once and a blank takes the last byte.
std::string_view padText(std::string_view text, std::size_t width, std::string_view pad, bool left, const Codec& codec,
                         std::string& scratch) {
  if (text.size() >= width) return sliceBytes(text, 0, width, codec, scratch);
  std::string_view unit = " ";
  if (!pad.empty()) {
    std::size_t n = codec.doubleByte() && codec.isLeadByte(static_cast<unsigned char>(pad[0])) && pad.size() >= 2 ? 2 : 1;
    unit = pad.substr(0, n);
  }
  std::size_t fill = width - text.size();
  scratch.clear();
  if (!left) scratch.append(text);
  std::size_t padStart = scratch.size();
  while (scratch.size() - padStart + unit.size() <= fill) scratch.append(unit);
  while (scratch.size() - padStart < fill) scratch += ' ';  // what a double-byte pad cannot fill
  if (left) scratch.append(text);
  return scratch;
}

std::string_view formatStr(double value, int width, int decimals, std::string& scratch) {
  scratch.clear();
  if (width <= 0) return scratch;
  if (std::isfinite(value)) {
    // Gives up decimals one at a time until the number can be formatted in the width; asking for 2
    // tries 2, 1, then 0. If none works, or the value is not finite, the field is filled with
    // asterisks.
    for (int d = std::max(decimals, 0); d >= 0; --d) {
      if (auto text = formatNumberField(value, width, d)) {
        scratch = std::move(*text);
        return scratch;
      }
    }
  }
  scratch.assign(static_cast<std::size_t>(width), '*');
  return scratch;
}

// Wider than the trims, which remove blanks alone: tabs and line ends count as blank here too, and
// so does an empty text.
bool isBlankText(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

}  // namespace zentavo::store::expr_detail
