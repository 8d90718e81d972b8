// The past-data search (`sbdr`, held in `obdr`): a month calendar and the
// search boxes beside the list of one kind of the year diary's rows; "<<"
// copies the current row into the schedule window's chosen day. The rules are
// core::PastDataSearch; its two panels (past_data_panels.h) redraw from the
// changes the search's operations return.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
  // "<<": the current row into the schedule window's chosen day.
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
};

// Registers the search under "obdr".
void registerPastDataWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
