#include "core/data/table_browser.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/program_dir.h"
#include "store/table.h"

namespace zentavo::core {
namespace {

namespace fs = std::filesystem;
using test::ProgramDir;

// A table of names and notes in a memo, tagged by name: "n" C(10), "qty" N(5,1),
// "note" M. Rows are name, qty, note; a name starting with "*" is marked deleted.
fs::path makeNotes(const fs::path& path, const std::vector<std::tuple<std::string, std::string, std::string>>& rows,
                   const std::string& layout = "n C(10), qty N(5,1), note M") {
  store::DbfTable::create(path, store::parseFieldList(layout))->close();
  auto t = store::Table::open(path, store::OpenMode::Exclusive);
  store::DbfTable& d = t->dbf();
  for (const auto& [name, qty, note] : rows) {
    store::Record r = d.blank();
    bool marked = !name.empty() && name[0] == '*';
    d.setValueText(r, d.requireField("n"), marked ? name.substr(1) : name);
    if (d.fieldIndex("qty") >= 0) d.setValueText(r, d.requireField("qty"), qty);
    if (!note.empty()) d.setMemo(r, d.requireField("note"), note);
    store::DbfTable::setDeleted(r, marked);
    d.append(r);
  }
  t->createTag({"n", "n"});
  return path;
}

std::vector<std::string> shownNames(store::Cursor& c) {
  std::vector<std::string> out;
  for (store::RecNo r : c.viewRecords()) {
    store::Record rec = c.dbf().read(r);
    out.push_back(c.dbf().valueText(rec, c.dbf().requireField("n")));
  }
  return out;
}

class TableBrowserTest : public ::testing::Test {
 protected:
  ProgramDir dir;
  store::Workspace ws;
  TableBrowser browser{ws, dir.session};
  fs::path notes = makeNotes(dir / "notes.dbf", {{"apple", "1", "red"},
                                                 {"banana", "2", ""},
                                                 {"cherry", "3", "say \"hi\""},
                                                 {"applet", "4", ""},
                                                 {"grape", "5", ""},
                                                 {"pineapple", "6", ""}});
};

// Two "@" terms narrow the view together; a key search drops the condition and
// finds by key; the next "@" brings the earlier terms back joined with the new
// one. A quotation mark in the text is looked for as it is.
TEST_F(TableBrowserTest, AtTermsAccumulateAndComeBackAfterAKeySearch) {
  browser.openFile(notes, false);
  store::Cursor& c = browser.cursor();
  browser.search("n", "@app");
  EXPECT_EQ(shownNames(c), (std::vector<std::string>{"apple", "applet", "pineapple"}));
  browser.search("n", "@le");
  EXPECT_EQ(shownNames(c), (std::vector<std::string>{"apple", "applet", "pineapple"}));
  browser.contains("n", "let");
  EXPECT_EQ(shownNames(c), (std::vector<std::string>{"applet"}));
  browser.search("n", "  gr ");
  EXPECT_EQ(c.filter(), "");
  EXPECT_EQ(c.trimmed("n"), "grape");
  EXPECT_EQ(shownNames(c).size(), 6u);
  browser.contains("n", "p");
  EXPECT_EQ(shownNames(c), (std::vector<std::string>{"applet"}));
  EXPECT_NE(browser.conditionText().find("let"), std::string::npos);

  TableBrowser quoted(ws, dir.session);
  fs::path q = makeNotes(dir / "q.dbf", {{"a\"b", "", ""}, {"ab", "", ""}, {"a\" .OR. .T. .OR. \"", "", ""}}, "n C(30), qty N(5,1), note M");
  quoted.openFile(q, false);
  quoted.contains("n", "\" .OR. .T. .OR. \"");
  EXPECT_EQ(shownNames(quoted.cursor()), (std::vector<std::string>{"a\" .OR. .T. .OR. \""}));
  quoted.contains("n", "a\"b");
  EXPECT_TRUE(shownNames(quoted.cursor()).empty());
}

TEST_F(TableBrowserTest, AtRefusesOtherFieldsAndKeySearchNeedsAnOrder) {
  browser.openFile(notes, false);
  browser.contains("qty", "1");
  EXPECT_EQ(browser.cursor().filter(), "");
  EXPECT_NE(browser.message().find("문자 필드"), std::string::npos);
  browser.setOrder("");
  store::RecNo before = browser.cursor().recno();
  EXPECT_FALSE(browser.search("n", "grape").any());
  EXPECT_EQ(browser.cursor().recno(), before);
  EXPECT_NE(browser.message().find("순서"), std::string::npos);
}

// A Shift-click toggles exactly the rows strictly between it and the row last
// clicked without Shift, whichever of the two is higher.
TEST_F(TableBrowserTest, ShiftClickTogglesTheRowsStrictlyBetween) {
  struct Case {
    store::RecNo remembered, clicked;
    std::vector<store::RecNo> toggled;
  };
  for (const Case& k : {Case{1, 4, {2, 3}}, Case{5, 2, {3, 4}}, Case{3, 4, {}}}) {
    SCOPED_TRACE(std::to_string(k.remembered) + " to " + std::to_string(k.clicked));
    TableBrowser b(ws, dir.session);
    b.openFile(makeNotes(dir / "six.dbf", {{"a", "", ""}, {"b", "", ""}, {"c", "", ""}, {"d", "", ""},
                                            {"e", "", ""}, {"f", "", ""}}),
               false);
    b.click(k.remembered, false, false);
    b.click(k.clicked, true, false);
    std::vector<store::RecNo> marked;
    store::DbfTable& t = b.cursor().dbf();
    for (store::RecNo r = 1; r <= t.recordCount(); ++r)
      if (store::DbfTable::deleted(t.read(r))) marked.push_back(r);
    EXPECT_EQ(marked, k.toggled);
    b.close();
  }
}

// In tag order the walk follows the order, not the record numbers.
TEST_F(TableBrowserTest, ShiftClickWalksTheCurrentOrderAndTogglesBack) {
  browser.openFile(notes, false);  // order n: apple applet banana cherry grape pineapple
  browser.click(1, false, true);   // apple, its own mark
  browser.click(5, true, true);    // grape: applet, banana, cherry between
  EXPECT_EQ(browser.markedCount(), 5);
  browser.click(5, true, true);    // again: between and grape back
  EXPECT_EQ(browser.markedCount(), 1);
}

// The browser's cursor shows marked rows; the program's cursor on the same
// table still hides them and keeps its own filter.
TEST_F(TableBrowserTest, DeletedRowsAndTheConditionStayInTheBrowser) {
  makeNotes(dir.path() / "ldefine.dbf", {{"*gone", "", ""}, {"kept", "", ""}}, "n C(10), s C(30), e C(32), l C(32)");
  store::Cursor& program = ws.use(dir.path() / "ldefine.dbf", "ldefine");
  browser.open("ldefine.dbf");
  EXPECT_EQ(browser.caption(), "ldefine.dbf");
  EXPECT_EQ(shownNames(browser.cursor()).size(), 2u);
  browser.contains("n", "kep");
  EXPECT_EQ(program.filter(), "");
  EXPECT_EQ(program.viewRecords().size(), 1u);
  EXPECT_TRUE(ws.deletedHidden());
  std::vector<int> widths;
  for (const BrowseColumn& c : browser.columns()) widths.push_back(c.width);
  EXPECT_EQ(widths, (std::vector<int>{70, 210, 230, 230}));
  EXPECT_FALSE(browser.close());
  EXPECT_TRUE(ws.isOpen("ldefine"));
}

TEST_F(TableBrowserTest, ColumnsAreSevenUnitsPerCharacterPlusTen) {
  browser.openFile(notes, false);
  std::vector<int> widths;
  for (const BrowseColumn& c : browser.columns()) widths.push_back(c.width);
  EXPECT_EQ(widths, (std::vector<int>{80, 45, 38}));
  EXPECT_EQ(browser.caption(), notes.string());
}

// "Open" packs the previous table only when the user agreed; a file that is no
// table leaves none open and says so.
TEST_F(TableBrowserTest, OpenPacksThePreviousTableOnlyWhenAsked) {
  for (bool agreed : {false, true}) {
    fs::path first = makeNotes(dir / "first.dbf", {{"a", "", ""}, {"*b", "", ""}, {"c", "", ""}});
    TableBrowser b(ws, dir.session);
    b.openFile(first, false);
    EXPECT_EQ(b.markedCount(), 1);
    b.openFile(notes, agreed);
    b.close();
    EXPECT_EQ(dir.rowsOf(first).size(), agreed ? 2u : 3u);
  }
  fs::path text = dir / "readme.dbf";
  std::ofstream(text) << "this is no table";
  browser.openFile(text, false);
  EXPECT_FALSE(browser.hasTable());
  EXPECT_NE(browser.message().find("표(dbf) 파일이 아니"), std::string::npos);
  EXPECT_FALSE(browser.close());
}

TEST_F(TableBrowserTest, PackRemovesTheMarkedRowsOfAnOpenedTable) {
  browser.openFile(notes, false);
  browser.first();
  browser.markCurrent(true);
  browser.markCurrent(true);
  EXPECT_EQ(browser.markedCount(), 2);
  browser.markCurrent(false);  // the third row was not marked: stays unmarked
  browser.pack();
  EXPECT_EQ(browser.markedCount(), 0);
  EXPECT_EQ(shownNames(browser.cursor()), (std::vector<std::string>{"banana", "cherry", "grape", "pineapple"}));
  EXPECT_TRUE(browser.close());
}

// "From" appends the rows whose key is missing, memos included; with another
// number of fields, or with no order chosen, it imports nothing and says why.
TEST_F(TableBrowserTest, FromImportsRowsOfTheSameLayoutByKey) {
  fs::path other = makeNotes(dir / "other.dbf", {{"apple", "9", "green"}, {"kiwi", "7", "hairy"}, {"*lime", "1", ""}});
  fs::path wider = makeNotes(dir / "wider.dbf", {{"kiwi", "", ""}}, "n C(10), qty N(5,1), note M, extra C(2)");
  browser.openFile(notes, false);
  EXPECT_EQ(browser.importFrom(wider), std::nullopt);
  EXPECT_NE(browser.message().find("필드 수"), std::string::npos);
  browser.setOrder("");
  EXPECT_EQ(browser.importFrom(other), std::nullopt);
  EXPECT_NE(browser.message().find("순서"), std::string::npos);
  browser.setOrder("n");
  EXPECT_EQ(browser.importFrom(other), 1L);
  store::Cursor& c = browser.cursor();
  ASSERT_TRUE(c.seek("kiwi"));
  EXPECT_EQ(c.text("note"), "hairy");
  EXPECT_EQ(c.number("qty"), 7);
  EXPECT_EQ(browser.importFrom(other, [] { return true; }), 0L);  // Esc before the first row
}

TEST_F(TableBrowserTest, CopyMakesARowWithItsOwnMemo) {
  browser.openFile(notes, false);
  store::Cursor& c = browser.cursor();
  ASSERT_TRUE(c.seek("apple"));
  const store::RecNo original = c.recno();
  browser.copyRow();
  EXPECT_NE(c.recno(), original);
  EXPECT_EQ(c.trimmed("n"), "apple");
  EXPECT_EQ(c.text("note"), "red");
  c.setText("note", "blue");
  c.go(original);
  EXPECT_EQ(c.text("note"), "red");
}

TEST(BrowseRefusal, FollowsTheWriteRuleForEveryType) {
  test::TestDir dir;
  auto t = store::DbfTable::create(dir / "t.dbf",
                                   store::parseFieldList("c C(4), n N(4,1), i I, d D, t T, b B, note M"));
  struct Case {
    const char* field;
    const char* text;
    bool fits;
  } cases[] = {{"c", "abcd", true}, {"c", "가나다", false}, {"n", "99.9", true}, {"n", "999.9", false},
               {"i", "12", true},   {"i", "1.5", false},   {"d", "20260502", true}, {"d", "20260231", false},
               {"d", "", true},     {"t", "2026-05-02T10:00:00", true}, {"t", "soon", false},
               {"b", "123456", true},  {"note", "긴 글\n둘째 줄", true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.field) + " " + k.text);
    auto why = browseRefusal(*t, t->requireField(k.field), k.text);
    EXPECT_EQ(!why.has_value(), k.fits) << why.value_or("");
  }
}

}  // namespace
}  // namespace zentavo::core
