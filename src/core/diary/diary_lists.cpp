#include "core/diary/diary_lists.h"

#include "core/diary/anniversary_kind.h"
#include "core/forms/messages.h"
#include "store/codepage.h"
#include "store/expr/condition.h"

namespace zentavo::core {

namespace {

constexpr std::string_view kTitle = "Zentavo";

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The agreement list's order, and the key bytes its day seek begins with. In
// "개별" mode it is the contact's run of tag mdiaryc (ctcode4+ymd+item, within one
// contact the list's own order), so that the day is one seek and every walk
// stays inside that contact's rows; a blank contact has no rows, and a scope no
// key begins with says so at once. Otherwise, and for an index made before tag
// mdiaryc existed, it is tag mdiary under the filter alone.
std::string orderAgreements(store::Cursor& c, const store::Cursor* contact, bool single) {
  if (!single || !c.table().hasTag("mdiaryc")) {
    // The order is set again when a scope is left over from a single-contact run, even if the tag
    // is already right.
    if (c.order() != "MDIARY" || !c.scope().empty()) c.setOrder("mdiary");
    return {};
  }
  const store::DbfTable& t = c.dbf();
  std::string code = contact ? std::string(contact->dbf().raw(contact->record(), contact->field("ctcode4"))) : "";
  // Padding to the field's full length makes the day start right after the code in the key.
  // Without a contact the result is all blanks, which selects the scope that matches nothing.
  code.resize(static_cast<std::size_t>(t.field(t.requireField("ctcode4")).length), ' ');
  c.setOrder("mdiaryc");
  c.setScopeKey(blank(code) ? std::string(1, '\x01') : code);
  return code;
}

}  // namespace

RowStyle diaryRowStyle(std::string_view id1, std::string_view id2) {
  RowStyle s;
  const AnniversaryKind kind = anniversaryKind(id1, id2);
  // Ground and text colour are set independently, so a leap month row gets both the yellow ground
  // and the brown text.
  if (kind.lunar()) s.background = {255, 255, 196};
  if (kind.calendar == CalendarKind::LeapMonth) s.text = {128, 0, 0};
  s.italic = kind.repeating();
  s.underline = kind.repetition == Repetition::Monthly;
  return s;
}

CellStyle agreementNoteStyle(std::string_view ymd, double check, std::string_view chosenDay) {
  CellStyle s;
  if (check != 0) return s;
  // Dates in yyyy.mm.dd form sort as text in calendar order. With "2024.05.10" chosen, an open row
  // of "2024.05.09" turns red and one of "2024.05.11" blue.
  if (ymd == chosenDay)
    s.background = {128, 255, 255};
  else if (ymd < chosenDay)
    s.text = {255, 0, 0};
  else
    s.text = {0, 0, 255};
  return s;
}

RowStyle diaryRowStyle(const store::Cursor& row) { return diaryRowStyle(row.text("id1"), row.text("id2")); }

CellStyle agreementNoteStyle(const store::Cursor& row, std::string_view chosenDay) {
  return agreementNoteStyle(row.text("ymd"), row.number("check"), chosenDay);
}

TermGrammar agreementConditionGrammar(const store::Codec& codec) {
  return TermGrammar(codec, {{"item", TermKind::Contains}, {"note", TermKind::Contains}});
}

store::ExprPtr personalFilter(const store::Codec& codec) {
  return store::ConditionBuilder(codec).codeEquals("ctcode4", "").tree();
}

DiaryLists::DiaryLists(store::Workspace& ws, Session& session, Question ask)
    : m_ws(ws), m_session(session), m_ask(std::move(ask)) {}

void DiaryLists::setChosenDay(std::string_view ymd, std::string_view lunarDate) {
  // Setting the same day again keeps the row just added visible; only a different day gives up its
  // exemption from the user condition.
  if (ymd != m_day) m_added = 0;
  m_day = std::string(ymd);
  m_lunar = std::string(lunarDate);
}

void DiaryLists::setOptions(ContactScope scope, RepetitionOption repetition, CalendarOption calendar) {
  m_scope = scope;
  m_repetition = repetition;
  m_calendar = calendar;
  m_added = 0;
}

store::Cursor& DiaryLists::cursor(DiaryList list) {
  return m_ws.cursor(list == DiaryList::Personal ? "diary1" : "diary2");
}

store::Cursor& DiaryLists::customer() { return m_ws.cursor("customer"); }

store::ExprPtr DiaryLists::agreementFilter() const {
  // The filter can be built before `diary2` is open; the codec then falls back to cp949.
  const store::Codec& codec = m_ws.find("diary2") ? m_ws.find("diary2")->dbf().codec() : store::Codec::cp949();
  store::ConditionBuilder b(codec);
  store::Condition f = !b.codeEquals("ctcode4", "");
  if (m_scope == ContactScope::Single) {
    const store::Cursor* c = m_ws.find("customer");
    // Without a `customer` cursor the code is empty. Together with the term above, which demands a
    // code that is not blank, the filter then passes no row.
    f = f && b.codeEquals("ctcode4", c ? c->text("ctcode4") : std::string());
  }
  if (m_repetition == RepetitionOption::Repeating) f = f && repeatingTerm(codec);
  if (m_repetition == RepetitionOption::Once) f = f && !repeatingTerm(codec);
  if (m_calendar == CalendarOption::Solar) f = f && !lunarTerm(codec);
  if (m_calendar == CalendarOption::Lunar) f = f && lunarTerm(codec);
  // The user's condition is one operand of the AND, so an OR inside it stays
  // inside it whatever it holds.
  if (m_condition) {
    store::Condition user(m_condition, codec);
    if (m_added != 0) {
      using namespace store::expr;
      // If row 57 was just added, the user's part becomes (condition OR RECNO() = 57). The contact
      // and option terms stay outside this OR, so they still apply to row 57.
      user = user || store::Condition(binary(store::ExprOp::Equal, call(store::ExprFunc::Recno, {}),
                                             literal(store::Value::number(static_cast<double>(m_added)))),
                                      codec);
    }
    f = f && user;
  }
  return f.tree();
}

// Index entries a day's seek looks at for a row the list's filter admits. A
// filter few rows meet (a user condition) would otherwise walk the rest of the
// table inside the day change; past the bound the list's grid goes on looking a
// step at a time (store::Cursor::seekNearWithin).
constexpr std::size_t kDaySeekExamine = 1024;

void DiaryLists::positionPersonal() {
  store::Cursor& c = cursor(DiaryList::Personal);
  c.seekNearWithin(c.dbf().codec().encode(m_day, "ymd"), kDaySeekExamine);
}

void DiaryLists::refilterAgreements() {
  store::Cursor& c = cursor(DiaryList::Agreement);
  std::string prefix = orderAgreements(c, m_ws.find("customer"), m_scope == ContactScope::Single);
  c.setFilter(*agreementFilter());
  c.seekNearWithin(prefix + c.dbf().codec().encode(m_day, "ymd"), kDaySeekExamine);
}

void DiaryLists::positionOnDay() {
  positionPersonal();
  refilterAgreements();
}

bool DiaryLists::followAgreementContact() {
  store::Cursor& row = cursor(DiaryList::Agreement);
  if (row.eof()) return false;
  store::Cursor& contact = customer();
  const store::DbfTable& t = row.dbf();
  std::string code(t.raw(row.record(), t.requireField("ctcode4")));
  const store::DbfTable& ct = contact.dbf();
  // The codes are compared as stored bytes. A contact cursor at its end counts as different, so
  // the lookup still runs.
  if (!contact.eof() && code == ct.raw(contact.record(), ct.requireField("ctcode4"))) return false;
  contact.setOrder("ctc4");
  contact.seekKey(code);
  m_session.dctcode4 = contact.text("ctcode4");
  m_session.dctname1 = contact.text("ctname1");
  return true;
}

AddResult DiaryLists::add(DiaryList list) {
  if (list == DiaryList::Personal) {
    cursor(list).appendBlank([&](store::DbfTable& t, store::Record& r) {
      // The contact code is left blank, which is what places the row in the personal list.
      t.setText(r, t.requireField("ymd"), m_day);
      t.setNumber(r, t.requireField("check"), 0);
    });
    return AddResult::Added;
  }
  store::Cursor& contact = customer();
  std::string code = contact.text("ctcode4"), name = contact.text("ctname1");
  if (blank(code)) {
    // Only the stored options change here; the list shows them after the next redraw.
    setOptions(ContactScope::Single, RepetitionOption::All, CalendarOption::All);
    return AddResult::ChooseContact;
  }
  // A new row has blank `id1` and `id2`, so it reads as solar and once. A Repeating or Lunar
  // option left in force would hide it at once. The contact scope is kept.
  m_repetition = RepetitionOption::All;
  m_calendar = CalendarOption::All;
  store::Cursor& c = cursor(list);
  orderAgreements(c, &contact, m_scope == ContactScope::Single);
  // The new row stays current, so that the user types its name and note there;
  // the filter lets it through whatever the user condition says.
  c.appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("ctcode4"), code);
    t.setText(r, t.requireField("ctname1"), name);
    t.setText(r, t.requireField("ymd"), m_day);
    t.setNumber(r, t.requireField("check"), 0);
  });
  // The record number must be stored before the filter is built, since agreementFilter() reads it
  // to let this row through.
  m_added = c.recno();
  c.setFilter(*agreementFilter());
  return AddResult::Added;
}

