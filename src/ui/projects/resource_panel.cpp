/*
 * Shows a project's resources in three stacked grids, for the whole project, a major step or a
 * minor step; the document's resource level picks the one in view. Clicks, typed plan cells and
 * the buttons become document operations, and their results are not drawn on the spot: the window
 * hands the emitted changes to redraw(), which reads the scope, rows, title, buttons and figures
 * from the document again. Plan cells can be edited in the minor step's grid alone, and there only
 * while the document allows it.
 */
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>

#include "ui/captions.h"
#include "ui/projects/project_panels.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/figure_boxes.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/title_strip.h"

namespace zentavo::ui {

using Change = core::ProjectChange;

namespace {

// Cyan marks the plan columns and green the actual use; the columns of what is left keep the
// default colour.
const QColor kCyan(128, 255, 255), kGreen(128, 255, 128);
// The plan columns: the quantity, the unit price and the amount.
constexpr int kFirstPlanColumn = 1, kPlanColumns = 3;

QRadioButton* radio(QWidget* parent, const char* caption, const char* objectName) {
  auto* b = new QRadioButton(u(caption), parent);
  b->setObjectName(u(objectName));
  return b;
}

}  // namespace

ResourcePanel::ResourcePanel(ProjectWindow& w, QWidget* parent) : ProjectPanel(w, "", "resourceGroup", parent), m_w(w) {
  core::ProjectDocument& p = w.project();
  m_title = titleStrip(this, "resourceTitle");
  m_whole = radio(this, caption::kAll, "scopeWhole");
  m_byStep = radio(this, caption::kByStep, "scopeStep");
  // Each button's id is its ResourceScope value, so the handler can cast the id straight back.
  // idClicked answers to clicks and not to setChecked(), so redraw() can set the mark without
  // running the operation again.
  auto* scopes = new QButtonGroup(this);
  scopes->addButton(m_whole, static_cast<int>(core::ResourceScope::Whole));
  scopes->addButton(m_byStep, static_cast<int>(core::ResourceScope::Step));
  connect(scopes, &QButtonGroup::idClicked, this, w.guard([&w, &p](int id) {
    w.run([&] { return p.setResourceScope(static_cast<core::ResourceScope>(id)); });
  }));
  // The stack has to exist before the grids, because makeGrid() hands it to listGrid().
  m_stack = new QStackedWidget(this);
  m_total = makeGrid("wpjt2", "projectResources");
  m_perMajor = makeGrid("wpjt21", "majorResources");
  m_perMinor = makeGrid("wpjt22", "minorResources");
  for (CursorGrid* g : {m_total, m_perMajor, m_perMinor}) m_stack->addWidget(g);

  // The plan cells of the minor step's own rows are typed in while the plan is
  // editable; the cell protocol runs their handling.
  driveCellProtocol(w, m_perMinor, p.editProtocol(),
                    {"", std::string(core::plan_cell::kQuantity), std::string(core::plan_cell::kUnitPrice),
                     std::string(core::plan_cell::kAmount)},
                    [] {});
  // The document follows the current row here because the plan operations, such as deleting a plan
  // resource, take no row argument.
  onRowChanged(w, m_perMinor, w.command([&p] { return p.planRowChanged(); }));
  // A blank resource cell of the plan opens the lookup of resource names ("owpt3").
  connect(m_perMinor, &QAbstractItemView::doubleClicked, this, w.guard([&w, &p](const QModelIndex& at) {
    // Column 0 is the resource name. A double click on columns 1 to 3 is left to the grid's own
    // edit triggers.
    if (at.column() == 0 && p.planRowWithoutResource()) w.openLookup("owpt3");
  }));
  // The order of these six boxes must match the list of values in redraw(), since showFigures()
  // gets the values without their names.
  QGridLayout* figures = figureGrid(this,
                                    {{"resPlan", caption::kPlanAmount, "-999,999,999,999"},
                                     {"resPlanPerUnit", caption::kPlanPerUnit, "-999,999,999.99"},
                                     {"resActual", caption::kActualAmount, "-999,999,999,999"},
                                     {"resActualPerUnit", caption::kActualPerUnit, "-999,999,999.99"},
                                     {"resDifference", caption::kDifference, "-999,999,999,999"},
                                     {"resDifferencePerUnit", caption::kDifferencePerUnit, "-999,999,999.99"}},
                                    m_figures);
  // The row of buttons also fills m_add, m_delete and m_addWork, which redraw() needs to show or
  // hide them.
  layParts(this,
           {partRow({{m_title, 1}, m_whole, m_byStep}),
            {m_stack, 1},
            buttonRow(w, this,
                      {{caption::kAdd, "planAdd", w.command([&p] { return p.addPlanResource(); }), nullptr, &m_add},
                       {caption::kDelete, "planDelete", w.command([&p] { return p.removePlanResource(); }), nullptr,
                        &m_delete},
                       {caption::kAdd, "workAddFromResource", w.command([&p] { return p.addWorkFromResource(); }),
                        core::kAddFromResourceTooltip.data(), &m_addWork}}),
            figures});
}

// Builds one of the three grids, all with the same ten columns: 0 the resource, 1 to 3 the plan, 4
// to 6 the use, 7 to 9 what is left. kFirstPlanColumn and kPlanColumns depend on this order.
CursorGrid* ResourcePanel::makeGrid(const char* alias, const char* objectName) {
  core::ProjectDocument& p = m_w.project();
  // The row's use beside its plan, worked out by the document.
  auto use = [&p](core::ResourceUse which) {
    // The figure wanted is captured by value, as the lambda outlives this call. The document gets
    // quantity and amount of plan and use but no unit price, so the unit price figures have to
    // come from those four numbers.
    return [&p, which](const GridRow& r) {
      return q(p.resourceUse(which, r.number("bqtty"), r.number("bprice"), r.number("qtty"), r.number("price")));
    };
  };
  using U = core::ResourceUse;
  const ColumnKind computed = ColumnKind::Computed;
  const char* sample = "000,000,000,000";
  // The plan columns are text columns, read-only until the plan is editable.
  CursorGrid* grid = listGrid(m_w, alias, u(objectName), u(caption::kResources),
                              {{ColumnKind::Code, "utility", caption::kResourceName, "자원자원자원"},
                               {ColumnKind::Text, "bqtty", caption::kQuantity, "0,000,000.000", {}, kCyan},
                               {ColumnKind::Text, "buprice", caption::kUnitPrice, "000,000,000.00", {}, kCyan},
                               {ColumnKind::Text, "bprice", caption::kAmount, sample, {}, kCyan},
                               {computed, "", caption::kQuantity, sample, {}, kGreen, false, use(U::Quantity)},
                               {computed, "", caption::kUnitPrice, sample, {}, kGreen, false, use(U::UnitPrice)},
                               {computed, "", caption::kAmount, sample, {}, kGreen, false, use(U::Amount)},
                               {computed, "", caption::kQuantity, sample, {}, {}, false, use(U::QuantityLeft)},
                               {computed, "", caption::kUnitPrice, sample, {}, {}, false, use(U::UnitPriceLeft)},
                               {computed, "", caption::kAmount, sample, {}, {}, false, use(U::AmountLeft)}},
                              m_stack);
  // Every grid starts read-only; setPlanEditing() later opens the plan columns of m_perMinor and
  // of no other grid.
  setColumnsEditable(grid, kFirstPlanColumn, kPlanColumns, false);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return grid;
}

// Gives the grid for the document's present level, which can differ from the one on the stack
// until redraw() has run.
CursorGrid* ResourcePanel::grid() const {
  switch (m_w.project().resourceLevel()) {
    case core::ResourceLevel::Project:
      return m_total;
    case core::ResourceLevel::Major:
      return m_perMajor;
    case core::ResourceLevel::Minor:
      return m_perMinor;
  }
  // Reached only by a value outside the three levels; the project's grid then serves as the
  // default.
  return m_total;
}

// Switches the column flags and the edit triggers together, since a cell can be typed in only when
// both allow it. A call that changes nothing returns at once and leaves the grid untouched.
void ResourcePanel::setPlanEditing(bool editing) {
  if (editing == m_editing) return;
  m_editing = editing;
  setColumnsEditable(m_perMinor, kFirstPlanColumn, kPlanColumns, editing);
  m_perMinor->setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                            QAbstractItemView::AnyKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
}

void ResourcePanel::redraw(core::ProjectChanges changes) {
  core::ProjectDocument& p = m_w.project();
  if (changes.has(Change::Scopes)) {
    // The step button's caption comes from the document, so it is renewed together with the mark.
    m_byStep->setText(q(p.resourceScopeCaption()));
    (p.resourceScope() == core::ResourceScope::Whole ? m_whole : m_byStep)->setChecked(true);
  }
  if (changes.has(Change::ResourceGrid)) {
    // Comes first in this block because the visibility of the add and delete buttons below reads
    // the m_editing it sets.
    setPlanEditing(p.hasProject() && p.resourcePlanEditable());
    // The rows are listed before the stack turns to the grid, the same order as in the step panel.
    grid()->refresh();
    m_stack->setCurrentWidget(grid());
    // The title takes the colours of the tab shown, so shownTab() must be a valid index into
    // tabs().
    const core::ProjectTab& tab = p.tabs()[static_cast<std::size_t>(p.shownTab())];
    showStrip(m_title, colour(tab.background), colour(tab.text), q(p.resourceTitle()));
    m_add->setVisible(m_editing);
    m_delete->setVisible(m_editing);
    // Needs a project and a step tab, but not an editable plan. When the document gives no
    // tooltip, the button keeps the one it had.
    m_addWork->setVisible(p.hasProject() && !p.overview());
    if (std::optional<std::string> tip = p.addWorkTooltip()) m_addWork->setToolTip(q(*tip));
  }
  if (changes.has(Change::ResourceSummary)) {
    const core::ResourceSummary r = p.resourceSummary();
    showFigures(m_figures,
                {r.planAmount, r.planPerUnit, r.actualAmount, r.actualPerUnit, r.difference, r.differencePerUnit});
  }
}

// Goes to the minor step's grid whatever the level is, so that grid should be in view when this is
// called.
void ResourcePanel::focusResource() { focusCell(m_perMinor, 0); }

}  // namespace zentavo::ui
