// Configuration records: changeconfig and its seek over a real `aconfig`, the
// display language, window positions, and the rules of the record values.
#include "core/shell/config_records.h"

#include <gtest/gtest.h>

#include "core/program_dir.h"
#include "core/shell/config_tables.h"
#include "store/error.h"

namespace zentavo::core {
namespace {

// Widths here are bytes, because `resize` counts bytes, and a longer string is cut. It suits ASCII
// values only, so Korean expectations append their blanks by hand.
std::string pad(std::string_view s, std::size_t width) {
  std::string out(s);
  out.resize(width, ' ');
  return out;
}

using Row = std::vector<std::pair<std::string, std::string>>;

Row record(const char* id1, const char* item1, const char* item2, const char* itemdct = "", const char* itemid = "") {
  return {{"id1", id1}, {"item1", item1}, {"item2", item2}, {"itemdct", itemdct}, {"itemid", itemid}};
}

// An `aconfig` of the schema with its tag, open as "aconfig".
class Config : public testing::Test {
 protected:
  void SetUp() override { open(); }
  // Closes the table before writing it anew, so a test can call this again with its own rows after
  // SetUp has opened an empty one.
  void open(const std::vector<Row>& rows = {}) {
    ws.close("aconfig");
    dir.makeTable("aconfig", rows);
    ws.use(schemaTable("aconfig").path(dir.path()), "aconfig");
  }
  // Reads the table by its path rather than through `ws`, so these checks see what reached the
  // file and not just the cursor's current record.
  std::vector<std::string> rows() { return dir.rowsOf(schemaTable("aconfig").path(dir.path())); }
  store::Cursor& cursor() { return ws.cursor("aconfig"); }

