// The group picker (`cscode41`): the list of customer groups, opened by the
// customer card to give a new card its code (mode "customer") or to search by
// group ("찾기"), and by the anniversary editor and the schedule window's lists
// ("search"). Esc, Enter or a double-click closes it, and the group under the
// cursor counts as picked in every case: the rules are core::GroupPicker. The
// pick goes to the callback the opener handed (openGroupPicker), after the
// picker has closed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/contacts/group_picker.h"
#include "ui/shell/window_base.h"

namespace zentavo::ui {

class CursorGrid;
class WindowRegistry;

// What the picker hands back when it closes: its mode and the pick.
using GroupPicked = std::function<void(core::GroupPickerMode, const core::GroupPick&)>;

class GroupPickerWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = "cscode41";

  GroupPickerWindow(const WindowContext& context, const std::string& mode);
  ~GroupPickerWindow() override;

  CursorGrid* list() const { return m_list; }
  // Where the pick goes when the picker closes (replaces the one handed before).
  void handBackTo(GroupPicked picked) { m_picked = std::move(picked); }

 protected:
  bool opening() override;
  void closing() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::unique_ptr<core::GroupPicker> m_picker;
  CursorGrid* m_list = nullptr;
  GroupPicked m_picked;
};

// Opens (or brings forward) the group picker in `mode` for a caller; the pick
// goes to `picked` once the picker has closed.
void openGroupPicker(WindowBase& caller, const std::string& mode, GroupPicked picked);

void registerGroupPickerWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
