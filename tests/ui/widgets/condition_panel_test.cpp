// The condition panel: choosing a box, And/Or/Cl, the hand-edited condition box.
#include "ui/widgets/condition_panel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "store/codepage.h"
#include "ui/widgets/date_box.h"
#include "ui/widgets/option_group.h"
#include "widget_focus.h"

namespace zentavo::ui {
namespace {

using core::TermKind;

// The agreement list's panel: "기념일" over `item`, "비고" over `note`.
ConditionPanel* agreementPanel(testing::FocusWindow& win) {
  // The grammar names the fields and the test each allows, so a hand-edited condition on a field
  // outside this list, such as ctname1, cannot be read back.
  core::TermGrammar g(store::Codec::cp949(), {{"item", TermKind::Contains}, {"note", TermKind::Contains}});
  return win.add(new ConditionPanel(g, {ConditionPanel::termBox(QStringLiteral("기념일"), QStringLiteral("item"), "item"),
                                        ConditionPanel::termBox(QStringLiteral("비고"), QStringLiteral("note"), "note")}));
}

// Counts add up from construction and are not reset between steps, so each later expectation
// includes the changes before it.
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
  // Boxes are numbered from 1, and the first is chosen before any click.
  EXPECT_EQ(p->chosen(), 1);

  testing::focus(note);
  EXPECT_EQ(p->chosen(), 2);
  // The blanks around the text are dropped from the term. The double quotes inside it make the
  // term use single quotes as delimiters.
  testing::type(note, QStringLiteral("  회의 \"A\"  "));
  testing::focus(other);  // leaving the box keeps its choice
  QTest::mouseClick(p->andButton(), Qt::LeftButton);
  // The first term has nothing to join to, so pressing And writes no operator.
  EXPECT_EQ(box->text(), QStringLiteral("'회의 \"A\"' $ NOTE"));
  ASSERT_EQ(spy.changed.size(), 1);

  testing::focus(item);
  testing::type(item, QStringLiteral("생일"));
  QTest::mouseClick(p->orButton(), Qt::LeftButton);
  // Text without a double quote is put in double quotes. The operator pressed goes before the new
  // term.
  EXPECT_EQ(box->text(), QStringLiteral("'회의 \"A\"' $ NOTE OR \"생일\" $ ITEM"));
  EXPECT_EQ(spy.changed.size(), 2);
  EXPECT_EQ(p->condition().text(), box->text().toStdString());

  // A blank box adds nothing and redraws nothing.
  item->clear();
  // The item box is still the chosen one, so the signal carries number 1.
  QTest::mouseClick(p->andButton(), Qt::LeftButton);
  EXPECT_EQ(spy.changed.size(), 2);
  ASSERT_EQ(spy.notAdded.size(), 1);
  EXPECT_EQ(spy.notAdded[0][0].toInt(), 1);

  // Clearing counts as a change, which brings the total to 3.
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
  // Lower-case names, dotted operators and all three string delimiters are accepted. The box then
  // shows the same condition in one spelling: upper-case fields and operators, double quotes.
  testing::type(box, QStringLiteral("'a' $ item .or. [b] $ note and \"c\" $ item"));
  testing::focus(other);
  ASSERT_EQ(spy.changed.size(), 1);
  EXPECT_EQ(box->text(), QStringLiteral("\"a\" $ ITEM OR \"b\" $ NOTE AND \"c\" $ ITEM"));
  const std::string inForce = p->condition().text();

  // A function, NOT, another field: not applied, the box shows the condition in force.
  for (const char* bad : {" AND DELETED()", " AND NOT \"x\" $ note", " OR \"x\" $ ctname1", " AND"}) {
    testing::focus(box);
    // Moving to the end without selecting appends the bad piece to the condition in force. This
    // works on every pass because the box was restored after the pass before.
    box->end(false);
    QTest::keyClicks(box, bad);
    testing::focus(other);
    // The count stays at the 1 from the first edit, so a rejected text announces no change.
    EXPECT_EQ(spy.changed.size(), 1) << bad;
    EXPECT_EQ(p->condition().text(), inForce) << bad;
    EXPECT_EQ(box->text().toStdString(), inForce) << bad;
  }

