// The masked date box: the system's date text, the empty date, checks.
#include "ui/widgets/date_box.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include "widget_focus.h"

namespace zentavo::ui {
namespace {

// Drives a DateBox by program calls, pastes and key presses, and reads the result back as masked
// text. The first test needs no window; the other two show one, because pasting, Return and
// leaving the box go through the keyboard focus. Finishing an entry emits dateEntered or
// invalidDateEntered, and the last test keeps both counts running across its steps, so a step
// added in between can shift the later counts.
TEST(DateBox, TextIsTheDateWithTheMaskBlanks) {
  DateBox box;
  EXPECT_EQ(box.inputMask(), QStringLiteral("9999.99.99"));
  EXPECT_EQ(box.date(), QStringLiteral("    .  .  "));
  EXPECT_EQ(box.text(), QStringLiteral("    .  .  "));
  EXPECT_TRUE(box.isEmptyDate());
  EXPECT_FALSE(box.isValidDate());
  box.setDate(QStringLiteral("2026.03.05"));
  EXPECT_EQ(box.date(), QStringLiteral("2026.03.05"));
  EXPECT_TRUE(box.isValidDate());
  box.setDate(QStringLiteral("    .  .  "));
  EXPECT_TRUE(box.isEmptyDate());
  EXPECT_EQ(box.date(), QStringLiteral("    .  .  "));
}

TEST(DateBox, PastedDigitsAndDashesComeInTheBoxsForm) {
  testing::FocusWindow win;
  auto* box = win.add(new DateBox);
  ASSERT_TRUE(win.show());
  testing::focus(box);
  for (const auto& [pasted, shown] : {std::pair{"20270301", "2027.03.01"}, std::pair{"2027-03-05", "2027.03.05"},
                                      std::pair{"2027.03.09", "2027.03.09"}}) {
    QApplication::clipboard()->setText(QString::fromLatin1(pasted));
    // The box still holds the date of the round before; selecting it all lets the paste replace
    // it.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->date(), QString::fromLatin1(shown)) << pasted;
  }
}

TEST(DateBox, TypedDatesAreCheckedWhenFinished) {
  testing::FocusWindow win;
  auto* box = win.add(new DateBox);
  auto* next = win.add(new QLineEdit);
  ASSERT_TRUE(win.show());
  QSignalSpy entered(box, &DateBox::dateEntered);
  QSignalSpy invalid(box, &DateBox::invalidDateEntered);
  testing::focus(box);
  // Typing starts at the cursor, so it has to stand on the first blank for 2026 to fill the year.
  box->home(false);
  QTest::keyClicks(box, "20260229");  // 2026 is no leap year
  EXPECT_EQ(box->date(), QStringLiteral("2026.02.29"));
  QTest::keyClick(box, Qt::Key_Return);
  ASSERT_EQ(invalid.size(), 1);
  EXPECT_EQ(invalid[0][0].toString(), QStringLiteral("2026.02.29"));

  box->clearDate();
  box->home(false);
  QTest::keyClicks(box, "2024a0229");  // letters are not taken
  EXPECT_EQ(box->date(), QStringLiteral("2024.02.29"));
  QTest::keyClick(box, Qt::Key_Return);
  ASSERT_EQ(entered.size(), 1);
  EXPECT_EQ(entered[0][0].toString(), QStringLiteral("2024.02.29"));

  box->clearDate();
  box->home(false);
  // Five digits fill the year and one month place, which is neither a valid nor an empty date.
  // Return is not pressed, so no signal is counted.
  QTest::keyClicks(box, "20261");
  EXPECT_EQ(box->date(), QStringLiteral("2026.1 .  "));
  EXPECT_FALSE(box->isValidDate());
  EXPECT_FALSE(box->isEmptyDate());

  // Emptied again, the box reports the empty date as entered.
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Delete);
  QTest::keyClick(box, Qt::Key_Return);
  ASSERT_EQ(entered.size(), 2);
  EXPECT_EQ(entered[1][0].toString(), QStringLiteral("    .  .  "));
  EXPECT_EQ(invalid.size(), 1);
  // Leaving a partly typed date finishes it too.
  QTest::keyClicks(box, "2026");
  // The signal carries the mask's blanks too, so a lone year arrives with both dots and the
  // spaces.
  testing::focus(next);
  ASSERT_EQ(invalid.size(), 2);
  EXPECT_EQ(invalid[1][0].toString(), QStringLiteral("2026.  .  "));
  EXPECT_EQ(entered.size(), 2);
}

}  // namespace
}  // namespace zentavo::ui
