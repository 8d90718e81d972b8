// The document of the telephone, e-mail and web dialog: the rules of
// ContactChannels as operations that return what they changed and tell every
// view.
#pragma once

#include "core/contacts/contact_channels.h"
#include "core/forms/document.h"

namespace zentavo::core {

enum class ChannelChange {
  Page,     // the page shown and its action
  Entries,  // the entries of the page shown
};
using ChannelChanges = Changes<ChannelChange>;

class ChannelsDocument : public Document<ChannelChange> {
 public:
  ChannelsDocument(store::Workspace& ws, Session& session) : m_channels(ws, session) {}

  ContactChannels& channels() { return m_channels; }
  void open() { m_channels.open(); }

  ChannelChanges activate(ChannelPage page) {
    m_channels.activate(page);
    return tell({ChannelChange::Page, ChannelChange::Entries});
  }
  // "추가".
  ChannelChanges add() {
    m_channels.add();
    return tell(ChannelChange::Entries);
  }
  // The telephone page's action (see ContactChannels::telephoneAction).
  ChannelChanges dial(const Question& ask, const Notice& notice, const ModemDial& dialler) {
    m_channels.telephoneAction(ask, notice, dialler);
    return tell(ChannelChange::Entries);
  }
  // The mail or web page's action, once the address was handed on.
  ChannelChanges used() {
    m_channels.markUsed();
    return tell(ChannelChange::Entries);
  }

 private:
  ContactChannels m_channels;
};

}  // namespace zentavo::core
