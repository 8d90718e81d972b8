/*
 * Works the card list through one shared `customer` cursor and copies the current card's code and
 * name into the session through rowChanged(). open() has to run first, because it creates the
 * condition object that find(), join() and editCondition() rely on. A search jumps along an index
 * order, asks for the group picker or changes that condition; a changed condition goes through
 * applyCondition(), which filters the table again and settles on the first admitted card. Name
 * edits go straight into the row, so a refused rename is undone from the remembered name.
 */
#include "core/contacts/customer_card.h"

#include <algorithm>

#include "core/contacts/contact_tables.h"
#include "core/forms/messages.h"
#include "core/schema/schema.h"
#include "store/error.h"
#include "store/table.h"
#include "store/view_lister.h"
#include "store/workspace.h"

namespace zentavo::core {

namespace {

constexpr const char* kTitle = "Zentavo";

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The first row in the cursor's order that the condition admits, found by
// reading the table through once in physical order; 0 when there is none.
store::RecNo firstAdmitted(store::Cursor& c, const store::Condition& condition) {
  store::DbfTable& t = c.dbf();
  store::RowScope scope(t);
  store::BoundExpression admits = store::bindCondition(condition.expression(), scope);
  store::TableRow row(t);
  // The scan delivers raw rows, so the workspace's rule about hiding deleted ones has to be
  // applied by hand.
  bool hideDeleted = c.workspace().deletedHidden();
  std::string bestKey;
  store::RecNo best = 0;
  store::DbfTable::Scanner scan(t);
  for (store::RecordView v; scan.next(v);) {
    if (hideDeleted && store::DbfTable::deleted(v)) continue;
    row.setRow(v);
    if (!admits.test(row)) continue;
    // Without an order, physical order is the view's order and the first hit is final.
    if (c.order().empty()) return v.recno;
    // Equal keys stand in record number order, which is the order of the scan.
    std::string key = c.table().keyOf(c.order(), v);
    // The strict comparison keeps the earlier record on equal keys: with keys B, A, A in records
    // 1, 2 and 3 the result is 2.
    if (!best || key < bestKey) {
      best = v.recno;
      bestKey = std::move(key);
    }
  }
  return best;
}

}  // namespace

std::optional<CallerMark> callerMarkOf(std::string_view text) {
  std::string t = trimBlanks(text);
  if (t.empty()) return CallerMark::None;
  if (t == "memorial1") return CallerMark::Memorial1;
  if (t == "memorial7") return CallerMark::Memorial7;
  if (t == "schedule") return CallerMark::Schedule;
  return std::nullopt;
}

std::optional<LabelStart> labelStartOf(std::string_view text) {
  std::string t = trimBlanks(text);
  if (t.size() != 2) return std::nullopt;
  // Setting bit 0x20 turns an ASCII capital into its small letter, so "B3" gives column 'b', row
  // 3.
  char column = static_cast<char>(t[0] | 0x20);
  if ((column != 'a' && column != 'b') || t[1] < '1' || t[1] > '8') return std::nullopt;
  return LabelStart{column, t[1] - '0'};
}

std::string labelStartText(LabelStart start) { return std::string(1, start.column) + std::to_string(start.row); }

OptionTerm optionTerm(SearchOption option) {
  switch (option) {
    // The three name fields are joined into one text, so one term finds a card by whichever of
    // them holds it.
    case SearchOption::Name: return {"ctname1+ctname2+ctname3", TermKind::ContainsIgnoringCase};
    case SearchOption::Telephone: return {"cttel1+cttel2+ctpos", TermKind::Contains};
    case SearchOption::Group: return {"ctcode4", TermKind::ContainsIgnoringCase};
    case SearchOption::Address: return {"ctadress", TermKind::ContainsIgnoringCase};
    case SearchOption::Remarks: return {"ctmemo", TermKind::ContainsIgnoringCase};
  }
  // Reached only with a value outside the enumeration, since the switch has a case for each
  // option.
  return {"ctname1", TermKind::Contains};
}

TermGrammar customerGrammar(const store::Codec& codec) {
  std::vector<TermShape> shapes;
  for (SearchOption o : {SearchOption::Name, SearchOption::Telephone, SearchOption::Group, SearchOption::Address,
                         SearchOption::Remarks}) {
    // Shapes come from the same optionTerm() that find() and join() use, so the terms they build
    // match the grammar that reads them.
    OptionTerm t = optionTerm(o);
    shapes.push_back({t.field, t.kind});
  }
  return TermGrammar(codec, std::move(shapes));
}

CustomerCard::CustomerCard(store::Workspace& ws, Session& session, Question ask)
    : m_ws(ws), m_session(session), m_ask(std::move(ask)) {}

store::Cursor& CustomerCard::cards() { return m_ws.cursor("customer"); }

void CustomerCard::open() {
  store::Cursor& c = useContactTable(m_ws, m_session, "customer", "customer", "ctc4");
  useContactTable(m_ws, m_session, "cttel", "cttel", "ctt1");
  useContactTable(m_ws, m_session, "ctmail", "ctmail", "ctm1");
  useContactTable(m_ws, m_session, "ctweb", "ctweb", "ctw1");
  m_condition.emplace(customerGrammar(c.dbf().codec()));
  // The cursor may have been opened by another window and still carry a filter; the card list
  // starts with all cards.
  c.setFilter("");
  c.goTop();
  m_start = LabelStart{};
  rowChanged();
}

void CustomerCard::rowChanged() {
  store::Cursor& c = cards();
  // Past the last card the session keeps the code and name it had.
  if (c.eof()) return;
  m_session.dctcode4 = c.text("ctcode4");
  m_session.dctname1 = c.text("ctname1");
}

bool CustomerCard::hasCode() {
  store::Cursor& c = cards();
  return !c.eof() && !blank(c.text("ctcode4"));
}

void CustomerCard::enterName() { m_rememberedName = cards().text("ctname1"); }

// Writes to the table at each call, before any rename question; that is why leaveName() needs the
// remembered name to go back.
void CustomerCard::followName(std::string_view typed) {
  store::Cursor& c = cards();
  if (c.eof()) return;
  std::string shortName = firstCharacters(typed, 8);
  c.replace([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("ctname1"), typed);
    t.setText(r, t.requireField("ctname2"), shortName);
  });
}

