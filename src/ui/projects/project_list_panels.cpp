/*
 * Builds two panels of the project window, the project list and the boxes of the selected project.
 * User actions are handed to the window's run, which performs them on the document; the resulting
 * changes come back to redraw, which updates only what they name. Filling a control can emit the
 * same signal as a user action, so the list holds its row signal off with a flag and the work date
 * with a signal blocker. The constructors must have finished before the first redraw, since it
 * uses pointers they set.
 */
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include "ui/captions.h"
#include "ui/projects/project_panels.h"
#include "ui/widgets/box_table.h"
#include "ui/widgets/click_label.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/date_box.h"
#include "ui/widgets/field_form.h"
#include "ui/widgets/figure_boxes.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/overlay_text_edit.h"

namespace zentavo::ui {

using Change = core::ProjectChange;

ProjectListPanel::ProjectListPanel(ProjectWindow& w, QWidget* parent)
    : ProjectPanel(w, caption::kProject, "listGroup", parent), m_w(w) {
  m_mode = new ClickLabel(this);
  m_mode->setObjectName(QStringLiteral("listMode"));
  m_grid = listGrid(
      w, "wpjt", QStringLiteral("projects"), u(caption::kProjectList),
      {{ColumnKind::Code, "pname", caption::kProjectName, "건상주00_2026_000"}, {ColumnKind::Check, "act", "Act"}},
      this);
  m_grid->setRowStyle([](const GridRow& row) {
    CellStyle s;
    s.background = row.number("act") == 1 ? QColor(255, 255, 255) : QColor(192, 192, 192);
    return s;
  });
  // The handlers below hold this reference, so the document has to exist before the panel is built
  // and stay in place as long as they can run.
  core::ProjectDocument& p = w.project();
  // A click on the mode switches between the active projects and all.
  connect(m_mode, &ClickLabel::pressed, this, w.guard([this, &w, &p] {
    w.run([&p] { return p.toggleListMode(); });
    m_grid->setFocus();
  }));
  // Section 1 is the act column, whose header text is set in redraw; a click on the name header,
  // section 0, does nothing here.
  connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, w.guard([&w, &p](int section) {
    if (section == 1) w.run([&p] { return p.toggleListMode(); });
  }));
  connect(m_grid, &CursorGrid::cellEdited, this, w.guard([&w, &p](int, int column) {
    if (column == 1) w.run([&p] { return p.activeChanged(); });
  }));
  // A refresh can move the current row. Without the flag that would select a project in the middle
  // of a redraw.
  onRowChanged(w, m_grid, [this, &w, &p] {
    if (!m_redrawing) w.run([&p] { return p.selectProject(); });
  });
  // buttonRow fills m_delete and m_register through the addresses passed in the table; redraw
  // later sets their tooltips.
  layParts(this,
           {m_mode,
            {m_grid, 1},
            buttonRow(
                w, this,
                {{caption::kAdd, "addProject", [&w] { w.addProject(); }, caption::kAddProjectTip},
                 {caption::kDelete, "deleteProject", w.command([&p] { return p.deleteProject(); }), nullptr, &m_delete},
                 {caption::kRegister, "registerProject", opener(w, core::window::obtp), nullptr, &m_register}})});
}

void ProjectListPanel::redraw(core::ProjectChanges changes) {
  core::ProjectDocument& p = m_w.project();
  if (changes.has(Change::List)) {
    m_redrawing = true;
    m_mode->setText(q(p.listModeLabel()));
    m_mode->setToolTip(q(p.listTooltip()));
    m_grid->setToolTip(q(p.listTooltip()));
    m_grid->gridModel().setHeaderData(1, Qt::Horizontal, q(p.activeHeader()));
    m_grid->refresh();
    m_redrawing = false;
  }
  if (changes.has(Change::Header)) {
    m_delete->setToolTip(q(p.deleteTooltip()));
    m_register->setToolTip(q(p.registerTooltip()));
  }
}

