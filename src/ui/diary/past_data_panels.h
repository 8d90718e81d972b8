// The panels of the past-data search: the calendar with the search boxes, and
// the rows found with "<<". Each redraws what the search's changes name.
#pragma once

#include "core/diary/past_data_search.h"
#include "ui/widgets/panel.h"

class QLineEdit;
class QPushButton;

namespace zentavo::ui {

class CursorGrid;
class DateBox;
class MonthCalendar;
class OptionGroup;
class PastDataWindow;
using PastDataPanel = Panel<core::PastDataChange>;

// The calendar, the search choice, the five boxes, the compose buttons and
// the filter box.
class PastSearchPanel : public PastDataPanel {
 public:
  PastSearchPanel(PastDataWindow& w, bool agreement, QWidget* parent);
  core::PastDataBoxes boxes() const;
  void redraw(core::PastDataChanges changes) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* box(QLineEdit* made, const char* objectName, const char* text, core::PastDataSearchChoice choice);
  // The date choice relabels the compose buttons ">=" and "<=".
  void choiceChanged();

  PastDataWindow& m_w;
  MonthCalendar* m_calendar = nullptr;
  OptionGroup* m_choice = nullptr;
  QLineEdit *m_contactName = nullptr, *m_name = nullptr, *m_note = nullptr, *m_monthDay = nullptr;
  DateBox* m_date = nullptr;
  QPushButton *m_and = nullptr, *m_or = nullptr;
  QLineEdit* m_filter = nullptr;
};

// The rows found and "<<".
class PastListPanel : public PastDataPanel {
 public:
  PastListPanel(PastDataWindow& w, bool agreement, QWidget* parent);
  CursorGrid* grid() const { return m_grid; }
  void redraw(core::PastDataChanges changes) override;

 private:
  PastDataWindow& m_w;
  CursorGrid* m_grid = nullptr;
};

}  // namespace zentavo::ui
