/*
 * Keeps a text box lying over a placeholder widget that belongs to a layout elsewhere. Moves and
 * resizes of the placeholder or its parent, and focus changes, end in follow(), which sets the
 * geometry from the grown flag.
 */
#include "ui/widgets/overlay_text_edit.h"

#include <QEvent>
#include <QFocusEvent>
#include <algorithm>

namespace zentavo::ui {

OverlayTextEdit::OverlayTextEdit(QWidget* place, QWidget* over, QSize grown)
    : QPlainTextEdit(over), m_place(place), m_grownSize(grown) {
  // The place moves in the window when it or the group holding it does.
  place->installEventFilter(this);
  if (place->parentWidget()) place->parentWidget()->installEventFilter(this);
}

bool OverlayTextEdit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Move || event->type() == QEvent::Resize) follow();
  return QPlainTextEdit::eventFilter(watched, event);
}

void OverlayTextEdit::focusInEvent(QFocusEvent* event) {
  QPlainTextEdit::focusInEvent(event);
  if (event->reason() != Qt::PopupFocusReason) setGrown(true);
}

void OverlayTextEdit::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  if (event->reason() != Qt::PopupFocusReason) setGrown(false);
}

void OverlayTextEdit::setGrown(bool grown) {
  m_grown = grown;
  follow();
  emit grownChanged(grown);
}

void OverlayTextEdit::follow() {
  // mapTo() requires the box's parent to be an ancestor of the place.
  const QRect place(m_place->mapTo(parentWidget(), QPoint(0, 0)), m_place->size());
  if (!m_grown) {
    setGeometry(place);
    return;
  }
  // For a place at y 100 and 20 high the lower edge is 120: a grown height of 75 starts at y 45,
  // and one of 200 is cut to 120 and starts at y 0.
  const QSize size(m_grownSize.width(), std::min(m_grownSize.height(), place.bottom() + 1));
  setGeometry(QRect(QPoint(place.left(), place.bottom() + 1 - size.height()), size));
  raise();
}

}  // namespace zentavo::ui
