/*
 * Holds the facts about the field types in one constant table and converts field lists between
 * text and FieldDef values. Lookup by letter scans the table, and the checked lookup, the memo
 * test, the parser and the formatter all go through that scan, so a new type needs a row there
 * before they can handle it. The parser moves one position forward through the text, field by
 * field, and throws Invalid at the first thing it cannot read.
 */
#include "store/dbf_types.h"

#include <cctype>

#include "store/error.h"

namespace zentavo::store {

namespace {

using S = FieldStorage;
//                                type                   storage      fixed max  dec  sized  dec.s  binary create
constexpr FieldTypeTraits kTraits[] = {
    {FieldType::Character, S::Text, 0, 254, 0, true, false, false, true},
    {FieldType::Numeric, S::Digits, 0, 20, -1, true, true, false, true},
    {FieldType::Float, S::Digits, 0, 20, -1, true, true, false, true},
    {FieldType::Logical, S::Binary, 1, 1, 0, false, false, false, true},
    {FieldType::Date, S::Binary, 8, 8, 0, false, false, false, true},
    {FieldType::Memo, S::MemoRef, 4, 4, 0, false, false, false, true},
    {FieldType::General, S::MemoRef, 4, 4, 0, false, false, true, true},
    {FieldType::Integer, S::Binary, 4, 4, 0, false, false, true, true},
    {FieldType::Currency, S::Binary, 8, 8, 4, false, false, true, true},
    {FieldType::DateTime, S::Binary, 8, 8, 0, false, false, true, true},
    {FieldType::Double, S::Binary, 8, 8, -1, false, false, true, true},
    {FieldType::Varchar, S::Text, 0, 254, 0, true, false, false, false},
    {FieldType::Varbinary, S::Text, 0, 254, 0, true, false, true, false},
    {FieldType::Blob, S::MemoRef, 4, 4, 0, false, false, true, false},
    {FieldType::NullFlags, S::NullFlags, 0, 255, 0, false, false, true, false},
};

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run. Case matters:
// 'c' finds nothing, which is why the parser converts to upper case before it asks.
const FieldTypeTraits* fieldTypeTraits(char letter) {
  for (const FieldTypeTraits& t : kTraits)
    if (static_cast<char>(t.type) == letter) return &t;
  return nullptr;
}

// For callers that expect the type to exist: a value outside the table, such as a raw byte cast to
// FieldType, throws Invalid instead of giving null.
const FieldTypeTraits& traitsOf(FieldType type) {
  const FieldTypeTraits* t = fieldTypeTraits(static_cast<char>(type));
  if (!t) throwError(ErrorCode::Invalid, std::string("no field type ") + static_cast<char>(type));
  return *t;
}

bool isKnownFieldType(char letter) { return fieldTypeTraits(letter) != nullptr; }

// The storage kind cannot answer this, because Binary also covers Logical and Date; the types are
// therefore named one by one.
bool isNumberType(FieldType type) {
  return type == FieldType::Numeric || type == FieldType::Float || type == FieldType::Integer ||
         type == FieldType::Currency || type == FieldType::Double;
}

bool isMemoType(FieldType type) {
  const FieldTypeTraits* t = fieldTypeTraits(static_cast<char>(type));
  return t && t->storage == FieldStorage::MemoRef;
}

namespace {

// Good for one parse, since m_pos is not reset. It keeps only a view, so the caller's text must
// outlive it.
class FieldListParser {
 public:
  explicit FieldListParser(std::string_view text) : m_text(text) {}

  std::vector<FieldDef> parse() {
    std::vector<FieldDef> fields;
    skipBlanks();
    if (atEnd()) fail("the field list is empty");
    while (true) {
      fields.push_back(parseField());
      skipBlanks();
      if (atEnd()) break;
      if (m_text[m_pos] != ',') fail("expected ',' between fields");
      // A comma promises another field: after "a L," the next parseField finds no name and throws.
      ++m_pos;
      skipBlanks();
    }
    return fields;
  }

 private:
  FieldDef parseField() {
    FieldDef f;
    std::size_t start = m_pos;
    while (!atEnd() && (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '_')) ++m_pos;
    if (m_pos == start) fail("expected a field name");
    f.name = std::string(m_text.substr(start, m_pos - start));
    skipBlanks();
    if (atEnd()) fail("expected a type letter after " + f.name);
    char t = static_cast<char>(std::toupper(static_cast<unsigned char>(m_text[m_pos])));
    const FieldTypeTraits* traits = fieldTypeTraits(t);
    // V, Q, W and the null flags have a table row but are not creatable, so they are refused in
    // the same way as an unknown letter.
    if (!traits || !traits->creatable) fail(std::string("unknown field type '") + m_text[m_pos] + "'");
    ++m_pos;
    f.type = static_cast<FieldType>(t);
    skipBlanks();
    bool sized = !atEnd() && m_text[m_pos] == '(';
    if (sized) {
      ++m_pos;
      f.length = parseNumber();
      skipBlanks();
      if (!atEnd() && m_text[m_pos] == ',') {
        ++m_pos;
        f.decimals = parseNumber();
      }
      skipBlanks();
      if (atEnd() || m_text[m_pos] != ')') fail("expected ')'");
      ++m_pos;
    }
    if (traits->sized && !sized)
      fail(traits->withDecimals ? f.name + " needs a width: N(w,d)" : "C needs a width: " + f.name + " C(n)");
    // A width written for a fixed type is read and then replaced: "day D(20)" ends with length 8.
    if (traits->fixedLength > 0) f.length = traits->fixedLength;
    if (f.type == FieldType::Currency) f.decimals = traits->fixedDecimals;
    return f;
  }

  int parseNumber() {
    skipBlanks();
    std::size_t start = m_pos;
    int value = 0;
    while (!atEnd() && std::isdigit(static_cast<unsigned char>(m_text[m_pos]))) {
      value = value * 10 + (m_text[m_pos] - '0');
      // Tested at each digit, so value is at most 100000 before it grows tenfold and the int
      // cannot overflow.
      if (value > 100000) fail("number too large");
      ++m_pos;
    }
    if (m_pos == start) fail("expected a number");
    return value;
  }

  void skipBlanks() {
    while (!atEnd() && std::isspace(static_cast<unsigned char>(m_text[m_pos]))) ++m_pos;
  }
  bool atEnd() const { return m_pos >= m_text.size(); }
  // Reports the position reached so far, counted from 1.
  [[noreturn]] void fail(const std::string& what) const {
    throwError(ErrorCode::Invalid, "field list, position " + std::to_string(m_pos + 1) + ": " + what);
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
};

}  // namespace

std::vector<FieldDef> parseFieldList(std::string_view text) { return FieldListParser(text).parse(); }

std::string formatFieldList(const std::vector<FieldDef>& fields) {
  std::string out;
  for (const FieldDef& f : fields) {
    if (!out.empty()) out.append(", ");
    out.append(f.name).append(1, ' ').append(1, static_cast<char>(f.type));
    // A type outside the table is written as its bare letter, with no size.
    const FieldTypeTraits* t = fieldTypeTraits(static_cast<char>(f.type));
    if (t && t->withDecimals)
      out.append("(").append(std::to_string(f.length)).append(",").append(std::to_string(f.decimals)).append(")");
    else if (t && t->sized)
      out.append("(").append(std::to_string(f.length)).append(")");
  }
  return out;
}

}  // namespace zentavo::store
