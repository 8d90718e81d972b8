// The multi-line box that grows while focused; Korean input per box.
#include "ui/widgets/grow_text_edit.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include "ui/widgets/korean_input.h"
#include "widget_focus.h"

namespace zentavo::ui {
namespace {

// Moves the focus between growing text boxes and a plain line edit and compares their sizes: a box
// takes its large size when it gets the focus and its small one when it loses it, except to its
// own context menu. The growing boxes are children of the window outside its layout, since a
// layout would set their sizes itself. The last test switches Korean input on a line edit that is
// not shown, as it reads only attributes and hints.
TEST(GrowTextEdit, GrowsWhileFocusedAndShrinksBack) {
  testing::FocusWindow win;
  auto* note = new GrowTextEdit(&win.window());  // placed freely, as the windows do
  note->setHeights(75, 20);
  auto* memo = new GrowTextEdit(&win.window());
  memo->setSizes(QSize(523, 75), QSize(378, 20));
  auto* other = win.add(new QLineEdit);
  ASSERT_TRUE(win.show());
  testing::focus(other);  // the window gave its first box the focus
  EXPECT_EQ(note->height(), 20);
  EXPECT_EQ(memo->size(), QSize(378, 20));
  // setHeights leaves the width alone, unlike setSizes, so the starting width is kept for
  // comparison.
  const int noteWidth = note->width();

  testing::focus(note);
  EXPECT_TRUE(note->grown());
  EXPECT_EQ(note->height(), 75);
  EXPECT_EQ(note->width(), noteWidth);
  testing::focus(memo);
  EXPECT_EQ(note->height(), 20);
  EXPECT_EQ(memo->size(), QSize(523, 75));
  testing::focus(other);
  EXPECT_EQ(memo->size(), QSize(378, 20));
  EXPECT_FALSE(memo->grown());
}

TEST(GrowTextEdit, StaysGrownWhileItsOwnContextMenuIsOpen) {
  testing::FocusWindow win;
  auto* note = new GrowTextEdit(&win.window());
  note->setHeights(75, 20);
  auto* other = win.add(new QLineEdit);
  ASSERT_TRUE(win.show());
  testing::focus(note);
  ASSERT_EQ(note->height(), 75);

  // Looked at from inside the menu's own event loop, once the events of its
  // showing have been handled, then the menu is closed.
  QMenu* menu = nullptr;
  // Stays 0 if the timer never runs, which fails the check for 75.
  int heightWhileOpen = 0;
  // Queued before the event is sent, since sendEvent may not return until the menu closes.
  QTimer::singleShot(0, [&] {
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QApplication::processEvents();
    heightWhileOpen = note->height();
    if (menu) menu->close();
  });
  const QPoint at(5, 5);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, note->viewport()->mapToGlobal(at));
  QApplication::sendEvent(note->viewport(), &event);
  QApplication::processEvents();
  // The menu is closed and may be deleted by now, so the pointer is only compared.
  ASSERT_NE(menu, nullptr) << "no context menu opened";
  EXPECT_EQ(heightWhileOpen, 75);
  EXPECT_EQ(note->height(), 75);
  EXPECT_TRUE(note->grown());

  testing::focus(other);
  EXPECT_EQ(note->height(), 20);
}

TEST(KoreanInput, OffTakesNoInputMethodAndAsksForLatinOnWithdrawsThat) {
  QLineEdit code;
  setKoreanInput(&code, KoreanInput::Off);
  EXPECT_FALSE(code.testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_TRUE(code.inputMethodHints().testFlag(Qt::ImhLatinOnly));
  EXPECT_TRUE(code.inputMethodHints().testFlag(Qt::ImhPreferLatin));
  EXPECT_EQ(koreanInput(&code), KoreanInput::Off);
  // Going back to On has to undo the hint as well as the attribute, or the box would keep asking
  // for Latin text.
  setKoreanInput(&code, KoreanInput::On);
  EXPECT_TRUE(code.testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_FALSE(code.inputMethodHints().testFlag(Qt::ImhLatinOnly));
  EXPECT_EQ(koreanInput(&code), KoreanInput::On);
}

}  // namespace
}  // namespace zentavo::ui
