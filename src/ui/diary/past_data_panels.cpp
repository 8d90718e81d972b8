/*
 * Builds the search half and the list half of the past-data window and keeps both in step with the
 * search object the window holds. Most user actions go through the window's run, and the changes
 * they return come back to redraw in both panels. Focusing a box sets the search choice, which is
 * passed on to the search before Return or a button sends it the five box texts. Moving to another
 * row of the list is announced as a Row change, from which the search panel fills its boxes.
 */
#include "ui/diary/past_data_panels.h"

#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "store/date_text.h"
#include "ui/captions.h"
#include "ui/diary/past_data_window.h"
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

// Lunar rows on light yellow, leap months in blue; the date in italics when
// the row repeats, underlined as well when monthly.
StyleFunction rowStyle(bool date) {
  return [date](const GridRow& row) {
    // A row with id1 "1" is black on yellow, one with "2" blue on yellow. In the date cell id2 of
    // 1 gives italics, and 2 gives italics with the underline.
    CellStyle s;
    s.background = row.number("id1") > 0 ? QColor(255, 255, 196) : QColor(Qt::white);
    s.foreground = row.trimmed("id1") == "2" ? QColor(0, 0, 255) : QColor(Qt::black);
    s.italic = date && row.number("id2") > 0;
    s.underline = date && row.number("id2") > 1;
    return s;
  };
}

}  // namespace

