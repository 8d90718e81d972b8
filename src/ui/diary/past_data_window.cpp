#include "ui/diary/past_data_window.h"

#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "ui/captions.h"
#include "store/date_text.h"
#include "ui/diary/schedule_window.h"
#include "ui/shell/main_window.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/date_box.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/korean_input.h"
#include "ui/widgets/month_calendar.h"
#include "ui/widgets/option_group.h"

namespace zentavo::ui {

using core::PastDataChange;
using Choice = core::PastDataSearchChoice;

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

WindowDef searchDef(const std::string& mode) {
  const bool agreement = mode == "obdr2";
  WindowDef def{PastDataWindow::kName, q(agreement ? caption::kPastAgreements : caption::kPastPersonal)};
  def.positionKind = agreement ? "y2" : "y1";
  def.alwaysOnTop = true;
  return def;
}

// Lunar rows on light yellow, leap months in blue; the date in italics when
// the row repeats, underlined as well when monthly.
StyleFunction rowStyle(bool date) {
  return [date](const GridRow& row) {
    CellStyle s;
    s.background = row.number("id1") > 0 ? QColor(255, 255, 196) : QColor(Qt::white);
    s.foreground = row.trimmed("id1") == "2" ? QColor(0, 0, 255) : QColor(Qt::black);
    s.italic = date && row.number("id2") > 0;
    s.underline = date && row.number("id2") > 1;
    return s;
  };
}

}  // namespace

PastDataWindow::PastDataWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context, searchDef(mode), mode),
      m_mode(core::pastDataModeOf(mode).value_or(core::PastDataMode::Personal)) {
  setObjectName(QStringLiteral("sbdr"));
  m_search = std::make_unique<core::PastDataSearch>(workspace(), session(), m_mode);
}

PastDataWindow::~PastDataWindow() = default;

