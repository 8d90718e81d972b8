// zentavo-db run as a process: each subcommand's main path and its errors, exit
// statuses, CSV quoting and the all-or-nothing append.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "store/cli/csv_text.h"
#include "store/cli/tool_runner.h"
#include "store/dbf_table.h"
#include "store/error.h"
#include "store/test_dir.h"

namespace zentavo::test {
namespace {

using store::DbfTable;
using store::OpenMode;

// Drives each subcommand as a separate process on tables built in a test directory, then judges it
// by exit status, message and a fresh dump. Status 0 is success, 1 a refused or wrong request, and
// 2 a damaged table. Most tests start from makeTable, fill the table through append and read it
// back through dump. Where a write must be refused, readFile takes the bytes before and after, so
// that even a partial change shows. One test also holds the table open in its own process to check
// sharing between processes.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The test framework builds a new object of this class for each test, so tests don't share m_dir
// or the tables in it.
class Cli : public ::testing::Test {
 protected:
  std::string table(const std::string& name = "t.dbf") { return (m_dir / name).string(); }

  // A table with one field of each type the tool writes, and no rows.
  std::string makeTable(const std::string& name = "t.dbf") {
    // Returns the path even when create fails, since the check is non-fatal. Tests that depend on
    // exact layout numbers depend on this field list.
    std::string path = table(name);
    ToolResult r = runTool({"create", path, "name C(20), qty N(11,3), flag L, day D, note M, n I, cash Y, at T, x B, f F(8,2)"});
    EXPECT_EQ(r.status, 0) << r.err;
    return path;
  }

  // Row 0 of the result is the header, so the size is one more than the number of records shown.
  // Columns 0 and 1 are recno and deleted, and the first field is column 2.
  CsvRows dump(const std::string& path, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"dump", path};
    args.insert(args.end(), extra.begin(), extra.end());
    ToolResult r = runTool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return parseCsv(r.out);
  }

