// INI files with the profile-string rules: lookups, buffer cuts, writes that
// keep the rest of the file, encodings.
#include "core/shell/ini_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "store/codepage.h"
#include "store/error.h"
#include "store/test_dir.h"

namespace zentavo::core {
namespace {

using test::TestDir;

// Runs IniFile against real files and compares what it reads or leaves on disk. A typical test
// seeds exact bytes with writeBytes, calls readString or writeString, then checks the returned
// text and count or compares the whole file through fileBytes. Each test has its own TestDir, so
// no state passes between them and their order does not matter. Both helpers open in binary mode,
// because line ends and code page bytes are part of what is compared.
std::string fileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream closes on return, so the bytes are flushed before an IniFile opens the same path.
void writeBytes(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(IniFile, FindsSectionsAndKeysWithoutRegardToCaseAndTrimsBlanks) {
  TestDir dir;
  writeBytes(dir / "a.ini",
             "; comment\n[Project]\n  OwptYmd =  2024 3 51x  \nquoted=\"  a;b  \"\n"
             "[project]\nowptymd=second section\n[Other]\nowptymd=other\n");
  // The second [project] differs from the first only in case, so the first match wins and "second
  // section" is never returned. Blanks around a value go, but quotes protect those inside them,
  // and a semicolon within a value does not start a comment.
  IniFile ini(dir / "a.ini");
  EXPECT_EQ(ini.readString("PROJECT", "owptymd", "", 50).text, "2024 3 51x");
  EXPECT_EQ(ini.readString("project", "QUOTED", "", 50).text, "  a;b  ");
  EXPECT_EQ(ini.readString("other", "owptymd", "", 50).text, "other");
  EXPECT_EQ(ini.readString("Project", "; comment", "", 50).count, 0u);
}

TEST(IniFile, MissingKeySectionOrFileGivesTheDefaultAndItsLength) {
  TestDir dir;
  writeBytes(dir / "a.ini", "[Diary]\nWeather=\nWind=a;\n");
  IniFile ini(dir / "a.ini");
  // With an empty default, a key that has no value and a missing key look the same to the caller:
  // empty text, count 0.
  ProfileText empty = ini.readString("Diary", "Weather", "", 200);
  EXPECT_EQ(empty.text, "");
  EXPECT_EQ(empty.count, 0u);
  EXPECT_EQ(ini.readString("Diary", "Sight", "", 200).count, 0u);
  EXPECT_EQ(ini.readString("Nope", "Wind", "", 200).count, 0u);
  // Trailing blanks of the default are cut too: "dflt  " is six characters, the result four.
  ProfileText def = ini.readString("Diary", "Sight", "dflt  ", 200);
  EXPECT_EQ(def.text, "dflt");
  EXPECT_EQ(def.count, 4u);
  EXPECT_EQ(IniFile(dir / "none.ini").readString("Diary", "Wind", "", 200).count, 0u);
}

struct CutCase {
  std::string value;
  std::size_t buffer;
  std::string expected;
  // Counted in code page bytes, not in the UTF-8 bytes of expected: 24 syllables are 72 bytes in
  // the string but count as 48.
  std::size_t count;
};

// The case as the test log names it.
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.value.size() << " characters in a buffer of " << c.buffer; }

class IniBufferCut : public ::testing::TestWithParam<CutCase> {};

// The value goes through a newly made file, which is UTF-8, so this also shows that the cut does
// not depend on the file's own encoding.
TEST_P(IniBufferCut, CutsToBufferMinusOneCodePageBytes) {
  TestDir dir;
  IniFile ini(dir / "a.ini");
  ini.writeString("S", "k", GetParam().value);
  ProfileText read = ini.readString("S", "k", "", GetParam().buffer);
  EXPECT_EQ(read.text, GetParam().expected);
  EXPECT_EQ(read.count, GetParam().count);
}

// Needed because std::string(n, c) repeats a single char, while a syllable takes three bytes in
// UTF-8.
std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// One byte of the buffer is kept for the terminator, so 50 leaves 49 and a value of 49 just fits.
// Sizes 1 and 0 both leave no room; with an unsigned size, 0 minus 1 would wrap to a huge limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniBufferCut,
    ::testing::Values(CutCase{std::string(60, 'x'), 50, std::string(49, 'x'), 49},
                      CutCase{std::string(49, 'x'), 50, std::string(49, 'x'), 49},
                      CutCase{std::string(250, 'y'), 200, std::string(199, 'y'), 199},
                      // 24 syllables take 48 bytes; the 25th would need bytes 49 and 50.
                      CutCase{repeat("맑", 30), 50, repeat("맑", 24), 48},
                      // "a" + 24 syllables = 49 bytes exactly.
                      CutCase{repeat("a", 1) + repeat("흐", 30), 50, repeat("a", 1) + repeat("흐", 24), 49},
                      CutCase{"abc", 1, "", 0}, CutCase{"abc", 0, "", 0}));

TEST(IniFile, WriteCreatesFileAndSectionAndReplacesTheWholeValue) {
  TestDir dir;
  IniFile ini(dir / "new.ini");
  ini.writeString("Diary", "Weather", "맑음;흐림;");
  EXPECT_EQ(fileBytes(dir / "new.ini"), "[Diary]\nWeather=맑음;흐림;\n");
  // The match ignores case and the file keeps its own spelling, "Weather". The old value goes as a
  // whole, including what follows its first semicolon.
  ini.writeString("diary", "WEATHER", "x");
  ini.writeString("Diary", "Wind", "동;");
  ini.writeString("Project", "apjtitem", "a/b");
  EXPECT_EQ(fileBytes(dir / "new.ini"), "[Diary]\nWeather=x\nWind=동;\n[Project]\napjtitem=a/b\n");
  EXPECT_EQ(ini.encoding(), IniEncoding::Utf8);
  EXPECT_FALSE(std::filesystem::exists(dir / "new.ini.tmp"));
}

TEST(IniFile, WriteKeepsOtherLinesCommentsAndLineEnds) {
  TestDir dir;
  std::string original =
      "; settings\r\n[Project]\r\nowptymd = 2024 3 51\r\n\r\n; next\r\n[PrivatePrinter]\r\nkim=HP\r\n";
  writeBytes(dir / "p.ini", original);
  IniFile ini(dir / "p.ini");
  // Everything up to the equals sign stays as it was, with the blank before it; the blank after it
  // belonged to the old value and goes.
  ini.writeString("Project", "owptymd", "2025 1 12");
  // A new key goes right after the section's last entry, ahead of the blank line and the "; next"
  // comment, and takes the file's CRLF line end.
  ini.writeString("Project", "apjtitem", "건설");
  ini.writeString("PrivatePrinter", "lee", "Canon");
  EXPECT_EQ(fileBytes(dir / "p.ini"),
            "; settings\r\n[Project]\r\nowptymd =2025 1 12\r\napjtitem=건설\r\n\r\n; next\r\n"
            "[PrivatePrinter]\r\nkim=HP\r\nlee=Canon\r\n");
}

TEST(IniFile, LastLineWithoutLineEndGetsOneBeforeAnAddition) {
  TestDir dir;
  writeBytes(dir / "p.ini", "[A]\nx=1");
  IniFile ini(dir / "p.ini");
  // Without the added line end the result would be the single entry "x=1y=2".
  ini.writeString("A", "y", "2");
  ini.writeString("B", "z", "3");
  EXPECT_EQ(fileBytes(dir / "p.ini"), "[A]\nx=1\ny=2\n[B]\nz=3\n");
}

TEST(IniFile, Cp949FileIsReadAsCp949AndStaysCp949) {
  TestDir dir;
  const auto& cp = store::Codec::cp949();
  std::string keep = "; " + cp.encode("설정") + "\r\n";
  writeBytes(dir / "d.ini", keep + "[Diary]\r\nWeather=" + cp.encode("맑음;흐림;") + "\r\n");
  IniFile ini(dir / "d.ini");
  EXPECT_EQ(ini.encoding(), IniEncoding::Cp949);
  ProfileText read = ini.readString("Diary", "Weather", "", 200);
  EXPECT_EQ(read.text, "맑음;흐림;");
  // Four syllables of two bytes and two semicolons make 10; counting in UTF-8 would give 14.
  EXPECT_EQ(read.count, 10u);
  ini.writeString("Diary", "Wind", "동;서;");
  EXPECT_EQ(fileBytes(dir / "d.ini"), keep + "[Diary]\r\nWeather=" + cp.encode("맑음;흐림;") + "\r\nWind=" +
                                          cp.encode("동;서;") + "\r\n");
  EXPECT_EQ(ini.readString("Diary", "Wind", "", 200).text, "동;서;");
}

TEST(IniFile, RefusesWhatTheFileCannotHoldAndLeavesItUnchanged) {
  TestDir dir;
  std::string bytes = "[Diary]\nWeather=" + store::Codec::cp949().encode("맑음;") + "\n";
  writeBytes(dir / "d.ini", bytes);
  IniFile ini(dir / "d.ini");
  auto codeOf = [&](std::string_view s, std::string_view k, std::string_view v) {
    try {
      ini.writeString(s, k, v);
    } catch (const store::Error& e) {
      return e.code();
    }
    return store::ErrorCode::Io;  // not thrown: never expected below
  };
  // The seed must hold CP949 text: the emoji has no code there, while a UTF-8 file could store it.
  EXPECT_EQ(codeOf("Diary", "Weather", "😀"), store::ErrorCode::Encoding);
  // Each of these would change the file's structure: a line break splits the value, "=" ends the
  // key early and "]" ends the section name early.
  EXPECT_EQ(codeOf("Diary", "Weather", "a\nb"), store::ErrorCode::Invalid);
  EXPECT_EQ(codeOf("Diary", "a=b", "x"), store::ErrorCode::Invalid);
  EXPECT_EQ(codeOf("Di]ary", "k", "x"), store::ErrorCode::Invalid);
  EXPECT_EQ(codeOf("", "k", "x"), store::ErrorCode::Invalid);
  // Compared after all five attempts, so a refusal must come before anything is written.
  EXPECT_EQ(fileBytes(dir / "d.ini"), bytes);
}

TEST(IniFile, WriteIntoAMissingDirectoryFailsWithIo) {
  TestDir dir;
  // The "project" directory does not exist; a write makes a missing file but not its parent
  // directory.
  IniFile ini(dir / "project" / "project.ini");
  try {
    ini.writeString("Project", "apjtitem", "x");
    FAIL() << "no error";
  } catch (const store::Error& e) {
    EXPECT_EQ(e.code(), store::ErrorCode::Io);
    EXPECT_NE(std::string(e.what()).find("project.ini"), std::string::npos);
  }
}

TEST(IniFile, KeepsAByteOrderMark) {
  TestDir dir;
  // The mark stands before the first "[", so it has to be skipped for [A] to be found, and written
  // back on a change.
  writeBytes(dir / "b.ini", "\xEF\xBB\xBF[A]\nk=1\n");
  IniFile ini(dir / "b.ini");
  EXPECT_EQ(ini.readString("a", "k", "", 50).text, "1");
  ini.writeString("A", "k", "2");
  EXPECT_EQ(fileBytes(dir / "b.ini"), "\xEF\xBB\xBF[A]\nk=2\n");
}

TEST(IniFile, ConcurrentWritersOfDifferentKeysKeepEveryChange) {
  TestDir dir;
  constexpr int kWriters = 4;
  constexpr int kKeys = 40;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    // w is captured by value because the loop changes it while the threads run. Every write must
    // keep the other keys, so two writers starting from the same contents would lose one of the
    // 160 entries unless reading and rewriting are one locked step.
    writers.emplace_back([&, w] {
      IniFile ini(dir / "shared.ini");  // each writer its own object, as two programs would
      for (int k = 0; k < kKeys; ++k)
        ini.writeString("PrivatePrinter", "user" + std::to_string(w) + "_" + std::to_string(k), "printer");
    });
  }
  // Joined before the check, so that all writes are done, and before the vector is destroyed,
  // since destroying a joinable thread ends the program.
  for (auto& t : writers) t.join();
  IniFile ini(dir / "shared.ini");
  for (int w = 0; w < kWriters; ++w)
    for (int k = 0; k < kKeys; ++k)
      EXPECT_EQ(ini.readString("PrivatePrinter", "user" + std::to_string(w) + "_" + std::to_string(k), "", 50).text,
                "printer")
          << w << "/" << k;
}

}  // namespace
}  // namespace zentavo::core
