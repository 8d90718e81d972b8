// DbfTable: field values, read from and written into record bytes, in their own
// form and in the text form of dump and append.
#include "store/dbf_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "store/date_text.h"
#include "store/dbf_internal.h"
#include "store/error.h"
#include "store/number_text.h"

namespace zentavo::store {

using namespace dbf_internal;

// Returns the bytes without decoding them; binary tells the caller whether the codec may be
// applied. For a memo the view points into m_memoBuffer, so it holds only until that buffer is
// filled again, and a caller that needs two memos at once must copy the first.
std::string_view DbfTable::textBytes(RecordView row, int field, bool& binary) const {
  const Field& f = this->field(field);
  binary = (f.flags & kFieldBinary) != 0;
  switch (f.type) {
    case FieldType::Character:
      return raw(row, field);
    case FieldType::Varchar:
    case FieldType::Varbinary: {
      std::string_view r = raw(row, field);
      // With its bit set, the value is shorter than the field and the last byte holds its length;
      // with the bit clear, the value fills the whole field. Bit 9, for example, is bit 1 of byte
      // 1 of the flags field.
      if (f.varLengthBit >= 0) {
        std::string_view flags = raw(row, m_nullFlagsField);
        if ((static_cast<unsigned char>(flags[static_cast<std::size_t>(f.varLengthBit / 8)]) >> (f.varLengthBit % 8)) & 1)
          r = r.substr(0, std::min<std::size_t>(static_cast<unsigned char>(r.back()), r.size() - 1));
      }
      // A Q field is raw even when its binary flag is not set, so callers can rely on this one
      // result.
      binary = binary || f.type == FieldType::Varbinary;
      return r;
    }
    case FieldType::Memo: {
      std::uint32_t block = memoBlock(row, field);
      // Block 0 stands for an empty memo. It is answered before the memo file is asked for, so a
      // table without one can still be read while its memos are empty.
      if (block == 0) return {};
      if (!m_memo.isOpen()) throwError(ErrorCode::Corrupt, m_path.string() + ": memo reference without a memo file");
      m_memo.readInto(block, m_memoBuffer);
      return m_memoBuffer;
    }
    default:
      // The list names only Character, which has its own case above, so no type that arrives here
      // satisfies the check.
      requireType(field, {FieldType::Character}, "a text field");
      return {};
  }
}

std::string DbfTable::text(RecordView row, int field) const {
  bool binary = false;
  std::string_view bytes = textBytes(row, field, binary);
  return binary ? std::string(bytes) : m_codec->decode(bytes);
}

// Gives each number type as a double. Text in an N or F field that does not parse, reads as 0, so
// a caller that must tell an unset number from zero has to look at the text form instead.
double DbfTable::number(RecordView row, int field) const {
  const Field& f = this->field(field);
  std::string_view r = raw(row, field);
  switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float:
      return parseNumber(r).value_or(0.0);
    case FieldType::Integer:
      return static_cast<std::int32_t>(le32(r.data()));
    // The field counts ten-thousandths: 12345 reads as 1.2345. A double is exact only up to 2^53
    // of these units, about 900 billion; appendValueText works on the integer and keeps every
    // digit.
    case FieldType::Currency: {
      std::int64_t v = 0;
      std::memcpy(&v, r.data(), 8);
      return static_cast<double>(v) / 10000.0;
    }
    case FieldType::Double: {
      double v = 0;
      std::memcpy(&v, r.data(), 8);
      return v;
    }
    default:
      requireType(field, {FieldType::Numeric}, "a number field");
      return 0;
  }
}

