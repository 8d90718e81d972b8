/*
 * Turns values into byte strings that sort, compared as unsigned bytes from the left, in the order
 * of the values. Numbers and dates share an eight-byte form, integers have a four-byte one, and
 * text is cut or blank-padded to the key length. keyBytes wraps a Value in a view for assignKey,
 * which clears the output buffer before writing.
 */
#include "store/expr/index_key.h"

#include <algorithm>
#include <cstring>

#include "store/codepage.h"
#include "store/expr/value_view.h"

namespace zentavo::store {

// Setting the top bit puts positives above negatives, and inverting a negative makes larger
// magnitudes sort lower: 1.0 (3FF0 then zeros) becomes BFF0 then zeros, -1.0 (BFF0 then zeros)
// becomes 400F then all F.
void appendNumberKey(double v, std::string& out) {
  if (v == 0) v = 0;  // -0 and 0 are one key
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  if (bits >> 63) bits = ~bits;
  else bits |= std::uint64_t{1} << 63;
  for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((bits >> shift) & 0xFF);
}

std::string numberKey(double v) {
  std::string out;
  appendNumberKey(v, out);
  return out;
}

// Undoes appendNumberKey: a set top bit marks zero or a positive number. Bytes past the eighth are
// ignored.
double numberFromKey(std::string_view key) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < 8 && i < key.size(); ++i) bits = (bits << 8) | static_cast<unsigned char>(key[i]);
  if (bits >> 63) bits &= ~(std::uint64_t{1} << 63);
  else bits = ~bits;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

std::string integerKey(std::int32_t v) {
  // Flipping the sign bit makes unsigned order match signed order: -1 gives 7FFFFFFF and 0 gives
  // 80000000.
  std::uint32_t u = static_cast<std::uint32_t>(v) ^ 0x80000000u;
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>((u >> (24 - 8 * i)) & 0xFF);
  return out;
}

namespace expr_detail {

// Shared with the bound expression, which writes keys into a reused buffer.
void assignKey(const ValueView& v, int keyLength, const Codec* codec, std::string& out) {
  out.clear();
  switch (v.kind) {
    case ValueKind::Null:
      // Zero bytes sort below the blanks that pad text, so a null comes before an empty text.
      out.assign(static_cast<std::size_t>(std::max(keyLength, 0)), '\0');
      return;
    case ValueKind::Number:
    case ValueKind::Date:
      appendNumberKey(v.number, out);
      return;
    case ValueKind::Logical:
      out += v.logical ? 'T' : 'F';
      return;
    case ValueKind::Text: {
      std::size_t len = static_cast<std::size_t>(std::max(keyLength, 0));
      std::size_t take = v.text.size() <= len ? v.text.size() : (codec ? codec->safeCut(v.text, len) : len);
      out.assign(v.text.data(), take);
      out.resize(len, ' ');
      return;
    }
  }
}

}  // namespace expr_detail

std::string keyBytes(const Value& v, int keyLength, const Codec* codec) {
  std::string out;
  expr_detail::assignKey(expr_detail::ValueView::of(v), keyLength, codec, out);
  return out;
}

}  // namespace zentavo::store