ProjectHeaderPanel::ProjectHeaderPanel(ProjectWindow& w, QWidget* parent)
    : ProjectPanel(w, caption::kProjectContent, "headerGroup", parent), m_w(w) {
  FieldForm& form = w.form();
  // Makes a handler that ignores the written text and just reports a change through run. Writing
  // the capacity, for example, reports ResourceSummary, and writing the base date reports Header,
  // which makes redraw show the days again.
  auto written = [&w](core::ProjectChange change) {
    return [&w, change](const std::string&) { w.run([change] { return core::ProjectChanges{change}; }); };
  };
  // One label and its boxes to a row, so that the column stays narrow.
  // clang-format off
  QGridLayout* grid = layBoxes(form, "wpjt", this,
      {{.field = "pname", .caption = caption::kProjectName, .ime = KoreanInput::On, .span = 4,
        .options = {.readOnly = true}},
       {.field = "capacity", .caption = caption::kCapacity, .label = caption::kCapacityLabel, .row = 2,
        .options = {.written = written(Change::ResourceSummary)}},
       {.field = "unit", .caption = caption::kCapacityUnit, .row = 2, .column = 2, .ime = KoreanInput::On},
       {.field = "process", .caption = caption::kMajorStep, .label = caption::kMajorStepLabel, .row = 3,
        .ime = KoreanInput::On, .span = 2},
       {.field = "ymd", .caption = caption::kBaseDate, .label = caption::kBaseDateLabel, .row = 4, .span = 2,
        .options = {.date = true, .written = written(Change::Header)}}});
  // clang-format on
  for (auto [box, tip] : {std::pair{"unit", caption::kCapacityUnitTip}, std::pair{"process", caption::kBaseStepTip},
                          std::pair{"ymd", caption::kBaseDateTip}})
    findChild<QLineEdit*>(u(box))->setToolTip(u(tip));
  m_content = new QLineEdit(this);
  m_content->setObjectName(QStringLiteral("content"));
  m_content->setAccessibleName(u(caption::kProjectContent));
  m_content->setReadOnly(true);
  // Tab goes from the name to the content, then to the boxes below it.
  setTabOrder(findChild<QLineEdit*>(QStringLiteral("pname")), m_content);
  // The notes box lies over its place in the layout, so that it can grow over
  // its neighbours while it has the focus.
  auto* memoPlace = new QWidget(this);
  // The place stays 180 by 60 whatever size the notes box takes, so the rows around it do not move
  // when it grows.
  memoPlace->setFixedSize(180, 60);
  auto* memo = new OverlayTextEdit(memoPlace, &w, {500, 500});
  // Bound under the same alias as the boxes above, so that the one show call in redraw covers the
  // notes too.
  form.bind(memo, "wpjt", "memo", u(caption::kMemos));
  m_workDate = new DatePicker(this);
  m_workDate->setObjectName(QStringLiteral("workDate"));
  m_workDate->setAccessibleName(u(caption::kWorkDate));
  // The inner lambda takes d by reference, so it relies on run calling it before returning.
  connect(m_workDate, &QDateEdit::dateChanged, this,
          w.guard([&w](QDate d) { w.run([&] { return w.project().setWorkDate(ymdText(d)); }); }));
  m_days = figureBox(this, {"days", caption::kDaysFromBase, "-00000"});
  // The grown notes box covers the work date.
  connect(memo, &OverlayTextEdit::grownChanged, m_workDate, [this](bool grown) { m_workDate->setVisible(!grown); });
  tighten(grid);
  auto label = [this](const QString& text) { return new QLabel(text, this); };
  // The rows are shared with the table given to layBoxes, which takes 2, 3 and 4; the content goes
  // in 1 and the rest in 5 to 7. A box added to that table must not land on these.
  grid->addWidget(m_content, 1, 0, 1, 4);
  grid->addWidget(memoPlace, 5, 0, 1, 4, Qt::AlignLeft);
  grid->addWidget(label(u(caption::kWorkDate)), 6, 0);
  grid->addWidget(m_workDate, 6, 1, 1, 2);
  grid->addLayout(
      partRow({label(u(caption::kFromBaseDate)), label(QStringLiteral("D")), m_days, label(QStringLiteral("Days"))},
              true),
      7, 0, 1, 4);
}

void ProjectHeaderPanel::redraw(core::ProjectChanges changes) {
  core::ProjectDocument& p = m_w.project();
  if (changes.has(Change::Header) || changes.has(Change::WorkDate)) {
    // Without a project, record number 0 is passed instead of the cursor's.
    m_w.form().show("wpjt", p.hasProject() ? p.projects().recno() : 0);
    m_content->setText(q(p.contentText()));
    // No value leaves the box blank, which keeps it apart from a distance of 0 days, shown as 0.
    std::optional<int> days = p.daysFromBase();
    m_days->setText(days ? QString::number(*days) : QString());
  }
  if (changes.has(Change::WorkDate)) {
    // Blocked so that showing the document's work date does not come back as a call to
    // setWorkDate. The blocker ends with this scope, so later picks by the user are heard.
    const QSignalBlocker block(m_workDate);
    m_workDate->setDate(ymdDate(p.workDateText()));
  }
}

}  // namespace zentavo::ui