// Bytes other than these four letters read as false, a blank included. The text form keeps an
// unset value apart from F; this method does not.
bool DbfTable::logical(RecordView row, int field) const {
  requireType(field, {FieldType::Logical}, "a logical field");
  char c = raw(row, field)[0];
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

std::string DbfTable::date(RecordView row, int field) const {
  const Field& f = this->field(field);
  // A character field may serve as a date: its text comes back as it stands, without a check that
  // it is one.
  if (f.type == FieldType::Character) return text(row, field);
  requireType(field, {FieldType::Date}, "a date field");
  std::string_view r = raw(row, field);
  // Eight blanks and eight zeros both count as the empty date. Other contents are only cut up, not
  // checked: "20240315" becomes "2024.03.15".
  if (r.find_first_not_of(' ') == std::string_view::npos || r.find_first_not_of('0') == std::string_view::npos)
    return std::string(kEmptyDate);
  return std::string(r.substr(0, 4)) + "." + std::string(r.substr(4, 2)) + "." + std::string(r.substr(6, 2));
}

Record DbfTable::blank() const {
  Record r;
  // Blanks go in first so that byte 0, the deletion byte, is a blank too, since no field covers
  // it. The loop then gives the fields whose empty form is not blanks their zeros.
  r.bytes.assign(m_recordLength, ' ');
  for (int i = 0; i < fieldCount(); ++i) setBlank(r, i);
  return r;
}

// Writes the empty form of a field. A zeroed date and time reads back as empty, but a zeroed I, Y
// or B field reads back as the number 0, so for these "not set" and zero are the same bytes.
void DbfTable::setBlank(Record& row, int field) const {
  const Field& f = this->field(field);
  char* p = row.bytes.data() + f.offset;
  switch (f.type) {
    case FieldType::Integer: case FieldType::Currency: case FieldType::DateTime: case FieldType::Double:
    case FieldType::NullFlags:
      std::memset(p, 0, static_cast<std::size_t>(f.length));
      break;
    case FieldType::Memo: case FieldType::General: case FieldType::Blob:
      // A memo reference 4 bytes wide is a binary block number, empty as 0; a wider one is text,
      // empty as blanks.
      std::memset(p, f.length == 4 ? 0 : ' ', static_cast<std::size_t>(f.length));
      break;
    default:
      std::memset(p, ' ', static_cast<std::size_t>(f.length));
  }
}

// Puts the field's label in front of a conversion error and keeps its code, so callers can still
// tell the kinds of failure apart.
std::string DbfTable::encodeFor(int field, std::string_view utf8) const {
  try {
    return m_codec->encode(utf8);
  } catch (const Error& e) {
    throwError(e.code(), fieldLabel(field) + ": " + e.what());
  }
}

// Stores UTF-8 text in a memo or character field; with the binary flag the bytes go in
// unconverted. Memo text goes through setMemo and has no width limit here, while character text is
// fitted to the field.
void DbfTable::setText(Record& row, int field, std::string_view utf8) {
  const Field& f = this->field(field);
  if (f.type == FieldType::Memo || f.type == FieldType::General) {
    std::string bytes = (f.flags & kFieldBinary) ? std::string(utf8) : encodeFor(field, utf8);
    setMemo(row, field, bytes);
    return;
  }
  requireType(field, {FieldType::Character}, "a text field");
  std::string bytes = (f.flags & kFieldBinary) ? std::string(utf8) : encodeFor(field, utf8);
  // Text that is too long is shortened here without an error, unlike in setValueText, which
  // refuses it. The cut is made on encoded bytes and left to the codec, since a plain cut could
  // split a character of several bytes. In a C(5) field "abc" takes 3 bytes and 2 blanks follow.
  std::size_t keep = m_codec->safeCut(bytes, static_cast<std::size_t>(f.length));
  char* p = row.bytes.data() + f.offset;
  std::memcpy(p, bytes.data(), keep);
  std::memset(p + keep, ' ', static_cast<std::size_t>(f.length) - keep);
}

// Range checks come before the write in each case, so a value that is refused leaves the record as
// it was.
void DbfTable::setNumber(Record& row, int field, double value) const {
  const Field& f = this->field(field);
  char* p = row.bytes.data() + f.offset;
  // This must not return: the cases below go on to use the value as if it fitted.
  auto overflow = [&]() {
    throwError(ErrorCode::Overflow, fieldLabel(field) + ": " + roundedDecimal(value, std::max(f.decimals, 0)) +
                                        " does not fit " + std::string(1, static_cast<char>(f.type)) + "(" +
                                        std::to_string(f.length) + "," + std::to_string(f.decimals) + ")");
  };
  switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float: {
      auto text = formatNumberField(value, f.length, f.decimals);
      if (!text) overflow();
      std::memcpy(p, text->data(), text->size());
      return;
    }
    case FieldType::Integer: {
      double r = roundHalfAway(value, 0);
      // The test follows the rounding: 2147483647.4 becomes 2147483647 and is stored, 2147483647.5
      // becomes 2147483648 and is refused. NaN needs isfinite, because it passes both comparisons
      // and its cast to an integer is undefined.
      if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0) overflow();
      putLe32(p, static_cast<std::uint32_t>(static_cast<std::int32_t>(r)));
      return;
    }
    case FieldType::Currency: {
      double r = roundHalfAway(value * 10000.0, 0);
      // The limit lies a little under the largest 64-bit integer, about 9.223e18, so that the cast
      // below stays in range even though doubles are coarse at this size.
      if (!std::isfinite(r) || std::fabs(r) >= 9.2e18) overflow();
      auto v = static_cast<std::int64_t>(r);
      std::memcpy(p, &v, 8);
      return;
    }
    case FieldType::Double:
      // Stored bit for bit; the field's decimals do not round it.
      std::memcpy(p, &value, 8);
      return;
    default:
      requireType(field, {FieldType::Numeric}, "a number field");
  }
}

