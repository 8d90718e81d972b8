/*
 * Lists the year diary through a cursor of its own, moves and filters that list, and copies a row
 * from it into the schedule. open() must run before anything that reaches list(), and close() ends
 * the session by storing the day and choice. The composed condition is the single source of the
 * filter: the methods change it first and applyFilter() then puts it on the cursor. Methods that
 * alter what is shown return the parts to redraw, and an empty result means nothing changed.
 */
#include "core/diary/past_data_search.h"

#include "core/schema/schema.h"
#include "store/codepage.h"
#include "store/date_text.h"
#include "store/expr/condition.h"

namespace zentavo::core {

namespace {

std::string trimmed(std::string_view text) { return std::string(trimTermValue(text)); }

// substr stops at the end of a shorter text, so that text simply fails to match. An empty prefix
// matches everything.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::optional<PastDataMode> pastDataModeOf(std::string_view mode) {
  if (mode == "obdr1") return PastDataMode::Personal;
  if (mode == "obdr2") return PastDataMode::Agreement;
  return std::nullopt;
}

// With no current row all boxes come back blank.
PastDataBoxes boxesOfRow(const store::Cursor& row) {
  PastDataBoxes b;
  if (row.eof()) return b;
  b.contactName = row.trimmed("ctname1");
  b.name = row.trimmed("item");
  b.note = row.trimmed("note");
  b.date = row.text("ymd");
  // 2003.03.12 gives "03.12"; a date shorter than ten characters gives a blank box.
  b.monthDay = b.date.size() >= 10 ? b.date.substr(5, 5) : std::string();
  return b;
}

// Field and kind together identify a term, which is why `ymd` and `ctcode4` can be listed more
// than once.
TermGrammar pastDataGrammar(const store::Codec& codec) {
  return TermGrammar(codec, {{"ctname1", TermKind::ContainsIgnoringCase},
                             {"item", TermKind::ContainsIgnoringCase},
                             {"note", TermKind::ContainsIgnoringCase},
                             {"ymd", TermKind::DateAtOrAfter},
                             {"ymd", TermKind::DateAtOrBefore},
                             {"ymd", TermKind::MonthDayContains},
                             {"ctcode4", TermKind::Blank},
                             {"ctcode4", TermKind::NotBlank}});
}

store::Condition pastDataBase(PastDataMode mode, const store::Codec& codec) {
  return pastDataGrammar(codec).term("ctcode4", mode == PastDataMode::Personal ? TermKind::Blank : TermKind::NotBlank,
                                     "");
}

store::Condition monthDayTerm(const store::Codec& codec, std::string_view monthDay) {
  return pastDataGrammar(codec).term("ymd", TermKind::MonthDayContains, monthDay);
}

PastDataSearch::PastDataSearch(store::Workspace& ws, Session& session, PastDataMode mode)
    : m_ws(ws), m_session(session), m_mode(mode), m_condition(pastDataGrammar(store::Codec::cp949())) {}

store::Cursor& PastDataSearch::list() { return m_ws.cursor(kList); }

void PastDataSearch::open(std::string_view fallbackDay) {
  store::Cursor& c = m_ws.use(schemaTable("mdiary").path(m_session.programDir), kList);
  c.setOrder("mdiary");
  // On a first opening no day is set yet, so this only installs the base filter; setDay() below
  // does the positioning.
  clear();
  std::string day(fallbackDay);
  bool stored = false;
  Settings settings(m_session.programDir);
  if (std::optional<DateKey> key = settings.obdrymd()) {
    // An invalid stored date keeps the fallback day, yet its option is still considered.
    stored = store::isValidDate(key->ymd());
    if (stored) day = key->ymd();
    // The range check comes before the cast because find() and compose() switch over exactly these
    // five values.
    if (key->option >= 1 && key->option <= 5) m_choice = static_cast<PastDataSearchChoice>(key->option);
  }
  setDay(day);
  // Must follow setDay(), which resets the flag to false whenever it accepts a day.
  m_dayIsFallback = !stored;
}

PastDataChanges PastDataSearch::takeOpenersDay(std::string_view day) {
  // Accepting a day clears the flag, so a second call has no effect; an invalid day leaves it set
  // for another try.
  if (!m_dayIsFallback) return {};
  return setDay(day);
}

void PastDataSearch::close() {
  // Without a valid day nothing is stored, the choice included.
  if (store::isValidDate(m_day)) {
    Settings settings(m_session.programDir);
    settings.setObdrymd(dateKeyFromYmd(m_day, static_cast<int>(m_choice)));
  }
  m_ws.close(kList);
}

void PastDataSearch::applyFilter() {
  store::Cursor& c = list();
  if (m_condition.empty())
    c.setFilter("");
  else
    c.setFilter(*m_condition.tree());
}

PastDataChanges PastDataSearch::setDay(std::string_view ymd) {
  // An invalid date leaves the day, the fallback flag and the list position alone.
  if (!store::isValidDate(ymd)) return {};
  m_day = std::string(ymd);
  m_dayIsFallback = false;
  store::Cursor& c = list();
  c.seek(m_day, true);
  return {PastDataChange::Day, PastDataChange::Row, PastDataChange::List};
}

PastDataChanges PastDataSearch::find(const PastDataBoxes& boxes) {
  store::Cursor& c = list();
  if (m_choice == PastDataSearchChoice::Note) {
    // The note alone, in place of every term in force, the base filter too:
    // a note may be found in rows of either kind.
    m_condition.clear();
    // Later compose() calls join onto this note term; clear() brings the base filter back.
    m_condition.append(Joiner::And, "note", TermKind::ContainsIgnoringCase, boxes.note);
    applyFilter();
    c.goTop();
    return {PastDataChange::List, PastDataChange::Row, PastDataChange::Filter};
  }
  std::string field, wanted;
  switch (m_choice) {
    case PastDataSearchChoice::ContactName: field = "ctname1", wanted = trimmed(boxes.contactName); break;
    case PastDataSearchChoice::Name: field = "item", wanted = trimmed(boxes.name); break;
    // A date box works as a prefix too: "2003.1" stops at 2003.10.05.
    case PastDataSearchChoice::DateRange: field = "ymd", wanted = trimmed(boxes.date); break;
    case PastDataSearchChoice::MonthDay: field = "ymd", wanted = trimmed(boxes.monthDay); break;
    case PastDataSearchChoice::Note: break;
  }
  // The scan does not wrap. A search without a match ends past the last row, and the next one then
  // starts from the top.
  if (c.eof()) c.goTop();
  for (; !c.eof(); c.skip()) {
    std::string value = c.text(field);
    if (m_choice == PastDataSearchChoice::MonthDay) value = value.size() >= 10 ? value.substr(5, 5) : std::string();
    // The current row is tested first, so repeating a search that already matches stays where it
    // is.
    if (startsWith(value, wanted)) break;
  }
  return {PastDataChange::Row, PastDataChange::List};
}

PastDataChanges PastDataSearch::compose(Joiner joiner, const PastDataBoxes& boxes) {
  switch (m_choice) {
    case PastDataSearchChoice::ContactName:
      m_condition.append(joiner, "ctname1", TermKind::ContainsIgnoringCase, boxes.contactName);
      break;
    case PastDataSearchChoice::Name:
      m_condition.append(joiner, "item", TermKind::ContainsIgnoringCase, boxes.name);
      break;
    case PastDataSearchChoice::Note:
      m_condition.append(joiner, "note", TermKind::ContainsIgnoringCase, boxes.note);
      break;
    case PastDataSearchChoice::DateRange:
      // ">=" and "<=" both narrow: the range's ends are joined with AND. A
      // text that is no date adds nothing.
      m_condition.append(Joiner::And, "ymd",
                         joiner == Joiner::And ? TermKind::DateAtOrAfter : TermKind::DateAtOrBefore, boxes.date);
      break;
    case PastDataSearchChoice::MonthDay: {
      std::string v = trimmed(boxes.monthDay);
      // A blank month-day term would match every row, and joined with Or it would undo the
      // narrowing, so blank text is dropped.
      if (!v.empty()) m_condition.appendTerm(joiner, monthDayTerm(m_condition.grammar().codec(), v));
      break;
    }
  }
  if (m_condition.empty()) return {PastDataChange::Filter};
  applyFilter();
  store::Cursor& c = list();
  // The current row is kept unless the cursor stands at the end after filtering.
  if (c.eof()) c.goTop();
  return {PastDataChange::List, PastDataChange::Row, PastDataChange::Filter};
}

PastDataChanges PastDataSearch::clear() {
  m_condition.clear();
  // The base term goes in first, so whatever is composed later is joined to it.
  m_condition.appendTerm(Joiner::And, pastDataBase(m_mode, m_condition.grammar().codec()));
  applyFilter();
  store::Cursor& c = list();
  if (!m_day.empty()) c.seek(m_day, true);
  return {PastDataChange::List, PastDataChange::Row, PastDataChange::Filter};
}

PastDataChanges PastDataSearch::readFilterBack(std::string_view text) {
  // When the text cannot be read back, the cursor keeps its filter and position.
  if (!m_condition.readBack(text)) return {};
  applyFilter();
  list().goTop();
  return {PastDataChange::List, PastDataChange::Row, PastDataChange::Filter};
}

// Appends through the schedule's own cursor for the mode, so that cursor must be open. Only the
// name, note and kind come from the found row; the date is the place's day, and the old date and
// done mark are not carried over.
bool PastDataSearch::copyInto(const SchedulePlace& place) {
  store::Cursor& c = list();
  if (c.eof()) return false;
  std::string item = c.text("item"), note = c.text("note"), id1 = c.text("id1"), id2 = c.text("id2");
  const bool agreement = m_mode == PastDataMode::Agreement;
  store::Cursor& target = m_ws.cursor(agreement ? "diary2" : "diary1");
  target.appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("ymd"), place.day);
    t.setText(r, t.requireField("item"), item);
    t.setText(r, t.requireField("note"), note);
    t.setText(r, t.requireField("id1"), id1);
    t.setText(r, t.requireField("id2"), id2);
    // Personal rows get no contact here, since a blank `ctcode4` is what places a row in the
    // personal list.
    if (agreement) {
      t.setText(r, t.requireField("ctcode4"), place.contactCode);
      t.setText(r, t.requireField("ctname1"), place.contactName);
    }
  });
  // Told after the append, so that subscribers redraw with the new row already present.
  diaryWritten(m_ws).notify(agreement ? DiaryWrite::AgreementRow : DiaryWrite::PersonalRow);
  return true;
}

}  // namespace zentavo::core
