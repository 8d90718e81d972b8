/*
 * Gives a QCalendarWidget its fixed look and a wide starting range, which setDays() can later
 * replace with the range between two date texts.
 */
#include "ui/widgets/month_calendar.h"

#include <QTextCharFormat>

#include "store/date_text.h"

namespace zentavo::ui {

namespace {

// A text that parseDate() rejects becomes an invalid QDate, which setDays() tests for.
QDate qdate(const std::string& ymd) {
  auto d = store::parseDate(ymd);
  return d ? QDate(d->year, d->month, d->day) : QDate();
}

}  // namespace

MonthCalendar::MonthCalendar(QWidget* parent) : QCalendarWidget(parent) {
  setGridVisible(true);
  setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  setLocale(QLocale(QLocale::Korean, QLocale::SouthKorea));
  setFirstDayOfWeek(Qt::Sunday);
  // Starting from the present format changes the colour alone and keeps its other properties.
  QTextCharFormat saturday = weekdayTextFormat(Qt::Saturday);
  saturday.setForeground(QColor(0, 0, 255));
  setWeekdayTextFormat(Qt::Saturday, saturday);
  setDateRange(QDate(1900, 1, 1), QDate(2100, 12, 31));
}

void MonthCalendar::setDays(const std::string& first, const std::string& last) {
  if (qdate(first).isValid() && qdate(last).isValid() && qdate(first) <= qdate(last))
    setDateRange(qdate(first), qdate(last));
}

void MonthCalendar::showDate(int year, int month, int day) {
  const QSignalBlocker blocker(this);
  setSelectedDate(QDate(year, month, day));
}

}  // namespace zentavo::ui
