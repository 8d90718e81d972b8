/*
 * Exercises the card window's model on ten cards: names, registration, searching, postal lookup
 * and handing a card back to its caller. The model and the tests share one workspace, so a search
 * shows as the rows listed() can see, and a move as the cursor's row and order. Steps within a
 * test build on each other, since the condition, the order and the scripted answers carry over.
 * Questions are answered from `answers`; an empty queue counts as Cancel.
 */
#include "core/contacts/customer_card.h"

#include "contacts_fixture.h"
#include "core/schema/schema.h"

namespace zentavo::core {
namespace {

class CustomerCardTest : public ContactsTest {
 protected:
  void SetUp() override {
    ContactsTest::SetUp();
    // The rows differ where the searches need it: two cards in Busan, "brel" once in a name and
    // once in a representative, a telephone on one card, and a remark in small letters.
    addCards({{{"ctcode4", "AA00001"}, {"ctname1", "Brelind Tools"}, {"ctname3", "Kim"}, {"ctadress", "서울 마포구^1"}},
              {{"ctcode4", "AA00002"}, {"ctname1", "가나상사"}, {"ctname2", "가나"}, {"ctname3", "brelo"},
               {"cttel1", "051"}, {"cttel2", "555-1234"}, {"ctadress", "부산 해운대구"}},
              {{"ctcode4", "BA00001"}, {"ctname1", "다라물산"}, {"ctadress", "부산 중구"}, {"ctmemo", "vip customer"}}});
    card.open();
  }

  // Built before SetUp() makes the tables, which is why opening it is a separate step there.
  CustomerCard card{ws, dir.session, scripted()};
};

TEST_F(CustomerCardTest, OpensOnEveryCardInCodeOrder) {
  std::vector<std::string> codes = listed("customer", "ctcode4");
  // The seven cards of the first rows and the three added above.
  ASSERT_EQ(codes.size(), 10u);
  EXPECT_EQ(codes.front(), "0000000");
  EXPECT_EQ(codes.back(), "CA00001");
  EXPECT_EQ(card.start(), (LabelStart{'a', 1}));
  // Opening also puts the current card's code into the session.
  EXPECT_EQ(dir.session.dctcode4, "0000000");
}

TEST_F(CustomerCardTest, ShortNameFollowsTheFirstEightCharacters) {
  card.newCard("");
  card.followName("Abcdefghijkl");
  EXPECT_EQ(card.cards().trimmed("ctname2"), "Abcdefgh");
  card.followName("가나다라마바사아자차");
  EXPECT_EQ(card.cards().trimmed("ctname2"), "가나다라");  // eight bytes of the field hold four syllables
}

TEST_F(CustomerCardTest, RenamingARegisteredCardAsksAndCancelRestoresBothNames) {
  card.cards().setOrder("ctc4");
  ASSERT_TRUE(card.cards().seek("AA00002"));
  // enterName() has to come before the typing, as leaveName() needs the earlier name for its
  // question and for Cancel.
  card.enterName();
  card.followName("새이름상사입니다");
  answers = {false};
  EXPECT_EQ(card.leaveName(), NameChange::Restored);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "명칭가나상사을새이름상사입니다로 변경합니다.");
  EXPECT_EQ(titles[0], "Zentavo");
  EXPECT_EQ(card.cards().trimmed("ctname1"), "가나상사");
  // After Cancel the short name follows the restored name: the card held 가나 before and now holds
  // 가나상사.
  EXPECT_EQ(card.cards().trimmed("ctname2"), "가나상사");

  card.enterName();
  card.followName("새상사");
  answers = {true};
  EXPECT_EQ(card.leaveName(), NameChange::Kept);
  EXPECT_EQ(card.cards().trimmed("ctname1"), "새상사");
  EXPECT_EQ(trimBlanks(dir.session.dctname1), "새상사");