  TestDir m_dir;
};

TEST_F(Cli, HelpListsEveryCommandAndBadUsageExitsOne) {
  ToolResult help = runTool({"--help"});
  EXPECT_EQ(help.status, 0);
  // The spaces around the name tie the match to an indented entry in the command list, not to a
  // mention inside other text.
  for (const char* c : {"info", "dump", "create", "append", "replace", "delete", "recall", "pack", "zap", "check"})
    EXPECT_NE(help.out.find(std::string("  ") + c + " "), std::string::npos) << c;

  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string missing = table("missing.dbf");
  // The option cases name a table that does not exist and still expect the option message, so
  // options have to be checked before the table is opened.
  for (const Case& c : std::vector<Case>{
           {{}, "usage"},
           {{"frob", "x.dbf"}, "unknown command"},
           {{"dump"}, "too few arguments"},
           {{"dump", missing, "--bogus"}, "unknown option --bogus"},
           {{"dump", missing, "--fields"}, "needs a value"},
           {{"dump", missing}, "zentavo-db: " + missing + ": "},
           {{"delete", missing, "abc"}, "zentavo-db: " + missing + ": "},
           {{"create", table("n.dbf"), "a X(3)"}, "unknown field type"},
       }) {
    ToolResult r = runTool(c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The run without arguments is exempt, as its usage text may take several lines. Every other
    // error must be exactly one line.
    if (!c.args.empty()) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    }
  }
}

TEST_F(Cli, InfoDescribesTheLayout) {
  std::string path = makeTable();
  ToolResult r = runTool({"info", path});
  ASSERT_EQ(r.status, 0) << r.err;
  // The lengths follow from the ten fields. The header is 32 + 10 * 32 + 1 + 263 = 616 bytes. A
  // record is the deletion flag plus 20 + 11 + 1 + 8 + 4 + 4 + 8 + 8 + 8 + 8, which makes 81.
  for (const char* part : {"\"type\": \"0x30\"", "\"codepage\": \"0x79\"", "\"records\": 0", "\"header_length\": 616",
                           "\"record_length\": 81", "\"memo\": \"t.fpt\"", "\"tags\": []", "\"name\": \"QTY\"",
                           "\"type\": \"N\"", "\"length\": 11", "\"decimals\": 3", "\"name\": \"CASH\"", "\"decimals\": 4"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;

  // A table without a memo field has no memo file to name.
  ASSERT_EQ(runTool({"create", table("plain.dbf"), "a C(3)"}).status, 0);
  ToolResult plain = runTool({"info", table("plain.dbf")});
  EXPECT_NE(plain.out.find("\"memo\": null"), std::string::npos) << plain.out;

  // Without a file argument, append takes the CSV from standard input.
  ASSERT_EQ(runTool({"append", path}, "name\nx\ny\n").status, 0);
  EXPECT_NE(runTool({"info", path}).out.find("\"records\": 2"), std::string::npos);
}

TEST_F(Cli, CreateRefusesAnExistingTable) {
  std::string path = makeTable();
  ASSERT_EQ(runTool({"append", path}, "name\nkeep\n").status, 0);
  ToolResult r = runTool({"create", path, "a C(2)"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("already exists"), std::string::npos) << r.err;
  // Two lines are the header and the row "keep", so the refused create left the old table in
  // place.
  EXPECT_EQ(dump(path).size(), 2u);
}

TEST_F(Cli, AppendAndDumpKeepEveryValueAndQuoteWhereNeeded) {
  std::string path = makeTable();
  // The ten Hangul syllables take 20 bytes in the table's Korean code page and just fill C(20),
  // though they are 30 bytes in UTF-8. The other rows cover both line ends inside quotes, doubled
  // quotes, the largest 32-bit integer and the largest double.
  const std::string input =
      "name,qty,flag,day,note,n,cash,at,x,f\r\n"
      "\"a, b\",1.5,T,20240131,\"two\r\nlines, \"\"quoted\"\"\",-7,12.3456,2024-01-31T10:20:30,0.1,3.14\r\n"
      "\"say \"\"hi\"\"\",-0.0005,F,19991231,\"lf\nonly\",2147483647,-0.5,1999-12-31T23:59:59,-1e-300,-9.99\r\n"
      "가나다라마바사아자차,,,,,,,,,\r\n"
      "\"한글, 메모\",1234567.123,t,20000229,\"긴 메모 내용입니다\",0,0,,1.7976931348623157e308,\n";
  ToolResult a = runTool({"append", path, "-"}, input);
  ASSERT_EQ(a.status, 0) << a.err;

  ToolResult d = runTool({"dump", path});
  ASSERT_EQ(d.status, 0) << d.err;
  // Numbers come back with the decimals of their field, and -0.0005 rounds away from zero to
  // -0.001. A blank N or F stays blank, while blank I, Y and B values read as zero. The last memo
  // loses its quotes because nothing in it needs them.
  const std::string expected =
      "recno,deleted,NAME,QTY,FLAG,DAY,NOTE,N,CASH,AT,X,F\r\n"
      "1,F,\"a, b\",1.500,T,20240131,\"two\r\nlines, \"\"quoted\"\"\",-7,12.3456,2024-01-31T10:20:30,0.1,3.14\r\n"
      "2,F,\"say \"\"hi\"\"\",-0.001,F,19991231,\"lf\nonly\",2147483647,-0.5000,1999-12-31T23:59:59,-1e-300,-9.99\r\n"
      "3,F,가나다라마바사아자차,,,,,0,0.0000,,0,\r\n"
      "4,F,\"한글, 메모\",1234567.123,T,20000229,긴 메모 내용입니다,0,0.0000,,1.7976931348623157e+308,\r\n";
  EXPECT_EQ(d.out, expected);

  // A dump appends back as it was, deletion marks included.
  ASSERT_EQ(runTool({"delete", path, "2"}).status, 0);
  // The dump carries the recno and deleted columns, which append has to accept although they are
  // not fields of the table. The T on record 2 must then come back as a deletion mark.
  d = runTool({"dump", path, "--deleted"});
  std::string copy = makeTable("copy.dbf");
  ASSERT_EQ(runTool({"append", copy}, d.out).status, 0);
  EXPECT_EQ(runTool({"dump", copy, "--deleted"}).out, d.out);
}

TEST_F(Cli, CurrencyKeepsAllItsDigitsAndDoubleTakesEveryNumberForm) {
  // Y holds a 64-bit count of ten-thousandths: more digits than a double carries.
  std::string path = makeTable();
  // The first value is 9223372036854775 ten-thousandths, an odd number above 2^53, where doubles
  // hold only even integers. A detour through double would change its last digit. The small values
  // show halves rounding away from zero.
  const std::string input =
      "cash\n922337203685.4775\n-922337203685.4775\n1e5\n0.00005\n-0.00005\n12.34564\n";
  ToolResult a = runTool({"append", path}, input);
  ASSERT_EQ(a.status, 0) << a.err;
  CsvRows rows = dump(path, {"--fields", "cash"});
  ASSERT_EQ(rows.size(), 7u);
  const char* want[] = {"922337203685.4775", "-922337203685.4775", "100000.0000", "0.0001", "-0.0001", "12.3456"};
  // Row 0 is the header and column 2 the first field, hence the offsets.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(rows[static_cast<std::size_t>(i) + 1][2], want[i]) << i;

  // A value beyond the field is refused before anything is written.
  const std::string before = readFile(path);
  ToolResult big = runTool({"append", path}, "cash\n1\n1e20\n");
  EXPECT_EQ(big.status, 1);
  EXPECT_NE(big.err.find("line 3: field CASH"), std::string::npos) << big.err;
  EXPECT_TRUE(readFile(path) == before) << "the file changed";
  // This is 2^63 ten-thousandths, one more than a signed 64-bit integer can hold.
  EXPECT_EQ(runTool({"replace", path, "1", "cash=922337203685477.5808"}).status, 1);
  EXPECT_TRUE(readFile(path) == before) << "the file changed";

  // B takes the same number forms as N, ".5" included.
  ASSERT_EQ(runTool({"replace", path, "1", "x=.5"}).status, 0);
  ASSERT_EQ(runTool({"replace", path, "2", "x=-.25"}).status, 0);
  rows = dump(path, {"--fields", "x"});
  EXPECT_EQ(rows[1][2], "0.5");
  EXPECT_EQ(rows[2][2], "-0.25");
}

TEST_F(Cli, AppendReadsAFileOrStandardInputWithFieldsInAnyOrder) {
  std::string path = makeTable();
  std::string csv = (m_dir / "rows.csv").string();
  // The file starts with a UTF-8 byte order mark. Unless it is skipped it becomes part of the
  // first column name, and qty is not found.
  std::ofstream(csv, std::ios::binary) << "\xEF\xBB\xBFqty,NAME\n2,from file\n";
  ASSERT_EQ(runTool({"append", path, csv}).status, 0);
  ASSERT_EQ(runTool({"append", path}, "Name\nfrom stdin\n").status, 0);
  CsvRows rows = dump(path, {"--fields", "name,qty"});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "F", "from file", "2.000"}));
  // A field that the CSV header does not name is left blank in the new record.
  EXPECT_EQ(rows[2], (std::vector<std::string>{"2", "F", "from stdin", ""}));
  EXPECT_EQ(runTool({"append", path, (m_dir / "none.csv").string()}).status, 1);
}

TEST_F(Cli, AppendWritesNothingWhenAnyLineIsBad) {
  std::string path = makeTable();
  ASSERT_EQ(runTool({"append", path}, "name,note\nfirst,memo one\n").status, 0);
  // Taken after one good row with a memo, so both files already hold data that a failed append
  // could disturb.
  const std::string before = readFile(path), memoBefore = readFile(m_dir / "t.fpt");
  struct Case {
    std::string csv;
    std::string message;
  };
  // Several cases put good lines before the bad one, so a tool that writes line by line is caught.
  // 123456789 needs 13 places with its point and three decimals, but qty has 11. The emoji has no
  // place in the table's code page; the long memo on the line before it would show up in the memo
  // file if it were stored early.
  for (const Case& c : std::vector<Case>{
           {"name,qty\nok,1\nok,2\nbad,abc\n", "line 4: field QTY: \"abc\" is not a number"},
           {"name,qty\nok,1\nbig,123456789\n", "line 3: field QTY"},
           {"name,day\nok,20240101\nbad,20240230\n", "line 3: field DAY"},
           {"name,flag\nbad,X\n", "line 2: field FLAG"},
           {"name,at\nbad,2024-01-01 10:00:00\n", "line 2: field AT"},
           {"name,n\nbad,1.5\n", "line 2: field N"},
           {"note,name\n\"long memo, written first\",ok\n\"x\",😀\n", "line 3: field NAME"},
           {"name,nosuch\na,b\n", "line 1: no field nosuch"},
           {"name,name\na,b\n", "line 1: field NAME is named twice"},
           {"name,qty\na\n", "line 2: 1 values, the header line names 2"},
           {"name\nok\n\"open\n", "line 3: a quoted value is not closed"},
           {"name\nx\"y\n", "line 2: a quote inside an unquoted value"},
           {"recno,deleted,name\n1,Q,x\n", "line 2: deleted"},
           {"", "the CSV has no header line"},
       }) {
    ToolResult r = runTool({"append", path}, c.csv);
    EXPECT_EQ(r.status, 1) << c.csv;
    // The message has to name the table as well as the line and the cause.
    EXPECT_NE(r.err.find("zentavo-db: " + path + ": " + c.message), std::string::npos) << r.err;
    EXPECT_TRUE(readFile(path) == before) << "the file changed" << c.csv;
    EXPECT_TRUE(readFile(m_dir / "t.fpt") == memoBefore) << "the file changed" << c.csv;
  }
}

TEST_F(Cli, ReplaceChangesOnlyTheNamedFields) {
  std::string path = makeTable();
  ASSERT_EQ(runTool({"append", path}, "name,qty,note\nfirst,1,old memo\nsecond,2,\n").status, 0);
  // Fields may be given in any order, and one that was blank before can be filled.
  ToolResult r = runTool({"replace", path, "2", "qty=3.25", "note=새 메모, with comma", "day=20231225"});
  ASSERT_EQ(r.status, 0) << r.err;
  CsvRows rows = dump(path, {"--fields", "name,qty,day,note"});
  EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "F", "first", "1.000", "", "old memo"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"2", "F", "second", "3.250", "20231225", "새 메모, with comma"}));

  const std::string before = readFile(path);
  // Record numbers start at 1, so 0 and 3 both miss a table of two rows. In the case with qty=zz
  // the valid name=ok comes first and must not be written on its own.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"replace", path, "3", "qty=1"},
           {"replace", path, "0", "qty=1"},
           {"replace", path, "1", "qty"},
           {"replace", path, "1", "nosuch=1"},
           {"replace", path, "1", "name=ok", "qty=zz"},
           {"replace", path, "1"},
       }) {
    ToolResult bad = runTool(args);
    EXPECT_EQ(bad.status, 1) << args.back();
    EXPECT_TRUE(readFile(path) == before) << "the file changed" << args.back();
  }
}

