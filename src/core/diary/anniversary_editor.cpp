/*
 * Edits the `memorial` table through a list cursor of its own and turns search values into seeks
 * or filter terms. A command that moves or filters the list ends in rowEntered(), which puts the
 * shared cursor on the same row; followShared() goes the other way. The filter lives in
 * m_condition and reaches the list only through applyFilter(), so a change to the condition must
 * be followed by that call. Cursors are looked up by alias, so open() has to run before the other
 * operations and close() after them.
 */
#include "core/diary/anniversary_editor.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/schema/schema.h"
#include "core/diary/diary_written.h"
#include "core/diary/mdiary.h"
#include "core/forms/messages.h"
#include "store/codepage.h"
#include "store/error.h"
#include "store/expr/condition.h"

namespace zentavo::core {

namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because std::toupper is undefined for negative values,
  // which bytes of Korean text can be where char is signed.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string trimmed(std::string_view text) { return std::string(trimTermValue(text)); }

// Keeps the shared cursor's row while `run` moves it, as far as it can be found again.
template <class F>
void keepingRow(store::Cursor& c, F run) {
  const bool eof = c.eof();
  const store::RecNo at = c.recno();
  const std::string order = c.order();
  run();
  // The order goes back before the row, so that go() is the last move. A cursor that began at end
  // of file is left where `run` and the order change put it.
  if (c.order() != order) c.setOrder(order);
  if (!eof) c.go(at);
}

}  // namespace

std::string id1Of(KindChoice kind) {
  switch (kind) {
    case KindChoice::Lunar: return "1";
    case KindChoice::Leap: return "2";
    case KindChoice::Solar: break;
  }
  return "";
}

std::string id2Of(RepeatChoice repetition) {
  switch (repetition) {
    case RepeatChoice::Yearly: return "1";
    case RepeatChoice::Monthly: return "2";
    case RepeatChoice::Once: break;
  }
  return "";
}

// Reverse of id1Of(). Any code other than "1" or "2", blank included, reads as Solar.
KindChoice kindChoiceOf(std::string_view id1) {
  std::string t = trimmed(id1);
  if (t == "1") return KindChoice::Lunar;
  if (t == "2") return KindChoice::Leap;
  return KindChoice::Solar;
}

RepeatChoice repeatChoiceOf(std::string_view id2) {
  std::string t = trimmed(id2);
  if (t == "1") return RepeatChoice::Yearly;
  if (t == "2") return RepeatChoice::Monthly;
  return RepeatChoice::Once;
}

// Trimming serves only the test: unless one digit remains, the text comes back exactly as given,
// so "12" stays "12" and an empty text stays empty.
std::string twoDigits(std::string_view text) {
  std::string t = trimmed(text);
  if (t.size() == 1 && std::isdigit(static_cast<unsigned char>(t[0]))) return "0" + t;
  return std::string(text);
}

// `ctcode4` is listed in two forms because a code search adds a Contains term, while a name search
// adds CodeEquals terms for the contacts it found.
TermGrammar anniversaryGrammar(const store::Codec& codec) {
  return TermGrammar(codec, {{"ctcode4", TermKind::Contains},
                             {"ctcode4", TermKind::CodeEquals},
                             {"id1", TermKind::CodeEquals},
                             {"id2", TermKind::CodeEquals},
                             {"yyyy", TermKind::Contains},
                             {"mm", TermKind::Contains},
                             {"dd", TermKind::Contains},
                             {"item", TermKind::Contains}});
}

AnniversaryEditor::AnniversaryEditor(store::Workspace& ws, Session& session)
    : m_ws(ws), m_session(session), m_condition(anniversaryGrammar(store::Codec::cp949())) {}

