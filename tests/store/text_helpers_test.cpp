// Code pages, numbers as N fields store them, and date texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "store/codepage.h"
#include "store/date_text.h"
#include "store/error.h"
#include "store/number_text.h"

namespace zentavo::store {
namespace {

// The text is UTF-8 on the program's side and CP949 in storage, so the two lengths differ: "가나" is
// six bytes in UTF-8 but four when stored, and cp949Width counts the stored ones.
TEST(Codec, KoreanRoundTripsThroughCodePage949) {
  const Codec& c = Codec::cp949();
  std::string text = "건설 영농 제조 ABC 123";
  std::string stored = c.encode(text);
  EXPECT_EQ(stored.size(), 22u);  // six syllables of two bytes, ten ASCII bytes
  EXPECT_EQ(c.decode(stored), text);
  EXPECT_EQ(cp949Width("가나"), 4u);
}

TEST(Codec, RefusesTextTheCodePageCannotHold) {
  const Codec& c = Codec::cp949();
  // The first two are valid UTF-8 with no place in CP949; the third ends on a lead byte without
  // its continuation byte.
  for (const char* bad : {"smile \xF0\x9F\x98\x80", "\xE0\xB8\x81 thai", "broken \xC3"}) {
    try {
      // The second argument says where the text came from, and must reappear in the error's
      // message. FAIL ends the whole test at the first text accepted.
      c.encode(bad, "customer field CTNAME1");
      FAIL() << "accepted " << bad;
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::Encoding);
      EXPECT_NE(std::string(e.what()).find("CTNAME1"), std::string::npos);
    }
  }
}

// A limit that falls inside a character moves back to where that character starts: 가 fills bytes 2
// and 3 and 나 bytes 4 and 5, so a limit of 2 gives 1 and a limit of 4 gives 3. A limit past the
// end gives the full length.
TEST(Codec, CutNeverSplitsADoubleByteCharacter) {
  const Codec& c = Codec::cp949();
  std::string stored = c.encode("a가나다");  // 1 + 2 + 2 + 2 bytes
  EXPECT_EQ(c.safeCut(stored, 1), 1u);
  EXPECT_EQ(c.safeCut(stored, 2), 1u);
  EXPECT_EQ(c.safeCut(stored, 3), 3u);
  EXPECT_EQ(c.safeCut(stored, 4), 3u);
  EXPECT_EQ(c.safeCut(stored, 100), stored.size());
  EXPECT_EQ(Codec::forMark(0x03).safeCut(stored, 2), 2u);  // single-byte pages cut anywhere
}

TEST(Codec, MarksChooseTheirCodePages) {
  EXPECT_STREQ(Codec::forMark(0x79).name(), "CP949");
  EXPECT_STREQ(Codec::forMark(0x4E).name(), "CP949");
  EXPECT_STREQ(Codec::forMark(0xC9).name(), "CP1251");
  EXPECT_STREQ(Codec::forMark(0x03).name(), "CP1252");
  EXPECT_STREQ(Codec::forMark(0x00).name(), "CP437");
  EXPECT_EQ(Codec::forMark(0xC9).decode("\xCF\xF0\xE8"), "При");
}

// An empty `stored` means the number does not fit its field; otherwise it is the full field text,
// leading spaces included.
struct NumberCase {
  double value;
  int width, decimals;
  std::optional<std::string> stored;
};

// The case as the test log names it.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.value << " in N(" << c.width << "," << c.decimals << ")"; }

class NumberField : public testing::TestWithParam<NumberCase> {};

// Rounding goes by the decimal value as written: 2.675 is held in binary slightly below that, yet
// must give 2.68. A negative that rounds to zero loses its sign, and the zero before the point is
// dropped only when the width needs it, as in ".25" for width 3.
TEST_P(NumberField, IsRoundedHalfAwayFromZeroAndRightAligned) {
  const NumberCase& c = GetParam();
  EXPECT_EQ(formatNumberField(c.value, c.width, c.decimals), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberField,
    testing::Values(NumberCase{2.675, 5, 2, " 2.68"}, NumberCase{-2.5, 4, 0, "  -3"}, NumberCase{0.5, 3, 0, "  1"},
                    NumberCase{1.005, 6, 2, "  1.01"}, NumberCase{-0.004, 5, 2, " 0.00"}, NumberCase{99999, 5, 0, "99999"},
                    NumberCase{100000, 5, 0, std::nullopt}, NumberCase{1234.5, 5, 1, std::nullopt},
                    NumberCase{0.25, 3, 2, ".25"}, NumberCase{-12345678.125, 14, 2, "  -12345678.13"},
                    NumberCase{0.1 + 0.2, 11, 3, "      0.300"}, NumberCase{1e300, 20, 0, std::nullopt},
                    NumberCase{0.5, 4, 2, "0.50"}, NumberCase{-9.99, 5, 2, "-9.99"}));

// A blank field reads as zero, while text that is not a number gives no value, so callers can tell
// the two apart.
TEST(NumberText, ParsesWhatFoxProStores) {
  EXPECT_EQ(parseNumber("   12.50"), 12.5);
  EXPECT_EQ(parseNumber("  -.5"), -0.5);
  EXPECT_EQ(parseNumber("     "), 0.0);
  EXPECT_EQ(parseNumber("1,000"), std::nullopt);
  EXPECT_EQ(parseNumber("abc"), std::nullopt);
}

TEST(DateText, ValidatesAndComputes) {
  EXPECT_TRUE(isValidDate("2024.02.29"));
  EXPECT_FALSE(isValidDate("2023.02.29"));
  EXPECT_FALSE(isValidDate("1900.02.29"));  // a century year is a leap year only when divisible by 400
  EXPECT_TRUE(isValidDate("2000.02.29"));
  EXPECT_FALSE(isValidDate("2023.13.01"));
  EXPECT_FALSE(isValidDate("2023-01-01"));
  EXPECT_TRUE(isEmptyDate(kEmptyDate));
  EXPECT_TRUE(isEmptyDate("          "));
  EXPECT_FALSE(isEmptyDate("2023.01.01"));
  EXPECT_EQ(addDays("2023.12.31", 1), "2024.01.01");
  EXPECT_EQ(addDays("2024.03.01", -1), "2024.02.29");
  // An empty date stays empty whatever is added to it.
  EXPECT_EQ(addDays(kEmptyDate, 5), std::string(kEmptyDate));
  EXPECT_EQ(daysBetween("2024.01.01", "2025.01.01"), 366);
  EXPECT_EQ(weekday("2026.12.22"), 3);  // a Tuesday; Sunday is 1
  EXPECT_EQ(weekday("1900.01.01"), 2);  // a Monday
  EXPECT_EQ(julianDay({2000, 1, 1}), 2451545);
  EXPECT_EQ(fromJulianDay(2451545), (Ymd{2000, 1, 1}));
}

TEST(DateText, TextOrderIsDateOrder) {
  // Dates compare as texts, which holds only while every computed date keeps
  // its leading zeros and its points.
  std::string day = "1999.12.25";
  // 800 days cross the leap day of 2000 and two further year ends.
  for (int i = 0; i < 800; ++i) {
    std::string next = addDays(day, 1);
    ASSERT_TRUE(isValidDate(next)) << next;
    ASSERT_LT(day, next);
    day = next;
  }
  // A skipped day would still pass the order check above, but would move this last date.
  EXPECT_EQ(day, "2002.03.04");
  // Without the leading zero, year 987 would sort after 2002.
  EXPECT_EQ(formatDate({987, 6, 5}), "0987.06.05");
}

}  // namespace
}  // namespace zentavo::store
