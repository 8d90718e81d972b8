// A label that says when it is pressed: a caption the user clicks to switch
// what it names (the project list's "active only" and "all").
#pragma once

#include <QLabel>

namespace zentavo::ui {

class ClickLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

 signals:
  void pressed();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace zentavo::ui
