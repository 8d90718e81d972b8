// zentavo-db reads every FoxPro fixture made by other software, with the values
// the peer readers and FoxBin2prg's own text rendering (FB2P_FREE.DB2) give.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>

#include "store/cli/csv_text.h"
#include "store/cli/tool_runner.h"
#include "store/test_dir.h"

namespace zentavo::test {
namespace {

namespace fs = std::filesystem;

// Runs the tool as a separate process on fixture tables and compares its CSV output with values
// obtained elsewhere. dumpTable is the common path: it starts the tool, parses the CSV and keys
// each row by field name, so the tests look values up by name and not by column. The tests go from
// broad to narrow: the whole folder, chosen cells, deletion marks, then one table field by field.
// For that last one, latin1ToUtf8, unescapeXml, base64 and number bring the text rendering to the
// form the dump uses.
struct Dumped {
  std::vector<std::string> header;
  std::vector<std::map<std::string, std::string>> rows;  // by field name, plus "recno" and "deleted"
};

// The checks in here are non-fatal, so a failed run still returns whatever was parsed, possibly
// nothing. A caller must assert the row count before it indexes into rows.
Dumped dumpTable(const fs::path& path, bool withDeleted = true) {
  std::vector<std::string> args = {"dump", path.string()};
  if (withDeleted) args.push_back("--deleted");
  ToolResult r = runTool(args);
  EXPECT_EQ(r.status, 0) << path << ": " << r.err;
  EXPECT_EQ(r.err, "");
  CsvRows rows = parseCsv(r.out);
  Dumped d;
  // With no output there is no header line, and rows[0] below would read past the end.
  if (rows.empty()) return d;
  d.header = rows[0];
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].size(), d.header.size()) << path << " row " << i;
    std::map<std::string, std::string> row;
    // A row of the wrong width is reported above but does not stop the loop, so both bounds are
    // needed to stay inside the row and the header.
    for (std::size_t c = 0; c < rows[i].size() && c < d.header.size(); ++c) row[d.header[c]] = rows[i][c];
    d.rows.push_back(row);
  }
  return d;
}

