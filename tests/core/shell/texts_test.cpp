// Localized texts: the catalogue, and changedefine over a real `ldefine`.
#include "core/shell/texts.h"

#include <gtest/gtest.h>

#include <set>

#include "core/program_dir.h"
#include "core/shell/config_tables.h"
#include "store/codepage.h"
#include "store/error.h"

namespace zentavo::core {
namespace {

TEST(BuiltinTexts, KeysAreUniqueAndEveryTextFitsTheTable) {
  std::set<std::pair<std::string_view, std::string_view>> keys;
  for (const BuiltinText& t : builtinTexts()) {
    EXPECT_TRUE(keys.insert({t.screen, t.keyword}).second) << t.screen << "/" << t.keyword;
    EXPECT_LE(store::cp949Width(t.screen), static_cast<std::size_t>(kScreenWidth)) << t.screen;
    EXPECT_LE(store::cp949Width(t.keyword), static_cast<std::size_t>(kScreenWidth)) << t.keyword;
    EXPECT_LE(store::cp949Width(t.english), static_cast<std::size_t>(kDefineWidth)) << t.keyword;
    EXPECT_LE(store::cp949Width(t.korean), static_cast<std::size_t>(kDefineWidth)) << t.keyword;
  }
  // The lookup matches the keyword as a prefix, so a keyword that begins
  // another of its screen would find that one while it is itself missing.
  for (const BuiltinText& a : builtinTexts()) {
    for (const BuiltinText& b : builtinTexts()) {
      if (&a != &b && a.screen == b.screen) {
        EXPECT_FALSE(b.keyword.starts_with(a.keyword)) << a.keyword << " " << b.keyword;
      }
    }
  }
  EXPECT_EQ(builtinText("update", "mess2"), nullptr);
}

// An `ldefine` of the schema with its tag, open as "ldefine".
class Define : public testing::Test {
 protected:
  void SetUp() override { open(); }
  void open(const std::vector<std::vector<std::pair<std::string, std::string>>>& rows = {}) {
    ws.close("ldefine");
    dir.makeTable("ldefine", rows);
    ws.use(schemaTable("ldefine").path(dir.path()), "ldefine");
  }
  std::vector<std::string> rows() { return dir.rowsOf(schemaTable("ldefine").path(dir.path())); }
  static std::vector<std::pair<std::string, std::string>> row(const char* screen, const char* keyword,
                                                              const char* english, const char* local) {
    return {{"screen", screen}, {"keyword", keyword}, {"english", english}, {"local", local}};
  }

  test::ProgramDir dir;
  store::Workspace ws;
};

TEST_F(Define, WithoutTheTableGivesTheBuiltInEnglish) {
  store::Workspace none;
  EXPECT_EQ(changedefine(none, "shutdown", "mess1", "Bye  ", "안녕", "local"), "Bye");
}

TEST_F(Define, MissingTextIsAddedOnceAndFoundTheSecondTime) {
  const BuiltinText& t = *builtinText("shutdown", "mess1");
  EXPECT_EQ(changedefine(ws, t, "local"), "프로그램을 종료합니다.");
  EXPECT_EQ(rows(), std::vector<std::string>{" |shutdown|mess1|This programe will be shutdown.|프로그램을 종료합니다."});
  EXPECT_EQ(ws.cursor("ldefine").text("english").size(), 150u);
  EXPECT_EQ(changedefine(ws, t, "english"), "This programe will be shutdown.");
  EXPECT_EQ(changedefine(ws, "shutdown", "mess1", "other", "다른", "local"), "프로그램을 종료합니다.");
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(Define, BlankVersionsFallBackToEnglishThenToTheBuiltIn) {
  open({row("s", "a", "Table English", ""), row("s", "b", "", ""), row("s", "c", "", "표")});
  EXPECT_EQ(changedefine(ws, "s", "a", "Built", "내장", "local"), "Table English");
  EXPECT_EQ(changedefine(ws, "s", "b", "Built", "내장", "local"), "Built");
  EXPECT_EQ(changedefine(ws, "s", "b", "Built", "내장", "english"), "Built");
  EXPECT_EQ(changedefine(ws, "s", "c", "Built", "내장", "english"), "Built");
  EXPECT_EQ(changedefine(ws, "s", "c", "Built", "내장", "local"), "표");
  EXPECT_EQ(rows().size(), 3u);
}

TEST_F(Define, FindsLikeAPrefixSeekOnScreenAndKeyword) {
  open({row("common", "weekday12", "second", ""), row("common", "weekday10", "first", ""),
        row("commonx", "weekday1", "other screen", "")});
  // "weekday1" is missing: the seek lands on the first key that begins with it.
  EXPECT_EQ(changedefine(ws, "common", "weekday1", "Sun", "일", "english"), "first");
  // The screen is compared over its whole 20 characters.
  EXPECT_EQ(changedefine(ws, "comm", "weekday1", "Sun", "일", "english"), "Sun");
  EXPECT_EQ(rows().size(), 4u);
  // Case matters, as it does in the index.
  EXPECT_EQ(changedefine(ws, "COMMON", "weekday10", "x", "", "english"), "x");
  EXPECT_EQ(rows().size(), 5u);
}

TEST_F(Define, LongTextsAndKeysAreCutAtACharacterAndFoundAgain) {
  std::string longKorean;
  for (int i = 0; i < 80; ++i) longKorean += "가";  // 160 bytes in code page 949
  EXPECT_EQ(changedefine(ws, "s", "k", "e", longKorean, "local").size(), 75u * 3);  // 150 bytes: 75 syllables
  // Keys past their 20 bytes with a Korean character across the cut: the field
  // keeps the whole characters before it, and the next lookup finds that row.
  std::string key = "a";
  for (int i = 0; i < 10; ++i) key += "화";  // 21 bytes; the 10th syllable straddles byte 20
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(changedefine(ws, key, key, "E", "한", "local"), "한");
    EXPECT_EQ(changedefine(ws, "s", key, "E2", "한2", "local"), "한2");
  }
  EXPECT_EQ(rows().size(), 3u);
  EXPECT_THROW(changedefine(ws, "s", "emoji", "😀", "", "english"), store::Error);
  EXPECT_THROW(changedefine(ws, "s", "😀", "e", "", "english"), store::Error);
}

TEST_F(Define, WeekdayNamesComeFromTheCatalogue) {
  EXPECT_EQ(lymdc3(ws, 1, "local"), "일");
  EXPECT_EQ(lymdc3(ws, 7, "english"), "Sat");
  EXPECT_EQ(lymdc3(ws, 0, "local"), "  ");
  EXPECT_EQ(lymdc3(ws, 8, "local"), "  ");
  EXPECT_EQ(rows(), (std::vector<std::string>{" |common|weekday1|Sun|일", " |common|weekday7|Sat|토"}));
}

}  // namespace
}  // namespace zentavo::core
