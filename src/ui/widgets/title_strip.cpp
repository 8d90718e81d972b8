/*
 * Makes a label that paints its own ground, and later gives it colours and a caption.
 */
#include "ui/widgets/title_strip.h"

#include <QLabel>

namespace zentavo::ui {

QLabel* titleStrip(QWidget* parent, const char* objectName) {
  auto* strip = new QLabel(parent);
  strip->setObjectName(QString::fromUtf8(objectName));
  // Without the fill, the Window colour set by showStrip() would not be painted.
  strip->setAutoFillBackground(true);
  strip->setMargin(2);
  return strip;
}

void showStrip(QLabel* strip, const QColor& background, const QColor& text, const QString& caption) {
  QPalette palette = strip->palette();
  palette.setColor(QPalette::Window, background);
  palette.setColor(QPalette::WindowText, text);
  strip->setPalette(palette);
  strip->setText(caption);
}

}  // namespace zentavo::ui