PastSearchPanel::PastSearchPanel(PastDataWindow& w, bool agreement, QWidget* parent)
    : PastDataPanel(w, caption::kPastSearch, "searchGroup", parent), m_w(w) {
  const char* nameCaption = agreement ? caption::kAgreementName : caption::kAnniversaryName;
  m_calendar = new MonthCalendar(this);
  m_calendar->setObjectName(QStringLiteral("calendar"));
  m_calendar->setAccessibleName(q(caption::kMonthCalendar));
  connect(m_calendar, &QCalendarWidget::selectionChanged, &w, w.guard([this] {
    const QDate d = m_calendar->selectedDate();
    m_w.run([&] { return m_w.search().setDay(store::formatDate(store::Ymd{d.year(), d.month(), d.day()})); });
    // The window creates the list panel after this one, so list() may be used in handlers but not
    // directly in this constructor.
    m_w.list()->setFocus(Qt::OtherFocusReason);
  }));
  // The note choice has no button: clicking into the note box chooses it.
  m_choice = new OptionGroup({q(caption::kPartyName), q(nameCaption), q(caption::kNote), q(caption::kDateRangeChoice),
                              q(caption::kMonthDayChoice)},
                             Qt::Horizontal, this);
  m_choice->setObjectName(QStringLiteral("searchChoice"));
  m_choice->setAccessibleName(q(caption::kPastSearch));
  // The note is the third caption. Hiding its button instead of leaving it out keeps the numbers
  // of the two choices after it.
  m_choice->button(3)->hide();
  connect(m_choice, &OptionGroup::valueChanged, this, [this] { choiceChanged(); });
  m_contactName = box(new QLineEdit(this), "contactName", caption::kPartyName, Choice::ContactName);
  m_name = box(new QLineEdit(this), "name", nameCaption, Choice::Name);
  m_note = box(new QLineEdit(this), "note", caption::kNote, Choice::Note);
  // Made outside box() because that returns a plain QLineEdit pointer, while m_date needs the
  // DateBox type for date() and setDate().
  m_date = new DateBox(this);
  box(m_date, "date", caption::kDate, Choice::DateRange);
  m_monthDay = box(new QLineEdit(this), "monthDay", caption::kMonthDayChoice, Choice::MonthDay);
  // With this mask the text keeps its dot, so an empty box reads "." and not an empty string;
  // boxes() passes it on like that.
  m_monthDay->setInputMask(QStringLiteral("99.99"));
  // The cast gives both list elements one type; without it the loop's initializer list could not
  // be deduced.
  for (QLineEdit* b : {static_cast<QLineEdit*>(m_date), m_monthDay}) setKoreanInput(b, KoreanInput::Off);

  // The button handlers outlive this local name, but they refer to the search object itself, which
  // the window owns.
  core::PastDataSearch& search = w.search();
  QHBoxLayout* buttons =
      buttonRow(w, this,
                {{caption::kFind, "find", [this, &search] { m_w.run([&] { return search.find(boxes()); }); }},
                 {caption::kAndButton, "and",
                  [this, &search] { m_w.run([&] { return search.compose(core::Joiner::And, boxes()); }); }},
                 {caption::kOrButton, "or",
                  [this, &search] { m_w.run([&] { return search.compose(core::Joiner::Or, boxes()); }); }},
                 {caption::kClearButton, "cl", [this, &search] { m_w.run([&] { return search.clear(); }); }}});
  // buttonRow returns only the layout, so the two buttons are looked up by the object names given
  // above. This must precede any call of choiceChanged, which writes to both unchecked.
  m_and = findChild<QPushButton*>(QStringLiteral("and"));
  m_or = findChild<QPushButton*>(QStringLiteral("or"));
  m_filter = new QLineEdit(this);
  m_filter->setObjectName(QStringLiteral("filter"));
  m_filter->setAccessibleName(q(caption::kFilterBox));
  connect(m_filter, &QLineEdit::editingFinished, &w, w.guard([this] {
    // editingFinished also fires when the box merely loses the focus, so unedited text is ignored.
    // The flag is cleared before run, because run may move the focus to the list and fire the
    // signal again.
    if (!m_filter->isModified()) return;
    m_filter->setModified(false);
    // Filter is added to whatever the search reports, so the box is always rewritten with the
    // search's own wording of the condition.
    m_w.run([this] { return m_w.search().readFilterBack(m_filter->text().toStdString()) | PastDataChange::Filter; });
  }));

  auto* grid = new QGridLayout;
  int row = 0;
  for (auto [widget, text] :
       std::initializer_list<std::pair<QWidget*, const char*>>{{m_contactName, caption::kPartyName},
                                                               {m_name, nameCaption},
                                                               {m_note, caption::kNote},
                                                               {m_date, caption::kDate},
                                                               {m_monthDay, caption::kMonthDayChoice}}) {
    auto* label = new QLabel(q(text), this);
    label->setBuddy(widget);
    grid->addWidget(label, row, 0);
    grid->addWidget(widget, row++, 1);
  }
  auto* right = new QVBoxLayout;
  right->addWidget(m_choice);
  right->addLayout(grid);
  right->addLayout(buttons);
  right->addWidget(m_filter);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(m_calendar);
  layout->addLayout(right, 1);
  // Set last, since a change of value runs choiceChanged, which needs the search and both compose
  // buttons in place.
  m_choice->setValue(static_cast<int>(search.choice()));
}

core::PastDataBoxes PastSearchPanel::boxes() const {
  // The fields are filled by position, so this order must match the declaration of PastDataBoxes.
  return {m_contactName->text().toStdString(), m_name->text().toStdString(), m_note->text().toStdString(),
          m_date->date().toStdString(), m_monthDay->text().toStdString()};
}

void PastSearchPanel::redraw(core::PastDataChanges changes) {
  core::PastDataSearch& search = m_w.search();
  if (changes.has(PastDataChange::Filter)) {
    m_filter->setText(QString::fromStdString(search.filterText()));
    m_filter->setModified(false);
  }
  if (changes.has(PastDataChange::Day)) {
    const std::string& d = search.day();
    // The parts are cut by position: "2026.03.15" shows 2026, 3 and 15 in the calendar, and
    // "03.15" goes into the month-day box. A day of any other length leaves the calendar alone and
    // empties that box.
    if (d.size() == 10)
      m_calendar->showDate(std::stoi(d.substr(0, 4)), std::stoi(d.substr(5, 2)), std::stoi(d.substr(8, 2)));
    m_date->setDate(QString::fromStdString(d));
    m_monthDay->setText(QString::fromStdString(d.size() == 10 ? d.substr(5, 5) : std::string()));
  }
  // Handled after Day, so when both changed the date boxes end up with the row's date while the
  // calendar keeps the chosen day. At the end of the list the boxes keep their text, and the note
  // box is not filled from the row.
  if (changes.has(PastDataChange::Row) && !search.list().eof()) {
    const core::PastDataBoxes b = core::boxesOfRow(search.list());
    m_contactName->setText(QString::fromStdString(b.contactName));
    m_name->setText(QString::fromStdString(b.name));
    m_date->setDate(QString::fromStdString(b.date));
    m_monthDay->setText(QString::fromStdString(b.monthDay));
  }
}

