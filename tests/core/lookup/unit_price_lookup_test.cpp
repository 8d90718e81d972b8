// The unit price lookup's rules: its categories from the settings file, the
// search, adding and deleting entries, and every caller mode's pick, which
// writes as if typed and runs the caller's own handling.
#include "core/lookup/unit_price_lookup.h"

#include <gtest/gtest.h>

#include "core/shell/ini_file.h"
#include "core/shell/settings.h"
#include "core/templates/template_fixture.h"
#include "core/templates/template_library.h"
#include "core/templates/template_steps.h"
#include "store/number_text.h"

namespace zentavo::core {
namespace {

// The lookup is constructed with the fixture, before SetUp has made any table, so each test opens
// it once its own tables and settings are in place.
class UnitPriceLookupTest : public TemplatesTest {
 protected:
  void SetUp() override {
    TemplatesTest::SetUp();
    // The rows are out of name order on purpose, so a sorted list shows that the lookup orders
    // them itself. 모래 has a unit price of 0, the case of an entry without a standard price.
    dir.makeTable("stpu", {{{"sort", "type"}, {"item", "건설"}},
                           {{"sort", "process"}, {"item", "기초"}},
                           {{"sort", "utility"}, {"item", "시멘트"}, {"uqtty", "0.5"}, {"uprice", "30"}},
                           {{"sort", "utility"}, {"item", "모래"}, {"uqtty", "2"}, {"uprice", "0"}},
                           {{"sort", "process"}, {"item", "골조"}}});
    dir.makeTable("wdpjt");
  }

  // Reads the visible records into a buffer of its own instead of stepping the cursor through
  // them.
  std::vector<std::string> shownItems() {
    std::vector<std::string> out;
    store::Cursor& c = lookup.entries();
    store::Record r = c.dbf().blank();
    for (store::RecNo n : c.viewRecords()) {
      c.dbf().readInto(n, r);
      out.push_back(c.dbf().valueText(r, c.dbf().requireField("item")));
    }
    return out;
  }
  // The filter is dropped first because the shown category may hide the item. A failed assertion
  // here leaves this helper but not the test that called it.
  void moveTo(const std::string& item) {
    store::Cursor& c = lookup.entries();
    c.setFilter("");
    ASSERT_TRUE(c.seek(item)) << item;
  }

