// The index subcommands of zentavo-db and the index side of dump, check and the
// write subcommands, run as a process.
#include <gtest/gtest.h>

#include <fstream>

#include "store/cli/csv_text.h"
#include "store/cli/tool_runner.h"
#include "store/test_dir.h"

namespace zentavo::test {
namespace {

// Builds one small table with three index tags and checks that the tool reads through them, keeps
// them right across writes and reports when they no longer fit the data. SetUp leaves the same
// starting state for each test, and column picks one column out of a dump so that row order can be
// compared directly. The damage test depends on its order of steps, since each one works on the
// table the last one left. The final test uses a larger table of its own to compare two ways of
// reading an order.
class IndexCli : public testing::Test {
 protected:
  void SetUp() override {
    table = (dir / "w.dbf").string();
    ASSERT_EQ(runTool({"create", table, "ymd C(10), pname C(19), price N(14,2)"}).status, 0);
    // The physical order differs from the order of every key: by date the records run 2, 1, 3. The
    // negative price keeps record 3 out of the tag "live".
    ASSERT_EQ(runTool({"append", table, "-"}, "ymd,pname,price\n2024.03.02,다리,300\n2024.03.01,도로,100\n2024.10.01,건물,-50\n").status, 0);
    ASSERT_EQ(runTool({"index", table, "wdpjt", "ymd+pname"}).status, 0);
    ASSERT_EQ(runTool({"index", table, "price", "price", "--descending"}).status, 0);
    ASSERT_EQ(runTool({"index", table, "live", "pname", "--for", "price > 0"}).status, 0);
  }
  std::vector<std::string> column(const ToolResult& r, std::size_t c) {
    std::vector<std::string> out;
    auto rows = parseCsv(r.out);
    // Skips the header line. In this table columns 0 and 1 are recno and deleted, followed by ymd,
    // pname and price at 2, 3 and 4.
    for (std::size_t i = 1; i < rows.size(); ++i) out.push_back(rows[i].at(c));
    return out;
  }

