/*
 * Builds, parses and prints expression trees. parse() runs a Parser that reads one token ahead and
 * descends from OR to primaries, creating nodes through the expr factories, which end in finish(),
 * where depth is set and limited. renderSource() walks a tree the other way and adds parentheses
 * where the parser would otherwise group differently. Parser and renderer depend on each other:
 * the precedence levels, the literal forms and the folding done in unary() and binary() must stay
 * in step for rendered text to parse back to the same tree.
 */
#include "store/expr/expression.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "store/codepage.h"

namespace zentavo::store {

// Position 0 means that no place is known and leaves the suffix out; positions from the parser
// start at 1.
ExprError::ExprError(const std::string& message, std::size_t position)
    : Error(ErrorCode::BadExpression, position > 0 ? message + " at position " + std::to_string(position) : message),
      m_position(position) {}

namespace {

// One row per function: its full name in capitals and the range of argument counts the parser
// accepts.
struct FuncInfo {
  ExprFunc func;
  const char* name;
  int minArgs;
  int maxArgs;
};

// The array size must equal the number of rows. A larger size would leave rows with a null name,
// which findFunc() would then compare against.
constexpr std::array<FuncInfo, 22> kFuncs = {{
    {ExprFunc::Left, "LEFT", 2, 2},       {ExprFunc::Right, "RIGHT", 2, 2},   {ExprFunc::Substr, "SUBSTR", 2, 3},
    {ExprFunc::Upper, "UPPER", 1, 1},     {ExprFunc::Lower, "LOWER", 1, 1},   {ExprFunc::Alltrim, "ALLTRIM", 1, 1},
    {ExprFunc::Trim, "TRIM", 1, 1},       {ExprFunc::Rtrim, "RTRIM", 1, 1},   {ExprFunc::Ltrim, "LTRIM", 1, 1},
    {ExprFunc::Padr, "PADR", 2, 3},       {ExprFunc::Padl, "PADL", 2, 3},     {ExprFunc::Len, "LEN", 1, 1},
    {ExprFunc::At, "AT", 2, 3},           {ExprFunc::Str, "STR", 1, 3},       {ExprFunc::Val, "VAL", 1, 1},
    {ExprFunc::Empty, "EMPTY", 1, 1},     {ExprFunc::Iif, "IIF", 3, 3},       {ExprFunc::Deleted, "DELETED", 0, 1},
    {ExprFunc::Recno, "RECNO", 0, 1},     {ExprFunc::Dtos, "DTOS", 1, 1},     {ExprFunc::Dtoc, "DTOC", 1, 1},
    {ExprFunc::Ctod, "CTOD", 1, 1},
}};

const FuncInfo* funcInfo(ExprFunc f) {
  for (const auto& info : kFuncs)
    if (info.func == f) return &info;
  return nullptr;
}

// Exact name first; otherwise a unique function whose name starts with the
// given four letters or more.
const FuncInfo* findFunc(std::string_view upperName) {
  for (const auto& info : kFuncs)
    if (upperName == info.name) return &info;
  // Shorter names must match exactly, so "SUB" is unknown while "SUBS" finds SUBSTR.
  if (upperName.size() < 4) return nullptr;
  const FuncInfo* found = nullptr;
  for (const auto& info : kFuncs) {
    if (std::string_view(info.name).substr(0, upperName.size()) == upperName) {
      // A second match makes the abbreviation ambiguous, and it is treated as unknown. No two
      // names in the table share their first four letters, so this matters when a row is added.
      if (found) return nullptr;
      found = &info;
    }
  }
  return found;
}

// Changes ASCII letters only and does not depend on the locale; bytes of multi-byte characters
// pass through unchanged.
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperName(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upperAscii(c);
  return out;
}

bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Expects capitals, so callers pass the name through upperName() first.
bool isKeyword(std::string_view upper) { return upper == "AND" || upper == "OR" || upper == "NOT"; }

// A node without arguments has depth 1, and any other is one deeper than its deepest argument.
int depthOf(const std::vector<ExprPtr>& args) {
  int d = 0;
  for (const auto& a : args) d = std::max(d, a->depth);
  return d + 1;
}

// The factories that create nodes end here, so depth is right and bounded in whatever they return.
// This also limits long chains such as a + b + c, which the parser builds in a loop without
// nesting: each further operator puts the earlier tree one level down. Recursive walks like
// render() and sameTree() rely on that bound.
ExprPtr finish(ExprNode&& n) {
  n.depth = depthOf(n.args);
  if (n.depth > kMaxExprDepth) throw ExprError("the expression is nested too deeply", n.position);
  return std::make_shared<const ExprNode>(std::move(n));
}

bool isNumberLiteral(const ExprNode& n) { return n.op == ExprOp::Literal && n.literal.kind() == ValueKind::Number; }
bool isTextLiteral(const ExprNode& n) { return n.op == ExprOp::Literal && n.literal.kind() == ValueKind::Text; }

}  // namespace

const char* exprFuncName(ExprFunc f) {
  const FuncInfo* info = funcInfo(f);
  return info ? info->name : "?";
}

namespace expr {

// AND, OR and NOT are refused in any case, since the lexer would read them as operators and a
// rendered field of that name would not parse back.
bool isPlainName(std::string_view name) {
  if (name.empty() || !isNameStart(name[0])) return false;
  for (char c : name)
    if (!isNameChar(c)) return false;
  return !isKeyword(upperName(name));
}

ExprPtr literal(Value v, std::size_t position) {
  ExprNode n;
  n.op = ExprOp::Literal;
  n.literal = std::move(v);
  n.position = position;
  return finish(std::move(n));
}

// Names are stored in capitals, so "pname" and "PNAME" give equal trees. The name is not checked
// here; render() and ConditionBuilder::fieldNode() do that.
ExprPtr field(std::string alias, std::string name, std::size_t position) {
  ExprNode n;
  n.op = ExprOp::Field;
  n.alias = upperName(alias);
  n.name = upperName(name);
  n.position = position;
  return finish(std::move(n));
}

ExprPtr unary(ExprOp op, ExprPtr operand, std::size_t position) {
  // A sign before a number is folded into the literal. The renderer prints the literal -5 as "-5",
  // which parses as a minus and a 5; without folding it would come back as a Negate node.
  if ((op == ExprOp::Negate || op == ExprOp::Plus) && isNumberLiteral(*operand)) {
    double v = operand->literal.number();
    return literal(Value::number(op == ExprOp::Negate ? -v : v), position);
  }
  ExprNode n;
  n.op = op;
  n.args.push_back(std::move(operand));
  n.position = position;
  return finish(std::move(n));
}

ExprPtr binary(ExprOp op, ExprPtr left, ExprPtr right, std::size_t position) {
  // Two text literals joined by + become one literal. renderText() splits a text that holds all
  // three closing delimiters into such a sum, and this step joins it again. Only direct operands
  // fold: in x + "a" + "b" the left side of the second + is a sum, so nothing is merged.
  if (op == ExprOp::Add && isTextLiteral(*left) && isTextLiteral(*right))
    return literal(Value::text(left->literal.text() + right->literal.text()), left->position);
  ExprNode n;
  n.op = op;
  n.args.push_back(std::move(left));
  n.args.push_back(std::move(right));
  n.position = position;
  return finish(std::move(n));
}

// The argument count is not checked here; the parser checks it against kFuncs before calling.
ExprPtr call(ExprFunc f, std::vector<ExprPtr> args, std::size_t position) {
  ExprNode n;
  n.op = ExprOp::Call;
  n.func = f;
  n.args = std::move(args);
  n.position = position;
  return finish(std::move(n));
}

}  // namespace expr

// Compares shape and content but neither positions nor depth, so a tree built in code can equal
// one parsed from text. Argument order counts: a = b and b = a differ.
bool sameTree(const ExprNode& a, const ExprNode& b) {
  if (a.op != b.op || a.func != b.func || a.args.size() != b.args.size()) return false;
  if (a.op == ExprOp::Literal && !(a.literal == b.literal)) return false;
  if (a.op == ExprOp::Field && (a.alias != b.alias || a.name != b.name)) return false;
  for (std::size_t i = 0; i < a.args.size(); ++i)
    if (!sameTree(*a.args[i], *b.args[i])) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Lexer and parser

namespace {

// Different spellings share a kind, so the parser never sees which was used: "#", "!=" and "<>"
// are all NotEqual, and "!", "NOT" and ".NOT." are all Not.
enum class Tok {
  End, Number, Text, Logical, Name, LParen, RParen, Comma,
  Plus, Minus, Star, Slash, Equal, ExactEqual, NotEqual, Less, Greater, LessEqual, GreaterEqual, Dollar,
  And, Or, Not,
};

// The views point into the source given to the Parser, so a token may be copied freely but must
// not outlive that source.
struct Token {
  Tok kind = Tok::End;
  std::size_t offset = 0;      // byte offset in the source
  std::string_view text;       // Text: the literal's content; Name: the field or function name
  std::string_view alias;      // Name: the alias before . or ->
  double number = 0;
  bool logical = false;
};

// Recursive descent with one token of lookahead: m_tok is the token under examination and m_next
// the byte offset where the next scan starts. Each parse method expects m_tok on its first token
// and leaves it on the first one it does not use.
class Parser {
 public:
  Parser(std::string_view src, const Codec& codec) : m_src(src), m_codec(codec) {
    // Character positions of byte offsets, for messages and node positions.
    m_charAt.resize(src.size() + 1);
    std::size_t chars = 0;
    for (std::size_t i = 0; i < src.size(); ++i) {
      // Bytes of the form 10xxxxxx continue a UTF-8 character and do not raise the count. For a
      // three-byte character followed by "=1", bytes 0 to 2 map to 1, "=" to 2 and "1" to 3.
      if ((static_cast<unsigned char>(src[i]) & 0xC0) != 0x80) ++chars;
      m_charAt[i] = std::max<std::size_t>(chars, 1);
    }
    // One entry past the last byte, so that an error at the end of the source has a position too.
    m_charAt[src.size()] = chars + 1;
    // Loads the first token. It must come after the table is filled, because a lexer error here
    // already looks up its position.
    advance();
  }

  ExprPtr parseAll() {
    ExprPtr e = parseOr();
    // A complete expression must use up the source: in "a b" the tree for a is finished, and b is
    // then reported as unexpected.
    if (m_tok.kind != Tok::End) fail(m_tok.kind == Tok::RParen ? "unbalanced ')'" : "unexpected " + describe(m_tok));
    return e;
  }

 private:
  std::size_t pos(std::size_t offset) const { return m_charAt[std::min(offset, m_src.size())]; }

  [[noreturn]] void failAt(const std::string& msg, std::size_t offset) const { throw ExprError(msg, pos(offset)); }
  [[noreturn]] void fail(const std::string& msg) const { failAt(msg, m_tok.offset); }

  std::string describe(const Token& t) const { return t.kind == Tok::End ? "end of expression" : quoteAt(t.offset); }

  // The character at a byte offset, in quotes.
  std::string quoteAt(std::size_t offset) const {
    // Takes the continuation bytes along, so a message never quotes half a character.
    std::size_t end = std::min(m_src.size(), offset + 1);
    while (end < m_src.size() && (static_cast<unsigned char>(m_src[end]) & 0xC0) == 0x80) ++end;
    std::string out(1, '\'');
    out.append(m_src.substr(offset, end - offset));
    out += '\'';
    return out;
  }

  bool at(std::size_t i, char c) const { return i < m_src.size() && m_src[i] == c; }

  // Matches ".WORD." (case-insensitive) at i; returns the word's length or 0.
  std::size_t dottedWord(std::size_t i, std::string_view word) const {
    if (!at(i, '.')) return 0;
    // The closing point must lie inside the source as well, which also keeps the loop below within
    // bounds.
    if (i + 1 + word.size() >= m_src.size()) return 0;
    for (std::size_t k = 0; k < word.size(); ++k)
      if (upperAscii(m_src[i + 1 + k]) != word[k]) return 0;
    // The length includes both points, so ".AND." gives 5 and the caller can skip the whole
    // operator with it.
    return m_src[i + 1 + word.size()] == '.' ? word.size() + 2 : 0;
  }

  std::size_t dottedOperator(std::size_t i) const {
    for (std::string_view w : {"AND", "OR", "NOT"})
      if (std::size_t n = dottedWord(i, w)) return n;
    return 0;
  }

  // Skips blanks and reads one token into m_tok. At the end of the source it yields End, and does
  // so again if called again.
  void advance() {
    std::size_t i = m_next;
    while (i < m_src.size() && (m_src[i] == ' ' || m_src[i] == '\t' || m_src[i] == '\r' || m_src[i] == '\n')) ++i;
    Token t;
    t.offset = i;
    if (i >= m_src.size()) {
      t.kind = Tok::End;
      m_tok = t;
      m_next = i;
      return;
    }
    char c = m_src[i];
    // Sets the kind and moves m_next past the token; operators need nothing more.
    auto single = [&](Tok k, std::size_t len) {
      t.kind = k;
      m_next = i + len;
    };
    switch (c) {
      case '(': single(Tok::LParen, 1); break;
      case ')': single(Tok::RParen, 1); break;
      case ',': single(Tok::Comma, 1); break;
      case '+': single(Tok::Plus, 1); break;
      case '-': single(Tok::Minus, 1); break;
      case '*': single(Tok::Star, 1); break;
      case '/': single(Tok::Slash, 1); break;
      case '$': single(Tok::Dollar, 1); break;
      case '#': single(Tok::NotEqual, 1); break;
      // Two-character operators are tried before the single "=", otherwise "==" would be read as
      // two Equal tokens.
      case '=':
        // FoxPro also reads "=>" and "=<" as ">=" and "<=" (seen in FOR clauses of real indexes).
        if (at(i + 1, '=')) single(Tok::ExactEqual, 2);
        else if (at(i + 1, '>')) single(Tok::GreaterEqual, 2);
        else if (at(i + 1, '<')) single(Tok::LessEqual, 2);
        else single(Tok::Equal, 1);
        break;
      case '!': at(i + 1, '=') ? single(Tok::NotEqual, 2) : single(Tok::Not, 1); break;
      case '<':
        if (at(i + 1, '>')) single(Tok::NotEqual, 2);
        else if (at(i + 1, '=')) single(Tok::LessEqual, 2);
        else single(Tok::Less, 1);
        break;
      case '>': at(i + 1, '=') ? single(Tok::GreaterEqual, 2) : single(Tok::Greater, 1); break;
      case '"':
      case '\'':
      case '[': {
        // There is no escape inside a literal: it runs to the first closing delimiter. An opening
        // bracket within [..] is ordinary text.
        char close = c == '[' ? ']' : c;
        std::size_t end = m_src.find(close, i + 1);
        if (end == std::string_view::npos) failAt("unterminated text literal", i);
        t.kind = Tok::Text;
        t.text = m_src.substr(i + 1, end - i - 1);
        m_next = end + 1;
        break;
      }
      case '.': {
        // A digit after the point makes it a number such as .5, so this is tested before the
        // dotted words.
        if (i + 1 < m_src.size() && isDigit(m_src[i + 1])) {
          lexNumber(t, i);
          break;
        }
        if (std::size_t n = dottedWord(i, "AND")) { single(Tok::And, n); break; }
        if (std::size_t n = dottedWord(i, "OR")) { single(Tok::Or, n); break; }
        if (std::size_t n = dottedWord(i, "NOT")) { single(Tok::Not, n); break; }
        // A logical has exactly one letter between its points, so ".N." is false while ".NOT." was
        // already taken as an operator above.
        if (i + 2 < m_src.size() && m_src[i + 2] == '.') {
          char l = upperAscii(m_src[i + 1]);
          if (l == 'T' || l == 'Y' || l == 'F' || l == 'N') {
            t.kind = Tok::Logical;
            t.logical = l == 'T' || l == 'Y';
            m_next = i + 3;
            break;
          }
        }
        // failAt() does not return, so control never runs on into the default case.
        failAt("unexpected '.'", i);
      }
      default:
        if (isDigit(c)) {
          lexNumber(t, i);
        } else if (isNameStart(c)) {
          lexName(t, i);
        } else {
          failAt("unexpected " + quoteAt(i), i);
        }
    }
    m_tok = t;
  }

  void lexNumber(Token& t, std::size_t i) {
    std::size_t j = i;
    while (j < m_src.size() && isDigit(m_src[j])) ++j;
    // A point belongs to the number unless it starts .AND. and the like.
    if (at(j, '.') && !dottedOperator(j)) {
      ++j;
      while (j < m_src.size() && isDigit(m_src[j])) ++j;
    }
    std::string digits(m_src.substr(i, j - i));
    // Both short forms are completed before conversion: ".5" becomes "0.5" and "5." becomes "5".
    if (digits[0] == '.') digits.insert(digits.begin(), '0');
    if (digits.back() == '.') digits.pop_back();
    double v = 0;
    // The fixed format takes no exponent, and the conversion must use up all the digits.
    auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v, std::chars_format::fixed);
    if (res.ec != std::errc() || res.ptr != digits.data() + digits.size() || !std::isfinite(v))
      failAt("number out of range", i);
    // A letter directly after a number is an error, so "1e5" is refused at the e instead of being
    // split into a number and a name.
    if (j < m_src.size() && isNameStart(m_src[j])) failAt("unexpected " + std::string(1, m_src[j]) + " after a number", j);
    t.kind = Tok::Number;
    t.number = v;
    m_next = j;
  }

  std::size_t nameEnd(std::size_t i) const {
    while (i < m_src.size() && isNameChar(m_src[i])) ++i;
    return i;
  }

  // Reads an operator word, a field or function name, or an alias with its field. Whether a name
  // is a function is left to parsePrimary(), which looks for "(" after it.
  void lexName(Token& t, std::size_t i) {
    std::size_t j = nameEnd(i);
    std::string_view first = m_src.substr(i, j - i);
    std::string up = upperName(first);
    if (up == "AND" || up == "OR" || up == "NOT") {
      t.kind = up == "AND" ? Tok::And : up == "OR" ? Tok::Or : Tok::Not;
      m_next = j;
      return;
    }
    t.kind = Tok::Name;
    t.text = first;
    // alias.field or alias->field; a dotted operator after a name is the operator.
    std::size_t sep = 0;
    // In "a.AND.b" the point starts an operator, so a stays a plain name; in "a.b" it becomes the
    // alias. No blanks are allowed around the separator.
    if (at(j, '.') && !dottedOperator(j) && j + 1 < m_src.size() && isNameStart(m_src[j + 1])) sep = 1;
    else if (at(j, '-') && at(j + 1, '>')) sep = 2;
    if (sep) {
      std::size_t k = j + sep;
      if (k >= m_src.size() || !isNameStart(m_src[k])) failAt("expected a field name after the alias", k);
      std::size_t e = nameEnd(k);
      t.alias = first;
      t.text = m_src.substr(k, e - k);
      // The keyword test is repeated for the second part, because the one above saw only the
      // alias.
      if (isKeyword(upperName(t.text))) failAt("expected a field name after the alias", k);
      j = e;
    }
    m_next = j;
  }

  // Maps a token to its comparison operator; the empty result is what ends the loop in
  // parseComparison().
  static std::optional<ExprOp> comparison(Tok k) {
    switch (k) {
      case Tok::Equal: return ExprOp::Equal;
      case Tok::ExactEqual: return ExprOp::ExactEqual;
      case Tok::NotEqual: return ExprOp::NotEqual;
      case Tok::Less: return ExprOp::Less;
      case Tok::Greater: return ExprOp::Greater;
      case Tok::LessEqual: return ExprOp::LessEqual;
      case Tok::GreaterEqual: return ExprOp::GreaterEqual;
      case Tok::Dollar: return ExprOp::Contains;
      default: return std::nullopt;
    }
  }

  // The lowest precedence level. Each level asks the next tighter one for its operands, so "a OR b
  // AND NOT c = 1" becomes a OR (b AND (NOT (c = 1))).
  ExprPtr parseOr() {
    ExprPtr left = parseAnd();
    while (m_tok.kind == Tok::Or) {
      std::size_t p = pos(m_tok.offset);
      advance();
      // The tree so far becomes the left operand, which makes equal operators group from the left.
      // The renderer counts on this when it omits parentheses.
      left = expr::binary(ExprOp::Or, left, parseAnd(), p);
    }
    return left;
  }

  ExprPtr parseAnd() {
    ExprPtr left = parseNot();
    while (m_tok.kind == Tok::And) {
      std::size_t p = pos(m_tok.offset);
      advance();
      left = expr::binary(ExprOp::And, left, parseNot(), p);
    }
    return left;
  }

  // NOT binds looser than comparisons, so "NOT a = b" negates the comparison. It recurses into
  // itself to accept "NOT NOT a".
  ExprPtr parseNot() {
    if (m_tok.kind == Tok::Not) {
      std::size_t p = pos(m_tok.offset);
      advance();
      Nesting guard(*this, p);
      return expr::unary(ExprOp::Not, parseNot(), p);
    }
    return parseComparison();
  }

  ExprPtr parseComparison() {
    ExprPtr left = parseAdditive();
    // Comparisons chain from the left like the other operators: "a = b = c" means (a = b) = c.
    while (auto op = comparison(m_tok.kind)) {
      std::size_t p = pos(m_tok.offset);
      advance();
      left = expr::binary(*op, left, parseAdditive(), p);
    }
    return left;
  }

  ExprPtr parseAdditive() {
    ExprPtr left = parseMultiplicative();
    while (m_tok.kind == Tok::Plus || m_tok.kind == Tok::Minus) {
      ExprOp op = m_tok.kind == Tok::Plus ? ExprOp::Add : ExprOp::Subtract;
      std::size_t p = pos(m_tok.offset);
      advance();
      left = expr::binary(op, left, parseMultiplicative(), p);
    }
    return left;
  }

  ExprPtr parseMultiplicative() {
    ExprPtr left = parseUnary();
    while (m_tok.kind == Tok::Star || m_tok.kind == Tok::Slash) {
      ExprOp op = m_tok.kind == Tok::Star ? ExprOp::Multiply : ExprOp::Divide;
      std::size_t p = pos(m_tok.offset);
      advance();
      left = expr::binary(op, left, parseUnary(), p);
    }
    return left;
  }

  // A sign binds tighter than * and /, so "-a * b" multiplies the negated a. Signs may be stacked,
  // each adding one level of nesting.
  ExprPtr parseUnary() {
    if (m_tok.kind == Tok::Minus || m_tok.kind == Tok::Plus) {
      ExprOp op = m_tok.kind == Tok::Minus ? ExprOp::Negate : ExprOp::Plus;
      std::size_t p = pos(m_tok.offset);
      advance();
      Nesting guard(*this, p);
      return expr::unary(op, parseUnary(), p);
    }
    return parsePrimary();
  }

  ExprPtr parsePrimary() {
    // A copy is needed because advance() overwrites m_tok while the value and offset are still
    // used.
    Token t = m_tok;
    std::size_t p = pos(t.offset);
    switch (t.kind) {
      case Tok::Number:
        advance();
        return expr::literal(Value::number(t.number), p);
      case Tok::Logical:
        advance();
        return expr::literal(Value::logical(t.logical), p);
      case Tok::Text: {
        // The source is UTF-8 but literals are kept in code page bytes; the text passed along lets
        // an encoding error name the literal's position.
        std::string bytes = m_codec.encode(t.text, "text literal at position " + std::to_string(p));
        advance();
        return expr::literal(Value::text(std::move(bytes)), p);
      }
      case Tok::LParen: {
        // Parentheses leave no node behind. They only restart at the lowest level, so "(a)" and
        // "a" give the same tree.
        advance();
        Nesting guard(*this, p);
        ExprPtr e = parseOr();
        if (m_tok.kind != Tok::RParen) fail("expected ')' to close the '(' at position " + std::to_string(p));
        advance();
        return e;
      }
      case Tok::Name: {
        advance();
        // Without "(" even a function's name is a field, so a column may be called LEFT.
        if (m_tok.kind != Tok::LParen) return expr::field(std::string(t.alias), std::string(t.text), p);
        if (!t.alias.empty()) failAt("a function cannot take an alias", t.offset);
        const FuncInfo* info = findFunc(upperName(t.text));
        if (!info) failAt("unknown function " + upperName(t.text), t.offset);
        advance();
        Nesting guard(*this, p);
        std::vector<ExprPtr> args;
        // An empty list is accepted here for calls such as RECNO(); the count check below refuses
        // it for functions that need arguments. After a comma another argument must follow, so
        // "LEFT(a,)" fails on the ")".
        if (m_tok.kind != Tok::RParen) {
          while (true) {
            args.push_back(parseOr());
            if (m_tok.kind == Tok::Comma) {
              advance();
              continue;
            }
            break;
          }
        }
        if (m_tok.kind != Tok::RParen) fail("expected ',' or ')' in the call of " + std::string(info->name));
        int n = static_cast<int>(args.size());
        // SUBSTR(a) reports "SUBSTR takes 2 to 3 arguments, not 1", at the position of the
        // function name.
        if (n < info->minArgs || n > info->maxArgs) {
          std::string want = info->minArgs == info->maxArgs ? std::to_string(info->minArgs)
                                                            : std::to_string(info->minArgs) + " to " + std::to_string(info->maxArgs);
          failAt(std::string(info->name) + " takes " + want + " argument" + (info->maxArgs == 1 ? "" : "s") + ", not " +
                     std::to_string(n),
                 t.offset);
        }
        advance();
        return expr::call(info->func, std::move(args), p);
      }
      case Tok::End:
        fail("the expression ends too soon");
      default:
        fail("unexpected " + describe(t));
    }
  }

  // Bounds the recursion of the parser itself, before any node is built.
  struct Nesting {
    // Counts the levels open at the moment, not the total: the destructor lowers the count when a
    // level is left, so many parentheses side by side are no problem. finish() could not stop the
    // descent, as it runs only on the way back up.
    Nesting(Parser& p, std::size_t position) : m_p(p) {
      if (++m_p.m_nesting > kMaxExprDepth) throw ExprError("the expression is nested too deeply", position);
    }
    ~Nesting() { --m_p.m_nesting; }
    Parser& m_p;
  };

  std::string_view m_src;
  const Codec& m_codec;
  std::vector<std::size_t> m_charAt;
  std::size_t m_next = 0;
  Token m_tok;
  int m_nesting = 0;
};

}  // namespace

// The tree owns copies of its names and texts, and the source is copied into the Expression, so
// the caller's buffer is needed only during the call.
Expression parse(std::string_view source, const Codec& codec) {
  Parser p(source, codec);
  ExprPtr root = p.parseAll();
  return Expression(std::move(root), std::string(source), codec);
}

// ---------------------------------------------------------------------------
// Renderer

namespace {

// Precedence from loosest to tightest, in the same order as the parser's methods from parseOr() to
// parsePrimary(). A change in one has to be made in the other.
enum Level { kOr = 1, kAnd, kNot, kCompare, kAdd, kMul, kUnary, kPrimary };

Level levelOf(const ExprNode& n) {
  switch (n.op) {
    case ExprOp::Or: return kOr;
    case ExprOp::And: return kAnd;
    case ExprOp::Not: return kNot;
    case ExprOp::Equal: case ExprOp::ExactEqual: case ExprOp::NotEqual: case ExprOp::Less: case ExprOp::Greater:
    case ExprOp::LessEqual: case ExprOp::GreaterEqual: case ExprOp::Contains:
      return kCompare;
    case ExprOp::Add: case ExprOp::Subtract: return kAdd;
    case ExprOp::Multiply: case ExprOp::Divide: return kMul;
    case ExprOp::Negate: case ExprOp::Plus: return kUnary;
    case ExprOp::Literal:
      // A negative number starts with its sign, which binds as a unary operator.
      if (n.literal.kind() == ValueKind::Number && std::signbit(n.literal.number())) return kUnary;
      return kPrimary;
    case ExprOp::Field: case ExprOp::Call: return kPrimary;
  }
  return kPrimary;
}

// The blanks around the words are required: without them "a OR b" would run together into one
// name. Unary operators are written by render() itself and do not come here.
const char* opText(ExprOp op) {
  switch (op) {
    case ExprOp::Or: return " OR ";
    case ExprOp::And: return " AND ";
    case ExprOp::Equal: return " = ";
    case ExprOp::ExactEqual: return " == ";
    case ExprOp::NotEqual: return " <> ";
    case ExprOp::Less: return " < ";
    case ExprOp::Greater: return " > ";
    case ExprOp::LessEqual: return " <= ";
    case ExprOp::GreaterEqual: return " >= ";
    case ExprOp::Contains: return " $ ";
    case ExprOp::Add: return " + ";
    case ExprOp::Subtract: return " - ";
    case ExprOp::Multiply: return " * ";
    case ExprOp::Divide: return " / ";
    default: return " ? ";
  }
}

// Prefers double quotes, then single quotes, then brackets, taking the first whose closing
// character is not in the text. An empty text becomes "".
void renderText(std::string_view utf8, std::string& out) {
  auto delimited = [&](std::string_view piece) {
    if (piece.find('"') == std::string_view::npos) out.append("\"").append(piece).append("\"");
    else if (piece.find('\'') == std::string_view::npos) out.append("'").append(piece).append("'");
    else out.append("[").append(piece).append("]");
  };
  bool hasAll = utf8.find('"') != std::string_view::npos && utf8.find('\'') != std::string_view::npos &&
                utf8.find(']') != std::string_view::npos;
  if (!hasAll) {
    delimited(utf8);
    return;
  }
  // Pieces that each lack at least one of the three closing characters; a cut
  // always falls before an ASCII delimiter, so never inside a character.
  out += '(';
  std::size_t start = 0;
  bool first = true;
  while (start < utf8.size()) {
    bool dq = false, sq = false, br = false;
    std::size_t i = start;
    for (; i < utf8.size(); ++i) {
      char c = utf8[i];
      bool ndq = dq || c == '"', nsq = sq || c == '\'', nbr = br || c == ']';
      // Stops before the character that would complete the set. For a"b'c]d the first piece is
      // a"b'c, written in brackets, and the second is ]d, written in double quotes. A piece takes
      // in at least two characters before it can stop, so the outer loop always moves on.
      if (ndq && nsq && nbr) break;
      dq = ndq, sq = nsq, br = nbr;
    }
    if (!first) out += " + ";
    first = false;
    delimited(utf8.substr(start, i - start));
    start = i;
  }
  out += ')';
}

void render(const ExprNode& n, const Codec& codec, std::string& out);

void renderOperand(const ExprNode& n, bool paren, const Codec& codec, std::string& out) {
  if (paren) out += '(';
  render(n, codec, out);
  if (paren) out += ')';
}

void render(const ExprNode& n, const Codec& codec, std::string& out) {
  switch (n.op) {
    case ExprOp::Literal:
      switch (n.literal.kind()) {
        case ValueKind::Text:
          // Decoded first, so the search for delimiters runs over UTF-8, where an ASCII byte is
          // never part of a longer character.
          renderText(codec.decode(n.literal.text()), out);
          return;
        case ValueKind::Number: {
          double v = n.literal.number();
          if (!std::isfinite(v)) throwError(ErrorCode::Invalid, "a number that is not finite has no expression source");
          // Fixed notation is used because the lexer reads no exponents, and the shortest digits
          // that read back as the same double are written. The longest results come from tiny
          // values, with a little over 320 characters, so the buffer has room.
          char buf[400];
          auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
          out.append(buf, res.ptr);
          return;
        }
        case ValueKind::Logical:
          out += n.literal.logical() ? ".T." : ".F.";
          return;
        case ValueKind::Date:
        case ValueKind::Null:
          throwError(ErrorCode::Invalid, std::string("a ") + valueKindName(n.literal.kind()) +
                                             " literal has no expression source; use CTOD() for dates");
      }
      return;
    case ExprOp::Field:
      // Checked again because expr::field() accepts any string, and a name holding blanks or
      // operators would otherwise turn into different source.
      if (!expr::isPlainName(n.name) || (!n.alias.empty() && !expr::isPlainName(n.alias)))
        throwError(ErrorCode::Invalid, "\"" + n.alias + (n.alias.empty() ? "" : ".") + n.name + "\" is not a usable field name");
      if (!n.alias.empty()) out.append(n.alias).append(".");
      out += n.name;
      return;
    case ExprOp::Negate:
    case ExprOp::Plus:
      out += n.op == ExprOp::Negate ? '-' : '+';
      // "--x" would still parse, but a blank keeps it readable.
      if (levelOf(*n.args[0]) == kUnary) out += ' ';
      renderOperand(*n.args[0], levelOf(*n.args[0]) < kUnary, codec, out);
      return;
    case ExprOp::Not:
      out += "NOT ";
      // Only AND and OR under a NOT need parentheses; "NOT a = b" already covers the whole
      // comparison.
      renderOperand(*n.args[0], levelOf(*n.args[0]) < kNot, codec, out);
      return;
    case ExprOp::Call:
      out += exprFuncName(n.func);
      out += '(';
      for (std::size_t i = 0; i < n.args.size(); ++i) {
        if (i) out += ", ";
        // Arguments need no parentheses, as the parser reads each one from the lowest level.
        render(*n.args[i], codec, out);
      }
      out += ')';
      return;
    default: {
      Level level = levelOf(n);
      // The left operand gets parentheses only if it binds looser, the right one also at equal
      // level. So (a - b) - c prints as "a - b - c", while a - (b - c) keeps its parentheses;
      // without them it would parse as the first tree.
      renderOperand(*n.args[0], levelOf(*n.args[0]) < level, codec, out);
      out += opText(n.op);
      renderOperand(*n.args[1], levelOf(*n.args[1]) <= level, codec, out);
      return;
    }
  }
}

}  // namespace

std::string renderSource(const ExprNode& tree, const Codec& codec) {
  std::string out;
  render(tree, codec, out);
  return out;
}

}  // namespace zentavo::store
