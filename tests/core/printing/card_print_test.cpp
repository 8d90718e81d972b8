/*
 * Checks what is printed from customer cards: a block of text lines with the own company and the
 * chosen card, and label rows for one or two labels across. The fixture adds three cards and
 * searches them into a list; the label rows are built from that list, and the text takes its
 * chosen card from the list's current row. The own company is the card with code 0000000, joined
 * by its phone and mail rows, which the tests fill in through cursors of their own. Printing must
 * leave the list's condition and current row as they were.
 */
#include "core/printing/card_print.h"

#include "core/contacts/contacts_fixture.h"
#include "core/schema/schema.h"

namespace zentavo::core {
namespace {

class CardPrintTest : public ContactsTest {
 protected:
  void SetUp() override {
    ContactsTest::SetUp();
    // The three addresses share 부산, so one search lists them all. The first card alone has a caret
    // in its address and its other fields filled.
    addCards({{{"ctcode4", "AA00001"}, {"ctname1", "가나상사"}, {"ctname3", "김대표"}, {"ctpos", "612-020"},
               {"ctcode1", "123-45-67890"}, {"ctcode2", "도소매"}, {"ctcode3", "철물"},
               {"ctadress", "부산광역시 해운대구 ^ 우동 1번지"}},
              {{"ctcode4", "AA00002"}, {"ctname1", "다라물산"}, {"ctadress", "부산광역시 중구"}},
              {{"ctcode4", "AA00003"}, {"ctname1", "마바"}, {"ctadress", "부산광역시 동구"}}});
    card.open();
    card.find(SearchOption::Address, "부산");  // three cards listed
  }

  // The label rows as "A:name|B:name", blank names empty.
  static std::vector<std::string> names(const std::vector<PrintRow>& rows) {
    // A field that is absent from a row counts as blank, so an unused label and one with an empty
    // name read the same.
    std::vector<std::string> out;
    for (const PrintRow& row : rows) {
      auto name = [&](const char* f) {
        auto it = row.text.find(f);
        return it == row.text.end() ? std::string() : trimBlanks(it->second);
      };
      out.push_back("A:" + name("actname1") + "|B:" + name("bctname1"));
    }
    return out;
  }

