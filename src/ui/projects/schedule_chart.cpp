#include "ui/projects/schedule_chart.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QToolTip>
#include <algorithm>

#include "ui/captions.h"

namespace zentavo::ui {

namespace {

constexpr int kSliderHeight = 22;
constexpr int kSliderMargin = 10;  // the slider's left and right margin in the widget
const char* const kMovable = caption::kMovable;

QColor qcolor(const core::Rgb& c) { return QColor(c.r, c.g, c.b); }

}  // namespace

ScheduleChart::ScheduleChart(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("scheduleChart"));
  setMouseTracking(false);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The box and the slider below it always show whole.
  // The box gives up height on a small screen, down to three rows of bars.
  setMinimumHeight(core::kChartMinimumHeight + kSliderHeight + 4);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_slider = new QSlider(Qt::Horizontal, this);
  m_slider->setObjectName(QStringLiteral("daySlider"));
  m_slider->setRange(1, 1);
  m_slider->setEnabled(false);
  m_spinner = new QSpinBox(this);
  m_spinner->setObjectName(QStringLiteral("spanSpinner"));
  m_spinner->setRange(10, 100);
  m_spinner->setSingleStep(10);
  m_spinner->setValue(core::kSpanPercentDefault);
  m_spinner->setToolTip(QString::fromUtf8(caption::kSpanSpinnerTip));
  m_spinner->setFixedWidth(52);

  connect(m_spinner, &QSpinBox::valueChanged, this, [this] { relayout(); });
  connect(m_slider, &QSlider::valueChanged, this, [this](int v) {
    if (m_settingSlider || !m_window) return;
    m_workDate = core::sliderDate(*m_window, v);
    emit workDateChosen(QString::fromStdString(m_workDate));
  });
}

int ScheduleChart::boxHeight() const { return std::max(core::kChartMinimumHeight, height() - kSliderHeight - 4); }

QSize ScheduleChart::sizeHint() const { return {600, m_preferredBox + kSliderHeight + 4}; }

void ScheduleChart::setPreferredBoxHeight(int height) {
  m_preferredBox = std::max(core::kChartMinimumHeight, height);
  updateGeometry();
}

void ScheduleChart::showProject(const core::Period& plan, const core::Period& actual,
                                std::vector<core::ChartStep> steps) {
  m_plan = plan;
  m_actual = actual;
  m_steps = std::move(steps);
  relayout();
}

void ScheduleChart::clearProject() {
  m_plan = m_actual = {};
  m_steps.clear();
  relayout();
}

void ScheduleChart::setWorkDate(const std::string& ymd) {
  m_workDate = ymd;
  if (!m_window) return;
  if (std::optional<int> v = core::sliderPosition(*m_window, ymd)) {
    m_settingSlider = true;
    m_slider->setValue(*v);
    m_settingSlider = false;
  }
}

void ScheduleChart::placeSlider() {
  m_slider->setGeometry(kSliderMargin, boxHeight() + 2, std::max(width() - 2 * kSliderMargin, 20), kSliderHeight);
  if (!m_labelsPlaced) {
    // The dates start in the box's top corners, the spinner and "%" at the top right.
    const QFontMetrics fm(font());
    const int h = fm.height();
    const int dateWidth = fm.horizontalAdvance(QStringLiteral("0000.00.00")) + 4;
    m_labels[0] = QRect(kSliderMargin, 1, dateWidth, h);
    m_labels[1] = QRect(width() - kSliderMargin - dateWidth, 1, dateWidth, h);
    const int percentWidth = fm.horizontalAdvance(QStringLiteral("%")) + 4;
    m_labels[2] = QRect(width() / 2 + m_spinner->width() / 2 + 2, 6, percentWidth, h);
    const core::LabelPlace s = core::spinnerBesideLabel({m_labels[2].left(), m_labels[2].top()}, m_spinner->width());
    m_spinner->move(s.left, std::max(s.top, 0));
  }
}

void ScheduleChart::resizeEvent(QResizeEvent*) { relayout(); }

