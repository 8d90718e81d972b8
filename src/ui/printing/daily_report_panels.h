// The panels of the daily report window: the report kind with its four boxes
// and print buttons, the dates with their month calendar, the project list of
// the work list, and the resource grid, memo grid and day's note. Each redraws
// from the changes the report document tells.
#pragma once

#include <string>

#include "core/printing/daily_report.h"
#include "ui/widgets/panel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zentavo::ui {

class CursorGrid;
class DailyReportWindow;
class GrowTextEdit;
class MonthCalendar;
using DailyReportPanel = Panel<core::DailyReportChange>;

class ReportKindPanel : public DailyReportPanel {
 public:
  ReportKindPanel(DailyReportWindow& w, QWidget* parent);
  void redraw(core::DailyReportChanges changes) override;

 private:
  core::DailyReportOptions chosen() const;

  DailyReportWindow& m_w;
  QComboBox* m_kind = nullptr;
  QCheckBox* m_boxes[4] = {};
};

class ReportDatesPanel : public DailyReportPanel {
 public:
  ReportDatesPanel(DailyReportWindow& w, QWidget* parent);
  void redraw(core::DailyReportChanges changes) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* dateBox(const char* name, const char* caption);
  QPushButton* stepButton(const char* name, const char* caption, bool end, int days);
  // A day typed into the start or end box, or clicked in the calendar.
  void setDay(bool end, const std::string& ymd);

  DailyReportWindow& m_w;
  QLineEdit* m_start = nullptr;
  QLineEdit* m_end = nullptr;
  QPushButton* m_endBack = nullptr;
  QPushButton* m_endForward = nullptr;
  QLabel* m_mark = nullptr;
  MonthCalendar* m_calendar = nullptr;
  bool m_servesEnd = false;  // the calendar serves the end box (focused last)
};

class ReportProjectsPanel : public DailyReportPanel {
 public:
  ReportProjectsPanel(DailyReportWindow& w, QWidget* parent);
  void redraw(core::DailyReportChanges changes) override;

 private:
  DailyReportWindow& m_w;
  CursorGrid* m_list = nullptr;
};

class ReportRowsPanel : public DailyReportPanel {
 public:
  ReportRowsPanel(DailyReportWindow& w, QWidget* parent);
  void redraw(core::DailyReportChanges changes) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  DailyReportWindow& m_w;
  CursorGrid* m_work = nullptr;
  CursorGrid* m_memos = nullptr;
  GrowTextEdit* m_note = nullptr;
  std::string m_shownNote;
};

}  // namespace zentavo::ui
