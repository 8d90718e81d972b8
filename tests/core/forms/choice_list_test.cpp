// Choice lists read from the settings files, with their defaults.
#include "core/forms/choice_list.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "store/codepage.h"
#include "store/test_dir.h"

namespace zentavo::core {
namespace {

using test::TestDir;
using List = std::vector<std::string>;

// Reads in binary mode, so line ends and code page bytes can be compared exactly.
std::string fileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
  // The temporary stream is closed at the end of the statement, so the file is complete when the
  // caller opens it.
  std::ofstream(p, std::ios::binary) << bytes;
}

TEST(ChoiceList, MissingKeyOrFileWritesTheDefaultUnderTheKey) {
  TestDir dir;
  IniFile ini(dir / "diary.ini");  // no file yet
  EXPECT_EQ(readChoiceList(ini, kWeatherList), (List{"맑음", "흐림", "개임", "비", "눈"}));
  EXPECT_EQ(ini.readString("Diary", "Weather", "", 200).text, "맑음;흐림;개임;비;눈;");
  // A key written empty counts as missing; other keys stay as they are.
  ini.writeString("Diary", "Wind", "");
  ini.writeString("Diary", "Sight", "먼지;");
  EXPECT_EQ(readChoiceList(ini, kWindList), (List{"동", "서", "남", "북", "남동", "남서", "북동", "북서"}));
  EXPECT_EQ(readChoiceList(ini, kSightList), List{"먼지"});
  EXPECT_EQ(ini.readString("Diary", "Sight", "", 200).text, "먼지;");
}

// A semicolon ends a piece rather than separating two, which is why the defaults are written with
// one at the end.
TEST(ChoiceList, PieceAfterTheLastSemicolonIsDropped) {
  TestDir dir;
  IniFile ini(dir / "diary.ini");
  ini.writeString("Diary", "Weather", "해;구름;비");
  EXPECT_EQ(readChoiceList(ini, kWeatherList), (List{"해", "구름"}));
  EXPECT_EQ(ini.readString("Diary", "Weather", "", 200).text, "해;구름;비");  // not rewritten
}

TEST(ChoiceList, ReadsAt199CharactersSoAPieceCutThereIsDropped) {
  TestDir dir;
  IniFile ini(dir / "project.ini");
  // 66 pieces "ab;" = 198 characters, then "cd;" crosses the 199th.
  std::string value;
  for (int i = 0; i < 66; ++i) value += "ab;";
  value += "cd;";
  // The value is 201 characters long. Reading stops after the c of the last piece, which then has
  // no semicolon and is dropped, leaving the 66 whole pieces.
  ini.writeString("Project", "TypeProcessUtility", value);
  List items = readChoiceList(ini, kTypeProcessUtilityList);
  EXPECT_EQ(items.size(), 66u);
  EXPECT_EQ(items.back(), "ab");
}

TEST(ChoiceList, Cp949FileIsReadAsSuchAndTheDefaultIsWrittenInCp949) {
  TestDir dir;
  const auto& cp = store::Codec::cp949();
  std::string start = "[Diary]\r\nWeather=" + cp.encode("맑음;황사;") + "\r\n";
  writeBytes(dir / "diary.ini", start);
  IniFile ini(dir / "diary.ini");
  EXPECT_EQ(readChoiceList(ini, kWeatherList), (List{"맑음", "황사"}));
  EXPECT_EQ(readChoiceList(ini, kSightList), (List{"안개", "운무", "황사"}));
  // The missing key is added after the existing line of its section, in the file's own code page
  // and line ends, and the earlier bytes do not change.
  EXPECT_EQ(fileBytes(dir / "diary.ini"), start + "Sight=" + cp.encode("안개;운무;황사;") + "\r\n");
  EXPECT_EQ(ini.encoding(), IniEncoding::Cp949);
}

}  // namespace
}  // namespace zentavo::core
