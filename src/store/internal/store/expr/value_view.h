// The evaluator's working form of a value: like Value, but its text is a view into
// the row, a literal, or the scratch buffer of the node that made it, so that
// evaluating a row allocates nothing once the buffers have grown. Internal to the
// expression engine.
#pragma once

#include <string>
#include <string_view>

#include "store/dbf_types.h"
#include "store/expr/value.h"

namespace zentavo::store {
class Codec;
}

namespace zentavo::store::expr_detail {

struct ValueView {
  ValueKind kind = ValueKind::Null;
  bool logical = false;
  double number = 0;  // Number, or the day number of a Date (0 = empty)
  std::string_view text;

  static ValueView ofText(std::string_view t) { return {ValueKind::Text, false, 0, t}; }
  static ValueView ofNumber(double v) { return {ValueKind::Number, false, v, {}}; }
  static ValueView ofLogical(bool v) { return {ValueKind::Logical, v, 0, {}}; }
  static ValueView ofDate(double jdn) { return {ValueKind::Date, false, jdn, {}}; }
  static ValueView null() { return {}; }

  bool isNull() const { return kind == ValueKind::Null; }
  Value toValue() const;
  static ValueView of(const Value& v);
};

// fieldValue() on views: the text of C, V, Q and memo fields stays a view of bytes.
ValueView fieldView(const Field& field, std::string_view bytes);

// The index key of a value into out (see index_key.h); out keeps its capacity.
void assignKey(const ValueView& v, int keyLength, const Codec* codec, std::string& out);

}  // namespace zentavo::store::expr_detail
