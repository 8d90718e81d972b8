// Rebuilding an index: a reindex or a tag replaced in a table opened
// exclusively writes a new file and renames it into place, so the index stays
// the size of a fresh build however often it is rebuilt; handles on tags stay
// valid across the switch; a shared table rebuilds each tag in place.
#include <gtest/gtest.h>

#include "store/table.h"
#include "store/test_dir.h"

namespace zentavo::test {
namespace {

using store::OpenMode;
using store::Table;

void makeTable(const std::filesystem::path& path, int rows) {
  store::DbfTable::create(path, store::parseFieldList("name C(20), qty N(8,0)"))->close();
  auto t = Table::open(path, OpenMode::Exclusive);
  t->createTag({"name", "name", "", false, false});
  t->createTag({"qty", "str(qty,8)", "", false, false});
  for (int i = 0; i < rows; ++i) {
    store::Record r = t->dbf().blank();
    t->dbf().setText(r, 0, "name " + std::to_string((i * 7919) % rows));
    t->dbf().setNumber(r, 1, i);
    if (i % 4 == 0) store::DbfTable::setDeleted(r, true);
    t->dbf().append(r);
  }
}

std::uintmax_t indexSize(const TestDir& dir) { return std::filesystem::file_size(dir / "t.cdx"); }

// The size of the same tags built once, on a copy of the table.
std::uintmax_t freshBuildSize(const TestDir& dir) {
  std::filesystem::copy_file(dir / "t.dbf", dir / "fresh.dbf", std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(dir / "fresh.cdx");
  auto t = Table::openWithoutIndex(dir / "fresh.dbf", OpenMode::Exclusive);
  t->dbf().setStructuralIndexFlag(false);
  t->createTag({"name", "name", "", false, false});
  t->createTag({"qty", "str(qty,8)", "", false, false});
  return std::filesystem::file_size(dir / "fresh.cdx");
}

TEST(IndexRebuild, ReindexReplaceAndPackKeepTheFileAtTheSizeOfAFreshBuild) {
  TestDir dir;
  makeTable(dir / "t.dbf", 4000);
  const std::uintmax_t fresh = freshBuildSize(dir);
  {
    auto t = Table::open(dir / "t.dbf", OpenMode::Exclusive);
    for (int i = 0; i < 6; ++i) t->reindex();
    t->createTag({"qty", "str(qty,8)", "", false, false});  // replaces the tag
    EXPECT_EQ(t->check(), std::vector<std::string>{});
  }
  EXPECT_EQ(indexSize(dir), fresh);
  EXPECT_FALSE(std::filesystem::exists(dir / "t.cdx.reindex"));
  {
    auto t = Table::open(dir / "t.dbf", OpenMode::Exclusive);
    t->dbf().pack();
    t->dbf().pack();
    EXPECT_EQ(t->dbf().recordCount(), 3000u);
    EXPECT_EQ(t->check(), std::vector<std::string>{});
  }
  EXPECT_EQ(indexSize(dir), freshBuildSize(dir));
}

TEST(IndexRebuild, TagHandlesFollowTheIndexIntoTheNewFile) {
  TestDir dir;
  makeTable(dir / "t.dbf", 500);
  auto t = Table::open(dir / "t.dbf", OpenMode::Exclusive);
  store::CdxTag name = t->tag("name");
  const auto before = name.entries();
  t->reindex();
  EXPECT_EQ(name.entries(), before);
  store::CdxPosition pos = name.seek("name 1");
  ASSERT_FALSE(pos.atEnd());
  EXPECT_TRUE(pos.startsWith("name 1"));
}

TEST(IndexRebuild, ASharedTableRebuildsEachTagInPlace) {
  TestDir dir;
  makeTable(dir / "t.dbf", 2000);
  auto t = Table::open(dir / "t.dbf", OpenMode::Shared);
  auto other = Table::open(dir / "t.dbf", OpenMode::Shared);  // another user of the same index
  const auto before = other->tag("qty").entries();
  t->createTag({"qty", "str(qty,8)", "", false, false});
  t->reindex();
  EXPECT_EQ(t->check(), std::vector<std::string>{});
  EXPECT_EQ(other->tag("qty").entries(), before);
  std::vector<std::string> names;
  for (const auto& info : other->tags()) names.push_back(info.name);
  EXPECT_EQ(names, (std::vector<std::string>{"NAME", "QTY"}));
}

TEST(IndexRebuild, RebuildIndexWritesAMissingStructuralIndexFromTagDescriptions) {
  TestDir dir;
  makeTable(dir / "t.dbf", 300);
  std::filesystem::remove(dir / "t.cdx");
  auto t = Table::openWithoutIndex(dir / "t.dbf", OpenMode::Exclusive);
  t->rebuildIndex({{"name", "name", "", false, false}, {"qty", "str(qty,8)", "", false, false}});
  EXPECT_TRUE(t->dbf().tableFlags() & store::kFlagStructuralCdx);
  EXPECT_EQ(t->check(), std::vector<std::string>{});
  EXPECT_EQ(t->tag("qty").keyCount(), 300u);
  // A bad key is refused before any file is written.
  EXPECT_THROW(t->rebuildIndex({{"bad", "nosuchfield", "", false, false}}), store::Error);
  EXPECT_TRUE(t->hasTag("name"));
}

}  // namespace
}  // namespace zentavo::test
