#include "ui/printing/daily_report_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "store/date_text.h"
#include "ui/captions.h"
#include "ui/printing/print_jobs.h"
#include "ui/shell/window_registry.h"
#include "core/shell/picture.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/cursor_grid_model.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/grow_text_edit.h"
#include "ui/widgets/month_calendar.h"

namespace zentavo::ui {

namespace {

using Change = core::DailyReportChange;
using Changes = core::DailyReportChanges;

QString u8(const char* s) { return QString::fromUtf8(s); }
QString q(const std::string& s) { return QString::fromStdString(s); }

// The report kind, the four boxes and the two print buttons.
class KindPanel : public DailyReportPanel {
 public:
  KindPanel(DailyReportWindow& w, QWidget* parent) : DailyReportPanel(w, caption::kReportKind, "kindGroup", parent) {
    auto* grid = new QGridLayout(this);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("printout"));
    m_kind->setAccessibleName(u8(caption::kReportKind));
    m_kind->addItems({u8(caption::kDailyReport), u8(caption::kWorkList)});
    grid->addWidget(m_kind, 0, 0, 1, 2);
    const std::pair<const char*, const char*> boxes[] = {{caption::kReportResources, caption::kResourcesTip},
                                                         {caption::kWorkContent, caption::kWorkContentTip},
                                                         {caption::kNoteBox, caption::kNoteTip},
                                                         {caption::kWeatherDetails, caption::kWeatherDetailsTip}};
    const char* const names[] = {"resources", "workContent", "noteBox", "weatherDetails"};
    for (int i = 0; i < 4; ++i) {
      m_boxes[i] = new QCheckBox(u8(boxes[i].first), this);
      m_boxes[i]->setObjectName(QString::fromLatin1(names[i]));
      m_boxes[i]->setToolTip(u8(boxes[i].second));
      grid->addWidget(m_boxes[i], 1 + i / 2, i % 2);
      // Toggled, not clicked: a box toggled through its accessible action counts too.
      connect(m_boxes[i], &QCheckBox::toggled, this, w.guard([this, &w] { w.run([this, &w] { return w.view().setOptions(chosen()); }); }));
    }
    connect(m_kind, &QComboBox::activated, this, w.guard([this, &w] { w.run([this, &w] { return w.view().setOptions(chosen()); }); }));
    grid->addLayout(buttonRow(w, this, {{caption::kPreview, "preview", [&w] { w.print("preview"); }},
                                        {caption::kPrint, "print", [&w] { w.print("prompt"); }}}),
                    3, 0, 1, 2);
  }
  void redraw(Changes changes) override {
    if (!changes.has(Change::Options) && !changes.has(Change::Kind)) return;
    const core::DailyReportOptions& o = static_cast<DailyReportWindow&>(window()).view().options();
    m_kind->setCurrentIndex(o.kind == 2 ? 1 : 0);
    const bool on[] = {o.resources, o.workContent, o.note, o.weather};
    for (int i = 0; i < 4; ++i) {
      QSignalBlocker quiet(m_boxes[i]);
      m_boxes[i]->setChecked(on[i]);
    }
    // The note and the weather details belong to the daily report only.
    m_boxes[2]->setVisible(o.kind == 1);
    m_boxes[3]->setVisible(o.kind == 1);
  }