  TestDir dir;
  std::string table;
};

TEST_F(IndexCli, OrdersFiltersAndSeeks) {
  EXPECT_EQ(column(runTool({"dump", table, "--order", "wdpjt"}), 0), (std::vector<std::string>{"2", "1", "3"}));
  EXPECT_EQ(column(runTool({"dump", table, "--order", "price"}), 4), (std::vector<std::string>{"300.00", "100.00", "-50.00"}));
  // Text comparison with = goes by the length of the right side, so one syllable matches the
  // longer name in record 2.
  EXPECT_EQ(column(runTool({"dump", table, "--filter", "price > 0 AND pname = '도'"}), 0), (std::vector<std::string>{"2"}));
  // A partial key finds the first key that begins with it, here 2024.03.01 in record 2. No key
  // begins with 2024.05, so the plain seek ends at eof, while --near stops at the next higher key,
  // 2024.10.01 in record 3.
  EXPECT_EQ(runTool({"seek", table, "wdpjt", "2024.03"}).out, "2\n");
  EXPECT_EQ(runTool({"seek", table, "wdpjt", "2024.05"}).out, "eof\n");
  EXPECT_EQ(runTool({"seek", table, "wdpjt", "2024.05", "--near"}).out, "3\n");
  auto info = runTool({"info", table});
  EXPECT_NE(info.out.find("\"name\": \"LIVE\""), std::string::npos);
  EXPECT_NE(info.out.find("\"for\": \"price > 0\""), std::string::npos);
  EXPECT_EQ(runTool({"index", table, "bad", "price +"}).status, 1);
  EXPECT_EQ(runTool({"dump", table, "--order", "nosuch"}).status, 1);
}

TEST_F(IndexCli, WritesKeepEveryTagRightAndCheckFindsDamage) {
  // The new price lifts record 3 above zero, so it has to enter the tag "live", and its new name
  // also changes the key in "wdpjt".
  ASSERT_EQ(runTool({"replace", table, "3", "price=5", "pname=가게"}).status, 0);
  ASSERT_EQ(runTool({"delete", table, "1"}).status, 0);
  ASSERT_EQ(runTool({"append", table, "-"}, "ymd,pname,price\n2023.12.31,첫날,7\n").status, 0);
  ASSERT_EQ(runTool({"check", table}).status, 0);
  ASSERT_EQ(runTool({"pack", table}).status, 0);
  auto check = runTool({"check", table});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  // Pack has removed record 1 and renumbered the others, so the tags must point to the new
  // numbers.
  EXPECT_EQ(column(runTool({"dump", table, "--order", "live"}), 3), (std::vector<std::string>{"가게", "도로", "첫날"}));
  ASSERT_EQ(runTool({"reindex", table}).status, 0);
  EXPECT_EQ(runTool({"check", table}).status, 0);
  // A key changed behind the index's back is found by check, and reindex mends it.
  {
    // The inner block closes the stream, which writes the bytes to the file before check runs.
    std::fstream f(dir / "w.dbf", std::ios::binary | std::ios::in | std::ios::out);
    // The header is 32 + 3 * 32 + 1 + 263 = 392 bytes, and one more skips the deletion flag. The
    // write at 393 therefore changes the year in the first record's ymd.
    f.seekp(32 + 3 * 32 + 1 + 263 + 1);
    f.write("1999", 4);
  }
  auto damaged = runTool({"check", table});
  EXPECT_EQ(damaged.status, 2);
  EXPECT_NE(damaged.out.find("tag WDPJT"), std::string::npos) << damaged.out;
  ASSERT_EQ(runTool({"reindex", table}).status, 0);
  EXPECT_EQ(runTool({"check", table}).status, 0);
  // A damaged index file: a clear error naming it, exit 2, never a crash.
  std::ofstream(dir / "w.cdx", std::ios::binary | std::ios::trunc) << std::string(1024, '\xEE');
  auto broken = runTool({"dump", table, "--order", "wdpjt"});
  EXPECT_EQ(broken.status, 2);
  EXPECT_NE(broken.err.find("w.cdx"), std::string::npos) << broken.err;
  EXPECT_EQ(runTool({"check", table}).status, 2);
}

// An ascending order without a filter is read from the tag in batches, records by
// runs of adjacent numbers and memos ahead in record order: over several batches,
// keys in shuffled order, memos empty, short and longer than a page, deleted rows
// and a FOR tag, it gives the rows the cursor walk gives.
TEST_F(IndexCli, OrderedDumpReadsTheRowsTheCursorWalkReads) {
  const std::string big = (dir / "big.dbf").string();
  ASSERT_EQ(runTool({"create", big, "name C(12), qty N(8,0), note M"}).status, 0);
  std::string csv = "name,qty,note\n";
  for (int i = 0; i < 10000; ++i) {
    const std::string note = i % 3 ? "" : i % 101 ? "메모 " + std::to_string(i) : std::string(5000, 'a' + i % 26);
    csv += "이름" + std::to_string((i * 7919) % 10000) + "," + std::to_string(i % 50) + "," + note + "\n";
  }
  ASSERT_EQ(runTool({"append", big, "-"}, csv).status, 0);
  ASSERT_EQ(runTool({"index", big, "name", "name"}).status, 0);
  ASSERT_EQ(runTool({"index", big, "some", "name", "--for", "qty > 20"}).status, 0);
  std::vector<std::string> gone;
  for (int r = 7; r <= 10000; r += 7) gone.push_back(std::to_string(r));
  std::vector<std::string> args = {"delete", big};
  args.insert(args.end(), gone.begin(), gone.end());
  ASSERT_EQ(runTool(args).status, 0);
  for (const char* tag : {"name", "some"}) {
    for (bool withDeleted : {false, true}) {
      SCOPED_TRACE(std::string(tag) + (withDeleted ? " --deleted" : ""));
      std::vector<std::string> fast = {"dump", big, "--order", tag};
      std::vector<std::string> walked = {"dump", big, "--order", tag, "--filter", ".T."};
      if (withDeleted) {
        fast.push_back("--deleted");
        walked.push_back("--deleted");
      }
      const ToolResult a = runTool(fast), b = runTool(walked);
      ASSERT_EQ(a.status, 0) << a.err;
      EXPECT_GT(parseCsv(a.out).size(), 2000u);
      EXPECT_TRUE(a.out == b.out);
    }
  }
}

// Past the first batch of entries: the rows at the batches' edges go out once
// each, in tag order, with their memos.
TEST_F(IndexCli, OrderedDumpOfManyBatchesKeepsTheRowsAtTheirEdges) {
  const std::string big = (dir / "many.dbf").string();
  ASSERT_EQ(runTool({"create", big, "name C(8), note M"}).status, 0);
  std::string csv = "name,note\n";
  const int rows = 140000;
  for (int i = 0; i < rows; ++i)
    csv += "n" + std::to_string((i * 7919) % 100) + "," + (i % 5 ? "" : "memo " + std::to_string(i)) + "\n";
  ASSERT_EQ(runTool({"append", big, "-"}, csv).status, 0);
  ASSERT_EQ(runTool({"index", big, "name", "name"}).status, 0);
  const ToolResult a = runTool({"dump", big, "--order", "name"});
  const ToolResult b = runTool({"dump", big, "--order", "name", "--filter", ".T."});
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(parseCsv(a.out).size(), static_cast<std::size_t>(rows) + 1);
  EXPECT_TRUE(a.out == b.out);
}

}  // namespace
}  // namespace zentavo::test
