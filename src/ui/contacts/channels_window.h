// The telephone, e-mail and web dialog (`tmw`, held in `ltmw`): the current
// contact's numbers and addresses on three pages, "추가", and the action button
// that dials through the modem, or hands a "mailto:" or web address to the
// desktop. The rules are core::ContactChannels; the dialling is modem_dialler.
#pragma once

#include <memory>
#include <string>

#include "core/contacts/contact_channels.h"
#include "core/shell/window_ids.h"
#include "ui/shell/window_base.h"

class QPushButton;
class QTabBar;
class QStackedWidget;

namespace zentavo::ui {

class CursorGrid;
class WindowRegistry;

class ChannelsWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = core::window::ltmw;

  ChannelsWindow(const WindowContext& context, const std::string& mode);
  ~ChannelsWindow() override;

  core::ContactChannels& channels() { return *m_channels; }
  CursorGrid* list(core::ChannelPage page) const { return m_lists[static_cast<int>(page)]; }
  // The dialler the telephone page uses (the modem by default).
  void setDialler(core::ModemDial dial) { m_dial = std::move(dial); }

 protected:
  bool opening() override;

 private:
  void activate(int page);
  void act();

  std::unique_ptr<core::ContactChannels> m_channels;
  QTabBar* m_pages = nullptr;
  QStackedWidget* m_stack = nullptr;
  CursorGrid* m_lists[3] = {nullptr, nullptr, nullptr};
  QPushButton* m_action = nullptr;
  core::ModemDial m_dial;
  bool m_acting = false;  // inside act(): its question must not close the dialog
};

void registerChannelsWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
