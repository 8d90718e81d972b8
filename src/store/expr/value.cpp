/*
 * Builds and compares values and decodes stored field bytes into them. fieldView picks the
 * decoding by field type and gives a ValueView, whose text is taken from the caller's bytes;
 * toValue then copies it into a Value that owns its text. fieldValue runs both steps. Malformed
 * number and date text gives 0 or the empty date, while binary fields with too few bytes throw.
 */
#include "store/expr/value.h"

#include <cstring>
#include <optional>

#include "store/date_text.h"
#include "store/error.h"
#include "store/expr/value_view.h"
#include "store/number_text.h"

namespace zentavo::store {

const char* valueKindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::Null: return "null";
    case ValueKind::Text: return "text";
    case ValueKind::Number: return "number";
    case ValueKind::Logical: return "logical";
    case ValueKind::Date: return "date";
  }
  return "?";
}

Value Value::text(std::string bytes) {
  Value v;
  v.m_kind = ValueKind::Text;
  v.m_text = std::move(bytes);
  return v;
}

Value Value::number(double n) {
  Value v;
  v.m_kind = ValueKind::Number;
  v.m_number = n;
  return v;
}

Value Value::logical(bool b) {
  Value v;
  v.m_kind = ValueKind::Logical;
  v.m_logical = b;
  return v;
}

// Shares m_number with number(), so the kind alone tells day 0, the empty date, from the number 0.
Value Value::date(double julianDay) {
  Value v;
  v.m_kind = ValueKind::Date;
  v.m_number = julianDay;
  return v;
}

// Kinds are never converted: the number 0 and the empty date differ. Two nulls are equal, and text
// compares byte for byte, so trailing blanks count.
bool operator==(const Value& a, const Value& b) {
  if (a.m_kind != b.m_kind) return false;
  switch (a.m_kind) {
    case ValueKind::Null: return true;
    case ValueKind::Text: return a.m_text == b.m_text;
    case ValueKind::Logical: return a.m_logical == b.m_logical;
    case ValueKind::Number:
    case ValueKind::Date: return a.m_number == b.m_number;
  }
  return false;
}

namespace expr_detail {

Value ValueView::toValue() const {
  switch (kind) {
    case ValueKind::Null: return Value();
    case ValueKind::Text: return Value::text(std::string(text));
    case ValueKind::Number: return Value::number(number);
    case ValueKind::Logical: return Value::logical(logical);
    case ValueKind::Date: return Value::date(number);
  }
  return Value();
}

ValueView ValueView::of(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Null: return null();
    case ValueKind::Text: return ofText(v.text());
    case ValueKind::Number: return ofNumber(v.number());
    case ValueKind::Logical: return ofLogical(v.logical());
    case ValueKind::Date: return ofDate(v.julianDay());
  }
  return null();
}