  CustomerCard card{ws, dir.session, scripted()};
};

TEST(CardLayout, CaptionsGiveTheLayoutNames) {
  const std::pair<const char*, const char*> cases[] = {{"세금계산서", "tax1"}, {"DM봉투1", "dmad1"}, {"DM봉투4", "dmad4"},
                                                       {"사용자주소", "aaaa11"}};
  for (auto [caption, name] : cases) EXPECT_EQ(layoutName(*cardLayoutOf(caption)), name) << caption;
  EXPECT_FALSE(cardLayoutOf("DM봉투5"));
}

TEST(CardAddress, SplitsAtTheLastCaretElseAfterFortyBytes) {
  // The earlier caret stays in the first line as plain text, and the blanks around the split are
  // trimmed.
  EXPECT_EQ(splitAddress("서울 ^ 중구 ^ 1번지 "), (AddressLines{"서울 ^ 중구", "1번지"}));
  EXPECT_EQ(splitAddress(std::string(45, 'x')), (AddressLines{std::string(40, 'x'), "xxxxx"}));
  // 39 bytes of Latin then a syllable: the syllable may not be cut, so it goes to line 2.
  EXPECT_EQ(splitAddress(std::string(39, 'y') + "가나"), (AddressLines{std::string(39, 'y'), "가나"}));
}

TEST_F(CardPrintTest, TaxInvoiceCarriesTheOwnCompanyAndTheChosenCard) {
  {
    // A second cursor on the same table, under its own alias, so that the card list's cursor is
    // not the one that moves.
    store::Cursor& own = useContactTable(ws, dir.session, "customer", "own", "ctc4");
    own.seek("0000000");
    own.replace([](store::DbfTable& t, store::Record& r) {
      t.setText(r, t.requireField("ctcode1"), " 111-22-33333 ");
      t.setText(r, t.requireField("ctname3"), "이사장");
      t.setText(r, t.requireField("cttel1"), "02");
      t.setText(r, t.requireField("cttel2"), "123-4567");
      t.setText(r, t.requireField("ctadress"), std::string(42, 'a'));
    });
    ws.close("own");
    store::Cursor& tel = useContactTable(ws, dir.session, "cttel", "cttel", "ctt1");
    // The fax number printed is 02-2: the first row whose note mentions a fax, even though the
    // word is not at the start of the note.
    for (auto [number, note] : {std::pair{"02-1", "대표"}, {"02-2", "본사 Fax"}, {"02-3", "FAX2"}})
      tel.appendBlank([&](store::DbfTable& t, store::Record& r) {
        t.setText(r, t.requireField("ctcode4"), "0000000");
        t.setText(r, t.requireField("cttel"), number);
        t.setText(r, t.requireField("cnote"), note);
      });
    store::Cursor& mail = useContactTable(ws, dir.session, "ctmail", "ctmail", "ctm1");
    // The row marked @ is taken although another mail stands before it.
    for (auto [address, id] : {std::pair{"first@own.example", " "}, {"chosen@own.example", "@"}})
      mail.appendBlank([&](store::DbfTable& t, store::Record& r) {
        t.setText(r, t.requireField("ctcode4"), "0000000");
        t.setText(r, t.requireField("ctmail"), address);
        t.setText(r, t.requireField("id"), id);
      });
  }
  card.cards().goTop();
  ASSERT_EQ(card.cards().trimmed("ctcode4"), "AA00001");
  store::RecNo chosen = card.cards().recno();
  // The title is padded to 20 columns with Hangul counted as two: 11 for the name and 9 blanks.
  // The address of 42 letters splits into 40 and 2. The two texts passed in, x and y, do not
  // appear, since this layout fills Line2 from the chosen card.
  EXPECT_EQ(cardPrintText(ws, dir.session, CardLayout::TaxInvoice, "x", "y"),
            "[PrintData]\r\n"
            "Title=사용 회사명         ;lcustomerp;tax1;;\r\n"
            "Line1=111-22-33333;사용 회사명;이사장;" + std::string(40, 'a') + ";aa;;;\r\n"
            "Line11=02)123-4567;02-2;chosen@own.example;\r\n"
            "Line2=123-45-67890;가나상사;김대표;부산광역시 해운대구;우동 1번지;도소매;철물;\r\n"
            "Line3=;;;;\r\n"
            "Line4=;;\r\n");
  EXPECT_EQ(card.cards().recno(), chosen);
  EXPECT_EQ(listed("customer", "ctcode4").size(), 3u);  // the list keeps its condition

  // This layout has no name labels, so its rows come out blank.
  EXPECT_EQ(names(cardLabels(ws, CardLayout::TaxInvoice, {'a', 1})), (std::vector<std::string>{"A:|B:", "A:|B:"}));
}

TEST_F(CardPrintTest, WithoutAMarkedMailRowTheOwnCompanysFirstMailIsPrinted) {
  {
    store::Cursor& mail = useContactTable(ws, dir.session, "ctmail", "ctmail", "ctm1");
    for (const char* address : {"first@own.example", "second@own.example"})
      mail.appendBlank([&](store::DbfTable& t, store::Record& r) {
        t.setText(r, t.requireField("ctcode4"), "0000000");
        t.setText(r, t.requireField("ctmail"), address);
      });
  }
  const std::string text = cardPrintText(ws, dir.session, CardLayout::Dm1, "", "");
  const std::size_t line = text.find("\r\nLine11=");
  ASSERT_NE(line, std::string::npos) << text;
  // The line starts after the two characters of the line break that the search matched, and its
  // length is measured from there to the next break.
  const std::string line11 = text.substr(line + 2, text.find("\r\n", line + 2) - line - 2);
  EXPECT_TRUE(line11.ends_with(";first@own.example;")) << line11;
}

TEST_F(CardPrintTest, WithoutAnOwnCompanyCardItsFieldsAreEmpty) {
  {
    store::Cursor& own = useContactTable(ws, dir.session, "customer", "own", "ctc4");
    own.seek("0000000");
    own.markDeleted();
    ws.close("own");
  }
  // With no own card the separators stay, so each field keeps its place; the lone bracket is what
  // joins area code and number. Line2 now carries the two texts passed in.
  EXPECT_EQ(cardPrintText(ws, dir.session, CardLayout::Dm2, "보내는 분", "귀하"),
            "[PrintData]\r\n"
            "Title=" + std::string(20, ' ') + ";lcustomerp;dmad2;;\r\n"
            "Line1=;;;;;;;\r\n"
            "Line11=);;;\r\n"
            "Line2=보내는 분;귀하;;;;;;\r\n"
            "Line3=;;;;\r\n"
            "Line4=;;\r\n");
  EXPECT_NE(cardPrintText(ws, dir.session, CardLayout::UserAddress, "", "").find("aaaa11;;\r\nLine1=;;;;;;;\r\nLine11=);;;\r\nLine2=;;;;;;;\r\n"), std::string::npos);
}

TEST_F(CardPrintTest, TwoAcrossLabelsStartAtTheChosenColumnAndRow) {
  // The list is put on its last card to show that labels begin with the first card all the same
  // and that the current row is kept.
  card.cards().goBottom();
  store::RecNo chosen = card.cards().recno();
  // Starting at column b of row 3 leaves two blank rows and the left label of the third. The three
  // cards then fill 3b, 4a and 4b.
  std::vector<PrintRow> rows = cardLabels(ws, CardLayout::Dm1, {'b', 3});
  EXPECT_EQ(names(rows), (std::vector<std::string>{"A:|B:", "A:|B:", "A:|B:가나상사", "A:다라물산|B:마바"}));
  EXPECT_EQ(card.cards().recno(), chosen);
  EXPECT_EQ(trimBlanks(rows[2].text["bctad1"]), "부산광역시 해운대구");
  EXPECT_EQ(trimBlanks(rows[2].text["bctad2"]), "우동 1번지");
  EXPECT_EQ(trimBlanks(rows[2].text["bctname3"]), "김대표");
  EXPECT_EQ(trimBlanks(rows[2].text["bctpos"]), "612-020");
}

TEST_F(CardPrintTest, OneAcrossLabelsIgnoreTheColumn) {
  // Row 2 skips one label. The column b given further down shifts nothing, as there is a single
  // column to fill.
  EXPECT_EQ(names(cardLabels(ws, CardLayout::Dm3, {'a', 2})),
            (std::vector<std::string>{"A:|B:", "A:가나상사|B:", "A:다라물산|B:", "A:마바|B:"}));
  EXPECT_EQ(names(cardLabels(ws, CardLayout::Dm4, {'b', 1})),
            (std::vector<std::string>{"A:가나상사|B:", "A:다라물산|B:", "A:마바|B:"}));
}

}  // namespace
}  // namespace zentavo::core