void AnniversaryEditor::open() {
  const std::filesystem::path path = schemaTable("memorial").path(m_session.programDir);
  // Must be read before use(), which opens the alias. It decides whether open() may set the order
  // here and whether close() may close the shared cursor.
  m_openedShared = !m_ws.isOpen("memorial");
  store::Cursor& memorial = m_ws.use(path, "memorial");
  if (m_openedShared) memorial.setOrder("memorial");
  store::Cursor& own = m_ws.use(path, kList);
  own.setOrder("memorial");
  store::Cursor& contacts = m_ws.use(schemaTable("customer").path(m_session.programDir), kContacts);
  contacts.setOrder("ctc4");
  if (!memorial.eof())
    own.go(memorial.recno());
  else
    own.goTop();
}

void AnniversaryEditor::close() {
  if (store::Cursor* customer = m_ws.find("customer")) {
    // The schedule window's contact group shows the contact `dctcode4`.
    std::string order = customer->order();
    // The seek needs the code order, so the window's own order is saved and set again afterwards.
    // With a blank `dctcode4` there is no seek.
    customer->setOrder("ctc4");
    if (trimmed(m_session.dctcode4).size() > 0) customer->seek(m_session.dctcode4);
    customer->setOrder(order);
  }
  m_ws.close(kList);
  m_ws.close(kContacts);
  if (m_openedShared) m_ws.close("memorial");
}

store::Cursor& AnniversaryEditor::list() { return m_ws.cursor(kList); }
store::Cursor& AnniversaryEditor::shared() { return m_ws.cursor("memorial"); }

std::string AnniversaryEditor::contactName(std::string_view code) {
  std::string key = trimmed(code);
  if (key.empty()) return {};
  store::Cursor& c = m_ws.cursor(kContacts);
  // The name search in find() switches this cursor to another order, so the order is checked
  // before a code is sought.
  if (c.order() != "ctc4") c.setOrder("ctc4");
  if (!c.seek(key)) return {};
  return c.trimmed("ctname1");
}

AnniversaryChanges AnniversaryEditor::rowEntered() {
  store::Cursor& own = list();
  store::Cursor& memorial = shared();
  // With the list at end of file the shared cursor keeps its previous row, so code using shared()
  // cannot take it for the list's row in that case.
  if (!own.eof() && memorial.recno() != own.recno()) memorial.go(own.recno());
  return AnniversaryChange::Row;
}

AnniversaryChanges AnniversaryEditor::followShared() {
  store::Cursor& memorial = shared();
  store::Cursor& own = list();
  if (memorial.eof()) return {};
  own.go(memorial.recno());
  own.refresh();
  return {AnniversaryChange::List, AnniversaryChange::Row};
}

AnniversaryChanges AnniversaryEditor::setRowKind(KindChoice kind) {
  store::Cursor& own = list();
  if (own.eof()) return {};
  own.setText("id1", id1Of(kind));
  return {AnniversaryChange::Row, AnniversaryChange::List};
}

AnniversaryChanges AnniversaryEditor::setRowRepetition(RepeatChoice repetition) {
  store::Cursor& own = list();
  if (own.eof()) return {};
  own.setText("id2", id2Of(repetition));
  return {AnniversaryChange::Row, AnniversaryChange::List};
}

// Handles only the Code and Name choices; the others return no changes and no request. The filter
// stays in force, since only the order and row of the list are touched.
EditorResult AnniversaryEditor::find(AnniversarySearch choice, const AnniversarySearchValues& values) {
  store::Cursor& own = list();
  std::string code;
  if (choice == AnniversarySearch::Code) {
    code = upper(trimmed(values.code));
    if (code.empty()) return {{}, EditorRequest::PickGroup};
  } else if (choice == AnniversarySearch::Name) {
    std::string name = trimmed(values.name);
    store::Cursor& contacts = m_ws.cursor(kContacts);
    contacts.setOrder("ctn1");
    const bool found = !name.empty() && contacts.seek(name);
    // The code is read while the cursor still stands on the contact found, and the code order is
    // set again before the early return, so both outcomes leave it in place.
    if (found) code = contacts.text("ctcode4");
    contacts.setOrder("ctc4");
    if (!found) return {};
  } else {
    return {};
  }
  own.setOrder("memorial");
  own.seek(code, true);
  rowEntered();
  return {{AnniversaryChange::Row, AnniversaryChange::List}, EditorRequest::FocusList};
}

