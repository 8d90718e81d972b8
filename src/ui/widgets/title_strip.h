// A title strip: a caption on a ground of its own colours, the width of its
// panel (the shown tab's name over a grid, in the tab's colours).
#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace zentavo::ui {

QLabel* titleStrip(QWidget* parent, const char* objectName);
void showStrip(QLabel* strip, const QColor& background, const QColor& text, const QString& caption);

}  // namespace zentavo::ui
