#include "ui/projects/schedule_chart.h"

#include <QSlider>
#include <QSpinBox>
#include <algorithm>

#include "ui/captions.h"

namespace zentavo::ui {

namespace {

constexpr int kSliderHeight = 22;
constexpr int kSliderMargin = 10;  // the slider's left and right margin in the widget
constexpr int kFirst = static_cast<int>(ScheduleChart::Label::First);
constexpr int kLast = static_cast<int>(ScheduleChart::Label::Last);
constexpr int kPercent = static_cast<int>(ScheduleChart::Label::Percent);

}  // namespace

ScheduleChart::ScheduleChart(QWidget* parent) : BarChart(3, parent) {
  setObjectName(QStringLiteral("scheduleChart"));
  // The box and the slider below it always show whole.
  // The box gives up height on a small screen, down to three rows of bars.
  setMinimumHeight(core::kChartMinimumHeight + kSliderHeight + 4);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setLabelText(kPercent, QStringLiteral("%"));
  setLabelToolTip(QString::fromUtf8(caption::kMovable));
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
  showDate(ymd);
}

void ScheduleChart::showDate(const std::string& ymd) {
  if (!m_window) return;
  if (std::optional<int> v = core::sliderPosition(*m_window, ymd)) {
    m_settingSlider = true;
    m_slider->setValue(*v);
    m_settingSlider = false;
  }
}

void ScheduleChart::placeSlider() {
  m_slider->setGeometry(kSliderMargin, boxHeight() + 2, std::max(width() - 2 * kSliderMargin, 20), kSliderHeight);
  if (labelsMoved()) return;
  // The dates start in the box's top corners, the spinner and "%" at the top right.
  const QFontMetrics fm(font());
  const int h = fm.height();
  const int dateWidth = fm.horizontalAdvance(QStringLiteral("0000.00.00")) + 4;
  setLabelRect(kFirst, QRect(kSliderMargin, 1, dateWidth, h));
  setLabelRect(kLast, QRect(width() - kSliderMargin - dateWidth, 1, dateWidth, h));
  const int percentWidth = fm.horizontalAdvance(QStringLiteral("%")) + 4;
  const QRect percent(width() / 2 + m_spinner->width() / 2 + 2, 6, percentWidth, h);
  setLabelRect(kPercent, percent);
  const core::LabelPlace s = core::spinnerBesideLabel({percent.left(), percent.top()}, m_spinner->width());
  m_spinner->move(s.left, std::max(s.top, 0));
}

void ScheduleChart::resizeEvent(QResizeEvent*) { relayout(); }

void ScheduleChart::relayout() {
  placeSlider();
  m_window = core::chartWindow(m_plan, m_actual, m_spinner->value());
  m_bars.clear();
  setLabelText(kFirst, m_window ? QString::fromStdString(m_window->first) : QString());
  setLabelText(kLast, m_window ? QString::fromStdString(m_window->last) : QString());
  m_slider->setEnabled(m_window.has_value());
  if (m_window) {
    // The bars start below the strip of the dates, the spinner and "%", so
    // that none of them covers a bar.
    const int strip = std::max({BarChart::labelRect(kFirst).bottom(), BarChart::labelRect(kPercent).bottom(),
                                m_spinner->geometry().bottom()}) +
                      2;
    m_bars = core::chartBars(*m_window, m_steps, {m_slider->x(), m_slider->width(), strip});
    m_settingSlider = true;
    m_slider->setRange(1, m_window->days);
    m_settingSlider = false;
    showDate(m_workDate);
  }
  std::vector<Bar> painted;
  for (const core::ChartBar& b : m_bars)
    painted.push_back({QRect(b.left, b.top, b.width, b.height), QColor(b.colour.r, b.colour.g, b.colour.b),
                       QString::fromStdString(b.tooltip)});
  setBars(std::move(painted));
}

QRect ScheduleChart::draggedTo(int label, const QPoint& at) const {
  const QRect r = BarChart::labelRect(label);
  const core::LabelPlace l = core::droppedLabel(at.x(), at.y(), r.width(), r.height());
  return QRect(QPoint(l.left, l.top), r.size());
}

void ScheduleChart::labelDropped(int label) {
  if (label != kPercent) return;
  const QRect r = BarChart::labelRect(label);
  const core::LabelPlace s = core::spinnerBesideLabel({r.left(), r.top()}, m_spinner->width());
  m_spinner->move(s.left, s.top);
}

}  // namespace zentavo::ui
