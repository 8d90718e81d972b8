// zentavo-db append is all or nothing: rows stream in one batch, and a bad
// value far into the input cuts the table, its memos and its index back to
// what they were; the message names the line, the row and the reason.
#include <gtest/gtest.h>

#include <fstream>

#include "store/cli/tool_runner.h"
#include "store/test_dir.h"

namespace zentavo::test {
namespace {

class AppendCli : public testing::Test {
 protected:
  void SetUp() override {
    table = (dir / "t.dbf").string();
    ASSERT_EQ(runTool({"create", table, "name C(10), qty N(8,2), ratio B, note M"}).status, 0);
    ASSERT_EQ(runTool({"append", table, "-"}, "name,qty,note\n첫째,1,메모 하나\n둘째,2,\n").status, 0);
    ASSERT_EQ(runTool({"index", table, "name", "name"}).status, 0);
    ASSERT_EQ(runTool({"index", table, "qty", "str(qty,8,2)"}).status, 0);
  }

  // The table's and the memo file's bytes: what "as it was" means (the index
  // is compared by check and seek, since its pages may be laid out anew).
  std::string files() {
    std::string all;
    for (const char* ext : {".dbf", ".fpt"}) {
      std::ifstream in(dir / (std::string("t") + ext), std::ios::binary);
      all += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      all += '|';
    }
    return all;
  }

  TestDir dir;
  std::string table;
};

TEST_F(AppendCli, ABadValueFarIntoTheInputLeavesTheTableAsItWas) {
  std::string csv = "name,qty,note\n";
  for (int i = 1; i <= 3000; ++i)
    csv += "이름" + std::to_string(i % 100) + "," + (i == 2000 ? std::string("abc") : std::to_string(i)) + ",메모 " +
           std::string(static_cast<std::size_t>(i % 50), 'x') + "\n";
  const std::string before = files();
  ToolResult r = runTool({"append", table, "-"}, csv);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("line 2001: field QTY: \"abc\" is not a number (row 2000 of the input); nothing was appended"),
            std::string::npos)
      << r.err;
  // The rows before it were written and are gone again.
  ToolResult info = runTool({"info", table});
  EXPECT_NE(info.out.find("\"records\": 2"), std::string::npos) << info.out;
  EXPECT_EQ(runTool({"check", table}).status, 0);
  EXPECT_EQ(files(), before);
  EXPECT_EQ(runTool({"seek", table, "name", "이름1"}).out, "eof\n");
  // The same input mended goes in whole.
  csv.replace(csv.find(",abc,"), 5, ",2000,");
  ASSERT_EQ(runTool({"append", table, "-"}, csv).status, 0);
  EXPECT_NE(runTool({"info", table}).out.find("\"records\": 3002"), std::string::npos);
  EXPECT_EQ(runTool({"check", table}).status, 0);
}

TEST_F(AppendCli, ValuesThatWouldBeChangedAreRefusedWithTheFieldAndWhy) {
  struct Case {
    const char* csv;
    const char* message;
  };
  const Case cases[] = {
      {"name\n열한바이트가넘는이름\n", "field NAME: \"열한바이트가넘는이름\" takes 20 bytes, the field holds 10 (C(10))"},
      {"name\nabcdefghijk\n", "field NAME: \"abcdefghijk\" takes 11 bytes, the field holds 10 (C(10))"},
      {"qty\nnan\n", "field QTY: \"nan\" is not a number"},
      {"qty\n-inf\n", "field QTY: \"-inf\" is not a number"},
      {"ratio\ninf\n", "field RATIO: \"inf\" is not a number"},
      {"ratio\nNaN\n", "field RATIO: \"NaN\" is not a number"},
  };
  const std::string before = files();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv);
    ToolResult r = runTool({"append", table, "-"}, c.csv);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(std::string("line 2: ") + c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(runTool({"check", table}).status, 0);
  // A value that fits exactly is taken as it is.
  ASSERT_EQ(runTool({"append", table, "-"}, "name,ratio\n다섯글자요,1e300\n").status, 0);
  EXPECT_NE(runTool({"dump", table}).out.find("다섯글자요,,1e+300"), std::string::npos);
}

}  // namespace
}  // namespace zentavo::test
