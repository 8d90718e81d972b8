#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ui/captions.h"
#include "ui/projects/project_panels.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/date_box.h"
#include "ui/widgets/field_form.h"
#include "ui/widgets/figure_boxes.h"
#include "ui/widgets/grid_columns.h"

namespace zentavo::ui {

using Change = core::ProjectChange;

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
QString u(const char* s) { return QString::fromUtf8(s); }
}  // namespace

ProjectListPanel::ProjectListPanel(ProjectWindow& w, QWidget* parent)
    : ProjectPanel(w, caption::kProject, "listGroup", parent), m_w(w) {
  m_mode = new QLabel(this);
  m_mode->setObjectName(QStringLiteral("listMode"));
  m_mode->installEventFilter(this);
  m_grid = listGrid(
      w, "wpjt", QStringLiteral("projects"), u(caption::kProjectList),
      {{ColumnKind::Code, "pname", caption::kProjectName, "건상주00_2026_000"}, {ColumnKind::Check, "act", "Act"}},
      this);
  m_grid->setRowStyle([](const GridRow& row) {
    CellStyle s;
    s.background = row.number("act") == 1 ? QColor(255, 255, 255) : QColor(192, 192, 192);
    return s;
  });
  core::ProjectDocument& p = w.project();
  connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, w.guard([&w, &p](int section) {
    if (section == 1) w.run([&p] { return p.toggleListMode(); });
  }));
  connect(m_grid, &CursorGrid::cellEdited, this, w.guard([&w, &p](int, int column) {
    if (column == 1) w.run([&p] { return p.activeChanged(); });
  }));
  connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          w.guard([this, &w, &p](const QModelIndex& at) {
            if (at.isValid() && !m_redrawing) w.run([&p] { return p.selectProject(); });
          }));
  auto* layout = new QVBoxLayout(this);
  tighten(layout);
  layout->addWidget(m_mode);
  layout->addWidget(m_grid, 1);
  layout->addLayout(
      buttonRow(w, this,
                {{caption::kAdd, "addProject", [&w] { w.addProject(); }, caption::kAddProjectTip},
                 {caption::kDelete, "deleteProject", [&w, &p] { w.run([&p] { return p.deleteProject(); }); }},
                 {caption::kRegister, "registerProject", opener(w, core::window::obtp)}}));
  m_delete = findChild<QPushButton*>(QStringLiteral("deleteProject"));
  m_register = findChild<QPushButton*>(QStringLiteral("registerProject"));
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

bool ProjectListPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_mode && event->type() == QEvent::MouseButtonPress) {
    m_w.run([this] { return m_w.project().toggleListMode(); });
    m_grid->setFocus();
    return true;
  }
  return ProjectPanel::eventFilter(watched, event);
}

