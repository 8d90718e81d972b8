#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/shell/picture.h"
#include "ui/captions.h"
#include "ui/printing/daily_report_window.h"
#include "ui/printing/project_print_panel.h"
#include "ui/projects/colour_tab_bar.h"
#include "ui/projects/project_panels.h"
#include "ui/projects/schedule_chart.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/grid_columns.h"

namespace zentavo::ui {

using Change = core::ProjectChange;
namespace cell = core::project_cell;

namespace {

const QColor kYellow(255, 255, 128), kCyan(128, 255, 255), kGreen(128, 255, 128);
constexpr int kPlanColumn = 2;
QString q(const std::string& s) { return QString::fromStdString(s); }
QColor colour(const core::Rgb& c) { return QColor(c.r, c.g, c.b); }

core::Period periodOf(const GridRow& row, const char* start, const char* end) {
  return {core::normalDate(row.text(start)), core::normalDate(row.text(end))};
}

GridColumn coloured(GridColumn c, const QColor& header, int width = 0) {
  c.headerBackground = header;
  c.width = width;
  return c;
}

}  // namespace

std::vector<QLineEdit*> figureGrid(QWidget* parent, QGridLayout* into, std::initializer_list<FigureDef> boxes) {
  std::vector<QLineEdit*> made;
  for (const FigureDef& d : boxes) {
    const int at = static_cast<int>(made.size());
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromUtf8(d.objectName));
    box->setAccessibleName(QString::fromUtf8(d.caption));
    box->setToolTip(QString::fromUtf8(d.caption));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::ClickFocus);
    box->setAlignment(Qt::AlignRight);
    // Wide enough for the longest text, with the frame's margins.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString::fromUtf8(d.sample)) + 16);
    into->addWidget(box, at / 3, at % 3);
    made.push_back(box);
  }
  return made;
}

void showFigures(const std::vector<QLineEdit*>& boxes, std::initializer_list<std::string> values) {
  std::size_t i = 0;
  for (const std::string& v : values)
    if (i < boxes.size()) boxes[i++]->setText(q(v));
}

void tighten(QLayout* layout) {
  layout->setContentsMargins(4, 2, 4, 4);
  layout->setSpacing(3);
}

void colourGridLines(CursorGrid* grid, const core::ProjectTab& tab) {
  const QString sheet = QStringLiteral("QTableView { gridline-color: %1; }").arg(colour(tab.background).name());
  if (grid->styleSheet() != sheet) grid->setStyleSheet(sheet);
}

StepPanel::StepPanel(ProjectWindow& w, QWidget* parent) : ProjectPanel(w, "", "stepGroup", parent), m_w(w) {
  m_tabs = new ColourTabBar(this);
  connect(m_tabs, &QTabBar::currentChanged, this, w.guard([this, &w](int index) {
            w.run([&] { return w.project().showTab(index); });
            m_tabs->setShown(w.project().shownTab());
            grid()->setFocus();
          }));
  m_title = new QLabel(this);
  m_title->setObjectName(QStringLiteral("stepTitle"));
  m_title->setAutoFillBackground(true);
  m_title->setMargin(2);
  m_stack = new QStackedWidget(this);
  m_majors = makeGrid("wpjt11", "majors", "order1", "process1");
  m_minors = makeGrid("wpjt12", "minors", "order2", "process2");
  m_stack->addWidget(m_majors);
  m_stack->addWidget(m_minors);
  auto* figures = new QGridLayout;
  m_figures = figureGrid(this, figures,
                        {{"stepPlan", caption::kPlanPeriod, "0000.00.00~0000.00.00"},
                         {"stepActual", caption::kActualPeriod, "0000.00.00~0000.00.00"},
                         {"stepDays", caption::kDayDifference, "-0000"},
                         {"stepPlanAmount", caption::kPlanAmount, "9,999,999,999,999"},
                         {"stepActualAmount", caption::kActualAmount, "9,999,999,999,999"},
                         {"stepDifference", caption::kDifference, "-9,999,999,999,999"}});
  auto* layout = new QVBoxLayout(this);
  tighten(layout);
  layout->addWidget(m_tabs);
  layout->addWidget(m_title);
  layout->addWidget(m_stack, 1);
  layout->addLayout(figures);
  core::ProjectDocument& p = w.project();
  auto add = [this, &w, &p](core::StepPlace place) {
    return [this, &w, &p, place] {
      leaveCell();
      w.run([&p, place] { return p.addStep(place); });
    };
  };
  layout->addLayout(buttonRow(w, this,
                              {{caption::kAdd, "stepAdd", add(core::StepPlace::After)},
                               {caption::kInsert, "stepInsert", add(core::StepPlace::Before)},
                               {caption::kDelete, "stepDelete", [this, &w, &p] {
                                  w.run([&p] { return p.deleteStep(); });
                                  grid()->setFocus();
                                }}}));
}

