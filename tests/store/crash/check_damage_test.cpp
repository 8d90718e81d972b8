// `zentavo-db check` on each kind of damage a crash or a careless set-up
// leaves: it names the damage and exits 2; `zentavo-db reindex` then mends
// what an index rebuild can mend, taking the tags of the program's own tables
// from their layout.
#include <gtest/gtest.h>

#include <fstream>

#include "store/cli/tool_runner.h"
#include "store/table.h"
#include "store/test_dir.h"

namespace zentavo::test {
namespace {

using store::OpenMode;
using store::Table;

// `cscode4` has the layout of the program's table of that name (tags c and c1).
class CheckDamage : public testing::Test {
 protected:
  void SetUp() override {
    table = (dir / "cscode4.dbf").string();
    ASSERT_EQ(runTool({"create", table, "name C(10), code C(2), num N(5,0)"}).status, 0);
    ASSERT_EQ(runTool({"append", table, "-"}, "name,code,num\n상품,AA,0\n비품,BA,3\n지원,CA,1\n").status, 0);
    ASSERT_EQ(runTool({"index", table, "c", "code"}).status, 0);
    ASSERT_EQ(runTool({"index", table, "c1", "name+code"}).status, 0);
    ASSERT_EQ(runTool({"check", table}).status, 0);
  }

  void expectDamage(const std::string& what) {
    ToolResult r = runTool({"check", table});
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.out.find(what), std::string::npos) << r.out << r.err;
  }

  void expectMendedByReindex() {
    ToolResult r = runTool({"reindex", table});
    ASSERT_EQ(r.status, 0) << r.err;
    ToolResult c = runTool({"check", table});
    EXPECT_EQ(c.status, 0) << c.out << c.err;
    EXPECT_EQ(runTool({"seek", table, "c1", "비품"}).out, "2\n");
  }

  TestDir dir;
  std::string table;
};

TEST_F(CheckDamage, AMissingStructuralIndexIsReportedAndRebuiltFromTheLayout) {
  std::filesystem::remove(dir / "cscode4.cdx");
  expectDamage("the structural index cscode4.cdx is missing");
  expectMendedByReindex();
}

TEST_F(CheckDamage, ATagListShortOfTheLayoutsTagsIsReportedAndCompleted) {
  {
    auto t = Table::open(table, OpenMode::Exclusive);
    t->dropTag("c1");
  }
  expectDamage("tag C1 of the table's layout is missing");
  expectMendedByReindex();
  // With no index at all and no index flag, the layout still asks for its tags.
  std::filesystem::remove(dir / "cscode4.cdx");
  Table::openWithoutIndex(table, OpenMode::Exclusive)->dbf().setStructuralIndexFlag(false);
  expectDamage("tag C of the table's layout is missing");
  expectMendedByReindex();
}

TEST_F(CheckDamage, ATagWithAnotherKeyThanTheLayoutsIsReported) {
  ASSERT_EQ(runTool({"index", table, "c1", "code+name"}).status, 0);
  expectDamage("tag C1 has the key \"code+name\", the table's layout says \"name+code\"");
}

TEST_F(CheckDamage, AnIndexOutOfStepIsReported) {
  {
    // The record changes behind the index's back.
    auto t = store::DbfTable::open(table, OpenMode::Exclusive);
    store::Record r = t->read(3);
    t->setText(r, 1, "ZZ");
    t->write(r);
  }
  expectDamage("tag C:");
  expectMendedByReindex();
}

TEST_F(CheckDamage, AMissingIndexOfATableOutsideTheLayoutCannotBeRebuiltAndSaysSo) {
  const std::string other = (dir / "other.dbf").string();
  ASSERT_EQ(runTool({"create", other, "code C(2)"}).status, 0);
  ASSERT_EQ(runTool({"index", other, "c", "code"}).status, 0);
  std::filesystem::remove(dir / "other.cdx");
  ToolResult c = runTool({"check", other});
  EXPECT_EQ(c.status, 2);
  ToolResult r = runTool({"reindex", other});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("zentavo-db index"), std::string::npos) << r.err;
}

TEST(CheckMemo, MemoBlocksPastTheEndAreReported) {
  TestDir dir;
  const std::string table = (dir / "m.dbf").string();
  ASSERT_EQ(runTool({"create", table, "name C(10), note M"}).status, 0);
  ASSERT_EQ(runTool({"append", table, "-"}, "name,note\na,첫 메모\nb,둘째 메모\n").status, 0);
  ASSERT_EQ(runTool({"check", table}).status, 0);
  // The memo file cut back behind the table's back, as a full disk can leave it.
  std::filesystem::resize_file(dir / "m.fpt", 512 + 64);
  ToolResult r = runTool({"check", table});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("record 2 field NOTE"), std::string::npos) << r.out;
  // Blocks still in the file but past the header's next free block: the next
  // memo written would land on them.
  std::filesystem::remove(dir / "m.dbf");
  ASSERT_EQ(runTool({"create", table, "name C(10), note M"}).status, 0);
  ASSERT_EQ(runTool({"append", table, "-"}, "name,note\na,첫 메모\nb,둘째 메모\n").status, 0);
  {
    std::fstream f(dir / "m.fpt", std::ios::binary | std::ios::in | std::ios::out);
    const char next[4] = {0, 0, 0, 9};  // block 9: the second memo's own block
    f.write(next, 4);
  }
  ToolResult past = runTool({"check", table});
  EXPECT_EQ(past.status, 2);
  EXPECT_NE(past.out.find("record 2 field NOTE: memo block 9 lies past the memo file's next free block 9"), std::string::npos)
      << past.out;
}

}  // namespace
}  // namespace zentavo::test
