/*
 * Picks customer groups for cards and checks the codes, the group counters and the session values
 * that result. A test makes a new card current, opens a picker on the shared workspace and
 * session, seeks a group and closes the picker; closing in Customer mode writes the next code of
 * that group to the card and raises the counter in cscode4. The Find and Search modes hand back
 * the group code through the session instead. The last test lets two processes do this at once on
 * the same tables.
 */
#include "core/contacts/group_picker.h"
#include "core/contacts/group_picker_document.h"

#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <vector>

#include "contacts_fixture.h"
#include "core/schema/schema.h"
#include "core/shell/config_tables.h"

namespace zentavo::core {
namespace {

class GroupPickerTest : public ContactsTest {
 protected:
  void SetUp() override {
    ContactsTest::SetUp();
    ws.use(schemaTable("aconfig").path(dir.path()), "aconfig").setOrder("aconfig");
    card.open();
  }

  // A new unregistered card, current in the list.
  void newCard(const std::string& name) { card.newCard(name); }

  // Goes through a whole picker run: open, move the group cursor, close. The pick is made by close
  // from the row the cursor stands on. EXPECT_TRUE is used since gtest's ASSERT macros cannot
  // stand in a function that returns a value.
  GroupPick pickFor(const std::string& groupCode, GroupPickerMode mode = GroupPickerMode::Customer) {
    GroupPicker picker(ws, dir.session, mode);
    picker.open();
    store::Cursor& g = picker.groups();
    EXPECT_TRUE(g.seek(groupCode)) << groupCode;
    return picker.close();
  }

