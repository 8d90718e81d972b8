// The telephone, e-mail and web dialog (`tmw`, held in `ltmw`): the current
// contact's numbers and addresses on three pages, "추가", and the action button
// that dials through the modem, or hands a "mailto:" or web address to the
// desktop. Its document is core::ChannelsDocument, shown by one panel that
// redraws from its changes; the dialling is modem_dialler.
#pragma once

#include <memory>
#include <string>

#include "core/contacts/channels_document.h"
#include "core/shell/window_ids.h"
#include "ui/shell/window_base.h"


namespace zentavo::ui {

class ChannelPagesPanel;
class CursorGrid;
class WindowRegistry;

class ChannelsWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = core::window::ltmw;

  ChannelsWindow(const WindowContext& context, const std::string& mode);
  ~ChannelsWindow() override;

  core::ChannelsDocument& document() { return *m_document; }
  core::ContactChannels& channels() { return m_document->channels(); }
  CursorGrid* list(core::ChannelPage page) const;
  // The dialler the telephone page uses (the modem by default).
  void setDialler(core::ModemDial dial) { m_dial = std::move(dial); }

 protected:
  bool opening() override;

 private:
  friend class ChannelPagesPanel;
  void act();

  std::unique_ptr<core::ChannelsDocument> m_document;
  core::ChannelsDocument::Subscription m_hearing;
  ChannelPagesPanel* m_panel = nullptr;
  core::ModemDial m_dial;
  bool m_acting = false;  // inside act(): its question must not close the dialog
};

void registerChannelsWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
