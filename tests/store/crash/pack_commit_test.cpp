// Pack commits in one step and every open respects it: processes that try to
// open a table while it is packed are refused without touching the pack's work
// files, a read-only open finishes a committed pack, and a mark left by a
// writer that died is reported by check until a writable open mends it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "store/cli/tool_runner.h"
#include "store/error.h"
#include "store/fault_file_system.h"
#include "store/table.h"
#include "store/test_dir.h"

namespace zentavo::test {
namespace {

using store::DbfTable;
using store::OpenMode;
using store::Table;

void makeTable(const std::filesystem::path& path, int rows) {
  DbfTable::create(path, store::parseFieldList("name C(12), note M"))->close();
  auto t = Table::open(path, OpenMode::Exclusive);
  t->createTag({"name", "name", "", false, false});
  for (int i = 0; i < rows; ++i) {
    store::Record r = t->dbf().blank();
    t->dbf().setText(r, 0, "n" + std::to_string(i));
    t->dbf().setText(r, 1, std::string(static_cast<std::size_t>(20 + i % 300), 'm'));
    if (i % 2) DbfTable::setDeleted(r, true);
    t->dbf().append(r);
  }
}

TEST(PackCommit, OpensTriedDuringAPackAreRefusedAndLeaveItWhole) {
  TestDir dir;
  const auto path = dir / "p.dbf";
  makeTable(path, 60000);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t packer = fork();
    if (packer == 0) {
      close(ready[0]);
      int status = 0;
      try {
        auto t = Table::open(path, OpenMode::Exclusive);
        char c = 1;
        if (write(ready[1], &c, 1) != 1) _exit(3);
        t->dbf().pack();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "packer: %s\n", e.what());
        status = 2;
      }
      _exit(status);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1) << "the packer did not open the table";
    close(ready[0]);
    // Meanwhile others try to open it, writable and read-only, again and again.
    int refused = 0, opened = 0;
    int status = 0;
    for (;;) {
      for (OpenMode mode : {OpenMode::Shared, OpenMode::ReadOnly}) {
        try {
          auto t = Table::open(path, mode);
          ++opened;
        } catch (const store::Error& e) {
          EXPECT_EQ(e.code(), store::ErrorCode::FileInUse) << e.what();
          ++refused;
        }
      }
      if (waitpid(packer, &status, WNOHANG) == packer) break;
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the pack failed";
    EXPECT_GT(refused + opened, 0);
    auto t = Table::open(path, OpenMode::Shared);
    EXPECT_EQ(t->check(), std::vector<std::string>{});
    for (const char* leftover : {"p.dbf.pack", "p.fpt.pack", "p.cdx.pack", "p.dbf.packed"})
      EXPECT_FALSE(std::filesystem::exists(dir / leftover)) << leftover;
    // The first pack removes the deleted half; later ones find nothing to remove.
    EXPECT_EQ(t->dbf().recordCount(), 30000u);
  }
}

TEST(PackCommit, AReadOnlyOpenFinishesACommittedPack) {
  TestDir dir;
  const auto path = dir / "p.dbf";
  makeTable(path, 40);
  // A committed pack whose renames never ran: the work files are the packed
  // table, made by packing a copy.
  makeTable(dir / "w.dbf", 40);
  Table::open(dir / "w.dbf", OpenMode::Exclusive)->dbf().pack();
  for (const char* ext : {".dbf", ".fpt", ".cdx"})
    std::filesystem::copy_file(dir / (std::string("w") + ext), dir / (std::string("p") + ext + ".pack"));
  std::ofstream(dir / "p.dbf.packed").put('x');
  {
    auto t = Table::open(path, OpenMode::ReadOnly);
    EXPECT_EQ(t->dbf().recordCount(), 20u);
    EXPECT_EQ(t->check(), std::vector<std::string>{});
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "p.dbf.packed"));
  EXPECT_FALSE(std::filesystem::exists(dir / "p.cdx.pack"));
}

