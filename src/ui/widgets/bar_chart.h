// A painted chart box over a position slider: coloured bars, each with a
// tooltip, and text labels the user can drag about inside the box. Everything
// but the slider is painted, so a chart of a hundred bars costs one paint.
// Bars paint in the order given, so a later bar lies over an earlier one, and
// a tooltip tells the topmost bar under the pointer. Where a dragged label
// lies is the owner's rule (draggedTo()); a drop outside the box puts the
// label back. The slider spans the box less a margin at each end; what its
// positions stand for is the owner's.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class QSlider;

namespace zentavo::ui {

class BarChart : public QWidget {
  Q_OBJECT

 public:
  struct Bar {
    QRect rect;
    QColor colour;
    QString toolTip;
  };

  // A chart with `labels` labels, all empty (an empty label is neither drawn
  // nor dragged), whose box is never lower than `minimumBox`.
  BarChart(int labels, int minimumBox, QWidget* parent);

  void setBars(std::vector<Bar> bars);
  QRect labelRect(int label) const { return m_labels.at(static_cast<std::size_t>(label)).rect; }
  QString labelText(int label) const { return m_labels.at(static_cast<std::size_t>(label)).text; }
  void setLabelRect(int label, const QRect& rect);
  void setLabelText(int label, const QString& text);
  // What a label's tooltip says (that it can be moved).
  void setLabelToolTip(const QString& text) { m_labelTip = text; }
  // Whether the user has dropped a label since the chart was made.
  bool labelsMoved() const { return m_moved; }

  QSlider* slider() const { return m_slider; }
  // Positions 1 to `count` on the slider (0: none, and the slider disabled);
  // showPosition() moves it without positionChosen().
  void setPositions(int count);
  void showPosition(int position);
  // The box's height the chart asks for (a small screen asks for less).
  void setPreferredBoxHeight(int height);
  QSize sizeHint() const override;

 signals:
  // The user moved the slider.
  void positionChosen(int position);

 protected:
  // The box the bars are drawn in, white and framed: what the widget has above the slider.
  QRect box() const;
  // The slider under the box, as wide as the widget less its margins (done on every resize).
  void placeSlider();
  // Where a label dragged to `at` lies.
  virtual QRect draggedTo(int label, const QPoint& at) const = 0;
  // A label was dropped inside the box, at its new place.
  virtual void labelDropped(int label) { (void)label; }

  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Label {
    QRect rect;
    QString text;
  };
  std::optional<int> labelAt(const QPoint& pos) const;

  std::vector<Bar> m_bars;
  std::vector<Label> m_labels;
  QString m_labelTip;
  std::optional<int> m_dragging;
  QRect m_dragStart;
  bool m_moved = false;
  QSlider* m_slider;
  int m_minimumBox;
  int m_preferredBox;
  bool m_settingSlider = false;
};

}  // namespace zentavo::ui
