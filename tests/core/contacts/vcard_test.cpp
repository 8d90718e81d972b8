/*
 * Checks the vCard text functions, then exports and imports through real customer tables, and last
 * the command line tool and imports on a disk that fills up. An import takes each card in turn: it
 * is added with a code from its group's counter, skipped when it is already there, or refused with
 * a report line that gives the reason. Tests read the tables back through workspaces of their own
 * rather than through one shared with the import. Many expected values depend on the byte widths
 * of the table fields.
 */
#include "core/contacts/vcard.h"

#include <algorithm>
#include <fstream>
#include <map>

#include "contacts_fixture.h"
#include "core/schema/schema.h"
#include "core/full_disk_file_system.h"
#include "store/cli/tool_runner.h"

namespace zentavo::core {
namespace {

namespace fs = std::filesystem;

class VCardTest : public ContactsTest {
 protected:
  std::filesystem::path customer() { return schemaTable("customer").path(dir.path()); }
  // The codes of the table's cards in code order.
  std::vector<std::string> codes() {
    // Opens the table anew on each call and closes it with the workspace, so the result shows what
    // the import left in the files.
    store::Workspace own;
    store::Cursor& c = own.use(customer(), "customer");
    c.setOrder("ctc4");
    std::vector<std::string> out;
    for (c.goTop(); !c.eof(); c.skip()) out.push_back(c.trimmed("ctcode4"));
    return out;
  }
  // A second program directory with the tables as a new installation has them.
  std::unique_ptr<test::ProgramDir> emptyCardFile() {
    auto other = std::make_unique<test::ProgramDir>();
    for (const char* t : {"customer", "cscode4", "cttel", "ctmail", "ctweb"}) other->makeTable(t);
    // The group rows are written to the dbf directly, below the index, so reindex has to follow
    // before a group can be sought by its code. The directory belongs to the returned pointer and
    // must outlive the imports into it.
    auto groups = store::Table::open(schemaTable("cscode4").path(other->path()), store::OpenMode::Exclusive);
    writeCustomerGroups(groups->dbf(), false);
    groups->reindex();
    return other;
  }
};

TEST(VCardText, FoldsEscapesAndReadsBack) {
  std::string longName(30, 'x');
  std::string line = "NOTE:" + escapeText("줄 하나;둘,셋\\넷\n" + longName + "가나다라마바사아자차카타파하");
  std::string folded = foldLine(line);
  // Measures each physical line without its CR LF; 75 bytes is the limit.
  for (std::size_t at = 0, end; (end = folded.find("\r\n", at)) != std::string::npos; at = end + 2)
    EXPECT_LE(end - at, 75u);
  // The text mixes CR LF with bare LF, puts a group prefix before TEL and quotes a list of types.
  // The checks below also ask for VOICE and pref in another case than the text has.
  std::vector<VCard> cards = parseVCards("BEGIN:VCARD\r\nVERSION:4.0\r\n" + folded + "item1.TEL;TYPE=\"work,voice\";PREF=1:tel:02-1\nEND:VCARD\n");
  ASSERT_EQ(cards.size(), 1u);
  const VCardLine* note = cards[0].first("NOTE");
  ASSERT_TRUE(note);
  EXPECT_EQ(unescapeText(note->value), "줄 하나;둘,셋\\넷\n" + longName + "가나다라마바사아자차카타파하");
  const VCardLine* tel = cards[0].first("TEL");
  ASSERT_TRUE(tel);
  EXPECT_TRUE(tel->hasType("VOICE"));
  EXPECT_EQ(tel->param("pref"), "1");
  // Six separators give seven parts, with the empty ones at both ends kept. The escaped semicolon
  // is no separator and comes back as a plain one in 길 1;2.
  EXPECT_EQ(splitComponents(";;길 1\\;2;시;;12345;"), (std::vector<std::string>{"", "", "길 1;2", "시", "", "12345", ""}));
  // A line without a colon and a card without its END are errors of the whole text, so they throw
  // instead of giving a shorter list.
  EXPECT_THROW(parseVCards("BEGIN:VCARD\nFN x\nEND:VCARD\n"), VCardError);
  EXPECT_THROW(parseVCards("BEGIN:VCARD\nFN:x\n"), VCardError);
}

TEST_F(VCardTest, ExportImportExportGivesTheSameFile) {
  // The values carry what the format must escape or fold into one line: commas, semicolons and a
  // line break. The third card has no code and must stay out of the export.
  addCards({{{"ctcode4", "AA00001"}, {"ctname1", "가나, 상사;"}, {"ctname2", "가나"}, {"ctname3", "김대표"},
             {"cttel1", "051"}, {"cttel2", "555-1234"}, {"ctpos", "612-020"}, {"ctcode1", "123-45-67890"},
             {"ctadress", "부산광역시 해운대구^우동 1"}, {"ctmemo", "두 줄\n메모"}},
            {{"ctcode4", "BA00003"}, {"ctname1", "Brelind"}, {"ctname2", "Brel"}, {"cttel2", "777-0000"}},
            {{"ctname1", "미등록"}}});
  std::string first = exportVCards(customer());
  EXPECT_NE(first.find("FN:가나\\, 상사\\;\r\n"), std::string::npos) << first;
  EXPECT_NE(first.find("TEL;VALUE=text;TYPE=fax;X-ZENTAVO-NOTE=FAX:02-000-0009\r\n"), std::string::npos);
  EXPECT_NE(first.find("EMAIL;PREF=1;X-ZENTAVO-NOTE=영업:sales@sample.example\r\n"), std::string::npos);
  EXPECT_EQ(first.find("미등록"), std::string::npos);       // not registered
  EXPECT_EQ(first.find("사용 회사명"), std::string::npos);  // the own company records

  auto other = emptyCardFile();
  fs::path otherCustomer = schemaTable("customer").path(other->path());
  VCardImport imported = importVCards(otherCustomer, first);
  // The two cards with codes from above and the sample supplier.
  EXPECT_EQ(imported.added, 3);
  EXPECT_TRUE(imported.report.empty());
  // Comparing whole files covers every exported property at once; a value lost or changed by the
  // import would show as a difference.
  EXPECT_EQ(exportVCards(otherCustomer), first);
}

// Whole UTF-8 sequences only: a reader that decodes each physical line on its
// own must not meet a character cut in two.
bool wholeUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xEC, which starts many Hangul syllables, masks to 0xE0 and
    // means 3. A byte from 0x80 to 0xBF matches no case and gives 0, which is how a line that
    // begins inside a character is caught.
    const std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    // A sequence that runs past the end was cut by the fold. This test must come before the loop,
    // which reads the following bytes without a check of its own.
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

TEST_F(VCardTest, LongKoreanLinesAreFoldedBetweenCharacters) {
  std::string memo;
  // 14 syllables of 3 bytes and a blank make 43 bytes, twelve times 516, so the note needs several
  // lines of 75.
  for (int i = 0; i < 12; ++i) memo += "가나다라마바사아자차카타파하 ";
  addCards({{{"ctcode4", "AA00001"}, {"ctname1", "접는상사"}, {"ctmemo", memo}}});
  const std::string text = exportVCards(customer());
  ASSERT_NE(text.find("NOTE:"), std::string::npos);
  int continuations = 0;
  for (std::size_t at = 0, end; at < text.size(); at = end + 2) {
    end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    const std::string_view line(text.data() + at, end - at);
    EXPECT_LE(line.size(), 75u) << line;
    EXPECT_TRUE(wholeUtf8(line)) << "line at byte " << at;
    continuations += line.starts_with(" ");
  }
  EXPECT_GE(continuations, 3);
}

TEST_F(VCardTest, ImportGivesCodesThroughTheGroupCounterAndNeverOverwrites) {
  std::string text =
      "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:새 거래처\r\nTEL;TYPE=work:02-123-4567\r\nCATEGORIES:지원업체\r\n"
      "EMAIL:a@b.example\r\nADR:;;중앙로 1;중구;서울특별시;04500;대한민국\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:견본상사\r\nTEL:02-000-0000\r\nEND:VCARD\r\n"  // the sample supplier
      "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:이모지 😀\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:기타 사람\r\nURL:https://example.com/a\r\nEND:VCARD\r\n";
  VCardImport r = importVCards(customer(), text);
  // The first and the last card are added. The sample supplier is already there, and the emoji
  // cannot be stored in the table, so these two have a report line each.
  EXPECT_EQ(r.added, 2);
  ASSERT_EQ(r.report.size(), 2u);
  EXPECT_NE(r.report[0].find("\"견본상사\""), std::string::npos);
  EXPECT_NE(r.report[0].find("skipped"), std::string::npos);
  EXPECT_NE(r.report[1].find("이모지"), std::string::npos);
  EXPECT_NE(r.report[1].find("넣을 수 없는 문자"), std::string::npos) << r.report[1];
  std::vector<std::string> all = codes();
  EXPECT_NE(std::find(all.begin(), all.end(), "CA00002"), all.end());  // 지원업체 went on from CA00001
  EXPECT_NE(std::find(all.begin(), all.end(), "JA00001"), all.end());  // no group named: the default

  store::Workspace own;
  store::Cursor& c = own.use(customer(), "customer");
  c.setOrder("ctc4");
  ASSERT_TRUE(c.seek("CA00002"));
  // The number is split at its first hyphen: 02-123-4567 becomes 02 and 123-4567. The address
  // parts are turned round, from street, city, region to region, city, street, and the country is
  // left out.
  EXPECT_EQ(c.trimmed("cttel1"), "02");
  EXPECT_EQ(c.trimmed("cttel2"), "123-4567");
  EXPECT_EQ(c.trimmed("ctadress"), "서울특별시 중구 중앙로 1");
  EXPECT_EQ(c.trimmed("ctpos"), "04500");
  // 새 거래 takes 2 + 1 + 2 + 2 = 7 bytes; 처 would make it 9.
  EXPECT_EQ(c.trimmed("ctname2"), "새 거래");  // the first characters that fit its 8 bytes

  // Importing the same text again adds nothing.
  VCardImport again = importVCards(customer(), text);
  EXPECT_EQ(again.added, 0);
  // Four lines now: the two cards added before are found again, and the other two are reported as
  // they were.
  EXPECT_EQ(again.report.size(), 4u);
}

TEST_F(VCardTest, OfSeveralPreferredNumbersOnlyTheFirstIsMarked) {
  VCardImport r = importVCards(customer(),
                               "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:우선 둘\r\nTEL;TYPE=work:02-111-1111\r\n"
                               "TEL;PREF=1:010-2222-3333\r\nTEL;TYPE=cell;PREF=1:010-4444-5555\r\n"
                               "EMAIL;PREF=1:a@two.example\r\nEMAIL;PREF=1:b@two.example\r\nEND:VCARD\r\n");
  ASSERT_EQ(r.added, 1) << (r.report.empty() ? "" : r.report[0]);
  // Gives the rows of the one imported card, which named no group and so became JA00001. The part
  // after the bar is the id field, where @ marks the preferred entry.
  auto entries = [&](const char* table, const char* field) {
    store::Workspace own;
    store::Cursor& c = own.use(schemaTable(table).path(dir.path()), table);
    std::vector<std::string> out;
    for (c.goTop(); !c.eof(); c.skip())
      if (c.trimmed("ctcode4") == "JA00001") out.push_back(c.trimmed(field) + "|" + c.trimmed("id"));
    return out;
  };
  // The mark goes to the first entry with PREF, which is the second number here, not to the first
  // entry of the card.
  EXPECT_EQ(entries("cttel", "cttel"), (std::vector<std::string>{"02-111-1111|", "010-2222-3333|@", "010-4444-5555|"}));
  EXPECT_EQ(entries("ctmail", "ctmail"), (std::vector<std::string>{"a@two.example|@", "b@two.example|"}));
}

// Cards that cannot be taken as they are: each import of the text gives these
// counts and report lines, and the card file these names.
struct ImportCase {
  const char* name;
  std::string text;
  int imports;                             // the text imported this many times
  int added, skipped, refused;             // of the last import
  std::vector<std::string> lineParts;      // in the last import's lines, in order
  std::vector<std::string> namesAfter;     // cards of that telephone number afterwards
};

std::string card(const std::string& fn, const std::string& tel = "02-777-1234", const std::string& more = {}) {
  return "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:" + fn + "\r\nTEL:" + tel + "\r\n" + more + "END:VCARD\r\n";
}

class VCardRefusalTest : public VCardTest, public testing::WithParamInterface<ImportCase> {};

TEST_P(VCardRefusalTest, Imports) {
  const ImportCase& c = GetParam();
  VCardImport r;
  // Each round replaces the result, so the counts checked are those of the last import.
  for (int i = 0; i < c.imports; ++i) r = importVCards(customer(), c.text);
  EXPECT_EQ(r.added, c.added);
  EXPECT_EQ(r.skipped, c.skipped);
  EXPECT_EQ(r.refused, c.refused);
  std::string all;
  for (const std::string& l : r.report) all += l + "\n";
  std::size_t at = 0;
  for (const std::string& part : c.lineParts) {
    // The search goes on behind the previous match, so the parts must appear in the order given.
    // After a miss the position stays, and the later parts are still checked.
    std::size_t found = all.find(part, at);
    EXPECT_NE(found, std::string::npos) << "\"" << part << "\" in\n" << all;
    if (found != std::string::npos) at = found + part.size();
  }
  // Control characters from a card must reach the report in escaped form; the line breaks added
  // above are the one exception. The cast matters where char is signed, since the bytes of Korean
  // text would otherwise be negative and fail.
  for (char ch : all) EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 || ch == '\n') << all;
  store::Workspace own;
  store::Cursor& t = own.use(customer(), "customer");
  std::vector<std::string> names;
  for (t.goTop(); !t.eof(); t.skip())
    if (t.trimmed("cttel2") == "777-1234") names.push_back(t.trimmed("ctname1"));
  EXPECT_EQ(names, c.namesAfter);
}

// 19 syllables, 38 bytes in the table's encoding. The first ten, 긴이름테스트주식회사, fill the 20 bytes of
// ctname1 exactly.
const std::string kLong = "긴이름테스트주식회사대한민국서울특별시";

// A refused card leaves no trace, so importing it twice refuses it twice and never skips it. The
// name with a NUL is given its length, 3 + 1 + 3 = 7 bytes, as the string would otherwise end at
// the NUL. A tab is no reason to refuse: it is stored as a blank. Where refused cards stand beside
// a good one, the good one is still added.
INSTANTIATE_TEST_SUITE_P(
    Cases, VCardRefusalTest,
    testing::Values(
        ImportCase{"LongNameTwice", card(kLong), 2, 0, 0, 1,
                   {"card \"" + kLong + "\" (line 1): refused, ctname1 (20 bytes): 'ctname1'에는 20바이트",
                    "입력한 글은 38바이트입니다.", "would be kept as \"긴이름테스트주식회사\""},
                   {}},
        ImportCase{"NulAndEscInTheName",
                   card(std::string("가\0나", 7)) + card("A\x1b[31mB") + card("탭\t있음"), 1, 1, 0, 2,
                   {"card \"가\\x00나\" (line 1): refused, ctname1 holds the control character \\x00",
                    "card \"A\\x1B[31mB\" (line 6): refused, ctname1 holds the control character \\x1B"},
                   {"탭 있음"}},
        ImportCase{"EveryCardRefused",
                   card("DEL\x7f") + card("이름", "02-777-1234", "EMAIL:a\x01@b.example\r\n") +
                       card("이름2", "02-777-1234", "NOTE:여러 줄\\n메모\x02\r\n"),
                   1, 0, 0, 3,
                   {"refused, ctname1 holds the control character \\x7F", "refused, ctmail holds the control character \\x01",
                    "refused, ctmemo holds the control character \\x02"},
                   {}},
        ImportCase{"TooWideAnywhere",
                   card("주소긴집", "02-777-1234", "ADR:;;" + std::string(80, 'x') + ";;;;\r\n") +
                       card("번호긴집", "02-777-1234-0000000000000") + card("메모 여러 줄", "02-777-1234", "NOTE:a\\nb\r\n"),
                   1, 1, 0, 2, {"refused, ctadress (71 bytes)", "refused, cttel2 (15 bytes)"}, {"메모 여러 줄"}}),
    [](const testing::TestParamInfo<ImportCase>& i) { return std::string(i.param.name); });

TEST_F(VCardTest, ALongNameMatchesTheCardItWasStoredAs) {
  // A card stored with the name cut to its field (by an earlier version, or typed
  // so): the long name with the same telephone number is that card.
  addCards({{{"ctcode4", "JA00009"}, {"ctname1", "긴이름테스트주식회사"}, {"cttel1", "02"}, {"cttel2", "777-1234"}}});
  // Cut to 20 bytes the long name equals the stored one, and the number is the same, so the card
  // is skipped. The search for an existing card therefore wins over the refusal that the same name
  // meets in an empty place.
  VCardImport r = importVCards(customer(), card(kLong));
  EXPECT_EQ(r.added, 0);
  EXPECT_EQ(r.skipped, 1);
}

}  // namespace
}  // namespace zentavo::core