ProjectHeaderPanel::ProjectHeaderPanel(ProjectWindow& w, QWidget* parent)
    : ProjectPanel(w, caption::kProjectContent, "headerGroup", parent), m_w(w) {
  FieldForm& form = w.form();
  auto box = [this, &form](const char* field, const char* caption, const char* tip, BoxOptions options = {}) {
    auto* b = new QLineEdit(this);
    if (tip) b->setToolTip(u(tip));
    form.bind(b, "wpjt", field, u(caption), std::move(options));
    return b;
  };
  auto* name = box("pname", caption::kProjectName, nullptr, {.readOnly = true});
  m_content = new QLineEdit(this);
  m_content->setObjectName(QStringLiteral("content"));
  m_content->setAccessibleName(u(caption::kProjectContent));
  m_content->setReadOnly(true);
  auto* capacity = box("capacity", caption::kCapacity, nullptr, {.written = [&w](const std::string&) {
                         w.run([] { return core::ProjectChanges{Change::ResourceSummary}; });
                       }});
  auto* unit = box("unit", caption::kCapacityUnit, caption::kCapacityUnitTip);
  auto* process = box("process", caption::kMajorStep, caption::kBaseStepTip);
  auto* base = box("ymd", caption::kBaseDate, caption::kBaseDateTip,
                   {.date = true, .written = [&w](const std::string&) {
                      w.run([] { return core::ProjectChanges{Change::Header}; });
                    }});
  // The notes box lies over its place in the layout, so that it can grow over
  // its neighbours while it has the focus.
  m_memoPlace = new QWidget(this);
  m_memoPlace->setFixedSize(180, 60);
  m_memoPlace->installEventFilter(this);
  installEventFilter(this);
  m_memo = new QPlainTextEdit(&w);
  form.bind(m_memo, "wpjt", "memo", u(caption::kMemos));
  m_memo->installEventFilter(this);
  m_workDate = new DatePicker(this);
  m_workDate->setObjectName(QStringLiteral("workDate"));
  m_workDate->setAccessibleName(u(caption::kWorkDate));
  connect(m_workDate, &QDateEdit::dateChanged, this, w.guard([&w](QDate d) {
    const std::string ymd = d.toString(QStringLiteral("yyyy.MM.dd")).toStdString();
    w.run([&] { return w.project().setWorkDate(ymd); });
  }));
  auto* daysRow = new QHBoxLayout;
  daysRow->addWidget(new QLabel(u(caption::kFromBaseDate), this));
  daysRow->addWidget(new QLabel(QStringLiteral("D"), this));
  m_days = figureBox(this, {"days", caption::kDaysFromBase, "-00000"});
  daysRow->addWidget(m_days);
  daysRow->addWidget(new QLabel(QStringLiteral("Days"), this));

  auto* grid = new QGridLayout(this);
  tighten(grid);
  auto label = [this](const char* text) { return new QLabel(u(text), this); };
  grid->addWidget(name, 0, 0, 1, 4);
  grid->addWidget(m_content, 1, 0, 1, 4);
  grid->addWidget(label(caption::kCapacityLabel), 2, 0);
  grid->addWidget(capacity, 2, 1);
  grid->addWidget(unit, 2, 2);
  // One label and its boxes to a row, so that the column stays narrow.
  grid->addWidget(label(caption::kMajorStepLabel), 3, 0);
  grid->addWidget(process, 3, 1, 1, 2);
  grid->addWidget(label(caption::kBaseDateLabel), 4, 0);
  grid->addWidget(base, 4, 1, 1, 2);
  grid->addWidget(m_memoPlace, 5, 0, 1, 4, Qt::AlignLeft);
  grid->addWidget(label(caption::kWorkDate), 6, 0);
  grid->addWidget(m_workDate, 6, 1, 1, 2);
  daysRow->addStretch(1);
  grid->addLayout(daysRow, 7, 0, 1, 4);
}

void ProjectHeaderPanel::redraw(core::ProjectChanges changes) {
  core::ProjectDocument& p = m_w.project();
  if (changes.has(Change::Header) || changes.has(Change::WorkDate)) {
    m_w.form().show("wpjt", p.hasProject() ? p.projects().recno() : 0);
    m_content->setText(q(p.contentText()));
    std::optional<int> days = p.daysFromBase();
    m_days->setText(days ? QString::number(*days) : QString());
  }
  if (changes.has(Change::WorkDate)) {
    const QSignalBlocker block(m_workDate);
    m_workDate->setDate(QDate::fromString(q(p.workDateText()), QStringLiteral("yyyy.MM.dd")));
  }
}

bool ProjectHeaderPanel::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool memoFocus = watched == m_memo && (type == QEvent::FocusIn || type == QEvent::FocusOut);
  const bool placeMoved =
      (watched == m_memoPlace || watched == this) && (type == QEvent::Move || type == QEvent::Resize);
  if (memoFocus || placeMoved) {
    // Its place in window coordinates; grown, it keeps its lower left corner.
    QWidget* window = m_memo->parentWidget();
    const QRect place(m_memoPlace->mapTo(window, QPoint(0, 0)), m_memoPlace->size());
    const bool grown = type == QEvent::FocusIn || (type != QEvent::FocusOut && m_memo->hasFocus());
    if (grown) {
      const QSize size(500, std::min(500, place.bottom() + 1));
      m_memo->setGeometry(QRect(QPoint(place.left(), place.bottom() + 1 - size.height()), size));
      m_memo->raise();
    } else {
      m_memo->setGeometry(place);
    }
    m_workDate->setVisible(!grown);
  }
  return ProjectPanel::eventFilter(watched, event);
}

}  // namespace zentavo::ui
