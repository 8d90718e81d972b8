/*
 * Builds the condition inputs and turns what the user does with them into search operations run
 * through the window. Focus and field choice are linked: entering an input selects its choice, and
 * fieldChosen() passes that choice to the search and relabels the compose buttons. The filter text
 * travels both ways, shown by redraw() and read back when the user edits it. The constructor's
 * order matters, since later steps use the layout, the inputs and the buttons made earlier.
 */
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "store/date_text.h"
#include "ui/captions.h"
#include "ui/lookup/project_search_panels.h"
#include "ui/lookup/project_search_window.h"
#include "ui/widgets/condition_box.h"
#include "ui/widgets/date_box.h"
#include "ui/widgets/korean_input.h"
#include "ui/widgets/option_group.h"

namespace zentavo::ui {

using core::ProjectSearchChange;
using Field = core::SearchField;

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }
QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

SearchConditionPanel::SearchConditionPanel(ProjectSearchWindow& w, QWidget* parent)
    : ProjectSearchPanel(w, caption::kFieldChoice, "conditionGroup", parent), m_w(w) {
  core::ProjectSearch& search = w.search();
  const bool work = w.kind() == core::SearchKind::DailyWork;
  m_picker = new DatePicker(this);
  m_picker->setObjectName(QStringLiteral("datePicker"));
  m_picker->setAccessibleName(q(caption::kDatePicker));
  m_picker->setCalendarPopup(true);
  m_picker->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
  connect(m_picker, &QDateEdit::dateChanged, &w, w.guard([this](const QDate& d) {
            // in is a local copy of the boxes. It is passed to goToDate() and whatever that leaves
            // in it is written back, which happens after a failed run as well.
            core::SearchInputs in = m_w.inputs();
            m_w.run([&] { return m_w.search().goToDate(store::formatDate(store::Ymd{d.year(), d.month(), d.day()}), in); });
            setInputs(in);
          }));
  m_field = new OptionGroup({q(caption::kMajorStepChoice), q(caption::kMinorStepChoice), q(caption::kResourceChoice),
                             q(caption::kDateRangeChoice), q(caption::kMonthDayChoice)},
                            Qt::Horizontal, this);
  m_field->setObjectName(QStringLiteral("fieldChoice"));
  m_field->setAccessibleName(q(caption::kFieldChoice));
  // The button is hidden and not left out, so the numbers of the other choices still match
  // core::SearchField in both searches.
  if (!work) m_field->button(static_cast<int>(Field::Resource))->hide();
  connect(m_field, &OptionGroup::valueChanged, this, [this] { fieldChosen(); });
  auto* top = new QHBoxLayout;
  top->addWidget(m_picker);
  top->addWidget(m_field, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  // Must come after the layout is set, because layInputs() fetches it through layout() and appends
  // its row below the picker.
  layInputs(work);

  auto compose = [this](core::Joiner joiner) {
    // The joiner is copied into the inner lambda, which outlives this local one. The inputs are
    // read at the click, not when the button is made.
    return [this, joiner] { m_w.run([&] { return m_w.search().compose(joiner, m_w.inputs()); }); };
  };
  QHBoxLayout* buttons =
      buttonRow(w, this,
                {{caption::kFind, "find", [this] { m_w.run([this] { return m_w.search().find(m_w.inputs()); }); }},
                 {caption::kAndButton, "and", compose(core::Joiner::And)},
                 {caption::kOrButton, "or", compose(core::Joiner::Or)},
                 {caption::kClearButton, "cl", [this] { m_w.run([this] { return m_w.search().clear(); }); }}});
  // The buttons are found by the object names given above; with another name the pointer would be
  // null. Both must be set before the field value below, since a change of value calls
  // fieldChosen(), which uses them.
  m_and = findChild<QPushButton*>(QStringLiteral("and"));
  m_or = findChild<QPushButton*>(QStringLiteral("or"));
  m_condition = new ConditionBox(this);
  m_condition->setAccessibleName(q(caption::kFilterBox));
  connect(m_condition, &ConditionBox::edited, &w, w.guard([this](const QString& text) {
            m_w.run([&] { return m_w.search().readFilterBack(text.toStdString()); });
          }));

  layout->addLayout(buttons);
  layout->addWidget(m_condition);

  // The saved day and field.
  m_field->setValue(static_cast<int>(search.field()));
  if (auto d = store::parseDate(search.day())) {
    // A dateChanged here would run the handler above, which asks the window for its inputs. The
    // window reaches them through its own pointer to this panel, and that is not assigned until
    // this constructor returns.
    m_picker->blockSignals(true);
    m_picker->setDate(QDate(d->year, d->month, d->day));
    m_picker->blockSignals(false);
  }
}

// The inputs under their labels in one row; the resource only in the daily
// work search.
void SearchConditionPanel::layInputs(bool work) {
  m_major = input(new QLineEdit(this), "major", caption::kMajorStepChoice, Field::Major);
  m_minor = input(new QLineEdit(this), "minor", caption::kMinorStepChoice, Field::Minor);
  // Created in the memo search too and only hidden there, so inputs() and setInputs() can use it
  // without a null test.
  m_resource = input(new QLineEdit(this), "resource", caption::kResourceChoice, Field::Resource);
  m_resource->setVisible(work);
  m_date = new DateBox(this);
  input(m_date, "date", caption::kDateRangeChoice, Field::DateRange);
  m_monthDay = input(new QLineEdit(this), "monthDay", caption::kMonthDayChoice, Field::MonthDay);
  // The mask takes two digits, a dot and two digits, as in 03.07. The dot belongs to the text, so
  // text() of an empty box returns "." and not an empty string.
  m_monthDay->setInputMask(QStringLiteral("99.99"));
  for (QLineEdit* b : {static_cast<QLineEdit*>(m_date), m_monthDay}) setKoreanInput(b, KoreanInput::Off);

  auto* boxes = new QGridLayout;
  int column = 0;
  for (auto [widget, text] : std::initializer_list<std::pair<QWidget*, const char*>>{
           {m_major, caption::kMajorStepChoice}, {m_minor, caption::kMinorStepChoice},
           {m_resource, caption::kResourceChoice}, {m_date, caption::kDateRangeChoice},
           {m_monthDay, caption::kMonthDayChoice}}) {
    // column advances only for a widget that is placed, so skipping the resource leaves no gap:
    // the date then takes column 2 and the month-day box column 3, instead of 3 and 4.
    if (widget == m_resource && !work) continue;
    auto* label = new QLabel(q(text), this);
    label->setBuddy(widget);
    boxes->addWidget(label, 0, column);
    boxes->addWidget(widget, 1, column++);
  }
  static_cast<QVBoxLayout*>(layout())->addLayout(boxes);
}

core::SearchInputs SearchConditionPanel::inputs() const {
  // The values are matched to core::SearchInputs by position and are all strings, so swapping two
  // of them would still compile.
  return {m_major->text().toStdString(), m_minor->text().toStdString(), m_resource->text().toStdString(),
          m_date->date().toStdString(), m_monthDay->text().toStdString()};
}

void SearchConditionPanel::setInputs(const core::SearchInputs& in) {
  m_major->setText(q(in.major));
  m_minor->setText(q(in.minor));
  m_resource->setText(q(in.resource));
  m_date->setDate(q(in.date));
  m_monthDay->setText(q(in.monthDay));
}

void SearchConditionPanel::redraw(core::ProjectSearchChanges changes) {
  if (!changes.has(ProjectSearchChange::Filter)) return;
  m_condition->showCondition(q(m_w.search().filterText()));
}

bool SearchConditionPanel::eventFilter(QObject* watched, QEvent* event) {
  // Selects the choice that belongs to the box being entered; for example, entering the month-day
  // box selects Field::MonthDay. The event is then passed on, so the box still handles its own
  // focus.
  if (event->type() == QEvent::FocusIn)
    if (auto* b = qobject_cast<QLineEdit*>(watched); b && b->property("searchField").isValid())
      m_field->setValue(b->property("searchField").toInt());
  return ProjectSearchPanel::eventFilter(watched, event);
}

QLineEdit* SearchConditionPanel::input(QLineEdit* made, const char* objectName, const char* caption, Field field) {
  made->setObjectName(q(objectName));
  made->setAccessibleName(q(caption));
  made->setProperty("searchField", static_cast<int>(field));
  made->installEventFilter(this);
  // Enter in an input searches as the find button does. On a box with an input mask, Qt emits
  // returnPressed only once the mask is filled, so a half-typed month and day starts no search.
  connect(made, &QLineEdit::returnPressed, &m_w,
          m_w.guard([this] { m_w.run([this] { return m_w.search().find(m_w.inputs()); }); }));
  return made;
}

// The date choice relabels the compose buttons ">=" and "<=".
void SearchConditionPanel::fieldChosen() {
  const bool range = m_field->value() == static_cast<int>(Field::DateRange);
  // Only the captions change: under the date choice the two buttons still send Joiner::And and
  // Joiner::Or.
  m_and->setText(q(range ? caption::kAtOrAfterButton : caption::kAndButton));
  m_or->setText(q(range ? caption::kAtOrBeforeButton : caption::kOrButton));
  m_and->setAccessibleName(m_and->text());
  m_or->setAccessibleName(m_or->text());
  // A value of 0 or less is not passed on, and the search keeps the field it had.
  if (m_field->value() > 0) m_w.search().setField(static_cast<Field>(m_field->value()));
}

}  // namespace zentavo::ui