  CustomerCard card{ws, dir.session, scripted()};
};

TEST_F(GroupPickerTest, FirstCardsOfAGroupContinueItsCounter) {
  newCard("새거래처");
  GroupPick ca = pickFor("CA");
  ASSERT_TRUE(ca.ok) << ca.message;
  EXPECT_EQ(ca.ctcode4, "CA00002");  // the sample supplier holds CA00001
  EXPECT_EQ(card.cards().text("ctcode4"), "CA00002");
  EXPECT_EQ(dir.session.dctcode4, "CA00002");
  // The session keeps the name at the full field width: 새거래처 takes 8 bytes in CP949, so 12 of the
  // 20 are filling that trimBlanks takes off.
  EXPECT_EQ(store::Codec::cp949().encode(dir.session.dctname1).size(), 20u);
  EXPECT_EQ(trimBlanks(dir.session.dctname1), "새거래처");

  newCard("상품처");
  EXPECT_EQ(pickFor("AA").ctcode4, "AA00001");
  newCard("상품처2");
  EXPECT_EQ(pickFor("AA").ctcode4, "AA00002");
  ws.cursor("cscode4").seek("AA");
  // The counter holds the last serial given, not the next one: after AA00001 and AA00002 it stands
  // at 2.
  EXPECT_EQ(ws.cursor("cscode4").number("num"), 2);
}

TEST_F(GroupPickerTest, OpensOnTheGroupThisUserPickedLast) {
  newCard("셋째");
  ASSERT_TRUE(pickFor("CA").ok);  // CA is the third group
  ws.cursor("cscode4").seek("CA");
  store::RecNo third = ws.cursor("cscode4").recno();

  GroupPicker again(ws, dir.session, GroupPickerMode::Find);
  again.open();
  EXPECT_EQ(again.groups().recno(), third);
  EXPECT_EQ(dir.session.cdec.substr(0, 3), "320");

  Session other = dir.session;
  other.cuser = "another";
  // The same leading characters as in the first user's cdec, under another cuser: the remembered
  // group belongs to the user, so this picker opens on AA.
  other.cdec = "320";
  GroupPicker theirs(ws, other, GroupPickerMode::Find);
  theirs.open();
  EXPECT_EQ(theirs.groups().trimmed("code"), "AA");
}

TEST_F(GroupPickerTest, SearchModesHandTheCodeBackInTheirSlots) {
  store::RecNo before = card.cards().recno();
  EXPECT_TRUE(pickFor("DA", GroupPickerMode::Find).ok);
  // Find answers in slot 3 and Search in slot 4. std::get throws if the slot holds another type
  // than a string, so the type is checked too.
  EXPECT_EQ(std::get<std::string>(dir.session.tpara[3]), "DA");
  EXPECT_TRUE(pickFor("HA", GroupPickerMode::Search).ok);
  EXPECT_EQ(std::get<std::string>(dir.session.tpara[4]), "HA");
  EXPECT_EQ(card.cards().recno(), before);
  ws.cursor("cscode4").seek("DA");
  EXPECT_EQ(ws.cursor("cscode4").number("num"), 0);  // looking only raises nothing
}

// The document: its views hear the opened list and the request to close; the
// pick goes to the last target handed, once, however often the picker closes.
TEST_F(GroupPickerTest, DocumentHandsItsPickToTheLastTargetOnce) {
  GroupPickerDocument doc(ws, dir.session, GroupPickerMode::Find);
  std::vector<GroupPickerChanges> heard;
  int closeRequests = 0;
  auto hearing = doc.subscribe([&](GroupPickerChanges c) { heard.push_back(c); },
                               [&](GroupPickerRequest) { ++closeRequests; });
  EXPECT_TRUE(doc.open().has(GroupPickerChange::Groups));
  ASSERT_EQ(heard.size(), 1u);
  // choose sends the views a request to close and nothing more; the pick itself is handed over by
  // close further down, to a target that is not even set yet.
  doc.choose();
  EXPECT_EQ(closeRequests, 1);

  std::vector<std::string> first, last;
  doc.handBackTo([&](GroupPickerMode, const GroupPick& p) { first.push_back(p.code); });
  doc.handBackTo([&](GroupPickerMode mode, const GroupPick& p) {
    EXPECT_EQ(mode, GroupPickerMode::Find);
    last.push_back(p.code);
  });
  ASSERT_TRUE(doc.groups().seek("DA"));
  EXPECT_EQ(doc.close().code, "DA");
  doc.close();
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(last, std::vector<std::string>{"DA"});
}

TEST_F(GroupPickerTest, ACounterAtItsLastSerialIsRefusedAndLeftAlone) {
  store::Cursor& g = useContactTable(ws, dir.session, "cscode4", "cscode4", "c");
  g.seek("JA");
  // One below the highest serial that five digits can hold. The first pick takes 99999 and
  // succeeds; the second would need 100000 and is refused, leaving its card without a code and the
  // counter at 99999.
  g.setNumber("num", 99998);
  newCard("마지막");
  GroupPick last = pickFor("JA");
  ASSERT_TRUE(last.ok);
  EXPECT_EQ(last.ctcode4, "JA99999");
  newCard("넘침");
  GroupPick over = pickFor("JA");
  EXPECT_FALSE(over.ok);
  EXPECT_NE(over.message.find("99999"), std::string::npos);
  EXPECT_NE(over.message.find("기타"), std::string::npos);
  EXPECT_EQ(card.cards().trimmed("ctcode4"), "");
  g.seek("JA");
  EXPECT_EQ(g.number("num"), 99999);
}

// Two processes register in one group at the same moment: every code is new.
TEST_F(GroupPickerTest, TwoProcessesRegisteringInOneGroupGetDifferentSerials) {
  // fork would copy open files into the children. With the tables closed first, each child works
  // on those it opens itself.
  ws.closeAll();
  constexpr int kEach = 1000;
  // The result becomes the exit status of the child: 0 when all picks went through, 1 at the first
  // refused pick. An exception leaves the status at 2.
  auto registerCards = [&](const char* who) {
    store::Workspace own;
    Session session = dir.session;
    session.cuser = who;
    own.use(schemaTable("aconfig").path(dir.path()), "aconfig").setOrder("aconfig");
    CustomerCard c(own, session, {});
    c.open();
    for (int i = 0; i < kEach; ++i) {
      c.newCard(std::string(who) + std::to_string(i));
      GroupPicker p(own, session, GroupPickerMode::Customer);
      p.open();
      p.groups().seek("CA");
      if (!p.close().ok) return 1;
    }
    return 0;
  };
  // Both children start when the parent closes the pipe, so their work overlaps.
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  pid_t children[2];
  for (int k = 0; k < 2; ++k) {
    children[k] = fork();
    ASSERT_GE(children[k], 0);
    if (children[k] == 0) {
      // No byte is ever written to the pipe. The read returns when the last copy of the write end
      // is closed, so a child that kept its own copy would wait for ever.
      close(start[1]);
      char byte;
      (void)!read(start[0], &byte, 1);
      int rc = 2;
      try {
        rc = registerCards(k == 0 ? "one" : "two");
      } catch (...) {
      }
      // _exit ends the child here, without the exit handlers and buffered output it inherited, and
      // keeps it from running on into the parent's part of the test.
      _exit(rc);
    }
  }
  close(start[0]);
  close(start[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  std::set<std::string> codes;
  int rows = 0;
  {
    store::Workspace check;
    store::Cursor& cards = check.use(schemaTable("customer").path(dir.path()), "customer");
    for (cards.goTop(); !cards.eof(); cards.skip()) {
      std::string code = cards.text("ctcode4");
      if (code.rfind("CA", 0) != 0) continue;
      codes.insert(code);
      ++rows;
    }
  }
  // 2 * 1000 new cards and the sample supplier's CA00001 make 2001 rows. As many distinct codes
  // mean that no serial was given twice, and a counter of 2001 means that none was lost.
  EXPECT_EQ(rows, 2 * kEach + 1);
  EXPECT_EQ(codes.size(), static_cast<std::size_t>(2 * kEach + 1));
  store::Workspace check;
  store::Cursor& g = check.use(schemaTable("cscode4").path(dir.path()), "cscode4");
  g.setOrder("c");
  g.seek("CA");
  EXPECT_EQ(g.number("num"), 2 * kEach + 1);
}

}  // namespace
}  // namespace zentavo::core