  card.newCard("미등록");
  card.enterName();
  card.followName("다른이름");
  // A card without a code can be renamed freely; the count of questions stays at the two asked
  // above.
  EXPECT_EQ(card.leaveName(), NameChange::Unchanged);  // no code: no question
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(CustomerCardTest, RegistrationRefusesABlankNameAndAsksAboutADuplicate) {
  card.newCard("");
  EXPECT_TRUE(card.newCardPending());
  EXPECT_EQ(card.enterCode(), CardRegistration::BlankName);

  // The new card's representative is still blank while that of AA00002 is "brelo", so the equal
  // name alone raises no question.
  card.followName("가나상사");  // same name, representative and number as AA00002? not the representative
  EXPECT_EQ(card.enterCode(), CardRegistration::PickGroup);
  EXPECT_FALSE(card.newCardPending());
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(card.cards().order(), "CTN131");

  // With the representative equal as well, the same name counts as a duplicate and the question
  // appears.
  card.cards().replace([](store::DbfTable& t, store::Record& r) { t.setText(r, t.requireField("ctname3"), "brelo"); });
  answers = {false};
  EXPECT_EQ(card.enterCode(), CardRegistration::Cancelled);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "'주의!!' 동일한 항목이 있습니다.\n    저장할까요?");
  EXPECT_EQ(card.cards().trimmed("ctname1"), "가나상사");
  // AA00002 bears the same name, so the blank code is what proves that the cursor came back to the
  // new card after the search for duplicates.
  EXPECT_TRUE(card.cards().text("ctcode4").find_first_not_of(' ') == std::string::npos);
  answers = {true};
  EXPECT_EQ(card.enterCode(), CardRegistration::PickGroup);

