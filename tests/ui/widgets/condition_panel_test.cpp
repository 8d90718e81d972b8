// The condition panel: choosing a box, And/Or/Cl, the hand-edited condition box.
#include "ui/widgets/condition_panel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "store/codepage.h"
#include "store/expr/expression.h"
#include "ui/widgets/date_box.h"
#include "ui/widgets/option_group.h"
#include "widget_focus.h"

namespace zentavo::ui {
namespace {

using core::TermKind;

// The agreement list's panel: "기념일" over `item`, "비고" over `note`.
ConditionPanel* agreementPanel(testing::FocusWindow& win) {
  // The grammar names the fields a condition may use, here `item` and `note`. Each box below
  // writes a term over one of them, so a field or term kind changed in one list has to be changed
  // in the other.
  core::TermGrammar g(store::Codec::cp949(), {{"item", TermKind::Contains}, {"note", TermKind::Contains}});
  return win.add(new ConditionPanel(g, {ConditionPanel::termBox(QStringLiteral("기념일"), QStringLiteral("item"), "item"),
                                        ConditionPanel::termBox(QStringLiteral("비고"), QStringLiteral("note"), "note")}));
}

// Both spies are connected before the first click, and their sizes add up over the whole test:
// each expected count includes the signals of the earlier steps.
struct Spies {
  QSignalSpy changed;
  QSignalSpy notAdded;
  explicit Spies(ConditionPanel* p)
      : changed(p, &ConditionPanel::conditionChanged), notAdded(p, &ConditionPanel::termNotAdded) {}
};

TEST(ConditionPanel, ClickingIntoABoxChoosesItAndTheButtonsComposeTheCondition) {
  testing::FocusWindow win;
  ConditionPanel* p = agreementPanel(win);
  auto* other = win.add(new QLineEdit);
  ASSERT_TRUE(win.show());
  Spies spy(p);
  auto* item = p->findChild<QLineEdit*>(QStringLiteral("item"));
  auto* note = p->findChild<QLineEdit*>(QStringLiteral("note"));
  auto* box = p->findChild<QLineEdit*>(QStringLiteral("condition"));
  ASSERT_TRUE(item && note && box);
  // Boxes are numbered from 1, and the first is chosen before any box has had the focus.
  EXPECT_EQ(p->chosen(), 1);

  testing::focus(note);
  EXPECT_EQ(p->chosen(), 2);
  testing::type(note, QStringLiteral("  회의 \"A\"  "));
  // The focus goes to a line edit outside the panel, so the click on And has to work from the
  // remembered choice, 2, and not from the focused box.
  testing::focus(other);  // leaving the box keeps its choice
  QTest::mouseClick(p->andButton(), Qt::LeftButton);
  // The blanks around the typed text are cut off. The text holds double quotes, so its literal is
  // put in single quotes. With no earlier term, And writes no joining word.
  EXPECT_EQ(box->text(), QStringLiteral("'회의 \"A\"' $ note"));
  ASSERT_EQ(spy.changed.size(), 1);

  testing::focus(item);
  testing::type(item, QStringLiteral("생일"));
  QTest::mouseClick(p->orButton(), Qt::LeftButton);
  // The button pressed for a new term gives the word put before it, so the second term comes in
  // with "or"; its text has no quotes and gets the usual double ones.
  EXPECT_EQ(box->text(), QStringLiteral("'회의 \"A\"' $ note or \"생일\" $ item"));
  EXPECT_EQ(spy.changed.size(), 2);
  EXPECT_EQ(p->condition().shown(), box->text().toStdString());
  // The list is filtered by the engine's form of the same two terms.
  EXPECT_EQ(p->condition().text(), "'회의 \"A\"' $ NOTE OR \"생일\" $ ITEM");

  // A blank box adds nothing and redraws nothing.
  item->clear();
  // Box 1 is still chosen but now empty, so the click reports its number through `termNotAdded`
  // and the change count stays at 2.
  QTest::mouseClick(p->andButton(), Qt::LeftButton);
  EXPECT_EQ(spy.changed.size(), 2);
  ASSERT_EQ(spy.notAdded.size(), 1);
  EXPECT_EQ(spy.notAdded[0][0].toInt(), 1);

  // Clearing is a change of its own: And, Or and Cl make three.
  QTest::mouseClick(p->clearButton(), Qt::LeftButton);
  EXPECT_TRUE(p->condition().empty());
  EXPECT_EQ(box->text(), QString());
  EXPECT_EQ(spy.changed.size(), 3);
}

TEST(ConditionPanel, AHandEditedConditionIsReadBackWhenLeftAndAnUnreadableOneIsNotApplied) {
  testing::FocusWindow win;
  ConditionPanel* p = agreementPanel(win);
  auto* other = win.add(new QLineEdit);
  ASSERT_TRUE(win.show());
  Spies spy(p);
  auto* box = p->conditionBox();

  testing::focus(box);
  // The typed text mixes single quotes, brackets and double quotes, and writes one joining word
  // with dots. Leaving the box rewrites it all in the panel's own form, with double quotes and a
  // plain "or".
  testing::type(box, QStringLiteral("'a' $ item .or. [b] $ note and \"c\" $ item"));
  testing::focus(other);
  ASSERT_EQ(spy.changed.size(), 1);
  EXPECT_EQ(box->text(), QStringLiteral("\"a\" $ item or \"b\" $ note and \"c\" $ item"));
  // A copy of the condition in force, compared after each bad ending below.
  const std::string inForce = p->condition().shown();

  // A function, NOT, another field: not applied, the box shows the condition in force.
  for (const char* bad : {" AND DELETED()", " AND NOT \"x\" $ note", " OR \"x\" $ ctname1", " AND"}) {
    testing::focus(box);
    // The cursor goes to the end with nothing selected, so the keys extend the condition in force
    // instead of replacing it. The box is restored after each refusal, so every ending is tried on
    // the same valid text; the last one, " AND", is refused because no term follows it.
    box->end(false);
    QTest::keyClicks(box, bad);
    testing::focus(other);
    EXPECT_EQ(spy.changed.size(), 1) << bad;
    EXPECT_EQ(p->condition().shown(), inForce) << bad;
    EXPECT_EQ(box->text().toStdString(), inForce) << bad;
  }

  // Leaving without typing reads nothing back; Return applies like leaving.
  testing::focus(box);
  // No key was pressed in the box, so leaving it sends no signal and the count is still 1.
  testing::focus(other);
  EXPECT_EQ(spy.changed.size(), 1);
  testing::focus(box);
  box->selectAll();
  testing::type(box, QStringLiteral("\"d\" $ note"));
  // The focus stays in the box here, so the second change comes from Return alone.
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(spy.changed.size(), 2);
  EXPECT_EQ(p->condition().text(), "\"d\" $ NOTE");
  // Emptying the box by hand removes the condition.
  box->selectAll();
  // An empty box counts as a readable condition, unlike the endings above: leaving it gives the
  // third change.
  QTest::keyClick(box, Qt::Key_Delete);
  testing::focus(other);
  EXPECT_EQ(spy.changed.size(), 3);
  EXPECT_TRUE(p->condition().empty());
}

// The customer card's name, telephone and address terms: joined fields, and
// the name and address ignoring case.
TEST(ConditionPanel, TheBoxShowsTheComposedTermsJoinedInLowerCaseAndTheirTextStaysOneLiteral) {
  testing::FocusWindow win;
  // A joined expression such as ctname1+ctname2+ctname3 is one entry in the grammar, and its box
  // spells it the same way.
  core::TermGrammar g(store::Codec::cp949(), {{"ctname1+ctname2+ctname3", TermKind::ContainsIgnoringCase},
                                              {"ctadress", TermKind::ContainsIgnoringCase},
                                              {"cttel1+cttel2+ctpos", TermKind::Contains}});
  auto* p = win.add(new ConditionPanel(
      g, {ConditionPanel::termBox(QStringLiteral("명칭"), QStringLiteral("name"), "ctname1+ctname2+ctname3",
                                  TermKind::ContainsIgnoringCase),
          ConditionPanel::termBox(QStringLiteral("주소@"), QStringLiteral("address"), "ctadress",
                                  TermKind::ContainsIgnoringCase),
          ConditionPanel::termBox(QStringLiteral("전화"), QStringLiteral("tel"), "cttel1+cttel2+ctpos")}));
  auto* other = win.add(new QLineEdit);
  ASSERT_TRUE(win.show());
  // The flag picks the button, true for And and false for Or. The third text contains quotes and
  // an "or" that would split the term if they were read as part of the condition.
  const std::pair<const char*, bool> steps[] = {{"대한", true}, {"서울", true}, {"02\" or \"x", false}};
  // The steps count from 0 and the boxes from 1, hence i + 1.
  for (int i = 0; i < 3; ++i) {
    testing::focus(p->box(i + 1));
    testing::type(p->box(i + 1), QString::fromUtf8(steps[i].first));
    QTest::mouseClick(steps[i].second ? p->andButton() : p->orButton(), Qt::LeftButton);
  }
  const QString shown = QStringLiteral(
      "\"대한\" $ UPPER(ctname1+ctname2+ctname3) and \"서울\" $ UPPER(ctadress) or '02\" or \"x' $ cttel1+cttel2+ctpos");
  EXPECT_EQ(p->conditionBox()->text(), shown);
  // Three terms, the last one's text whole: its quotes and "or" add nothing.
  const store::ExprNode& root = *p->condition().tree();
  // "and" binds tighter than "or", so the three terms read as (name and address) or telephone. The
  // right side of the root is the telephone term, and its first argument is the literal, decoded
  // from the code page before it is compared.
  ASSERT_EQ(root.op, store::ExprOp::Or);
  ASSERT_EQ(root.args[0]->op, store::ExprOp::And);
  EXPECT_EQ(store::Codec::cp949().decode(root.args[1]->args[0]->literal.text()), "02\" or \"x");

  // The shown text typed back by hand gives the same condition.
  const store::ExprPtr before = p->condition().tree();
  testing::focus(p->conditionBox());
  p->conditionBox()->selectAll();
  testing::type(p->conditionBox(), shown);
  testing::focus(other);
  // The trees are compared by content, so the retyped condition need not be the same object.
  EXPECT_TRUE(store::sameTree(*p->condition().tree(), *before));
  EXPECT_EQ(p->conditionBox()->text(), shown);
}

TEST(ConditionPanel, ADateRangeBoxRelabelsTheButtonsAndAddsFromAndToWithAnd) {
  testing::FocusWindow win;
  // `ymd` is listed twice, once for each end of the range, because the single date box can add
  // either kind of term.
  core::TermGrammar g(store::Codec::cp949(), {{"process1", TermKind::ContainsIgnoringCase},
                                              {"ymd", TermKind::DateAtOrAfter},
                                              {"ymd", TermKind::DateAtOrBefore}});
  auto* p = win.add(new ConditionPanel(
      g, {ConditionPanel::termBox(QStringLiteral("대일정"), QStringLiteral("process1"), "process1",
                                  TermKind::ContainsIgnoringCase),
          ConditionPanel::dateRangeBox(QStringLiteral("날짜  ><="), QStringLiteral("date"), "ymd")}));
  ASSERT_TRUE(win.show());
  Spies spy(p);
  auto* date = qobject_cast<DateBox*>(p->findChild<QLineEdit*>(QStringLiteral("date")));
  ASSERT_TRUE(date);
  EXPECT_EQ(p->andButton()->text(), QStringLiteral("And"));
  // Choosing by call, without moving the focus, must relabel the buttons as well.
  p->choose(2);  // by the program, too
  EXPECT_EQ(p->andButton()->text(), QStringLiteral(">="));
  EXPECT_EQ(p->orButton()->text(), QStringLiteral("<="));

  date->setDate(QStringLiteral("2026.03.01"));
  QTest::mouseClick(p->andButton(), Qt::LeftButton);
  // March has no 32nd day, so this click adds no term and reports InvalidDate; the same button
  // then accepts the 31st.
  date->setDate(QStringLiteral("2026.03.32"));
  QTest::mouseClick(p->orButton(), Qt::LeftButton);
  ASSERT_EQ(spy.notAdded.size(), 1);
  EXPECT_EQ(spy.notAdded[0][1].value<core::AppendResult>(), core::AppendResult::InvalidDate);
  date->setDate(QStringLiteral("2026.03.31"));
  QTest::mouseClick(p->orButton(), Qt::LeftButton);
  // Back on a text box the button joins with "or" again. For the date box it only chose the
  // comparison, and the second date was joined with "and".
  p->choose(1);
  EXPECT_EQ(p->orButton()->text(), QStringLiteral("Or"));
  // The term ignores case, so the text is put in capitals to match UPPER(process1): 벽a becomes 벽A.
  p->box(1)->setText(QStringLiteral("벽a"));
  QTest::mouseClick(p->orButton(), Qt::LeftButton);
  EXPECT_EQ(p->conditionBox()->text(),
            QStringLiteral("ymd >= \"2026.03.01\" and ymd <= \"2026.03.31\" or \"벽A\" $ UPPER(process1)"));
  // Three changes: the from date, the to date and the process term. The invalid date adds none.
  EXPECT_EQ(spy.changed.size(), 3);
}

// The cake emoji has no place in code page 949. The whole term is refused through `termRefused`,
// whose second argument carries the reason, and the condition stays empty rather than taking the
// part that would fit.
TEST(ConditionPanel, TextTheCodePageCannotHoldIsRefusedWithAReason) {
  testing::FocusWindow win;
  ConditionPanel* p = agreementPanel(win);
  ASSERT_TRUE(win.show());
  QSignalSpy refused(p, &ConditionPanel::termRefused);
  QSignalSpy changed(p, &ConditionPanel::conditionChanged);
  p->box(1)->setText(QStringLiteral("생일 🎂"));
  QTest::mouseClick(p->andButton(), Qt::LeftButton);
  ASSERT_EQ(refused.size(), 1);
  EXPECT_FALSE(refused[0][1].toString().isEmpty());
  EXPECT_EQ(changed.size(), 0);
  EXPECT_TRUE(p->condition().empty());
}

}  // namespace
}  // namespace zentavo::ui
