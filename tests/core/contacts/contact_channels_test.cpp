/*
 * Drives the telephone, mail and web lists of one card, and the dialling that starts from them.
 * openFor() picks the card through the session; activate() then fills a page's list, which the
 * tests read back from the shared workspace with listed(). Questions, messages and the modem are
 * callbacks: `answers` is set before an action, and `asked`, `sent`, `ports` and `told` show
 * afterwards what it did. The entry marked "@" is the one a page opens on.
 */
#include "core/contacts/contact_channels.h"

#include "contacts_fixture.h"
#include "core/schema/schema.h"
#include "core/shell/config_tables.h"

namespace zentavo::core {
namespace {

class ContactChannelsTest : public ContactsTest {
 protected:
  void SetUp() override {
    ContactsTest::SetUp();
    addCards({{{"ctcode4", "AA00001"}, {"ctname1", "먼곳상사"}, {"cttel1", "051"}, {"cttel2", "555-1234"}},
              {{"ctcode4", "AA00002"}, {"ctname1", "가까운곳"}, {"cttel1", "02"}, {"cttel2", "777-0000"}}});
    {
      // With 02 on the own company's card, 02 becomes the home area code that decides whether a
      // number needs a prefix. The block closes the exclusive table before the card is opened.
      auto t = store::Table::open(schemaTable("customer").path(dir.path()), store::OpenMode::Exclusive);
      store::Record r = t->dbf().read(2);  // the own company card 0000000
      t->dbf().setText(r, t->dbf().requireField("cttel1"), "02");
      t->dbf().write(r);
    }
    ws.use(schemaTable("aconfig").path(dir.path()), "aconfig").setOrder("aconfig");
  }

  // The code and name go into the session first, because that is where the new object finds its
  // card. Objects made one after another share the workspace, so listed() shows the card activated
  // last.
  ContactChannels openFor(const std::string& code, const std::string& name) {
    dir.session.dctcode4 = code;
    dir.session.dctname1 = name;
    ContactChannels ch(ws, dir.session);
    ch.open();
    return ch;
  }

  // `itemdct` starts with the port digit and `itemid` holds the dial command.
  void setModem(const std::string& itemdct, const std::string& itemid) {
    changeconfig(ws, "z@", "DialModem", "", itemdct, itemid);
    ws.cursor("aconfig").setText("itemdct", itemdct);
    ws.cursor("aconfig").setText("itemid", itemid);
  }

  std::string modemItemdct() {
    // The lookup also has to leave the cursor on the modem's row, which the next line reads.
    EXPECT_TRUE(findConfig(ws, "z@", "DialModem", ""));
    return ws.cursor("aconfig").trimmed("itemdct");
  }

  // A dialler that records what it was asked and answers from a script.
  ModemDial recorder(std::vector<DialOutcome> script) {
    // The position in the script lives in the callback itself. Once the script runs out the answer
    // is Dialled, so an empty script means that the first try succeeds.
    return [this, script, i = std::size_t(0)](const ModemPort& port, const std::string& bytes) mutable {
      ports.push_back(port.number);
      sent.push_back(bytes);
      return i < script.size() ? script[i++] : DialOutcome::Dialled;
    };
  }
  Notice notices() {
    return [this](const std::string& text, const std::string&) { told.push_back(text); };
  }