namespace {

// Builds the integer from the last byte down, so the result does not depend on the host's byte
// order, then copies the bits into T: FE FF FF FF read as a signed 32-bit value is -2. T must be
// four or eight bytes wide, and the caller must have checked the length, since the copy reads
// sizeof(T) bytes regardless.
template <typename T>
T readLittle(std::string_view bytes) {
  unsigned char raw[sizeof(T)];
  std::memcpy(raw, bytes.data(), sizeof(T));
  std::uint64_t u = 0;
  for (std::size_t i = sizeof(T); i-- > 0;) u = (u << 8) | raw[i];
  if constexpr (sizeof(T) == 4) {
    std::uint32_t u32 = static_cast<std::uint32_t>(u);
    T out;
    std::memcpy(&out, &u32, sizeof out);
    return out;
  } else {
    T out;
    std::memcpy(&out, &u, sizeof out);
    return out;
  }
}

void needBytes(const Field& field, std::string_view bytes, std::size_t n) {
  if (bytes.size() < n)
    throwError(ErrorCode::Invalid, "field " + field.name + " of type " + std::string(1, static_cast<char>(field.type)) +
                                       " needs " + std::to_string(n) + " bytes, got " + std::to_string(bytes.size()));
}

// Returns -1 at the first character that is not a digit, which the date check in fieldView rejects
// as below 1. The caller must make sure that from + n lies within the text.
int digitsAt(std::string_view s, std::size_t from, std::size_t n) {
  int v = 0;
  for (std::size_t i = from; i < from + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

// The usual stored form of N and F fields (blanks, an optional '-', at most 15
// digits with one point) read without the general parser. The digits form an
// integer below 2^53 and the divisor is an exact power of ten, so the one
// division rounds exactly as parsing the decimal text would.
std::optional<double> storedNumber(std::string_view s) {
  static constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0, n = s.size();
  while (i < n && s[i] == ' ') ++i;
  bool negative = i < n && s[i] == '-';
  if (negative) ++i;
  std::uint64_t mantissa = 0;
  // fraction stays -1 until the point is seen, then counts the digits after it. "-12.50" gives
  // mantissa 1250 and fraction 2, hence -12.5.
  int digits = 0, fraction = -1;
  for (; i < n; ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      ++digits;
      if (fraction >= 0) ++fraction;
    } else if (c == '.' && fraction < 0) {
      fraction = 0;
    } else {
      break;
    }
  }
  while (i < n && s[i] == ' ') ++i;
  // Blank text, a second point, a plus sign or an exponent ends here and goes to the general
  // parser. The 15-digit limit, which counts leading zeros, also keeps fraction within kPow10 and
  // discards any mantissa that overflowed on a longer run of digits.
  if (i != n || digits == 0 || digits > 15) return std::nullopt;
  double v = static_cast<double>(mantissa);
  if (fraction > 0) v /= kPow10[fraction];
  return negative ? -v : v;
}

}  // namespace

ValueView fieldView(const Field& field, std::string_view bytes) {
  switch (field.type) {
    case FieldType::Character:
    case FieldType::Varchar:
    case FieldType::Varbinary:
    case FieldType::Memo:
    case FieldType::General:
    case FieldType::Blob:
      return ValueView::ofText(bytes);
    case FieldType::Numeric:
    case FieldType::Float: {
      if (auto fast = storedNumber(bytes)) return ValueView::ofNumber(*fast);
      // Reached when the quick reader declines; text this parser cannot read either counts as 0.
      auto n = parseNumber(bytes);
      return ValueView::ofNumber(n ? *n : 0.0);
    }
    case FieldType::Logical: {
      // An empty slice is read as a blank, and so as false, like any other character outside T, t,
      // Y and y.
      char c = bytes.empty() ? ' ' : bytes[0];
      return ValueView::ofLogical(c == 'T' || c == 't' || c == 'Y' || c == 'y');
    }
    case FieldType::Date: {
      if (bytes.size() < 8) return ValueView::ofDate(0);
      Ymd d{digitsAt(bytes, 0, 4), digitsAt(bytes, 4, 2), digitsAt(bytes, 6, 2)};
      // The month is checked before daysInMonth is called with it. A day the month lacks, as in
      // 20240230, gives the empty date instead of rolling over into March.
      if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysInMonth(d.year, d.month))
        return ValueView::ofDate(0);
      return ValueView::ofDate(static_cast<double>(julianDay(d)));
    }
    case FieldType::Integer:
      needBytes(field, bytes, 4);
      return ValueView::ofNumber(readLittle<std::int32_t>(bytes));
    case FieldType::Currency:
      needBytes(field, bytes, 8);
      // The stored integer counts ten-thousandths: 12345 becomes 1.2345. Integers beyond 2^53 are
      // rounded when converted to double.
      return ValueView::ofNumber(static_cast<double>(readLittle<std::int64_t>(bytes)) / 10000.0);
    case FieldType::Double:
      needBytes(field, bytes, 8);
      return ValueView::ofNumber(readLittle<double>(bytes));
    case FieldType::DateTime: {
      needBytes(field, bytes, 8);
      std::uint32_t day = readLittle<std::uint32_t>(bytes.substr(0, 4));
      std::uint32_t ms = readLittle<std::uint32_t>(bytes.substr(4, 4));
      // Day 0 means empty whatever the time part holds; otherwise a stray time would make a date
      // that isEmptyDate does not recognise.
      if (day == 0) return ValueView::ofDate(0);
      // 86400000 is the number of milliseconds in a day, so 43200000 adds 0.5. The fraction counts
      // from midnight.
      return ValueView::ofDate(static_cast<double>(day) + static_cast<double>(ms) / 86400000.0);
    }
    case FieldType::NullFlags:
      break;
  }
  // Reached for NullFlags and for a type value that no case names.
  throwError(ErrorCode::Invalid, "field " + field.name + " has no value of its own");
}

}  // namespace expr_detail

Value fieldValue(const Field& field, std::string_view bytes) { return expr_detail::fieldView(field, bytes).toValue(); }

}  // namespace zentavo::store
