/*
 * Lays out the schedule chart and keeps its bars, dates and day slider on one scale. New periods,
 * a new span or a resize all end in relayout(), which computes the day window again and derives
 * the rest from it. The work date is remembered apart from the window, so the slider can return to
 * it after each layout. Without a window there are no bars, no dates and no slider positions.
 */
#include "ui/projects/schedule_chart.h"

#include <QSlider>
#include <QSpinBox>
#include <algorithm>

#include "ui/captions.h"
#include "ui/widgets/qt_text.h"

namespace zentavo::ui {

namespace {

constexpr int kLabelMargin = 10;  // the dates' margin in the box, as the slider's
// The base chart addresses its labels by int, so the enum values serve as indexes.
constexpr int kFirst = static_cast<int>(ScheduleChart::Label::First);
constexpr int kLast = static_cast<int>(ScheduleChart::Label::Last);
constexpr int kPercent = static_cast<int>(ScheduleChart::Label::Percent);

}  // namespace

ScheduleChart::ScheduleChart(QWidget* parent) : BarChart(3, core::kChartMinimumHeight, parent) {
  setObjectName(QStringLiteral("scheduleChart"));
  setPreferredBoxHeight(core::kChartHeight);
  setLabelText(kPercent, QStringLiteral("%"));
  setLabelToolTip(u(caption::kMovable));
  slider()->setObjectName(QStringLiteral("daySlider"));
  m_spinner = new QSpinBox(this);
  m_spinner->setObjectName(QStringLiteral("spanSpinner"));
  m_spinner->setRange(10, 100);
  m_spinner->setSingleStep(10);
  m_spinner->setValue(core::kSpanPercentDefault);
  m_spinner->setToolTip(u(caption::kSpanSpinnerTip));
  m_spinner->setFixedWidth(52);
  // Connected after the first setValue(), so setting the default does not start a layout.
  connect(m_spinner, &QSpinBox::valueChanged, this, [this] { relayout(); });
  connect(this, &BarChart::positionChosen, this, [this](int v) {
    if (!m_window) return;
    // Kept before the signal goes out, so a relayout that follows puts the slider on the chosen
    // day.
    m_workDate = core::sliderDate(*m_window, v);
    emit workDateChosen(q(m_workDate));
  });
}

void ScheduleChart::showProject(const core::Period& plan, const core::Period& actual,
                                std::vector<core::ChartStep> steps) {
  m_plan = plan;
  m_actual = actual;
  m_steps = std::move(steps);
  relayout();
}

void ScheduleChart::setWorkDate(const std::string& ymd) {
  // Stored even when the date lies outside the window; a later window that holds it will move the
  // slider there.
  m_workDate = ymd;
  showDate(ymd);
}

void ScheduleChart::showDate(const std::string& ymd) {
  if (!m_window) return;
  if (std::optional<int> v = core::sliderPosition(*m_window, ymd)) showPosition(*v);
}

void ScheduleChart::placeLabels() {
  // Once the user has moved a label, the automatic places no longer apply, not even on a resize.
  if (labelsMoved()) return;
  const QFontMetrics fm(font());
  const int h = fm.height();
  const int dateWidth = fm.horizontalAdvance(QStringLiteral("0000.00.00")) + 4;
  setLabelRect(kFirst, QRect(kLabelMargin, 1, dateWidth, h));
  setLabelRect(kLast, QRect(width() - kLabelMargin - dateWidth, 1, dateWidth, h));
  const int percentWidth = fm.horizontalAdvance(QStringLiteral("%")) + 4;
  // With a width of 400 and the spinner's 52, "%" starts at 200 + 26 + 2 = 228.
  const QRect percent(width() / 2 + m_spinner->width() / 2 + 2, 6, percentWidth, h);
  setLabelRect(kPercent, percent);
  const core::LabelPlace s = core::spinnerBesideLabel({percent.left(), percent.top()}, m_spinner->width());
  m_spinner->move(s.left, std::max(s.top, 0));
}

void ScheduleChart::resizeEvent(QResizeEvent* event) {
  BarChart::resizeEvent(event);
  relayout();
}

// The order matters: the bars need the slider's place and the labels' lower edges, and the slider
// needs its number of positions before it can show the work date.
void ScheduleChart::relayout() {
  placeSlider();
  placeLabels();
  m_window = core::chartWindow(m_plan, m_actual, m_spinner->value());
  setLabelText(kFirst, m_window ? q(m_window->first) : QString());
  setLabelText(kLast, m_window ? q(m_window->last) : QString());
  // The bars start below the strip of the dates, the spinner and "%", so that
  // none of them covers a bar.
  const int strip = std::max({BarChart::labelRect(kFirst).bottom(), BarChart::labelRect(kPercent).bottom(),
                              m_spinner->geometry().bottom()}) +
                    2;
  // The bars take the slider's left edge and width, so a day has the same place on both. Lower
  // edges of 15, 20 and 27 give a strip of 29.
  m_bars = m_window ? core::chartBars(*m_window, m_steps, {slider()->x(), slider()->width(), strip})
                    : std::vector<core::ChartBar>();
  setPositions(m_window ? m_window->days : 0);
  showDate(m_workDate);
  std::vector<Bar> painted;
  for (const core::ChartBar& b : m_bars)
    painted.push_back(
        {QRect(b.left, b.top, b.width, b.height), QColor(b.colour.r, b.colour.g, b.colour.b), q(b.tooltip)});
  setBars(std::move(painted));
}

QRect ScheduleChart::draggedTo(int label, const QPoint& at) const {
  const QRect r = BarChart::labelRect(label);
  // Only the position is adjusted; the label keeps its size.
  const core::LabelPlace l = core::droppedLabel(at.x(), at.y(), r.width(), r.height());
  return QRect(QPoint(l.left, l.top), r.size());
}

void ScheduleChart::labelDropped(int label) {
  // The dates move alone; "%" takes the spinner with it.
  if (label != kPercent) return;
  const QRect r = BarChart::labelRect(label);
  const core::LabelPlace s = core::spinnerBesideLabel({r.left(), r.top()}, m_spinner->width());
  m_spinner->move(s.left, s.top);
}

}  // namespace zentavo::ui
