// Option groups: 1-based value, signals for program and user changes, keys.
#include "ui/widgets/option_group.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "widget_focus.h"

namespace zentavo::ui {
namespace {

// A value of 0 means no button is chosen. Up to the count check valueChanged fires twice, for 0 to
// 1 and for 1 to 3; the repeated 1 and the out-of-range 4 add nothing.
TEST(OptionGroup, ValueIsTheOneBasedButtonAndSignalsEveryChange) {
  OptionGroup g({QStringLiteral("전체"), QStringLiteral("정기"), QStringLiteral("수시")});
  g.show();
  QSignalSpy changed(&g, &OptionGroup::valueChanged);
  QSignalSpy activated(&g, &OptionGroup::activated);
  EXPECT_EQ(g.count(), 3);
  EXPECT_EQ(g.value(), 0);
  g.setValue(1);
  EXPECT_EQ(g.value(), 1);
  EXPECT_TRUE(g.button(1)->isChecked());
  g.setValue(1);  // no change, no signal
  g.setValue(4);  // out of range, ignored
  EXPECT_EQ(g.value(), 1);
  // The object names count from 1 like the values, so option3 is the button of value 3.
  QTest::mouseClick(g.findChild<QRadioButton*>(QStringLiteral("option3")), Qt::LeftButton);
  EXPECT_EQ(g.value(), 3);
  EXPECT_EQ(changed.size(), 2);
  EXPECT_EQ(changed[1][0].toInt(), 3);
  ASSERT_EQ(activated.size(), 1);  // only the click
  EXPECT_EQ(activated[0][0].toInt(), 3);
  // Qt does not let the checked button of an exclusive set be unchecked by a plain
  // setChecked(false), so going back to no choice is a case of its own.
  g.setValue(0);
  EXPECT_EQ(g.value(), 0);
  EXPECT_FALSE(g.button(3)->isChecked());
  g.setCaption(2, QStringLiteral("골조공사"));
  EXPECT_EQ(g.caption(2), QStringLiteral("골조공사"));
}

TEST(OptionGroup, AScreenReadersToggleIsAChoiceOfTheUser) {
  OptionGroup g({QStringLiteral("년간"), QStringLiteral("월간"), QStringLiteral("수시")});
  g.setValue(3);
  g.show();
  QSignalSpy activated(&g, &OptionGroup::activated);
  // The accessible toggle action toggles the button without a click.
  g.button(1)->toggle();
  ASSERT_EQ(activated.size(), 1);
  EXPECT_EQ(activated[0][0].toInt(), 1);
  // A click that toggles is one choice, not two; a click on the chosen button is one too.
  QTest::mouseClick(g.button(2), Qt::LeftButton);
  QTest::mouseClick(g.button(2), Qt::LeftButton);
  EXPECT_EQ(activated.size(), 3);
  EXPECT_EQ(g.value(), 2);
}

TEST(OptionGroup, ArrowKeysMoveTheChoice) {
  testing::FocusWindow win;
  auto* g = win.add(new OptionGroup({QStringLiteral("기념일"), QStringLiteral("비고")}));
  g->setValue(1);
  ASSERT_TRUE(win.show());
  QSignalSpy activated(g, &OptionGroup::activated);
  testing::focus(g->button(1));
  QTest::keyClick(g->button(1), Qt::Key_Down);
  EXPECT_EQ(g->value(), 2);
  // The focus moves along with the choice, so the next key has to go to button 2. An arrow key
  // counts as a user change and emits activated.
  EXPECT_TRUE(g->button(2)->hasFocus());
  EXPECT_EQ(activated.size(), 1);
  QTest::keyClick(g->button(2), Qt::Key_Up);
  EXPECT_EQ(g->value(), 1);
}

}  // namespace
}  // namespace zentavo::ui
