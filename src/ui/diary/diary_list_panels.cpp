// The list panels of the schedule window: the anniversaries, the agreements
// with their options and condition, and the project memos.
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QVBoxLayout>

#include "ui/captions.h"
#include "ui/contacts/customer_window.h"
#include "ui/diary/schedule_panels.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/condition_panel.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/option_group.h"
#include "ui/widgets/panel.h"

namespace zentavo::ui {

using core::DiaryList;
using core::ScheduleChange;

namespace {

constexpr const char* kDateSample = "0000.00.000";

QColor qcolor(core::Rgb c) { return QColor(c.r, c.g, c.b); }

// The date, name and contact cells of both diary lists: lunar rows on yellow,
// leap months in brown; the date in italics (and underlined) as the row repeats.
StyleFunction diaryStyle(bool fonts) {
  // The flag is captured by value because the returned function outlives this call. With fonts
  // false only the colours follow the row, so the name cells match the date cell without its
  // italics or underline.
  return [fonts](const GridRow& row) {
    const core::RowStyle s = core::diaryRowStyle(row.text("id1"), row.text("id2"));
    CellStyle style;
    style.background = qcolor(s.background);
    style.foreground = qcolor(s.text);
    style.italic = fonts && s.italic;
    style.underline = fonts && s.underline;
    return style;
  };
}

// The buttons of a diary list, beside its grid, named "personalAdd", ...
QVBoxLayout* listButtons(ScheduleWindow& w, DiaryList list, QWidget* parent) {
  const std::string prefix = list == DiaryList::Personal ? "personal" : "agreement";
  // The strings behind c_str() are temporaries that die when this statement ends, so the names can
  // be read only while buttonColumn runs. The handlers keep a reference to the window, which must
  // outlive the buttons.
  return buttonColumn(w, parent,
                   {{caption::kAdd, (prefix + "Add").c_str(), [&w, list] { w.add(list); }},
                    {caption::kDelete, (prefix + "Delete").c_str(), [&w, list] { w.remove(list); }},
                    {caption::kRegister, (prefix + "Register").c_str(), [&w, list] { w.registerRow(list); }},
                    {caption::kPastData, (prefix + "Past").c_str(), [&w, list] { w.openPastData(list); }}});
}

}  // namespace

// For the agreement list this leaves m_grid null and sets no layout; AgreementPanel's constructor
// supplies both. redraw and focusName use m_grid unchecked, so neither may run before that.
DiaryListPanel::DiaryListPanel(ScheduleWindow& window, DiaryList list, QWidget* parent)
    : SchedulePanel(window, list == DiaryList::Personal ? caption::kAnniversaries : caption::kAgreements,
                    list == DiaryList::Personal ? "personalGroup" : "agreementGroup", parent),
      m_w(window),
      m_list(list) {
  if (list != DiaryList::Personal) return;  // the agreement panel makes its own grid, after its options
  m_grid = listGrid(m_w, "diary1", QStringLiteral("personal"), QString::fromUtf8(caption::kAnniversaries),
                    {{ColumnKind::Date, "ymd", caption::kDate, kDateSample, diaryStyle(true)},
                     {ColumnKind::Text, "item", caption::kAnniversaryName, "기념일기념일", diaryStyle(false)},
                     {ColumnKind::Text, "note", caption::kNote, "MMMMMMMMMMMMMMMMMMMMMMMMMMMM"},
                     {ColumnKind::Check, "check", caption::kDone}},
                    this);
  m_grid->setGridToolTip(QString::fromUtf8(caption::kPersonalTip));
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(m_grid, 1);
  layout->addLayout(listButtons(m_w, list, this));
}

void DiaryListPanel::redraw(core::ScheduleChanges changes) {
  // A change of this list's own rows takes precedence: when the rows and the day change together,
  // only the refresh runs.
  if (changes.has(m_list == DiaryList::Personal ? ScheduleChange::Anniversaries : ScheduleChange::Agreements))
    m_grid->refresh();
  else if (changes.has(ScheduleChange::Day))
    m_grid->redraw();  // the note colours follow the chosen day
}

void DiaryListPanel::focusName() {
  const QModelIndex at = m_grid->currentIndex();
  // The name column is 1 in the personal grid (ymd, item) and 2 in the agreement grid (ymd,
  // ctname1, item), so these numbers must follow the column tables. With no current row the grid
  // only takes the focus.
  if (at.isValid()) m_grid->setCurrentIndex(m_grid->gridModel().index(at.row(), m_list == DiaryList::Personal ? 1 : 2));
  m_grid->setFocus(Qt::OtherFocusReason);
}

AgreementPanel::AgreementPanel(ScheduleWindow& window, QWidget* parent)
    : DiaryListPanel(window, DiaryList::Agreement, parent) {
  // Made before the grid, so that Tab goes through them in the order they stand.
  std::vector<OptionGroup*> groups;
  // The groups are read back by index below, so the rows of this table must keep their order. The
  // captions within a row must too, since optionChosen turns their positions into enum values.
  QHBoxLayout* options = optionRow(
      m_w, this,
      {{"scope", {caption::kAll, caption::kSingle}},
       {"repetition", {caption::kAll, caption::kRepeating, caption::kOnce}},
       {"calendarKind", {caption::kAll, caption::kSolar, caption::kLunarOption}}},
      [this] { optionChosen(); }, groups);
  m_scope = groups[0], m_repetition = groups[1], m_kind = groups[2];
  const auto q = [](const char* s) { return QString::fromUtf8(s); };

  m_condition = new ConditionPanel(core::agreementConditionGrammar(m_w.workspace().cursor("diary2").dbf().codec()),
                                   {ConditionPanel::termBox(q(caption::kAnniversaries), QStringLiteral("name"), "item"),
                                    ConditionPanel::termBox(q(caption::kNote), QStringLiteral("note"), "note")},
                                   this);
  m_condition->setObjectName(QStringLiteral("condition"));
  // The inner lambda holds c by reference, so it is valid only while the signal is being handled
  // and run must call it before returning.
  connect(m_condition, &ConditionPanel::conditionChanged, &m_w, m_w.guard([this](const core::UserCondition& c) {
    m_w.run([&] { return m_w.schedule().setCondition(c.tree()); });
  }));
  connect(m_condition, &ConditionPanel::termRefused, &m_w, [this](int, const QString& why) { m_w.refuse(why); });

  m_grid = listGrid(m_w, "diary2", QStringLiteral("agreements"), q(caption::kAgreements),
                    {{ColumnKind::Date, "ymd", caption::kDate, kDateSample, diaryStyle(true)},
                     {ColumnKind::Text, "ctname1", caption::kPartyName, "대상자대상자", diaryStyle(false)},
                     {ColumnKind::Text, "item", caption::kAgreementName, "약정일약정일", diaryStyle(false)},
                     {ColumnKind::Text, "note", caption::kNote, "MMMMMMMMMMMMMMMMMMMMMMMM",
                      [this](const GridRow& row) {
                        // The chosen day is read at each call rather than captured, so after a day
                        // change a redraw recolours the notes without a refresh of the rows.
                        const core::CellStyle s =
                            core::agreementNoteStyle(row.text("ymd"), row.number("check"), m_w.schedule().chosenDay());
                        CellStyle style;
                        style.background = qcolor(s.background);
                        style.foreground = qcolor(s.text);
                        return style;
                      }},
                     {ColumnKind::Check, "check", caption::kDone}},
                    this);
  m_grid->setGridToolTip(q(caption::kAgreementTip));
  // The row's contact becomes the current contact when the row changes and when
  // the list gets the focus.
  connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, &m_w,
          m_w.guard([this](const QModelIndex& current) {
            // Without a current row there is no agreement to follow, and the contact is left as it
            // is.
            if (current.isValid()) m_w.run([this] { return m_w.schedule().followAgreementContact(); });
          }));
  // Needed besides the row signal: coming back to the list on the same row changes no row, yet its
  // contact must become the current one again.
  m_grid->installEventFilter(this);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(options);
  layout->addWidget(m_condition);
  auto* listRow = new QHBoxLayout;
  listRow->addWidget(m_grid, 1);
  listRow->addLayout(listButtons(m_w, DiaryList::Agreement, this));
  layout->addLayout(listRow, 1);
}