 private:
  core::DailyReportOptions chosen() const {
    return {m_kind->currentIndex() == 1 ? 2 : 1, m_boxes[0]->isChecked(), m_boxes[1]->isChecked(),
            m_boxes[2]->isChecked(), m_boxes[3]->isChecked()};
  }
  QComboBox* m_kind = nullptr;
  QCheckBox* m_boxes[4] = {};
};

// The start and end boxes with their stepping buttons and the month calendar.
class DatesPanel : public DailyReportPanel {
 public:
  DatesPanel(DailyReportWindow& w, QWidget* parent) : DailyReportPanel(w, caption::kDate, "datesGroup", parent) {
    auto* box = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto dateBox = [&](const char* name, const char* caption) {
      auto* e = new QLineEdit(this);
      e->setObjectName(QString::fromLatin1(name));
      e->setAccessibleName(u8(caption));
      e->setMaxLength(13);
      e->installEventFilter(this);
      return e;
    };
    m_start = dateBox("startDate", caption::kStartDate);
    m_end = dateBox("endDate", caption::kEndDate);
    auto step = [&](const char* name, const char* caption, bool end, int days) {
      auto* b = new QPushButton(u8(caption), this);
      b->setObjectName(QString::fromLatin1(name));
      b->setAccessibleName(u8(caption));
      b->setFixedWidth(24);
      connect(b, &QPushButton::clicked, this, w.guard([&w, end, days] {
                w.run([&w, end, days] { return end ? w.view().stepEnd(days) : w.view().stepStart(days); });
              }));
      return b;
    };
    row->addWidget(step("startBack", caption::kDayBack, false, -1));
    row->addWidget(m_start);
    row->addWidget(step("startForward", caption::kDayForward, false, 1));
    m_mark = new QLabel(u8(caption::kPeriodMark), this);  // does nothing on click
    m_mark->setObjectName(QStringLiteral("periodMark"));
    row->addWidget(m_mark);
    m_endBack = step("endBack", caption::kDayBack, true, -1);
    m_endForward = step("endForward", caption::kDayForward, true, 1);
    row->addWidget(m_endBack);
    row->addWidget(m_end);
    row->addWidget(m_endForward);
    box->addLayout(row);
    m_calendar = new MonthCalendar(this);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    box->addWidget(m_calendar);
    auto typed = [this, &w](QLineEdit* e, bool end) {
      connect(e, &QLineEdit::editingFinished, this, w.guard([this, &w, e, end] {
                const std::string ymd = e->text().left(10).toStdString();
                if (!store::isValidDate(ymd)) return redraw(Change::Dates);  // the box shows its date again
                w.run([&w, ymd, end] { return end ? w.view().setEnd(ymd) : w.view().setStart(ymd); });
              }));
    };
    typed(m_start, false);
    typed(m_end, true);
    connect(m_calendar, &QCalendarWidget::clicked, this, w.guard([this, &w](QDate d) {
              const std::string ymd = d.toString(QStringLiteral("yyyy.MM.dd")).toStdString();
              const bool end = m_servesEnd;
              w.run([&w, ymd, end] { return end ? w.view().setEnd(ymd) : w.view().setStart(ymd); });
            }));
  }
  void redraw(Changes changes) override {
    core::DailyReportView& v = static_cast<DailyReportWindow&>(window()).view();
    if (changes.has(Change::Kind)) {
      const bool list = v.options().kind == 2;
      for (QWidget* c : std::initializer_list<QWidget*>{m_end, m_endBack, m_endForward, m_mark}) c->setVisible(list);
      if (!list) m_servesEnd = false;
    }
    if (changes.has(Change::Dates) || changes.has(Change::Kind)) {
      m_start->setText(q(v.startBox()));
      m_end->setText(q(v.endBox()));
      const std::string shown = m_servesEnd ? v.end() : v.start();
      if (auto d = store::parseDate(shown)) m_calendar->showDate(d->year, d->month, d->day);
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) m_servesEnd = watched == m_end;
    return DailyReportPanel::eventFilter(watched, event);
  }