EditorResult AnniversaryEditor::addTerm(Joiner joiner, AnniversarySearch choice,
                                         const AnniversarySearchValues& values) {
  const TermGrammar& g = m_condition.grammar();
  // Starting from EmptyValue lets a case that breaks early, such as a blank name, count as nothing
  // appended and leave the filter alone.
  AppendResult appended = AppendResult::EmptyValue;
  switch (choice) {
    case AnniversarySearch::Code: {
      std::string code = upper(trimmed(values.code));
      if (code.empty()) return {{}, EditorRequest::PickGroup};
      appended = m_condition.append(joiner, "ctcode4", TermKind::Contains, code);
      break;
    }
    case AnniversarySearch::Name: {
      // The contact's name is in `customer`: the term names the codes of the
      // contacts whose name holds the text (case-sensitive).
      std::string text = trimmed(values.name);
      if (text.empty()) break;
      // The fields are compared as raw stored bytes, so the typed text must first be in the same
      // code page.
      const std::string bytes = store::Codec::cp949().encode(text);
      store::Cursor& contacts = m_ws.cursor(kContacts);
      std::optional<store::Condition> term;
      const store::DbfTable& t = contacts.dbf();
      const int nameField = t.requireField("ctname1");
      store::ConditionBuilder b(g.codec());
      // Walks the contacts to the end, so the cost grows with the table. The row is not put back;
      // contactName() and find() seek afresh each time.
      for (contacts.goTop(); !contacts.eof(); contacts.skip()) {
        std::string_view stored = t.raw(contacts.record(), nameField);
        if (stored.find(bytes) == std::string_view::npos) continue;
        store::Condition one = b.codeEquals("ctcode4", trimmed(contacts.text("ctcode4")));
        // Matches are collected into one OR: contacts A01 and B02 give code A01 or code B02. The
        // whole is then joined to the filter as a single term.
        term = term ? (*term || one) : one;
      }
      if (!term) return {{}, EditorRequest::NoContactNamed};
      m_condition.appendTerm(joiner, *term);
      appended = AppendResult::Appended;
      break;
    }
    case AnniversarySearch::Kind:
      // Solar has an empty code that is still a valid choice, so the term is built directly and
      // does not go through append(), which can report an empty value. Repetition does the same
      // for Once.
      m_condition.appendTerm(joiner, store::ConditionBuilder(g.codec()).codeEquals("id1", id1Of(values.kind)));
      appended = AppendResult::Appended;
      break;
    case AnniversarySearch::Repetition:
      m_condition.appendTerm(joiner,
                             store::ConditionBuilder(g.codec()).codeEquals("id2", id2Of(values.repetition)));
      appended = AppendResult::Appended;
      break;
    case AnniversarySearch::Year:
      appended = m_condition.append(joiner, "yyyy", TermKind::Contains, values.year);
      break;
    case AnniversarySearch::Month:
      // "1" means January, not every month with a 1 in it.
      appended = m_condition.append(joiner, "mm", TermKind::Contains, twoDigits(values.month));
      break;
    case AnniversarySearch::Day:
      // Padding applies here too: "5" is sought as "05" and so does not match 15 or 25.
      appended = m_condition.append(joiner, "dd", TermKind::Contains, twoDigits(values.day));
      break;
    case AnniversarySearch::Item:
      appended = m_condition.append(joiner, "item", TermKind::Contains, values.item);
      break;
  }
  if (appended != AppendResult::Appended) return {};
  // The filter must be set before goTop(), so that the first row is one the new condition admits.
  // If none is, the list ends at end of file.
  applyFilter();
  list().goTop();
  rowEntered();
  return {{AnniversaryChange::List, AnniversaryChange::Row, AnniversaryChange::Filter}, EditorRequest::FocusList};
}

// tree() is dereferenced only when the condition holds a term; an empty condition takes the other
// branch.
void AnniversaryEditor::applyFilter() {
  store::Cursor& own = list();
  if (m_condition.empty())
    own.setFilter("");
  else
    own.setFilter(*m_condition.tree());
}