namespace zentavo::core {
namespace {

TEST_F(VCardTest, TheToolRefusesAFileOfRefusedCards) {
  const std::filesystem::path file = dir.path() / "cards.vcf";
  auto write = [&](const std::string& text) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the tool starts. Each call replaces the former content.
    std::ofstream(file, std::ios::binary) << text;
  };
  write(card(std::string("가\0나", 7)) + card(kLong));
  test::ToolResult none = test::runTool({"vcard", "import", customer().string(), file.string()});
  // Status 1 goes with an import that added nothing. One added card is enough for status 0, even
  // with a refused card beside it.
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.out.find("\"가\\x00나\""), std::string::npos) << none.out;
  EXPECT_NE(none.out.find("0 cards added"), std::string::npos);
  write(card(kLong) + card("짧은 이름"));
  test::ToolResult some = test::runTool({"vcard", "import", customer().string(), file.string()});
  EXPECT_EQ(some.status, 0) << some.err;
  EXPECT_NE(some.out.find("1 cards added"), std::string::npos) << some.out;
}

}  // namespace
}  // namespace zentavo::core

namespace zentavo::core {
namespace {

// The cards of group HA with their channel rows: "name: rows" in code order,
// and the group's counter as the last line.
std::vector<std::string> groupCards(const std::filesystem::path& dir) {
  store::Workspace ws;
  // The map is keyed by code, which puts the cards in code order whatever their order in the
  // table.
  std::map<std::string, std::pair<std::string, int>> cards;
  store::Cursor& c = ws.use(schemaTable("customer").path(dir), "customer");
  for (c.goTop(); !c.eof(); c.skip())
    if (c.trimmed("ctcode4").rfind("HA", 0) == 0) cards[c.trimmed("ctcode4")] = {c.trimmed("ctname1"), 0};
  // Counts the rows of all three channel tables together. A row with an HA code but no card is a
  // failure in itself, since it would be what remains of a half written card.
  for (const char* t : {"cttel", "ctmail", "ctweb"}) {
    store::Cursor& e = ws.use(schemaTable(t).path(dir), t);
    for (e.goTop(); !e.eof(); e.skip()) {
      auto it = cards.find(e.trimmed("ctcode4"));
      if (it != cards.end()) ++it->second.second;
      else if (e.trimmed("ctcode4").rfind("HA", 0) == 0) ADD_FAILURE() << t << " row of no card: " << e.trimmed("ctcode4");
    }
  }
  std::vector<std::string> out;
  for (const auto& [code, card] : cards) out.push_back(code + " " + card.first + ": " + std::to_string(card.second));
  store::Cursor& g = ws.use(schemaTable("cscode4").path(dir), "cscode4");
  g.setOrder("c");
  g.seek("HA");
  out.push_back("counter " + std::to_string(static_cast<int>(g.number("num"))));
  return out;
}

TEST_F(VCardTest, AFullDiskMidImportLeavesWholeCardsAndTheRetryAddsTheRest) {
  std::string text;
  for (const char* name : {"첫째", "둘째", "셋째"})
    text += std::string("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:") + name +
            "\r\nTEL:02-1\r\nTEL:02-2\r\nEMAIL:a@b.example\r\nURL:https://c.example/\r\nNOTE:메모\r\n"
            "X-ZENTAVO-GROUP:HA\r\nEND:VCARD\r\n";
  // Two TEL, one EMAIL and one URL make the four rows; the note is no channel row.
  const std::vector<std::string> whole = {"HA00001 첫째: 4", "HA00002 둘째: 4", "HA00003 셋째: 4", "counter 3"};
  // How much a whole import makes the files grow, to spread the full disks over it.
  std::int64_t total = 0;
  {
    auto other = emptyCardFile();
    test::FullDiskFileSystem fs;
    // Puts the counting file system in place for this block. It is declared after fs and so goes
    // away first, while fs still exists.
    store::FileSystem::Scoped use(fs);
    importVCards(schemaTable("customer").path(other->path()), text);
    total = fs.grown();
  }
  ASSERT_GT(total, 0);
  int failedImports = 0;
  // About sixty budgets spread over the growth of a whole import, from no room at all to just
  // short of enough. The step is at least 1, as a total below 60 would otherwise give 0 and never
  // end the loop.
  for (std::int64_t budget = 0; budget < total; budget += std::max<std::int64_t>(1, total / 60)) {
    SCOPED_TRACE("disk full after " + std::to_string(budget) + " bytes");
    // A fresh directory for each budget, so that no round builds on what an earlier one left.
    auto other = emptyCardFile();
    const std::filesystem::path file = schemaTable("customer").path(other->path());
    bool failed = false;
    {
      test::FullDiskFileSystem fs;
      store::FileSystem::Scoped use(fs);
      fs.fillAfter(budget);
      try {
        // A store error is the expected way to fail; another exception would end the test as a
        // failure.
        importVCards(file, text);
      } catch (const store::Error&) {
        failed = true;
      }
    }
    failedImports += failed;
    // Whatever landed is whole: each card with its four rows, the counter at the last card.
    const std::vector<std::string> after = groupCards(other->path());
    // The last line is the counter and is left to the next check. The others must be the first
    // cards of the text in order, each with all its rows.
    for (std::size_t i = 0; i + 1 < after.size(); ++i) EXPECT_EQ(after[i], whole[i]);
    // One line is the counter, so size less one is the number of cards: two cards must go with
    // counter 2. A higher counter would mean a serial spent on a card that never landed.
    EXPECT_EQ(after.back(), "counter " + std::to_string(after.size() - 1));
    // Space freed: the retry adds what is missing, each card once.
    importVCards(file, text);
    // The full disk ended with the block above, so this import has room. Cards that landed before
    // must be recognised and keep their codes.
    EXPECT_EQ(groupCards(other->path()), whole);
  }
  // Guards the test itself: if hardly any budget made an import fail, the checks in the loop would
  // prove little.
  EXPECT_GT(failedImports, 10);
}

}  // namespace
}  // namespace zentavo::core
