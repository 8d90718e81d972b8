// The card file, the document of the customer card window: the card rules of
// CustomerCard (registration, search, "<<") as operations that return what
// they changed and tell every view, with the requests a view answers (move the
// focus, open the group picker, the postal lookup or the telephone dialog,
// show a refusal, close). The window's caller may hand a pick target that
// "<<" gives the chosen card to (the schedule window's contact).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/contacts/customer_card.h"
#include "core/contacts/group_picker.h"
#include "core/forms/document.h"

namespace zentavo::core {

enum class CardChange {
  Card,         // the boxes show the current card
  List,         // the list of cards (its condition, rows or order)
  Condition,    // the condition text
  GroupSearch,  // the group search box took the picked group's code
  NewCaption,   // "신규등록" / "등록"
  Start,        // the label start position
};
using CardChanges = Changes<CardChange>;

struct CardRequest {
  enum class What {
    FocusName,       // the name box, a new card to fill in
    FocusCode,       // the code box, which registers the card
    FocusArea,       // the area code box, after the group gave the code
    FocusAddress,    // the address box, after the postal lookup
    FocusList,       // the list, after a search
    PickGroup,       // the group picker in `groupMode`
    PostalLookup,    // the postal lookup for the current card
    Telephone,       // the telephone, e-mail and web dialog
    Refuse,          // a message with OK alone: `text`
    Close,           // "<<" gave the card back
  };
  What what = What::FocusList;
  GroupPickerMode groupMode = GroupPickerMode::Customer;
  std::string text{};
};

// Where "<<" hands the chosen card (the caller's own follow-up).
using CardPickTarget = std::function<void(const ReturnAction&)>;

class CardFile : public Document<CardChange, CardRequest> {
 public:
  CardFile(store::Workspace& ws, Session& session, Question ask);

  // Opens the work areas (see CustomerCard::open()).
  void open();
  CustomerCard& card() { return m_card; }

  // The caller that opened the window: its mark and where "<<" gives the card.
  CardChanges handOff(CallerMark mark, CardPickTarget target);

  CardChanges rowChanged();
  // The name box was written; `before` is the name stored before.
  CardChanges nameWritten(std::string_view before);
  // Another box the list shows was written (telephone, address).
  CardChanges cardWritten() { return tell(CardChange::List); }

  // Entering the code box: registration, or the group picker for the code.
  CardChanges enterCode();
  bool registering() const { return m_registering; }
  // The group picker closed (mode customer gives the code, mode find the search).
  CardChanges groupPicked(GroupPickerMode mode, const GroupPick& pick);
  // "신규등록" / "등록".
  CardChanges newOrRegister(std::string_view nameSearchText);
  // The caption of that button now.
  bool offersRegister() const { return m_offersRegister; }

  // The area or postal code box entered or double-clicked.
  CardChanges postalCodeEntered(bool doubleClicked);
  // The postal lookup wrote the codes and the address.
  CardChanges addressChosen();
  // "☎".
  CardChanges telephone();

  CardChanges find(SearchOption option, std::string_view text);
  CardChanges join(Joiner joiner, SearchOption option, std::string_view text);
  CardChanges clearCondition();
  CardChanges editCondition(std::string_view text);
  // The code the group search box shows after a group search.
  const std::string& groupSearchText() const { return m_groupSearch; }

  // "<<" (and Enter or a double click in the list).
  CardChanges giveBack();

  CardChanges selectStart(LabelStart start);
  // The label table was written for the print companion.
  CardChanges labelsWritten() { return tell(CardChange::List); }

 private:
  CardChanges conditionChanged();

  CustomerCard m_card;
  CardPickTarget m_target;
  bool m_registering = false;  // the group picker is open for this card
  bool m_offersRegister = false;
  std::string m_groupSearch;
};

}  // namespace zentavo::core
