// The group picker (`cscode41`): the list of customer groups, opened by the
// customer card to give a new card its code (mode "customer") or to search by
// group ("찾기"), and by the anniversary editor and the schedule window's lists
// ("search"). Esc, Enter or a double-click closes it, and the group under the
// cursor counts as picked in every case. Its document is
// core::GroupPickerDocument; the list panel redraws from its changes. The pick
// goes to the target the opener handed (openGroupPicker), after the picker has
// closed.
#pragma once

#include <memory>
#include <string>

#include "core/contacts/group_picker_document.h"
#include "ui/shell/window_base.h"
#include "ui/widgets/panel.h"

namespace zentavo::ui {

class CursorGrid;
class GroupPickerWindow;
class WindowRegistry;

// The list of groups: Enter and a double-click choose the group under the cursor.
class GroupListPanel : public Panel<core::GroupPickerChange> {
 public:
  GroupListPanel(GroupPickerWindow& window, QWidget* parent);
  void redraw(core::GroupPickerChanges changes) override;
  CursorGrid* grid() const { return m_grid; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  GroupPickerWindow& m_w;
  CursorGrid* m_grid = nullptr;
};

class GroupPickerWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = "cscode41";

  GroupPickerWindow(const WindowContext& context, const std::string& mode);
  ~GroupPickerWindow() override;

  core::GroupPickerDocument& document() { return *m_document; }
  CursorGrid* list() const { return m_list->grid(); }
  // A text of the picker as the configuration names it, else `local`.
  QString configured(const char* keyword, const char* english, const char* local);

 protected:
  bool opening() override;
  void closing() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::unique_ptr<core::GroupPickerDocument> m_document;
  core::GroupPickerDocument::Subscription m_hearing;
  GroupListPanel* m_list = nullptr;
};

// Opens (or brings forward) the group picker in `mode` for a caller; the pick
// goes to `picked` once the picker has closed.
void openGroupPicker(WindowBase& caller, const std::string& mode, core::GroupPickTarget picked);

void registerGroupPickerWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