void DbfTable::setLogical(Record& row, int field, bool value) const {
  requireType(field, {FieldType::Logical}, "a logical field");
  row.bytes[this->field(field).offset] = value ? 'T' : 'F';
}

void DbfTable::setDate(Record& row, int field, std::string_view date) const {
  const Field& f = this->field(field);
  // A character field takes the date text unparsed and unconverted, cut to the field's width or
  // filled up with blanks.
  if (f.type == FieldType::Character) {
    std::string bytes(date.substr(0, static_cast<std::size_t>(f.length)));
    bytes.resize(static_cast<std::size_t>(f.length), ' ');
    std::memcpy(row.bytes.data() + f.offset, bytes.data(), bytes.size());
    return;
  }
  requireType(field, {FieldType::Date}, "a date field");
  char* p = row.bytes.data() + f.offset;
  if (isEmptyDate(date)) {
    std::memset(p, ' ', 8);
    return;
  }
  // The date is parsed before any byte is written, so a bad one leaves the old value. "2024.03.15"
  // is stored as "20240315".
  auto d = parseDate(date);
  if (!d) throwError(ErrorCode::Invalid, fieldLabel(field) + ": \"" + std::string(date) + "\" is not a date (yyyy.mm.dd)");
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", d->year, d->month, d->day);
  std::memcpy(p, buf, 8);
}

// ---------------------------------------------------------------------------
// The text form of dump and append

std::string DbfTable::valueText(RecordView row, int field) const {
  std::string out;
  appendValueText(row, field, out);
  return out;
}

void DbfTable::appendMemoText(int field, std::string_view bytes, std::string& out) const {
  if (this->field(field).flags & kFieldBinary)
    out.append(bytes);
  else
    m_codec->decodeAppend(bytes, out);
}

