// The calendar kind and repetition of anniversaries, and the list filter terms
// that must read the codes the same way.
#include "core/diary/anniversary_kind.h"

#include <gtest/gtest.h>

#include "core/program_dir.h"

namespace zentavo::core {
namespace {

// Checks two readings of the same anniversary codes against each other. One table of code pairs
// feeds both tests: the first passes the pairs straight to anniversaryKind, and the second stores
// them as mdiary rows and compares what the filter terms let through with the kind computed for
// each pair. Table position and record number tie the two together.
struct KindCase {
  const char* id1;
  const char* id2;
  CalendarKind calendar;
  Repetition repetition;
  // True when both codes are ones the editor writes. One odd code is enough to make it false, as
  // with "x" and "1".
  bool canonical;
};

const KindCase kKinds[] = {
    {" ", " ", CalendarKind::Solar, Repetition::Once, true},
    {"", "", CalendarKind::Solar, Repetition::Once, true},
    {"1", "1", CalendarKind::Lunar, Repetition::Yearly, true},
    {"2", "2", CalendarKind::LeapMonth, Repetition::Monthly, true},
    {" ", "2", CalendarKind::Solar, Repetition::Monthly, true},
    // Codes the editor never writes: the lists read them as numbers.
    {"3", "3", CalendarKind::Lunar, Repetition::Monthly, false},
    {"0", "0", CalendarKind::Solar, Repetition::Once, false},
    {"x", "1", CalendarKind::Solar, Repetition::Yearly, false},
    {"-", "-", CalendarKind::Solar, Repetition::Once, false},
};

TEST(AnniversaryKind, ReadsTheCodesAsNumbersAndMarksTheOnesTheEditorWrites) {
  for (const KindCase& c : kKinds) {
    const AnniversaryKind kind = anniversaryKind(c.id1, c.id2);
    EXPECT_EQ(kind.calendar, c.calendar) << '"' << c.id1 << '"';
    EXPECT_EQ(kind.repetition, c.repetition) << '"' << c.id2 << '"';
    EXPECT_EQ(kind.canonical, c.canonical) << '"' << c.id1 << c.id2 << '"';
  }
}

TEST(AnniversaryKind, FilterTermsAgreeWithTheKindOfEveryRow) {
  test::ProgramDir dir;
  std::vector<std::vector<std::pair<std::string, std::string>>> rows;
  // The rows are written in table order, so entry i becomes record i + 1.
  for (const KindCase& c : kKinds) rows.push_back({{"ymd", "2024.01.01"}, {"id1", c.id1}, {"id2", c.id2}});
  dir.makeTable("mdiary", rows);
  store::Workspace ws;
  store::Cursor& diary = ws.use(schemaTable("mdiary").path(dir.path()), "mdiary");
  auto shown = [&](const store::Condition& term) {
    // Starts with every row hidden and marks the ones the filtered walk reaches, turning the
    // record number back into an index.
    std::vector<bool> out(std::size(kKinds), false);
    diary.setFilter(*term.tree());
    for (diary.goTop(); !diary.eof(); diary.skip()) out[diary.recno() - 1] = true;
    return out;
  };
  const std::vector<bool> lunar = shown(lunarTerm(diary.dbf().codec()));
  const std::vector<bool> repeating = shown(repeatingTerm(diary.dbf().codec()));
  // The negated term is run as a filter of its own, so a code such as "x" or "-" cannot drop out
  // of both lists.
  const std::vector<bool> solar = shown(!lunarTerm(diary.dbf().codec()));
  for (std::size_t i = 0; i < std::size(kKinds); ++i) {
    const AnniversaryKind kind = anniversaryKind(kKinds[i].id1, kKinds[i].id2);
    EXPECT_EQ(lunar[i], kind.lunar()) << i;
    EXPECT_EQ(solar[i], !kind.lunar()) << i;
    EXPECT_EQ(repeating[i], kind.repeating()) << i;
  }
}

}  // namespace
}  // namespace zentavo::core
