// The customer card `customer` ("개별정보"): one card of the card file beside the
// list of all cards, with the rules of its name box, its registration (duplicate
// check on `ctn131`, then the group picker gives the code), "신규등록"/"등록",
// the search options and the condition in force, "<<" for each caller mark and
// the label start positions. The window binds its boxes, list and buttons to
// this class; printing lives in card_print.h.
//
// Work areas: `customer` (order `ctc4`), `cttel` (`ctt1`), `ctmail` (`ctm1`) and
// `ctweb` (`ctw1`), opened shared by open() unless another window opened them.
// Questions go through the injected callback (true for OK).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/forms/condition_terms.h"
#include "core/forms/messages.h"
#include "core/shell/session.h"
#include "store/cursor.h"

namespace zentavo::core {

// Asks the user a question with OK and Cancel; true for OK.
using Question = std::function<bool(const std::string& text, const std::string& title)>;

// The search options, in the order of the option group.
enum class SearchOption { Name, Telephone, Group, Address, Remarks };  // 명칭, 전화, 분류@, 주소@, 메모@

// Who opened the card, from the mark the caller left in the window's comment.
enum class CallerMark { None, Memorial1, Memorial7, Schedule };
std::optional<CallerMark> callerMarkOf(std::string_view text);

// A label start position "a1".."a8", "b1".."b8".
struct LabelStart {
  char column = 'a';  // 'a' or 'b'
  int row = 1;        // 1..8
  friend bool operator==(const LabelStart&, const LabelStart&) = default;
};
std::optional<LabelStart> labelStartOf(std::string_view text);
std::string labelStartText(LabelStart start);

// The field spelling and term kind each option searches.
struct OptionTerm {
  const char* field;
  TermKind kind;
};
OptionTerm optionTerm(SearchOption option);
// The grammar of the condition box over `customer`.
TermGrammar customerGrammar(const store::Codec& codec);

// What entering the code box leads to.
enum class CardRegistration {
  BlankName,       // "'명칭' 항목을 기록하십시요." was to be shown; nothing else
  Registered,      // the card has a code already; nothing to do
  Cancelled,       // a possible duplicate and the user said Cancel
  PickGroup,       // open the group picker in mode "customer"
};

// What "..." (or Enter in a search box) did.
enum class FindOutcome {
  Moved,            // the list moved to the first name or number at or after the text
  ConditionSet,     // the condition changed; the list is on its first row
  OpenGroupPicker,  // an empty group text: open the picker in mode "찾기"
};

// What leaving the name box did.
enum class NameChange { Unchanged, Kept, Restored };

// What "<<" asks of the window beyond closing.
struct ReturnAction {
  CallerMark mark = CallerMark::None;
  std::string code;  // the chosen card's code
};

// The cards in the program directory's customer table that were never
// registered (no code) and hold something typed, by name ("(명칭 없음)" for a
// card without one), in file order. The data set-up removes such cards. Reads
// the table file on its own, so the shared cursor does not move. Throws
// store::Error.
std::vector<std::string> unregisteredCards(const std::filesystem::path& programDir);
// The question asked before the data set-up removes those cards.
std::string unregisteredCardsQuestion(const std::vector<std::string>& names);

inline constexpr const char* kBlankNameMessage = message::contacts::kBlankName;
inline constexpr const char* kDuplicateQuestion = message::contacts::kDuplicateQuestion;

class CustomerCard {
 public:
  CustomerCard(store::Workspace& ws, Session& session, Question ask);

  // Opens the work areas, shows every card in code order from the first and
  // selects the start position "a1". Throws store::Error.
  void open();
  store::Cursor& cards();

  // Moving in the list: `dctcode4` and `dctname1` follow the current card.
  void rowChanged();
  bool hasCode();

  // The name box. enterName() remembers the name; followName() is called as the
  // user types and writes the name with its first 8 characters as short name;
  // leaveName() asks before renaming a registered card (Cancel puts the
  // remembered name back into name and short name).
  void enterName();
  void followName(std::string_view typed);
  NameChange leaveName();
  // The name box was written (by a bound box, which stores the name when it is
  // left): the short name follows and the rename question is asked against
  // the name stored before.
  NameChange nameWritten(std::string_view before);
  const std::string& rememberedName() const { return m_rememberedName; }

  // Whether entering the area code or postal code box opens the postal lookup
  // (area code, postal code and address all blank); the window sets slot 4 of
  // `tpara` to "customer" through preparePostalLookup().
  bool opensPostalLookup();
  void preparePostalLookup();

  // Entering the code box.
  CardRegistration enterCode();
  // "신규등록": a new blank card named after the name search text (short name its
  // first 8 characters), the condition removed. The window's button then reads
  // "등록" until the card is registered.
  void newCard(std::string_view nameSearchText);
  bool newCardPending() const { return m_newCardPending; }

  // Searching. The condition in force filters the list; text() shows it.
  FindOutcome find(SearchOption option, std::string_view text);
  // "And"/"Or": false when the text is empty and nothing changed (for the group
  // option the window then opens the group picker in mode "찾기").
  bool join(Joiner joiner, SearchOption option, std::string_view text);
  // The group picker (mode "찾기") closed: the code in slot 4 of `tpara` becomes
  // the condition alone. Returns the code for the group search box.
  std::string groupPicked();
  // "Cl".
  void clearCondition();
  // The condition box edited by hand and left: applied when it reads; a text
  // that does not read changes nothing (false), and raises no message.
  bool editCondition(std::string_view text);
  std::string conditionText() const { return m_condition ? m_condition->shown() : std::string(); }
  // The condition in force (empty before open()).
  const std::optional<UserCondition>& condition() const { return m_condition; }
  // The condition in force was found to admit no card when it was set (the
  // whole view was looked at then), so the list can show nothing at once.
  bool admitsNone() const { return m_admitsNone; }

  // "<<": the list back in code order; for "memorial1" the code is written into
  // the current anniversary row; for both memorial marks `memorial` is
  // positioned on the code. The mark is cleared.
  ReturnAction returnChoice();
  void setCallerMark(CallerMark mark) { m_mark = mark; }
  CallerMark callerMark() const { return m_mark; }

  void selectStart(LabelStart start) { m_start = start; }
  LabelStart start() const { return m_start; }

 private:
  void applyCondition();

  store::Workspace& m_ws;
  Session& m_session;
  Question m_ask;
  std::optional<UserCondition> m_condition;
  bool m_admitsNone = false;
  std::string m_rememberedName;
  bool m_newCardPending = false;
  CallerMark m_mark = CallerMark::None;
  LabelStart m_start;
};

}  // namespace zentavo::core
