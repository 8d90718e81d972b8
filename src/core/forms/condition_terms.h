// The conditions a user composes in the condition panels of the list and search
// windows: terms joined by AND and OR, AND binding tighter than OR. Each term is
// one of a few shapes over a field the panel offers:
//
//   Contains              "text" $ field            (case-sensitive)
//   ContainsIgnoringCase  "TEXT" $ UPPER(field)
//   DateAt                field = "yyyy.mm.dd"
//   DateAtOrAfter         field >= "yyyy.mm.dd"
//   DateAtOrBefore        field <= "yyyy.mm.dd"
//   CodeEquals            RTRIM(field) == "code"
//   MonthDayContains      "mm.dd" $ SUBSTR(field, 6, 5)   (a yyyy.mm.dd field's month and day)
//   Blank                 EMPTY(field)                   (no value taken)
//   NotBlank              NOT EMPTY(field)               (no value taken)
//
// Terms are built with store::ConditionBuilder, so the user's text is only ever a
// literal: no quote, bracket or operator in it can end the term or add another.
// The condition box shows shown(): each term with its field spelled as the panel
// offers it, the terms joined by " and " / " or "; it parses back to the same
// tree. The filter runs the tree itself (text() is its engine source). A text edited by hand in the box is parsed with the expression
// engine and accepted only when its tree consists of the offered term shapes
// joined by AND and OR; anything else (NOT, other functions, other fields,
// comparisons the panel does not offer, a date that is no date) does not read.
//
// Appending follows the text: "And" with a condition "a OR b" gives
// "a OR b AND t", which is a OR (b AND t), exactly as if " AND t" had been typed
// after the text in the box.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/expr/condition.h"

namespace zentavo::store {
class Codec;
}

namespace zentavo::core {

enum class TermKind {
  Contains,
  ContainsIgnoringCase,
  DateAt,
  DateAtOrAfter,
  DateAtOrBefore,
  CodeEquals,
  MonthDayContains,
  Blank,
  NotBlank,
};

// A date term (at, at or after, at or before): its value is a date box's date.
bool isDateTerm(TermKind kind);

// A term a panel offers: a field ("name" or "alias.name") and the kind of term.
// A contains term may search several fields joined, spelled "a+b+c": the text is
// looked for in the concatenation, "text" $ A + B + C (or UPPER(A + B + C)).
struct TermShape {
  std::string field;
  TermKind kind = TermKind::Contains;
};

class TermGrammar {
 public:
  // The codec of the table the condition filters (its literals are stored bytes).
  TermGrammar(const store::Codec& codec, std::vector<TermShape> shapes);

  const store::Codec& codec() const { return *m_codec; }
  const std::vector<TermShape>& shapes() const { return m_shapes; }
  bool allows(std::string_view field, TermKind kind) const;

  // One term, value taken as given. Throws store::Error: Invalid for a shape the
  // grammar does not offer or a date that is not yyyy.mm.dd, Encoding for text
  // the code page cannot hold.
  store::Condition term(std::string_view field, TermKind kind, std::string_view value) const;

 private:
  const store::Codec* m_codec;
  std::vector<TermShape> m_shapes;
};

enum class Joiner { And, Or };

enum class AppendResult {
  Appended,
  EmptyValue,   // nothing left after trimming (or the empty date): no term, condition unchanged
  InvalidDate,  // a date term whose value is not a date: condition unchanged
};

// The condition in force in one panel; empty means no condition.
class UserCondition;
std::optional<UserCondition> readUserCondition(const TermGrammar& grammar, std::string_view text);

class UserCondition {
 public:
  explicit UserCondition(TermGrammar grammar) : m_grammar(std::move(grammar)) {}

  const TermGrammar& grammar() const { return m_grammar; }
  bool empty() const { return !m_condition.has_value(); }
  // The condition, or nullopt when there is none.
  const std::optional<store::Condition>& condition() const { return m_condition; }
  // The tree, or null when there is none.
  store::ExprPtr tree() const { return m_condition ? m_condition->tree() : nullptr; }
  // The engine's source of the condition, "" when empty.
  std::string text() const;
  // The text of the condition box: the terms as composed, joined by " and " and
  // " or ", "" when empty. It reads back (readBack) to the same condition.
  std::string shown() const;

  // Appends a term for the trimmed value, joined with AND or OR (or as the whole
  // condition when it is empty). Throws like TermGrammar::term for a shape not
  // offered or text the code page cannot hold; the condition is then unchanged.
  AppendResult append(Joiner joiner, std::string_view field, TermKind kind, std::string_view value);
  // Appends a term built elsewhere (of this grammar's shapes, so that the box's
  // text reads back), joined as append() joins.
  void appendTerm(Joiner joiner, const store::Condition& term);
  // "Cl".
  void clear() { m_condition.reset(); }
  // Reads a hand-edited text (see readUserCondition). When it reads, it becomes
  // the condition and true is returned; otherwise nothing changes.
  bool readBack(std::string_view text);

 private:
  friend std::optional<UserCondition> readUserCondition(const TermGrammar& grammar, std::string_view text);

  TermGrammar m_grammar;
  std::optional<store::Condition> m_condition;
};

// Reads the text of a condition box in the grammar: a blank text gives the empty
// condition, a text of offered terms joined by AND/OR gives that condition, and
// anything else gives nullopt. Never throws for what the user typed.
std::optional<UserCondition> readUserCondition(const TermGrammar& grammar, std::string_view text);

// The value with leading and trailing blanks, tabs and line ends removed.
std::string_view trimTermValue(std::string_view value);

}  // namespace zentavo::core