bool AgreementPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_grid && event->type() == QEvent::FocusIn)
    m_w.run([this] { return m_w.schedule().followAgreementContact(); });
  // The focus event is observed, not consumed; returning true here would keep it from the grid.
  return DiaryListPanel::eventFilter(watched, event);
}

void AgreementPanel::optionChosen() {
  m_w.run([this] {
    // Option values count from 1 and the enums from 0: the third repetition button has value 3 and
    // becomes RepetitionOption 2. The max turns a value of 0 into enumerator 0 instead of -1.
    return m_w.schedule().setOptions(m_scope->value() == 2 ? core::ContactScope::Single : core::ContactScope::All,
                                     static_cast<core::RepetitionOption>(std::max(0, m_repetition->value() - 1)),
                                     static_cast<core::CalendarOption>(std::max(0, m_kind->value() - 1)));
  });
}

void AgreementPanel::redraw(core::ScheduleChanges changes) {
  if (changes.has(ScheduleChange::Options)) {
    const core::DiaryLists& lists = m_w.schedule().lists();
    // The way back from optionChosen: a stored repetition of 2 selects button 3. The scope is
    // compared by name in both directions, so only the other two enums depend on their numeric
    // order.
    m_scope->setValue(lists.contactScope() == core::ContactScope::All ? 1 : 2);
    m_repetition->setValue(static_cast<int>(lists.repetition()) + 1);
    m_kind->setValue(static_cast<int>(lists.calendarKind()) + 1);
  }
  // Must come before the return below, or changes without ContactWanted would never reach the
  // grid.
  DiaryListPanel::redraw(changes);
  if (!changes.has(ScheduleChange::ContactWanted)) return;
  // The user chooses a contact on the customer card; without it, say why nothing was added.
  if (m_w.registry().hasFactory(core::window::cstmr)) {
    // The card chosen there becomes the contact here ("<<").
    QPointer<ScheduleWindow> schedule(&m_w);
    // The card may call back after the schedule window is gone. The callback therefore holds a
    // QPointer, which turns null when the window is destroyed, and not this panel or a bare
    // reference.
    openCustomerCard(m_w, "schedule", [schedule](const core::ReturnAction&) {
      if (schedule) schedule->contactPicked();
    });
  }
  else
    m_w.refuse(QString::fromUtf8(caption::kNoContactToAdd));
}

