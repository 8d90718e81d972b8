/*
 * Keeps one chosen day and moves a set of shared table cursors to match it. Opening binds each
 * alias to a table and an order; after that, every day change, whether typed as a solar date,
 * typed as a lunar date or caused by the leap box, ends in the three-number setDay. That call
 * refreshes the cached day, weekday and lunar fields, then positions the diary lists, the memos
 * and the weather row. List, option and contact operations mostly delegate to m_lists and
 * translate the outcome into the set of changes the panels redraw by. The cursors must be open
 * before any of this runs.
 */
#include "core/diary/schedule.h"

#include <cctype>

#include "core/schema/schema.h"
#include "core/diary/calendar_lookup.h"
#include "core/shell/config_tables.h"
#include "core/shell/window_ids.h"
#include "core/forms/choice_list.h"
#include "core/forms/messages.h"
#include "core/shell/ini_file.h"
#include "store/date_text.h"
#include "store/number_text.h"

namespace zentavo::core {

namespace {

constexpr std::string_view kTitle = "Zentavo";

std::string rtrim(std::string_view s) {
  auto end = s.find_last_not_of(' ');
  // For an all-blank or empty text the search yields npos, so an empty view is taken instead of a
  // substring.
  return std::string(end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1));
}

std::string trim(std::string_view s) {
  auto begin = s.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return rtrim(s.substr(begin));
}

// Sets the order only when another window left the shared cursor in a different one.
void ensureOrder(store::Cursor& c, std::string_view tag) {
  // Compares without regard to ASCII case. The length test comes first, so the loop never indexes
  // past the shorter text.
  const std::string& order = c.order();
  bool same = order.size() == tag.size();
  for (std::size_t i = 0; same && i < tag.size(); ++i)
    same = std::tolower(static_cast<unsigned char>(order[i])) == std::tolower(static_cast<unsigned char>(tag[i]));
  if (!same) c.setOrder(tag);
}

bool digits(std::string_view s) {
  for (char ch : s)
    if (ch < '0' || ch > '9') return false;
  // An empty text is refused, so number() is not handed one that would quietly become 0.
  return !s.empty();
}

// Expects text already passed by digits(). "2024" builds up as 2, 20, 202, 2024; callers pass at
// most four characters, so the int cannot overflow.
int number(std::string_view s) {
  int n = 0;
  for (char ch : s) n = n * 10 + (ch - '0');
  return n;
}

store::RecNo recnoOf(const store::Cursor* c) { return c && !c->eof() ? c->recno() : 0; }

}  // namespace

WeatherChoices loadWeatherChoices(const Session& session) {
  IniFile ini(session.programDir / "diary" / "diary.ini");
  return {readChoiceList(ini, kWeatherList), readChoiceList(ini, kWindList), readChoiceList(ini, kSightList)};
}

std::string renameQuestion(std::string_view oldName, std::string_view newName) {
  return message::fill(message::contacts::kRenameQuestion, {trim(oldName), trim(newName)});
}

Rgb weekdayColour(int weekday) {
  if (weekday == 1) return {255, 0, 0};
  if (weekday == 7) return {0, 0, 255};
  return kBlack;
}

Schedule::Schedule(store::Workspace& ws, Session& session, Question ask)
    : m_ws(ws), m_session(session), m_ask(ask), m_lists(ws, session, ask) {}

void Schedule::setQuestion(Question ask) {
  // The question is held twice, here and in the lists, so both are replaced together; the copy has
  // to precede the move.
  m_ask = ask;
  m_lists.setQuestion(std::move(ask));
}

std::optional<std::pair<int, int>> Schedule::open() {
  const std::filesystem::path& dir = m_session.programDir;
  auto use = [&](const char* table, const char* alias, const char* order) -> store::Cursor& {
    store::Cursor& c = m_ws.use(schemaTable(table).path(dir), alias);
    c.setOrder(order);
    return c;
  };
  use("calendar", "calendar", "solar");
  use("memorial", "memorial", "memorial");
  use("diary", "diary", "diary");
  use("mdiary", "mdiary", "mdiary");
  // The same table is opened under a second and third alias, so the personal and agreement lists
  // each have their own position and filter.
  store::Cursor& personal = use("mdiary", "diary1", "mdiary");
  personal.setFilter(*personalFilter(personal.dbf().codec()));
  use("mdiary", "diary2", "mdiary");
  use("customer", "customer", "ctc4");
  use("mpjt", "mpjt", "mpjt");
  use("aconfig", "aconfig", "aconfig");
  return windowPosition(m_ws, "y", m_session.cuser, window::oscd);
}

