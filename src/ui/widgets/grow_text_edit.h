// A multi-line box that grows while it has the focus and shrinks back when it
// loses it (the weather note: 75 high focused, 20 otherwise; the contact memo:
// 75 x 523 focused, 20 x 378 otherwise). Sizes are in pixels of the window's
// coordinates; a width of 0 keeps the width as it is. While grown the box is
// raised above its siblings so it can cover the controls below it.
#pragma once

#include <QPlainTextEdit>
#include <QSize>

namespace zentavo::ui {

class GrowTextEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit GrowTextEdit(QWidget* parent = nullptr);

  // Width 0 in either size keeps the current width.
  void setSizes(QSize focused, QSize unfocused);
  void setHeights(int focused, int unfocused) { setSizes(QSize(0, focused), QSize(0, unfocused)); }
  QSize focusedSize() const { return m_focused; }
  QSize unfocusedSize() const { return m_unfocused; }
  bool grown() const { return m_grown; }

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void apply(QSize size);

  QSize m_focused{0, 75};
  QSize m_unfocused{0, 20};
  bool m_grown = false;
};

}  // namespace zentavo::ui