  std::vector<int> ports;
  std::vector<std::string> sent;
  std::vector<std::string> told;
};

TEST_F(ContactChannelsTest, FirstActivationMakesAnEntryFromTheCard) {
  ContactChannels far = openFor("AA00001", "먼곳상사");
  EXPECT_EQ(far.caption(), "Telephone,e-Mail,Web..먼곳상사");
  EXPECT_EQ(far.homeAreaCode(), "02");
  far.activate(ChannelPage::Telephone);
  // 051 differs from the home code 02, so the prefix is kept and becomes part of the entry made
  // from the card.
  EXPECT_EQ(far.areaPrefix(), "051-");
  EXPECT_EQ(listed("cttel", "cttel"), (std::vector<std::string>{"051-555-1234"}));
  EXPECT_EQ(far.entries().text("id"), "@");
  far.activate(ChannelPage::Mail);
  EXPECT_EQ(listed("ctmail", "id"), (std::vector<std::string>{"@"}));
  far.activate(ChannelPage::Telephone);
  EXPECT_EQ(listed("cttel", "cttel").size(), 1u);  // made once

  ContactChannels near = openFor("AA00002", "가까운곳");
  near.activate(ChannelPage::Telephone);
  // This card's 02 is the home code, so its number is entered bare.
  EXPECT_EQ(near.areaPrefix(), "");
  EXPECT_EQ(listed("cttel", "cttel"), (std::vector<std::string>{"777-0000"}));
  near.add();
  EXPECT_EQ(listed("cttel", "cttel"), (std::vector<std::string>{"777-0000", ""}));
}

TEST_F(ContactChannelsTest, OpensOnTheMarkedEntryAndTheMarkFollowsTheAction) {
  ContactChannels ch = openFor("CA00001", "견본상사");
  ch.activate(ChannelPage::Web);
  EXPECT_EQ(ch.webUrl(), "www.sample.example");
  // Moves to the second web row; markUsed() then takes the "@" off the first, so the next
  // activation opens on the shop's address.
  ch.entries().skip();
  ch.markUsed();
  EXPECT_EQ(listed("ctweb", "id"), (std::vector<std::string>{"", "@"}));
  ch.activate(ChannelPage::Web);
  EXPECT_EQ(ch.webUrl(), "shop.sample.example");
  ch.activate(ChannelPage::Mail);
  EXPECT_EQ(ch.mailUrl(), "mailto:sales@sample.example");
}

TEST_F(ContactChannelsTest, DiallingSendsPrefixNumberAndReturn) {
  ContactChannels ch = openFor("CA00001", "견본상사");
  EXPECT_EQ(ch.port().number, 4);  // the record is created with port 4
  EXPECT_EQ(modemItemdct(), "4");
  ch.activate(ChannelPage::Telephone);
  ch.entries().skip(2);  // 010-0000-0003
  answers = {true};
  EXPECT_EQ(ch.telephoneAction(scripted(), notices(), recorder({})), DialOutcome::Dialled);
  EXPECT_EQ(asked, (std::vector<std::string>{"견본상사에 전화를 겁니다. ..수화기를 들으세요."}));
  EXPECT_EQ(titles[0], "Kivo_Ra");
  // With no command configured the modem gets "atdt", then the number and a carriage return.
  EXPECT_EQ(sent, (std::vector<std::string>{"atdt010-0000-0003\r"}));
  EXPECT_EQ(ports, (std::vector<int>{4}));
  EXPECT_EQ(listed("cttel", "id"), (std::vector<std::string>{"", "", "@", ""}));

  setModem("2", " ATDP ");
  ContactChannels pulse = openFor("CA00001", "견본상사");
  // No skip is needed here: the first call left its mark on the third number, and this object
  // opens on it. The command loses its outer blanks and keeps its capitals.
  pulse.activate(ChannelPage::Telephone);
  answers = {true};
  pulse.telephoneAction(scripted(), notices(), recorder({}));
  EXPECT_EQ(sent.back(), "ATDP010-0000-0003\r");
  EXPECT_EQ(ports.back(), 2);
}

TEST_F(ContactChannelsTest, CancelDialsNothingButMarksTheNumber) {
  ContactChannels ch = openFor("CA00001", "견본상사");
  ch.activate(ChannelPage::Telephone);
  ch.entries().goBottom();
  answers = {false};
  EXPECT_EQ(ch.telephoneAction(scripted(), notices(), recorder({})), DialOutcome::Cancelled);
  EXPECT_TRUE(sent.empty());
  // The mark moves to the last number although the question was declined.
  EXPECT_EQ(listed("cttel", "id"), (std::vector<std::string>{"", "", "", "@"}));
}

TEST_F(ContactChannelsTest, ModemSearchMovesFromPortEightToOne) {
  setModem("8x", "");
  ContactChannels ch = openFor("CA00001", "견본상사");
  ch.activate(ChannelPage::Telephone);
  answers = {true};
  ch.telephoneAction(scripted(), notices(), recorder({DialOutcome::NoAnswer, DialOutcome::Dialled}));
  // Port 8 gives no answer, so the search wraps to 1, where the script says Dialled. One move,
  // hence one message.
  EXPECT_EQ(ports, (std::vector<int>{8, 1}));
  EXPECT_EQ(told, (std::vector<std::string>{"모뎀을 찾습니다. (com1)"}));
  EXPECT_EQ(modemItemdct(), "1x");  // the rest of the value is kept
}

TEST_F(ContactChannelsTest, ModemSearchEndsAfterOneRound) {
  setModem("3", "");
  ContactChannels ch = openFor("CA00001", "견본상사");
  ch.activate(ChannelPage::Telephone);
  answers = {true};
  // Twenty refusals outlast the eight ports, so it is the search that stops and not the script
  // running out.
  EXPECT_EQ(ch.telephoneAction(scripted(), notices(), recorder(std::vector<DialOutcome>(20, DialOutcome::NoAnswer))),
            DialOutcome::NoAnswer);
  EXPECT_EQ(ports, (std::vector<int>{3, 4, 5, 6, 7, 8, 1, 2}));
  // Seven moves to another port, each announced, plus the closing message make eight.
  ASSERT_EQ(told.size(), 8u);
  EXPECT_EQ(told.back(), ModemSearch::kNoModem);
  EXPECT_EQ(listed("cttel", "id").front(), "@");  // still marked

  // Both records are emptied so that the counts below belong to the second call.
  told.clear();
  ports.clear();
  answers = {true};
  ch.telephoneAction(scripted(), notices(), recorder({DialOutcome::Failed}));
  EXPECT_EQ(ports.size(), 1u);  // any other failure ends without a message
  EXPECT_TRUE(told.empty());
}

}  // namespace
}  // namespace zentavo::core
