// xBase expressions: the parsed tree, the parser and the renderer back to source.
//
// parse(source, codec) turns expression text (UTF-8) into an immutable tree of
// ExprNode. Text literals are encoded to the table's code page at parse time, so a
// tree holds stored bytes, as field values do. A syntax error throws ExprError
// (code BadExpression) whose position() counts characters from 1 and appears in
// the message. The tree is bound to cursors with bind() (bound_expression.h) and
// then evaluated per row.
//
// Grammar, loosest binding first: OR, AND, NOT, comparisons (= == <> # != < > <=
// >= $, left to right), + -, * /, unary - +, then primaries: literals ("..."
// '...' [...], numbers, .T. .F. .Y. .N.), field names (case-insensitive, with
// alias.field or alias->field for another cursor), function calls and
// parentheses. AND OR NOT may be written .AND. .OR. .NOT. and NOT as !. Function
// names may be shortened to four letters or more (SUBS, ALLT) as xBase allows.
//
// Two folds keep trees canonical, which the render/parse round trip relies on: a
// sign before a number literal becomes part of the literal, and text literal +
// text literal becomes one literal.
//
// renderSource(tree, codec) gives text that parses back to an equal tree: each
// text literal takes a delimiter it does not contain ("..." then '...' then
// [...]), or becomes a parenthesised concatenation of pieces when it contains all
// three; text is decoded back to UTF-8 with the codec.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/error.h"
#include "store/expr/value.h"

namespace zentavo::store {

class Codec;

// A fault in an expression, with the 1-based character position it was found at
// (0 when it has no place in the source, e.g. an expression built by code).
class ExprError : public Error {
 public:
  ExprError(const std::string& message, std::size_t position);
  std::size_t position() const { return m_position; }

 private:
  std::size_t m_position;
};

enum class ExprOp : std::uint8_t {
  Literal,
  Field,
  Negate,
  Plus,  // unary +
  Not,
  Add,
  Subtract,
  Multiply,
  Divide,
  Equal,       // =  (texts: prefix comparison)
  ExactEqual,  // ==
  NotEqual,    // <> # !=
  Less,
  Greater,
  LessEqual,
  GreaterEqual,
  Contains,  // $
  And,
  Or,
  Call,
};

enum class ExprFunc : std::uint8_t {
  None,
  Left, Right, Substr, Upper, Lower, Alltrim, Trim, Rtrim, Ltrim, Padr, Padl,
  Len, At, Str, Val, Empty, Iif, Deleted, Recno, Dtos, Dtoc, Ctod,
};

const char* exprFuncName(ExprFunc f);

struct ExprNode;
using ExprPtr = std::shared_ptr<const ExprNode>;

struct ExprNode {
  ExprOp op = ExprOp::Literal;
  ExprFunc func = ExprFunc::None;  // Call
  Value literal;                    // Literal
  std::string alias;                // Field: upper case, empty for the default cursor
  std::string name;                 // Field: upper case
  std::vector<ExprPtr> args;        // operands, or the call's arguments
  std::size_t position = 0;         // 1-based character position in the source, 0 if built
  int depth = 1;                    // levels of the tree below and including this node
};

// Structural equality: operators, functions, field names and literal values;
// positions and the spelling of the source (delimiters, .AND. or AND) do not count.
bool sameTree(const ExprNode& a, const ExprNode& b);

// Trees deeper than this are refused, so that every walk over a tree stays well
// inside the stack.
inline constexpr int kMaxExprDepth = 256;

// Node factories shared by the parser and the condition builder. They apply the
// folds described above, and throw ExprError when the tree would be too deep.
namespace expr {
ExprPtr literal(Value v, std::size_t position = 0);
ExprPtr field(std::string alias, std::string name, std::size_t position = 0);
ExprPtr unary(ExprOp op, ExprPtr operand, std::size_t position = 0);
ExprPtr binary(ExprOp op, ExprPtr left, ExprPtr right, std::size_t position = 0);
ExprPtr call(ExprFunc f, std::vector<ExprPtr> args, std::size_t position = 0);
// True for a name usable as a field or alias: a letter or _, then letters, digits,
// _; not AND, OR or NOT.
bool isPlainName(std::string_view name);
}  // namespace expr

// A parsed expression: its tree, its source and the code page of its literals.
class Expression {
 public:
  Expression(ExprPtr root, std::string source, const Codec& codec)
      : m_root(std::move(root)), m_source(std::move(source)), m_codec(&codec) {}
  const ExprNode& root() const { return *m_root; }
  const ExprPtr& tree() const { return m_root; }
  const std::string& source() const { return m_source; }
  const Codec& codec() const { return *m_codec; }

 private:
  ExprPtr m_root;
  std::string m_source;
  const Codec* m_codec;
};

// Parses UTF-8 expression text. Throws ExprError on a syntax fault, and Encoding
// when a literal holds a character the code page cannot.
Expression parse(std::string_view source, const Codec& codec);

// Source text for a tree (see above). Throws Invalid for what source cannot say:
// a number that is not finite, a date literal, a null literal, an unusable name.
std::string renderSource(const ExprNode& tree, const Codec& codec);

}  // namespace zentavo::store
