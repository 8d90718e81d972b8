// The panels of the schedule window. Each builds its controls from declared
// tables (boxes, columns, buttons) and redraws by the changes the window hands
// it; every handler runs through the window's error boundary.
#pragma once

#include "ui/diary/schedule_window.h"

class QCheckBox;
class QLabel;

namespace zentavo::ui {

class DateBox;
class MonthCalendar;
class OptionGroup;

// The month calendar, the lunar date box, the leap-month box and the weekday.
class DayPanel : public SchedulePanel {
 public:
  DayPanel(ScheduleWindow& window, QWidget* parent);
  void redraw(core::ScheduleChanges changes) override;
  MonthCalendar* calendar() const { return m_calendar; }

 private:
  ScheduleWindow& m_w;
  MonthCalendar* m_calendar;
  QLabel* m_weekday;
  DateBox* m_lunar;
  QCheckBox* m_leap;
};

// The calendar row's sun, moon and tide boxes.
class SkyPanel : public SchedulePanel {
 public:
  SkyPanel(ScheduleWindow& window, QWidget* parent);
  void redraw(core::ScheduleChanges changes) override;

 private:
  ScheduleWindow& m_w;
};

// The weather diary row of the day.
class WeatherPanel : public SchedulePanel {
 public:
  WeatherPanel(ScheduleWindow& window, QWidget* parent);
  void redraw(core::ScheduleChanges changes) override;

 private:
  ScheduleWindow& m_w;
};

// The current contact and the buttons beside it.
class ContactPanel : public SchedulePanel {
 public:
  ContactPanel(ScheduleWindow& window, QWidget* parent);
  void redraw(core::ScheduleChanges changes) override;

 private:
  ScheduleWindow& m_w;
};

// A diary list: its grid and its buttons. The personal list is this panel; the
// agreement list adds its options and condition.
class DiaryListPanel : public SchedulePanel {
 public:
  DiaryListPanel(ScheduleWindow& window, core::DiaryList list, QWidget* parent);
  void redraw(core::ScheduleChanges changes) override;
  CursorGrid* grid() const { return m_grid; }
  // Puts the focus on the new row's name cell after "추가".
  void focusName();

 protected:
  ScheduleWindow& m_w;
  core::DiaryList m_list;
  CursorGrid* m_grid = nullptr;
};

class AgreementPanel : public DiaryListPanel {
 public:
  AgreementPanel(ScheduleWindow& window, QWidget* parent);
  void redraw(core::ScheduleChanges changes) override;
  ConditionPanel* condition() const { return m_condition; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void optionChosen();

  OptionGroup* m_scope;
  OptionGroup* m_repetition;
  OptionGroup* m_kind;
  ConditionPanel* m_condition;
};

// The project memos from the chosen day on.
class MemoPanel : public SchedulePanel {
 public:
  MemoPanel(ScheduleWindow& window, QWidget* parent);
  void redraw(core::ScheduleChanges changes) override;
  CursorGrid* grid() const { return m_grid; }

 private:
  ScheduleWindow& m_w;
  CursorGrid* m_grid;
};

}  // namespace zentavo::ui