 private:
  QLineEdit* m_start = nullptr;
  QLineEdit* m_end = nullptr;
  QPushButton* m_endBack = nullptr;
  QPushButton* m_endForward = nullptr;
  QLabel* m_mark = nullptr;
  MonthCalendar* m_calendar = nullptr;
  bool m_servesEnd = false;
};

// The project list of the work list.
class ProjectsPanel : public DailyReportPanel {
 public:
  ProjectsPanel(DailyReportWindow& w, QWidget* parent)
      : DailyReportPanel(w, caption::kProjectName, "projectsGroup", parent) {
    auto* box = new QVBoxLayout(this);
    m_list = listGrid(w, "drwpjt", QStringLiteral("projectList"), u8(caption::kProjectName),
                      {{ColumnKind::Code, "pname", caption::kProjectName, "가나다라마바사아자차"}}, this);
    box->addWidget(m_list);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            w.guard([&w] { w.run([&w] { return w.view().chooseProject(); }); }, {"drwpjt"}));
    // A click on the row already current chooses it too.
    connect(m_list, &QAbstractItemView::clicked, this,
            w.guard([&w] { w.run([&w] { return w.view().chooseProject(); }); }, {"drwpjt"}));
  }
  void redraw(Changes changes) override {
    if (changes.has(Change::Kind)) {
      const bool list = static_cast<DailyReportWindow&>(window()).view().options().kind == 2;
      setVisible(list);
      if (list) m_list->setFocus();
    }
  }

 private:
  CursorGrid* m_list = nullptr;
};

// The resource grid, the memo grid and the note of the start day.
class RowsPanel : public DailyReportPanel {
 public:
  RowsPanel(DailyReportWindow& w, QWidget* parent) : DailyReportPanel(w, caption::kWorkContent, "rowsGroup", parent) {
    auto* box = new QVBoxLayout(this);
    m_work = listGrid(w, "drwdpjt", QStringLiteral("resourceGrid"), u8(caption::kReportResources),
                      {{ColumnKind::ReadDate, "ymd", caption::kDate, "0000.00.00", {}, QColor(255, 255, 128)},
                       {ColumnKind::Code, "pname", caption::kProjectName, "가나다라마바"},
                       {ColumnKind::Code, "process1", caption::kMajorStep, "가나다라마"},
                       {ColumnKind::Code, "process2", caption::kMinorStep, "가나다라마"},
                       {ColumnKind::Code, "utility", caption::kUtility, "가나다라마", {}, QColor(128, 255, 255)}},
                      this);
    // The numbers in the user's display formats, zero as blanks.
    std::vector<GridColumn> columns;
    for (int c = 0; c < m_work->gridModel().columnCount(); ++c) columns.push_back(m_work->gridModel().gridColumn(c));
    const core::DisplayFormats& f = w.session().pdata;
    const int width = m_work->fontMetrics().horizontalAdvance(QStringLiteral("000,000,000,000")) + 12;
    auto shown = [width](const char* header, const char* field, std::string picture, QColor colour) {
      GridColumn c = GridColumn::computed(u8(header), [field, picture](const GridRow& row) {
        return q(core::formatPicture(row.number(field), picture));
      });
      c.headerBackground = colour;
      c.width = width;
      return c;
    };
    columns.push_back(shown(caption::kQuantity, "qtty", "@Z " + f.quantity.value_or("9,999,999.999"), QColor(128, 255, 128)));
    columns.push_back(shown(caption::kUnitPrice, "uprice", "@Z " + f.unitPrice.value_or("999,999,999.99"),
                            QColor(255, 128, 128)));
    columns.push_back(shown(caption::kAmount, "price", "@Z " + f.amount.value_or("999,999,999,999"), QColor()));
    m_work->setColumns(columns);
    m_work->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The project and step columns are read-only: editing them would cut a memo loose from its step.
    m_memos = listGrid(w, "drmpjt", QStringLiteral("memoGrid"), u8(caption::kWorkContent),
                       {{ColumnKind::ReadDate, "ymd", caption::kDate, "0000.00.00", {}, QColor(255, 255, 128)},
                        {ColumnKind::Code, "pname", caption::kProjectName, "가나다라마바"},
                        {ColumnKind::Code, "process1", caption::kMajorStep, "가나다라마"},
                        {ColumnKind::Code, "process2", caption::kMinorStep, "가나다라마"},
                        {ColumnKind::Text, "note", caption::kContent, "가나다라마바사아자차카타파하", {}, {}, true},
                        {ColumnKind::Check, "check", caption::kDone}},
                       this);
    m_note = new GrowTextEdit(this);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setAccessibleName(u8(caption::kNoteBox));
    m_note->setHeights(75, 20);
    m_note->installEventFilter(this);
    box->addWidget(m_work, 1);
    box->addWidget(m_memos, 1);
    box->addWidget(m_note);
    connect(m_work, &QAbstractItemView::doubleClicked, this, w.guard([&w](const QModelIndex& index) {
              if (index.column() != 1) w.print("preview");
            }));
  }
  void redraw(Changes changes) override {
    core::DailyReportView& v = static_cast<DailyReportWindow&>(window()).view();
    const core::DailyReportOptions& o = v.options();
    if (changes.has(Change::Options) || changes.has(Change::Kind)) {
      m_work->setVisible(o.resources);
      m_memos->setVisible(o.workContent);
      m_note->setVisible(o.kind == 1 && o.note);
      if (changes.has(Change::Options) && o.resources) m_work->setFocus();
    }
    if (changes.has(Change::Grids)) {
      m_work->refresh();
      m_memos->refresh();
    }
    if (changes.has(Change::Note) || changes.has(Change::Dates)) {
      m_shownNote = v.note();
      while (!m_shownNote.empty() && m_shownNote.back() == ' ') m_shownNote.pop_back();
      m_note->setPlainText(q(m_shownNote));
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_note && event->type() == QEvent::FocusOut) {
      const std::string text = m_note->toPlainText().toStdString();
      if (text != m_shownNote) {
        auto& w = static_cast<DailyReportWindow&>(window());
        m_shownNote = text;
        w.run([&w, text] { return w.view().writeNote(text); });
      }
    }
    return DailyReportPanel::eventFilter(watched, event);
  }

