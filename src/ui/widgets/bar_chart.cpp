/*
 * Paints bars and labels in a framed box and reports the user's moves of the slider below it. The
 * setters store what to show and request a repaint, and paintEvent() draws from that state. A
 * press, its moves and the release form one drag, tracked by m_dragging, while the subclass
 * decides where the label lands.
 */
#include "ui/widgets/bar_chart.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QToolTip>
#include <algorithm>

namespace zentavo::ui {

namespace {
constexpr int kSliderHeight = 22;
constexpr int kSliderMargin = 10;  // the slider's left and right margin in the widget
}  // namespace

BarChart::BarChart(int labels, int minimumBox, QWidget* parent)
    : QWidget(parent),
      m_labels(static_cast<std::size_t>(labels)),
      m_slider(new QSlider(Qt::Horizontal, this)),
      m_minimumBox(minimumBox),
      m_preferredBox(minimumBox) {
  // Qt no longer clears the background with this set, so paintEvent() has to fill the whole
  // exposed area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The box and the slider below it always show whole.
  setMinimumHeight(minimumBox + kSliderHeight + 4);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setPositions(0);
  connect(m_slider, &QSlider::valueChanged, this, [this](int v) {
    if (!m_settingSlider) emit positionChosen(v);
  });
}

// With a minimum of 200, a widget 300 high gives a box of 300 - 22 - 4 = 274; one 210 high would
// give 184, so the minimum of 200 holds.
QRect BarChart::box() const { return {0, 0, width(), std::max(m_minimumBox, height() - kSliderHeight - 4)}; }

QSize BarChart::sizeHint() const { return {600, m_preferredBox + kSliderHeight + 4}; }

void BarChart::setPreferredBoxHeight(int height) {
  m_preferredBox = std::max(m_minimumBox, height);
  updateGeometry();
}

void BarChart::setPositions(int count) {
  // Changing the range can clamp the slider's value and emit valueChanged; the flag keeps that
  // from being reported as the user's choice.
  m_settingSlider = true;
  m_slider->setEnabled(count > 0);
  // A count of 0 still gives the valid range 1 to 1, with the slider disabled.
  m_slider->setRange(1, std::max(count, 1));
  m_settingSlider = false;
}

void BarChart::showPosition(int position) {
  m_settingSlider = true;
  m_slider->setValue(position);
  m_settingSlider = false;
}

void BarChart::resizeEvent(QResizeEvent*) { placeSlider(); }

void BarChart::placeSlider() {
  m_slider->setGeometry(kSliderMargin, box().height() + 2, std::max(width() - 2 * kSliderMargin, 20), kSliderHeight);
}

void BarChart::setBars(std::vector<Bar> bars) {
  m_bars = std::move(bars);
  update();
}

void BarChart::setLabelRect(int label, const QRect& rect) {
  QRect& r = m_labels.at(static_cast<std::size_t>(label)).rect;
  // Repaints the old and new places together, or the label would leave a trace where it was.
  update(r.united(rect));
  r = rect;
}

void BarChart::setLabelText(int label, const QString& text) {
  Label& l = m_labels.at(static_cast<std::size_t>(label));
  if (l.text == text) return;
  l.text = text;
  update(l.rect);
}

void BarChart::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.fillRect(event->rect(), palette().window());
  const QRect frame = box().adjusted(0, 0, -1, -1);
  p.fillRect(frame, Qt::white);
  p.setPen(palette().mid().color());
  p.drawRect(frame);
  for (const Bar& b : m_bars)
    if (b.rect.intersects(event->rect())) p.fillRect(b.rect, b.colour);
  p.setPen(palette().windowText().color());
  for (const Label& l : m_labels)
    if (!l.text.isEmpty()) p.drawText(l.rect, Qt::AlignCenter, l.text);
}

bool BarChart::event(QEvent* e) {
  if (e->type() != QEvent::ToolTip) return QWidget::event(e);
  auto* help = static_cast<QHelpEvent*>(e);
  // Labels are painted over the bars, so they are asked first.
  if (labelAt(help->pos())) {
    QToolTip::showText(help->globalPos(), m_labelTip, this);
    return true;
  }
  // Searched backwards because the last bar painted is the one on top.
  for (auto it = m_bars.rbegin(); it != m_bars.rend(); ++it) {
    if (it->rect.contains(help->pos())) {
      QToolTip::showText(help->globalPos(), it->toolTip, this);
      return true;
    }
  }
  QToolTip::hideText();
  e->ignore();
  return true;
}

std::optional<int> BarChart::labelAt(const QPoint& pos) const {
  // The last label lies on top.
  for (int i = static_cast<int>(m_labels.size()) - 1; i >= 0; --i)
    if (labelRect(i).contains(pos) && !labelText(i).isEmpty()) return i;
  return std::nullopt;
}

void BarChart::mousePressEvent(QMouseEvent* event) {
  // A press with another button, or away from a label, leaves no drag running. The starting place
  // is kept for a drop outside the box.
  m_dragging = event->button() == Qt::LeftButton ? labelAt(event->position().toPoint()) : std::nullopt;
  if (m_dragging) m_dragStart = labelRect(*m_dragging);
}

void BarChart::mouseMoveEvent(QMouseEvent* event) {
  if (m_dragging) setLabelRect(*m_dragging, draggedTo(*m_dragging, event->position().toPoint()));
}

void BarChart::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_dragging) return;
  const int label = *m_dragging;
  m_dragging.reset();
  const QPoint at = event->position().toPoint();
  // The label followed the pointer during the drag, so it has to be put back explicitly. Such a
  // drop neither sets m_moved nor calls labelDropped().
  if (!box().contains(at)) {
    setLabelRect(label, m_dragStart);
    return;
  }
  setLabelRect(label, draggedTo(label, at));
  m_moved = true;
  labelDropped(label);
}

}  // namespace zentavo::ui