AnniversaryChanges AnniversaryEditor::clearFilter() {
  m_condition.clear();
  applyFilter();
  store::Cursor& own = list();
  // A current row is kept when the filter goes; the list moves to the top only if it had none.
  if (own.eof()) own.goTop();
  rowEntered();
  return {AnniversaryChange::List, AnniversaryChange::Row, AnniversaryChange::Filter};
}

AnniversaryChanges AnniversaryEditor::readFilterBack(std::string_view text) {
  // Text that cannot be read returns before applyFilter(), so the list keeps the filter and row it
  // had.
  if (!m_condition.readBack(text)) return {};
  applyFilter();
  list().goTop();
  rowEntered();
  return {AnniversaryChange::List, AnniversaryChange::Row, AnniversaryChange::Filter};
}

EditorResult AnniversaryEditor::filterByCode(std::string_view code) {
  std::string c = upper(trimmed(code));
  if (c.empty()) return {};
  // Replaces the whole condition rather than adding to it. The blank check comes first, so a blank
  // code does not wipe an existing filter.
  m_condition.clear();
  m_condition.append(Joiner::And, "ctcode4", TermKind::Contains, c);
  applyFilter();
  list().goTop();
  rowEntered();
  return {{AnniversaryChange::List, AnniversaryChange::Row, AnniversaryChange::Filter}, EditorRequest::FocusList};
}

EditorResult AnniversaryEditor::append(std::string_view newRowContact) {
  std::string code = upper(trimmed(newRowContact));
  store::Cursor& own = list();
  // `id1` is not set, so the new row counts as solar, and its date and item are left for the user
  // to fill in.
  own.appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("ctcode4"), code);
    t.setText(r, t.requireField("id2"), "1");
  });
  rowEntered();
  return {{AnniversaryChange::List, AnniversaryChange::Row}, EditorRequest::FocusList};
}

std::string AnniversaryEditor::deleteQuestion() {
  store::Cursor& own = list();
  if (own.eof()) return {};
  return message::fill(message::common::kDeleteItemQuestion,
                       {own.text("yyyy") + "." + own.text("mm") + "." + own.text("dd") + "." + own.text("item")});
}

// Deletes without asking, so the caller has to put deleteQuestion() to the user beforehand.
EditorResult AnniversaryEditor::remove() {
  store::Cursor& own = list();
  if (own.eof()) return {};
  own.markDeleted();
  // The row is hidden: the list shows its neighbour.
  own.skip(1);
  // Deleting the last row runs the skip past the end, so the list steps back to the new last row.
  // If no row is left it stays at end of file.
  if (own.eof()) own.goBottom();
  rowEntered();
  return {{AnniversaryChange::List, AnniversaryChange::Row}, EditorRequest::FocusList};
}

int AnniversaryEditor::expand() {
  // The expansion clears the shared `memorial` cursor's filter and relations
  // and moves the shared contact; both are put back, and the editor's own
  // list keeps its filter and row.
  int added = 0;
  store::Cursor& memorial = shared();
  store::Cursor* customer = m_ws.find("customer");
  // A missing `customer` cursor is treated like one at end of file: there is no row to return to.
  const bool customerEof = !customer || customer->eof();
  const store::RecNo contact = customer ? customer->recno() : 0;
  const std::string contactOrder = customer ? customer->order() : std::string();
  keepingRow(memorial, [&] { added = mdiary(m_ws, m_session.dyyyy); });
  if (customer) {
    if (customer->order() != contactOrder) customer->setOrder(contactOrder);
    if (!customerEof) customer->go(contact);
  }
  store::Cursor& own = list();
  // Row and end-of-file state are taken before the filter is set again, because the row is
  // restored from them afterwards.
  const store::RecNo at = own.recno();
  const bool eof = own.eof();
  applyFilter();
  if (!eof) own.go(at);
  // Told last, when the shared and own cursors are back in place, so that listeners do not see
  // them in the middle of the expansion.
  diaryWritten(m_ws).notify(DiaryWrite::Expansion);
  return added;
}

}  // namespace zentavo::core
