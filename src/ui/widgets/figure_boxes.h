// Read-only figure boxes: the totals and differences a panel shows under its
// grid. Each is right-aligned, takes the focus only from a click (so Tab passes
// it by), and is wide enough for the longest text it shows; its caption is its
// accessible name and tooltip.
#pragma once

#include <QString>
#include <initializer_list>
#include <string>
#include <vector>

class QGridLayout;
class QLineEdit;
class QWidget;

namespace zentavo::ui {

struct FigureDef {
  const char* objectName;
  const char* caption;
  const char* sample;  // the longest text the box shows
};

QLineEdit* figureBox(QWidget* parent, const FigureDef& def);
// Boxes three to a row in a grid layout, in the order given; `made` takes them.
QGridLayout* figureGrid(QWidget* parent, std::initializer_list<FigureDef> boxes, std::vector<QLineEdit*>& made);
// Shows values in the boxes, in order.
void showFigures(const std::vector<QLineEdit*>& boxes, std::initializer_list<std::string> values);

}  // namespace zentavo::ui
