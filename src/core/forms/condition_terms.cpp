#include "core/forms/condition_terms.h"

#include <cctype>

#include "store/codepage.h"
#include "store/date_text.h"
#include "store/error.h"

namespace zentavo::core {

using store::Condition;
using store::ExprNode;
using store::ExprOp;

namespace {

std::string upperAscii(std::string_view s) {
  std::string out(s);
  // The cast keeps code page bytes above 127 from reaching toupper as negative values, which it
  // does not accept.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Alias and name of a field spelling, upper-cased as the parser keeps them.
using FieldName = std::pair<std::string, std::string>;
using FieldList = std::vector<FieldName>;

// Splits at "->" or else at the first ".": "customer->ctcode4" and "customer.ctcode4" both give
// CUSTOMER and CTCODE4. A bare "ymd" gets an empty alias and so does not equal a spelling that
// names one.
FieldName fieldParts(std::string_view field) {
  if (auto arrow = field.find("->"); arrow != std::string_view::npos)
    return {upperAscii(field.substr(0, arrow)), upperAscii(field.substr(arrow + 2))};
  if (auto dot = field.find('.'); dot != std::string_view::npos)
    return {upperAscii(field.substr(0, dot)), upperAscii(field.substr(dot + 1))};
  return {std::string(), upperAscii(field)};
}

std::string_view trimBlanks(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The fields of a spelling "a", "a+b+c" (blanks around "+" allowed), as written.
std::vector<std::string_view> spelledFields(std::string_view field) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  // For "a + b" the first round stores "a" and moves pos past the plus; the piece after the last
  // plus is added below the loop.
  for (std::size_t plus = field.find('+'); plus != std::string_view::npos; plus = field.find('+', pos)) {
    out.push_back(trimBlanks(field.substr(pos, plus - pos)));
    pos = plus + 1;
  }
  // Runs for any spelling, so the result has at least one entry and term() may read fields[0].
  out.push_back(trimBlanks(field.substr(pos)));
  return out;
}

FieldList fieldList(std::string_view field) {
  FieldList out;
  for (std::string_view f : spelledFields(field)) out.push_back(fieldParts(f));
  return out;
}

// The fields of a field node or of a concatenation of field nodes, in order.
bool collectFields(const ExprNode& n, FieldList& out) {
  if (n.op == ExprOp::Field) {
    out.emplace_back(n.alias, n.name);
    return true;
  }
  // Left before right gives the written order: (a+b)+c yields a, b, c. After a failure out may be
  // partly filled, and fieldOf() drops it.
  if (n.op == ExprOp::Add && n.args.size() == 2) return collectFields(*n.args[0], out) && collectFields(*n.args[1], out);
  return false;
}

bool isTextLiteral(const ExprNode& n) {
  return n.op == ExprOp::Literal && n.literal.kind() == store::ValueKind::Text;
}

// The fields under a term: those of the node itself, or of the single argument
// of UPPER() / RTRIM() when func says so.
std::optional<FieldList> fieldOf(const ExprNode& n, store::ExprFunc func) {
  const ExprNode* inner = &n;
  if (func != store::ExprFunc::None) {
    // The wrapper has to be exactly the function asked for, with one argument; with None a wrapped
    // field fails in collectFields() instead.
    if (n.op != ExprOp::Call || n.func != func || n.args.size() != 1) return std::nullopt;
    inner = n.args[0].get();
  }
  FieldList out;
  if (!collectFields(*inner, out)) return std::nullopt;
  return out;
}

// The literal points into the parsed tree, so the parts must not outlive it.
struct TermParts {
  TermKind kind;
  FieldList fields;
  const ExprNode* literal;
};

// Recognises the node as one of the term shapes, whatever its field.
bool isNumberLiteral(const ExprNode& n, double value) {
  return n.op == ExprOp::Literal && n.literal.kind() == store::ValueKind::Number && n.literal.number() == value;
}

// SUBSTR(field, 6, 5): the month and day of a yyyy.mm.dd field.
std::optional<FieldList> monthDayFieldOf(const ExprNode& n) {
  if (n.op != ExprOp::Call || n.func != store::ExprFunc::Substr || n.args.size() != 3) return std::nullopt;
  if (!isNumberLiteral(*n.args[1], 6) || !isNumberLiteral(*n.args[2], 5)) return std::nullopt;
  return fieldOf(*n.args[0], store::ExprFunc::None);
}

std::optional<TermParts> termParts(const ExprNode& n) {
  if (n.op == ExprOp::Call && n.func == store::ExprFunc::Empty && n.args.size() == 1) {
    if (auto f = fieldOf(*n.args[0], store::ExprFunc::None)) return TermParts{TermKind::Blank, std::move(*f), nullptr};
    return std::nullopt;
  }
  if (n.op == ExprOp::Not && n.args.size() == 1) {
    auto inner = termParts(*n.args[0]);
    if (inner && inner->kind == TermKind::Blank) return TermParts{TermKind::NotBlank, std::move(inner->fields), nullptr};
    return std::nullopt;
  }
  if (n.args.size() != 2) return std::nullopt;
  const ExprNode& l = *n.args[0];
  const ExprNode& r = *n.args[1];
  switch (n.op) {
    case ExprOp::Contains:
      if (!isTextLiteral(l)) return std::nullopt;
      if (auto f = fieldOf(r, store::ExprFunc::None)) return TermParts{TermKind::Contains, std::move(*f), &l};
      if (auto f = fieldOf(r, store::ExprFunc::Upper))
        return TermParts{TermKind::ContainsIgnoringCase, std::move(*f), &l};
      if (auto f = monthDayFieldOf(r)) return TermParts{TermKind::MonthDayContains, std::move(*f), &l};
      return std::nullopt;
    case ExprOp::Equal:
    case ExprOp::GreaterEqual:
    case ExprOp::LessEqual: {
      auto f = fieldOf(l, store::ExprFunc::None);
      if (!f || !isTextLiteral(r)) return std::nullopt;
      TermKind kind = n.op == ExprOp::Equal          ? TermKind::DateAt
                      : n.op == ExprOp::GreaterEqual ? TermKind::DateAtOrAfter
                                                     : TermKind::DateAtOrBefore;
      return TermParts{kind, std::move(*f), &r};
    }
    case ExprOp::ExactEqual: {
      auto f = fieldOf(l, store::ExprFunc::Rtrim);
      if (!f || !isTextLiteral(r)) return std::nullopt;
      return TermParts{TermKind::CodeEquals, std::move(*f), &r};
    }
    default:
      return std::nullopt;
  }
}

// The offered shape a term stands for, or null.
const TermShape* shapeOf(const TermGrammar& grammar, const TermParts& parts) {
  for (const TermShape& shape : grammar.shapes())
    if (shape.kind == parts.kind && fieldList(shape.field) == parts.fields) return &shape;
  return nullptr;
}

// The condition a parsed tree stands for, rebuilt term by term through the
// grammar; nullopt when any part is not an offered term or AND/OR.
std::optional<Condition> rebuild(const TermGrammar& grammar, const ExprNode& n) {
  if (n.op == ExprOp::And || n.op == ExprOp::Or) {
    auto l = rebuild(grammar, *n.args[0]);
    if (!l) return std::nullopt;
    auto r = rebuild(grammar, *n.args[1]);
    if (!r) return std::nullopt;
    return n.op == ExprOp::And ? (*l && *r) : (*l || *r);
  }
  auto parts = termParts(n);
  if (!parts) return std::nullopt;
  const TermShape* shape = shapeOf(grammar, *parts);
  if (!shape) return std::nullopt;
  try {
    std::string value = parts->literal ? grammar.codec().decode(parts->literal->literal.text()) : std::string();
    return grammar.term(shape->field, shape->kind, value);
  } catch (const store::Error&) {
    return std::nullopt;  // e.g. a date term whose text is not a date
  }
}

// One term as the box shows it: the field as the panel spells it, the literal
// as the engine writes it (so that no character of the text can end it).
std::string shownTerm(const TermGrammar& grammar, const ExprNode& n) {
  auto parts = termParts(n);
  const TermShape* shape = parts ? shapeOf(grammar, *parts) : nullptr;
  if (!shape) return store::renderSource(n, grammar.codec());
  const std::string& f = shape->field;
  const std::string lit = parts->literal ? store::renderSource(*parts->literal, grammar.codec()) : std::string();
  switch (parts->kind) {
    case TermKind::Contains: return lit + " $ " + f;
    case TermKind::ContainsIgnoringCase: return lit + " $ UPPER(" + f + ")";
    case TermKind::DateAt: return f + " = " + lit;
    case TermKind::DateAtOrAfter: return f + " >= " + lit;
    case TermKind::DateAtOrBefore: return f + " <= " + lit;
    case TermKind::CodeEquals: return "RTRIM(" + f + ") == " + lit;
    case TermKind::MonthDayContains: return lit + " $ SUBSTR(" + f + ", 6, 5)";
    case TermKind::Blank: return "EMPTY(" + f + ")";
    case TermKind::NotBlank: return "NOT EMPTY(" + f + ")";
  }
  return store::renderSource(n, grammar.codec());
}

bool isJoin(const ExprNode& n) { return n.op == ExprOp::And || n.op == ExprOp::Or; }

// The terms joined in lower case. An OR under an AND and a join on the right of
// one of its own kind are bracketed, so that the text parses to this tree.
void showJoined(const TermGrammar& grammar, const ExprNode& n, std::string& out) {
  if (!isJoin(n)) {
    out += shownTerm(grammar, n);
    return;
  }
  auto operand = [&](const ExprNode& a, bool bracket) {
    if (bracket) out += '(';
    showJoined(grammar, a, out);
    if (bracket) out += ')';
  };
  const ExprNode& l = *n.args[0];
  const ExprNode& r = *n.args[1];
  const bool isAnd = n.op == ExprOp::And;
  operand(l, isAnd && l.op == ExprOp::Or);
  out += isAnd ? " and " : " or ";
  operand(r, r.op == ExprOp::Or || (isAnd && r.op == ExprOp::And));
}

}  // namespace

bool isDateTerm(TermKind kind) {
  return kind == TermKind::DateAt || kind == TermKind::DateAtOrAfter || kind == TermKind::DateAtOrBefore;
}

// Strips tabs and line breaks too, unlike trimBlanks(). The result is a view into the argument and
// lives no longer than its text.
std::string_view trimTermValue(std::string_view value) {
  constexpr std::string_view kBlank = " \t\r\n";
  std::size_t b = value.find_first_not_of(kBlank);
  if (b == std::string_view::npos) return {};
  return value.substr(b, value.find_last_not_of(kBlank) - b + 1);
}

// Keeps a pointer to the codec, which therefore has to outlive the grammar and its copies.
TermGrammar::TermGrammar(const store::Codec& codec, std::vector<TermShape> shapes)
    : m_codec(&codec), m_shapes(std::move(shapes)) {}

bool TermGrammar::allows(std::string_view field, TermKind kind) const {
  FieldList wanted = fieldList(field);
  for (const TermShape& s : m_shapes)
    if (s.kind == kind && fieldList(s.field) == wanted) return true;
  return false;
}

Condition TermGrammar::term(std::string_view field, TermKind kind, std::string_view value) const {
  if (!allows(field, kind))
    store::throwError(store::ErrorCode::Invalid, "this condition offers no such term over \"" + std::string(field) + "\"");
  store::ConditionBuilder b(*m_codec);
  if (std::vector<std::string_view> fields = spelledFields(field); fields.size() > 1) {
    if (kind != TermKind::Contains && kind != TermKind::ContainsIgnoringCase)
      store::throwError(store::ErrorCode::Invalid, "only a contains term can search joined fields");
    // The builder makes the literal (and checks every name); the fields are
    // joined as the expression "a + b + c" parses.
    bool upper = kind == TermKind::ContainsIgnoringCase;
    Condition first = upper ? b.containsIgnoringCase(fields[0], value) : b.contains(fields[0], value);
    store::ExprPtr joined = b.isTrue(fields[0]).tree();
    for (std::size_t i = 1; i < fields.size(); ++i)
      joined = store::expr::binary(ExprOp::Add, joined, b.isTrue(fields[i]).tree());
    if (upper) joined = store::expr::call(store::ExprFunc::Upper, {joined});
    return Condition(store::expr::binary(ExprOp::Contains, first.tree()->args[0], joined), *m_codec);
  }
  switch (kind) {
    case TermKind::Contains: return b.contains(field, value);
    case TermKind::ContainsIgnoringCase: return b.containsIgnoringCase(field, value);
    case TermKind::DateAt:
      if (!store::isValidDate(value))
        store::throwError(store::ErrorCode::Invalid, "\"" + std::string(value) + "\" is not a date yyyy.mm.dd");
      return b.compareText(field, store::CompareOp::Equal, value);
    case TermKind::DateAtOrAfter: return b.dateAtOrAfter(field, value);
    case TermKind::DateAtOrBefore: return b.dateAtOrBefore(field, value);
    case TermKind::CodeEquals: return b.codeEquals(field, value);
    case TermKind::MonthDayContains: {
      // The builder makes the literal and checks the name; the field is cut
      // to its characters 6 to 10.
      Condition c = b.contains(field, value);
      store::ExprPtr cut = store::expr::call(
          store::ExprFunc::Substr,
          {c.tree()->args[1], store::expr::literal(store::Value::number(6)), store::expr::literal(store::Value::number(5))});
      return Condition(store::expr::binary(ExprOp::Contains, c.tree()->args[0], cut), *m_codec);
    }
    case TermKind::Blank:
    case TermKind::NotBlank: {
      store::ExprPtr empty = store::expr::call(store::ExprFunc::Empty, {b.isTrue(field).tree()});
      return Condition(kind == TermKind::Blank ? empty : store::expr::unary(ExprOp::Not, empty), *m_codec);
    }
  }
  store::throwError(store::ErrorCode::Invalid, "unknown term kind");
}

std::string UserCondition::text() const { return m_condition ? store::renderSource(*m_condition) : std::string(); }

std::string UserCondition::shown() const {
  std::string out;
  if (m_condition) showJoined(m_grammar, *m_condition->tree(), out);
  return out;
}

AppendResult UserCondition::append(Joiner joiner, std::string_view field, TermKind kind, std::string_view value) {
  std::string_view v = trimTermValue(value);
  if (v.empty() || (isDateTerm(kind) && store::isEmptyDate(v))) return AppendResult::EmptyValue;
  if (isDateTerm(kind) && !store::isValidDate(v)) return AppendResult::InvalidDate;
  appendTerm(joiner, m_grammar.term(field, kind, v));
  return AppendResult::Appended;
}

void UserCondition::appendTerm(Joiner joiner, const store::Condition& t) {
  if (!m_condition) {
    m_condition = t;
    return;
  }
  const Condition& c = *m_condition;
  if (joiner == Joiner::Or) {
    m_condition = c || t;
  } else if (c.tree()->op == ExprOp::Or) {
    // " AND t" after "x OR y" binds to y alone.
    Condition left(c.tree()->args[0], c.codec());
    Condition right(c.tree()->args[1], c.codec());
    m_condition = left || (right && t);
  } else {
    m_condition = c && t;
  }
}

// Replaces the condition only after a full read; a refused text leaves the old one in force. A
// blank text is accepted and clears it.
bool UserCondition::readBack(std::string_view text) {
  auto read = readUserCondition(m_grammar, text);
  if (!read) return false;
  m_condition = read->m_condition;
  return true;
}

std::optional<UserCondition> readUserCondition(const TermGrammar& grammar, std::string_view text) {
  UserCondition result(grammar);
  // Blank text is a valid, empty condition, which callers can tell from nullopt.
  if (trimTermValue(text).empty()) return result;
  try {
    store::Expression parsed = store::parse(text, grammar.codec());
    auto c = rebuild(grammar, parsed.root());
    // The text parsed, but some part of it is not a term the grammar offers.
    if (!c) return std::nullopt;
    result.m_condition = std::move(c);
  } catch (const store::Error&) {
    return std::nullopt;  // syntax, depth or a character the code page cannot hold
  }
  return result;
}

}  // namespace zentavo::core
