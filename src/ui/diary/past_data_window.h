// The past-data search (`sbdr`, held in `obdr`): a month calendar and the
// search boxes beside the list of one kind of the year diary's rows; "<<"
// copies the current row into the chosen day of the schedule window that
// opened it (openPastDataSearch hands its target). The rules are
// core::PastDataSearch; its two panels (past_data_panels.h) redraw from the
// changes the search's operations return. The copy is told on the diary-written
// signal, from which the schedule window redraws its list.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/diary/diary_written.h"
#include "core/diary/past_data_search.h"
#include "core/shell/window_ids.h"
#include "ui/shell/window_base.h"
#include "ui/widgets/panel.h"

namespace zentavo::ui {

class CursorGrid;
class WindowRegistry;
class PastSearchPanel;
class PastListPanel;
using PastDataPanel = Panel<core::PastDataChange>;

class PastDataWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = core::window::obdr;

  PastDataWindow(const WindowContext& context, const std::string& mode);
  ~PastDataWindow() override;

  core::PastDataSearch& search() { return *m_search; }
  // Runs an operation inside the error boundary; every panel redraws what it
  // changed, and the list takes the focus when it was listed anew.
  void run(const std::function<core::PastDataChanges()>& operation);
  void apply(core::PastDataChanges changes);
  // The schedule window that opened the search: its day becomes the search's
  // when none was stored, and "<<" copies into it from now on.
  void handOff(core::ScheduleTarget target);
  // "<<": the current row into the target's chosen day; nothing without a
  // schedule window.
  void copyIntoSchedule();
  CursorGrid* list() const;

 protected:
  bool opening() override;
  void closing() override;

 private:
  core::PastDataMode m_mode;
  std::unique_ptr<core::PastDataSearch> m_search;
  PastSearchPanel* m_searchPanel = nullptr;
  PastListPanel* m_listPanel = nullptr;
  std::vector<PastDataPanel*> m_panels;
  core::ScheduleTarget m_target;
};

// Opens (or brings forward) the search of `mode` ("obdr1", "obdr2") and hands
// it the schedule window's target.
void openPastDataSearch(WindowBase& caller, const std::string& mode, core::ScheduleTarget target);

// Registers the search under "obdr".
void registerPastDataWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