NameChange CustomerCard::leaveName() {
  store::Cursor& c = cards();
  // A card without a code may be renamed freely, so no question is asked.
  if (c.eof() || !hasCode()) return NameChange::Unchanged;
  std::string now = c.text("ctname1");
  // Blanks around the name do not count as a change.
  if (trimBlanks(now) == trimBlanks(m_rememberedName)) return NameChange::Unchanged;
  std::string question =
      message::fill(message::contacts::kRenameQuestion, {trimBlanks(m_rememberedName), trimBlanks(now)});
  // With no callback set, the answer counts as Cancel and the old name returns.
  if (m_ask && m_ask(question, kTitle)) {
    m_session.dctname1 = now;
    // The accepted name becomes the new reference, so leaving the box again does not repeat the
    // question.
    m_rememberedName = now;
    return NameChange::Kept;
  }
  std::string old = m_rememberedName;
  std::string shortName = firstCharacters(old, 8);
  c.replace([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("ctname1"), old);
    t.setText(r, t.requireField("ctname2"), shortName);
  });
  return NameChange::Restored;
}

NameChange CustomerCard::nameWritten(std::string_view before) {
  // The row already holds the new name here, so the old one must come from the caller. The short
  // name is written before the question, and a Cancel then puts both fields back.
  m_rememberedName = std::string(before);
  followName(cards().text("ctname1"));
  NameChange change = leaveName();
  // Unchanged also covers a card without a code, whose new name leaveName() does not pass to the
  // session.
  if (change == NameChange::Unchanged && !cards().eof()) m_session.dctname1 = cards().text("ctname1");
  return change;
}

bool CustomerCard::opensPostalLookup() {
  store::Cursor& c = cards();
  return !c.eof() && blank(c.text("cttel1")) && blank(c.text("ctpos")) && blank(c.text("ctadress"));
}

