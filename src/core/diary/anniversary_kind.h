// The calendar kind `id1` and the repetition `id2` of an anniversary (`memorial`)
// and of its occurrences (`mdiary`), read in one place.
//
// `id1`: blank solar, "1" lunar in an ordinary month, "2" lunar in a leap month.
// `id2`: blank once, "1" every year, "2" every month. The lists read the codes as
// numbers, as VAL() reads them: above 0 in `id1` is lunar and "2" a leap month,
// above 0 in `id2` repeats and above 1 is monthly. The expansion takes only the
// codes the editor writes, so a row with any other code is shown but never
// expanded.
#pragma once

#include <string_view>

#include "store/expr/condition.h"

namespace zentavo::core {

enum class CalendarKind { Solar, Lunar, LeapMonth };
enum class Repetition { Once, Yearly, Monthly };

struct AnniversaryKind {
  CalendarKind calendar = CalendarKind::Solar;
  Repetition repetition = Repetition::Once;
  // Both codes are blank, "1" or "2".
  bool canonical = true;

  bool lunar() const { return calendar != CalendarKind::Solar; }
  bool repeating() const { return repetition != Repetition::Once; }
  friend bool operator==(const AnniversaryKind&, const AnniversaryKind&) = default;
};

AnniversaryKind anniversaryKind(std::string_view id1, std::string_view id2);

// Filter terms over a cursor with the fields `id1` and `id2` that read the
// codes as anniversaryKind() does: VAL(id1) > 0 and VAL(id2) > 0.
store::Condition lunarTerm(const store::Codec& codec);
store::Condition repeatingTerm(const store::Codec& codec);

}  // namespace zentavo::core