// The inverse of setValueText for the types that one can write. It appends to out without clearing
// it, so a caller can build a whole line in one buffer.
void DbfTable::appendValueText(const RecordView& row, int field, std::string& out) const {
  const Field& f = this->field(field);
  // NULL adds nothing, just as an empty value does, so the text form does not tell the two apart.
  if (f.nullBit >= 0 && isNull(row, field)) return;
  const std::string_view r = row.bytes.substr(f.offset, static_cast<std::size_t>(f.length));
  char buf[64];
  switch (f.type) {
    case FieldType::Character:
      if (f.flags & kFieldBinary)
        out.append(trimRightBlanks(r));
      else
        m_codec->decodeAppend(trimRightBlanks(r), out);
      return;
    case FieldType::Varchar:
    case FieldType::Varbinary:
    case FieldType::Memo: {
      bool binary = false;
      std::string_view bytes = textBytes(row, field, binary);
      // Trailing blanks go before decoding: no code page has a blank as a trail byte.
      if (f.type != FieldType::Memo) bytes = trimRightBlanks(bytes);
      if (binary)
        out.append(bytes);
      else
        m_codec->decodeAppend(bytes, out);
      return;
    }
    case FieldType::Numeric:
    case FieldType::Float: {
      // The stored digits are copied rather than parsed and printed again, so "    1.50" gives
      // "1.50" with its last zero kept.
      std::size_t b = r.find_first_not_of(' ');
      if (b != std::string_view::npos) out.append(trimRightBlanks(r.substr(b)));
      return;
    }
    case FieldType::Logical: {
      // A byte outside these letters, such as a blank, adds nothing, which keeps an unset value
      // different from F.
      char c = r[0];
      if (c == 'T' || c == 't' || c == 'Y' || c == 'y') out.push_back('T');
      else if (c == 'F' || c == 'f' || c == 'N' || c == 'n') out.push_back('F');
      return;
    }
    case FieldType::Date: {
      if (r.find_first_not_of(' ') == std::string_view::npos || r.find_first_not_of('0') == std::string_view::npos) return;
      out.append(r);
      return;
    }
    case FieldType::General:
    case FieldType::Blob: {
      // Object fields show only their size in bytes. The number cannot be read back:
      // validateValueText refuses non-empty text for them.
      auto res = std::to_chars(buf, buf + sizeof buf, memo(row, field).size());
      out.append(buf, res.ptr);
      return;
    }
    case FieldType::Integer: {
      auto res = std::to_chars(buf, buf + sizeof buf, static_cast<std::int32_t>(le32(r.data())));
      out.append(buf, res.ptr);
      return;
    }
    case FieldType::Currency: {
      std::int64_t v = 0;
      std::memcpy(&v, r.data(), 8);
      bool negative = v < 0;
      // The magnitude is taken in unsigned arithmetic because the lowest 64-bit value has no
      // positive counterpart. The sign is printed on its own because the whole part can be 0:
      // -5000 gives "-0.5000".
      std::uint64_t a = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
      int n = std::snprintf(buf, sizeof buf, "%s%llu.%04llu", negative ? "-" : "", static_cast<unsigned long long>(a / 10000),
                            static_cast<unsigned long long>(a % 10000));
      out.append(buf, static_cast<std::size_t>(n));
      return;
    }
    case FieldType::DateTime: {
      std::uint32_t jdn = le32(r.data());
      std::uint32_t ms = le32(r.data() + 4);
      // Both halves zero is what setBlank writes, and means empty.
      if (jdn == 0 && ms == 0) return;
      std::uint32_t seconds = (ms + 500) / 1000;  // VFP may store a time 1 ms short
      // Rounding can reach midnight: 86399999 ms becomes 86400 seconds, which has to be 00:00:00
      // of the next day and not hour 24.
      if (seconds >= 86400) {
        seconds -= 86400;
        ++jdn;
      }
      Ymd d = fromJulianDay(jdn);
      int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02u:%02u:%02u", d.year, d.month, d.day, seconds / 3600,
                            (seconds / 60) % 60, seconds % 60);
      out.append(buf, static_cast<std::size_t>(n));
      return;
    }
    case FieldType::Double: {
      double v = 0;
      std::memcpy(&v, r.data(), 8);
      // Without a format, to_chars writes the shortest text that from_chars reads back as the same
      // double, so the value survives a dump and append.
      auto res = std::to_chars(buf, buf + sizeof buf, v);
      out.append(buf, res.ptr);
      return;
    }
    case FieldType::NullFlags:
      return;
  }
}