TEST_F(Cli, DeleteRecallPackAndZap) {
  std::string path = makeTable();
  ASSERT_EQ(runTool({"append", path}, "name,note\na,memo a\nb,memo b\nc,memo c\nd,\n").status, 0);
  ASSERT_EQ(runTool({"delete", path, "1", "3"}).status, 0);
  // Four records less two deleted ones, plus the header line.
  EXPECT_EQ(dump(path).size(), 3u);
  CsvRows all = dump(path, {"--deleted", "--fields", "name"});
  ASSERT_EQ(all.size(), 5u);
  // With deleted rows included, the index into the result equals the record number, because the
  // header takes index 0.
  EXPECT_EQ(all[1], (std::vector<std::string>{"1", "T", "a"}));
  EXPECT_EQ(all[3], (std::vector<std::string>{"3", "T", "c"}));

  // A bad number anywhere changes nothing.
  EXPECT_EQ(runTool({"recall", path, "1", "9"}).status, 1);
  EXPECT_EQ(dump(path).size(), 3u);
  ASSERT_EQ(runTool({"recall", path, "3"}).status, 0);

  ASSERT_EQ(runTool({"pack", path}).status, 0);
  // Only record 1 is still marked, so pack drops "a" and renumbers b, c and d from 1. Each memo
  // must still belong to its row afterwards.
  CsvRows packed = dump(path, {"--deleted", "--fields", "name,note"});
  ASSERT_EQ(packed.size(), 4u);
  EXPECT_EQ(packed[1], (std::vector<std::string>{"1", "F", "b", "memo b"}));
  EXPECT_EQ(packed[2], (std::vector<std::string>{"2", "F", "c", "memo c"}));
  EXPECT_EQ(packed[3], (std::vector<std::string>{"3", "F", "d", ""}));
  EXPECT_EQ(runTool({"check", path}).status, 0);

  ASSERT_EQ(runTool({"zap", path}).status, 0);
  // Only the header line is left, even with deleted rows asked for.
  EXPECT_EQ(dump(path, {"--deleted"}).size(), 1u);
  EXPECT_NE(runTool({"info", path}).out.find("\"records\": 0"), std::string::npos);
}

