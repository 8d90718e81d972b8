/*
 * Builds read-only line edits from definitions and later fills them by position, so values must
 * follow the definitions' order.
 */
#include "ui/widgets/figure_boxes.h"

#include <QGridLayout>
#include <QLineEdit>

namespace zentavo::ui {

QLineEdit* figureBox(QWidget* parent, const FigureDef& def) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromUtf8(def.objectName));
  box->setAccessibleName(QString::fromUtf8(def.caption));
  box->setToolTip(QString::fromUtf8(def.caption));
  box->setReadOnly(true);
  box->setFocusPolicy(Qt::ClickFocus);
  box->setAlignment(Qt::AlignRight);
  // Wide enough for the longest text, with the frame's margins.
  box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString::fromUtf8(def.sample)) + 16);
  return box;
}

QGridLayout* figureGrid(QWidget* parent, std::initializer_list<FigureDef> boxes, std::vector<QLineEdit*>& made) {
  // Created without a parent, so the caller must install the layout or delete it.
  auto* grid = new QGridLayout;
  int at = 0;
  for (const FigureDef& d : boxes) {
    // Appends without clearing: boxes already in `made` stay ahead of these.
    made.push_back(figureBox(parent, d));
    // The fifth box, at = 4, lands in row 1, column 1.
    grid->addWidget(made.back(), at / 3, at % 3);
    ++at;
  }
  return grid;
}

// Surplus values are dropped; boxes beyond the last value keep their old text.
void showFigures(const std::vector<QLineEdit*>& boxes, std::initializer_list<std::string> values) {
  std::size_t i = 0;
  for (const std::string& v : values)
    if (i < boxes.size()) boxes[i++]->setText(QString::fromStdString(v));
}

}  // namespace zentavo::ui