  UnitPriceLookup lookup{ws, dir.session, prompts()};
};

TEST_F(UnitPriceLookupTest, WithoutItsSettingTheDefaultCategoriesAreWrittenAndUsed) {
  lookup.open();
  // The text written to the file ends in a semicolon, and that last separator makes no fifth,
  // empty category.
  EXPECT_EQ(lookup.categories(), (std::vector<std::string>{"All", "Type", "Process", "Utility"}));
  IniFile ini(dir.path() / "project" / "project.ini");
  EXPECT_EQ(ini.readString("Project", "TypeProcessUtility", "", 200).text, "All;Type;Process;Utility;");
}

TEST_F(UnitPriceLookupTest, CategoriesShowTheirKindByPositionAndThoseBeyondTheFourthChangeNothing) {
  // Six names are set and five are kept: 나머지 is dropped. The file has to be written before
  // opening, which is when the names are read.
  IniFile(dir.path() / "project" / "project.ini").writeString("Project", "TypeProcessUtility", "전체;유형;공정;자원;기타;나머지");
  lookup.open();
  EXPECT_EQ(lookup.categories(), (std::vector<std::string>{"전체", "유형", "공정", "자원", "기타"}));
  // Categories count from 1: all, type, process, utility. The order of the cases matters, because
  // the fifth leaves the list as it was and so shows the utilities of the fourth, tried just
  // before it.
  const std::pair<int, std::vector<std::string>> cases[] = {
      {1, {"건설", "골조", "기초", "모래", "시멘트"}}, {2, {"건설"}}, {4, {"모래", "시멘트"}},
      {5, {"모래", "시멘트"}}, {3, {"골조", "기초"}}};
  for (const auto& [category, items] : cases) {
    lookup.setCategory(category);
    EXPECT_EQ(shownItems(), items) << category;
  }
}

TEST_F(UnitPriceLookupTest, TheSearchTextPositionsOnTheFirstItemAtOrAfterIt) {
  lookup.open();
  lookup.setCategory(4);
  // Blanks around the text are ignored, and an empty text stands at the first item of the
  // category. 사 is no item but sorts between 모래 and 시멘트, so it lands on 시멘트; 힣 sorts after both
  // and runs off the end.
  const std::pair<const char*, const char*> cases[] = {{"사", "시멘트"}, {"  모래 ", "모래"}, {"", "모래"}, {"힣", ""}};
  for (auto [search, item] : cases) {
    lookup.setSearch(search);
    lookup.show();
    EXPECT_EQ(lookup.entries().trimmed("item"), item) << search;
  }
  EXPECT_TRUE(lookup.entries().eof());
}

TEST_F(UnitPriceLookupTest, AddedEntriesTakeTheShownKindAndDeletingAsksFirst) {
  lookup.open();
  lookup.setCategory(3);
  lookup.add();
  EXPECT_EQ(lookup.entries().trimmed("sort"), "process");
  // With all kinds shown there is no kind to take, so the new entry's kind stays blank.
  lookup.setCategory(1);
  lookup.add();
  EXPECT_EQ(lookup.entries().trimmed("sort"), "");
  moveTo("기초");
  // One refusal is scripted: the first removal keeps the entry and the second goes through.
  answers = {false};
  EXPECT_FALSE(lookup.remove());
  EXPECT_EQ(shown.back(), (Shown{"(기초) 항목을 삭제할까요?", "Zentavo"}));
  EXPECT_TRUE(lookup.remove());
  lookup.setCategory(3);
  // The blank name is the entry added under the process category. The one added under all kinds
  // has no kind and does not show here.
  EXPECT_EQ(shownItems(), (std::vector<std::string>{"", "골조"}));
}

// One template with one major step M, one minor step m and one resource. apjt22 holds the
// resources of the minor steps and apjt21 their totals for the major step, and the two agree at
// the start.
class LookupIntoStepsTest : public UnitPriceLookupTest {
 protected:
  void SetUp() override {
    UnitPriceLookupTest::SetUp();
    dir.makeTable("apjt", {{{"type", "건설"}, {"pname", "건00"}}});
    dir.makeTable("apjt11", {{{"pname", "건00"}, {"order1", " 1"}, {"process1", "M"}}});
    dir.makeTable("apjt12", {{{"pname", "건00"}, {"order1", " 1"}, {"process1", "M"}, {"order2", " 1"}, {"process2", "m"}}});
    dir.makeTable("apjt22", {{{"pname", "건00"}, {"process1", "M"}, {"process2", "m"}, {"utility", "시멘트"},
                              {"uqtty", "2"}, {"uprice", "10"}}});
    dir.makeTable("apjt21", {{{"pname", "건00"}, {"process1", "M"}, {"utility", "시멘트"}, {"uqtty", "2"}, {"uprice", "10"}}});
    // The template's row is made current before the steps editor opens.
    ws.use(table("apjt"), "apjt").setOrder("type");
    ws.cursor("apjt").goTop();
    steps.create();
    steps.open();
    lookup.open();
  }
  // The steps editor's handoff; with the editor closed it gives no target.
  PickHandoff handoff(bool editorOpen = true) {
    return {.cells = [this, editorOpen]() -> PickTarget* { return editorOpen ? &steps : nullptr; }};
  }
  std::vector<std::string> totals() { return live("apjt21", {"utility", "uqtty", "uprice"}); }

