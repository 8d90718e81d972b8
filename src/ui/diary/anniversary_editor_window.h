// The anniversary editor (`memorial`, held in `ombs`): the list of the
// anniversaries with the search boxes above it and the row's groups and
// commands below. Every operation runs in core::AnniversaryEditor and returns
// what it changed; apply() hands that to the three panels. "<<" expands into
// the schedule window that opened the editor (openAnniversaryEditor hands its
// target); the expansion is told on the diary-written signal, from which the
// schedule window positions its lists.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/diary/anniversary_editor.h"
#include "core/diary/diary_written.h"
#include "core/shell/window_ids.h"
#include "ui/shell/window_base.h"
#include "ui/widgets/panel.h"

namespace zentavo::ui {

class CursorGrid;
class WindowRegistry;
using AnniversaryPanel = Panel<core::AnniversaryChange>;
class AnniversarySearchPanel;
class AnniversaryListPanel;
class AnniversaryRowPanel;

class AnniversaryEditorWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = core::window::ombs;

  AnniversaryEditorWindow(const WindowContext& context, const std::string& mode);
  ~AnniversaryEditorWindow() override;

  core::AnniversaryEditor& editor() { return *m_editor; }

  // Runs an operation inside the error boundary, redraws what it changed and
  // does what it asks (the focus on the list, the group picker).
  void run(const std::function<core::EditorResult()>& operation, const Place& where = {"memorial"});
  void apply(core::AnniversaryChanges changes);

  // The register command of the agreement list: the contact's code in the
  // code box and the new-row contact box, its name in the name box.
  void takeContact(const std::string& code, const std::string& name);
  // The schedule window that opened the editor; "<<" expands while it is there.
  void handOff(core::ScheduleTarget target) { m_target = std::move(target); }
  // "<<": the year expansion; without a schedule window, only a line that
  // says so.
  void expandIntoSchedule();
  // Opens the customer card to pick a contact for the current row
  // ("memorial1") or for new rows ("memorial7").
  void pickContact(const char* mode);
  // Opens the group picker in mode "search"; the code picked goes into the
  // code box, which takes the focus (no filter yet).
  void pickGroup();

  CursorGrid* list() const;

 protected:
  bool opening() override;
  void closing() override;
  void activated() override;

 private:
  std::unique_ptr<core::AnniversaryEditor> m_editor;
  std::vector<AnniversaryPanel*> m_panels;
  AnniversarySearchPanel* m_search = nullptr;
  AnniversaryListPanel* m_list = nullptr;
  AnniversaryRowPanel* m_rows = nullptr;
  bool m_pickingContact = false;
  core::ScheduleTarget m_target;
};

// Opens (or brings forward) the editor of `mode` ("oscd1", "oscd2") and hands
// it the schedule window's target; nullptr when it did not open.
AnniversaryEditorWindow* openAnniversaryEditor(WindowBase& caller, const std::string& mode,
                                               core::ScheduleTarget target);

// Registers the editor under "ombs".
void registerAnniversaryEditor(WindowRegistry& registry);

}  // namespace zentavo::ui
