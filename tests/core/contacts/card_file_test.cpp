#include "core/contacts/card_file.h"

#include "contacts_fixture.h"

namespace zentavo::core {
namespace {

class CardFileTest : public ContactsTest {
 protected:
  void SetUp() override {
    ContactsTest::SetUp();
    addCards({{{"ctcode4", "AA00001"}, {"ctname1", "Brelind Tools"}}});
    file.open();
  }
  // A view of the card file: what it heard, in order.
  struct View {
    std::vector<CardChanges> changes;
    std::vector<CardRequest::What> requests;
    CardFile::Subscription hearing;
  };
  void hear(View& v) {
    v.hearing = file.subscribe([&v](CardChanges c) { v.changes.push_back(c); },
                               [&v](const CardRequest& r) { v.requests.push_back(r.what); });
  }

  CardFile file{ws, dir.session, scripted()};
};

// Every open view hears what an operation changed, the same set the operation
// returns; a view whose subscription ended hears nothing more.
TEST_F(CardFileTest, EveryViewHearsTheChangesAndTheRequestsApart) {
  View a, b;
  hear(a);
  hear(b);
  const CardChanges made = file.newOrRegister("새 거래처");
  EXPECT_TRUE(made.has(CardChange::NewCaption) && made.has(CardChange::List) && made.has(CardChange::Card));
  EXPECT_TRUE(file.offersRegister());
  for (View* v : {&a, &b}) {
    ASSERT_EQ(v->changes.size(), 1u);
    EXPECT_EQ(v->changes[0], made);
    EXPECT_EQ(v->requests, (std::vector<CardRequest::What>{CardRequest::What::FocusName}));
  }
  b.hearing.end();
  file.selectStart({'b', 3});
  EXPECT_EQ(a.changes.back(), CardChanges{CardChange::Start});
  EXPECT_EQ(b.changes.size(), 1u);
}

// "<<" hands the chosen card to the target the caller gave, once, and asks the
// window to close; without a caller mark nothing is given back.
TEST_F(CardFileTest, GiveBackHandsTheCardToTheCallersTargetOnce) {
  View v;
  hear(v);
  std::vector<std::string> given;
  file.handOff(CallerMark::Schedule, [&](const ReturnAction& a) { given.push_back(a.code); });
  file.card().cards().setOrder("ctc4");
  ASSERT_TRUE(file.card().cards().seek("AA00001"));
  file.giveBack();
  EXPECT_EQ(given, (std::vector<std::string>{"AA00001"}));
  EXPECT_EQ(v.requests.back(), CardRequest::What::Close);
  const std::size_t asked = v.requests.size();
  file.giveBack();  // the mark was cleared: "<<" does nothing now
  EXPECT_EQ(given.size(), 1u);
  EXPECT_EQ(v.requests.size(), asked);
}

}  // namespace
}  // namespace zentavo::core
