// The keys of project.ini and diary.ini: defaults, choice lists, date keys.
#include "core/shell/settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "store/error.h"
#include "store/test_dir.h"

namespace zentavo::core {
namespace {

using test::TestDir;
using List = std::vector<std::string>;

// Checks the values kept in project.ini and diary.ini: choice lists, packed date keys, report
// choices, template paths and printers per user. Each settings test works in a fresh directory
// with the two subfolders the ini files live in, sets or reads values through Settings, and often
// reads the raw text back to pin the stored format. The helpers that split lists and pack dates or
// paths are also tested alone, since the stored text depends on them.
struct ProgramDir : TestDir {
  ProgramDir() {
    std::filesystem::create_directories(path() / "project");
    std::filesystem::create_directories(path() / "diary");
  }
};

// Only a semicolon completes a piece, so text after the last one is dropped, and "abc" gives an
// empty list.
TEST(ChoiceList, PiecesEndInSemicolons) {
  EXPECT_EQ(splitChoiceList("a;b;c"), (List{"a", "b"}));
  EXPECT_EQ(splitChoiceList("a;b;c;"), (List{"a", "b", "c"}));
  EXPECT_EQ(splitChoiceList(";x;"), (List{"", "x"}));
  EXPECT_EQ(splitChoiceList("abc"), List{});
}

TEST(Settings, NewInstallationGetsTheDefaultListsWritten) {
  ProgramDir dir;
  Settings s(dir.path());
  EXPECT_EQ(s.weather(), (List{"맑음", "흐림", "개임", "비", "눈"}));
  EXPECT_EQ(s.wind(), (List{"동", "서", "남", "북", "남동", "남서", "북동", "북서"}));
  EXPECT_EQ(s.sight(), (List{"안개", "운무", "황사"}));
  EXPECT_EQ(s.typeProcessUtility(), (List{"All", "Type", "Process", "Utility"}));
  // The getters above write the defaults as they read, so the files have to be looked at after
  // those calls.
  IniFile diary(dir / "diary/diary.ini");
  EXPECT_EQ(diary.readString("Diary", "Weather", "", 200).text, "맑음;흐림;개임;비;눈;");
  EXPECT_EQ(diary.readString("Diary", "Wind", "", 200).text, "동;서;남;북;남동;남서;북동;북서;");
  EXPECT_EQ(diary.readString("Diary", "Sight", "", 200).text, "안개;운무;황사;");
  EXPECT_EQ(IniFile(dir / "project/project.ini").readString("Project", "TypeProcessUtility", "", 200).text,
            "All;Type;Process;Utility;");
}

TEST(Settings, UserListIsKeptAndAnEmptyOneGetsTheDefaultAgain) {
  ProgramDir dir;
  Settings s(dir.path());
  // The missing last semicolon costs the third entry when read, but the user's list is not
  // replaced by the default.
  s.diaryIni().writeString("Diary", "Weather", "해;구름;비");
  EXPECT_EQ(s.weather(), (List{"해", "구름"}));
  // An empty value counts as missing, so the next read writes the five defaults back.
  s.diaryIni().writeString("Diary", "Weather", "");
  EXPECT_EQ(s.weather().size(), 5u);
  EXPECT_EQ(s.diaryIni().readString("Diary", "Weather", "", 200).text, "맑음;흐림;개임;비;눈;");
}

TEST(DateKey, FormatsWithBlankPaddedMonthAndDayAndReadsSlicesBack) {
  DateKey march5{2024, 3, 5, 2, "건설_2024_001"};
  // Four characters of year, two of month, two of day and one digit make the nine-character head;
  // the name follows from a fixed position.
  std::string text = formatDateKey(march5, true);
  EXPECT_EQ(text.substr(0, 9), "2024 3 52");
  EXPECT_EQ(text.substr(9), "건설_2024_001" + std::string(6, ' '));  // 13 bytes of cp949, padded to 19
  EXPECT_EQ(parseDateKey(text, true), march5);
  EXPECT_EQ(march5.ymd(), "2024.03.05");
  EXPECT_EQ(formatDateKey(DateKey{2023, 12, 31, 1, "x"}, false), "202312311");
  EXPECT_EQ(parseDateKey("2023 1 1", false), (DateKey{2023, 1, 1, 0, ""}));
  // Fields are cut by position and read up to the first non-digit: "20x3" gives 20, "ab" gives 0,
  // " 1" gives 1, and the absent last digit gives 0.
  EXPECT_EQ(parseDateKey("20x3ab 1", true), (DateKey{20, 0, 1, 0, ""}));
  EXPECT_EQ(dateKeyFromYmd("2024.10.01", 3), (DateKey{2024, 10, 1, 3, ""}));
  EXPECT_THROW(dateKeyFromYmd("2024-10-01", 3), store::Error);
  // The last number has a single character, so 10 is refused rather than shifting what follows.
  EXPECT_THROW(formatDateKey(DateKey{2024, 1, 1, 10, ""}, false), store::Error);
}

TEST(Settings, DateKeysRoundTripAndAreMissingUntilWritten) {
  ProgramDir dir;
  Settings s(dir.path());
  EXPECT_FALSE(s.owptymd());
  EXPECT_FALSE(s.obdrymd());
  s.setOwptymd({2024, 3, 5, 1, "apt_2024_007"});
  s.setObmdymd({2024, 11, 30, 5, "a"});
  s.setObtdymd({2025, 1, 9, 4, ""});
  // This key is stored without a name, so the one given here is lost: the raw text ends after nine
  // characters.
  s.setObdrymd({2024, 7, 7, 3, "ignored"});
  // A second object reads the values back, which shows they reached the files and not just the
  // first object.
  Settings again(dir.path());
  EXPECT_EQ(again.owptymd(), (DateKey{2024, 3, 5, 1, "apt_2024_007"}));
  EXPECT_EQ(again.obmdymd(), (DateKey{2024, 11, 30, 5, "a"}));
  EXPECT_EQ(again.obtdymd(), (DateKey{2025, 1, 9, 4, ""}));
  EXPECT_EQ(again.obdrymd(), (DateKey{2024, 7, 7, 3, ""}));
  EXPECT_EQ(again.projectIni().readString("Project", "obdrymd", "", 50).text, "2024 7 73");
}

TEST(Settings, DailyReportChoiceTemplatePathAndPrinters) {
  ProgramDir dir;
  Settings s(dir.path());
  EXPECT_FALSE(s.opdrymd());
  EXPECT_FALSE(s.apjtitem());
  // The number comes first, then one digit per flag, so 2 with true, false, false, true is stored
  // as "21001".
  s.setOpdrymd({2, {true, false, false, true}});
  EXPECT_EQ(s.projectIni().readString("Project", "opdrymd", "", 50).text, "21001");
  EXPECT_EQ(s.opdrymd(), (DailyReportChoice{2, {true, false, false, true}}));
  s.setApjtitem(templatePath(" 건설 ", "주택", "", "  "));
  EXPECT_EQ(s.apjtitem(), "건설/주택");
  s.setPrivatePrinter("kim", "HP LaserJet");
  s.setPrivatePrinter("lee", "Canon");
  // Printers are found whatever the case of the user name.
  EXPECT_EQ(s.privatePrinter("KIM"), "HP LaserJet");
  EXPECT_EQ(s.privatePrinter("lee"), "Canon");
  EXPECT_FALSE(s.privatePrinter("park"));
}

// A blank level leaves no empty segment, so "a/c" no longer tells which level was skipped.
TEST(TemplatePath, JoinsNonBlankLevels) {
  EXPECT_EQ(templatePath("a", "b", "c", "d"), "a/b/c/d");
  EXPECT_EQ(templatePath("a", "", "c", ""), "a/c");
  EXPECT_EQ(templatePath("", "", "", ""), "");
}

}  // namespace
}  // namespace zentavo::core
