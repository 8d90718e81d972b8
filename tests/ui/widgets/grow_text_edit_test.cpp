// The multi-line box that grows while focused; Korean input per box.
#include "ui/widgets/grow_text_edit.h"

#include <QLineEdit>

#include "ui/widgets/korean_input.h"
#include "widget_focus.h"

namespace zentavo::ui {
namespace {

TEST(GrowTextEdit, GrowsWhileFocusedAndShrinksBack) {
  testing::FocusWindow win;
  // Without a layout the box keeps the size it gives itself; a layout would set the geometry and
  // hide the effect.
  auto* note = new GrowTextEdit(&win.window());  // placed freely, as the windows do
  note->setHeights(75, 20);
  auto* memo = new GrowTextEdit(&win.window());
  memo->setSizes(QSize(523, 75), QSize(378, 20));
  auto* other = win.add(new QLineEdit);
  ASSERT_TRUE(win.show());
  testing::focus(other);  // the window gave its first box the focus
  EXPECT_EQ(note->height(), 20);
  EXPECT_EQ(memo->size(), QSize(378, 20));
  // Kept to show that setHeights changes the height alone, while setSizes changes both sides.
  const int noteWidth = note->width();

  testing::focus(note);
  EXPECT_TRUE(note->grown());
  EXPECT_EQ(note->height(), 75);
  EXPECT_EQ(note->width(), noteWidth);
  // One focus move does both halves: the note shrinks from 75 to 20 as the memo grows from 378x20
  // to 523x75.
  testing::focus(memo);
  EXPECT_EQ(note->height(), 20);
  EXPECT_EQ(memo->size(), QSize(523, 75));
  testing::focus(other);
  EXPECT_EQ(memo->size(), QSize(378, 20));
  EXPECT_FALSE(memo->grown());
}

TEST(KoreanInput, OffTakesNoInputMethodAndAsksForLatinOnWithdrawsThat) {
  QLineEdit code;
  setKoreanInput(&code, KoreanInput::Off);
  EXPECT_FALSE(code.testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_TRUE(code.inputMethodHints().testFlag(Qt::ImhLatinOnly));
  EXPECT_TRUE(code.inputMethodHints().testFlag(Qt::ImhPreferLatin));
  EXPECT_EQ(koreanInput(&code), KoreanInput::Off);
  setKoreanInput(&code, KoreanInput::On);
  EXPECT_TRUE(code.testAttribute(Qt::WA_InputMethodEnabled));
  // On has to clear the Latin hints that Off set, not just enable the input method again, or the
  // box would still ask for Latin letters.
  EXPECT_FALSE(code.inputMethodHints().testFlag(Qt::ImhLatinOnly));
  EXPECT_EQ(koreanInput(&code), KoreanInput::On);
}

}  // namespace
}  // namespace zentavo::ui