long recordsFromInfo(const fs::path& path) {
  ToolResult r = runTool({"info", path.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  std::smatch m;
  // The result -1 can't equal a row count, so a missing count fails the caller's comparison
  // instead of making stol throw.
  if (!std::regex_search(r.out, m, std::regex("\"records\": (\\d+)"))) return -1;
  return std::stol(m[1]);
}

TEST(CliFixtures, EveryFixtureDumpsEveryRecordAndChecksSound) {
  int tables = 0, withoutIndex = 0;
  const fs::path folder = fs::path(ZENTAVO_FIXTURES_DIR) / "foxpro";
  // This must be fatal, because the directory iterator throws when the folder does not exist.
  ASSERT_TRUE(fs::is_directory(folder)) << "test data folder missing: " << folder;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // The comparison is case-sensitive: a file ending in .DBF is passed over and does not count
    // towards the total below.
    if (entry.path().extension() != ".dbf") continue;
    ++tables;
    SCOPED_TRACE(entry.path().string());
    Dumped d = dumpTable(entry.path());
    EXPECT_EQ(static_cast<long>(d.rows.size()), recordsFromInfo(entry.path()));
    // Record numbers must run from 1 without gaps: row 0 holds "1", row 1 holds "2". This works
    // because the dump includes deleted rows.
    for (std::size_t i = 0; i < d.rows.size(); ++i) EXPECT_EQ(d.rows[i]["recno"], std::to_string(i + 1));
    ToolResult check = runTool({"check", entry.path().string()});
    // A few samples came without the structural index their header names;
    // check reports that, and nothing else may be wrong with them.
    const std::string missing = entry.path().stem().string() + ".cdx is missing\n";
    // The message must end the output and be its single line. For a.dbf the output has to end in
    // "a.cdx is missing\n", 17 characters, with one newline in all. The size test comes first
    // because the subtraction would wrap around on shorter output and compare would throw.
    bool onlyIndexMissing = check.status == 2 && check.out.size() >= missing.size() &&
                            check.out.compare(check.out.size() - missing.size(), missing.size(), missing) == 0 &&
                            std::count(check.out.begin(), check.out.end(), '\n') == 1;
    if (onlyIndexMissing) ++withoutIndex;
    EXPECT_TRUE(check.status == 0 || onlyIndexMissing) << check.out << check.err;
  }
  // Exact totals keep the loop from passing when it finds too few files. Both numbers must be
  // updated when fixtures are added or removed.
  EXPECT_EQ(tables, 23);
  EXPECT_EQ(withoutIndex, 3);
}

TEST(CliFixtures, SpotValuesMatchThePeerReaders) {
  struct Spot {
    const char* table;
    std::size_t row;  // from 0, in physical order with deleted rows
    const char* field;
    std::string value;
  };
  const std::vector<Spot> spots = {
      {"dbd-xbase/afox5.dbf", 0, "ID", "b20"},
      {"dbd-xbase/afox5.dbf", 0, "PRICE", "10"},
      {"dbd-xbase/afox5.dbf", 0, "DESC", "first desc."},
      {"dbd-xbase/afox5.dbf", 0, "MESSAGE", "first mess."},
      {"harbour-gtnap/cotacao.dbf", 0, "CDINDX", "01"},
      {"harbour-gtnap/cotacao.dbf", 0, "DTCOTA", "19930131"},
      {"infused-dbf/cp1251.dbf", 0, "NAME", "амбулаторно-поликлиническое"},
      {"infused-dbf/cp1251.dbf", 1, "NAME", "больничное"},
      {"infused-dbf/dbase_31.dbf", 0, "PRODUCTNAM", "Chai"},
      {"infused-dbf/dbase_31.dbf", 0, "UNITPRICE", "18.0000"},
      {"infused-dbf/dbase_31.dbf", 0, "REORDERLEV", "10"},
      {"infused-dbf/dbase_31.dbf", 0, "DISCONTINU", "F"},
      {"infused-dbf/dbase_f5.dbf", 0, "NOM", "joan-ramon"},
      {"infused-dbf/dbase_f5.dbf", 0, "DATN", "19510113"},
      {"infused-dbf/dbase_f5.dbf", 0, "NFP", "2"},
      {"vfpx-thor/logfile.dbf", 0, "POSTED", "2011-09-23T13:44:47"},
      {"vfpx-thor/logfile.dbf", 0, "UPLOADED", ""},
      {"vfpx-thor/toolhotkeyassignments.dbf", 0, "PRGNAME", "Thor_Tool_PEME_EndControlStructure.PRG"},
      {"vfpx-codeplex/fb2p_dbf.dbf", 0, "NOMBRE", "Fer"},
      {"vfpx-codeplex/fb2p_dbf.dbf", 4, "EDAD", "49"},
  };
  // Each table is dumped once and kept here, since several spots read the same one.
  std::map<std::string, Dumped> dumps;
  for (const Spot& s : spots) {
    auto it = dumps.find(s.table);
    if (it == dumps.end()) it = dumps.emplace(s.table, dumpTable(fixture(s.table))).first;
    // Fatal, because the next line indexes rows without a bounds check.
    ASSERT_LT(s.row, it->second.rows.size()) << s.table;
    EXPECT_EQ(it->second.rows[s.row][s.field], s.value) << s.table << " row " << s.row << " " << s.field;
  }
  // These lookups rely on the spots above having loaded the tables under exactly these keys.
  // Another spelling would insert an empty entry with no rows.
  EXPECT_EQ(dumps["harbour-gtnap/cotacao.dbf"].rows.size(), 2080u);
  // Compared as a number, so the count of decimals in the dumped text does not matter.
  EXPECT_EQ(std::stod(dumps["harbour-gtnap/cotacao.dbf"].rows[0]["VLCOTA"]), 39.0);
  EXPECT_EQ(dumps["infused-dbf/dbase_f5.dbf"].rows.size(), 975u);
  const std::string& obse = dumps["infused-dbf/dbase_f5.dbf"].rows[1]["OBSE"];
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(obse.rfind("El meu pare.", 0), 0u) << obse.substr(0, 40);
  EXPECT_NE(obse.find("màquines d'acompanyament"), std::string::npos);
}

TEST(CliFixtures, DeletedRowsShowOnlyWhenAsked) {
  const fs::path path = fixture("vfpx-thor/toolhotkeyassignments.dbf");
  Dumped all = dumpTable(path, true);
  Dumped live = dumpTable(path, false);
  ASSERT_EQ(all.rows.size(), 47u);
  ASSERT_EQ(live.rows.size(), 46u);
  int deleted = 0;
  // The rows are taken by non-const reference because operator[] on a map may insert and so is not
  // const.
  for (auto& row : all.rows) {
    if (row["deleted"] != "T") continue;
    ++deleted;
    EXPECT_EQ(row["ID"], "38");
    EXPECT_EQ(row["PRGNAME"], "Thor_Tool_GoFish4.PRG");
  }
  EXPECT_EQ(deleted, 1);
  // The deleted column is present without --deleted too, and then reads F on every row.
  for (auto& row : live.rows) EXPECT_EQ(row["deleted"], "F");
}

// FB2P_FREE.DB2 is in Windows-1252; every character it uses here is in the range
// that Windows-1252 shares with Latin-1.
std::string latin1ToUtf8(std::string_view s) {
  std::string out;
  // The loop variable is unsigned so that bytes from 0x80 up don't turn negative and pass the
  // ASCII test below.
  for (unsigned char c : s) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      // The top two bits go into the lead byte and the low six into the next: 0xE9 gives 0xC3 and
      // then 0xA9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string unescapeXml(std::string s) {
  // The ampersand comes last, so "&amp;lt;" ends as "&lt;" and is not decoded a second time into
  // "<".
  for (auto [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"&#13;", "\r"}, {"&#10;", "\n"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
    // The search resumes behind the inserted text, so "&amp;amp;" becomes "&amp;" and stays that
    // way.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  }
  return s;
}

// Decodes base64 to raw bytes. Characters outside the alphabet, such as line breaks and the "="
// padding, are skipped.
std::string base64(std::string_view text) {
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26 : c >= '0' && c <= '9' ? c - '0' + 52
          : c == '+' ? 62 : c == '/' ? 63 : -1;
    if (v < 0) continue;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    // At most 12 bits are pending here, so older bits shifted out of acc are no longer needed.
    // "TWE=" yields 18 bits: "M", "a" and two leftover bits that are dropped.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

// stod throws on empty text, so a blank number counts as zero on either side of a comparison.
double number(const std::string& s) { return s.empty() ? 0.0 : std::stod(s); }

TEST(CliFixtures, Fb2pFreeAgreesWithFoxBin2prgsRendering) {
  // If the file can't be opened the text is empty, no record matches, and the count at the end of
  // the test fails.
  std::ifstream in(fixture("vfpx-codeplex/FB2P_FREE.DB2"), std::ios::binary);
  const std::string db2 = latin1ToUtf8(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  Dumped d = dumpTable(fixture("vfpx-codeplex/fb2p_free.dbf"));
  ASSERT_EQ(d.rows.size(), 4u);

  // The class [\s\S] also matches line breaks, which a plain dot does not, and the lazy repeat
  // stops at the first closing tag.
  const std::regex recordRe("<RECORD num=\"\\d+\">([\\s\\S]*?)</RECORD>");
  const std::regex fieldRe("<([A-Z_]+)>([\\s\\S]*?)</\\1>");
  int compared = 0;
  for (auto r = std::sregex_iterator(db2.begin(), db2.end(), recordRe); r != std::sregex_iterator(); ++r) {
    std::map<std::string, std::string> want;
    // The text needs a named string, because the field iterators below keep pointing into it.
    const std::string body = (*r)[1];
    for (auto f = std::sregex_iterator(body.begin(), body.end(), fieldRe); f != std::sregex_iterator(); ++f)
      want[(*f)[1]] = unescapeXml((*f)[2]);
    // The rendering lists rows in another order; ENTERO is unique among them.
    auto row = std::find_if(d.rows.begin(), d.rows.end(), [&](auto& x) { return x["ENTERO"] == want["ENTERO"]; });
    ASSERT_NE(row, d.rows.end()) << "ENTERO " << want["ENTERO"];
    auto& got = *row;
    SCOPED_TRACE("ENTERO " + want["ENTERO"]);
    ++compared;

    EXPECT_EQ(got["CARACTER"], want["CARACTER"]);
    std::string date = want["FECHA"];
    // Positions 4 and 7 hold the separators: "2014/01/31" becomes "20140131".
    EXPECT_EQ(got["FECHA"], date == "/  /  " ? "" : date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2));
    std::string at = want["FECHORA"];
    // A date and time without any digit is blank. Otherwise "2014/01/31 10:20:30" becomes
    // "2014-01-31T10:20:30", with the time starting at position 11.
    EXPECT_EQ(got["FECHORA"], at.find_first_of("0123456789") == std::string::npos
                                  ? ""
                                  : at.substr(0, 4) + "-" + at.substr(5, 2) + "-" + at.substr(8, 2) + "T" + at.substr(11));
    EXPECT_EQ(got["LOGICO"], want["LOGICO"] == ".T." ? "T" : "F");
    // The tolerances are half a unit of the fifth, sixth and third decimal, so rounding in the
    // rendering passes. For NUMERICO, 1.2344 against 1.234 is accepted.
    EXPECT_NEAR(number(got["DOBLE"]), number(want["DOBLE"]), 0.5e-5);
    EXPECT_NEAR(number(got["FLOTANTE"]), number(want["FLOTANTE"]), 0.5e-6);
    EXPECT_NEAR(number(got["NUMERICO"]), number(want["NUMERICO"]), 0.5e-3);
    EXPECT_EQ(got["MONEDA"], want["MONEDA"]);
    // The dump gives the size of a BLOB in bytes and not its content, so the decoded length is
    // compared.
    EXPECT_EQ(got["BLOB"], std::to_string(base64(want["BLOB"]).size()));
    EXPECT_EQ(got["NOTAS"], want["NOTAS"]);
    EXPECT_EQ(got["VAR_CHAR"], want["VAR_CHAR"]);
    EXPECT_EQ(got["VAR_BINARY"], base64(want["VAR_BINARY"]));
    EXPECT_EQ(got["NOTASBIN"], base64(want["NOTASBIN"]));
    EXPECT_EQ(got["VARCHARBIN"], base64(want["VARCHARBIN"]));
    std::string bin = base64(want["CARC_BIN"]);
    // The dump drops trailing spaces. If the value is all spaces, npos + 1 wraps to 0 and the
    // result is empty.
    EXPECT_EQ(got["CARC_BIN"], bin.substr(0, bin.find_last_not_of(' ') + 1));
    // ID_AUTOINC is left out: the rendering was made after the table's rows were
    // renumbered (see PROVENANCE.md), and its autoincrement values differ.
  }
  // Catches a rendering in which the patterns found too few records, where the loop alone would
  // pass.
  EXPECT_EQ(compared, 4);
}

}  // namespace
}  // namespace zentavo::test
