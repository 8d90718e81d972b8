// Conditions composed from what the user typed or picked: expression trees in
// which the user's text is only ever a literal node, never expression source.
//
//   ConditionBuilder b(Codec::cp949());
//   Condition c = b.contains("pname", userText) && b.dateAtOrAfter("ymd", "2026.01.01");
//   std::string shown = renderSource(c);     // for the condition box
//   BoundExpression f = bindCondition(c.expression(), scope);
//
// renderSource() gives text that parses back to a tree equal to c.tree()
// (sameTree), whatever quotes, brackets or operators the user's text holds; texts
// are encoded to the code page when the condition is built (throwing Encoding for
// what it cannot hold) and decoded to UTF-8 when rendered.
//
// Field names are "name" or "alias.name" (also "alias->name"); a name that is not
// a plain field name is refused with Invalid, as is a date that is not yyyy.mm.dd.
#pragma once

#include <string>
#include <string_view>

#include "store/expr/expression.h"

namespace zentavo::store {

class Codec;

class Condition {
 public:
  Condition(ExprPtr tree, const Codec& codec) : m_tree(std::move(tree)), m_codec(&codec) {}

  const ExprPtr& tree() const { return m_tree; }
  const Codec& codec() const { return *m_codec; }
  // The condition as a parsed expression (its source is renderSource()).
  Expression expression() const;

  friend Condition operator&&(const Condition& a, const Condition& b);
  friend Condition operator||(const Condition& a, const Condition& b);
  friend Condition operator!(const Condition& a);

 private:
  ExprPtr m_tree;
  const Codec* m_codec;
};

std::string renderSource(const Condition& c);

enum class CompareOp { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };

class ConditionBuilder {
 public:
  explicit ConditionBuilder(const Codec& codec) : m_codec(codec) {}

  // "text" $ field: the text occurs in the field.
  Condition contains(std::string_view field, std::string_view userText) const;
  // "TEXT" $ UPPER(field): the same with ASCII letters of either case.
  Condition containsIgnoringCase(std::string_view field, std::string_view userText) const;
  // field = "text": the field starts with the text (the xBase prefix comparison).
  Condition startsWith(std::string_view field, std::string_view userText) const;
  // RTRIM(field) == "code": the field holds exactly this code (trailing blanks of
  // either side do not count).
  Condition codeEquals(std::string_view field, std::string_view code) const;
  // field >= "yyyy.mm.dd" and field <= "yyyy.mm.dd", for date fields kept as text.
  Condition dateAtOrAfter(std::string_view field, std::string_view date) const;
  Condition dateAtOrBefore(std::string_view field, std::string_view date) const;
  // field <op> number; the number must be finite.
  Condition compare(std::string_view field, CompareOp op, double number) const;
  // field <op> "text" with the xBase text comparison.
  Condition compareText(std::string_view field, CompareOp op, std::string_view userText) const;
  // A logical field.
  Condition isTrue(std::string_view field) const;

 private:
  ExprPtr fieldNode(std::string_view field) const;
  ExprPtr textNode(std::string_view utf8) const;
  Condition make(ExprPtr tree) const { return Condition(std::move(tree), m_codec); }

  const Codec& m_codec;
};

}  // namespace zentavo::store