TEST(IntentMark, ALeftOverMarkIsReportedUntilAWritableOpenMendsIt) {
  TestDir dir;
  const auto path = dir / "t.dbf";
  makeTable(path, 10);
  // A writer died mid-append: its row is there, counted, but the index lacks it.
  {
    auto raw = DbfTable::open(path, OpenMode::Exclusive);
    store::Record r = raw->blank();
    raw->setText(r, 0, "half done");
    raw->append(r);
    raw->flush();
  }
  store::IntentFile mark;
  mark.bind(path, true);
  store::Intent intent;
  intent.kind = store::Intent::Kind::Append;
  intent.count = 10;
  mark.set(intent);
  mark.close();
  ToolResult c = runTool({"check", path.string()});
  EXPECT_EQ(c.status, 2);
  EXPECT_NE(c.out.find("an intent mark is left over: an append"), std::string::npos) << c.out;
  // The next writable open cuts the append back and rebuilds the index.
  Table::open(path, OpenMode::Shared);
  ToolResult after = runTool({"check", path.string()});
  EXPECT_EQ(after.status, 0) << after.out;
  EXPECT_EQ(Table::open(path, OpenMode::ReadOnly)->dbf().recordCount(), 10u);
}

// The mark is made in two writes, its body and then its kind byte: a first write
// cut short anywhere leaves a mark that reads as nothing in flight.
TEST(IntentMark, AMarkCutShortInItsFirstWriteSaysNothingIsInFlight) {
  TestDir dir;
  const auto table = dir / "t.dbf";
  store::Intent intent;
  intent.kind = store::Intent::Kind::Write;
  intent.count = 10;
  intent.recno = 3;
  intent.before = std::string(100, 'r');
  // Inside the fixed part, inside the before-image, and the body whole but the kind byte lost.
  for (std::int64_t budget : {20, 50, 132}) {
    SCOPED_TRACE(budget);
    std::filesystem::remove(store::IntentFile::pathFor(table));
    FaultFileSystem fs;
    {
      store::FileSystem::Scoped use(fs);
      store::IntentFile mark;
      mark.bind(table, true);
      fs.failWritesAfter(budget, EIO);
      EXPECT_THROW(mark.set(intent), store::Error);
      mark.close();
    }
    store::IntentFile reader;
    reader.bind(table, false);
    std::optional<store::Intent> read;
    EXPECT_NO_THROW(read = reader.read());
    EXPECT_FALSE(read) << read->describe();
  }
  // Whole, the same mark reads back.
  std::filesystem::remove(store::IntentFile::pathFor(table));
  store::IntentFile mark;
  mark.bind(table, true);
  mark.set(intent);
  std::optional<store::Intent> read = mark.read();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->kind, store::Intent::Kind::Write);
  EXPECT_EQ(read->before, intent.before);
}

// Rows mended by an open without the index leave the index marked stale, and
// the changes after it keep that mark: the next open with the index rebuilds it.
TEST(IntentMark, TheIndexLeftBehindByAMendIsRebuiltEvenAfterLaterChanges) {
  TestDir dir;
  const auto path = dir / "t.dbf";
  makeTable(path, 10);
  {
    auto raw = DbfTable::open(path, OpenMode::Exclusive);
    store::Record r = raw->blank();
    raw->setText(r, 0, "half done");
    raw->append(r);
    raw->flush();
  }
  store::IntentFile mark;
  mark.bind(path, true);
  store::Intent intent;
  intent.kind = store::Intent::Kind::Append;
  intent.count = 10;
  mark.set(intent);
  mark.close();
  {
    auto raw = DbfTable::open(path, OpenMode::Shared);  // mends the rows, without the index
    EXPECT_EQ(raw->recordCount(), 10u);
    store::Record r = raw->blank();
    raw->setText(r, 0, "after");
    raw->append(r);  // a change of its own, marked and cleared
    raw->flush();
  }
  auto t = Table::open(path, OpenMode::Shared);
  EXPECT_EQ(t->check(), std::vector<std::string>{});
  EXPECT_EQ(t->tag("name").entries().size(), 11u);
}

}  // namespace
}  // namespace zentavo::test
