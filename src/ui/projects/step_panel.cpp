/*
 * Shows the steps of a project under a strip of tabs, and below them the chart with its commands.
 * The overview tab lists the major steps and the other tabs the minor steps, each in its own grid,
 * and grid() picks between them by asking the document. User actions run as document operations,
 * and redraw() then renews just the parts named in the changes. The chart panel works the same
 * way: a day chosen on the slider goes to the document and comes back as a work date change.
 */
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/captions.h"
#include "ui/printing/daily_report_window.h"
#include "ui/printing/project_print_panel.h"
#include "ui/projects/project_panels.h"
#include "ui/projects/schedule_chart.h"
#include "ui/widgets/colour_tab_bar.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/figure_boxes.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/title_strip.h"

namespace zentavo::ui {

using Change = core::ProjectChange;
namespace cell = core::project_cell;

namespace {

const QColor kYellow(255, 255, 128), kCyan(128, 255, 255), kGreen(128, 255, 128);
// The index of the plan period in makeGrid()'s column list, after the number (0) and the name (1).
// It must move with that column, or the period editor opens from the wrong cell.
constexpr int kPlanColumn = 2;
constexpr const char* kPeriodSample = "0000.00.00~0000.00.00";
constexpr const char* kAmountSample = "999,999,999,999";

// The cells of the step grid's number and name columns.
std::vector<std::string> stepCells() { return {std::string(cell::kStepNumber), std::string(cell::kStepName)}; }

// Both ends pass through normalDate(), so the document receives periods in one date form.
core::Period periodOf(const GridRow& row, const char* start, const char* end) {
  return {core::normalDate(row.text(start)), core::normalDate(row.text(end))};
}

}  // namespace

// Stands outside the unnamed namespace because the resource panel colours its title with it too.
QColor colour(const core::Rgb& c) { return QColor(c.r, c.g, c.b); }

StepPanel::StepPanel(ProjectWindow& w, QWidget* parent) : ProjectPanel(w, "", "stepGroup", parent), m_w(w) {
  m_tabs = new ColourTabBar(this);
  m_tabs->setObjectName(QStringLiteral("tabs"));
  m_tabs->setAccessibleName(u(caption::kStepTabs));
  connect(m_tabs, &QTabBar::currentChanged, this, w.guard([this, &w](int index) {
    // The strip has already moved its mark when this runs. The mark is therefore set again from
    // the document, which has the last word on the tab shown, and the focus goes to the grid that
    // belongs to that tab.
    w.run([&] { return w.project().showTab(index); });
    m_tabs->setShown(w.project().shownTab());
    grid()->setFocus();
  }));
  m_title = titleStrip(this, "stepTitle");
  m_stack = new QStackedWidget(this);
  // Both grids are made once and stay in the stack; changing tabs swaps them and does not build
  // them again.
  m_majors = makeGrid("wpjt11", "majors", "order1", "process1");
  m_minors = makeGrid("wpjt12", "minors", "order2", "process2");
  for (CursorGrid* g : {m_majors, m_minors}) m_stack->addWidget(g);
  // redraw() passes its six values in this same order.
  QGridLayout* figures = figureGrid(this,
                                    {{"stepPlan", caption::kPlanPeriod, kPeriodSample},
                                     {"stepActual", caption::kActualPeriod, kPeriodSample},
                                     {"stepDays", caption::kDayDifference, "-0000"},
                                     {"stepPlanAmount", caption::kPlanAmount, "9,999,999,999,999"},
                                     {"stepActualAmount", caption::kActualAmount, "9,999,999,999,999"},
                                     {"stepDifference", caption::kDifference, "-9,999,999,999,999"}},
                                    m_figures);
  core::ProjectDocument& p = w.project();
  // Makes the action for both buttons that add a step; the place, after or before the current row,
  // is captured by value because the button keeps the action.
  auto add = [this, &w, &p](core::StepPlace place) {
    return [this, &w, &p, place] {
      // Finishes the cell being typed in first, while the current row is still the one it belongs
      // to; addStep() may change the rows.
      leaveCell();
      w.run([&p, place] { return p.addStep(place); });
    };
  };
  layParts(this, {m_tabs,
                  m_title,
                  {m_stack, 1},
                  figures,
                  buttonRow(w, this,
                            {{caption::kAdd, "stepAdd", add(core::StepPlace::After)},
                             {caption::kInsert, "stepInsert", add(core::StepPlace::Before)},
                             {caption::kDelete, "stepDelete", [this, &w, &p] {
                                w.run([&p] { return p.deleteStep(); });
                                // The click gave the focus to the button, so it is handed back to
                                // the grid for work with the keyboard.
                                grid()->setFocus();
                              }}})});
}

CursorGrid* StepPanel::grid() const { return m_w.project().overview() ? m_majors : m_minors; }

// Builds the grid of major or minor steps. The two differ in their number and name fields and in
// the caption of the name; the remaining columns are computed alike.
CursorGrid* StepPanel::makeGrid(const char* alias, const char* objectName, const char* numberField,
                                const char* nameField) {
  core::ProjectDocument& p = m_w.project();
  // Each column shows one of the row's figures, worked out by the document.
  auto figure = [&p](core::StepFigure which) {
    // Every figure gets the same four inputs, the plan period, the actual period and the two
    // amounts, and "which" selects the result. The day difference, for example, needs both
    // periods, while the plan amount needs one number.
    return [&p, which](const GridRow& r) {
      return q(p.stepFigure(which, periodOf(r, "bymd1", "bymd2"), periodOf(r, "ymd1", "ymd2"), r.number("bprice"),
                            r.number("price")));
    };
  };
  using S = core::StepFigure;
  const ColumnKind computed = ColumnKind::Computed;
  // Compared as a string, because == on two char pointers would compare addresses.
  const bool major = std::string(nameField) == "process1";
  CursorGrid* grid =
      listGrid(m_w, alias, u(objectName), u(caption::kSteps),
               {{ColumnKind::Text, numberField, "Ss", "00", {}, kYellow},
                {ColumnKind::Text, nameField, major ? caption::kMajorStep : caption::kMinorStep, "대일정대일정"},
                {computed, "", caption::kPlan, kPeriodSample, {}, kCyan, false, figure(S::Plan)},
                {computed, "", caption::kActual, kPeriodSample, {}, kGreen, false, figure(S::Actual)},
                {computed, "", caption::kRemark, "-0000", {}, {}, false, figure(S::Days)},
                {computed, "", caption::kPlan, kAmountSample, {}, kCyan, false, figure(S::PlanAmount)},
                {computed, "", caption::kUsed, kAmountSample, {}, kGreen, false, figure(S::ActualAmount)},
                {computed, "", caption::kRemark, kAmountSample, {}, {}, false, figure(S::Difference)}},
               m_stack);

  driveCellProtocol(m_w, grid, p.editProtocol(), stepCells(), [] {});
  // Tells the document that the current row is another one, so that what depends on the step can
  // follow.
  onRowChanged(m_w, grid, m_w.command([&p] { return p.stepRowChanged(); }));
  // The plan cell opens the plan period editor, the name cell the lookup of step names.
  onCellChosen(m_w, grid, [this](const QModelIndex& at) {
    // openPlanEditor() expects a global position, which is what QCursor::pos() gives.
    if (at.column() == kPlanColumn) m_w.openPlanEditor(QCursor::pos());
    if (at.column() == 1) m_w.openLookup("owpt2");
  });
  // A click on a plan cell that has no plan yet opens the editor at once.
  connect(grid, &QAbstractItemView::clicked, this, m_w.guard([this, &p](const QModelIndex& at) {
    // Column 2 alone reacts, and only while the step has no plan; a plan already entered is opened
    // by choosing the cell, as above.
    if (at.column() == kPlanColumn && p.stepWithoutPlan()) m_w.openPlanEditor(QCursor::pos());
  }));
  return grid;
}

void StepPanel::redraw(core::ProjectChanges changes) {
  core::ProjectDocument& p = m_w.project();
  // The strip is laid out again only when its tabs change; a tab shown only moves the mark.
  if (changes.has(Change::Tabs)) {
    std::vector<ColourTabBar::Tab> tabs;
    for (const core::ProjectTab& t : p.tabs())
      tabs.push_back({q(t.caption), q(t.tooltip), colour(t.background), colour(t.text)});
    // Filling the strip can change its current tab. Unblocked, that signal would run showTab() in
    // the middle of a redraw and change the document.
    const QSignalBlocker block(m_tabs);
    m_tabs->setTabs(tabs);
  }
  // New tabs need the mark and the title as well, so both changes lead here.
  if (changes.has(Change::Tabs) || changes.has(Change::TabShown)) {
    const QSignalBlocker block(m_tabs);
    m_tabs->setShown(p.shownTab());
    // The index is used as it comes, so the document must keep shownTab() within tabs().
    const core::ProjectTab& tab = p.tabs()[static_cast<std::size_t>(p.shownTab())];
    showStrip(m_title, colour(tab.background), colour(tab.text), q(tab.caption));
    setGridLineColour(grid(), colour(tab.background));
  }
  // Listed before it is shown: a grid shown lays out its scroll bar from its listing.
  if (changes.has(Change::StepGrid)) grid()->refresh();
  // Turns the stack to the grid of the current tab; a change of rows alone leaves it as it is.
  if (changes.has(Change::Layout)) m_stack->setCurrentWidget(grid());
  if (changes.has(Change::StepSummary)) {
    const core::StepSummary s = p.stepSummary();
    showFigures(m_figures, {s.plan, s.actual, s.days, s.planAmount, s.actualAmount, s.difference});
  }
}

// Completes the current cell through the edit protocol, inside run() so that an error there meets
// the same boundary as any operation. It returns an empty set because this step reports no changes
// of its own.
void StepPanel::leaveCell() {
  m_w.run([this] {
    finishCell(grid(), m_w.project().editProtocol(), stepCells());
    return core::ProjectChanges{};
  });
}

// Column 1 is the step's name, in whichever of the two grids is current.
void StepPanel::focusName() { focusCell(grid(), 1, true); }

ChartPanel::ChartPanel(ProjectWindow& w, QWidget* parent)
    : ProjectPanel(w, caption::kChart, "chartGroup", parent), m_w(w) {
  m_chart = new ScheduleChart(this);
  // The chosen day is written to the document and not passed to other panels from here. When it
  // returns through redraw(), setWorkDate() moves the slider without choosing a day, so the round
  // ends there.
  connect(m_chart, &ScheduleChart::workDateChosen, this,
          w.guard([&w](const QString& ymd) { w.run([&] { return w.project().setWorkDate(ymd.toStdString()); }); }));
  core::ProjectDocument& p = w.project();
  // The commands one above the other at the chart's right, then the project
  // print: preview and print of the selected project, its content choice.
  QVBoxLayout* column =
      buttonColumn(w, this,
                   {{caption::kRecalculate, "recalculate", w.command([&p] { return p.recalculateAsked(); })},
                    {caption::kRebuild, "rebuild", w.command([&p] { return p.rebuildAsked(); })},
                    {caption::kDailyReportButton, "dailyReport", [&w, &p] { openDailyReport(w, p.workDateText()); },
                     caption::kDailyReportTip}});
  // Asked at the time of use, so it follows the selected project. hasProject() is tested before
  // the record position is read, and 0 stands for no project or a position past the last record.
  auto project = [&p]() -> store::RecNo { return p.hasProject() && !p.projects().eof() ? p.projects().recno() : 0; };
  // Goes in before the column's last item: with four items the index is 3, and the former last
  // item stays at the end.
  column->insertWidget(column->count() - 1, new ProjectPrintPanel(w, project, this));
  layParts(this, {{m_chart, 1}, column}, Qt::Horizontal);
}

void ChartPanel::redraw(core::ProjectChanges changes) {
  core::ProjectDocument& p = m_w.project();
  // The date comes before the chart: if both changed, the layout that showProject() starts already
  // uses the new day.
  if (changes.has(Change::WorkDate)) m_chart->setWorkDate(p.workDateText());
  if (!changes.has(Change::Chart)) return;
  // Without a project the document's chart is empty: no window and no bar.
  core::ChartProject c = p.chart();
  // The steps can be moved out because c is a local that is not read again.
  m_chart->showProject(c.plan, c.actual, std::move(c.steps));
}

}  // namespace zentavo::ui
