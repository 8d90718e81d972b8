#include "core/contacts/vcard.h"

#include <algorithm>

#include "contacts_fixture.h"
#include "core/data/schema.h"

namespace zentavo::core {
namespace {

namespace fs = std::filesystem;

class VCardTest : public ContactsTest {
 protected:
  std::filesystem::path customer() { return schemaTable("customer").path(dir.path()); }
  // The codes of the table's cards in code order.
  std::vector<std::string> codes() {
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
  for (std::size_t at = 0, end; (end = folded.find("\r\n", at)) != std::string::npos; at = end + 2)
    EXPECT_LE(end - at, 75u);
  std::vector<VCard> cards = parseVCards("BEGIN:VCARD\r\nVERSION:4.0\r\n" + folded + "item1.TEL;TYPE=\"work,voice\";PREF=1:tel:02-1\nEND:VCARD\n");
  ASSERT_EQ(cards.size(), 1u);
  const VCardLine* note = cards[0].first("NOTE");
  ASSERT_TRUE(note);
  EXPECT_EQ(unescapeText(note->value), "줄 하나;둘,셋\\넷\n" + longName + "가나다라마바사아자차카타파하");
  const VCardLine* tel = cards[0].first("TEL");
  ASSERT_TRUE(tel);
  EXPECT_TRUE(tel->hasType("VOICE"));
  EXPECT_EQ(tel->param("pref"), "1");
  EXPECT_EQ(splitComponents(";;길 1\\;2;시;;12345;"), (std::vector<std::string>{"", "", "길 1;2", "시", "", "12345", ""}));
  EXPECT_THROW(parseVCards("BEGIN:VCARD\nFN x\nEND:VCARD\n"), VCardError);
  EXPECT_THROW(parseVCards("BEGIN:VCARD\nFN:x\n"), VCardError);
}

TEST_F(VCardTest, ExportImportExportGivesTheSameFile) {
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
  EXPECT_EQ(imported.added, 3);
  EXPECT_TRUE(imported.report.empty());
  EXPECT_EQ(exportVCards(otherCustomer), first);
}

// Whole UTF-8 sequences only: a reader that decodes each physical line on its
// own must not meet a character cut in two.
bool wholeUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

TEST_F(VCardTest, LongKoreanLinesAreFoldedBetweenCharacters) {
  std::string memo;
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
      "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:기타 사람\r\nURL:https://example.com/a/very/long/path/that/does/not/fit/in/fifty\r\nEND:VCARD\r\n";
  VCardImport r = importVCards(customer(), text);
  EXPECT_EQ(r.added, 2);
  ASSERT_EQ(r.report.size(), 3u);
  EXPECT_NE(r.report[2].find("added as JA00001, cut to fit: ctweb \"https://"), std::string::npos) << r.report[2];
  EXPECT_NE(r.report[0].find("\"견본상사\""), std::string::npos);
  EXPECT_NE(r.report[0].find("skipped"), std::string::npos);
  EXPECT_NE(r.report[1].find("이모지"), std::string::npos);
  EXPECT_NE(r.report[1].find("code page 949"), std::string::npos);
  std::vector<std::string> all = codes();
  EXPECT_NE(std::find(all.begin(), all.end(), "CA00002"), all.end());  // 지원업체 went on from CA00001
  EXPECT_NE(std::find(all.begin(), all.end(), "JA00001"), all.end());  // no group named: the default

  store::Workspace own;
  store::Cursor& c = own.use(customer(), "customer");
  c.setOrder("ctc4");
  ASSERT_TRUE(c.seek("CA00002"));
  EXPECT_EQ(c.trimmed("cttel1"), "02");
  EXPECT_EQ(c.trimmed("cttel2"), "123-4567");
  EXPECT_EQ(c.trimmed("ctadress"), "서울특별시 중구 중앙로 1");
  EXPECT_EQ(c.trimmed("ctpos"), "04500");
  EXPECT_EQ(c.trimmed("ctname2"), "새 거래");  // the first characters that fit its 8 bytes

  // Importing the same text again adds nothing.
  VCardImport again = importVCards(customer(), text);
  EXPECT_EQ(again.added, 0);
  EXPECT_EQ(again.report.size(), 4u);
}

TEST_F(VCardTest, OfSeveralPreferredNumbersOnlyTheFirstIsMarked) {
  VCardImport r = importVCards(customer(),
                               "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:우선 둘\r\nTEL;TYPE=work:02-111-1111\r\n"
                               "TEL;PREF=1:010-2222-3333\r\nTEL;TYPE=cell;PREF=1:010-4444-5555\r\n"
                               "EMAIL;PREF=1:a@two.example\r\nEMAIL;PREF=1:b@two.example\r\nEND:VCARD\r\n");
  ASSERT_EQ(r.added, 1) << (r.report.empty() ? "" : r.report[0]);
  auto entries = [&](const char* table, const char* field) {
    store::Workspace own;
    store::Cursor& c = own.use(schemaTable(table).path(dir.path()), table);
    std::vector<std::string> out;
    for (c.goTop(); !c.eof(); c.skip())
      if (c.trimmed("ctcode4") == "JA00001") out.push_back(c.trimmed(field) + "|" + c.trimmed("id"));
    return out;
  };
  EXPECT_EQ(entries("cttel", "cttel"), (std::vector<std::string>{"02-111-1111|", "010-2222-3333|@", "010-4444-5555|"}));
  EXPECT_EQ(entries("ctmail", "ctmail"), (std::vector<std::string>{"a@two.example|@", "b@two.example|"}));
}

}  // namespace
}  // namespace zentavo::core
