// A multi-line box that lies over a place kept for it in a layout but is a
// child of a widget further up (the window), so that while it has the focus
// it can grow over the controls around that place. Grown, it keeps the
// place's lower left corner, and is no higher than the room above it; a
// context menu coming and going does not shrink it.
#pragma once

#include <QPlainTextEdit>
#include <QSize>

namespace zentavo::ui {

class OverlayTextEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  // `place`: the widget the layout keeps; `over`: the widget the box lies on;
  // `grown`: its size while it has the focus.
  OverlayTextEdit(QWidget* place, QWidget* over, QSize grown);
  bool grown() const { return m_grown; }

 signals:
  void grownChanged(bool grown);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void setGrown(bool grown);
  void follow();

  QWidget* m_place;
  QSize m_grownSize;
  bool m_grown = false;
};

}  // namespace zentavo::ui
