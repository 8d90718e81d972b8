#include "store/dbf_types.h"

#include <cctype>

#include "store/error.h"

namespace zentavo::store {

bool isKnownFieldType(char letter) {
  switch (letter) {
    case 'C': case 'N': case 'F': case 'L': case 'D': case 'M': case 'G': case 'I':
    case 'Y': case 'T': case 'B': case 'V': case 'Q': case 'W': case '0':
      return true;
    default:
      return false;
  }
}

bool isMemoType(FieldType type) {
  return type == FieldType::Memo || type == FieldType::General || type == FieldType::Blob;
}

namespace {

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
    if (!isKnownFieldType(t) || t == '0' || t == 'V' || t == 'Q' || t == 'W') fail(std::string("unknown field type '") + m_text[m_pos] + "'");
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
    switch (f.type) {
      case FieldType::Character:
        if (!sized) fail("C needs a width: " + f.name + " C(n)");
        break;
      case FieldType::Numeric:
      case FieldType::Float:
        if (!sized) fail(f.name + " needs a width: N(w,d)");
        break;
      case FieldType::Logical: f.length = 1; break;
      case FieldType::Date: case FieldType::DateTime: case FieldType::Double: case FieldType::Currency:
        f.length = 8;
        break;
      case FieldType::Memo: case FieldType::General: case FieldType::Integer:
        f.length = 4;
        break;
      default: break;
    }
    if (f.type == FieldType::Currency) f.decimals = 4;
    return f;
  }

  int parseNumber() {
    skipBlanks();
    std::size_t start = m_pos;
    int value = 0;
    while (!atEnd() && std::isdigit(static_cast<unsigned char>(m_text[m_pos]))) {
      value = value * 10 + (m_text[m_pos] - '0');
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
    if (f.type == FieldType::Character) out.append("(").append(std::to_string(f.length)).append(")");
    if (f.type == FieldType::Numeric || f.type == FieldType::Float)
      out.append("(").append(std::to_string(f.length)).append(",").append(std::to_string(f.decimals)).append(")");
  }
  return out;
}

}  // namespace zentavo::store
