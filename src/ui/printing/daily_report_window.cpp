/*
 * Ties the daily report document to its four panels and to the print runner. Panels send
 * operations through run(), the document performs them and tells the resulting changes, and
 * apply() passes these to every panel. Printing takes the other way out: the view builds a job,
 * which leaves for the application's runner. Once closing() has begun, run() does nothing more.
 */
#include "ui/printing/daily_report_window.h"

#include "store/date_text.h"
#include "ui/captions.h"
#include "ui/printing/daily_report_panels.h"
#include "ui/printing/print_jobs.h"
#include "ui/shell/window_registry.h"

namespace zentavo::ui {

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

}  // namespace

DailyReportWindow::DailyReportWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context, WindowDef{.name = kName, .caption = u8(caption::kDailyReports), .centred = true}, mode) {}

DailyReportWindow::~DailyReportWindow() = default;

bool DailyReportWindow::opening() {
  m_document = std::make_unique<core::DailyReportDocument>(workspace(), session());
  m_hearing = m_document->subscribe([this](core::DailyReportChanges changes) { apply(changes); });
  // The changes of the first opening are kept until the panels exist. Told now, they would find
  // m_panels empty and nothing would be drawn; notify() below delivers them.
  core::DailyReportChanges first = view().open(store::today());
  auto* kind = new ReportKindPanel(*this, this);
  auto* dates = new ReportDatesPanel(*this, this);
  auto* projects = new ReportProjectsPanel(*this, this);
  auto* rows = new ReportRowsPanel(*this, this);
  m_panels = {kind, dates, projects, rows};
  layPanels(this, {{{kind}, {dates}}, {{projects}, {rows, 1}}}, {});
  setMinimumSize(940, 560);
  m_document->notify(first);
  setFirstFocus(dates);
  return true;
}

void DailyReportWindow::closing() {
  // A box left while the window hides (its focus moving on) runs no more
  // operations on the closed tables.
  m_closedView = true;
  view().close();
}

void DailyReportWindow::followWorkDate(const std::string& ymd) {
  // Only the daily report (kind 1) follows the caller's day: a work list keeps its own dates, and
  // an invalid date changes nothing.
  if (view().options().kind != 1 || !store::isValidDate(ymd)) return;
  run([&] { return view().setStart(ymd); });
}

void openDailyReport(WindowBase& caller, const std::string& workDate) {
  if (auto* w = qobject_cast<DailyReportWindow*>(caller.registry().show(DailyReportWindow::kName)))
    w->followWorkDate(workDate);
}

void DailyReportWindow::run(const std::function<core::DailyReportChanges()>& operation) {
  if (m_closedView) return;
  guarded([&] { m_document->perform(operation); });
}

void DailyReportWindow::apply(core::DailyReportChanges changes) {
  if (!changes) return;
  // One guard for each panel, so an error in one does not stop the redraw of those after it.
  for (DailyReportPanel* p : m_panels) guarded([&] { p->redraw(changes); });
}

void DailyReportWindow::print(const char* mode) {
  core::PrintJob job;
  // A job that could not be built stops here, before the runner is touched.
  if (!guarded([&] { job = view().job(mode); })) return;
  PrintJobs::instance().run(this, session(), std::move(job));
}

void registerDailyReportWindow(WindowRegistry& registry) {
  registry.registerFactory(DailyReportWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<DailyReportWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
