/*
 * Turns the rules of m_card into operations for the window: the usual course is to change the
 * card, tell the views what changed, then ask one of them for a follow-up such as a focus move or
 * a dialog. Registration and group search can span two calls, with enterCode, find or join asking
 * for the group picker and groupPicked carrying on with its result. m_registering marks the time
 * between the two halves of a registration, and m_target holds the caller's callback until
 * giveBack uses it.
 */
#include "core/contacts/card_file.h"

#include <utility>

namespace zentavo::core {

using What = CardRequest::What;

CardFile::CardFile(store::Workspace& ws, Session& session, Question ask) : m_card(ws, session, std::move(ask)) {}

void CardFile::open() { m_card.open(); }

CardChanges CardFile::handOff(CallerMark mark, CardPickTarget target) {
  m_card.setCallerMark(mark);
  m_target = std::move(target);
  return tell(CardChange::Card);
}

CardChanges CardFile::rowChanged() {
  m_card.rowChanged();
  return tell(CardChange::Card);
}

CardChanges CardFile::nameWritten(std::string_view before) {
  m_card.nameWritten(before);
  return tell({CardChange::Card, CardChange::List});
}

CardChanges CardFile::enterCode() {
  if (m_registering) return {};  // the picker is open for this card
  switch (m_card.enterCode()) {
    case CardRegistration::BlankName:
      ask({.what = What::Refuse, .text = kBlankNameMessage});
      return {};
    case CardRegistration::Registered:
    case CardRegistration::Cancelled:
      return {};
    case CardRegistration::PickGroup:
      break;
  }
  // Both flags are set before any view hears of it. If a view answered within ask, groupPicked
  // would clear m_registering, and setting it only afterwards would leave enterCode blocked.
  m_offersRegister = false;
  m_registering = true;
  const CardChanges changes = tell({CardChange::NewCaption, CardChange::List});
  ask({.what = What::PickGroup, .groupMode = GroupPickerMode::Customer});
  return changes;
}

CardChanges CardFile::groupPicked(GroupPickerMode mode, const GroupPick& pick) {
  if (!pick.ok) ask({.what = What::Refuse, .text = pick.message});
  if (mode == GroupPickerMode::Customer) {
    // Cleared for a refused pick too, since otherwise enterCode would return early from then on.
    m_registering = false;
    const CardChanges changes = tell({CardChange::Card, CardChange::List});
    ask({.what = What::FocusArea});
    return changes;
  }
  // A refused pick in Find mode leaves the present condition and group search text as they were.
  if (mode != GroupPickerMode::Find || !pick.ok) return {};
  // Stored before the views are told, because they read the code through groupSearchText().
  m_groupSearch = m_card.groupPicked();
  return tell(CardChange::GroupSearch) | conditionChanged();
}

CardChanges CardFile::newOrRegister(std::string_view nameSearchText) {
  // The one button has two roles: with a new card pending it registers that card, otherwise it
  // starts one.
  if (m_card.newCardPending()) {
    // The focus goes to the code box, which registers the card.
    ask({.what = What::FocusCode});
    return enterCode();
  }
  m_card.newCard(nameSearchText);
  // Set before NewCaption is told, so a view asking offersRegister() gets the new caption.
  m_offersRegister = true;
  const CardChanges changes = tell({CardChange::NewCaption, CardChange::Condition, CardChange::List, CardChange::Card});
  ask({.what = What::FocusName});
  return changes;
}

CardChanges CardFile::postalCodeEntered(bool doubleClicked) {
  // A double click skips the test of the card's contents, but neither way gets past an empty
  // position, where there is no card to look up for.
  if (!doubleClicked && !m_card.opensPostalLookup()) return {};
  if (m_card.cards().eof()) return {};
  m_card.preparePostalLookup();
  ask({.what = What::PostalLookup});
  return {};
}

CardChanges CardFile::addressChosen() {
  const CardChanges changes = tell({CardChange::Card, CardChange::List});
  ask({.what = What::FocusAddress});
  return changes;
}

CardChanges CardFile::telephone() {
  // A card without a code goes to registration first. The dialog is not requested in this call,
  // even if registration completes at once.
  if (!m_card.hasCode()) {
    ask({.what = What::FocusCode});
    return enterCode();
  }
  m_card.rowChanged();
  ask({.what = What::Telephone});
  return {};
}

CardChanges CardFile::find(SearchOption option, std::string_view text) {
  // Nothing has been searched yet in this case; the search runs in groupPicked once the picker
  // closes in Find mode.
  if (m_card.find(option, text) == FindOutcome::OpenGroupPicker) {
    ask({.what = What::PickGroup, .groupMode = GroupPickerMode::Find});
    return {};
  }
  return conditionChanged();
}

CardChanges CardFile::join(Joiner joiner, SearchOption option, std::string_view text) {
  // A join that was not made changes nothing here, and only the group option leads on to the
  // picker.
  if (!m_card.join(joiner, option, text)) {
    if (option == SearchOption::Group) ask({.what = What::PickGroup, .groupMode = GroupPickerMode::Find});
    return {};
  }
  return conditionChanged();
}

CardChanges CardFile::clearCondition() {
  m_card.clearCondition();
  return conditionChanged();
}

CardChanges CardFile::editCondition(std::string_view text) {
  m_card.editCondition(text);  // a text that does not read changes nothing
  return conditionChanged();
}

CardChanges CardFile::conditionChanged() {
  const CardChanges changes = tell({CardChange::Condition, CardChange::List, CardChange::Card});
  ask({.what = What::FocusList});
  return changes;
}

CardChanges CardFile::giveBack() {
  const ReturnAction action = m_card.returnChoice();
  if (action.mark == CallerMark::None) return {};  // that caller hides "<<"
  // The target is taken out before it is called, so it serves one hand-off, and a handOff made
  // from inside the callback is not overwritten. The early return above leaves it in place.
  CardPickTarget target = std::exchange(m_target, {});
  if (target) target(action);
  ask({.what = What::Close});
  return {};
}

CardChanges CardFile::selectStart(LabelStart start) {
  m_card.selectStart(start);
  return tell(CardChange::Start);
}

}  // namespace zentavo::core
