/*
 * Holds the two panels that decide what is reported: the kind with its four boxes, and the project
 * list that belongs to the work list. A user's choice goes through the window's run() to the view,
 * and the resulting changes return through redraw(), which sets the controls from the view's
 * options. The view thus holds the valid state and the controls only mirror it.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ui/captions.h"
#include "ui/printing/daily_report_panels.h"
#include "ui/printing/daily_report_window.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/grid_columns.h"

namespace zentavo::ui {

using Change = core::DailyReportChange;

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

struct OptionBox {
  const char* objectName;
  const char* caption;
  const char* toolTip;
};

// The position in this table is the meaning of a box: 0 resources, 1 work content, 2 note, 3
// weather. m_boxes, the array in redraw() and the fields filled by chosen() all follow this order
// and must change together.
constexpr OptionBox kOptionBoxes[] = {{"resources", caption::kReportResources, caption::kResourcesTip},
                                      {"workContent", caption::kWorkContent, caption::kWorkContentTip},
                                      {"noteBox", caption::kNoteBox, caption::kNoteTip},
                                      {"weatherDetails", caption::kWeatherDetails, caption::kWeatherDetailsTip}};

}  // namespace

ReportKindPanel::ReportKindPanel(DailyReportWindow& w, QWidget* parent)
    : DailyReportPanel(w, caption::kReportKind, "kindGroup", parent), m_w(w) {
  auto* grid = new QGridLayout(this);
  m_kind = new QComboBox(this);
  m_kind->setObjectName(QStringLiteral("printout"));
  m_kind->setAccessibleName(u8(caption::kReportKind));
  m_kind->addItems({u8(caption::kDailyReport), u8(caption::kWorkList)});
  grid->addWidget(m_kind, 0, 0, 1, 2);
  auto setOptions = w.guard([this] { m_w.run([this] { return m_w.view().setOptions(chosen()); }); });
  for (int i = 0; i < 4; ++i) {
    m_boxes[i] = new QCheckBox(u8(kOptionBoxes[i].caption), this);
    m_boxes[i]->setObjectName(QString::fromLatin1(kOptionBoxes[i].objectName));
    m_boxes[i]->setToolTip(u8(kOptionBoxes[i].toolTip));
    // Two boxes to a row under the kind: box 3 lands in row 1 + 3 / 2 = 2, column 1. Row 3 is left
    // for the buttons.
    grid->addWidget(m_boxes[i], 1 + i / 2, i % 2);
    // Toggled, not clicked: a box toggled through its accessible action counts too.
    connect(m_boxes[i], &QCheckBox::toggled, this, setOptions);
  }
  connect(m_kind, &QComboBox::activated, this, setOptions);
  grid->addLayout(buttonRow(w, this, {{caption::kPreview, "preview", [&w] { w.print("preview"); }},
                                      {caption::kPrint, "print", [&w] { w.print("prompt"); }}}),
                  3, 0, 1, 2);
}

void ReportKindPanel::redraw(core::DailyReportChanges changes) {
  if (!changes.has(Change::Options) && !changes.has(Change::Kind)) return;
  const core::DailyReportOptions& o = m_w.view().options();
  m_kind->setCurrentIndex(o.kind == 2 ? 1 : 0);
  const bool on[] = {o.resources, o.workContent, o.note, o.weather};
  for (int i = 0; i < 4; ++i) {
    // toggled is emitted for setChecked() too. Unblocked, the first box changed would send
    // chosen() back to the view while the later boxes still show old values. The kind needs no
    // blocker, as its activated comes from the user only.
    QSignalBlocker quiet(m_boxes[i]);
    m_boxes[i]->setChecked(on[i]);
  }
  // The note and the weather details belong to the daily report only.
  m_boxes[2]->setVisible(o.kind == 1);
  // A hidden box keeps its check, and chosen() still hands it over, so the setting is there again
  // when the daily report returns.
  m_boxes[3]->setVisible(o.kind == 1);
}

core::DailyReportOptions ReportKindPanel::chosen() const {
  // Index 0 is kind 1, the daily report, and index 1 is kind 2, the work list; redraw() maps them
  // back.
  return {m_kind->currentIndex() == 1 ? 2 : 1, m_boxes[0]->isChecked(), m_boxes[1]->isChecked(),
          m_boxes[2]->isChecked(), m_boxes[3]->isChecked()};
}

ReportProjectsPanel::ReportProjectsPanel(DailyReportWindow& w, QWidget* parent)
    : DailyReportPanel(w, caption::kProjectName, "projectsGroup", parent), m_w(w) {
  auto* box = new QVBoxLayout(this);
  m_list = listGrid(w, "drwpjt", QStringLiteral("projectList"), u8(caption::kProjectName),
                    {{ColumnKind::Code, "pname", caption::kProjectName, "가나다라마바사아자차"}}, this);
  box->addWidget(m_list);
  // The signals' arguments are not used: the view is asked to choose without being told a row. The
  // window is captured by reference, which outlasts this constructor because it refers to the
  // window itself.
  auto choose = w.guard([&w] { w.run([&w] { return w.view().chooseProject(); }); }, {"drwpjt"});
  connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, choose);
  // A click on the row already current chooses it too.
  connect(m_list, &QAbstractItemView::clicked, this, choose);
}

void ReportProjectsPanel::redraw(core::DailyReportChanges changes) {
  // Only a change of kind matters here. The list takes the focus when it appears for the work list
  // and is hidden for the daily report.
  if (!changes.has(Change::Kind)) return;
  const bool list = m_w.view().options().kind == 2;
  setVisible(list);
  if (list) m_list->setFocus();
}

}  // namespace zentavo::ui
