// Localized texts: the catalogue and the lookup rules of changedefine.
#include "core/shell/texts.h"

#include <gtest/gtest.h>

#include <set>

#include "store/error.h"

namespace zentavo::core {
namespace {

TEST(BuiltinTexts, CatalogueOfTheShell) {
  const BuiltinText* update = builtinText("update", "mess1");
  ASSERT_NE(update, nullptr);
  EXPECT_EQ(update->english, "This programe is recommended to Update.\nNow,Try to Update?");
  EXPECT_EQ(update->korean, "프로그램을 업그레이드하시길 권장합니다.\n지금 업그레이드 할까요?");
  const BuiltinText* shutdown = builtinText("shutdown", "mess1");
  ASSERT_NE(shutdown, nullptr);
  EXPECT_EQ(shutdown->english, "This programe will be shutdown.");
  EXPECT_EQ(shutdown->korean, "프로그램을 종료합니다.");
  EXPECT_EQ(builtinText("common", "weekday1")->korean, "일");
  EXPECT_EQ(builtinText("common", "weekday7")->english, "Sat");
  EXPECT_EQ(builtinText("reindex", "label3-caption0")->english, "Reindexing ");
  EXPECT_EQ(builtinText("grouping", "form-caption")->english, "Gruping Selection");
  EXPECT_EQ(builtinText("config", "dialmodem")->korean, "다이알모뎀");
  EXPECT_EQ(builtinText("update", "mess2"), nullptr);
  EXPECT_EQ(builtinTexts().size(), 19u);

  // Every text fits the fields of ldefine and the keys are unique.
  std::set<std::pair<std::string_view, std::string_view>> keys;
  for (const BuiltinText& t : builtinTexts()) {
    EXPECT_TRUE(keys.insert({t.screen, t.keyword}).second) << t.screen << "/" << t.keyword;
    EXPECT_LE(t.screen.size(), 20u);
    EXPECT_LE(t.keyword.size(), 20u);
    EXPECT_EQ(rightTrimmed(fieldText(t.english, kDefineWidth)), rightTrimmed(t.english));
    EXPECT_EQ(rightTrimmed(fieldText(t.korean, kDefineWidth)), rightTrimmed(t.korean));
  }
}

TEST(Changedefine, WithoutTheTableGivesTheBuiltInEnglish) {
  EXPECT_EQ(changedefine(nullptr, "shutdown", "mess1", "Bye  ", "안녕", "local"), "Bye");
}

TEST(Changedefine, MissingTextIsAddedOnceAndFoundTheSecondTime) {
  MemoryDefineTable table;
  const BuiltinText& t = *builtinText("shutdown", "mess1");
  EXPECT_EQ(changedefine(&table, t, "local"), "프로그램을 종료합니다.");
  ASSERT_EQ(table.rows().size(), 1u);
  EXPECT_EQ(table.rows()[0].screen, "shutdown            ");
  EXPECT_EQ(table.rows()[0].english.size(), 150u);
  EXPECT_EQ(changedefine(&table, t, "english"), "This programe will be shutdown.");
  EXPECT_EQ(changedefine(&table, "shutdown", "mess1", "other", "다른", "local"), "프로그램을 종료합니다.");
  EXPECT_EQ(table.rows().size(), 1u);
}

TEST(Changedefine, BlankVersionsFallBackToEnglishThenToTheBuiltIn) {
  MemoryDefineTable table;
  table.append({"s", "a", "Table English", ""});
  table.append({"s", "b", "", ""});
  table.append({"s", "c", "", "표"});
  EXPECT_EQ(changedefine(&table, "s", "a", "Built", "내장", "local"), "Table English");
  EXPECT_EQ(changedefine(&table, "s", "b", "Built", "내장", "local"), "Built");
  EXPECT_EQ(changedefine(&table, "s", "b", "Built", "내장", "english"), "Built");
  EXPECT_EQ(changedefine(&table, "s", "c", "Built", "내장", "english"), "Built");
  EXPECT_EQ(changedefine(&table, "s", "c", "Built", "내장", "local"), "표");
  EXPECT_EQ(table.rows().size(), 3u);
}

TEST(Changedefine, FindsLikeAPrefixSeekOnScreenAndKeyword) {
  MemoryDefineTable table;
  table.append({"common", "weekday12", "second", ""});
  table.append({"common", "weekday10", "first", ""});
  table.append({"commonx", "weekday1", "other screen", ""});
  // "weekday1" is missing: the seek lands on the first key that begins with it.
  EXPECT_EQ(changedefine(&table, "common", "weekday1", "Sun", "일", "english"), "first");
  // The screen is compared over its whole 20 characters.
  EXPECT_EQ(changedefine(&table, "comm", "weekday1", "Sun", "일", "english"), "Sun");
  EXPECT_EQ(table.rows().size(), 4u);
  // Case matters, as it does in the index.
  EXPECT_EQ(changedefine(&table, "COMMON", "weekday10", "x", "", "english"), "x");
}

TEST(Changedefine, LongTextsAreStoredCutToTheField) {
  MemoryDefineTable table;
  std::string longKorean;
  for (int i = 0; i < 80; ++i) longKorean += "가";  // 160 bytes in code page 949
  std::string shown = changedefine(&table, "s", "k", "e", longKorean, "local");
  EXPECT_EQ(shown.size(), 75u * 3);  // 75 syllables of 3 UTF-8 bytes fill 150 bytes
  EXPECT_THROW(changedefine(&table, "s", "emoji", "😀", "", "english"), store::Error);
}

TEST(Language, FromTheLanguageRecord) {
  EXPECT_EQ(clanguageFor(std::nullopt), "english");
  EXPECT_EQ(clanguageFor("english             "), "english");
  EXPECT_EQ(clanguageFor("local               "), "local");
  EXPECT_EQ(clanguageFor("                    "), "local");
  EXPECT_EQ(clanguageFor("English"), "local");
}

}  // namespace
}  // namespace zentavo::core
