/*
 * Switches composition on or off for a box through two Qt settings, the input method attribute and
 * the input hints, and reads the mode back from both.
 */
#include "ui/widgets/korean_input.h"

#include <QWidget>

namespace zentavo::ui {

namespace {
constexpr Qt::InputMethodHints kLatinHints = Qt::ImhLatinOnly | Qt::ImhPreferLatin | Qt::ImhNoPredictiveText;
}  // namespace

void setKoreanInput(QWidget* box, KoreanInput mode) {
  if (!box) return;
  if (mode == KoreanInput::Off) {
    box->setInputMethodHints(box->inputMethodHints() | kLatinHints);
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
  } else {
    box->setAttribute(Qt::WA_InputMethodEnabled, true);
    // Clears just these three hints, so others set on the box survive.
    box->setInputMethodHints(box->inputMethodHints() & ~kLatinHints);
  }
}

KoreanInput koreanInput(const QWidget* box) {
  if (!box->testAttribute(Qt::WA_InputMethodEnabled) || box->inputMethodHints().testFlag(Qt::ImhLatinOnly))
    return KoreanInput::Off;
  return KoreanInput::On;
}

}  // namespace zentavo::ui
