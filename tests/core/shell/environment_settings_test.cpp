// The environment settings: own company cards reached by place, the decimal
// digits written byte by byte into the user's record "x", the private printer.
#include "core/shell/environment_settings.h"

#include <gtest/gtest.h>

#include "core/program_dir.h"
#include "core/shell/config_records.h"
#include "core/shell/config_tables.h"

namespace zentavo::core {
namespace {

using Row = std::vector<std::pair<std::string, std::string>>;

class Environment : public testing::Test {
 protected:
  void SetUp() override {
    dir.session.cdec = "320";
    dir.makeTable("aconfig");
    ws.use(schemaTable("aconfig").path(dir.path()), "aconfig").setOrder("aconfig");
  }
  void makeCards(const std::vector<Row>& rows) { dir.makeTable("customer", rows); }
  // The stored bytes of the user's itemid.
  std::string itemid() {
    EXPECT_TRUE(findConfig(ws, "x", dir.session.cuser, ""));
    store::Cursor& c = ws.cursor("aconfig");
    return std::string(c.dbf().raw(c.record(), c.field("itemid")));
  }

  test::ProgramDir dir;
  store::Workspace ws;
  EnvironmentSettings settings{ws, dir.session};
};

TEST_F(Environment, AMissingHeadCardIsMadeAsUserName) {
  makeCards({{{"ctcode4", "AB00001"}, {"ctname1", "거래처"}}, {{"ctcode4", "0000003"}, {"ctname1", "지점"}}});
  EXPECT_EQ(settings.ownCards(), (std::vector<OwnCard>{{"0000000", "사용자명"}, {"0000003", "지점"}}));
  EXPECT_EQ(settings.ownCards().size(), 2u);  // made once
}

// The six cards the set-up makes share one name; each is reached by its place.
TEST_F(Environment, EachOfTheSixOwnCardsIsReachable) {
  std::vector<Row> rows;
  for (int i = 5; i >= 0; --i) rows.push_back({{"ctcode4", "000000" + std::to_string(i)}, {"ctname1", "사용자명"}});
  rows.push_back({{"ctcode4", "AB00001"}, {"ctname1", "사용자명"}});
  makeCards(rows);
  std::vector<OwnCard> cards = settings.ownCards();
  ASSERT_EQ(cards.size(), 6u);
  for (std::size_t i = 0; i < cards.size(); ++i) {
    ws.cursor("customer").setFilter("ctcode4 = \"AB\"");  // a condition of the card window
    ASSERT_TRUE(settings.chooseCard(cards, i));
    EXPECT_EQ(ws.cursor("customer").trimmed("ctcode4"), "000000" + std::to_string(i));
    EXPECT_EQ(dir.session.dctcode4, "000000" + std::to_string(i));
    EXPECT_EQ(ws.cursor("customer").filter(), "");
  }
}

// Quantity 1 and amount 2 turn "320" into "122"; the group byte at 18 stays,
// and the formats read at the next start follow.
TEST_F(Environment, SpinnersWriteTheirDigitAndKeepTheGroupByte) {
  const std::string withGroup = withLastPickedGroup("320", 200);
  changeconfig(ws, "x", dir.session.cuser, "", "", "320");
  ws.cursor("aconfig").replace([&](store::DbfTable& t, store::Record& r) {
    const store::Field& f = t.field(t.requireField("itemid"));
    r.bytes.replace(f.offset, 20, withGroup);
  });
  EXPECT_EQ(settings.decimals(), (std::array<int, 3>{3, 2, 0}));
  settings.setDecimal(0, 1);
  settings.setDecimal(2, 2);
  const std::string stored = itemid();
  EXPECT_EQ(stored.substr(0, 3), "122");
  EXPECT_EQ(stored[17], withGroup[17]);
  EXPECT_EQ(lastPickedGroup(stored), 200);
  EXPECT_EQ(dir.session.cdec.substr(0, 3), "122");
  EXPECT_EQ(displayFormats(stored), displayFormats("122"));
  EXPECT_EQ(settings.decimals(), (std::array<int, 3>{1, 2, 2}));
}

TEST_F(Environment, AMissingUserRecordIsMadeWith320AndDigitsStayInRange) {
  EXPECT_EQ(settings.decimals(), (std::array<int, 3>{3, 2, 0}));
  EXPECT_EQ(itemid().substr(0, 3), "320");
  settings.setDecimal(1, 7);
  EXPECT_EQ(itemid().substr(0, 3), "320");  // 2 is the most a unit price takes
  settings.setDecimal(1, 0);
  EXPECT_EQ(itemid().substr(0, 3), "300");
}

class FixedChooser : public PrinterChooser {
 public:
  explicit FixedChooser(std::optional<std::string> answer) : m_answer(std::move(answer)) {}
  std::optional<std::string> choose(const std::string& current) override {
    started = current;
    return m_answer;
  }
  std::string started;

 private:
  std::optional<std::string> m_answer;
};

TEST_F(Environment, ThePrinterIsWhatTheDialogChoseAndEmptyWhenCancelled) {
  FixedChooser pick(std::string("사무실 HP"));
  EXPECT_EQ(settings.choosePrinter(pick), "사무실 HP");
  EXPECT_EQ(settings.printer(), "사무실 HP");
  FixedChooser cancel(std::nullopt);
  EXPECT_EQ(settings.choosePrinter(cancel), "");
  EXPECT_EQ(cancel.started, "사무실 HP");
  EXPECT_EQ(settings.printer(), "");
}

}  // namespace
}  // namespace zentavo::core
