/*
 * Keeps one window in step with a chosen day. Operations run on m_schedule and return the set of
 * things they changed; run() passes that set to apply(), which hands it to the panels in m_panels.
 * Signals from the project and the diary lists enter the same path from outside. opening() has to
 * open the schedule before it builds the panels, and to fill m_panels before the first day is
 * shown. m_opened spans the time from opening() to closing(), and the focus handler and the
 * callbacks handed to other windows do nothing outside it.
 */
#include "ui/diary/schedule_window.h"

#include <QDate>
#include <QPointer>
#include <QStatusBar>

#include "ui/captions.h"
#include "ui/diary/anniversary_editor_window.h"
#include "ui/diary/past_data_window.h"
#include "ui/diary/schedule_panels.h"
#include "ui/shell/main_window.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/field_form.h"
#include "ui/widgets/month_calendar.h"

namespace zentavo::ui {

using core::ScheduleChange;

ScheduleWindow::ScheduleWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context, WindowDef{kName, QString::fromUtf8(caption::kSchedule)}, mode) {
  setObjectName(QStringLiteral("schedule"));
  // The schedule puts its questions to the user through this callback, which drops the second
  // string. The window owns the schedule, so the captured this outlives the callback.
  m_schedule = std::make_unique<core::Schedule>(
      workspace(), session(),
      [this](const std::string& text, const std::string&) { return ask(QString::fromStdString(text)); });
}

ScheduleWindow::~ScheduleWindow() = default;

bool ScheduleWindow::opening() {
  m_schedule->open();
  m_choices = core::loadWeatherChoices(session());
  m_form = new FieldForm(*this);

  // The left column: the day, its calendar values and its weather. The right:
  // the contact above the two diary lists, which take what height there is,
  // and the memos; so the window is no taller than its left column and fits
  // a 1024x768 screen.
  m_day = new DayPanel(*this, this);
  auto* sky = new SkyPanel(*this, this);
  auto* weather = new WeatherPanel(*this, this);
  auto* contact = new ContactPanel(*this, this);
  m_personal = new DiaryListPanel(*this, core::DiaryList::Personal, this);
  m_agreements = new AgreementPanel(*this, this);
  m_memos = new MemoPanel(*this, this);
  m_panels = {m_day, sky, weather, contact, m_personal, m_agreements, m_memos};

  layPanels(this, {{{m_day}, {sky}, {weather}}, {{contact}, {m_personal, 2}, {m_agreements, 3}, {m_memos, 1}}}, {});
  resize(1000, 760);

  // The redraw is queued, so it runs from the event loop and not inside the code that sent the
  // update. With this as the context object, Qt drops the queued call if the window is destroyed
  // first.
  m_projectHeard = core::projectSignal(workspace()).subscribe([this](const core::ProjectUpdate& update) {
    if (update.changes.has(core::ProjectChange::MemoGrid))
      QMetaObject::invokeMethod(this, [this] { apply(ScheduleChange::Memos); }, Qt::QueuedConnection);
  });
  m_diaryHeard = core::diaryWritten(workspace()).subscribe([this](core::DiaryWrite write) { heardDiary(write); });
  // Set before the first day is shown, so that a focus event arriving during the rest of opening()
  // already reaches the schedule.
  m_opened = true;
  // The date is read once, so year, month and day belong to the same date even if midnight passes
  // between the calls.
  const QDate today = QDate::currentDate();
  showDay(today.year(), today.month(), today.day());
  // The agreement list gets the focus as the window shows. Its row, and the
  // contact that row brings, are settled now: the contact group then shows
  // its contact from the start instead of changing as the window appears.
  agreementView()->takeFocusRow();
  setFirstFocus(agreementView());
  return true;
}

void ScheduleWindow::closing() {
  // Pending typing is written before the work areas go.
  m_form->commitFocused();
  const QPoint p = storedPosition();
  m_schedule->close(p.x(), p.y());
  m_projectHeard.end();
  m_diaryHeard.end();
  // From here a target() still held by another window returns no place and ignores copied rows,
  // even while the window object exists.
  m_opened = false;
}

void ScheduleWindow::activated() { focusReceived(); }

void ScheduleWindow::run(const std::function<core::ScheduleChanges()>& operation, const Place& where,
                         core::ScheduleChanges onFailure) {
  core::ScheduleChanges changes;
  // changes is assigned only when operation() returns, so after a failure it is empty and
  // onFailure stands in. With the default empty onFailure, apply() returns at once and nothing is
  // redrawn.
  if (!guarded([&] { changes = operation(); }, where)) changes = onFailure;
  apply(changes);
}

void ScheduleWindow::apply(core::ScheduleChanges changes) {
  if (!changes) return;
  // Each panel has its own guard, so one that fails to redraw does not keep the later ones from
  // redrawing.
  for (SchedulePanel* p : m_panels) guarded([&] { p->redraw(changes); });
}

void ScheduleWindow::showDay(int year, int month, int day) {
  // The calendar moves first and so shows the new day even if setDay() fails; kDayChange then
  // makes the panels redraw in that case too.
  m_day->calendar()->showDate(year, month, day);
  run([&] { return m_schedule->setDay(year, month, day); }, {"diary"}, core::kDayChange);
}

