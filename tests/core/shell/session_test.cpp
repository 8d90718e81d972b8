// The public variables: initial values, the user name, the display formats.
#include "core/shell/session.h"

#include <gtest/gtest.h>

#include <ctime>

namespace zentavo::core {
namespace {

// Everything after the first hash is filtered, later hashes included, so "a#b" gives "ab". The
// bytes of Korean letters are dropped too, and when nothing is left the name falls back to
// "cuser".
TEST(UserName, KeepsLettersAndDigitsAfterTheFirstHash) {
  EXPECT_EQ(userNameFrom("OFFICE-PC#kim.jh-2"), "kimjh2");
  EXPECT_EQ(userNameFrom("pc#  Lee Su  "), "LeeSu");
  EXPECT_EQ(userNameFrom("pc#a#b"), "ab");
  EXPECT_EQ(userNameFrom("pc#.-_ "), "cuser");
  EXPECT_EQ(userNameFrom("pc#"), "cuser");
  EXPECT_EQ(userNameFrom("nohash"), "cuser");
  EXPECT_EQ(userNameFrom("pc#김철수7"), "7");
}

TEST(UserName, ComesFromThisMachineAndLogin) {
  std::string id = networkIdentification();
  ASSERT_NE(id.find('#'), std::string::npos);
  std::string user = userNameFrom(id);
  EXPECT_FALSE(user.empty());
  // The user name becomes part of file names, so it has to consist of plain ASCII letters and
  // digits.
  EXPECT_EQ(user.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), std::string::npos);
}

struct FormatCase {
  const char* cdec;
  DisplayFormats formats;
};

// The case as the test log names it.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << "cdec " << c.cdec; }

class DisplayFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DisplayFormat, ComesFromTheDigitsOfCdec) {
  EXPECT_EQ(displayFormats(GetParam().cdec), GetParam().formats) << GetParam().cdec;
}

// Each of the first three characters gives the decimals of one format: "320" means three, two and
// none. A 3 is accepted in the first place but not in the second or third, as "433" shows. Another
// character or a missing one leaves that format unset, and characters after the third are ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayFormat,
    ::testing::Values(
        FormatCase{"320", {"9,999,999.999", "999,999,999.99", "999,999,999,999"}},
        FormatCase{"012", {"9,999,999", "999,999,999.9", "999,999,999,999.99"}},
        FormatCase{"101", {"9,999,999.9", "999,999,999", "999,999,999,999.9"}},
        FormatCase{"2 ", {"9,999,999.99", std::nullopt, std::nullopt}},
        FormatCase{"433", {std::nullopt, std::nullopt, std::nullopt}},
        FormatCase{"x3a", {std::nullopt, std::nullopt, std::nullopt}},
        FormatCase{"3201234567890123A ", {"9,999,999.999", "999,999,999.99", "999,999,999,999"}},
        FormatCase{"", {std::nullopt, std::nullopt, std::nullopt}}));

TEST(Session, StartsWithTheInitialValues) {
  Session s;
  EXPECT_EQ(s.cuser, "cuser");
  EXPECT_EQ(s.cdec, "320");
  EXPECT_EQ(s.clanguage, "english");
  EXPECT_EQ(s.dctcode4, "       ");
  EXPECT_EQ(s.dctname1, std::string(20, ' '));
  EXPECT_TRUE(s.lcontinue);
  for (const Slot& slot : s.tpara) EXPECT_EQ(slot, Slot(false));
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900, so 126 stands for "2026".
  EXPECT_EQ(s.dyyyy, std::to_string(local.tm_year + 1900));
  // The formats stay unset until applyCdec runs, although cdec already holds "320".
  EXPECT_FALSE(s.pdata.quantity);
  s.applyCdec("012");
  EXPECT_EQ(s.pdata.amount, "999,999,999,999.99");
}

TEST(Session, PerUserFilesAndProgramDirectory) {
  Session s;
  s.programDir = "/opt/zentavo";
  s.cuser = "kim";
  // The user name is part of each of these file names, which keeps users of one shared folder
  // apart.
  EXPECT_EQ(s.runMarker(), "/opt/zentavo/ekim.dbf");
  EXPECT_EQ(s.printJobText(), "/opt/zentavo/pdkim.txt");
  EXPECT_EQ(s.printJobTable(), "/opt/zentavo/pdkim.dbf");
  EXPECT_EQ(s.printWorkTable(), "/opt/zentavo/tpdkim.dbf");
  EXPECT_EQ(s.printSelection(), "/opt/zentavo/ukim.dbf");
  EXPECT_EQ(programDirectoryOf("/opt/zentavo/zentavo"), "/opt/zentavo");
  EXPECT_EQ(programDirectoryOf("/opt/zentavo/progs/main"), "/opt/zentavo");
  // This holds as long as the test program does not itself lie in a folder named "progs", which
  // would be stepped over.
  EXPECT_EQ(programDirectoryOf(executablePath()), executablePath().parent_path());
}

}  // namespace
}  // namespace zentavo::core