TEST_F(Cli, WritesWorkBesideASharedOpenButPackAndZapAreRefused) {
  std::string path = makeTable();
  ASSERT_EQ(runTool({"append", path}, "name\na\nb\n").status, 0);
  // This handle belongs to the test process, while each command below opens the same table from a
  // process of its own.
  auto held = DbfTable::open(path, OpenMode::Shared);

  EXPECT_EQ(runTool({"append", path}, "name\nc\n").status, 0);
  EXPECT_EQ(runTool({"replace", path, "1", "name=changed"}).status, 0);
  EXPECT_EQ(runTool({"delete", path, "2"}).status, 0);
  // The open table sees the other process's changes at its next read.
  EXPECT_EQ(held->recordCount(), 3u);
  store::Record r = held->read(1);
  EXPECT_EQ(held->valueText(r, held->requireField("name")), "changed");
  // Deleting only marks a record, so it can still be read by its number.
  EXPECT_TRUE(DbfTable::deleted(held->read(2)));

  // Both commands need the table to themselves, and the other handle must make them give up with
  // an error.
  for (const char* op : {"pack", "zap"}) {
    ToolResult refused = runTool({op, path});
    EXPECT_EQ(refused.status, 1) << op;
    EXPECT_EQ(refused.err, "zentavo-db: " + path + ": file in use\n");
  }
  EXPECT_EQ(held->recordCount(), 3u);
  // Closing the handle is what lets pack succeed. It removes record 2, leaving two rows and the
  // header.
  held.reset();
  EXPECT_EQ(runTool({"pack", path}).status, 0);
  EXPECT_EQ(dump(path).size(), 3u);
}

