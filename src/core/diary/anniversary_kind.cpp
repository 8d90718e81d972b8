/*
 * Turns the two code fields of a row into a calendar kind and a repetition. The two filter terms
 * make the same above-zero tests inside a condition tree, so the look of a row and the lists that
 * include it agree.
 */
#include "core/diary/anniversary_kind.h"

#include "store/number_text.h"

namespace zentavo::core {

namespace {

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

bool canonicalCode(std::string_view code) { return blank(code) || code == "1" || code == "2"; }

store::Condition valAbove(const store::Codec& codec, const char* field, double n) {
  using namespace store::expr;
  return store::Condition(binary(store::ExprOp::Greater, call(store::ExprFunc::Val, {store::expr::field("", field)}),
                                 literal(store::Value::number(n))),
                          codec);
}

}  // namespace

AnniversaryKind anniversaryKind(std::string_view id1, std::string_view id2) {
  AnniversaryKind kind;
  // The lunar test reads a number but the leap test compares the text. A code "3" is therefore
  // Lunar, not LeapMonth, and canonical turns false because "3" is not a code the editor writes.
  if (store::leadingNumber(id1) > 0) kind.calendar = id1 == "2" ? CalendarKind::LeapMonth : CalendarKind::Lunar;
  const double repetition = store::leadingNumber(id2);
  kind.repetition = repetition > 1 ? Repetition::Monthly : repetition > 0 ? Repetition::Yearly : Repetition::Once;
  kind.canonical = canonicalCode(id1) && canonicalCode(id2);
  return kind;
}

store::Condition lunarTerm(const store::Codec& codec) { return valAbove(codec, "id1", 0); }

store::Condition repeatingTerm(const store::Codec& codec) { return valAbove(codec, "id2", 0); }

}  // namespace zentavo::core
