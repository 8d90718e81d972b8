// The month calendar of the windows: Korean names, weeks from Sunday, Saturday
// in blue, no week numbers, and a range of days (the days a calendar table
// covers; 1900 to 2100 when it covers none). showDate() moves it without the
// selection signal, for a day the window sets itself.
#pragma once

#include <QCalendarWidget>
#include <string>

namespace zentavo::ui {

class MonthCalendar : public QCalendarWidget {
  Q_OBJECT

 public:
  explicit MonthCalendar(QWidget* parent = nullptr);

  // The range from two yyyy.mm.dd texts; texts that are not days leave 1900-2100.
  void setDays(const std::string& first, const std::string& last);
  void showDate(int year, int month, int day);
};

}  // namespace zentavo::ui
