// Binding a parsed expression to cursors, and evaluating it per row.
//
// The expression engine is parsed once (parse() in expression.h), bound once and
// evaluated per row:
//
//   Expression e = parse("ymd+pname", Codec::cp949());
//   BoundExpression key = bind(e, scope);    // resolves fields, checks types
//   key.kind(); key.width(); key.keyLength(); // static result type and key size
//   key.evaluateKey(row, buffer);             // per row, no allocation once warm
//   filter.test(row);                          // per row, for FOR and SET FILTER
//
// The caller (the cursor layer) implements two interfaces:
// - ExprScope at bind time: resolveField(alias, name) gives the FieldRef of a field
//   (alias "" is the default cursor; names arrive in upper case), and
//   resolveCursor(alias) the slot of a cursor for DELETED()/RECNO() (alias "" is
//   the default cursor, DELETED("twpjt") names another);
// - ExprRow at evaluation time: field(ref) gives the stored bytes of a field of the
//   cursor's current row (memo fields: the memo's text bytes; V and Q fields: the
//   used part; null = true when the field's null bit is set; at EOF blank bytes),
//   deleted(slot) and recno(slot) the row's deletion mark and record number. The
//   bytes must stay valid until the evaluation call returns.
//
// Values follow value.h: text is stored bytes in the table's code page, compared
// byte by byte (machine order). Semantics, where xBase leaves a choice:
// - "=" on texts is the prefix comparison of SET EXACT OFF: the left side equals
//   the right as far as the right side reaches, so x = "" is always true; "<", ">",
//   "<=", ">=" compare the same way (the left side cut to the right side's length);
//   "<>", "#", "!=" are the negation of "=". "==" is exact: same bytes, same
//   length, trailing blanks included, as Visual FoxPro documents.
// - text "-" concatenates and moves the left side's trailing blanks to the end;
//   "$" is true when the left text occurs in the right (an empty left side never
//   does, as AT("", x) is 0).
// - byte semantics: LEFT, RIGHT, SUBSTR, PADR, PADL, LEN count bytes. A cut that
//   would leave half of a double-byte character puts a blank in its place, so the
//   width is kept and the result is valid text. UPPER and LOWER change only ASCII
//   letters and never a trail byte. AT and "$" only match at character starts.
//   The blanks trimmed by TRIM, RTRIM, LTRIM, ALLTRIM are 0x20 only.
// - SUBSTR below position 1 starts at 1; lengths below 0 count as 0, and
//   lengths and concatenations are capped at kMaxTextLength bytes.
//   STR(n [, len [, dec]]) rounds half away from zero, drops decimals that do not
//   fit and gives asterisks when the integer part does not. VAL reads the number
//   at the start of a text (0 when there is none). CTOD reads yyyy.mm.dd
//   (anything else gives the empty date), DTOC writes it, DTOS gives yyyymmdd (8
//   blanks for the empty date). Date +/- number is a date, date - date a number;
//   the empty date stays empty (and an empty date minus a date gives 0); DTOS and
//   DTOC show a day outside the years 1 to 9999 as the empty date.
// - null field values propagate through operators and functions; comparisons with
//   null give null; AND/OR follow three-valued logic; EMPTY(null) is false;
//   test() takes null as false. Division by zero gives an infinite number (STR
//   shows asterisks); evaluation never throws.
//
// A bound expression keeps scratch buffers, so one bound expression is evaluated
// by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/dbf_types.h"
#include "store/expr/expression.h"
#include "store/expr/value.h"

namespace zentavo::store {

class Codec;

// A resolved field: which cursor, which field, and its description.
struct FieldRef {
  int cursor = 0;  // the slot the scope gave the cursor (any number the caller likes)
  int index = 0;   // the field's position in its table
  Field field;     // type, length, decimals, offset, null bit
};

struct FieldBytes {
  std::string_view bytes;
  bool null = false;
};

class ExprScope {
 public:
  virtual ~ExprScope() = default;
  virtual std::optional<FieldRef> resolveField(std::string_view alias, std::string_view name) const = 0;
  virtual std::optional<int> resolveCursor(std::string_view alias) const = 0;
};

class ExprRow {
 public:
  virtual ~ExprRow() = default;
  virtual FieldBytes field(const FieldRef& ref) const = 0;
  virtual bool deleted(int cursor) const = 0;
  virtual RecNo recno(int cursor) const = 0;
};

inline constexpr int kMaxTextLength = 65535;

class BoundExpression {
 public:
  BoundExpression(BoundExpression&&) noexcept;
  BoundExpression& operator=(BoundExpression&&) noexcept;
  ~BoundExpression();

  const Expression& expression() const { return m_expr; }

  // Static result type. width(): for Text the most bytes a result can have, or -1
  // when there is no bound (a memo field); 0 for other kinds. fixedWidth(): every
  // result has exactly width() bytes (fields, LEFT(x,7), STR(n,5), PADR(x,n),
  // concatenations of those; not TRIM(x)).
  ValueKind kind() const;
  int width() const;
  bool fixedWidth() const;

  // Bytes of this expression's index key: the width for Text (-1 when unbounded),
  // 4 when the expression is one I field, 8 for other numbers and dates, 1 for
  // logicals.
  int keyLength() const;
  // The field when the whole expression is one field reference.
  std::optional<FieldRef> singleField() const;
  // The fields whose stored bytes, end to end, are always this expression's
  // value: a character field that cannot be null, or a concatenation of such
  // fields. Empty for anything else.
  std::vector<FieldRef> plainTextFields() const;
  // The fields the expression reads, each once.
  std::vector<FieldRef> fields() const;
  // The cursor slots the expression reads (fields, DELETED(), RECNO()), sorted.
  const std::vector<int>& cursors() const { return m_cursors; }

  Value evaluate(const ExprRow& row) const;
  // The key of the row's value in keyLength() bytes (text: padded or cut, never
  // splitting a double-byte character). out keeps its capacity between calls.
  void evaluateKey(const ExprRow& row, std::string& out) const;
  // For conditions: the logical result, null counting as false. Throws
  // BadExpression when the expression is not logical.
  bool test(const ExprRow& row) const;

  struct Node;  // the bound tree, private to the engine

 private:
  friend BoundExpression bind(const Expression&, const ExprScope&);
  BoundExpression(Expression expr, std::unique_ptr<Node> root, std::vector<int> cursors);

  // A conjunct of the condition that the stored bytes of one character field
  // decide: RTRIM(f) == "code" (the field holds the code and blanks) and
  // NOT RTRIM(f) == "" (the field is not blank). test() checks these first, so
  // a row they reject costs one field read instead of the whole evaluation.
  struct RawCheck {
    FieldRef ref;
    bool notBlank = false;  // else: equals `code`, padded with blanks
    std::string code;
  };
  void collectRawChecks(const Node& node);

  Expression m_expr;
  std::unique_ptr<Node> m_root;
  std::vector<int> m_cursors;
  std::vector<RawCheck> m_rawChecks;
};

// Resolves the fields and checks the types of an expression. Throws ExprError
// (BadExpression, with the position) for an unknown field or cursor, an operator
// or function applied to the wrong kind of value, and IIF branches of different
// kinds.
BoundExpression bind(const Expression& expr, const ExprScope& scope);

// Binds and checks that the result is logical, for FOR clauses and filters.
BoundExpression bindCondition(const Expression& expr, const ExprScope& scope);

}  // namespace zentavo::store