CursorGrid* StepPanel::grid() const { return m_w.project().overview() ? m_majors : m_minors; }

CursorGrid* StepPanel::makeGrid(const char* alias, const char* objectName, const char* numberField, const char* nameField) {
  const bool major = std::string(nameField) == "process1";
  CursorGrid* grid = listGrid(m_w, alias, QString::fromUtf8(objectName), QString::fromUtf8(caption::kSteps),
                              {{ColumnKind::Text, numberField, "Ss", "00", {}, kYellow},
                               {ColumnKind::Text, nameField, major ? caption::kMajorStep : caption::kMinorStep,
                                "대일정대일정"}},
                              m_stack);
  std::vector<GridColumn> columns;
  for (int c = 0; c < grid->gridModel().columnCount(); ++c) columns.push_back(grid->gridModel().gridColumn(c));
  const std::string picture = "@Z " + m_w.session().pdata.amount.value_or("999,999,999,999");
  auto amount = [picture](double v) { return q(core::formatPicture(v, picture)); };
  auto computed = [](const char* header, std::function<QString(const GridRow&)> text) {
    return GridColumn::computed(QString::fromUtf8(header), std::move(text));
  };
  const int periodWidth = grid->fontMetrics().horizontalAdvance(QStringLiteral("0000.00.00~0000.00.00")) + 16;
  const int amountWidth = grid->fontMetrics().horizontalAdvance(QStringLiteral("999,999,999,999")) + 16;
  columns.push_back(coloured(computed(caption::kPlan, [](const GridRow& r) {
    return q(core::periodText(periodOf(r, "bymd1", "bymd2")));
  }), kCyan, periodWidth));
  columns.push_back(coloured(computed(caption::kActual, [](const GridRow& r) {
    return q(core::periodText(periodOf(r, "ymd1", "ymd2")));
  }), kGreen, periodWidth));
  columns.push_back(computed(caption::kRemark, [](const GridRow& r) {
    return q(core::formatPicture(core::dayDifference(periodOf(r, "bymd1", "bymd2"), periodOf(r, "ymd1", "ymd2")), "@Z 9999"));
  }));
  columns.push_back(coloured(computed(caption::kPlan, [amount](const GridRow& r) { return amount(r.number("bprice")); }), kCyan, amountWidth));
  columns.push_back(coloured(computed(caption::kUsed, [amount](const GridRow& r) { return amount(r.number("price")); }), kGreen, amountWidth));
  columns.push_back(computed(caption::kRemark, [amount](const GridRow& r) { return amount(r.number("bprice") - r.number("price")); }));
  grid->setColumns(columns);

  core::ProjectDocument& p = m_w.project();
  driveCellProtocol(m_w, grid, p.editProtocol(), {std::string(cell::kStepNumber), std::string(cell::kStepName)}, [] {});
  connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, m_w.guard([this, &p](const QModelIndex& at) {
            if (at.isValid()) m_w.run([&p] { return p.stepRowChanged(); });
          }));
  auto planOrLookup = [this, grid, &p](const QModelIndex& at) {
    if (at.column() == kPlanColumn) m_w.openPlanEditor(QCursor::pos());
    if (at.column() == 1)
      m_w.openLookup("owpt2", 3, grid->cursor().eof() ? std::string() : grid->cursor().trimmed(p.overview() ? "process1" : "process2"));
  };
  connect(grid, &QAbstractItemView::doubleClicked, this, m_w.guard(planOrLookup));
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid, &QWidget::customContextMenuRequested, this, m_w.guard([grid, planOrLookup](const QPoint& at) {
            const QModelIndex index = grid->indexAt(at);
            if (!index.isValid()) return;
            grid->setCurrentIndex(index);
            planOrLookup(index);
          }));
  connect(grid, &QAbstractItemView::clicked, this, m_w.guard([this, grid](const QModelIndex& at) {
            if (at.column() == kPlanColumn && !grid->cursor().eof() && core::normalDate(grid->cursor().text("bymd1")).empty())
              m_w.openPlanEditor(QCursor::pos());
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
    const QSignalBlocker block(m_tabs);
    m_tabs->setTabs(tabs);
  }
  if (changes.has(Change::Tabs) || changes.has(Change::TabShown)) {
    const QSignalBlocker block(m_tabs);
    m_tabs->setCurrentIndex(p.shownTab());
    m_tabs->setShown(p.shownTab());
    const core::ProjectTab& tab = p.tabs()[static_cast<std::size_t>(p.shownTab())];
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::Window, colour(tab.background));
    palette.setColor(QPalette::WindowText, colour(tab.text));
    m_title->setPalette(palette);
    m_title->setText(q(tab.caption));
    colourGridLines(grid(), tab);
  }
  // Listed before it is shown: a grid shown lays out its scroll bar from its listing.
  if (changes.has(Change::StepGrid)) grid()->refresh();
  if (changes.has(Change::Layout)) m_stack->setCurrentWidget(grid());
  if (changes.has(Change::StepSummary)) {
    const core::StepSummary s = p.stepSummary();
    showFigures(m_figures, {s.plan, s.actual, s.days, s.planAmount, s.actualAmount, s.difference});
  }
}