void Schedule::close(int left, int top) {
  // Only the two list aliases are closed; the other work areas opened by open() stay in the
  // workspace.
  m_ws.close("diary1");
  m_ws.close("diary2");
  saveWindowPosition(m_ws, "y", m_session.cuser, window::oscd, left, top);
}

ScheduleChanges Schedule::setDay(int year, int month, int day) {
  store::Ymd ymd{year, month, day};
  std::string text = store::formatDate(ymd);
  // Checked before any member or cursor changes, so a date such as 30 February returns an empty
  // set and leaves the previous day in force.
  if (!store::isValidDate(text)) return {};

  m_year = year;
  m_month = month;
  m_dayOfMonth = day;
  m_day = text;
  m_session.dyyyy = text.substr(0, 4);
  m_weekday = store::weekday(m_day).value_or(0);
  m_weekdayName = lymdc3(m_ws, m_weekday, m_session.clanguage);

  // Must run before the lists are told the day, because it sets m_lunar, which is passed on to
  // them.
  lookUpCalendar();
  m_lists.setChosenDay(m_day, m_lunar);
  m_lists.positionOnDay();
  positionMemos();

  // Last, so that a weather row that cannot be appended (a table in use or
  // read-only) leaves the rest of the day change done.
  store::Cursor& diary = m_ws.cursor("diary");
  ensureOrder(diary, "diary");
  // The row is added only when the day has none, with its date written inside the append, so a
  // later visit finds it by the seek.
  if (!diary.seek(m_day)) {
    diary.appendBlank([&](store::DbfTable& t, store::Record& r) { t.setText(r, t.requireField("ymd"), m_day); });
  }
  return kDayChange;
}

ScheduleChanges Schedule::setDay(std::string_view ymd) {
  auto d = store::parseDate(ymd);
  return d ? setDay(d->year, d->month, d->day) : ScheduleChanges{};
}

std::pair<std::string, std::string> Schedule::calendarRange() {
  // A cursor of its own: the shared one stays on the chosen day.
  store::Cursor& c = m_ws.use(m_ws.cursor("calendar").dbf().path(), "calendar_range");
  // In date order the top row holds the earliest day and the bottom row the latest.
  c.setOrder("solar");
  std::pair<std::string, std::string> range;
  c.goTop();
  if (!c.eof()) range.first = c.trimmed("ymd");
  c.goBottom();
  if (!c.eof()) range.second = c.trimmed("ymd");
  m_ws.close("calendar_range");
  // An empty table leaves both texts empty, and they fail here; one bad end discards the whole
  // range.
  if (!store::isValidDate(range.first) || !store::isValidDate(range.second)) return {};
  return range;
}

// Memos is reported even when the contact did not change.
ScheduleChanges Schedule::focusGained() { return followAgreementContact() | ScheduleChange::Memos; }

ScheduleChanges Schedule::followAgreementContact() {
  return m_lists.followAgreementContact() ? ScheduleChanges{ScheduleChange::Contact} : ScheduleChanges{};
}

ScheduleChanges Schedule::chooseContact() {
  m_lists.setOptions(ContactScope::Single, RepetitionOption::All, CalendarOption::All);
  m_lists.refilterAgreements();
  return {ScheduleChange::Options, ScheduleChange::Agreements, ScheduleChange::ContactWanted};
}

ScheduleChanges Schedule::add(DiaryList list) {
  if (m_lists.add(list) == AddResult::ChooseContact) {
    // The filter is rebuilt here because the add stopped to wait for a contact and the options are
    // reported as changed.
    m_lists.refilterAgreements();
    return {ScheduleChange::Options, ScheduleChange::Agreements, ScheduleChange::ContactWanted};
  }
  if (list == DiaryList::Personal) return ScheduleChange::Anniversaries;
  return {ScheduleChange::Options, ScheduleChange::Agreements};
}

ScheduleChanges Schedule::remove(DiaryList list) {
  if (!m_lists.remove(list)) return {};
  return list == DiaryList::Personal ? ScheduleChange::Anniversaries : ScheduleChange::Agreements;
}

ScheduleChanges Schedule::setOptions(ContactScope scope, RepetitionOption repetition, CalendarOption calendar) {
  m_lists.setOptions(scope, repetition, calendar);
  m_lists.refilterAgreements();
  return ScheduleChange::Agreements;
}