bool PastDataWindow::opening() {
  // The schedule's chosen day when no day was kept.
  std::string day = store::today();
  if (auto* schedule = registry().windowAs<ScheduleWindow>(core::window::oscd)) day = schedule->schedule().chosenDay();
  m_search->open(day);
  const bool agreement = m_mode == core::PastDataMode::Agreement;
  const char* nameCaption = agreement ? caption::kAgreementName : caption::kAnniversaryName;

  auto* search = new QGroupBox(q(caption::kPastSearch), this);
  search->setObjectName(QStringLiteral("searchGroup"));
  m_calendar = new MonthCalendar(search);
  m_calendar->setObjectName(QStringLiteral("calendar"));
  m_calendar->setAccessibleName(q(caption::kMonthCalendar));
  connect(m_calendar, &QCalendarWidget::selectionChanged, this, guard([this] {
            const QDate d = m_calendar->selectedDate();
            run([&] { return m_search->setDay(store::formatDate(store::Ymd{d.year(), d.month(), d.day()})); });
            m_list->setFocus(Qt::OtherFocusReason);
          }));
  // The note choice has no button: clicking into the note box chooses it.
  m_choice = new OptionGroup({q(caption::kPartyName), q(nameCaption), q(caption::kNote), q(caption::kDateRangeChoice),
                              q(caption::kMonthDayChoice)},
                             Qt::Horizontal, search);
  m_choice->setObjectName(QStringLiteral("searchChoice"));
  m_choice->setAccessibleName(q(caption::kPastSearch));
  m_choice->button(3)->hide();
  connect(m_choice, &OptionGroup::valueChanged, this, [this] {
    const bool range = m_choice->value() == static_cast<int>(Choice::DateRange);
    m_and->setText(q(range ? caption::kAtOrAfterButton : caption::kAndButton));
    m_or->setText(q(range ? caption::kAtOrBeforeButton : caption::kOrButton));
    m_and->setAccessibleName(m_and->text());
    m_or->setAccessibleName(m_or->text());
    m_search->setChoice(static_cast<Choice>(std::max(1, m_choice->value())));
  });
  m_contactName = box(new QLineEdit(search), "contactName", caption::kPartyName, Choice::ContactName);
  m_name = box(new QLineEdit(search), "name", nameCaption, Choice::Name);
  m_note = box(new QLineEdit(search), "note", caption::kNote, Choice::Note);
  m_date = new DateBox(search);
  box(m_date, "date", caption::kDate, Choice::DateRange);
  m_monthDay = box(new QLineEdit(search), "monthDay", caption::kMonthDayChoice, Choice::MonthDay);
  m_monthDay->setInputMask(QStringLiteral("99.99"));
  for (QLineEdit* b : {static_cast<QLineEdit*>(m_date), m_monthDay}) setKoreanInput(b, KoreanInput::Off);

  QHBoxLayout* buttons = buttonRow(
      *this, search,
      {{caption::kFind, "find", [this] { run([this] { return m_search->find(boxes()); }); }},
       {caption::kAndButton, "and", [this] { run([this] { return m_search->compose(core::Joiner::And, boxes()); }); }},
       {caption::kOrButton, "or", [this] { run([this] { return m_search->compose(core::Joiner::Or, boxes()); }); }},
       {caption::kClearButton, "cl", [this] { run([this] { return m_search->clear(); }); }}});
  m_and = search->findChild<QPushButton*>(QStringLiteral("and"));
  m_or = search->findChild<QPushButton*>(QStringLiteral("or"));
  m_filter = new QLineEdit(search);
  m_filter->setObjectName(QStringLiteral("filter"));
  m_filter->setAccessibleName(q(caption::kFilterBox));
  connect(m_filter, &QLineEdit::editingFinished, this, guard([this] {
            if (!m_filter->isModified()) return;
            m_filter->setModified(false);
            run([this] { return m_search->readFilterBack(m_filter->text().toStdString()) | PastDataChange::Filter; });
          }));

  auto* boxes = new QGridLayout;
  int row = 0;
  for (auto [w, text] : std::initializer_list<std::pair<QWidget*, const char*>>{
           {m_contactName, caption::kPartyName}, {m_name, nameCaption}, {m_note, caption::kNote},
           {m_date, caption::kDate}, {m_monthDay, caption::kMonthDayChoice}}) {
    auto* label = new QLabel(q(text), search);
    label->setBuddy(w);
    boxes->addWidget(label, row, 0);
    boxes->addWidget(w, row++, 1);
  }
  auto* right = new QVBoxLayout;
  right->addWidget(m_choice);
  right->addLayout(boxes);
  right->addLayout(buttons);
  right->addWidget(m_filter);
  auto* searchLayout = new QHBoxLayout(search);
  searchLayout->addWidget(m_calendar);
  searchLayout->addLayout(right, 1);

  m_list = listGrid(*this, core::PastDataSearch::kList, QStringLiteral("pastRows"), q(caption::kPastList),
                    {{ColumnKind::ReadDate, "ymd", caption::kDate, "0000.00.000", rowStyle(true)},
                     {ColumnKind::Text, "ctname1", caption::kPartyName, "대상자대상자", rowStyle(false)},
                     {ColumnKind::Text, "item", nameCaption, "기념일기념일", rowStyle(false)},
                     {ColumnKind::Text, "note", caption::kNote, "MMMMMMMMMMMMMMMMMMMMMMMM", {}, {}, true},
                     {ColumnKind::Check, "check", caption::kDone}},
                    this);
  m_list->setGridToolTip(q(caption::kPastTip));
  m_list->setColumnHidden(1, !agreement);
  connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          guard([this](const QModelIndex& current) {
            if (current.isValid()) apply(PastDataChange::Row);
          }));
  auto* copy = buttonRow(*this, this, {{caption::kToSchedule, "copy", [this] { copyIntoSchedule(); }}});
  copy->insertStretch(0, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(search);
  layout->addWidget(m_list, 1);
  layout->addLayout(copy);
  resize(820, 600);

  m_choice->setValue(static_cast<int>(m_search->choice()));
  apply({PastDataChange::Day, PastDataChange::Row, PastDataChange::List, PastDataChange::Filter});
  setFirstFocus(m_list);
  return true;
}