  // Leaving without typing reads nothing back; Return applies like leaving.
  testing::focus(box);
  testing::focus(other);
  EXPECT_EQ(spy.changed.size(), 1);
  testing::focus(box);
  // With everything selected, the typed text replaces the old condition instead of extending it.
  box->selectAll();
  testing::type(box, QStringLiteral("\"d\" $ note"));
  // The focus stays in the box here, so the change comes from the key and not from leaving.
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(spy.changed.size(), 2);
  EXPECT_EQ(p->condition().text(), "\"d\" $ NOTE");
  // Emptying the box by hand removes the condition.
  box->selectAll();
  // Deleting the selection applies nothing yet; moving the focus away does.
  QTest::keyClick(box, Qt::Key_Delete);
  testing::focus(other);
  EXPECT_EQ(spy.changed.size(), 3);
  EXPECT_TRUE(p->condition().empty());
}

TEST(ConditionPanel, ADateRangeBoxRelabelsTheButtonsAndAddsFromAndToWithAnd) {
  testing::FocusWindow win;
  // ymd is listed twice because a range needs both directions, one entry for each comparison.
  core::TermGrammar g(store::Codec::cp949(), {{"process1", TermKind::ContainsIgnoringCase},
                                              {"ymd", TermKind::DateAtOrAfter},
                                              {"ymd", TermKind::DateAtOrBefore}});
  auto* p = win.add(new ConditionPanel(
      g, {ConditionPanel::termBox(QStringLiteral("대일정"), QStringLiteral("process1"), "process1",
                                  TermKind::ContainsIgnoringCase),
          ConditionPanel::dateRangeBox(QStringLiteral("날짜  ><="), QStringLiteral("date"), "ymd")}));
  ASSERT_TRUE(win.show());
  Spies spy(p);
  // The cast gives null if the box named "date" is a plain line edit, and the assertion then stops
  // the test before date is used.
  auto* date = qobject_cast<DateBox*>(p->findChild<QLineEdit*>(QStringLiteral("date")));
  ASSERT_TRUE(date);
  EXPECT_EQ(p->andButton()->text(), QStringLiteral("And"));
  // Choosing from code must relabel the buttons just as a click into the box does.
  p->choose(2);  // by the program, too
  EXPECT_EQ(p->andButton()->text(), QStringLiteral(">="));
  EXPECT_EQ(p->orButton()->text(), QStringLiteral("<="));

  date->setDate(QStringLiteral("2026.03.01"));
  QTest::mouseClick(p->andButton(), Qt::LeftButton);
  // March has 31 days, so day 32 is refused with InvalidDate and the condition keeps its single
  // lower bound.
  date->setDate(QStringLiteral("2026.03.32"));
  QTest::mouseClick(p->orButton(), Qt::LeftButton);
  ASSERT_EQ(spy.notAdded.size(), 1);
  EXPECT_EQ(spy.notAdded[0][1].value<core::AppendResult>(), core::AppendResult::InvalidDate);
  date->setDate(QStringLiteral("2026.03.31"));
  // The button now reads "<=" and picks the comparison. The term is joined with AND, since OR
  // would let every date through.
  QTest::mouseClick(p->orButton(), Qt::LeftButton);
  p->choose(1);
  EXPECT_EQ(p->orButton()->text(), QStringLiteral("Or"));
  // The ContainsIgnoringCase term compares upper case with upper case: "벽a" is stored as "벽A"
  // against UPPER(PROCESS1).
  p->box(1)->setText(QStringLiteral("벽a"));
  QTest::mouseClick(p->orButton(), Qt::LeftButton);
  EXPECT_EQ(p->condition().text(),
            "YMD >= \"2026.03.01\" AND YMD <= \"2026.03.31\" OR \"벽A\" $ UPPER(PROCESS1)");
  // Two dates and one text were added; the refused date is not counted.
  EXPECT_EQ(spy.changed.size(), 3);
}

TEST(ConditionPanel, TextTheCodePageCannotHoldIsRefusedWithAReason) {
  testing::FocusWindow win;
  ConditionPanel* p = agreementPanel(win);
  ASSERT_TRUE(win.show());
  QSignalSpy refused(p, &ConditionPanel::termRefused);
  QSignalSpy changed(p, &ConditionPanel::conditionChanged);
  // Code page 949 has the Korean text but no emoji, so the whole term is refused rather than
  // shortened.
  p->box(1)->setText(QStringLiteral("생일 🎂"));
  QTest::mouseClick(p->andButton(), Qt::LeftButton);
  ASSERT_EQ(refused.size(), 1);
  // The second argument is the reason, which must not be blank.
  EXPECT_FALSE(refused[0][1].toString().isEmpty());
  EXPECT_EQ(changed.size(), 0);
  EXPECT_TRUE(p->condition().empty());
}

}  // namespace
}  // namespace zentavo::ui