 private:
  CursorGrid* m_work = nullptr;
  CursorGrid* m_memos = nullptr;
  GrowTextEdit* m_note = nullptr;
  std::string m_shownNote;
};

}  // namespace

DailyReportWindow::DailyReportWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context, WindowDef{.name = kName, .caption = u8(caption::kDailyReports), .centred = true}, mode) {}

DailyReportWindow::~DailyReportWindow() = default;

bool DailyReportWindow::opening() {
  m_view = std::make_unique<core::DailyReportView>(workspace(), session());
  core::DailyReportChanges first = m_view->open(store::today());
  auto* kind = new KindPanel(*this, this);
  auto* dates = new DatesPanel(*this, this);
  auto* projects = new ProjectsPanel(*this, this);
  auto* rows = new RowsPanel(*this, this);
  m_panels = {kind, dates, projects, rows};
  layPanels(this, {{{kind}, {dates}}, {{projects}, {rows, 1}}}, {});
  setMinimumSize(940, 560);
  apply(first);
  setFirstFocus(dates);
  return true;
}

void DailyReportWindow::closing() {
  // A box left while the window hides (its focus moving on) runs no more
  // operations on the closed tables.
  m_closedView = true;
  m_view->close();
}

void DailyReportWindow::followWorkDate(const std::string& ymd) {
  if (m_view->options().kind != 1 || !store::isValidDate(ymd)) return;
  run([&] { return m_view->setStart(ymd); });
}

void openDailyReport(WindowBase& caller, const std::string& workDate) {
  if (auto* w = qobject_cast<DailyReportWindow*>(caller.registry().show(DailyReportWindow::kName)))
    w->followWorkDate(workDate);
}

void DailyReportWindow::run(const std::function<core::DailyReportChanges()>& operation) {
  if (m_closedView) return;
  core::DailyReportChanges changes;
  if (!guarded([&] { changes = operation(); })) return;
  apply(changes);
}

void DailyReportWindow::apply(core::DailyReportChanges changes) {
  if (!changes) return;
  for (DailyReportPanel* p : m_panels) guarded([&] { p->redraw(changes); });
}

void DailyReportWindow::print(const char* mode) {
  core::PrintJob job;
  if (!guarded([&] { job = m_view->job(mode); })) return;
  PrintJobs::instance().run(this, session(), std::move(job));
}

void registerDailyReportWindow(WindowRegistry& registry) {
  registry.registerFactory(DailyReportWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<DailyReportWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
