// Index key bytes of values, as FoxPro compound indexes store them (MACHINE
// collation; see doc/formats/cdx.md, "Key values by type"). Keys compare as
// unsigned bytes, so each encoding keeps the values' order:
// - Text: the stored bytes, blank-padded or cut to the key length; a cut never
//   leaves half a double-byte character (it ends early and pads with a blank);
// - Number: the IEEE double big-endian, top bit flipped when >= 0, every bit
//   inverted when < 0 (8 bytes); -0 encodes as 0;
// - Date: the day number as a double, encoded like a number (the empty date is 0
//   and sorts before every date);
// - Logical: 'T' or 'F' (1 byte);
// - Integer field keys: value + 2^31 as 4 bytes big-endian;
// - Null: key-length zero bytes, so that nulls sort first. The extra leading byte
//   of keys on nullable fields is the index's business and not added here.
#pragma once

#include <cstdint>
#include <string>

#include "store/expr/value.h"

namespace zentavo::store {

class Codec;

inline constexpr int kNumberKeyLength = 8;

void appendNumberKey(double v, std::string& out);
std::string numberKey(double v);
std::string integerKey(std::int32_t v);
// The number a number key holds (the inverse of numberKey); key must have 8 bytes.
double numberFromKey(std::string_view key);

// The key of a value in keyLength bytes (Number and Date always take 8, Logical 1).
// codec guards the cut of double-byte text; without it text is cut at the byte.
std::string keyBytes(const Value& v, int keyLength, const Codec* codec = nullptr);

}  // namespace zentavo::store
