// The 물때 names by lunar day under both reckonings, and their stored width.
#include "calendar/tide_phase.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "store/codepage.h"

namespace zentavo::calendar {
namespace {

// South8 runs one day ahead of West7: its name for a day is the West7 name of the next day,
// wrapping after 15. Day 1 is 일곱물 in the first list and 여덟물 in the second.
TEST(TidePhase, NamesOfEveryLunarDay) {
  // Lunar days 1..15; days 16..30 repeat them.
  const char* west[] = {"일곱물", "여덟물", "아홉물", "열물", "열한물", "열두물", "열세물", "조금",
                        "무시",   "한물",   "두물",   "세물", "네물",   "다섯물", "여섯물"};
  const char* south[] = {"여덟물", "아홉물", "열물", "열한물", "열두물", "열세물", "조금", "무시",
                         "한물",   "두물",   "세물", "네물",   "다섯물", "여섯물", "일곱물"};
  for (int day = 1; day <= 30; ++day) {
    // Taking 1 off before the remainder keeps day 15 on index 14 and brings day 16 back to 0.
    const std::size_t i = static_cast<std::size_t>((day - 1) % 15);
    EXPECT_EQ(tidePhaseName(day, TideConvention::West7), west[i]) << day;
    EXPECT_EQ(tidePhaseName(day, TideConvention::South8), south[i]) << day;
  }
  // The numbers wrap after 14, so 무시 is 0 and 한물 follows as 1.
  EXPECT_EQ(tidePhaseNumber(8, TideConvention::West7), 14);  // 조금
  EXPECT_EQ(tidePhaseNumber(9, TideConvention::West7), 0);   // 무시
}

TEST(TidePhase, NamesFitTheSixByteField) {
  for (int day = 1; day <= 30; ++day) {
    for (auto c : {TideConvention::West7, TideConvention::South8}) {
      // A Hangul syllable takes two bytes in CP949, so three-syllable names such as 열한물 fill the
      // field exactly.
      EXPECT_LE(store::Codec::cp949().encode(tidePhaseName(day, c)).size(), 6u) << day;
    }
  }
}

TEST(TidePhase, RejectsDaysOutsideTheMonth) {
  EXPECT_THROW(tidePhaseName(0, TideConvention::West7), std::out_of_range);
  EXPECT_THROW(tidePhaseName(31, TideConvention::South8), std::out_of_range);
}

}  // namespace
}  // namespace zentavo::calendar
