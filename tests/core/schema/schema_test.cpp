// The table schema: layouts checked by hand against the tables of the system,
// names the table format can hold, tags that name real fields, and every table
// created on disk.
#include "core/schema/schema.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "store/dbf_table.h"
#include "store/error.h"
#include "store/test_dir.h"

namespace zentavo::core {
namespace {

using store::FieldType;

// Commas go in only once out is non-empty, so there is none at either end. One text comparison
// then checks names, number and order of the fields together; a table without fields gives an
// empty text.
std::string fieldNames(const TableDef& t) {
  std::string out;
  for (const auto& f : t.fields) out += (out.empty() ? "" : ",") + f.name;
  return out;
}

TEST(Schema, SpotChecksOfLayouts) {
  const TableDef& wdpjt = schemaTable("wdpjt");
  EXPECT_EQ(wdpjt.directory, "project");
  EXPECT_EQ(fieldNames(wdpjt), "ymd,pname,process1,process2,utility,qtty,uprice,price");
  EXPECT_EQ(wdpjt.recordLength(), 97);
  EXPECT_EQ(wdpjt.tag("wdpjt")->key, "ymd+pname+process1+process2+utility");
  EXPECT_EQ(wdpjt.order, "wdpjt");

  const TableDef& calendar = schemaTable("calendar");
  EXPECT_EQ(calendar.directory, "diary");
  EXPECT_EQ(fieldNames(calendar),
            "ymd,id,lymd,sun1,sun2,moon1,moon2,tide,tide11,tide21,tide31,tide41,tide12,tide22,tide32,tide42");
  EXPECT_EQ(calendar.recordLength(), 84);
  EXPECT_EQ(calendar.tag("solar")->key, "ymd");
  // SUBSTR counts from 1, so a lymd of 2026.04.01 gives 2026.04, then id, then 01. The second dot
  // is dropped and id ranks ahead of the day within a month.
  EXPECT_EQ(calendar.tag("lunar")->key, "LEFT(lymd,7)+id+SUBSTR(lymd,9,2)");
  EXPECT_EQ(calendar.order, "solar");

  const TableDef& customer = schemaTable("customer");
  EXPECT_EQ(customer.directory, "basedata");
  // The text and pointers do not add up to 209 alone: a record starts with a one-byte deletion
  // flag, so 1 + 200 + 2 * 4.
  EXPECT_EQ(customer.recordLength(), 209);  // 200 bytes of text, two memo pointers
  // Positions count from 0, and at() throws on a list that is too short instead of reading past
  // its end.
  EXPECT_EQ(customer.fields.at(12).type, FieldType::Memo);
  EXPECT_EQ(customer.fields.at(13).type, FieldType::General);
  ASSERT_EQ(customer.tags.size(), 6u);
  EXPECT_EQ(customer.tag("ctn131")->key, "ctname1+ctname3+ctcode1");
  EXPECT_EQ(customer.order, "ctc4");

  EXPECT_EQ(schemaTable("aconfig").tag("aconfig")->key, "id1+item1+item2");
  EXPECT_EQ(schemaTable("aconfig").directory, "");
  EXPECT_EQ(schemaTable("ldefine").recordLength(), 341);
  EXPECT_EQ(schemaTable("apjt").order, "type");
  EXPECT_EQ(schemaTable("apjt").tag("type")->key, "type+item1+item2+item3");
  // The leading 1 is the deletion flag, the rest are field widths; the sum is 172.
  EXPECT_EQ(schemaTable("wpjt").recordLength(), 1 + 1 + 19 + 4 * 10 + 10 + 10 + 4 * 10 + 11 + 6 + 2 * 15 + 4);
  EXPECT_EQ(schemaTable("diary").fields.at(3).decimals, 1);
  // Both tags use the same three fields. This one sorts by day first, the next by ctcode4 first,
  // so swapping them would change which rows lie together.
  EXPECT_EQ(schemaTable("mdiary").tag("mdiary")->key, "ymd+ctcode4+item");
  EXPECT_EQ(schemaTable("mdiary").tag("mdiaryc")->key, "ctcode4+ymd+item");
  EXPECT_EQ(fieldNames(schemaTable("bpjt12")),
            "pname,order1,process1,order2,process2,date,day1,day2,bdate,bday1,bday2");
  EXPECT_TRUE(schemaTable("bpjt21").tags.empty());
  EXPECT_EQ(fieldNames(schemaTable("e")), fieldNames(schemaTable("aconfig")));
  EXPECT_TRUE(schemaTable("e").tags.empty());
  EXPECT_EQ(schemaTable("u").tag("uprint")->key, "pname+process1+process2");
  EXPECT_EQ(schemaTable("pddaily").fields.at(2).length, 21);
}

TEST(Schema, HoldsEveryTableOfTheSystem) {
  std::set<std::string> names;
  // insert() returns false in second for a name already present. The set comparison below would
  // not notice a duplicate, because a set keeps one copy.
  for (const TableDef& t : schemaTables()) EXPECT_TRUE(names.insert(t.name).second) << t.name << " twice";
  std::set<std::string> expected = {
      "aconfig", "ldefine", "customer", "cttel",  "ctmail", "ctweb",  "cscode4", "cscode4c", "posddds",
      "adposddd", "calendar", "diary",   "memorial", "mdiary", "apjt",  "apjt11",  "apjt12",   "apjt21",
      "apjt22",  "wpjt",    "wpjt11",   "wpjt12", "wpjt2",  "wpjt21", "wpjt22",  "wdpjt",    "stpu",
      "mpjt",    "bpjt11",  "bpjt12",   "bpjt21", "bpjt22", "e",      "pdaddress", "pdproject", "pddaily", "u"};
  // Equality works both ways: a table dropped from the schema fails here, and so does a new one
  // until it is added to the list.
  EXPECT_EQ(names, expected);
}

TEST(Schema, NamesFitTheTableFormatAndTagsNameRealFields) {
  for (const TableDef& t : schemaTables()) {
    std::set<std::string> fields;
    for (const auto& f : t.fields) {
      // The DBF header gives a field name 11 bytes including the closing zero, which leaves ten
      // characters.
      EXPECT_LE(f.name.size(), 10u) << t.name << "." << f.name;
      EXPECT_TRUE(fields.insert(f.name).second) << t.name << "." << f.name << " twice";
    }
    for (const store::TagDef& tag : t.tags) {
      EXPECT_LE(tag.name.size(), 10u) << t.name << " tag " << tag.name;
      // Every name in the expression other than a function is a field of the table.
      const std::string& e = tag.key;
      // The loop header has no step because both branches move i themselves. LEFT(lymd,7)+id
      // yields the words LEFT, lymd and id; the 7 is skipped since a word must start with a
      // letter.
      for (std::size_t i = 0; i < e.size();) {
        if (!std::isalpha(static_cast<unsigned char>(e[i]))) {
          ++i;
          continue;
        }
        // Digits are accepted after the first letter, so process1 is read as one word and not cut
        // to process.
        std::size_t j = i;
        while (j < e.size() && std::isalnum(static_cast<unsigned char>(e[j]))) ++j;
        std::string word = e.substr(i, j - i);
        // These two are the functions known here, in capitals. A key using another function would
        // be reported as naming a missing field until it is added.
        if (word != "LEFT" && word != "SUBSTR") {
          EXPECT_TRUE(fields.count(word)) << t.name << " tag " << tag.name << ": " << word;
        }
        i = j;
      }
    }
    // An empty order means that no tag is preselected, as tables without tags need; any other
    // value must name a tag of the same table.
    if (!t.order.empty()) {
      EXPECT_NE(t.tag(t.order), nullptr) << t.name << " order " << t.order;
    }
    EXPECT_TRUE(t.directory == "" || t.directory == "basedata" || t.directory == "diary" || t.directory == "project");
    // Reads as an implication: a per-user table must have an empty directory, that is, lie in the
    // program directory itself.
    EXPECT_TRUE(!t.perUser || t.directory.empty()) << t.name;
  }
}

TEST(Schema, EveryTableCanBeCreated) {
  test::TestDir dir;
  // Table paths point into these subfolders, so they are made before the first file is created.
  for (std::string_view sub : kDataDirectories) std::filesystem::create_directories(dir.path() / sub);
  for (const TableDef& t : schemaTables()) {
    // A per-user file name has a user part after the table name, here the fixed text cuser.
    std::filesystem::path file = t.perUser ? dir.path() / (t.name + "cuser.dbf") : t.path(dir.path());
    auto table = store::DbfTable::create(file, t.fields);
    EXPECT_EQ(table->recordLength(), t.recordLength()) << t.name;
    // Fatal on purpose: the loop below indexes t.fields by the table's own count, and a larger
    // count would run past the vector.
    ASSERT_EQ(table->fieldCount(), static_cast<int>(t.fields.size())) << t.name;
    for (int i = 0; i < table->fieldCount(); ++i) {
      EXPECT_EQ(table->fieldIndex(t.fields[static_cast<std::size_t>(i)].name), i) << t.name;
      EXPECT_EQ(table->field(i).decimals, t.fields[static_cast<std::size_t>(i)].decimals) << t.name;
    }
    table->close();
    bool memo = false;
    for (const auto& f : t.fields) memo = memo || store::isMemoType(f.type);
    // The .fpt file must exist exactly when a field has a memo type, so a missing memo file and a
    // needless one both fail.
    EXPECT_EQ(std::filesystem::exists(std::filesystem::path(file).replace_extension(".fpt")), memo) << t.name;
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "basedata/customer.dbf"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "aconfig.dbf"));
}

TEST(Schema, LookupsByName) {
  // Pointers are compared, so both lookups must return the same definition object, whatever the
  // case of the name. For an unknown name findTable gives null while schemaTable throws.
  EXPECT_EQ(findTable("WDPJT"), &schemaTable("wdpjt"));
  EXPECT_EQ(findTable("nosuch"), nullptr);
  EXPECT_THROW(schemaTable("nosuch"), store::Error);
  EXPECT_EQ(schemaTable("cttel").path("/p"), "/p/basedata/cttel.dbf");
  EXPECT_EQ(schemaTable("ldefine").path("/p"), "/p/ldefine.dbf");
  // An import name is a table name plus a final a, in either case. The plain name and the ending b
  // give null.
  EXPECT_EQ(importLayout("aconfiga"), findTable("aconfig"));
  EXPECT_EQ(importLayout("CalendarA"), findTable("calendar"));
  EXPECT_EQ(importLayout("memoriala"), findTable("memorial"));
  EXPECT_EQ(importLayout("diary"), nullptr);
  EXPECT_EQ(importLayout("aconfigb"), nullptr);
  EXPECT_EQ(schemaTable("customer").tag("CTC4"), schemaTable("customer").tag("ctc4"));
}

}  // namespace
}  // namespace zentavo::core