void ScheduleChart::relayout() {
  placeSlider();
  m_window = core::chartWindow(m_plan, m_actual, m_spinner->value());
  m_bars.clear();
  if (m_window) {
    // The bars start below the strip of the dates, the spinner and "%", so
    // that none of them covers a bar.
    const int strip = std::max({m_labels[0].bottom(), m_labels[2].bottom(), m_spinner->geometry().bottom()}) + 2;
    const core::ChartGeometry g{m_slider->x(), m_slider->width(), strip};
    m_bars = core::chartBars(*m_window, m_steps, g);
    m_settingSlider = true;
    m_slider->setEnabled(true);
    m_slider->setRange(1, m_window->days);
    if (std::optional<int> v = core::sliderPosition(*m_window, m_workDate)) m_slider->setValue(*v);
    m_settingSlider = false;
  } else {
    m_slider->setEnabled(false);
  }
  update();
}

QRect ScheduleChart::labelRect(Label label) const { return m_labels[static_cast<int>(label)]; }

QString ScheduleChart::labelText(Label label) const {
  switch (label) {
    case Label::First:
      return m_window ? QString::fromStdString(m_window->first) : QString();
    case Label::Last:
      return m_window ? QString::fromStdString(m_window->last) : QString();
    case Label::Percent:
      break;
  }
  return QStringLiteral("%");
}

void ScheduleChart::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.fillRect(event->rect(), palette().window());
  const QRect box = chartBox();
  p.fillRect(box.adjusted(0, 0, -1, -1), Qt::white);
  p.setPen(palette().mid().color());
  p.drawRect(box.adjusted(0, 0, -1, -1));
  p.setPen(Qt::NoPen);
  for (const core::ChartBar& b : m_bars) {
    const QRect r(b.left, b.top, b.width, b.height);
    if (!r.intersects(event->rect())) continue;
    p.fillRect(r, qcolor(b.colour));
  }
  p.setPen(palette().windowText().color());
  for (Label l : {Label::First, Label::Last, Label::Percent}) {
    const QString text = labelText(l);
    if (!text.isEmpty()) p.drawText(labelRect(l), Qt::AlignCenter, text);
  }
}

bool ScheduleChart::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    if (labelAt(help->pos())) {
      QToolTip::showText(help->globalPos(), QString::fromUtf8(kMovable), this);
      return true;
    }
    // The last bar drawn is on top: actual bars lie over their plan bars.
    for (auto it = m_bars.rbegin(); it != m_bars.rend(); ++it) {
      if (QRect(it->left, it->top, it->width, it->height).contains(help->pos())) {
        QToolTip::showText(help->globalPos(), QString::fromStdString(it->tooltip), this);
        return true;
      }
    }
    QToolTip::hideText();
    e->ignore();
    return true;
  }
  return QWidget::event(e);
}

std::optional<ScheduleChart::Label> ScheduleChart::labelAt(const QPoint& pos) const {
  for (Label l : {Label::Percent, Label::Last, Label::First})
    if (labelRect(l).contains(pos) && !labelText(l).isEmpty()) return l;
  return std::nullopt;
}

void ScheduleChart::mousePressEvent(QMouseEvent* event) {
  m_dragging = event->button() == Qt::LeftButton ? labelAt(event->position().toPoint()) : std::nullopt;
  if (m_dragging) m_dragStart = labelRect(*m_dragging);
}

void ScheduleChart::mouseMoveEvent(QMouseEvent* event) {
  if (!m_dragging) return;
  QRect& r = m_labels[static_cast<int>(*m_dragging)];
  const QRect before = r;
  const QPoint at = event->position().toPoint();
  const core::LabelPlace l = core::droppedLabel(at.x(), at.y(), r.width(), r.height());
  r.moveTo(l.left, l.top);
  update(before.united(r));
}

void ScheduleChart::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_dragging) return;
  const Label label = *m_dragging;
  m_dragging.reset();
  QRect& r = m_labels[static_cast<int>(label)];
  const QPoint at = event->position().toPoint();
  if (!chartBox().contains(at)) {
    // A drop outside the chart box does nothing.
    r = m_dragStart;
    update();
    return;
  }
  const core::LabelPlace l = core::droppedLabel(at.x(), at.y(), r.width(), r.height());
  r.moveTo(l.left, l.top);
  m_labelsPlaced = true;
  if (label == Label::Percent) {
    const core::LabelPlace s = core::spinnerBesideLabel(l, m_spinner->width());
    m_spinner->move(s.left, s.top);
  }
  update();
}

}  // namespace zentavo::ui
