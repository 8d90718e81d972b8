#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/shell/picture.h"
#include "ui/captions.h"
#include "ui/projects/project_panels.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/grid_columns.h"

namespace zentavo::ui {

using Change = core::ProjectChange;

namespace {

const QColor kCyan(128, 255, 255), kGreen(128, 255, 128);
constexpr int kFirstPlanColumn = 1;
QString q(const std::string& s) { return QString::fromStdString(s); }
double perUnit(double price, double qtty) { return qtty == 0 ? 0.0 : price / qtty; }

// A figure computed from the row: the actual use, and what remains of the plan.
struct Figure {
  const char* header;
  int picture;  // 0 quantity, 1 unit price, 2 amount
  double (*value)(const GridRow&);
  QColor colour;
};
const Figure kFigures[] = {
    {caption::kQuantity, 0, [](const GridRow& r) { return r.number("qtty"); }, kGreen},
    {caption::kUnitPrice, 1, [](const GridRow& r) { return perUnit(r.number("price"), r.number("qtty")); }, kGreen},
    {caption::kAmount, 2, [](const GridRow& r) { return r.number("price"); }, kGreen},
    {caption::kQuantity, 0, [](const GridRow& r) { return r.number("bqtty") - r.number("qtty"); }, {}},
    {caption::kUnitPrice, 1,
     [](const GridRow& r) {
       if (r.number("bqtty") == 0 || r.number("qtty") == 0) return 0.0;
       return perUnit(r.number("bprice"), r.number("bqtty")) - perUnit(r.number("price"), r.number("qtty"));
     },
     {}},
    {caption::kAmount, 2, [](const GridRow& r) { return r.number("bprice") - r.number("price"); }, {}},
};

}  // namespace

ResourcePanel::ResourcePanel(ProjectWindow& w, QWidget* parent) : ProjectPanel(w, "", "resourceGroup", parent), m_w(w) {
  core::ProjectDocument& p = w.project();
  m_title = new QLabel(this);
  m_title->setObjectName(QStringLiteral("resourceTitle"));
  m_title->setAutoFillBackground(true);
  m_title->setMargin(2);
  m_whole = new QRadioButton(QString::fromUtf8(caption::kAll), this);
  m_whole->setObjectName(QStringLiteral("scopeWhole"));
  m_byStep = new QRadioButton(QString::fromUtf8(caption::kByStep), this);
  m_byStep->setObjectName(QStringLiteral("scopeStep"));
  auto* scopes = new QButtonGroup(this);
  scopes->addButton(m_whole, 1);
  scopes->addButton(m_byStep, 2);
  connect(scopes, &QButtonGroup::idClicked, this, w.guard([&w, &p](int id) {
            w.run([&] { return p.setResourceScope(static_cast<core::ResourceScope>(id)); });
          }));
  m_stack = new QStackedWidget(this);
  m_total = makeGrid("wpjt2", "projectResources");
  m_perMajor = makeGrid("wpjt21", "majorResources");
  m_perMinor = makeGrid("wpjt22", "minorResources");
  for (CursorGrid* g : {m_total, m_perMajor, m_perMinor}) m_stack->addWidget(g);

  // The plan cells of the minor step's own rows: the grid's columns as made,
  // and the same with the plan cells editable.
  for (int c = 0; c < m_perMinor->gridModel().columnCount(); ++c) m_readOnly.push_back(m_perMinor->gridModel().gridColumn(c));
  m_editable = m_readOnly;
  const std::vector<GridColumn> plan = makeColumns(m_perMinor->cursor().dbf(), m_perMinor->fontMetrics(),
                                                   {{ColumnKind::Text, "bqtty", "", nullptr, {}, kCyan},
                                                    {ColumnKind::Text, "buprice", "", nullptr, {}, kCyan},
                                                    {ColumnKind::Text, "bprice", "", nullptr, {}, kCyan}});
  for (std::size_t i = 0; i < plan.size(); ++i) {
    GridColumn& to = m_editable[kFirstPlanColumn + i];
    const GridColumn shown = to;
    to = plan[i];
    to.header = shown.header;
    to.width = shown.width;
  }
  driveCellProtocol(w, m_perMinor, p.editProtocol(),
                    {"", std::string(core::plan_cell::kQuantity), std::string(core::plan_cell::kUnitPrice),
                     std::string(core::plan_cell::kAmount)},
                    [] {});
  connect(m_perMinor->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          w.guard([this, &w, &p](const QModelIndex& at) {
            if (at.isValid() && m_editing) w.run([&p] { return p.plan().rowBecameCurrent(); });
          }));
  // A blank resource cell of the plan opens the lookup of resource names ("owpt3").
  connect(m_perMinor, &QAbstractItemView::doubleClicked, this, w.guard([this, &w](const QModelIndex& at) {
            store::Cursor& row = m_perMinor->cursor();
            if (m_editing && at.column() == 0 && !row.eof() && row.trimmed("utility").empty()) w.openLookup("owpt3", 4);
          }));

  auto* top = new QHBoxLayout;
  top->addWidget(m_title, 1);
  top->addWidget(m_whole);
  top->addWidget(m_byStep);
  auto* layout = new QVBoxLayout(this);
  tighten(layout);
  layout->addLayout(top);
  layout->addWidget(m_stack, 1);
  auto* commands = buttonRow(
      w, this,
      {{caption::kAdd, "planAdd", [&w, &p] { w.run([&p] { return p.addPlanResource(); }); }},
       {caption::kDelete, "planDelete", [this, &w, &p] {
          if (m_editing) w.run([&p] { return p.plan().remove(); });
        }},
       {caption::kAdd, "workAddFromResource",
        [this, &w, &p] {
          store::Cursor& row = grid()->cursor();
          if (row.eof()) return;
          const std::string utility = row.trimmed("utility");
          w.run([&] { return p.work().addFromResource(utility); });
        },
        core::kAddFromResourceTooltip.data()}});
  layout->addLayout(commands);
  m_add = findChild<QWidget*>(QStringLiteral("planAdd"));
  m_delete = findChild<QWidget*>(QStringLiteral("planDelete"));
  m_addWork = findChild<QWidget*>(QStringLiteral("workAddFromResource"));
  auto* figures = new QGridLayout;
  m_figures = figureGrid(this, figures,
                        {{"resPlan", caption::kPlanAmount, "-999,999,999,999"},
                         {"resPlanPerUnit", caption::kPlanPerUnit, "-999,999,999.99"},
                         {"resActual", caption::kActualAmount, "-999,999,999,999"},
                         {"resActualPerUnit", caption::kActualPerUnit, "-999,999,999.99"},
                         {"resDifference", caption::kDifference, "-999,999,999,999"},
                         {"resDifferencePerUnit", caption::kDifferencePerUnit, "-999,999,999.99"}});
  layout->addLayout(figures);
}

CursorGrid* ResourcePanel::makeGrid(const char* alias, const char* objectName) {
  CursorGrid* grid = listGrid(m_w, alias, QString::fromUtf8(objectName), QString::fromUtf8(caption::kResources),
                              {{ColumnKind::Code, "utility", caption::kResourceName, "자원자원자원"},
                               {ColumnKind::Code, "bqtty", caption::kQuantity, "0,000,000.000", {}, kCyan},
                               {ColumnKind::Code, "buprice", caption::kUnitPrice, "000,000,000.00", {}, kCyan},
                               {ColumnKind::Code, "bprice", caption::kAmount, "000,000,000,000", {}, kCyan}},
                              m_stack);
  std::vector<GridColumn> columns;
  for (int c = 0; c < grid->gridModel().columnCount(); ++c) columns.push_back(grid->gridModel().gridColumn(c));
  const core::DisplayFormats& f = m_w.session().pdata;
  const std::string pictures[] = {"@Z " + f.quantity.value_or("9,999,999.999"), "@Z " + f.unitPrice.value_or("999,999,999.99"),
                                  "@Z " + f.amount.value_or("999,999,999,999")};
  const int width = grid->fontMetrics().horizontalAdvance(QStringLiteral("000,000,000,000")) + 12;
  for (const Figure& fig : kFigures) {
    GridColumn c = GridColumn::computed(QString::fromUtf8(fig.header), [picture = pictures[fig.picture], value = fig.value](
                                                                            const GridRow& row) {
      return q(core::formatPicture(value(row), picture));
    });
    c.headerBackground = fig.colour;
    c.width = width;
    columns.push_back(c);
  }
  grid->setColumns(columns);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return grid;
}

CursorGrid* ResourcePanel::grid() const {
  switch (m_w.project().resourceLevel()) {
    case core::ResourceLevel::Project: return m_total;
    case core::ResourceLevel::Major: return m_perMajor;
    case core::ResourceLevel::Minor: return m_perMinor;
  }
  return m_total;
}

void ResourcePanel::setPlanEditing(bool editing) {
  if (editing == m_editing) return;
  m_editing = editing;
  m_perMinor->setColumns(editing ? m_editable : m_readOnly);
  m_perMinor->setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                            QAbstractItemView::AnyKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
}

void ResourcePanel::redraw(core::ProjectChanges changes) {
  core::ProjectDocument& p = m_w.project();
  if (changes.has(Change::Scopes)) {
    m_byStep->setText(q(p.resourceScopeCaption()));
    (p.resourceScope() == core::ResourceScope::Whole ? m_whole : m_byStep)->setChecked(true);
  }
  if (changes.has(Change::ResourceGrid)) {
    setPlanEditing(p.hasProject() && p.resourcePlanEditable());
    grid()->refresh();
    m_stack->setCurrentWidget(grid());
    const core::ProjectTab& tab = p.tabs()[static_cast<std::size_t>(p.shownTab())];
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::Window, QColor(tab.background.r, tab.background.g, tab.background.b));
    palette.setColor(QPalette::WindowText, QColor(tab.text.r, tab.text.g, tab.text.b));
    m_title->setPalette(palette);
    m_title->setText(q(p.resourceTitle()));
    m_add->setVisible(m_editing);
    m_delete->setVisible(m_editing);
    const bool stepTab = p.hasProject() && !p.overview();
    m_addWork->setVisible(stepTab);
    store::Cursor& row = grid()->cursor();
    if (stepTab && !row.eof())
      m_addWork->setToolTip(q(core::DailyWorkModel::addFromResourceTooltip(row.trimmed("utility"))));
  }
  if (changes.has(Change::ResourceSummary)) {
    const core::ResourceSummary r = p.resourceSummary();
    showFigures(m_figures, {r.planAmount, r.planPerUnit, r.actualAmount, r.actualPerUnit, r.difference, r.differencePerUnit});
  }
}

void ResourcePanel::focusResource() {
  m_perMinor->setFocus();
  m_perMinor->syncToCursor();
  const QModelIndex at = m_perMinor->gridModel().index(m_perMinor->currentIndex().row(), 0);
  if (at.isValid()) m_perMinor->setCurrentIndex(at);
}

}  // namespace zentavo::ui
