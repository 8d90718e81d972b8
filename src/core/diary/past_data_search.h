// The past-data search (`sbdr`, held in `obdr`): the document behind the
// window in which the user looks through all rows of the year diary `mdiary`
// of one kind — the personal anniversaries (mode "obdr1") or the agreements
// with contacts ("obdr2") — finds rows by contact, name, note or date, narrows
// the list with composed conditions and copies a row into the schedule
// window's chosen day.
//
// The search lists `mdiary` through a cursor of its own ("obdrlist", order
// `mdiary`): a filter on the shared `mdiary` cursor would also narrow the year
// expansion, which looks occurrences up there, and it would add duplicates.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/diary/diary_written.h"
#include "core/forms/changes.h"
#include "core/forms/condition_terms.h"
#include "core/shell/session.h"
#include "core/shell/settings.h"
#include "store/workspace.h"

namespace zentavo::core {

enum class PastDataMode { Personal, Agreement };  // "obdr1", "obdr2"
std::optional<PastDataMode> pastDataModeOf(std::string_view mode);

enum class PastDataChange {
  List,    // the rows listed
  Row,     // the current row (and the search boxes it fills)
  Filter,  // the filter box
  Day,     // the month calendar's day
};
using PastDataChanges = Changes<PastDataChange>;

// The search choice group; its digit is the option stored in "obdrymd".
enum class PastDataSearchChoice { ContactName = 1, Name = 2, Note = 3, DateRange = 4, MonthDay = 5 };

struct PastDataBoxes {
  std::string contactName, name, note, date, monthDay;
};

// What the current row puts into the search boxes.
PastDataBoxes boxesOfRow(const store::Cursor& row);

// The filter box's terms: contact name, name and note containing a text
// (ignoring case), the date at, after or before a day, the month and day at
// characters 6 to 10 of the date, and the contact code blank or not.
TermGrammar pastDataGrammar(const store::Codec& codec);

// The base filter of a mode: `ctcode4` blank ("obdr1") or not ("obdr2").
store::Condition pastDataBase(PastDataMode mode, const store::Codec& codec);

// The month-day term: characters 6 to 10 of `ymd` hold the text ("03.12"
// matches 2003.03.12, never 2003.12.xx). A blank "." matches every row.
store::Condition monthDayTerm(const store::Codec& codec, std::string_view monthDay);

class PastDataSearch {
 public:
  static constexpr const char* kList = "obdrlist";

  PastDataSearch(store::Workspace& ws, Session& session, PastDataMode mode);

  PastDataMode mode() const { return m_mode; }
  store::Cursor& list();

  // Opens the search's own cursor with the base filter; the day and choice
  // come from "obdrymd" when it is stored, else from `fallbackDay`.
  void open(std::string_view fallbackDay);
  // The day of the window that opened the search (the schedule's chosen day),
  // taken in place of the fallback when no day was stored and the day has
  // not moved since open(); else nothing changes.
  PastDataChanges takeOpenersDay(std::string_view day);
  // Writes "obdrymd" and closes the cursor.
  void close();

  const std::string& day() const { return m_day; }
  PastDataSearchChoice choice() const { return m_choice; }
  void setChoice(PastDataSearchChoice choice) { m_choice = choice; }

  // The calendar's day changed: the list goes to the first row dated that day
  // or later.
  PastDataChanges setDay(std::string_view ymd);
  // "...": forward from the current row to the first row that matches the box
  // of the choice (prefix, case-sensitive); the note choice instead filters.
  PastDataChanges find(const PastDataBoxes& boxes);
  // "And"/">=" and "Or"/"<=".
  PastDataChanges compose(Joiner joiner, const PastDataBoxes& boxes);
  // "Cl": the base filter again.
  PastDataChanges clear();
  // The filter box edited by hand.
  PastDataChanges readFilterBack(std::string_view text);
  std::string filterText() const { return m_condition.text(); }

  // "<<": appends the current row to the schedule's list of the mode
  // ("diary1" or "diary2"), dated the place's day; in mode "obdr2" with its
  // contact. The write is told on diaryWritten. False when there is no
  // current row.
  bool copyInto(const SchedulePlace& place);

 private:
  void applyFilter();

  store::Workspace& m_ws;
  Session& m_session;
  PastDataMode m_mode;
  UserCondition m_condition;
  PastDataSearchChoice m_choice = PastDataSearchChoice::ContactName;
  std::string m_day;
  bool m_dayIsFallback = false;
};

}  // namespace zentavo::core
