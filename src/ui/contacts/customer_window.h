// The customer card (`customer`, held in `cstmr`, caption "개별정보"): one card
// beside the list of all cards, the search options and the condition, the
// print choice and the buttons. Its document is the card file
// (core::CardFile); the window lays out four panels that redraw from the card
// file's changes, and answers its requests (focus, the group picker, the
// postal lookup, the telephone dialog). The picker and the lookup report back
// through callbacks the window hands them when it opens them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/contacts/card_file.h"
#include "core/shell/window_ids.h"
#include "ui/shell/window_base.h"

namespace zentavo::ui {

class CardBoxesPanel;
class CardListPanel;
class CardPrintPanel;
class CardSearchPanel;
class CursorGrid;
class FieldForm;
class WindowRegistry;

class CustomerWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = core::window::cstmr;

  CustomerWindow(const WindowContext& context, const std::string& mode);
  ~CustomerWindow() override;

  core::CardFile& file() { return *m_file; }
  core::CustomerCard& card() { return m_file->card(); }
  CursorGrid* list() const;
  FieldForm& form() { return *m_form; }

  // Runs an operation of the card file inside the error boundary; its changes
  // reach the panels through the card file's subscription, its requests the
  // window. A "<<" that gave the card back closes the window after it.
  void run(const std::function<void()>& operation, const char* field = nullptr);
  // Entering the code box registers the card; the pending box is written first.
  void registerCard();
  void print();

 protected:
  bool opening() override;
  void closing() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void answer(const core::CardRequest& request);
  void pickGroup(core::GroupPickerMode mode);

  std::unique_ptr<core::CardFile> m_file;
  core::CardFile::Subscription m_hearing;
  std::unique_ptr<FieldForm> m_form;
  CardBoxesPanel* m_boxes = nullptr;
  CardListPanel* m_list = nullptr;
  CardSearchPanel* m_search = nullptr;
  CardPrintPanel* m_print = nullptr;
  bool m_closeAfter = false;
};

// Opens (or brings forward) the customer card for a caller, with the mode that
// marks the caller ("schedule", "memorial1", ...); "<<" hands the chosen card
// to `target`. The card keeps the target until it gives a card back.
void openCustomerCard(WindowBase& caller, const std::string& mode, core::CardPickTarget target);

void registerCustomerWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
