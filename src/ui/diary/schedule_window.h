// The schedule window (`schedule`, held in `oscd`): the program's home window,
// built around one chosen day. It is the list of its panels (the day, the
// calendar and weather, the contact, the anniversaries, the agreements, the
// memos) and the wiring between them: every operation runs in core::Schedule,
// returns what it changed, and apply() hands that to every panel. What other
// windows write into its lists (a past row copied in, the year expanded) it
// hears on the diary-written signal and redraws itself; the windows it opens
// for that are handed its target (its day, its contact, its reaction to a copy).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/diary/diary_written.h"
#include "core/diary/schedule.h"
#include "core/forms/edit_protocol.h"
#include "core/projects/project_changes.h"
#include "core/shell/window_ids.h"
#include "ui/shell/window_base.h"
#include "ui/widgets/panel.h"

namespace zentavo::ui {

class ConditionPanel;
class CursorGrid;
class CursorGridModel;
class FieldForm;
class WindowRegistry;
class AgreementPanel;
class DiaryListPanel;
class MemoPanel;
class DayPanel;

using SchedulePanel = Panel<core::ScheduleChange>;

class ScheduleWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = core::window::oscd;

  ScheduleWindow(const WindowContext& context, const std::string& mode);
  ~ScheduleWindow() override;

  core::Schedule& schedule() { return *m_schedule; }
  FieldForm& form() { return *m_form; }
  const core::WeatherChoices& choices() const { return m_choices; }

  // Runs an operation of the schedule inside the error boundary and redraws
  // what it changed; when it fails, what it may have changed before it did.
  void run(const std::function<core::ScheduleChanges()>& operation, const Place& where = {},
           core::ScheduleChanges onFailure = {});
  // Every panel redraws what it shows of the changes.
  void apply(core::ScheduleChanges changes);

  // Moves the month calendar to the day and runs the day change.
  void showDay(int year, int month, int day);
  // The customer card picked a contact: the contact group and the agreements.
  void contactPicked();
  // "지난자료": the past-data search of the list, copying into this window.
  void openPastData(core::DiaryList list);
  // The window received the focus: the agreement row's contact becomes current
  // and the memo list is redrawn.
  void focusReceived();

  // The list commands.
  void add(core::DiaryList list);
  void remove(core::DiaryList list);
  void registerRow(core::DiaryList list);
  // Shows a line in the main window's status line.
  void tell(const QString& text);

  CursorGrid* personalView() const;
  CursorGrid* agreementView() const;
  CursorGrid* memoView() const;
  ConditionPanel* conditionPanel() const;

 protected:
  bool opening() override;
  void closing() override;
  void activated() override;

 private:
  // What a window opened from here is handed: the chosen day and contact while
  // this window is open, and the copy's reaction.
  core::ScheduleTarget target();
  // Another window wrote into the lists: a copied row listed, or after an
  // expansion both lists positioned on the chosen day.
  void heardDiary(core::DiaryWrite write);
  // A row copied in: this window comes forward with that list focused.
  void rowCopiedIn(core::DiaryList list);

  std::unique_ptr<core::Schedule> m_schedule;
  core::WeatherChoices m_choices;
  FieldForm* m_form = nullptr;
  std::vector<SchedulePanel*> m_panels;
  DayPanel* m_day = nullptr;
  DiaryListPanel* m_personal = nullptr;
  AgreementPanel* m_agreements = nullptr;
  MemoPanel* m_memos = nullptr;
  // The project memos it lists change in the project document too.
  core::ProjectSignal::Subscription m_projectHeard;
  core::DiaryWrittenSignal::Subscription m_diaryHeard;
  bool m_opened = false;
};

// Registers the schedule window under "oscd".
void registerScheduleWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