void StepPanel::leaveCell() {
  CursorGrid* g = grid();
  const int column = g->currentIndex().column();
  core::EditProtocol& protocol = m_w.project().editProtocol();
  if (!protocol.typed() || (column != 0 && column != 1)) return;
  const std::string c(column == 0 ? cell::kStepNumber : cell::kStepName);
  m_w.run([&] {
    protocol.lostFocus(c);
    return core::ProjectChanges{};
  });
}

void StepPanel::focusName() {
  CursorGrid* g = grid();
  g->setFocus();
  g->syncToCursor();
  const QModelIndex at = g->gridModel().index(g->currentIndex().row(), 1);
  if (!at.isValid()) return;
  g->setCurrentIndex(at);
  g->edit(at);
}

ChartPanel::ChartPanel(ProjectWindow& w, QWidget* parent) : ProjectPanel(w, caption::kChart, "chartGroup", parent), m_w(w) {
  m_chart = new ScheduleChart(this);
  connect(m_chart, &ScheduleChart::workDateChosen, this, w.guard([&w](const QString& ymd) {
            w.run([&] { return w.project().setWorkDate(ymd.toStdString()); });
          }));
  auto* layout = new QHBoxLayout(this);
  tighten(layout);
  layout->addWidget(m_chart, 1);
  core::ProjectDocument& p = w.project();
  auto* buttons = buttonRow(w, this,
                            {{caption::kRecalculate, "recalculate", [&w, &p] { w.run([&p] { return p.recalculateAsked(); }); }},
                             {caption::kRebuild, "rebuild", [&w, &p] { w.run([&p] { return p.rebuildAsked(); }); }},
                             {caption::kDailyReportButton, "dailyReport", [&w, &p] { openDailyReport(w, p.workDateText()); },
                              caption::kDailyReportTip}});
  // The two commands one above the other, at the chart's right.
  auto* column = new QVBoxLayout;
  while (buttons->count() > 0) {
    QLayoutItem* item = buttons->takeAt(0);
    if (item->widget()) column->addWidget(item->widget());
    delete item;
  }
  // The project print: preview and print of the selected project, its content choice.
  column->addWidget(new ProjectPrintPanel(
      w, [&p]() -> store::RecNo { return p.hasProject() && !p.projects().eof() ? p.projects().recno() : 0; }, this));
  column->addStretch(1);
  delete buttons;
  layout->addLayout(column);
}

void ChartPanel::redraw(core::ProjectChanges changes) {
  core::ProjectDocument& p = m_w.project();
  if (changes.has(Change::WorkDate)) m_chart->setWorkDate(p.workDateText());
  if (!changes.has(Change::Chart)) return;
  if (!p.hasProject()) {
    m_chart->clearProject();
    return;
  }
  core::ChartProject c = p.chart();
  m_chart->showProject(c.plan, c.actual, std::move(c.steps));
}

}  // namespace zentavo::ui