  TemplateSteps steps{ws, dir.session, prompts()};
};

TEST_F(LookupIntoStepsTest, APickedResourceIsWrittenAndRolledUpAsIfTyped) {
  // Adds the blank resource row that the pick then fills.
  ASSERT_TRUE(steps.addResource());
  lookup.prepare("otpe4", 4, "", handoff());
  moveTo("시멘트");
  EXPECT_TRUE(lookup.pick());
  EXPECT_EQ(live("apjt22", {"utility", "uqtty", "uprice"}),
            (std::vector<std::string>{"시멘트|2.000|10.00", "시멘트|0.500|30.00"}));
  // The quantities add up, 2 + 0.5 = 2.5, and the price is the average weighted by quantity: (2 ×
  // 10 + 0.5 × 30) / 2.5 = 14.
  EXPECT_EQ(totals(), (std::vector<std::string>{"시멘트|2.500|14.00"}));
  EXPECT_EQ(steps.editProtocol().flag(), 0);
}

TEST_F(LookupIntoStepsTest, APickedStepNameRenamesTheStepWithItsFollowUp) {
  // Mode otpe1 writes the major step's name and otpe3 below the minor step's. The new name must
  // also reach the tables under the step, which refer to it by name.
  lookup.prepare("otpe1", 1, "", handoff());
  moveTo("기초");
  lookup.pick();
  EXPECT_EQ(live("apjt12", {"process1", "process2"}), (std::vector<std::string>{"기초|m"}));
  EXPECT_EQ(live("apjt22", {"process1"}), (std::vector<std::string>{"기초"}));
  lookup.prepare("otpe3", 1, "", handoff());
  moveTo("골조");
  lookup.pick();
  EXPECT_EQ(live("apjt22", {"process1", "process2"}), (std::vector<std::string>{"기초|골조"}));
}

TEST_F(LookupIntoStepsTest, APickForAMissingRowWritesNothingButRunsTheFollowUp) {
  steps.resources().setFilter(".F.");  // the minor step shows no resource row
  steps.resources().goTop();
  // A wrong total is planted so that the roll-up leaves a trace: 99 can become 2.000 again only if
  // the sum is made anew from the resource row.
  ws.cursor("apjt21").replace([](store::DbfTable& t, store::Record& r) { t.setNumber(r, t.requireField("uqtty"), 99); });
  lookup.prepare("otpe4", 1, "", handoff());
  moveTo("모래");
  lookup.pick();
  EXPECT_EQ(live("apjt22", {"utility"}), (std::vector<std::string>{"시멘트"}));
  EXPECT_EQ(totals(), (std::vector<std::string>{"시멘트|2.000|10.00"}));  // the roll-up ran
}

TEST_F(LookupIntoStepsTest, APickForAWindowThatIsGoneDoesNothing) {
  const auto before = live("apjt11", {"process1"});
  // The first two modes ask for a cell target and get null; oapt needs a name target, which this
  // handoff does not set at all.
  for (const char* mode : {"otpe1", "owpt2", "oapt"}) {
    lookup.prepare(mode, 1, "", handoff(false));
    moveTo("골조");
    EXPECT_FALSE(lookup.pick());
  }
  EXPECT_EQ(live("apjt11", {"process1"}), before);
  EXPECT_EQ(steps.editProtocol().flag(), 0);
}

TEST_F(UnitPriceLookupTest, APickedTypeNameRenamesTheSelectedLevel) {
  dir.makeTable("apjt", {{{"type", "Type1_"}, {"pname", "Ty00"}}});
  TemplateLibrary library(ws, dir.session, prompts());
  library.open();
  lookup.open();
  int told = 0;
  // This mode renames through `name` rather than writing a cell, and `picked` tells the caller
  // once that it is done.
  lookup.prepare("oapt", 2, "", {.name = [&] { return &library; }, .picked = [&] { ++told; }});
  moveTo("건설");
  EXPECT_TRUE(lookup.pick());
  EXPECT_EQ(told, 1);
  EXPECT_EQ(library.boxes().path, "건설");
  // The header follows the new name: the first syllable of 건설 and then 00.
  EXPECT_EQ(library.boxes().header, "건00");
}

TEST_F(UnitPriceLookupTest, ANameStandsUnderEveryKindItIsChosenFor) {
  // 기초 is a process, 시멘트 a utility and 건설 a type already.
  const std::pair<std::string_view, const char*> added[] = {
      {kKindType, "기초"}, {kKindProcess, "시멘트"}, {kKindUtility, "건설"}};
  // Each name is already in the catalogue under another kind, and that must not keep it from being
  // added under this one.
  for (auto [kind, name] : added) addCatalogueEntry(ws, dir.path(), kind, name);
  // A level of the template library named as a process is: the type is chosen.
  dir.makeTable("apjt", {{{"type", "골조"}, {"pname", "골00"}}});
  TemplateLibrary library(ws, dir.session, prompts());
  // Opening the library is what puts 골조 among the types: the catalogue had it as a process, and
  // nothing else in this test adds it.
  library.open();
  lookup.open();
  const std::pair<int, std::vector<std::string>> cases[] = {
      {2, {"건설", "골조", "기초"}}, {3, {"골조", "기초", "시멘트"}}, {4, {"건설", "모래", "시멘트"}}};
  for (const auto& [category, items] : cases) {
    lookup.setCategory(category);
    EXPECT_EQ(shownItems(), items) << category;
  }
}

// The working project window as the lookup sees it: a daily work record and
// the handling of its cells, whose quantity handling computes the amount.
class FakeDailyWork : public PickTarget {
 public:
  // The handlers hold `this`, so the object must stay where it was built. The record must outlive
  // it, as it is kept by reference.
  FakeDailyWork(store::Cursor& record, double capacity) : m_record(record), m_capacity(capacity) {
    for (const char* cell : {"utility", "qtty", "price", "process2"})
      m_protocol.addCell(cell, {nullptr, [this, cell] {
                                  handled.push_back(cell);
                                  // Quantity handling alone works out the amount, so a pick that
                                  // runs the price cell's handling instead has to bring the amount
                                  // itself.
                                  if (std::string_view(cell) == "qtty")
                                    m_record.setNumber("price", m_record.number("qtty") * m_record.number("uprice"));
                                }});
  }
  EditProtocol& editProtocol() override { return m_protocol; }
  // Gives the record, the cell whose handling follows, and the field to write. owpt3 names no
  // cell, so its write has no follow-up; the two modes with a suffix lead from a resource pick to
  // the quantity and amount cells. An unknown mode gives an empty target.
  PickCell pickCell(std::string_view mode) override {
    if (mode == "owpt4") return {&m_record, "utility", "utility"};
    if (mode == "owpt4.qtty") return {&m_record, "qtty", "qtty"};
    if (mode == "owpt4.price") return {&m_record, "price", "price"};
    if (mode == "owpt3") return {&m_record, "", "utility"};
    if (mode == "owpt2") return {&m_record, "process2", "process2"};
    return {};
  }
  double projectCapacity() override { return m_capacity; }

