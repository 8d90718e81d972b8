/*
 * Shows the chosen day as a month calendar, a weekday name and a lunar date with its leap-month
 * tick. The constructor sends a change in any of the three inputs to core::Schedule through the
 * window. redraw() then copies the schedule's day back into the widgets, so the schedule and not a
 * widget holds the day.
 */
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

#include "ui/captions.h"
#include "ui/diary/schedule_panels.h"
#include "ui/widgets/date_box.h"
#include "ui/widgets/field_form.h"
#include "ui/widgets/korean_input.h"
#include "ui/widgets/month_calendar.h"

namespace zentavo::ui {

using core::ScheduleChange;

DayPanel::DayPanel(ScheduleWindow& window, QWidget* parent)
    : SchedulePanel(window, caption::kDayGroup, "dayGroup", parent), m_w(window) {
  auto* layout = new QGridLayout(this);
  m_calendar = new MonthCalendar(this);
  m_calendar->setObjectName(QStringLiteral("calendar"));
  m_calendar->setAccessibleName(QString::fromUtf8(caption::kMonthCalendar));
  // The days the delivered calendar covers.
  const auto [first, last] = m_w.schedule().calendarRange();
  m_calendar->setDays(first, last);
  // Emitted for changes of the selection made in code as well as by the user; redraw() therefore
  // compares the dates before it moves the calendar.
  connect(m_calendar, &QCalendarWidget::selectionChanged, &m_w, m_w.guard([this] {
    const QDate d = m_calendar->selectedDate();
    m_w.run([&] { return m_w.schedule().setDay(d.year(), d.month(), d.day()); }, {"diary"}, core::kDayChange);
  }));

  m_weekday = new QLabel(this);
  m_weekday->setObjectName(QStringLiteral("weekday"));
  m_weekday->setAccessibleName(QString::fromUtf8(caption::kWeekday));
  m_weekday->setMinimumWidth(m_weekday->fontMetrics().horizontalAdvance(QStringLiteral("MMMM")));
  m_lunar = new DateBox(this);
  m_lunar->setObjectName(QStringLiteral("lunar"));
  m_lunar->setToolTip(QString::fromUtf8(caption::kLunarTip));
  m_lunar->setAccessibleName(QString::fromUtf8(caption::kLunar));
  setKoreanInput(m_lunar, KoreanInput::Off);
  m_lunar->setMaximumWidth(m_lunar->fontMetrics().horizontalAdvance(QStringLiteral("0000.00.00")) + 16);
  m_leap = new QCheckBox(this);
  m_leap->setObjectName(QStringLiteral("leap"));
  m_leap->setToolTip(QString::fromUtf8(caption::kLeap));
  m_leap->setAccessibleName(QString::fromUtf8(caption::kLeap));
  // A lunar date or leap month that leads nowhere: the boxes show the day's own again.
  auto moved = [this](core::ScheduleChanges c) { m_w.apply(c ? c : core::ScheduleChanges{ScheduleChange::Day}); };
  // clicked is emitted for the user's click and not for setChecked(), so redraw() cannot trigger
  // setLeap().
  connect(m_leap, &QCheckBox::clicked, &m_w,
          m_w.guard([this, moved](bool ticked) { moved(m_w.schedule().setLeap(ticked)); }));
  // The tick goes along with the date because the same lunar month number can occur twice in a
  // year, once as a leap month. An empty result is replaced by a Day change, as redraw() ignores
  // anything without it.
  m_w.form().bindCell(m_lunar, "lunar", [this, moved] {
    moved(m_w.schedule().enterLunarDate(m_lunar->date().toStdString(), m_leap->isChecked()));
  });

  auto* label = new QLabel(QString::fromUtf8(caption::kLunar), this);
  label->setBuddy(m_lunar);
  layout->addWidget(m_calendar, 0, 0, 1, 4);
  layout->addWidget(label, 1, 0);
  layout->addWidget(m_lunar, 1, 1);
  layout->addWidget(m_leap, 1, 2);
  layout->addWidget(m_weekday, 1, 3, Qt::AlignRight);
}

void DayPanel::redraw(core::ScheduleChanges changes) {
  if (!changes.has(ScheduleChange::Day)) return;
  // The calendar is moved only if it shows another day, so a day just clicked in it is left alone.
  core::Schedule& s = m_w.schedule();
  // A day outside the calendar's range shows the nearest; the day change
  // still goes to the day itself.
  if (m_calendar->selectedDate() != QDate(s.year(), s.month(), s.day()))
    m_calendar->showDate(s.year(), s.month(), s.day());
  const core::Rgb c = s.weekdayColour();
  m_weekday->setText(QString::fromStdString(s.weekdayName()).trimmed());
  // The label's own palette is copied and put back, so the text colour changes and its other
  // colours stay.
  QPalette p = m_weekday->palette();
  p.setColor(QPalette::WindowText, QColor(c.r, c.g, c.b));
  m_weekday->setPalette(p);
  m_lunar->setDate(QString::fromStdString(s.lunarDate()));
  // The blocker also mutes toggled, which setChecked() does emit.
  const QSignalBlocker blocker(m_leap);
  m_leap->setChecked(s.leapMonth());
  // Outside a leap month the box carries no text; its tooltip and accessible name still say what
  // it is for.
  m_leap->setText(s.leapMonth() ? QString::fromUtf8(caption::kLeap) : QString());
}

}  // namespace zentavo::ui
