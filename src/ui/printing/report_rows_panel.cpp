/*
 * Shows the report's rows in two grids, resources above work content, with a note box underneath.
 * redraw reads the view's options, grids and note and updates only the parts that the changes
 * name. The note is written back from here: when the box loses the focus, its text is compared
 * with the text last shown and goes to the view through the window's run if the two differ.
 */
#include <QEvent>
#include <QVBoxLayout>

#include "ui/captions.h"
#include "ui/printing/daily_report_panels.h"
#include "ui/printing/daily_report_window.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/grow_text_edit.h"
#include "ui/widgets/number_columns.h"

namespace zentavo::ui {

using Change = core::DailyReportChange;

namespace {

const QColor kDateHeader(255, 255, 128);

}  // namespace

ReportRowsPanel::ReportRowsPanel(DailyReportWindow& w, QWidget* parent)
    : DailyReportPanel(w, caption::kWorkContent, "rowsGroup", parent), m_w(w) {
  auto* box = new QVBoxLayout(this);
  m_work = listGrid(w, "drwdpjt", QStringLiteral("resourceGrid"), QString::fromUtf8(caption::kReportResources),
                    {{ColumnKind::ReadDate, "ymd", caption::kDate, "0000.00.00", {}, kDateHeader},
                     {ColumnKind::Code, "pname", caption::kProjectName, "가나다라마바"},
                     {ColumnKind::Code, "process1", caption::kMajorStep, "가나다라마"},
                     {ColumnKind::Code, "process2", caption::kMinorStep, "가나다라마"},
                     {ColumnKind::Code, "utility", caption::kUtility, "가나다라마", {}, QColor(128, 255, 255)}},
                    this);
  addNumberColumns(m_work, w.session().pdata,
                   {{caption::kQuantity, "qtty", core::NumberKind::Quantity, QColor(128, 255, 128)},
                    {caption::kUnitPrice, "uprice", core::NumberKind::UnitPrice, QColor(255, 128, 128)},
                    {caption::kAmount, "price", core::NumberKind::Amount}});
  // Turns off every edit trigger, so a double-click on this grid opens no editor and is free for
  // the preview below.
  m_work->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The project and step columns are read-only: editing them would cut a memo loose from its step.
  m_memos = listGrid(w, "drmpjt", QStringLiteral("memoGrid"), QString::fromUtf8(caption::kWorkContent),
                     {{ColumnKind::ReadDate, "ymd", caption::kDate, "0000.00.00", {}, kDateHeader},
                      {ColumnKind::Code, "pname", caption::kProjectName, "가나다라마바"},
                      {ColumnKind::Code, "process1", caption::kMajorStep, "가나다라마"},
                      {ColumnKind::Code, "process2", caption::kMinorStep, "가나다라마"},
                      {ColumnKind::Text, "note", caption::kContent, "가나다라마바사아자차카타파하", {}, {}, true},
                      {ColumnKind::Check, "check", caption::kDone}},
                     this);
  m_note = new GrowTextEdit(this);
  m_note->setObjectName(QStringLiteral("note"));
  m_note->setAccessibleName(QString::fromUtf8(caption::kNoteBox));
  m_note->setHeights(75, 20);
  m_note->installEventFilter(this);
  box->addWidget(m_work, 1);
  box->addWidget(m_memos, 1);
  box->addWidget(m_note);
  // Column 1 is the project name, and a double-click there prints nothing; one on the date in
  // column 0, or on column 2 and beyond, asks for the preview.
  connect(m_work, &QAbstractItemView::doubleClicked, this, w.guard([&w](const QModelIndex& index) {
            if (index.column() != 1) w.print("preview");
          }));
}

void ReportRowsPanel::redraw(core::DailyReportChanges changes) {
  core::DailyReportView& v = m_w.view();
  const core::DailyReportOptions& o = v.options();
  if (changes.has(Change::Options) || changes.has(Change::Kind)) {
    m_work->setVisible(o.resources);
    m_memos->setVisible(o.workContent);
    // The note needs both conditions: with kind 2 it stays hidden even when its option is on.
    m_note->setVisible(o.kind == 1 && o.note);
    // The focus moves to the grid when the options change, not on a change of kind alone.
    if (changes.has(Change::Options) && o.resources) m_work->setFocus();
  }
  if (changes.has(Change::Grids)) {
    m_work->refresh();
    m_memos->refresh();
  }
  if (changes.has(Change::Note) || changes.has(Change::Dates)) {
    // Trailing spaces are dropped before the text is kept for comparison. A note stored as "abc  "
    // is shown as "abc", so leaving the box untouched compares "abc" with "abc" and writes
    // nothing.
    m_shownNote = v.note();
    while (!m_shownNote.empty() && m_shownNote.back() == ' ') m_shownNote.pop_back();
    m_note->setPlainText(QString::fromStdString(m_shownNote));
  }
}

bool ReportRowsPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_note && event->type() == QEvent::FocusOut) {
    const std::string text = m_note->toPlainText().toStdString();
    if (text != m_shownNote) {
      // Kept before the write, so that losing the focus again with the same text finds no
      // difference and does not write twice.
      m_shownNote = text;
      m_w.run([this, text] { return m_w.view().writeNote(text); });
    }
  }
  return DailyReportPanel::eventFilter(watched, event);
}

}  // namespace zentavo::ui