  std::vector<std::string> handled;

 private:
  store::Cursor& m_record;
  double m_capacity;
  EditProtocol m_protocol;
};

TEST_F(UnitPriceLookupTest, ADailyWorkPickMakesTheQuantityFromTheCapacityOrTeachesTheStandard) {
  struct Case {
    const char* item;
    const char* qtty;
    const char* uprice;
    double capacity;
    const char* record;  // qtty|uprice|price afterwards
    const char* entry;   // uqtty|uprice afterwards
    std::vector<std::string> handled;
  };
  // An empty quantity is made from the standard: 0.5 × 10 = 5, amount 5 × 30 = 150. A quantity
  // already there teaches the standard instead: 8 / 10 = 0.8. An entry without a price takes the
  // record's 25, while one that has a price overrides it. With a capacity of 0 there is nothing to
  // divide by, so the entry's quantity stays 2 and no amount is written.
  const Case cases[] = {
      {"시멘트", "0", "0", 10, "5.000|30.00|150.00", "0.500|30.00", {"utility", "qtty"}},
      {"시멘트", "8", "0", 10, "8.000|30.00|240.00", "0.800|30.00", {"utility", "price"}},
      {"시멘트", "8", "25", 10, "8.000|30.00|240.00", "0.800|30.00", {"utility", "price"}},  // the standard's price wins
      {"모래", "4", "25", 10, "4.000|25.00|100.00", "0.400|25.00", {"utility", "price"}},
      {"모래", "4", "25", 0, "4.000|25.00|", "2.000|25.00", {"utility"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " qtty " + c.qtty + " uprice " + c.uprice);
    // Closes the cursors of the case before, because the tables under them are made anew for each
    // case.
    ws.closeAll();
    dir.makeTable("stpu", {{{"sort", "utility"}, {"item", "시멘트"}, {"uqtty", "0.5"}, {"uprice", "30"}},
                           {{"sort", "utility"}, {"item", "모래"}, {"uqtty", "2"}, {"uprice", "0"}}});
    dir.makeTable("wdpjt", {{{"pname", "p"}, {"qtty", c.qtty}, {"uprice", c.uprice}}});
    UnitPriceLookup fresh(ws, dir.session, prompts());
    fresh.open();
    store::Cursor& record = ws.use(table("wdpjt"), "wdpjt");
    record.goTop();
    FakeDailyWork owpt(record, c.capacity);
    fresh.prepare("owpt4", 1, "", {.cells = [&]() -> PickTarget* { return &owpt; }});
    ASSERT_TRUE(fresh.entries().seek(c.item));
    fresh.pick();
    auto rows = live("wdpjt", {"utility", "qtty", "uprice", "price"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], std::string(c.item) + "|" + c.record);
    store::Cursor& entry = fresh.entries();
    entry.seek(c.item);
    EXPECT_EQ(store::roundedDecimal(entry.number("uqtty"), 3) + "|" + store::roundedDecimal(entry.number("uprice"), 2),
              c.entry);
    EXPECT_EQ(owpt.handled, c.handled);
  }
}

TEST_F(UnitPriceLookupTest, OtherProjectModesWriteTheirCellAndOnlyTheStepNameHasAFollowUp) {
  dir.makeTable("wdpjt", {{{"pname", "p"}}});
  lookup.open();
  store::Cursor& record = ws.use(table("wdpjt"), "wdpjt");
  record.goTop();
  FakeDailyWork owpt(record, 1);
  const PickHandoff handoff{.cells = [&]() -> PickTarget* { return &owpt; }};
  lookup.prepare("owpt3", 1, "", handoff);
  moveTo("모래");
  lookup.pick();
  EXPECT_TRUE(owpt.handled.empty());
  lookup.prepare("owpt2", 1, "", handoff);
  moveTo("골조");
  lookup.pick();
  EXPECT_EQ(owpt.handled, (std::vector<std::string>{"process2"}));
  EXPECT_EQ(live("wdpjt", {"utility", "process2"}), (std::vector<std::string>{"모래|골조"}));
  // A row that does not exist: nothing written, the follow-up still runs.
  record.goBottom();
  // Stepping past the last row leaves the record at its end, while the lookup still has the mode
  // and entry of the pick before.
  record.skip();
  lookup.pick();
  EXPECT_EQ(owpt.handled, (std::vector<std::string>{"process2", "process2"}));
}

}  // namespace
}  // namespace zentavo::core