void CustomerCard::preparePostalLookup() { m_session.tpara[3] = std::string("customer"); }

CardRegistration CustomerCard::enterCode() {
  store::Cursor& c = cards();
  if (c.eof() || blank(c.text("ctname1"))) return CardRegistration::BlankName;
  if (hasCode()) return CardRegistration::Registered;
  m_newCardPending = false;
  // The duplicate check: another card with the same name, representative and
  // registration number. The list stays in this order afterwards.
  clearCondition();
  // Taken once the filter is gone, which could have hidden a duplicate, and before the seek moves
  // the cursor; go(self) returns to this card afterwards.
  store::RecNo self = c.recno();
  c.setOrder("ctn131");
  std::string key = c.table().keyOf("ctn131", c.record());
  bool duplicate = false;
  if (c.seekKey(key)) {
    // Equal keys stand together in the order, so the walk can stop at the first different key. The
    // card itself is among them and must not count.
    while (!c.eof() && c.table().keyOf("ctn131", c.record()) == key) {
      if (c.recno() != self) {
        duplicate = true;
        break;
      }
      c.skip();
    }
  }
  c.go(self);
  if (duplicate && !(m_ask && m_ask(kDuplicateQuestion, kTitle))) return CardRegistration::Cancelled;
  return CardRegistration::PickGroup;
}

void CustomerCard::newCard(std::string_view nameSearchText) {
  // Removed first, since a condition still in force could hide the new card, which holds nothing
  // but its names.
  clearCondition();
  std::string name(nameSearchText);
  std::string shortName = firstCharacters(name, 8);
  cards().appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("ctname1"), name);
    t.setText(r, t.requireField("ctname2"), shortName);
  });
  m_newCardPending = true;
  rowChanged();
}

void CustomerCard::applyCondition() {
  store::Cursor& c = cards();
  // The old filter has to go before goTop(), so that `top` is the first card of the whole order
  // and not of the previous selection.
  c.setFilter("");
  c.goTop();
  m_admitsNone = false;
  if (!m_condition || m_condition->empty()) {
    rowChanged();
    return;
  }
  // The first card the condition admits: looked for near the top first, and
  // when a sparse condition leaves that undecided, by one read of the file in
  // large blocks (a walk through the order would read the cards one by one).
  store::RecNo top = c.eof() ? 0 : c.recno();
  c.setFilter(*m_condition->tree());
  std::vector<store::RecNo> first;
  if (top) {
    store::ViewLister lister(c, top);
    lister.forward(first, 1, 2000);
    // When the forward listing reached the end without a hit, the answer is already "none" and the
    // full read is spared.
    if (first.empty() && !lister.forwardDone())
      if (store::RecNo r = firstAdmitted(c, *m_condition->condition())) first.push_back(r);
  }
  c.go(first.empty() ? 0 : first.front());  // none: the end of the list
  // The forward listing from the top and the read of the file each cover the whole view.
  m_admitsNone = first.empty();
  rowChanged();
}

FindOutcome CustomerCard::find(SearchOption option, std::string_view text) {
  std::string t = trimBlanks(text);
  OptionTerm term = optionTerm(option);
  auto single = [&](std::string_view value) {
    // A single term replaces the condition. An empty text still makes a term,
    // one that no card meets ("" occurs in no value).
    const TermGrammar& grammar = m_condition->grammar();
    std::string source = store::renderSource(grammar.term(term.field, term.kind, trimTermValue(value)));
    // The term is rendered to text and read back through the grammar. If that fails, the previous
    // condition stays and is applied again.
    if (auto read = readUserCondition(grammar, source)) *m_condition = std::move(*read);
    applyCondition();
    return FindOutcome::ConditionSet;
  };
  if (option == SearchOption::Name || option == SearchOption::Telephone) {
    // A leading "@" turns the jump into a filter: "@kim" keeps cards containing "kim", while "kim"
    // only moves along the order.
    if (!t.empty() && t[0] == '@') return single(std::string_view(t).substr(1));
    store::Cursor& c = cards();
    // The order chosen here stays in force after the jump, until something such as returnChoice()
    // sets another.
    c.setOrder(option == SearchOption::Name ? "ctn1" : "ctt2");
    c.seek(t, true);
    rowChanged();
    return FindOutcome::Moved;
  }
  if (option == SearchOption::Group && t.empty()) return FindOutcome::OpenGroupPicker;
  return single(t);
}

