// Level names, initials and paths of the template library, counted in code page
// 949 bytes.
#include "core/templates/template_names.h"

#include <gtest/gtest.h>

#include "core/templates/template_library.h"
#include "core/templates/template_steps.h"
#include "store/error.h"

namespace zentavo::core {
namespace {

// Checks the text helpers for template level names and step numbers against small tables of typed
// and expected values. Byte limits are counted in code page 949, where a Hangul character takes
// two bytes and an ASCII one takes one, although the literals here are UTF-8. initialsOf and
// fitName shorten text, levelNameProblem judges it, and the path and step helpers convert between
// stored and split forms.
TEST(TemplateNames, InitialsTakeTwoBytesOfEachLevelWithoutSplittingACharacter) {
  struct Case {
    Levels levels;
    const char* initials;
  };
  const Case cases[] = {
      {{"건설", "상가", "주상", ""}, "건상주"},
      {{"Type7_", "", "", ""}, "Ty"},
      {{"건설", "", "", ""}, "건"},
      {{"A건설", "B", "", ""}, "AB"},  // the lead byte of 건 would be cut: left out
      {{"영농", "Item8_", "옥수수", "x"}, "영It옥x"},
  };
  for (const Case& c : cases) EXPECT_EQ(initialsOf(c.levels), c.initials) << pathOf(c.levels);
}

TEST(TemplateNames, NamesAreCutToTenBytesAtACharacterBoundary) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      {"  건설  ", "건설"},
      {"가나다라마바", "가나다라마"},  // 12 bytes
      {"abcdefghijk", "abcdefghij"},
      {"abcdefghi가", "abcdefghi"},  // 가 would take bytes 10 and 11
      {"abcdefgh가", "abcdefgh가"},
  };
  for (const Case& c : cases) EXPECT_EQ(fitName(c.typed), c.stored) << c.typed;
  // The text before the emoji is only six bytes, so length is not the cause: a character the code
  // page lacks throws instead of being cut away.
  EXPECT_THROW(fitName("smile \xF0\x9F\x98\x80"), store::Error);
}

TEST(TemplateNames, LevelNamesWithASlashOrACharacterTheCodePageLacksAreRefused) {
  EXPECT_FALSE(levelNameProblem("건설"));
  EXPECT_FALSE(levelNameProblem(""));
  EXPECT_TRUE(levelNameProblem("건설/상가"));
  EXPECT_TRUE(levelNameProblem("\xE0\xB8\x81"));  // Thai ko kai
}

TEST(TemplateNames, PathsJoinTheNonBlankLevelsAndSplitBack) {
  Levels levels{"건설", "상가", "주상", ""};
  EXPECT_EQ(pathOf(levels), "건설/상가/주상");
  EXPECT_EQ(levelsOf("건설/상가/주상"), levels);
  EXPECT_EQ(levelOf(levels), 3);
  // Four levels are the maximum, so the fifth part, e, is dropped.
  EXPECT_EQ(levelsOf("a/b/c/d/e"), (Levels{"a", "b", "c", "d"}));
  EXPECT_EQ(levelsOf(""), Levels{});
}

TEST(TemplateNames, StepNumbersAreTwoRightAlignedCharacters) {
  EXPECT_EQ(stepNumber(5), " 5");
  EXPECT_EQ(stepNumber(99), "99");
  EXPECT_EQ(stepNumberValue("5 "), 5);
  EXPECT_EQ(stepNumberValue(" 12"), 12);
  EXPECT_FALSE(stepNumberValue("x"));
  EXPECT_FALSE(stepNumberValue("  "));
  // Both end days count and the argument order does not matter: 4 - (-2) + 1 = 7.
  EXPECT_EQ(stepDuration(-2, 4), 7);
  EXPECT_EQ(stepDuration(4, -2), 7);
}

}  // namespace
}  // namespace zentavo::core