bool PastSearchPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn)
    if (auto* b = qobject_cast<QLineEdit*>(watched); b && b->property("searchChoice").isValid())
      m_choice->setValue(b->property("searchChoice").toInt());
  return PastDataPanel::eventFilter(watched, event);
}

QLineEdit* PastSearchPanel::box(QLineEdit* made, const char* objectName, const char* text, Choice choice) {
  made->setObjectName(QString::fromUtf8(objectName));
  made->setAccessibleName(q(text));
  made->setProperty("searchChoice", static_cast<int>(choice));
  made->installEventFilter(this);
  connect(made, &QLineEdit::returnPressed, &m_w,
          m_w.guard([this] { m_w.run([this] { return m_w.search().find(boxes()); }); }));
  return made;
}

void PastSearchPanel::choiceChanged() {
  const bool range = m_choice->value() == static_cast<int>(Choice::DateRange);
  // Only the captions change: the buttons still compose with And and Or, and the choice passed on
  // below tells the search that a date range is meant.
  m_and->setText(q(range ? caption::kAtOrAfterButton : caption::kAndButton));
  m_or->setText(q(range ? caption::kAtOrBeforeButton : caption::kOrButton));
  m_and->setAccessibleName(m_and->text());
  m_or->setAccessibleName(m_or->text());
  m_w.search().setChoice(static_cast<Choice>(std::max(1, m_choice->value())));
}

PastListPanel::PastListPanel(PastDataWindow& w, bool agreement, QWidget* parent)
    : PastDataPanel(w, caption::kPastList, "listGroup", parent), m_w(w) {
  const char* nameCaption = agreement ? caption::kAgreementName : caption::kAnniversaryName;
  m_grid = listGrid(w, core::PastDataSearch::kList, QStringLiteral("pastRows"), q(caption::kPastList),
                    {{ColumnKind::ReadDate, "ymd", caption::kDate, "0000.00.000", rowStyle(true)},
                     {ColumnKind::Text, "ctname1", caption::kPartyName, "대상자대상자", rowStyle(false)},
                     {ColumnKind::Text, "item", nameCaption, "기념일기념일", rowStyle(false)},
                     {ColumnKind::Text, "note", caption::kNote, "MMMMMMMMMMMMMMMMMMMMMMMM", {}, {}, true},
                     {ColumnKind::Check, "check", caption::kDone}},
                    this);
  m_grid->setGridToolTip(q(caption::kPastTip));
  // Column 1 is ctname1. It is hidden, not left out, so both modes share one column table and item
  // stays at 2.
  m_grid->setColumnHidden(1, !agreement);
  connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, &w,
          w.guard([this](const QModelIndex& current) {
            // The cursor has already moved, so there is no operation to run; the panels only have
            // to be told.
            if (current.isValid()) m_w.apply(PastDataChange::Row);
          }));
  auto* copy = buttonRow(w, this, {{caption::kToSchedule, "copy", [this] { m_w.copyIntoSchedule(); }}});
  copy->insertStretch(0, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_grid, 1);
  layout->addLayout(copy);
}

void PastListPanel::redraw(core::PastDataChanges changes) {
  if (changes.has(PastDataChange::List)) m_grid->refresh();
}

}  // namespace zentavo::ui
