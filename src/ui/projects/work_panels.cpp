/*
 * Builds the daily work and memo panels of the project window and keeps them in step with the
 * project document. Each constructor lays out a scope chooser, a grid and a row of commands, and
 * connects them to the matching model through the window's guard, run and command wrappers. State
 * comes back by the other way: redraw receives a set of change flags and reads the model again for
 * the parts they name. The panels hold widgets but no copy of the model's data, so a change that
 * raises no flag stays unseen here.
 */
#include <QHBoxLayout>

#include "ui/captions.h"
#include "ui/projects/project_panels.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/option_group.h"

namespace zentavo::ui {

using Change = core::ProjectChange;

namespace {

const QColor kYellow(255, 255, 128), kCyan(128, 255, 255), kGreen(128, 255, 128), kRed(255, 128, 128);
// Zero-based place of the "utility" column in WorkPanel's list below: ymd 0, process1 1, process2
// 2, utility 3. It must follow that column if the list is reordered.
constexpr int kResourceColumn = 3;

// The scope options of a model, in its captions, and shown again as they change.
OptionGroup* scopeOptions(QWidget* parent, const char* objectName, const std::vector<std::string>& captions) {
  // The number of options is fixed here. showScopes later replaces captions but adds no options,
  // so a model has to keep giving the same number of them.
  QStringList list;
  for (const std::string& c : captions) list << q(c);
  auto* g = new OptionGroup(list, Qt::Horizontal, parent);
  g->setObjectName(u(objectName));
  return g;
}

// Options count from 1 while the captions count from 0, so captions[0] goes to option 1. The value
// is the model's scope as a plain number.
void showScopes(OptionGroup* options, const std::vector<std::string>& captions, int value) {
  for (std::size_t i = 0; i < captions.size(); ++i) options->setCaption(static_cast<int>(i) + 1, q(captions[i]));
  options->setValue(value);
}

}  // namespace

WorkPanel::WorkPanel(ProjectWindow& w, QWidget* parent)
    : ProjectPanel(w, caption::kDailyWork, "dailyWorkGroup", parent), m_w(w) {
  core::ProjectDocument& p = w.project();
  m_scopes = scopeOptions(this, "workScope", p.work().scopeCaptions());
  // The option's value is cast straight to the scope, and redraw casts the scope straight back, so
  // the numbers of WorkScope must match the 1-based options. The lambda holds the window and
  // document by reference, so both must outlive the connection.
  connect(m_scopes, &OptionGroup::activated, this, w.guard([&w, &p](int value) {
    w.run([&] { return p.work().setScope(static_cast<core::WorkScope>(value)); });
  }));
  m_grid = listGrid(w, "wdpjt", QStringLiteral("dailyWork"), u(caption::kDailyWork),
                    {{ColumnKind::Date, "ymd", caption::kDate, "0000.00.00", {}, kYellow},
                     {ColumnKind::Code, "process1", caption::kMajorStep, "대일정대일정"},
                     {ColumnKind::Code, "process2", caption::kMinorStep, "소일정소일정"},
                     {ColumnKind::Text, "utility", caption::kResourceName, "자원자원자원", {}, kCyan},
                     {ColumnKind::Text, "qtty", caption::kQuantity, "0,000,000.000", {}, kGreen},
                     {ColumnKind::Text, "uprice", caption::kUnitPrice, "000,000,000.00", {}, kRed},
                     {ColumnKind::Text, "price", caption::kAmount, "000,000,000,000"}},
                    this);
  using namespace core::work_cell;
  // The cell names line up with the seven columns by position. The two blank entries hold the
  // places of process1 and process2; a column added above needs its entry here too.
  driveCellProtocol(w, m_grid, p.editProtocol(),
                    {std::string(kDate), "", "", std::string(kResource), std::string(kQuantity),
                     std::string(kUnitPrice), std::string(kAmount)},
                    [] {});
  // The resource cell opens the unit price lookup while the records are editable.
  onCellChosen(w, m_grid, [this](const QModelIndex& at) {
    // Whether the records are editable is asked at each choice, not once at construction, because
    // it can change while the panel lives.
    if (at.column() == kResourceColumn && m_w.project().work().editable()) m_w.openLookup("owpt4");
  });
  // The delete button is also handed back through m_delete, which redraw needs to show or hide it.
  layParts(
      this,
      {m_scopes,
       {m_grid, 1},
       buttonRow(w, this,
                 {{caption::kAdd, "workAdd", w.command([&p] { return p.work().add(); })},
                  {caption::kFindAndAdd, "workFindAdd", w.command([&p] { return p.work().findAndAdd(); })},
                  {caption::kDelete, "workDelete", w.command([&p] { return p.work().remove(); }), nullptr, &m_delete},
                  {caption::kPastData, "workPrevious", [&w] { w.openSearch(core::SearchKind::DailyWork); }}})});
  // Room for 26 digits in the panel's own font, so the minimum grows with the font size.
  setMinimumWidth(fontMetrics().horizontalAdvance(QString(26, QLatin1Char('0'))));
}

// The flags are handled independently: the panel's visibility and line colour are brought up to
// date even when the grid's records did not change and the method returns early.
void WorkPanel::redraw(core::ProjectChanges changes) {
  core::ProjectDocument& p = m_w.project();
  // The panel belongs to the step tabs.
  if (changes.has(Change::Layout) || changes.has(Change::Header)) setVisible(p.hasProject() && !p.overview());
  // The shown tab is used directly as an index into the tabs, so it must be a valid one whenever
  // TabShown is reported.
  if (changes.has(Change::TabShown))
    setGridLineColour(m_grid, colour(p.tabs()[static_cast<std::size_t>(p.shownTab())].background));
  if (!changes.has(Change::WorkGrid)) return;
  core::DailyWorkModel& work = p.work();
  showScopes(m_scopes, work.scopeCaptions(), static_cast<int>(work.scope()));
  // Typing or the platform's edit key starts an edit; a double click does not. Without editable
  // records no input starts one.
  m_grid->setEditTriggers(work.editable() ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                          : QAbstractItemView::NoEditTriggers);
  m_delete->setVisible(work.editable());
  // The rows are refreshed before the grid is matched to the cursor, so the position is looked up
  // among the current rows.
  m_grid->refresh();
  m_grid->syncToCursor();
}

ProjectMemoPanel::ProjectMemoPanel(ProjectWindow& w, QWidget* parent)
    : ProjectPanel(w, caption::kMemos, "memoGroup", parent), m_w(w) {
  core::ProjectDocument& p = w.project();
  m_scopes = scopeOptions(this, "memoScope", p.memos().scopeCaptions());
  connect(m_scopes, &OptionGroup::activated, this, w.guard([&w, &p](int value) {
    w.run([&] { return p.memos().setScope(static_cast<core::MemoScope>(value)); });
  }));
  m_grid = listGrid(w, std::string(core::kProjectMemoAlias), QStringLiteral("memos"), u(caption::kMemos),
                    {{ColumnKind::Date, "ymd", caption::kDate, "0000.00.00", {}, kYellow},
                     {ColumnKind::Code, "pname", caption::kProject, "프로젝트프로젝트"},
                     {ColumnKind::Code, "process1", caption::kMajorStep, "대일정대일정"},
                     {ColumnKind::Code, "process2", caption::kMinorStep, "소일정소일정"},
                     {ColumnKind::Text, "note", caption::kMemoText, "내용내용내용내용내용내용내용내용", {}, {}, true},
                     {ColumnKind::Check, "check", caption::kDone}},
                    this);
  // One cell name is given, for the date in column 0; the other five columns have none in this
  // list.
  driveCellProtocol(w, m_grid, p.editProtocol(), {std::string(core::memo_cell::kDate)}, [] {});
  // A layout cannot be hidden by itself, so the buttons sit in a widget that redraw can show or
  // hide in one call.
  m_commands = new QWidget(this);
  m_commands->setLayout(
      buttonRow(w, m_commands,
                {{caption::kAdd, "memoAdd", w.command([&p] { return p.memos().add(); })},
                 {caption::kDelete, "memoDelete", w.command([&p] { return p.memos().remove(); }), nullptr, &m_delete},
                 {caption::kPastData, "memoPrevious", [&w] { w.openSearch(core::SearchKind::Memos); }}}));
  layParts(this, {m_scopes, {m_grid, 1}, m_commands});
  // The note column needs room of its own; the grid scrolls the rest.
  setMinimumWidth(fontMetrics().horizontalAdvance(QString(26, QLatin1Char('0'))));
}

// Unlike the work panel, this one stays in place on the overview and hides just its scope options
// and commands there.
void ProjectMemoPanel::redraw(core::ProjectChanges changes) {
  core::ProjectDocument& p = m_w.project();
  if (changes.has(Change::Layout) || changes.has(Change::Header)) {
    // The scope options and commands belong to the step tabs.
    const bool stepTab = p.hasProject() && !p.overview();
    m_scopes->setVisible(stepTab);
    m_commands->setVisible(stepTab);
  }
  if (!changes.has(Change::MemoGrid)) return;
  core::MemoModel& memos = p.memos();
  showScopes(m_scopes, memos.scopeCaptions(), static_cast<int>(memos.scope()));
  // This is separate from hiding the whole command row: a delete button hidden here stays hidden
  // when the row shows again.
  m_delete->setVisible(memos.deleteShown());
  // The date is typed only in the minor step's own scope.
  setColumnsEditable(m_grid, 0, 1, memos.dateEditable());
  m_grid->refresh();
  m_grid->syncToCursor();
}

}  // namespace zentavo::ui
