// The pictures a quantity, a unit price and an amount are shown with: the
// user's display formats (or the "320" formats while none is chosen), zero
// shown as blanks.
#pragma once

#include <string>

#include "core/shell/session.h"

namespace zentavo::core {

enum class NumberKind { Quantity, UnitPrice, Amount };

inline std::string shownPicture(const DisplayFormats& f, NumberKind kind) {
  switch (kind) {
    case NumberKind::Quantity: return "@Z " + f.quantity.value_or("9,999,999.999");
    case NumberKind::UnitPrice: return "@Z " + f.unitPrice.value_or("999,999,999.99");
    case NumberKind::Amount: return "@Z " + f.amount.value_or("999,999,999,999");
  }
  return {};
}

}  // namespace zentavo::core
