// The group picker (`cscode41`): the list of customer groups, opened by the
// customer card to give a new card its code (mode "customer") or to search by
// group ("찾기"), and by the anniversary editor and the schedule window's lists
// ("search"). Esc, Enter or a double-click closes it, and the group under the
// cursor counts as picked in every case: the rules are core::GroupPicker.
#pragma once

#include <memory>
#include <string>

#include "core/contacts/group_picker.h"
#include "ui/shell/window_base.h"

namespace zentavo::ui {

class CursorGrid;
class WindowRegistry;

class GroupPickerWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = "cscode41";

  GroupPickerWindow(const WindowContext& context, const std::string& mode);
  ~GroupPickerWindow() override;

  CursorGrid* list() const { return m_list; }

 protected:
  bool opening() override;
  void closing() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::unique_ptr<core::GroupPicker> m_picker;
  CursorGrid* m_list = nullptr;
};

void registerGroupPickerWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
