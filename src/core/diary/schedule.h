// The rules of the schedule window (`schedule`), the program's home window built
// around one chosen day: its work areas, the day change (calendar row, weather
// diary row, the two diary lists, the project memos), moving by a typed lunar
// date or the leap-month box, the weather group's choice lists, the contact
// rename question and the window's position record. The window binds its
// controls to the cursors positioned here and calls these operations from its
// event handlers; it draws from the state exposed below.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/diary/diary_lists.h"
#include "core/forms/changes.h"
#include "core/shell/session.h"
#include "store/workspace.h"

namespace zentavo::core {

// The weather group's three choice lists, read from "diary/diary.ini".
struct WeatherChoices {
  std::vector<std::string> weather;  // `weath`, key "Weather"
  std::vector<std::string> wind;     // `wind1`, key "Wind"
  std::vector<std::string> sight;    // `smog`, key "Sight"
};

// Reads the three lists (defaults written where a key yields nothing), once
// when the window opens.
WeatherChoices loadWeatherChoices(const Session& session);

// "명칭" + old + "을" + new + "로 변경합니다." (both trimmed).
std::string renameQuestion(std::string_view oldName, std::string_view newName);

// The colour of the weekday name: red on Sunday, blue on Saturday, else black.
Rgb weekdayColour(int weekday);

// The record numbers of the rows the window shows; 0 where there is none.
struct CurrentRows {
  store::RecNo calendar = 0;
  store::RecNo diary = 0;
  store::RecNo personal = 0;   // diary1
  store::RecNo agreement = 0;  // diary2
  store::RecNo memo = 0;       // mpjt
  store::RecNo contact = 0;    // customer
};

enum class RenameOutcome { Unchanged, Kept, Restored };

// What an operation of the schedule changed; the window's panels redraw by it.
enum class ScheduleChange {
  Day,            // the chosen day, its weekday and lunar date
  CalendarRow,    // the day's `calendar` row
  WeatherRow,     // the day's `diary` row
  Anniversaries,  // the personal list `diary1`
  Agreements,     // the agreement list `diary2` (its filter rebuilt)
  Options,        // the agreement list's option groups
  Memos,          // the memo list `mpjt`
  Contact,        // the current contact
  ContactWanted,  // the user has to choose a contact (the customer card)
};
using ScheduleChanges = Changes<ScheduleChange>;

// What a day change changes.
inline constexpr ScheduleChanges kDayChange{ScheduleChange::Day,           ScheduleChange::CalendarRow,
                                            ScheduleChange::WeatherRow,    ScheduleChange::Anniversaries,
                                            ScheduleChange::Agreements,    ScheduleChange::Memos};

class Schedule {
 public:
  Schedule(store::Workspace& ws, Session& session, Question ask);

  // Opens the work areas with their orders (again, where another window opened
  // them first) and returns the saved position (left, top) of record
  // "y " + user + "oscd" when there is one. Throws store::Error.
  std::optional<std::pair<int, int>> open();
  // Closes `diary1` and `diary2` and saves the position record.
  void close(int left, int top);

  // The day change: `dyyyy`, the chosen day, its weekday, the calendar row and
  // lunar date, the weather row (appended on the first visit), both diary lists
  // and the memo list positioned on the day. False for a date that is not a day.
  ScheduleChanges setDay(int year, int month, int day);
  ScheduleChanges setDay(std::string_view ymd);

  // The lunar date box was changed to `lunarText` (yyyy.mm.dd): near lookup of
  // its lunar key with the leap box's state, then the day change to the solar
  // date of the row found. False (and nothing moves) when the text is not a
  // lunar date or no row lies at or after the key; the window then redraws the
  // box from lunarDate(). Returns the day change's changes, none when refused.
  ScheduleChanges enterLunarDate(std::string_view lunarText, bool leap);
  // The leap box flipped by hand: the same with the box's new state and the
  // lunar date in force.
  ScheduleChanges setLeap(bool leap);

  // The first and last day of the delivered calendar (yyyy.mm.dd); empty
  // texts when the calendar table holds no day.
  std::pair<std::string, std::string> calendarRange();

  // State for the window.
  const std::string& chosenDay() const { return m_day; }
  int year() const { return m_year; }
  int month() const { return m_month; }
  int day() const { return m_dayOfMonth; }
  int weekday() const { return m_weekday; }  // 1 = Sunday ... 7 = Saturday
  const std::string& weekdayName() const { return m_weekdayName; }
  Rgb weekdayColour() const { return core::weekdayColour(m_weekday); }
  // The calendar's lunar date of the chosen day; "" for a day the calendar lacks.
  const std::string& lunarDate() const { return m_lunar; }
  bool leapMonth() const { return m_leap; }
  bool calendarFound() const { return m_calendarFound; }
  CurrentRows currentRows();

  // The current contact: `customer`'s row.
  std::string contactCode();
  std::string contactName();
  // Makes the contact shown the chosen one of the other windows (`dctcode4`,
  // `dctname1`), which the telephone dialog works on; false when none is shown.
  bool chooseShownContact();

  // The contact's name left its box: when it differs from the name remembered
  // on entry, asks; Cancel writes the remembered name back into `ctname1` and
  // `ctname2`, OK keeps (writes) the new one.
  RenameOutcome renameContact(std::string_view rememberedName, std::string_view newName);

  // The window got the focus: the agreement row's contact becomes current, and
  // the memo list is redrawn.
  ScheduleChanges focusGained();
  // The agreement list got the focus or moved: its row's contact becomes current.
  ScheduleChanges followAgreementContact();

  // "...": sets the agreement options to 개별/전체/전체; the user then chooses a
  // contact on the customer card.
  ScheduleChanges chooseContact();

  // The list commands (see DiaryLists), with what they changed.
  ScheduleChanges add(DiaryList list);
  ScheduleChanges remove(DiaryList list);
  // Any change of the agreement options or the user condition rebuilds the
  // agreement filter.
  ScheduleChanges setOptions(ContactScope scope, RepetitionOption repetition, CalendarOption calendar);
  ScheduleChanges setCondition(store::ExprPtr condition);

  // The memo list positioned on the first memo dated the chosen day or later.
  void positionMemos();

  DiaryLists& lists() { return m_lists; }
  void setQuestion(Question ask);

 private:
  void lookUpCalendar();

  store::Workspace& m_ws;
  Session& m_session;
  Question m_ask;
  DiaryLists m_lists;
  std::string m_day;
  int m_year = 0, m_month = 0, m_dayOfMonth = 0, m_weekday = 0;
  std::string m_weekdayName;
  std::string m_lunar;
  bool m_leap = false;
  bool m_calendarFound = false;
};

}  // namespace zentavo::core
