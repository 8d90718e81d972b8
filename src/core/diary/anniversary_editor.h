// The anniversary editor (`memorial`, held in `ombs`): the document behind the
// window in which the user keeps the table `memorial` — personal anniversaries
// and dates agreed with contacts, solar or lunar, once, yearly or monthly.
//
// The editor lists `memorial` through a cursor of its own ("ombslist", order
// `memorial`), so that its filter never hides a row from the schedule
// window's registering, which seeks on the shared `memorial` cursor, nor from
// the year expansion. The shared `memorial` cursor follows the editor's current
// row, so that the customer card, picking a contact for "the current
// anniversary", writes the row the user sees. Contact names are read through a
// `customer` cursor of its own ("ombscust"), so the shared current contact of
// the schedule window and the customer card never moves while the list does.
//
// Every operation returns what it changed; the window's panels redraw by it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/forms/changes.h"
#include "core/forms/condition_terms.h"
#include "core/shell/session.h"
#include "store/workspace.h"

namespace zentavo::core {

enum class AnniversaryChange {
  List,     // the rows listed (filter, a row added or deleted)
  Row,      // the current row moved or its values changed
  Filter,   // the condition text in the filter box
  CodeBox,  // the code search box received a group code
};
using AnniversaryChanges = Changes<AnniversaryChange>;

// The search option group's eight choices, in their order on the window.
enum class AnniversarySearch { Code, Name, Kind, Year, Month, Day, Repetition, Item };

// "양" / "음" / "윤": `id1` blank, "1", "2".
enum class KindChoice { Solar, Lunar, Leap };
// "년간" / "월간" / "수시": `id2` "1", "2", blank.
enum class RepeatChoice { Yearly, Monthly, Once };

std::string id1Of(KindChoice kind);
std::string id2Of(RepeatChoice repetition);
KindChoice kindChoiceOf(std::string_view id1);
RepeatChoice repeatChoiceOf(std::string_view id2);

// What the search boxes and groups hold when a command runs.
struct AnniversarySearchValues {
  std::string code, name, year, month, day, item;
  KindChoice kind = KindChoice::Solar;
  RepeatChoice repetition = RepeatChoice::Yearly;
};

// A month or day as the cells store it: one digit gets a leading zero ("3" →
// "03"); anything else is left as typed.
std::string twoDigits(std::string_view text);

// What a command asks of the window besides its changes.
enum class EditorRequest {
  None,
  FocusList,        // put the focus on the list
  PickGroup,        // open the group code picker in mode "search"; its code goes to the code box
  NoContactNamed,   // "Name": no contact's name holds the text, no term added
};

struct EditorResult {
  AnniversaryChanges changes;
  EditorRequest request = EditorRequest::None;
};

// The terms of the filter box: the contact code, the calendar kind and the
// repetition as codes, year, month, day and name as "contains".
TermGrammar anniversaryGrammar(const store::Codec& codec);

class AnniversaryEditor {
 public:
  static constexpr const char* kList = "ombslist";
  static constexpr const char* kContacts = "ombscust";

  AnniversaryEditor(store::Workspace& ws, Session& session);

  // Opens the work areas: the shared `memorial` (when no other window has) and
  // the editor's own list and contact cursors. The list starts on the shared
  // cursor's row (the anniversary just registered). Throws store::Error.
  void open();
  // Makes the contact `dctcode4` the current contact again and closes the
  // editor's own cursors.
  void close();

  store::Cursor& list();
  // The name of the contact with this code ("" for a blank or unknown code),
  // read without moving the shared `customer` cursor.
  std::string contactName(std::string_view code);

  // The list's row became current (the user moved, or a pick moved the shared
  // cursor): the shared `memorial` cursor follows it.
  AnniversaryChanges rowEntered();
  // The customer card wrote a contact code into the shared `memorial` row and
  // moved it to the first anniversary of that code: the list follows.
  AnniversaryChanges followShared();

  // The row groups: writing `id1` / `id2` of the current anniversary.
  AnniversaryChanges setRowKind(KindChoice kind);
  AnniversaryChanges setRowRepetition(RepeatChoice repetition);

  // "...": moves the list to the first anniversary of a contact code (or the
  // next higher), or of the first contact whose name begins with the text.
  EditorResult find(AnniversarySearch choice, const AnniversarySearchValues& values);
  // "And" / "Or": the term of the choice appended to the filter.
  EditorResult addTerm(Joiner joiner, AnniversarySearch choice, const AnniversarySearchValues& values);
  // "Cl".
  AnniversaryChanges clearFilter();
  // The filter box left after the user changed it: applied when it reads.
  AnniversaryChanges readFilterBack(std::string_view text);
  std::string filterText() const { return m_condition.text(); }
  // A double-click on the code box with a code in it: the rows whose code
  // contains it (in capitals).
  EditorResult filterByCode(std::string_view code);

  // "New": an anniversary of the new-row contact, repeating yearly.
  EditorResult append(std::string_view newRowContact);
  // "Del": the question, or "" when there is no current row.
  std::string deleteQuestion();
  EditorResult remove();

  // "<<": runs the year expansion for `dyyyy` and puts the editor's own filter
  // and the shared cursors back as they were; the write is told on
  // diaryWritten. Returns the occurrences added.
  int expand();

 private:
  void applyFilter();
  store::Cursor& shared();

  store::Workspace& m_ws;
  Session& m_session;
  UserCondition m_condition;
  bool m_openedShared = false;
};

}  // namespace zentavo::core