namespace {

struct DateTimeParts {
  Ymd date;
  int h = 0, m = 0, s = 0;
};

// Accepts exactly the form appendValueText writes, with no fraction or time zone. The length test
// comes first, as the fixed positions depend on it.
std::optional<DateTimeParts> parseIsoDateTime(std::string_view t) {
  if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':') return std::nullopt;
  // Rewritten with dots so that parseDate decides which days exist.
  std::string dotted = std::string(t.substr(0, 4)) + "." + std::string(t.substr(5, 2)) + "." + std::string(t.substr(8, 2));
  auto d = parseDate(dotted);
  if (!d) return std::nullopt;
  // A pair that is not two digits gives -1, which the range test below turns into a refusal.
  auto two = [&](std::size_t at) {
    if (!std::isdigit(static_cast<unsigned char>(t[at])) || !std::isdigit(static_cast<unsigned char>(t[at + 1]))) return -1;
    return (t[at] - '0') * 10 + (t[at + 1] - '0');
  };
  DateTimeParts p{*d, two(11), two(14), two(17)};
  if (p.h < 0 || p.h > 23 || p.m < 0 || p.m > 59 || p.s < 0 || p.s > 59) return std::nullopt;
  return p;
}

// Exact means units has been set; the other two leave it alone. NotPlain lets the caller try a
// parser for doubles, while TooLarge is final: the text is a good number that Y cannot hold.
enum class CurrencyText { Exact, NotPlain, TooLarge };

