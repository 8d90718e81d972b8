/*
 * Checks what an input box accepts before its value is written to a stored field. A FieldInput
 * carries the caption, kind, width and decimals; refusal() answers nothing for text that fits and
 * otherwise a message naming the box, while fittingPrefix() tells how much of the typing can stay.
 * Widths count bytes in the stored code page, where a Korean syllable takes two.
 */
#include "core/forms/field_input.h"

#include <gtest/gtest.h>

#include "store/dbf_types.h"

namespace zentavo::core {
namespace {

FieldInput text(int width) { return {"기념일 명", InputKind::Text, width, 0}; }
FieldInput number(int width, int decimals) { return {"최저기온", InputKind::Number, width, decimals}; }
FieldInput date() { return {"년월일", InputKind::Date, 10, 0}; }

struct Case {
  const char* name;
  FieldInput input;
  std::string typed;
  // Empty: written as it is; otherwise a part of the refusal.
  std::string refusedWith;
};

// The case as the test log names it.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WriteRule : public ::testing::TestWithParam<Case> {};

// An empty refusedWith means the text must be accepted. Otherwise the message has to hold both the
// quoted caption and the given part.
TEST_P(WriteRule, RefusesWhatDoesNotFitAndNamesTheBox) {
  const Case& c = GetParam();
  auto why = refusal(c.input, c.typed);
  if (c.refusedWith.empty()) {
    EXPECT_FALSE(why) << *why;
    return;
  }
  ASSERT_TRUE(why);
  EXPECT_NE(why->find(core::quoted(c.input.caption)), std::string::npos) << *why;
  EXPECT_NE(why->find(c.refusedWith), std::string::npos) << *why;
}

// The sign and the point use up width. Width 5 with one decimal runs from -99.9 to 999.9, and
// width 3 without decimals from -99 to 999. "ab가나" needs 2 + 4 = 6 bytes and so misses a width of
// 5 by one.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteRule,
    ::testing::Values(Case{"AsciiAtWidth", text(5), "abcde", ""},
                      Case{"AsciiOneOver", text(5), "abcdef", "5바이트"},
                      Case{"KoreanAtWidth", text(4), "가나", ""},
                      Case{"KoreanStraddlingTheLastByte", text(5), "ab가나", "입력한 글은 6바이트"},
                      Case{"OutsideTheCodePage", text(20), "약속 😀", "\"😀\" (U+1F600)"},
                      Case{"PastedTooLong", text(10), "가나다라마바사아자차카", "10바이트(한글 5자"},
                      Case{"NumberInRange", number(5, 1), " -12.5", ""},
                      Case{"NumberBlankIsZero", number(5, 1), "", ""},
                      Case{"NumberWithLetters", number(5, 1), "12a", "숫자와 앞자리 부호"},
                      Case{"NumberTwoPoints", number(5, 1), "1.2.3", "소수점 하나"},
                      Case{"NumberSignInside", number(5, 1), "12-3", "-99.9부터 999.9까지"},
                      Case{"NumberTooWide", number(5, 1), "12345", "12345은(는) 들어가지 않습니다"},
                      Case{"NumberMoreDecimalsThanTheField", number(5, 1), "1.25", "(소수 1자리)"},
                      Case{"PointWithoutDecimals", number(3, 0), "1.5", "-99부터 999까지"},
                      Case{"DateThatExists", date(), "2024.02.29", ""},
                      Case{"EmptyDate", date(), "    .  .  ", ""},
                      Case{"DateThatDoesNotExist", date(), "2026.02.30", "2026.02.30은(는) 없는 날"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteRule, TypingStopsAtTheWidthWithoutSplittingACharacter) {
  // The result is a length in the typed string, not in stored bytes, so the Korean cases below
  // compare it with the size of the expected prefix.
  EXPECT_EQ(fittingPrefix(text(5), "abcdef"), 5u);
  // "ab가" takes 4 bytes; the next syllable would need bytes 5 and 6.
  EXPECT_EQ(fittingPrefix(text(5), "ab가나"), std::string("ab가").size());
  EXPECT_EQ(fittingPrefix(text(4), "가나다"), std::string("가나").size());
  EXPECT_EQ(storedWidth("ab가나"), 6u);
}

TEST(WriteRule, StoredFieldsGiveTheirInputKind) {
  EXPECT_EQ(FieldInput::of({"temp1", store::FieldType::Numeric, 5, 1}, "최저기온").kind, InputKind::Number);
  // The stored type is plain Character, so the last argument is what makes this a date box.
  EXPECT_EQ(FieldInput::of({"ymd", store::FieldType::Character, 10, 0}, "년월일", true).kind, InputKind::Date);
  // The 4 in a memo field is not a limit on its text, as the 300 letters below show.
  EXPECT_EQ(FieldInput::of({"note", store::FieldType::Memo, 4, 0}, "비고").kind, InputKind::Memo);
  // A memo takes any length, but not a character the code page lacks.
  EXPECT_FALSE(refusal(FieldInput::of({"note", store::FieldType::Memo, 4, 0}, "비고"), std::string(300, 'x')));
  EXPECT_TRUE(refusal(FieldInput::of({"note", store::FieldType::Memo, 4, 0}, "비고"), "😀"));
}

}  // namespace
}  // namespace zentavo::core