ScheduleChanges Schedule::setCondition(store::ExprPtr condition) {
  m_lists.setUserCondition(std::move(condition));
  m_lists.refilterAgreements();
  return ScheduleChange::Agreements;
}

void Schedule::lookUpCalendar() {
  store::Cursor& calendar = m_ws.cursor("calendar");
  // Both branches set the leap flag and the lunar date, so nothing from the previous day survives
  // when the calendar lacks this one.
  m_calendarFound = findSolarDay(calendar, m_day);
  if (m_calendarFound) {
    m_leap = store::leadingNumber(calendar.text("id")) == 1;
    m_lunar = calendar.trimmed("lymd");
  } else {
    m_leap = false;
    m_lunar.clear();
  }
}

ScheduleChanges Schedule::enterLunarDate(std::string_view text, bool leap) {
  // The length is tested first, which keeps the fixed positions in range. "2024.01.15" passes and
  // gives 2024, 1 and 15 below; "2024.1.15" is refused for its length.
  if (text.size() != 10 || text[4] != '.' || text[7] != '.' || !digits(text.substr(0, 4)) ||
      !digits(text.substr(5, 2)) || !digits(text.substr(8, 2)))
    return {};
  store::Cursor& calendar = m_ws.cursor("calendar");
  // This moves the shared calendar cursor, which is why a refusal below has to look the chosen day
  // up again.
  findLunarDay(calendar, number(text.substr(0, 4)), number(text.substr(5, 2)), leap, number(text.substr(8, 2)), true);
  std::string target = calendar.eof() ? std::string() : calendar.text("ymd");
  if (!store::isValidDate(target)) {
    // The calendar group stays on the chosen day.
    if (!m_day.empty()) lookUpCalendar();
    return {};
  }
  return setDay(target);
}

// When the calendar lacks the chosen day m_lunar is empty, so the length check refuses it and
// nothing changes.
ScheduleChanges Schedule::setLeap(bool leap) { return enterLunarDate(m_lunar, leap); }

CurrentRows Schedule::currentRows() {
  // The values fill CurrentRows by position, so their order must match its fields: diary1 is
  // personal, diary2 agreement.
  return {recnoOf(m_ws.find("calendar")), recnoOf(m_ws.find("diary")),  recnoOf(m_ws.find("diary1")),
          recnoOf(m_ws.find("diary2")),   recnoOf(m_ws.find("mpjt")),   recnoOf(m_ws.find("customer"))};
}

std::string Schedule::contactCode() { return m_ws.cursor("customer").text("ctcode4"); }

bool Schedule::chooseShownContact() {
  store::Cursor& c = m_ws.cursor("customer");
  if (c.eof()) return false;
  const std::string code = c.text("ctcode4");
  // A blank code counts as no contact, and the session keeps its earlier choice.
  if (code.find_first_not_of(' ') == std::string::npos) return false;
  m_session.dctcode4 = code;
  m_session.dctname1 = c.text("ctname1");
  return true;
}
std::string Schedule::contactName() { return m_ws.cursor("customer").text("ctname1"); }

RenameOutcome Schedule::renameContact(std::string_view rememberedName, std::string_view newName) {
  store::Cursor& contact = m_ws.cursor("customer");
  // Trailing blanks are ignored on both sides, so the padding of a fixed-width field does not
  // count as a rename.
  if (contact.eof() || rtrim(rememberedName) == rtrim(newName)) return RenameOutcome::Unchanged;
  // With no question set, control falls through to the restore, as if the user had cancelled.
  if (m_ask && m_ask(renameQuestion(rememberedName, newName), std::string(kTitle))) {
    // Skips the write when the row already holds the new name.
    if (rtrim(contact.text("ctname1")) != rtrim(newName)) contact.setText("ctname1", newName);
    return RenameOutcome::Kept;
  }
  std::string old(rememberedName);
  // Both name fields are put back in one replace, so ctname2 also takes the remembered name.
  contact.replace([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("ctname1"), old);
    t.setText(r, t.requireField("ctname2"), old);
  });
  return RenameOutcome::Restored;
}

void Schedule::positionMemos() {
  store::Cursor& memos = m_ws.cursor("mpjt");
  // The seek searches by the order in force, so the order has to be right first.
  ensureOrder(memos, "mpjt");
  memos.seek(m_day, true);
}

}  // namespace zentavo::core
