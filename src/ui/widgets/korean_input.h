// Korean input per box. Where the Korean input method must be off (codes,
// numbers, dates, group codes), the box takes no input method at all and asks
// for Latin text, so keys arrive as typed whatever mode the input method is in.
// Where it must be on (names, addresses, remarks), the box accepts the input
// method and nothing is forced.
//
// What Linux cannot do: there is no portable way for a program to switch an
// input method (IBus, Fcitx, ...) into Hangul mode. On Windows the system's
// boxes turned Hangul mode on when they got the focus; here the user keeps the
// mode the input method was left in, and KoreanInput::On only guarantees that the
// box takes part in composition.
#pragma once

class QWidget;

namespace zentavo::ui {

enum class KoreanInput {
  On,   // composition accepted, no hint towards Latin
  Off,  // no input method: Latin keys only
};

void setKoreanInput(QWidget* box, KoreanInput mode);
// Off when the box takes no input method or asks for Latin text only.
KoreanInput koreanInput(const QWidget* box);

}  // namespace zentavo::ui