bool CustomerCard::join(Joiner joiner, SearchOption option, std::string_view text) {
  OptionTerm term = optionTerm(option);
  // Any result but Appended leaves the list and its position untouched.
  if (m_condition->append(joiner, term.field, term.kind, text) != AppendResult::Appended) return false;
  applyCondition();
  return true;
}

std::string CustomerCard::groupPicked() {
  // Index 3 is slot 4 of `tpara`. A slot holding something other than text counts as an empty
  // code, and then the condition stays as it is.
  const Slot& slot = m_session.tpara[3];
  std::string code = std::holds_alternative<std::string>(slot) ? std::get<std::string>(slot) : std::string();
  if (!trimBlanks(code).empty()) find(SearchOption::Group, code);
  return code;
}

void CustomerCard::clearCondition() {
  if (m_condition) m_condition->clear();
  m_admitsNone = false;
  store::Cursor& c = cards();
  // Noted before the filter changes, so the same card stays current; a cursor at the end has no
  // card to return to.
  store::RecNo at = c.recno();
  c.setFilter("");
  if (!c.eof()) c.go(at);
}

bool CustomerCard::editCondition(std::string_view text) {
  if (!m_condition->readBack(text)) return false;
  applyCondition();
  return true;
}

ReturnAction CustomerCard::returnChoice() {
  store::Cursor& c = cards();
  c.setOrder("ctc4");
  // Mark and code are captured before the mark is reset below.
  ReturnAction action{m_mark, c.eof() ? std::string() : c.text("ctcode4")};
  if (m_mark == CallerMark::Memorial1 || m_mark == CallerMark::Memorial7) {
    if (store::Cursor* memorial = m_ws.find("memorial")) {
      // The code must be written before the seek, which moves `memorial` off the row the caller
      // was on. Memorial7 only seeks.
      if (m_mark == CallerMark::Memorial1 && !memorial->eof()) memorial->setText("ctcode4", action.code);
      memorial->seek(action.code);
    }
  }
  m_mark = CallerMark::None;
  return action;
}

std::vector<std::string> unregisteredCards(const std::filesystem::path& programDir) {
  auto table = store::DbfTable::open(schemaTable("customer").path(programDir), store::OpenMode::ReadOnly);
  const int code = table->requireField("ctcode4");
  const int name = table->requireField("ctname1");
  // Only character fields decide whether something was typed; a card with values in other field
  // types alone is not listed.
  std::vector<int> texts;
  for (int f = 0; f < table->fieldCount(); ++f)
    if (table->field(f).type == store::FieldType::Character) texts.push_back(f);
  std::vector<std::string> names;
  store::Record row;
  const store::RecNo count = table->recordCount();
  for (store::RecNo r = 1; r <= count; ++r) {
    table->readInto(r, row);
    // Deleted rows and cards that have a code are passed over.
    if (store::DbfTable::deleted(row) || !blank(table->text(row, code))) continue;
    const bool typed = std::any_of(texts.begin(), texts.end(), [&](int f) { return !blank(table->text(row, f)); });
    if (!typed) continue;
    std::string n = trimBlanks(table->text(row, name));
    names.push_back(n.empty() ? message::contacts::kNoName : n);
  }
  return names;
}

std::string unregisteredCardsQuestion(const std::vector<std::string>& names) {
  std::string list;
  // At most five names are listed: with 7 cards the text shows five, kMoreCards gets 2, and the
  // question itself gets the full 7.
  for (std::size_t i = 0; i < names.size() && i < 5; ++i) list += (i ? ", " : "") + names[i];
  if (names.size() > 5) list += message::fill(message::contacts::kMoreCards, {std::to_string(names.size() - 5)});
  return message::fill(message::contacts::kUnfiledCardsQuestion, {std::to_string(names.size()), list});
}

}  // namespace zentavo::core
