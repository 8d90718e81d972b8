// Values of the expression engine and their conversion from stored field bytes.
//
// A Value is Null, Text, Number, Logical or Date. Text holds the STORED BYTES in
// the table's code page (code page 949 for our tables), never UTF-8: LEFT, LEN and
// the key widths count bytes, and an index key is exactly the stored bytes. Numbers
// are doubles. A Date holds a day number (the Julian Day Number, with the time of
// day as a fraction for DateTime fields); 0 means the empty date.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/dbf_types.h"

namespace zentavo::store {

enum class ValueKind : std::uint8_t { Null, Text, Number, Logical, Date };

const char* valueKindName(ValueKind kind);

class Value {
 public:
  Value() = default;  // Null
  static Value text(std::string bytes);
  static Value number(double v);
  static Value logical(bool v);
  // A day number; 0 gives the empty date.
  static Value date(double julianDay);
  static Value emptyDate() { return date(0); }

  ValueKind kind() const { return m_kind; }
  bool isNull() const { return m_kind == ValueKind::Null; }
  // Each accessor returns the neutral value (empty text, 0, false) for another kind.
  const std::string& text() const { return m_text; }
  double number() const { return m_kind == ValueKind::Number ? m_number : 0; }
  bool logical() const { return m_kind == ValueKind::Logical && m_logical; }
  double julianDay() const { return m_kind == ValueKind::Date ? m_number : 0; }
  bool isEmptyDate() const { return m_kind == ValueKind::Date && m_number == 0; }

  friend bool operator==(const Value& a, const Value& b);

 private:
  ValueKind m_kind = ValueKind::Null;
  bool m_logical = false;
  double m_number = 0;
  std::string m_text;
};

// The value of a field from its stored bytes (the field's slice of the record):
// C, V, Q: the bytes as they are (V and Q: the caller passes the used part);
// N, F: the number the text holds, 0 when blank or unreadable; L: true for
// T/t/Y/y; D: yyyymmdd as a day number, empty when blank or invalid; I: signed
// 32-bit little-endian; Y: 64-bit little-endian / 10000; B: little-endian double;
// T: day number plus milliseconds as a fraction of the day; M, G, W: the memo's
// bytes, which the caller has read from the memo file and passes in place of the
// block reference. Throws Invalid for _NullFlags and for fixed-size binary fields
// whose bytes are too short.
Value fieldValue(const Field& field, std::string_view bytes);

}  // namespace zentavo::store
