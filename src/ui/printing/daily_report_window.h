// The daily report window `dayreports` ("인쇄하기-작업일지", held in `opdr`):
// the report kind, the four boxes of what to print, the start and end dates
// with their stepping buttons and a month calendar serving the box that had
// the focus last, the project list (work list only), the resource grid, the
// memo grid and day D's note, and the preview and print buttons, which hand
// the job to the application's print job runner. Its rules are
// core::DailyReportView; the panels redraw by its changes.
#pragma once

#include <memory>
#include <vector>

#include "core/printing/daily_report_document.h"
#include "core/shell/window_ids.h"
#include "ui/shell/window_base.h"
#include "ui/widgets/panel.h"

namespace zentavo::ui {

class WindowRegistry;
using DailyReportPanel = Panel<core::DailyReportChange>;

class DailyReportWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = core::window::opdr;

  DailyReportWindow(const WindowContext& context, const std::string& mode);
  ~DailyReportWindow() override;

  core::DailyReportDocument& document() { return *m_document; }
  core::DailyReportView& view() { return m_document->model(); }
  // Runs an operation of the document inside the error boundary; the panels
  // redraw from what the document tells.
  void run(const std::function<core::DailyReportChanges()>& operation);
  // The job in mode "preview" or "prompt", handed to the print job runner.
  void print(const char* mode);
  // The working project window's work date: the daily report's day when it
  // is shown from there.
  void followWorkDate(const std::string& ymd);

 protected:
  bool opening() override;
  void closing() override;

 private:
  // Every panel redraws what it shows of the changes.
  void apply(core::DailyReportChanges changes);

  std::unique_ptr<core::DailyReportDocument> m_document;
  core::DailyReportDocument::Subscription m_hearing;
  bool m_closedView = false;
  std::vector<DailyReportPanel*> m_panels;
};

void registerDailyReportWindow(WindowRegistry& registry);

// Opens (or brings forward) the daily report window for a caller that hands
// its work date: a daily report (kind 1) starts on that day.
void openDailyReport(WindowBase& caller, const std::string& workDate);

}  // namespace zentavo::ui
