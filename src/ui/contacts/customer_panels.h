// The panels of the customer card: the card's boxes and buttons, the list of
// cards, the search and the print choice. Each redraws what the card file's
// changes name; the commands go to the window, which runs them on the card file.
#pragma once

#include <QPointer>
#include <vector>

#include "core/contacts/card_file.h"
#include "ui/widgets/panel.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zentavo::ui {

class CursorGrid;
class CustomerWindow;
class FieldForm;
class OptionGroup;

using CardPanelBase = Panel<core::CardChange>;

class CardBoxesPanel : public CardPanelBase {
 public:
  CardBoxesPanel(CustomerWindow& window, FieldForm& form, QWidget* parent);
  void redraw(core::CardChanges changes) override;

 private:
  CustomerWindow& m_w;
  FieldForm& m_form;
  QPushButton* m_newButton = nullptr;
  QPushButton* m_giveBack = nullptr;
};

class CardListPanel : public CardPanelBase {
 public:
  CardListPanel(CustomerWindow& window, QWidget* parent);
  void redraw(core::CardChanges changes) override;
  CursorGrid* grid() const { return m_grid; }

 private:
  CustomerWindow& m_w;
  CursorGrid* m_grid = nullptr;
};

class CardSearchPanel : public CardPanelBase {
 public:
  CardSearchPanel(CustomerWindow& window, QWidget* parent);
  void redraw(core::CardChanges changes) override;
  // The option a search box's focus chose, and the text of its box.
  core::SearchOption option() const;
  QLineEdit* box(core::SearchOption option) const { return m_boxes[static_cast<std::size_t>(option)]; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CustomerWindow& m_w;
  OptionGroup* m_options = nullptr;
  std::vector<QLineEdit*> m_boxes;
  QLineEdit* m_condition = nullptr;
};

class CardPrintPanel : public CardPanelBase {
 public:
  CardPrintPanel(CustomerWindow& window, QWidget* parent);
  void redraw(core::CardChanges changes) override;
  QString choice() const;
  QString freeText(int n) const;

 private:
  CustomerWindow& m_w;
  QComboBox* m_choice = nullptr;
  QLineEdit* m_free[2] = {nullptr, nullptr};
  std::vector<QPushButton*> m_starts;
};

}  // namespace zentavo::ui
