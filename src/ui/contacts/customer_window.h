// The customer card (`customer`, held in `cstmr`, caption "개별정보"): one card
// beside the list of all cards, the search options and the condition, the
// print choice and the buttons. Its rules are core::CustomerCard; this window
// binds the boxes, the list and the buttons to them. The group picker and the
// postal lookup report back through groupGiven(), groupSearched() and
// addressChosen().
#pragma once

#include <QPointer>
#include <memory>
#include <string>

#include "core/contacts/customer_card.h"
#include "core/shell/window_ids.h"
#include "ui/shell/window_base.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zentavo::ui {

class CursorGrid;
class FieldForm;
class OptionGroup;
class WindowRegistry;

class CustomerWindow : public WindowBase {
  Q_OBJECT

 public:
  static constexpr const char* kName = core::window::cstmr;

  CustomerWindow(const WindowContext& context, const std::string& mode);
  ~CustomerWindow() override;

  core::CustomerCard& card() { return *m_card; }
  CursorGrid* list() const { return m_list; }

  // The group picker gave the card its code (or refused with a message).
  void groupGiven();
  // The group picker closed for a group search.
  void groupSearched();
  // The postal lookup wrote the codes and the address.
  void addressChosen();

 protected:
  bool opening() override;
  void closing() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* makeCard();
  QWidget* makeSearch();
  QWidget* makePrint();
  void showCard();
  void registerCard();
  void newOrRegister();
  void telephone();
  void find();
  void join(core::Joiner joiner);
  void conditionChanged();
  void giveBack();
  void print();
  void openPostalLookup();
  core::SearchOption option() const;
  QLineEdit* searchBox(core::SearchOption option) const;

  std::unique_ptr<core::CustomerCard> m_card;
  std::unique_ptr<FieldForm> m_form;
  CursorGrid* m_list = nullptr;
  OptionGroup* m_options = nullptr;
  std::vector<QLineEdit*> m_searchBoxes;
  QLineEdit* m_condition = nullptr;
  QPushButton* m_newButton = nullptr;
  QComboBox* m_printChoice = nullptr;
  QLineEdit* m_freeText1 = nullptr;
  QLineEdit* m_freeText2 = nullptr;
  std::vector<QPushButton*> m_starts;
  bool m_registering = false;
};

void registerCustomerWindow(WindowRegistry& registry);

}  // namespace zentavo::ui