bool DiaryLists::remove(DiaryList list) {
  store::Cursor& c = cursor(list);
  if (c.eof()) return false;
  std::string question = message::fill(message::common::kDeleteItemQuestion, {c.text("ymd") + " " + c.text("item")});
  if (!m_ask || !m_ask(question, std::string(kTitle))) return false;
  c.markDeleted();
  return true;
}

std::optional<Registration> DiaryLists::registerRow(DiaryList list) {
  store::Cursor& row = cursor(list);
  if (row.eof()) return std::nullopt;
  const bool agreement = list == DiaryList::Agreement;
  std::string date = anniversaryKind(row.text("id1"), row.text("id2")).lunar() ? m_lunar : m_day;
  // Ten characters are needed for the cuts at positions 0, 5 and 8 below. "2024.05.10" gives
  // "2024", "05" and "10", and an empty lunar date gives blanks instead of an out-of-range
  // exception.
  date.resize(10, ' ');

  const store::DbfTable& t = row.dbf();
  std::string key(t.raw(row.record(), t.requireField("ctcode4")));
  // The raw fields keep their full width, so the item starts at a fixed place in the key.
  key += t.raw(row.record(), t.requireField("item"));

  store::Cursor& memorial = m_ws.cursor("memorial");
  memorial.setOrder("memorial");
  Registration out;
  // An anniversary already present under this contact and item keeps its own date, note and codes;
  // the diary row's values go only into a new one.
  if (!memorial.seekKey(key)) {
    std::string code = agreement ? row.text("ctcode4") : std::string();
    std::string item = row.text("item"), note = row.text("note"), id1 = row.text("id1"), id2 = row.text("id2");
    memorial.appendBlank([&](store::DbfTable& m, store::Record& r) {
      m.setText(r, m.requireField("ctcode4"), code);
      m.setText(r, m.requireField("yyyy"), date.substr(0, 4));
      m.setText(r, m.requireField("mm"), date.substr(5, 2));
      m.setText(r, m.requireField("dd"), date.substr(8, 2));
      m.setText(r, m.requireField("item"), item);
      m.setText(r, m.requireField("note"), note);
      m.setText(r, m.requireField("id1"), id1);
      m.setText(r, m.requireField("id2"), id2);
    });
    out.added = true;
  }
  // Whether found or appended, the anniversary is the cursor's current row here.
  out.memorial = memorial.recno();
  out.mode = agreement ? "oscd2" : "oscd1";
  out.configKind = agreement ? "y2" : "y1";
  if (agreement) {
    store::Cursor& contact = customer();
    // These come from the current `customer` row, not from the agreement row. Call
    // followAgreementContact() beforehand so that both mean the same contact.
    out.contactCode = contact.text("ctcode4");
    out.contactName = contact.text("ctname1");
  }
  return out;
}

}  // namespace zentavo::core