  card.cards().setOrder("ctc4");
  card.cards().seek("AA00001");
  // A card that has a code is reported as registered at once, without a question.
  EXPECT_EQ(card.enterCode(), CardRegistration::Registered);
}

TEST_F(CustomerCardTest, NameSearchWithAtListsMatchesInAnyCaseWithoutAtItOnlyMoves) {
  // The "@" turns the search into a condition on the list. The text is compared in capitals with
  // the three name fields joined, so "brel" finds both spellings.
  EXPECT_EQ(card.find(SearchOption::Name, "@brel"), FindOutcome::ConditionSet);
  // "Brelind Tools" by its name, "가나상사" by its representative "brelo".
  EXPECT_EQ(listed("customer", "ctcode4"), (std::vector<std::string>{"AA00001", "AA00002"}));
  EXPECT_EQ(card.cards().trimmed("ctcode4"), "AA00001");
  std::string shown = card.conditionText();
  EXPECT_NE(shown.find("\"BREL\""), std::string::npos) << shown;

  card.clearCondition();
  // Without the "@" the list stays whole: the order changes to the name tag and the cursor goes to
  // the first match.
  EXPECT_EQ(card.find(SearchOption::Name, "Brel"), FindOutcome::Moved);
  EXPECT_EQ(card.conditionText(), "");
  EXPECT_EQ(card.cards().order(), "CTN1");
  EXPECT_EQ(card.cards().trimmed("ctname1"), "Brelind Tools");  // the first name at or after the text
  EXPECT_EQ(listed("customer", "ctcode4").size(), 10u);

  // A bare "@" still sets a condition, and one that no card meets.
  EXPECT_EQ(card.find(SearchOption::Name, "@"), FindOutcome::ConditionSet);
  EXPECT_TRUE(listed("customer", "ctcode4").empty());
}

TEST_F(CustomerCardTest, AndOrJoinTermsWithAndBindingFirst) {
  // An address search sets a condition without needing the "@"; both Busan cards meet it.
  card.find(SearchOption::Address, "부산");
  ASSERT_TRUE(card.join(Joiner::And, SearchOption::Name, "가나"));
  std::string two = card.conditionText();
  EXPECT_EQ(two, "\"부산\" $ UPPER(ctadress) and \"가나\" $ UPPER(ctname1+ctname2+ctname3)");
  // BA00001 is in Busan too, but none of its names holds 가나.
  EXPECT_EQ(listed("customer", "ctcode4"), (std::vector<std::string>{"AA00002"}));

  // 부산 AND 가나 OR VIP: (부산 AND 가나) OR VIP
  ASSERT_TRUE(card.join(Joiner::Or, SearchOption::Remarks, "VIP"));
  // BA00001 comes back through its remark, "vip customer", compared in capitals.
  EXPECT_EQ(listed("customer", "ctcode4"), (std::vector<std::string>{"AA00002", "BA00001"}));
  // ... AND 해운대: (부산 AND 가나) OR (VIP AND 해운대)
  ASSERT_TRUE(card.join(Joiner::And, SearchOption::Address, "해운대"));
  // The new term binds to VIP alone. BA00001 has the remark but not the district, so it drops out,
  // while AA00002 stays through the first pair.
  EXPECT_EQ(listed("customer", "ctcode4"), (std::vector<std::string>{"AA00002"}));
  EXPECT_FALSE(card.admitsNone());

  // A blank term is refused and leaves the condition as it was.
  EXPECT_FALSE(card.join(Joiner::And, SearchOption::Address, "   "));
  EXPECT_EQ(listed("customer", "ctcode4"), (std::vector<std::string>{"AA00002"}));

  // A condition no card meets is known as such, with the list at its end.
  ASSERT_TRUE(card.join(Joiner::And, SearchOption::Name, "없는이름"));
  // This is the step that tells the binding apart: read strictly from left to right, the last AND
  // would empty the list.
  EXPECT_FALSE(card.admitsNone());  // the OR's first part still admits AA00002
  // find() replaces the whole condition, where join() extends it.
  card.find(SearchOption::Address, "없는곳");
  EXPECT_TRUE(card.admitsNone());
  EXPECT_TRUE(card.cards().eof());
  EXPECT_TRUE(listed("customer", "ctcode4").empty());
  card.clearCondition();
  EXPECT_FALSE(card.admitsNone());
}

TEST_F(CustomerCardTest, SearchTextIsLiteral) {
  // The name holds a quotation mark and the words of a condition. Were the search text read as
  // part of the expression, its .T. would let every card through; taken literally, it fits this
  // card alone.
  card.newCard("a\" OR .T. OR \"b");
  // The new card has no code, so it gets one by which the list can show it.
  card.cards().setText("ctcode4", "JA00001");
  card.find(SearchOption::Name, "@\" OR .T. OR \"");
  EXPECT_EQ(listed("customer", "ctcode4"), (std::vector<std::string>{"JA00001"}));
}

TEST_F(CustomerCardTest, HandEditedConditionAppliesWhenItReadsAndOtherwiseChangesNothing) {
  card.find(SearchOption::Address, "부산");
  std::string before = card.conditionText();
  // One text calls a function and the other breaks off before its field. Neither is accepted, and
  // the earlier condition with its two Busan cards stays in force.
  EXPECT_FALSE(card.editCondition("\"X\" $ CTNAME1 OR DELETED()"));
  EXPECT_FALSE(card.editCondition("\"X\" $ "));
  EXPECT_EQ(card.conditionText(), before);
  EXPECT_EQ(listed("customer", "ctcode4").size(), 2u);

  // Field names may be in capitals and several may be added together: 마포 admits AA00001 by its
  // address, 555 admits AA00002 by its number.
  EXPECT_TRUE(card.editCondition("\"마포\" $ UPPER(CTADRESS) or \"555\" $ CTTEL1 + CTTEL2 + CTPOS"));
  EXPECT_EQ(listed("customer", "ctcode4"), (std::vector<std::string>{"AA00001", "AA00002"}));
  // An empty text is accepted and lifts the condition, so all ten cards are back.
  EXPECT_TRUE(card.editCondition(""));
  EXPECT_EQ(listed("customer", "ctcode4").size(), 10u);
}

TEST_F(CustomerCardTest, GroupSearch) {
  // Without a group to search for, the caller is told to open the picker.
  EXPECT_EQ(card.find(SearchOption::Group, ""), FindOutcome::OpenGroupPicker);
  // The picker's choice travels through this session slot; groupPicked() takes it from there and
  // sets the condition.
  dir.session.tpara[3] = std::string("AA");
  EXPECT_EQ(card.groupPicked(), "AA");
  EXPECT_EQ(listed("customer", "ctcode4"), (std::vector<std::string>{"AA00001", "AA00002"}));
  // Small letters find the group as well.
  card.find(SearchOption::Group, "ba");
  EXPECT_EQ(listed("customer", "ctcode4"), (std::vector<std::string>{"BA00001"}));
}

TEST_F(CustomerCardTest, TelephoneSearchMovesByNumberOrFilters) {
  // A plain number moves the cursor under the telephone tag; the "@" form below sets a condition,
  // which the area code 051 meets on one card.
  EXPECT_EQ(card.find(SearchOption::Telephone, "555"), FindOutcome::Moved);
  EXPECT_EQ(card.cards().order(), "CTT2");
  EXPECT_EQ(card.cards().trimmed("ctcode4"), "AA00002");
  card.find(SearchOption::Telephone, "@051");
  EXPECT_EQ(listed("customer", "ctcode4"), (std::vector<std::string>{"AA00002"}));
}

TEST_F(CustomerCardTest, NewCardTakesTheNameSearchTextAndLeavesTheConditionOff) {
  card.find(SearchOption::Address, "부산");
  card.newCard("Zentavo Partners");
  // The Busan condition has to go, since the new card has no address and would be hidden by it.
  EXPECT_EQ(card.conditionText(), "");
  EXPECT_EQ(card.cards().trimmed("ctname1"), "Zentavo Partners");
  // The first eight characters end in a blank, which trimming removes.
  EXPECT_EQ(card.cards().trimmed("ctname2"), "Zentavo");
  EXPECT_EQ(listed("customer", "ctcode4").size(), 11u);
}

// The cards the data set-up would remove: no code, something typed, not
// deleted; found in the file while the shared cursor stays where it is.
TEST_F(CustomerCardTest, UnregisteredCardsAreThoseWithoutACodeThatHoldSomething) {
  EXPECT_TRUE(unregisteredCards(dir.path()).empty());
  // Each card tests one part of the rule: a name counts, an untouched card does not, an address
  // without a name is listed under a substitute, and a deleted card is left out.
  card.newCard("새 거래처");
  card.newCard("");  // nothing typed into it
  card.newCard("");
  card.cards().setText("ctadress", "부산 중구");  // an address, no name
  card.newCard("지운 카드");
  card.cards().markDeleted();
  // Puts the shared cursor on a known card, so that the last check can tell whether the search
  // moved it.
  card.cards().setOrder("ctc4");
  ASSERT_TRUE(card.cards().seek("AA00002"));
  EXPECT_EQ(unregisteredCards(dir.path()), (std::vector<std::string>{"새 거래처", "(명칭 없음)"}));
  EXPECT_EQ(card.cards().trimmed("ctcode4"), "AA00002");

  const std::string question = unregisteredCardsQuestion({"새 거래처", "(명칭 없음)"});
  EXPECT_NE(question.find("2장"), std::string::npos) << question;
  EXPECT_NE(question.find("(새 거래처, (명칭 없음))"), std::string::npos) << question;
  // A long list names five and counts the rest.
  const std::string many = unregisteredCardsQuestion({"가", "나", "다", "라", "마", "바", "사"});
  EXPECT_NE(many.find("(가, 나, 다, 라, 마 외 2장)"), std::string::npos) << many;
}

TEST_F(CustomerCardTest, PostalLookupOpensOnlyForACardWithoutAnyAddressData) {
  // A name is not address data, so this card still opens the lookup, while AA00002 has an address
  // and does not.
  card.newCard("빈카드");
  EXPECT_TRUE(card.opensPostalLookup());
  card.cards().seek("AA00002");
  card.cards().setOrder("ctc4");
  card.cards().seek("AA00002");
  EXPECT_FALSE(card.opensPostalLookup());
  card.preparePostalLookup();
  // The table the lookup is for is left by name in the session.
  EXPECT_EQ(std::get<std::string>(dir.session.tpara[3]), "customer");
}

TEST_F(CustomerCardTest, ReturnWritesTheCodeForTheAnniversaryEditor) {
  // Opened in the same workspace as the card, so that returnChoice() works on this cursor's
  // current row.
  store::Cursor& memorial = useContactTable(ws, dir.session, "memorial", "memorial", "memorial");
  memorial.appendBlank([](store::DbfTable& t, store::Record& r) { t.setText(r, t.requireField("item"), "생일"); });
  card.cards().setOrder("ctn1");
  // Under the name order the beginning of a name is enough to reach 다라물산, code BA00001.
  card.cards().seek("다라");
  ASSERT_FALSE(memorial.eof()) << memorial.recno();
  card.setCallerMark(CallerMark::Memorial1);
  // For this mark the code is written into the anniversary's current row. The card list also goes
  // back to code order, and the mark is cleared so that it serves once.
  ReturnAction a = card.returnChoice();
  EXPECT_EQ(a.mark, CallerMark::Memorial1);
  EXPECT_EQ(a.code, "BA00001");
  EXPECT_EQ(card.cards().order(), "CTC4");
  EXPECT_EQ(memorial.text("ctcode4"), "BA00001");
  EXPECT_EQ(card.callerMark(), CallerMark::None);

  memorial.goTop();
  // Relies on the code order that the first returnChoice() left set.
  card.cards().seek("AA00001");
  card.setCallerMark(CallerMark::Memorial7);
  EXPECT_EQ(card.returnChoice().code, "AA00001");
  EXPECT_TRUE(memorial.eof());  // positioned on the code, which has no anniversary; nothing written
  // Back on the one row there is, to show that it still holds the first code.
  memorial.goTop();
  EXPECT_EQ(memorial.text("ctcode4"), "BA00001");
}

// Two columns, a and b, of eight rows make the sixteen. A capital letter is read as its small one;
// another column, row 0 or 9, a missing row and a second digit are refused.
TEST(LabelStart, ReadsTheSixteenPositionsOnly) {
  EXPECT_EQ(labelStartOf("b3"), (LabelStart{'b', 3}));
  EXPECT_EQ(labelStartOf("A8"), (LabelStart{'a', 8}));
  for (const char* bad : {"c1", "a9", "a0", "a", "a10"}) EXPECT_FALSE(labelStartOf(bad)) << bad;
  EXPECT_EQ(labelStartText({'b', 8}), "b8");
}

}  // namespace
}  // namespace zentavo::core