  // Declared before `ws` and so destroyed after it: the workspace with its open table goes first,
  // then the directory.
  test::ProgramDir dir;
  store::Workspace ws;
};

// What counts is whether `aconfig` is open in the given workspace, not whether it exists on disk.
// Without it the last two arguments come back joined and unpadded, "x" and "y" as "xy".
TEST_F(Config, WithoutTheTableGivesTheValuesAsGiven) {
  store::Workspace none;
  EXPECT_EQ(changeconfig(none, "z@", "DialModem", "", "4", ""), "4");
  EXPECT_EQ(changeconfig(none, "p", "a", "", "x", "y"), "xy");
  EXPECT_FALSE(findConfig(none, "p", "a", ""));
  EXPECT_EQ(clanguageFromConfig(none), "english");
}

TEST_F(Config, AppendsWhenMissingAndReturnsTheStoredValues) {
  // The result is `itemdct` and `itemid` at 20 bytes each, so "4" with an empty second value is
  // followed by 39 blanks.
  EXPECT_EQ(changeconfig(ws, "z@", "DialModem", "", "4", ""), pad("4", 40));
  // Found: the stored values win over the ones given.
  EXPECT_EQ(changeconfig(ws, "z@", "DialModem", "", "9", "atz"), pad("4", 40));
  // The call leaves the cursor on the record it appended, which the next two checks read.
  changeconfig(ws, "p", "우편번호4", "", "서울", "100-011");
  EXPECT_EQ(cursor().text("id1"), "p ");                    // a one-letter kind with a trailing blank
  EXPECT_EQ(cursor().text("item1"), "우편번호4           ");  // 8 bytes of code page 949, 12 blanks
  // The two syllables take 4 bytes in code page 949, so 16 blanks fill the 20-byte field.
  EXPECT_EQ(changeconfig(ws, "p", "우편번호4", "", "", ""), "서울" + std::string(16, ' ') + pad("100-011", 20));
  EXPECT_EQ(rows(), (std::vector<std::string>{" |z@|DialModem||4|", " |p|우편번호4||서울|100-011"}));
}

TEST_F(Config, SecondKeyIsAPrefixFirstKeyIsWhole) {
  // " 7" is stored before " 3", so record number 2 below shows that the seek follows key order and
  // not the order of the rows.
  open({record("p", "우편번호1", " 7"), record("p", "우편번호1", " 3"), record("x", "kim", "")});
  // A blank second key finds the stored province whatever its number: the smallest key first.
  ASSERT_TRUE(findConfig(ws, "p", "우편번호1", ""));
  EXPECT_EQ(cursor().text("item2"), pad(" 3", 20));
  EXPECT_EQ(cursor().recno(), 2u);
  // " 1" is not stored, so this appends a record with blank values. Together with the one for "ki"
  // it turns the three rows into four.
  EXPECT_EQ(changeconfig(ws, "p", "우편번호1", "", " 1", ""), pad("", 40));
  EXPECT_TRUE(findConfig(ws, "p", "우편번호1", " 7"));
  EXPECT_FALSE(findConfig(ws, "p", "우편번호", ""));
  EXPECT_FALSE(findConfig(ws, "p", "우편번호1", " 4"));
  EXPECT_FALSE(findConfig(ws, "pp", "우편번호1", ""));
  // A user name that merely begins another is a different user.
  EXPECT_FALSE(findConfig(ws, "x", "ki", ""));
  // Offset 20 is where the `itemid` half of the result starts.
  EXPECT_EQ(changeconfig(ws, "x", "ki", "", "", "320").substr(20, 3), "320");
  EXPECT_EQ(rows().size(), 4u);
}

TEST_F(Config, LongKeysWithKoreanAtTheCutAreFoundAgain) {
  // 21 bytes: the tenth syllable straddles the 20th byte of the key field, which
  // keeps the nine before it.
  std::string user = "a";
  for (int i = 0; i < 10; ++i) user += "홍";
  // The first round appends and the later ones must find. If the sought key were not cut just as
  // the stored one is, each round would add another two rows.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(changeconfig(ws, "x", user, "", "", "320").substr(20, 3), "320");
    EXPECT_EQ(changeconfig(ws, "y", user, user, "  10", "  20").substr(0, 4), "  10");
  }
  EXPECT_EQ(rows().size(), 2u);
  // The character has no code in page 949. The error has to come before anything is appended,
  // hence the unchanged count after it.
  EXPECT_THROW(changeconfig(ws, "x", "😀", "", "", ""), store::Error);
  EXPECT_EQ(rows().size(), 2u);
}

TEST_F(Config, DisplayLanguageFromTheLanguageRecord) {
  EXPECT_EQ(clanguageFromConfig(ws), "english");  // no record
  // A blank stored value means "local", while a missing record means "english". The comparison
  // minds case but looks only at the beginning, so "englishx" still passes.
  const std::pair<const char*, const char*> cases[] = {
      {"english", "english"}, {"local", "local"}, {"", "local"}, {"English", "local"}, {"englishx", "english"}};
  for (const auto& [stored, shown] : cases) {
    open({record("z@", "language", "", "", stored)});
    EXPECT_EQ(clanguageFromConfig(ws), shown) << stored;
  }
}

TEST_F(Config, WindowPositionsArePerKindUserAndWindow) {
  EXPECT_FALSE(windowPosition(ws, "y", "kim", "oscd"));
  EXPECT_TRUE(rows().empty());  // reading never appends
  saveWindowPosition(ws, "y", "kim", "oscd", 10, 20);
  saveWindowPosition(ws, "y", "kim", "owpt", 30, 40);
  saveWindowPosition(ws, "y1", "kim", "ombs", 1, 2);
  saveWindowPosition(ws, "y2", "kim", "ombs", 3, 4);
  saveWindowPosition(ws, "y", "lee", "oscd", 5, 6);
  // Same kind, user and window as the first save, so it overwrites that record: six saves leave
  // five rows.
  saveWindowPosition(ws, "y", "kim", "oscd", 11, 21);
  EXPECT_EQ(rows().size(), 5u);
  ASSERT_TRUE(findConfig(ws, "y", "kim", "oscd"));
  EXPECT_EQ(cursor().text("itemdct"), pad("  11", 20));  // right-aligned in 4
  EXPECT_EQ(cursor().text("itemid"), pad("  21", 20));
  EXPECT_EQ(windowPosition(ws, "y", "kim", "oscd"), (std::pair{11, 21}));
  EXPECT_EQ(windowPosition(ws, "y", "kim", "owpt"), (std::pair{30, 40}));
  EXPECT_EQ(windowPosition(ws, "y1", "kim", "ombs"), (std::pair{1, 2}));
  EXPECT_EQ(windowPosition(ws, "y2", "kim", "ombs"), (std::pair{3, 4}));
  EXPECT_EQ(windowPosition(ws, "y", "lee", "oscd"), (std::pair{5, 6}));
  EXPECT_FALSE(windowPosition(ws, "y", "park", "oscd"));
}

TEST(UserRecord, PrintoutAndLastPickedGroup) {
  EXPECT_EQ(printoutChoice("2                   "), 2);
  EXPECT_EQ(printoutChoice("1"), 1);
  EXPECT_EQ(printoutChoice(" "), 1);
  EXPECT_EQ(printoutChoice(""), 1);
  // The group is one byte at offset 17, holding 48 plus the number: group 1 is code 49, the digit
  // "1", and 207 is code 255, the highest that fits.
  std::string itemid = pad("320", 20);
  EXPECT_EQ(lastPickedGroup(itemid), std::nullopt);
  itemid = withLastPickedGroup(itemid, 1);
  EXPECT_EQ(itemid, "320              1  ");
  EXPECT_EQ(lastPickedGroup(itemid), 1);
  EXPECT_EQ(lastPickedGroup(withLastPickedGroup("320", 207)), 207);
  EXPECT_EQ(withLastPickedGroup("320", 207).size(), 20u);
  // 208 would need code 256. Such a number, like 0, also wipes the group 1 already held in
  // `itemid`.
  EXPECT_EQ(lastPickedGroup(withLastPickedGroup(itemid, 208)), std::nullopt);
  EXPECT_EQ(lastPickedGroup(withLastPickedGroup(itemid, 0)), std::nullopt);
  EXPECT_EQ(lastPickedGroup("320              0  "), std::nullopt);  // code 48: none
  // Text that ends before offset 17 has no group.
  EXPECT_EQ(lastPickedGroup("320"), std::nullopt);
}

TEST(ConfigRecords, Modem) {
  // A blank dial command falls back to "atdt" and a blank number to 0; blanks around a stored
  // command are trimmed.
  EXPECT_EQ(modemSetting(pad("4", 20), pad("", 20)), (ModemSetting{4, "atdt"}));
  EXPECT_EQ(modemSetting("3", " atdp  "), (ModemSetting{3, "atdp"}));
  EXPECT_EQ(modemSetting("", ""), (ModemSetting{0, "atdt"}));
}

}  // namespace
}  // namespace zentavo::core
