// A shown, active top-level window for widget tests that move the focus.
#pragma once

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace zentavo::ui::testing {

class FocusWindow {
 public:
  FocusWindow() : m_layout(new QVBoxLayout(&m_window)) {}
  QWidget& window() { return m_window; }
  template <typename W>
  W* add(W* w) {
    m_layout->addWidget(w);
    return w;
  }
  // Shows the window and waits until it is active, so focus changes take effect.
  bool show() {
    m_window.show();
    m_window.activateWindow();
    return QTest::qWaitForWindowActive(&m_window);
  }

 private:
  QWidget m_window;
  QVBoxLayout* m_layout;
};

// Moves the focus as a click or Tab would.
inline void focus(QWidget* w) {
  w->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
}

// Types text as key presses, one character at a time; unlike QTest::keyClicks it
// takes characters beyond ASCII (Korean syllables as a committed input method
// would deliver them).
inline void type(QWidget* w, const QString& text) {
  for (QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

}  // namespace zentavo::ui::testing