TEST_F(Cli, CheckPassesASoundTable) {
  std::string path = makeTable();
  ASSERT_EQ(runTool({"append", path}, "name,note\na," + std::string(5000, 'm') + "\n").status, 0);
  ToolResult r = runTool({"check", path});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // A sound table produces no output at all, so any text from check means a finding.
  EXPECT_EQ(r.out, "");
}

// Hand-made damaged tables (tests/data/broken/README.md): a corrupt-file error
// that names the file, from both check and dump.
class BrokenTable : public ::testing::TestWithParam<const char*> {};

TEST_P(BrokenTable, CheckAndDumpExitTwoNamingTheFile) {
  const std::string path = std::string(ZENTAVO_TEST_DATA_DIR) + "/broken/" + GetParam();
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  for (const char* op : {"check", "dump"}) {
    ToolResult r = runTool({op, path});
    EXPECT_EQ(r.status, 2) << op << " " << r.out << r.err;
    // Both streams are searched together, so the test does not depend on which of them a command
    // uses for the report.
    EXPECT_NE((r.out + r.err).find(path), std::string::npos) << op << ": " << r.out << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Cli, BrokenTable,
                         ::testing::Values("truncated.dbf", "header_length.dbf", "record_count.dbf", "bad_descriptor.dbf",
                                           "memo_pointer.dbf", "memo_length.dbf"),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // extension is cut off: "memo_length.dbf" becomes "memo_length".
                           std::string n = info.param;
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
}  // namespace zentavo::test