void PastDataWindow::closing() { m_search->close(); }

QLineEdit* PastDataWindow::box(QLineEdit* made, const char* objectName, const char* text, Choice choice) {
  made->setObjectName(QString::fromUtf8(objectName));
  made->setAccessibleName(q(text));
  made->setProperty("searchChoice", static_cast<int>(choice));
  made->installEventFilter(this);
  connect(made, &QLineEdit::returnPressed, this, guard([this] { run([this] { return m_search->find(boxes()); }); }));
  return made;
}

bool PastDataWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn)
    if (auto* b = qobject_cast<QLineEdit*>(watched); b && b->property("searchChoice").isValid())
      m_choice->setValue(b->property("searchChoice").toInt());
  return WindowBase::eventFilter(watched, event);
}

void PastDataWindow::run(const std::function<core::PastDataChanges()>& operation) {
  core::PastDataChanges changes;
  if (!guarded([&] { changes = operation(); }, {"mdiary"})) changes = {PastDataChange::List, PastDataChange::Row};
  apply(changes);
  if (changes.has(PastDataChange::List)) m_list->setFocus(Qt::OtherFocusReason);
}

void PastDataWindow::apply(core::PastDataChanges changes) {
  if (changes.has(PastDataChange::List)) m_list->refresh();
  if (changes.has(PastDataChange::Filter)) {
    m_filter->setText(QString::fromStdString(m_search->filterText()));
    m_filter->setModified(false);
  }
  if (changes.has(PastDataChange::Day)) {
    const std::string& d = m_search->day();
    if (d.size() == 10) m_calendar->showDate(std::stoi(d.substr(0, 4)), std::stoi(d.substr(5, 2)), std::stoi(d.substr(8, 2)));
    m_date->setDate(QString::fromStdString(d));
    m_monthDay->setText(QString::fromStdString(d.size() == 10 ? d.substr(5, 5) : std::string()));
  }
  if (changes.has(PastDataChange::Row)) {
    const core::PastDataBoxes b = core::boxesOfRow(m_search->list());
    if (m_search->list().eof()) return;
    m_contactName->setText(QString::fromStdString(b.contactName));
    m_name->setText(QString::fromStdString(b.name));
    m_date->setDate(QString::fromStdString(b.date));
    m_monthDay->setText(QString::fromStdString(b.monthDay));
  }
}

core::PastDataBoxes PastDataWindow::boxes() const {
  return {m_contactName->text().toStdString(), m_name->text().toStdString(), m_note->text().toStdString(),
          m_date->date().toStdString(), m_monthDay->text().toStdString()};
}

void PastDataWindow::copyIntoSchedule() {
  auto* schedule = registry().windowAs<ScheduleWindow>(core::window::oscd);
  if (!schedule) return;
  const bool agreement = m_mode == core::PastDataMode::Agreement;
  core::Schedule& s = schedule->schedule();
  bool copied = false;
  if (!guarded(
          [&] {
            store::Cursor& target = workspace().cursor(agreement ? "diary2" : "diary1");
            copied = m_search->copyInto(target, s.chosenDay(), agreement ? s.contactCode() : std::string(),
                                        agreement ? s.contactName() : std::string());
          },
          {agreement ? "diary2" : "diary1"}))
    return;
  if (!copied) return;
  schedule->apply(agreement ? core::ScheduleChange::Agreements : core::ScheduleChange::Anniversaries);
  mainWindow().statusBar()->showMessage(q(caption::kCopiedIntoSchedule) +
                                            QString::fromStdString(m_search->list().trimmed("item")),
                                        10000);
  CursorGrid* view = agreement ? schedule->agreementView() : schedule->personalView();
  schedule->bringForward();
  view->setFocus(Qt::OtherFocusReason);
}

void registerPastDataWindow(WindowRegistry& registry) {
  registry.registerFactory(PastDataWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<PastDataWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