// A plain decimal ("-12.3456", " 7 ") as the ten-thousandths a Y field stores,
// rounded half away from zero, without passing through a double: Y carries more
// digits than a double does. NotPlain for any other form (exponents and such).
CurrencyText currencyUnits(std::string_view text, std::int64_t& units) {
  std::size_t b = text.find_first_not_of(' ');
  std::size_t e = text.find_last_not_of(' ');
  if (b == std::string_view::npos) return CurrencyText::NotPlain;
  std::string_view t = text.substr(b, e - b + 1);
  bool negative = false;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  // Collects the digits as if there were no point. "-12.34567" gives 123456 from the first four
  // decimals, the 7 rounds it up to 123457, and the sign makes it -123457.
  std::uint64_t value = 0;
  int decimals = -1;  // digits after the point so far, -1 before it
  bool digits = false, roundUp = false;
  for (char c : t) {
    // A second point fails this test, falls through to the digit test and makes the text NotPlain.
    if (c == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (c < '0' || c > '9') return CurrencyText::NotPlain;
    digits = true;
    if (decimals >= 4) {
      // Only the fifth decimal decides the rounding, later ones are passed over: 0.00005 gives 1
      // unit, 0.000049 gives 0.
      if (decimals == 4) roundUp = c >= '5';
      ++decimals;
      continue;
    }
    if (__builtin_mul_overflow(value, 10u, &value) || __builtin_add_overflow(value, static_cast<unsigned>(c - '0'), &value))
      return CurrencyText::TooLarge;
    if (decimals >= 0) ++decimals;
  }
  if (!digits) return CurrencyText::NotPlain;
  // Missing decimals are made up with zeros: "1.5" has collected 15 and becomes 15000, and "7",
  // with no point at all, becomes 70000.
  for (int d = std::max(decimals, 0); d < 4; ++d)
    if (__builtin_mul_overflow(value, 10u, &value)) return CurrencyText::TooLarge;
  if (roundUp && __builtin_add_overflow(value, 1u, &value)) return CurrencyText::TooLarge;
  // The negative range reaches one unit further than the positive one. The sign is therefore
  // applied in unsigned arithmetic below, where the lowest value does not overflow.
  const std::uint64_t limit = static_cast<std::uint64_t>(INT64_MAX) + (negative ? 1 : 0);
  if (value > limit) return CurrencyText::TooLarge;
  units = negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
  return CurrencyText::Exact;
}

// Exactly eight digits, so signs and blanks are refused before parseDate judges the day itself.
std::optional<Ymd> parseCompactDate(std::string_view t) {
  if (t.size() != 8 || !std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  const char dotted[10] = {t[0], t[1], t[2], t[3], '.', t[4], t[5], '.', t[6], t[7]};
  return parseDate(std::string_view(dotted, sizeof dotted));
}

}  // namespace

// Checks a text against the field without touching a record, and throws when it cannot be stored.
// Empty text passes for the types named below, but types left to the default are refused even when
// empty.
void DbfTable::validateValueText(int field, std::string_view text) const {
  const Field& f = this->field(field);
  // Throws, and the code after each call relies on that, for example where *v is read.
  auto bad = [&](const char* what) {
    throwError(ErrorCode::Invalid, "field " + f.name + ": \"" + std::string(text) + "\" is not " + what);
  };
  switch (f.type) {
    case FieldType::Character: {
      // Refused rather than cut: a value is stored whole or not at all.
      std::size_t bytes = (f.flags & kFieldBinary) ? text.size() : m_codec->encode(text, "field " + f.name).size();
      // The count is of bytes as stored, after encoding, not of characters or UTF-8 bytes.
      if (bytes > static_cast<std::size_t>(f.length))
        throwError(ErrorCode::Overflow, "field " + f.name + ": \"" + std::string(text) + "\" takes " + std::to_string(bytes) +
                                            " bytes, the field holds " + std::to_string(f.length) + " (C(" +
                                            std::to_string(f.length) + "))");
      return;
    }
    case FieldType::Memo:
      // The conversion is run only for the error it may throw; its result is dropped.
      if (!(f.flags & kFieldBinary)) m_codec->encode(text, "field " + f.name);
      if (!text.empty() && !m_memo.isOpen()) bad("storable: the table has no memo file");
      return;
    case FieldType::Numeric:
    case FieldType::Float: {
      if (text.empty()) return;
      auto v = parseNumber(text);
      if (!v || !std::isfinite(*v)) bad("a number");
      // The same call with the same arguments as in setNumber, so a number accepted here fits when
      // it is stored.
      if (!formatNumberField(*v, f.length, f.decimals))
        throwError(ErrorCode::Overflow, "field " + f.name + ": " + std::string(text) + " does not fit N(" +
                                            std::to_string(f.length) + "," + std::to_string(f.decimals) + ")");
      return;
    }
    case FieldType::Integer: {
      if (text.empty()) return;
      auto v = parseNumber(text);
      if (!v || !std::isfinite(*v)) bad("a number");
      // Stricter than setNumber, which would round: 1.5 is refused here.
      if (*v != std::floor(*v)) bad("an integer");
      if (*v < -2147483648.0 || *v > 2147483647.0) throwError(ErrorCode::Overflow, "field " + f.name + ": " + std::string(text) + " does not fit I");
      return;
    }
    case FieldType::Currency:
    case FieldType::Double: {
      if (text.empty()) return;
      std::int64_t units = 0;
      // Y tries the exact reading first. B starts as NotPlain and so goes straight to the double.
      CurrencyText plain = f.type == FieldType::Currency ? currencyUnits(text, units) : CurrencyText::NotPlain;
      if (plain == CurrencyText::Exact) return;
      double v = 0;
      if (plain == CurrencyText::NotPlain) {
        auto res = std::from_chars(text.data(), text.data() + text.size(), v);
        // from_chars must use up the whole text. It takes neither a leading blank nor a plus sign,
        // so parseNumber gets a second try before the text is refused.
        if (res.ec != std::errc() || res.ptr != text.data() + text.size()) {
          if (!parseNumber(text)) bad("a number");
          v = *parseNumber(text);
        }
        if (!std::isfinite(v)) bad("a number");
      }
      // After TooLarge v is still 0, so that result has to be tested by itself; the second test is
      // for texts read as a double, such as "1e20".
      if (f.type == FieldType::Currency && (plain == CurrencyText::TooLarge || !(std::fabs(v) * 10000.0 < 9.2e18)))
        throwError(ErrorCode::Overflow, "field " + f.name + ": " + std::string(text) + " does not fit Y");
      return;
    }
    case FieldType::Logical:
      if (text.empty() || text == "T" || text == "F" || text == "t" || text == "f" || text == "Y" || text == "N" ||
          text == "y" || text == "n")
        return;
      bad("a logical (T or F)");
      return;
    case FieldType::Date:
      if (!text.empty() && !parseCompactDate(text)) bad("a date (YYYYMMDD)");
      return;
    case FieldType::DateTime:
      if (!text.empty() && !parseIsoDateTime(text)) bad("a date and time (YYYY-MM-DDTHH:MM:SS)");
      return;
    case FieldType::General:
    case FieldType::Blob:
      if (!text.empty()) bad("writable here (object fields are kept as they are)");
      return;
    default:
      bad("writable here");
  }
}

namespace {

// Whether a number's text is already the form a numeric field of `width` and
// `decimals` stores, right-aligned: an optional minus, an integer part without
// leading zeros, exactly `decimals` decimals, few enough digits that a double
// holds them exactly, and not a negative zero. Such a text is stored as it is.
bool storedAsWritten(std::string_view text, int width, int decimals) {
  if (text.empty() || text.size() > static_cast<std::size_t>(width)) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  const std::size_t intStart = i;
  bool nonZero = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) nonZero = nonZero || text[i] != '0';
  const std::size_t intDigits = i - intStart;
  // Refuses ".5", which has no integer digit, and "007", but lets a single "0" pass.
  if (intDigits == 0 || (intDigits > 1 && text[intStart] == '0')) return false;
  std::size_t fraction = 0;
  if (decimals > 0) {
    if (i == text.size() || text[i] != '.') return false;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++fraction) nonZero = nonZero || text[i] != '0';
    // For N(8,2) "12.50" passes; "12.5" does not and takes the slower way through setNumber, which
    // writes the missing decimal.
    if (fraction != static_cast<std::size_t>(decimals)) return false;
  }
  if (i != text.size() || intDigits + fraction > 15) return false;
  return nonZero || intStart == 0;
}

}  // namespace