MemoPanel::MemoPanel(ScheduleWindow& window, QWidget* parent)
    : SchedulePanel(window, caption::kMemos, "memoGroup", parent), m_w(window) {
  // The empty braces in the date column stand for the style function, so that the fixed colour
  // lands in the field after it; the memo rows have no style that depends on their data.
  m_grid = listGrid(m_w, "mpjt", QStringLiteral("memos"), QString::fromUtf8(caption::kMemos),
                    {{ColumnKind::ReadDate, "ymd", caption::kDate, kDateSample, {}, QColor(255, 255, 128)},
                     {ColumnKind::Text, "pname", caption::kProjectName, "교량공사_2026_001"},
                     {ColumnKind::Text, "process1", caption::kMajorStep, "대일정대일정"},
                     {ColumnKind::Text, "process2", caption::kMinorStep, "대일정대일정"},
                     {ColumnKind::Text, "note", caption::kContent, "MMMMMMMMMMMMMM", {}, {}, true},
                     {ColumnKind::Check, "check", caption::kDone}},
                    this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_grid);
}

void MemoPanel::redraw(core::ScheduleChanges changes) {
  // A day change alone leaves the grid untouched, so an operation that alters the memo rows has to
  // report Memos.
  if (changes.has(ScheduleChange::Memos)) m_grid->refresh();
}

}  // namespace zentavo::ui
