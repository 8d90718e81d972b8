/*
 * Builds the list of what a project search found and keeps it in step with the search window. The
 * kind of search decides at construction which of two grids stands over the results: work rows
 * with quantities and amounts, or memos with a check for done. Moving to a row puts its values
 * into the window's inputs, and the copy button hands over to the window's copy into the project.
 * Later changes of the search arrive through redraw().
 */
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QVBoxLayout>

#include "ui/captions.h"
#include "ui/lookup/project_search_panels.h"
#include "ui/lookup/project_search_window.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/number_columns.h"

namespace zentavo::ui {

using core::ProjectSearchChange;

namespace {

const QColor kSelectedProject(224, 224, 224);

}  // namespace

SearchResultsPanel::SearchResultsPanel(ProjectSearchWindow& w, QWidget* parent)
    : ProjectSearchPanel(w, caption::kSearchResults, "resultsGroup", parent), m_w(w) {
  core::ProjectSearch& search = w.search();
  const QString name = QString::fromUtf8(caption::kSearchResults);
  // The selected project's rows on grey in the first four columns.
  auto mark = [this](const GridRow& row) {
    CellStyle s;
    // The selected project is read when a style is asked for, not when the grid is built, so the
    // grey can follow a later selection. The row's name is trimmed before the comparison: a stored
    // "A  " matches the selection "A".
    s.background = row.trimmed("pname") == m_w.search().selectedProject() ? kSelectedProject : QColor(Qt::white);
    return s;
  };
  if (w.kind() == core::SearchKind::DailyWork) {
    m_grid = listGrid(w, search.resultsAlias(), QStringLiteral("results"), name,
                      {{ColumnKind::ReadDate, "ymd", caption::kDate, "0000.00.000", mark},
                       {ColumnKind::Code, "process1", caption::kMajorStepChoice, "대일정대일정", mark},
                       {ColumnKind::Code, "process2", caption::kMinorStepChoice, "대일정대일정", mark},
                       {ColumnKind::Code, "utility", caption::kResourceChoice, "자원자원자원", mark}},
                      this);
    addNumberColumns(m_grid, w.session().pdata,
                     {{caption::kQuantityColumn, "qtty", core::NumberKind::Quantity},
                      {caption::kUnitPriceColumn, "uprice", core::NumberKind::UnitPrice},
                      {caption::kAmountColumn, "price", core::NumberKind::Amount}});
    // Connected for work rows only; in the memo list the copy goes through the button below.
    connect(m_grid, &QAbstractItemView::doubleClicked, &w, w.guard([this] { m_w.copyIntoProject(); }));
  } else {
    // The project and step columns link a memo to its step: shown, not edited.
    m_grid = listGrid(w, search.resultsAlias(), QStringLiteral("results"), name,
                      {{ColumnKind::ReadDate, "ymd", caption::kDate, "0000.00.000", mark},
                       {ColumnKind::Code, "pname", caption::kProjectColumn, "MMMMMMMMMMMMMMMM", mark},
                       {ColumnKind::Code, "process1", caption::kMajorStepChoice, "대일정대일정", mark},
                       {ColumnKind::Code, "process2", caption::kMinorStepChoice, "대일정대일정", mark},
                       {ColumnKind::Text, "note", caption::kContentColumn, "MMMMMMMMMMMMMMMMMMMMMMMMMMMM", {}, {}, true},
                       {ColumnKind::Check, "check", caption::kDone}},
                      this);
  }
  connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, &w,
          w.guard([this](const QModelIndex& current) {
            // The index only tells whether a row is current; the values come from the results
            // table, which is handed over without a row number. Without a current row the inputs
            // keep what they had.
            if (current.isValid()) m_w.setInputs(core::inputsOfRow(m_w.search().results()));
          }));
  QHBoxLayout* copy = buttonRow(w, this, {{caption::kToSchedule, "copy", [this] { m_w.copyIntoProject(); }}});
  copy->insertStretch(0, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_grid, 1);
  layout->addLayout(copy);
}

void SearchResultsPanel::redraw(core::ProjectSearchChanges changes) {
  if (changes.has(ProjectSearchChange::Results)) m_grid->refresh();
  // The focus moves to the list only when row and filter changed together; a change of the row
  // alone leaves it where the user works. The refresh comes first, so the focus meets the new
  // rows.
  if (changes.has(ProjectSearchChange::Row) && changes.has(ProjectSearchChange::Filter))
    m_grid->setFocus(Qt::OtherFocusReason);
}

}  // namespace zentavo::ui
