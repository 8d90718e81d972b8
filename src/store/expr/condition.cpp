/*
 * Builds condition trees out of field names and user values, joins them with AND, OR and NOT, and
 * hands them on as source text or as an Expression. Each builder method checks or encodes its
 * input, wraps it in nodes from the expr factories and passes the tree to make(), which attaches
 * the builder's codec. Field names go through fieldNode(), the one place where they are split and
 * checked.
 */
#include "store/expr/condition.h"

#include <cmath>

#include "store/codepage.h"
#include "store/date_text.h"
#include "store/expr/text_ops.h"

namespace zentavo::store {

// The source is rendered anew on each call, so an Expression made here carries the generated text
// and not anything the user typed as a whole.
Expression Condition::expression() const { return Expression(m_tree, renderSource(*this), *m_codec); }

// The result keeps the codec of a alone, so both sides must have been built with the same one;
// texts encoded by another would be decoded wrongly when rendered. As an overloaded operator it
// does not short-circuit: both sides are built before the call.
Condition operator&&(const Condition& a, const Condition& b) {
  return Condition(expr::binary(ExprOp::And, a.tree(), b.tree()), a.codec());
}

Condition operator||(const Condition& a, const Condition& b) {
  return Condition(expr::binary(ExprOp::Or, a.tree(), b.tree()), a.codec());
}

Condition operator!(const Condition& a) { return Condition(expr::unary(ExprOp::Not, a.tree()), a.codec()); }

std::string renderSource(const Condition& c) { return renderSource(*c.tree(), c.codec()); }

namespace {

ExprOp exprOp(CompareOp op) {
  switch (op) {
    case CompareOp::Equal: return ExprOp::Equal;
    case CompareOp::NotEqual: return ExprOp::NotEqual;
    case CompareOp::Less: return ExprOp::Less;
    case CompareOp::Greater: return ExprOp::Greater;
    case CompareOp::LessEqual: return ExprOp::LessEqual;
    case CompareOp::GreaterEqual: return ExprOp::GreaterEqual;
  }
  // Reached only by a value outside the enumerators.
  return ExprOp::Equal;
}

}  // namespace

ExprPtr ConditionBuilder::fieldNode(std::string_view field) const {
  std::string_view alias, name = field;
  // The arrow is looked for before the point: "cust->name" splits at 4 into "cust" and "name", the
  // latter from index 6.
  if (auto arrow = field.find("->"); arrow != std::string_view::npos) {
    alias = field.substr(0, arrow);
    name = field.substr(arrow + 2);
  } else if (auto dot = field.find('.'); dot != std::string_view::npos) {
    alias = field.substr(0, dot);
    name = field.substr(dot + 1);
  }
  // The size test catches a separator with nothing before it: ".ymd" has 4 bytes, its name 3, and
  // the alias is empty. "a.b.c" fails because "b.c" is not a plain name.
  if (!expr::isPlainName(name) || (!alias.empty() && !expr::isPlainName(alias)) ||
      (field.size() != name.size() && alias.empty()))
    throwError(ErrorCode::Invalid, "\"" + std::string(field) + "\" is not a field name");
  return expr::field(std::string(alias), std::string(name));
}

ExprPtr ConditionBuilder::textNode(std::string_view utf8) const {
  return expr::literal(Value::text(m_codec.encode(utf8, "condition text")));
}

Condition ConditionBuilder::contains(std::string_view field, std::string_view userText) const {
  // The needle is the left operand of $, the reverse of the comparisons below.
  return make(expr::binary(ExprOp::Contains, textNode(userText), fieldNode(field)));
}

Condition ConditionBuilder::containsIgnoringCase(std::string_view field, std::string_view userText) const {
  std::string scratch;
  std::string bytes = m_codec.encode(userText, "condition text");
  // The typed text is raised once here, after encoding, while the field is raised by UPPER()
  // inside the tree.
  std::string upper(expr_detail::changeCase(bytes, true, m_codec, scratch));
  ExprPtr upperField = expr::call(ExprFunc::Upper, {fieldNode(field)});
  return make(expr::binary(ExprOp::Contains, expr::literal(Value::text(std::move(upper))), upperField));
}

Condition ConditionBuilder::startsWith(std::string_view field, std::string_view userText) const {
  // Gives the same tree as compareText() with CompareOp::Equal; an exact match needs codeEquals().
  return make(expr::binary(ExprOp::Equal, fieldNode(field), textNode(userText)));
}

Condition ConditionBuilder::codeEquals(std::string_view field, std::string_view code) const {
  std::string bytes = m_codec.encode(code, "condition code");
  std::string trimmed(expr_detail::trimRight(bytes));
  ExprPtr trimmedField = expr::call(ExprFunc::Rtrim, {fieldNode(field)});
  return make(expr::binary(ExprOp::ExactEqual, trimmedField, expr::literal(Value::text(std::move(trimmed)))));
}

Condition ConditionBuilder::dateAtOrAfter(std::string_view field, std::string_view date) const {
  if (!isValidDate(date)) throwError(ErrorCode::Invalid, "\"" + std::string(date) + "\" is not a date yyyy.mm.dd");
  // Year, month and day run from largest to smallest unit at fixed width, so text order is date
  // order: "2026.01.09" sorts before "2026.01.10".
  return make(expr::binary(ExprOp::GreaterEqual, fieldNode(field), textNode(date)));
}

Condition ConditionBuilder::dateAtOrBefore(std::string_view field, std::string_view date) const {
  if (!isValidDate(date)) throwError(ErrorCode::Invalid, "\"" + std::string(date) + "\" is not a date yyyy.mm.dd");
  return make(expr::binary(ExprOp::LessEqual, fieldNode(field), textNode(date)));
}

Condition ConditionBuilder::compare(std::string_view field, CompareOp op, double number) const {
  // Infinity and NaN have no literal form, and render() would throw on them later.
  if (!std::isfinite(number)) throwError(ErrorCode::Invalid, "a condition needs a finite number");
  return make(expr::binary(exprOp(op), fieldNode(field), expr::literal(Value::number(number))));
}

Condition ConditionBuilder::compareText(std::string_view field, CompareOp op, std::string_view userText) const {
  return make(expr::binary(exprOp(op), fieldNode(field), textNode(userText)));
}

Condition ConditionBuilder::isTrue(std::string_view field) const { return make(fieldNode(field)); }

}  // namespace zentavo::store
