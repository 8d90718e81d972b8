/*
 * Turns a press of any mouse button into the pressed() signal.
 */
#include "ui/widgets/click_label.h"

#include <QMouseEvent>

namespace zentavo::ui {

void ClickLabel::mousePressEvent(QMouseEvent* event) {
  event->accept();
  emit pressed();
}

}  // namespace zentavo::ui