// Stores the text form of a value. The kinds handled first do their own checks; the rest pass
// validateValueText before anything is written, so refused text leaves the record's bytes
// unchanged.
void DbfTable::setValueText(Record& row, int field, std::string_view text) {
  const Field& f = this->field(field);
  // The commonest kinds in one pass: the text encoded or the number checked
  // once, not once to check it and again to store it.
  if (f.type == FieldType::Character && !(f.flags & kFieldBinary)) {
    try {
      // The buffer is a member so that its memory is reused from value to value; its contents last
      // until the next text is encoded.
      m_codec->encodeInto(text, m_encoded);
    } catch (const Error& e) {
      throwError(e.code(), "field " + f.name + ": " + e.what());
    }
    // This call has to throw: the copy below would otherwise run past the field, and the count of
    // blanks would wrap round.
    if (m_encoded.size() > static_cast<std::size_t>(f.length)) validateValueText(field, text);  // says why
    char* p = row.bytes.data() + f.offset;
    std::memcpy(p, m_encoded.data(), m_encoded.size());
    std::memset(p + m_encoded.size(), ' ', static_cast<std::size_t>(f.length) - m_encoded.size());
    return;
  }
  if ((f.type == FieldType::Numeric || f.type == FieldType::Float) && storedAsWritten(text, f.length, f.decimals)) {
    char* p = row.bytes.data() + f.offset;
    // Cannot wrap, since storedAsWritten has checked the size against the width. "12.50" in N(8,2)
    // gets 3 blanks in front.
    const std::size_t pad = static_cast<std::size_t>(f.length) - text.size();
    std::memset(p, ' ', pad);
    std::memcpy(p + pad, text.data(), text.size());
    return;
  }
  // Empty text and a table without an open memo file go on to the general path, which sets an
  // empty reference or reports the missing file.
  if (f.type == FieldType::Memo && !(f.flags & kFieldBinary) && !text.empty() && m_memo.isOpen()) {
    try {
      m_codec->encodeInto(text, m_encoded);
    } catch (const Error& e) {
      throwError(e.code(), "field " + f.name + ": " + e.what());
    }
    setMemo(row, field, m_encoded);
    return;
  }
  if (f.type == FieldType::Date && !text.empty()) {
    const auto d = parseCompactDate(text);
    // Does not return when d is empty, so d may be used below.
    if (!d) validateValueText(field, text);  // says why
    char* p = row.bytes.data() + f.offset;
    // The year is split into two pairs, 2024 into 20 and 24, so that all four parts are written as
    // two digits each.
    const int parts[] = {d->year / 100, d->year % 100, d->month, d->day};
    for (int i = 0; i < 4; ++i) {
      p[2 * i] = static_cast<char>('0' + parts[i] / 10);
      p[2 * i + 1] = static_cast<char>('0' + parts[i] % 10);
    }
    return;
  }
  // Past this point the text is known to parse, which is why the results below are used without a
  // test.
  validateValueText(field, text);
  switch (f.type) {
    case FieldType::Character:
    case FieldType::Memo:
      // An empty memo becomes reference 0 and needs no memo file.
      if (text.empty() && f.type == FieldType::Memo)
        putMemoPointer(row, field, 0);
      else
        setText(row, field, text);
      return;
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer:
      if (text.empty()) {
        setBlank(row, field);
        return;
      }
      setNumber(row, field, *parseNumber(text));
      return;
    case FieldType::Currency: {
      std::int64_t units = 0;
      if (text.empty()) {
        setBlank(row, field);
      } else if (currencyUnits(text, units) == CurrencyText::Exact) {
        // Written directly, because setNumber takes a double and would lose the last digits of a
        // large amount.
        std::memcpy(row.bytes.data() + f.offset, &units, 8);
      } else {
        double v = 0;
        auto res = std::from_chars(text.data(), text.data() + text.size(), v);
        // The same two parsers in the same order as in validateValueText, so the value stored is
        // the one that was checked. "1.5e3" gives 1500, stored as 15000000 units.
        setNumber(row, field, res.ec == std::errc() && res.ptr == text.data() + text.size() ? v : *parseNumber(text));
      }
      return;
    }
    case FieldType::Double: {
      if (text.empty()) {
        setBlank(row, field);
        return;
      }
      double v = 0;
      auto res = std::from_chars(text.data(), text.data() + text.size(), v);
      setNumber(row, field, res.ec == std::errc() && res.ptr == text.data() + text.size() ? v : *parseNumber(text));
      return;
    }
    case FieldType::Logical:
      if (text.empty())
        setBlank(row, field);
      else
        setLogical(row, field, text == "T" || text == "t" || text == "Y" || text == "y");
      return;
    case FieldType::Date:
      if (text.empty())
        setBlank(row, field);
      else
        setDate(row, field, formatDate(*parseCompactDate(text)));
      return;
    case FieldType::DateTime: {
      char* p = row.bytes.data() + f.offset;
      if (text.empty()) {
        std::memset(p, 0, 8);
        return;
      }
      auto dt = parseIsoDateTime(text);
      // The day number comes first, then the milliseconds since midnight: 12:00:00 is 43200000.
      // The largest, 86399000 for 23:59:59, fits an int.
      putLe32(p, static_cast<std::uint32_t>(julianDay(dt->date)));
      putLe32(p + 4, static_cast<std::uint32_t>(((dt->h * 60 + dt->m) * 60 + dt->s) * 1000));
      return;
    }
    default:
      // Only empty text gets this far for these types, and it leaves the reference in the record
      // as it is.
      return;  // G and W: kept as they are
  }
}

}  // namespace zentavo::store