void ScheduleWindow::contactPicked() { apply({ScheduleChange::Contact, ScheduleChange::Agreements}); }

core::ScheduleTarget ScheduleWindow::target() {
  // The callbacks may be called after this window is gone. The QPointer turns null then, and the
  // place is read afresh at each call, so the caller gets the day and contact chosen now, not
  // those at the time it was opened.
  QPointer<ScheduleWindow> self(this);
  return {.place = [self]() -> std::optional<core::SchedulePlace> {
            if (!self || !self->m_opened) return std::nullopt;
            core::Schedule& s = self->schedule();
            return core::SchedulePlace{s.chosenDay(), s.contactCode(), s.contactName()};
          },
          .copied = [self](core::DiaryList list) {
            if (self && self->m_opened) self->rowCopiedIn(list);
          }};
}

void ScheduleWindow::openPastData(core::DiaryList list) {
  openPastDataSearch(*this, list == core::DiaryList::Personal ? "obdr1" : "obdr2", target());
}

void ScheduleWindow::heardDiary(core::DiaryWrite write) {
  switch (write) {
    case core::DiaryWrite::PersonalRow: apply(ScheduleChange::Anniversaries); break;
    case core::DiaryWrite::AgreementRow: apply(ScheduleChange::Agreements); break;
    case core::DiaryWrite::Expansion:
      // An expansion moves the list cursors before the redraw, whereas a single written row needs
      // only its own list redrawn. If positioning fails, neither list is redrawn.
      run([&] {
        m_schedule->lists().positionOnDay();
        return core::ScheduleChanges{ScheduleChange::Anniversaries, ScheduleChange::Agreements};
      });
      break;
  }
}

void ScheduleWindow::rowCopiedIn(core::DiaryList list) {
  bringForward();
  (list == core::DiaryList::Agreement ? agreementView() : personalView())->setFocus(Qt::OtherFocusReason);
}

void ScheduleWindow::focusReceived() {
  if (m_opened) run([&] { return m_schedule->focusGained(); });
}

void ScheduleWindow::add(core::DiaryList list) {
  core::ScheduleChanges changes;
  // changes is also kept outside the lambda, because run() does not return it. It stays empty
  // after a failure, and then no name field takes the focus. For an agreement that comes back with
  // ContactWanted as well, the focus is left where it is.
  run([&] { return changes = m_schedule->add(list); }, {list == core::DiaryList::Personal ? "diary1" : "diary2"});
  if (changes.has(ScheduleChange::Anniversaries)) m_personal->focusName();
  if (changes.has(ScheduleChange::Agreements) && !changes.has(ScheduleChange::ContactWanted)) m_agreements->focusName();
}

void ScheduleWindow::remove(core::DiaryList list) {
  DiaryListPanel* panel = list == core::DiaryList::Personal ? m_personal : m_agreements;
  core::ScheduleChanges changes;
  run([&] { return changes = m_schedule->remove(list); }, {list == core::DiaryList::Personal ? "diary1" : "diary2"});
  // The marked row is hidden: the list shows its neighbour.
  if (changes) panel->grid()->setFocus(Qt::OtherFocusReason);
}

void ScheduleWindow::registerRow(core::DiaryList list) {
  guarded(
      [&] {
        const auto registration = m_schedule->lists().registerRow(list);
        if (!registration) {
          tell(QString::fromUtf8(caption::kNothingToRegister));
          return;
        }
        // The name comes from the row the memorial cursor stands on after registerRow(), so it is
        // read before the editor opens.
        const QString item = QString::fromStdString(workspace().cursor("memorial").trimmed("item"));
        tell(QString::fromUtf8(registration->added ? caption::kRegistered : caption::kAlreadyRegistered) + item);
        // The anniversary editor opens on it when that window exists.
        if (!registry().hasFactory(core::window::ombs)) return;
        AnniversaryEditorWindow* editor = openAnniversaryEditor(*this, registration->mode, target());
        // Only an agreement row hands its contact to the editor; a personal row hands over an
        // empty code and name. The editor pointer may be null, so both branches test it.
        if (editor && list == core::DiaryList::Agreement)
          editor->takeContact(registration->contactCode, registration->contactName);
        else if (editor)
          editor->takeContact({}, {});
      },
      {"memorial"});
}

// The timeout is in milliseconds: the text disappears after 10 seconds unless another message
// replaces it sooner.
void ScheduleWindow::tell(const QString& text) { mainWindow().statusBar()->showMessage(text, 10000); }

// These accessors go through panels that opening() creates, so they must not be called before it
// has run.
CursorGrid* ScheduleWindow::personalView() const { return m_personal->grid(); }
CursorGrid* ScheduleWindow::agreementView() const { return m_agreements->grid(); }
CursorGrid* ScheduleWindow::memoView() const { return m_memos->grid(); }
ConditionPanel* ScheduleWindow::conditionPanel() const { return m_agreements->condition(); }

void registerScheduleWindow(WindowRegistry& registry) {
  registry.registerFactory(ScheduleWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<ScheduleWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
