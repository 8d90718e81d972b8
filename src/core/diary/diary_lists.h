// The two lists of the year diary `mdiary` in the schedule window: the personal
// anniversaries (work area `diary1`, rows without a contact) and the agreements
// with contacts (work area `diary2`, narrowed by three option groups and a
// condition the user composes). Both are in the order of tag `mdiary` and are
// positioned on the first row dated the chosen day or later. The commands of the
// lists (add, delete, register as an anniversary), the rule that makes the
// agreement row's contact the current contact, and the colours of the rows live
// here; the window binds its grids and buttons to them.
//
// The work areas `diary1`, `diary2`, `memorial` and `customer` must be open
// (the schedule opens them). Questions go through the injected callback, which
// returns true for OK.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/forms/condition_terms.h"
#include "core/shell/session.h"
#include "store/workspace.h"
#include "store/expr/expression.h"

namespace zentavo::core {

// Asks the user a question with OK and Cancel; true for OK.
using Question = std::function<bool(const std::string& text, const std::string& title)>;

enum class DiaryList { Personal, Agreement };

// The agreement list's option groups, each starting on All.
enum class ContactScope { All, Single };              // "전체" / "개별"
enum class RepetitionOption { All, Repeating, Once };  // "전체" / "정기" / "수시"
enum class CalendarOption { All, Solar, Lunar };       // "전체" / "양력" / "음력"

struct Rgb {
  int r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};

// How the date, name and contact cells of a row look. Italic and underline apply
// to the date cell only.
struct RowStyle {
  Rgb background = kWhite;
  Rgb text = kBlack;
  bool italic = false;
  bool underline = false;
  friend bool operator==(const RowStyle&, const RowStyle&) = default;
};

struct CellStyle {
  Rgb background = kWhite;
  Rgb text = kBlack;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The row's look from its calendar kind `id1` and repetition `id2`, read as
// numbers: lunar (above 0) on a light yellow ground, a leap month ("2") in
// brown, repeating rows (above 0) in italics, monthly ones (above 1) underlined.
RowStyle diaryRowStyle(std::string_view id1, std::string_view id2);
// The agreement list's note cell against the chosen day, for rows not done
// (`check` 0): the day itself on light cyan, earlier days in red, later in blue;
// done rows black on white.
CellStyle agreementNoteStyle(std::string_view ymd, double check, std::string_view chosenDay);
// The same from a cursor's current row.
RowStyle diaryRowStyle(const store::Cursor& row);
CellStyle agreementNoteStyle(const store::Cursor& row, std::string_view chosenDay);

// What "등록" hands to the anniversary editor.
struct Registration {
  store::RecNo memorial = 0;  // the anniversary, now the current row of `memorial`
  bool added = false;         // appended now (false: it existed)
  std::string mode;           // editor mode: "oscd1" personal, "oscd2" agreement
  std::string configKind;     // position record kind: "y1" personal, "y2" agreement
  // Agreement list only: the current contact's code and name, for the editor's
  // code search box, new-row contact box and name search box.
  std::string contactCode;
  std::string contactName;
};

enum class AddResult { Added, ChooseContact };

class DiaryLists {
 public:
  DiaryLists(store::Workspace& ws, Session& session, Question ask);

  void setQuestion(Question ask) { m_ask = std::move(ask); }

  // The chosen day (yyyy.mm.dd) and its lunar date as the window shows it.
  void setChosenDay(std::string_view ymd, std::string_view lunarDate);
  const std::string& chosenDay() const { return m_day; }

  // The agreement list's options and user condition (a tree over `diary2`'s
  // fields, or null for none). Setting them does not filter the list; call
  // refilterAgreements() as the window does after a change.
  ContactScope contactScope() const { return m_scope; }
  RepetitionOption repetition() const { return m_repetition; }
  CalendarOption calendarKind() const { return m_calendar; }
  void setOptions(ContactScope scope, RepetitionOption repetition, CalendarOption calendar);
  void setUserCondition(store::ExprPtr condition) {
    m_condition = std::move(condition);
    m_added = 0;
  }
  const store::ExprPtr& userCondition() const { return m_condition; }

  // The agreement filter as a tree: ctcode4 not blank, the options, and the user
  // condition as one term, all joined by AND. A row just added passes the user
  // condition (its name is still blank) until the day, the options or the
  // condition change, so that the user types into it and not into a neighbour.
  store::ExprPtr agreementFilter() const;

  // Personal list: positioned on the first row dated the chosen day or later.
  void positionPersonal();
  // Agreement list: orders and filters it anew and positions it as above.
  void refilterAgreements();
  // Both, as after a day change or an expansion.
  void positionOnDay();

  // When the agreement list has a current row whose contact differs from the
  // current contact (`customer`'s row), makes that contact current (lookup on
  // `ctc4`) and copies its code and name into `dctcode4` and `dctname1`. True
  // when the contact group has to be redrawn.
  bool followAgreementContact();

  // "추가": the personal list appends a row dated the chosen day. The agreement
  // list, without a current contact, sets the options to 개별/전체/전체 and adds
  // nothing (the window then lets the user choose a contact); otherwise it sets
  // the second and third options to 전체, rebuilds the filter and appends a row
  // with the contact's code and name, which stays the current row.
  AddResult add(DiaryList list);

  // "삭제": asks "(ymd item) 항목을 삭제할까요?"; OK marks the row deleted.
  // False when there is no current row or the user cancelled.
  bool remove(DiaryList list);

  // "등록" steps 2 and 3: finds or appends the anniversary of the current row
  // (by contact code and name on tag `memorial`), dated the chosen day for a
  // solar row and the chosen day's lunar date otherwise. nullopt when the list
  // has no current row.
  std::optional<Registration> registerRow(DiaryList list);

  store::Cursor& cursor(DiaryList list);

 private:
  store::Cursor& customer();

  store::Workspace& m_ws;
  Session& m_session;
  Question m_ask;
  std::string m_day;
  std::string m_lunar;
  ContactScope m_scope = ContactScope::All;
  RepetitionOption m_repetition = RepetitionOption::All;
  CalendarOption m_calendar = CalendarOption::All;
  store::ExprPtr m_condition;
  store::RecNo m_added = 0;  // the agreement row just added
};

// The terms of the agreement list's condition panel: the agreement name `item`
// contains T ("기념일"), the note `note` contains T ("비고"), case-sensitive.
TermGrammar agreementConditionGrammar(const store::Codec& codec);

// The fixed filter of the personal list: ctcode4 blank.
store::ExprPtr personalFilter(const store::Codec& codec);

}  // namespace zentavo::core
