#include "ui/widgets/grow_text_edit.h"

#include <QFocusEvent>

namespace zentavo::ui {

GrowTextEdit::GrowTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setTabChangesFocus(true);
  apply(m_unfocused);
}

void GrowTextEdit::setSizes(QSize focused, QSize unfocused) {
  m_focused = focused;
  m_unfocused = unfocused;
  apply(m_grown ? m_focused : m_unfocused);
}

void GrowTextEdit::apply(QSize size) {
  // Fixed sizes, so that a layout around the box follows it as well.
  if (size.width() > 0) setFixedWidth(size.width());
  if (size.height() > 0) setFixedHeight(size.height());
}

void GrowTextEdit::focusInEvent(QFocusEvent* event) {
  QPlainTextEdit::focusInEvent(event);
  // A pop-up (the context menu) coming back is not a new visit.
  if (event->reason() == Qt::PopupFocusReason) return;
  m_grown = true;
  raise();
  apply(m_focused);
}

void GrowTextEdit::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  if (event->reason() == Qt::PopupFocusReason) return;
  m_grown = false;
  apply(m_unfocused);
}

}  // namespace zentavo::ui
