// Configuration records: changeconfig, the user record, window positions and
// the smaller record rules.
#include "core/shell/config_records.h"

#include <gtest/gtest.h>

#include "store/error.h"

namespace zentavo::core {
namespace {

std::string pad(std::string_view s, std::size_t width) {
  std::string out(s);
  out.resize(width, ' ');
  return out;
}

TEST(Changeconfig, WithoutTheTableGivesTheValuesAsGiven) {
  EXPECT_EQ(changeconfig(nullptr, "z@", "DialModem", "", "4", ""), "4");
  EXPECT_EQ(changeconfig(nullptr, "p", "a", "", "x", "y"), "xy");
}

TEST(Changeconfig, AppendsWhenMissingAndReturnsTheStoredValues) {
  MemoryConfigTable table;
  std::string first = changeconfig(&table, "z@", "DialModem", "", "4", "");
  EXPECT_EQ(first, pad("4", 40));
  ASSERT_EQ(table.rows().size(), 1u);
  EXPECT_EQ(table.rows()[0], storedConfigRow("z@", "DialModem", "", "4", ""));
  EXPECT_EQ(table.rows()[0].id1, "z@");
  // Found: the stored values win over the ones given.
  EXPECT_EQ(changeconfig(&table, "z@", "DialModem", "", "9", "atz"), pad("4", 40));
  EXPECT_EQ(table.rows().size(), 1u);
  // A one-letter kind is stored with a trailing blank.
  changeconfig(&table, "p", "우편번호4", "", "서울", "100-011");
  EXPECT_EQ(table.rows()[1].id1, "p ");
  EXPECT_EQ(table.rows()[1].item1, "우편번호4           ");  // 8 bytes of code page 949, 12 blanks
  EXPECT_EQ(changeconfig(&table, "p", "우편번호4", "", "", ""), "서울" + std::string(16, ' ') + pad("100-011", 20));
}

TEST(Changeconfig, SecondKeyIsAPrefixFirstKeyIsWhole) {
  MemoryConfigTable table;
  table.append(storedConfigRow("p", "우편번호1", " 7", "", ""));
  table.append(storedConfigRow("p", "우편번호1", " 3", "", ""));
  // A blank second key finds the stored province whatever its number: the smallest key first.
  auto found = table.find("p", "우편번호1", "");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->row.item2, pad(" 3", 20));
  EXPECT_EQ(found->recno, 2u);
  EXPECT_FALSE(table.find("p", "우편번호", ""));
  EXPECT_FALSE(table.find("p", "우편번호1", " 4"));
  EXPECT_FALSE(table.find("pp", "우편번호1", ""));
}

TEST(UserRecord, IsCreatedWith320AndFoundAfterwards) {
  MemoryConfigTable table;
  ConfigRecord rec = userRecord(table, "kim");
  EXPECT_EQ(rec.recno, 1u);
  EXPECT_EQ(rec.row.id1, "x ");
  EXPECT_EQ(rec.row.itemid, pad("320", 20));
  rec.row.itemid = pad("012", 20);
  table.write(rec);
  EXPECT_EQ(userRecord(table, "kim").row.itemid, pad("012", 20));
  EXPECT_EQ(userRecord(table, "lee").recno, 2u);
  // A user name that merely begins another is a different user.
  EXPECT_EQ(userRecord(table, "ki").recno, 3u);
  EXPECT_EQ(table.rows().size(), 3u);
}

TEST(UserRecord, PrintoutAndLastPickedGroup) {
  EXPECT_EQ(printoutChoice("2                   "), 2);
  EXPECT_EQ(printoutChoice("1"), 1);
  EXPECT_EQ(printoutChoice(" "), 1);
  EXPECT_EQ(printoutChoice(""), 1);
  std::string itemid = pad("320", 20);
  EXPECT_EQ(lastPickedGroup(itemid), std::nullopt);
  itemid = withLastPickedGroup(itemid, 1);
  EXPECT_EQ(itemid, "320              1  ");
  EXPECT_EQ(lastPickedGroup(itemid), 1);
  EXPECT_EQ(lastPickedGroup(withLastPickedGroup("320", 207)), 207);
  EXPECT_EQ(withLastPickedGroup("320", 207).size(), 20u);
  EXPECT_EQ(lastPickedGroup(withLastPickedGroup(itemid, 208)), std::nullopt);
  EXPECT_EQ(lastPickedGroup(withLastPickedGroup(itemid, 0)), std::nullopt);
  EXPECT_EQ(lastPickedGroup("320              0  "), std::nullopt);  // code 48: none
  EXPECT_EQ(lastPickedGroup("320"), std::nullopt);
}

TEST(WindowPositions, StoredRightAlignedPerUserAndWindow) {
  EXPECT_EQ(positionText(12), "  12");
  EXPECT_EQ(positionText(-5), "  -5");
  EXPECT_EQ(positionText(123456), "9999");
  EXPECT_EQ(positionText(-5000), "-999");
  EXPECT_EQ(positionValue("  12                "), 12);
  EXPECT_EQ(positionValue("  -5"), -5);
  EXPECT_EQ(positionValue("    "), 0);
  EXPECT_EQ(positionValue("x"), 0);

  MemoryConfigTable table;
  EXPECT_FALSE(windowPosition(table, "y", "kim", "oscd"));
  EXPECT_TRUE(table.rows().empty());
  storeWindowPosition(table, "y", "kim", "oscd", {10, 20});
  storeWindowPosition(table, "y", "kim", "owpt", {30, 40});
  storeWindowPosition(table, "y1", "kim", "ombs", {1, 2});
  storeWindowPosition(table, "y2", "kim", "ombs", {3, 4});
  storeWindowPosition(table, "y", "lee", "oscd", {5, 6});
  storeWindowPosition(table, "y", "kim", "oscd", {11, 21});
  EXPECT_EQ(table.rows().size(), 5u);
  EXPECT_EQ(table.rows()[0].itemdct, pad("  11", 20));
  EXPECT_EQ(table.rows()[0].itemid, pad("  21", 20));
  EXPECT_EQ(windowPosition(table, "y", "kim", "oscd"), (WindowPosition{11, 21}));
  EXPECT_EQ(windowPosition(table, "y", "kim", "owpt"), (WindowPosition{30, 40}));
  EXPECT_EQ(windowPosition(table, "y1", "kim", "ombs"), (WindowPosition{1, 2}));
  EXPECT_EQ(windowPosition(table, "y2", "kim", "ombs"), (WindowPosition{3, 4}));
  EXPECT_EQ(windowPosition(table, "y", "lee", "oscd"), (WindowPosition{5, 6}));
  EXPECT_FALSE(windowPosition(table, "y", "park", "oscd"));
}

TEST(ConfigRecords, LanguageAndModem) {
  MemoryConfigTable table;
  EXPECT_EQ(languageSetting(table), std::nullopt);
  changeconfig(&table, "z@", "language", "", "", "local");
  EXPECT_EQ(languageSetting(table), pad("local", 20));
  EXPECT_EQ(modemSetting(pad("4", 20), pad("", 20)), (ModemSetting{4, "atdt"}));
  EXPECT_EQ(modemSetting("3", " atdp  "), (ModemSetting{3, "atdp"}));
  EXPECT_EQ(modemSetting("", ""), (ModemSetting{0, "atdt"}));
}

TEST(ConfigRecords, TextTheTableCannotHoldIsRefused) {
  MemoryConfigTable table;
  EXPECT_THROW(changeconfig(&table, "x", "😀", "", "", ""), store::Error);
  EXPECT_TRUE(table.rows().empty());
}

}  // namespace
}  // namespace zentavo::core
