/*
 * Drives a browsable price list over one shared cursor and carries the chosen entry into a row
 * owned by the window that opened it. open() must run first, since the list operations go through
 * the cursor it fetches; prepare() then stores the caller's mode, search text and handoff before
 * it builds filter and position. pick() routes by mode, and its helpers set their writes inside
 * the target's edit protocol so that the caller's own handling runs. The catalogue functions stand
 * apart from the class: the search uses a second cursor, an append goes through the shared one.
 */
#include "core/lookup/unit_price_lookup.h"

#include "core/forms/field_input.h"
#include "core/forms/messages.h"
#include "core/schema/schema.h"
#include "core/shell/blank_trim.h"
#include "core/shell/config_tables.h"
#include "core/shell/settings.h"
#include "core/shell/window_ids.h"
#include "store/codepage.h"
#include "store/error.h"
#include "store/expr/condition.h"

namespace zentavo::core {

namespace {

store::Cursor& sharedStpu(store::Workspace& ws, const std::filesystem::path& programDir) {
  store::Cursor& c = ws.use(schemaTable("stpu").path(programDir), "stpu");
  if (c.order() != "stpu") c.setOrder("stpu");
  return c;
}

}  // namespace

// One name can stand under several kinds, so a single seek is not enough: the walk goes through
// the entries with an equal item until one has the wanted kind.
std::optional<store::RecNo> findCatalogueEntry(store::Workspace& ws, const std::filesystem::path& programDir,
                                               std::string_view kind, std::string_view item) {
  std::string key;
  try {
    key = keyPart(trimBlanks(item), kItemWidth);
  } catch (const store::Error&) {
    // A name that cannot be made into a key cannot be stored in the table either, so it counts as
    // not found.
    return std::nullopt;
  }
  // A cursor of its own, so that the shared one keeps its filter and row.
  store::Cursor& c = ws.use(schemaTable("stpu").path(programDir), "stpuk");
  if (c.order() != "stpu") c.setOrder("stpu");
  const store::Codec& codec = c.dbf().codec();
  for (bool found = c.seekKey(key); found && !c.eof(); c.skip()) {
    // Entries come in item order, so the first different item ends the run of equal names.
    if (codec.encode(c.text("item")) != key) break;
    if (trimBlanks(c.text("sort")) == kind) return c.recno();
  }
  return std::nullopt;
}

void addCatalogueEntry(store::Workspace& ws, const std::filesystem::path& programDir, std::string_view kind,
                       std::string_view item) {
  std::string name;
  try {
    name = fitText(item, kItemWidth);
  } catch (const store::Error&) {
    return;
  }
  // The duplicate check runs on the fitted name, the text that would be stored, and not on the raw
  // item.
  if (name.empty() || findCatalogueEntry(ws, programDir, kind, name)) return;
  sharedStpu(ws, programDir).appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("sort"), kind);
    t.setText(r, t.requireField("item"), name);
  });
}

// Position 1 and positions outside 2 to 4 both give an empty kind; showList() tells them apart
// with its own range check.
std::string_view categoryKind(int position) {
  switch (position) {
    case 2: return kKindType;
    case 3: return kKindProcess;
    case 4: return kKindUtility;
    default: return {};
  }
}

UnitPriceLookup::UnitPriceLookup(store::Workspace& ws, Session& session, Prompts prompts)
    : m_ws(ws), m_session(session), m_prompts(std::move(prompts)) {}

void UnitPriceLookup::open() {
  m_stpu = &sharedStpu(m_ws, m_session.programDir);
  m_categories = Settings(m_session.programDir).typeProcessUtility();
}

PriceChanges UnitPriceLookup::setCategory(int position) {
  m_category = position;
  return show();
}

PriceChanges UnitPriceLookup::prepare(std::string mode, int category, std::string search, PickHandoff handoff) {
  m_mode = std::move(mode);
  m_search = std::move(search);
  m_handoff = std::move(handoff);
  m_category = category;
  // Calls showList() and not show(), so the views are told once, of list and search together, when
  // all the state is in place.
  showList();
  return tell({PriceChange::List, PriceChange::Search});
}

PriceChanges UnitPriceLookup::show() {
  showList();
  return tell(PriceChange::List);
}

void UnitPriceLookup::showList() {
  // A position outside 1 to 4 leaves m_kindShown alone: after position 3, choosing 5 still lists
  // the "process" entries.
  if (m_category >= 1 && m_category <= 4) m_kindShown = std::string(categoryKind(m_category));
  if (m_kindShown.empty())
    m_stpu->setFilter("");
  else
    m_stpu->setFilter(*store::ConditionBuilder(m_stpu->dbf().codec()).codeEquals("sort", m_kindShown).tree());
  const std::string search = trimBlanks(m_search);
  if (search.empty()) {
    m_stpu->goTop();
    return;
  }
  std::string key;
  try {
    key = m_stpu->dbf().codec().encode(search);
  } catch (const store::Error&) {
    m_stpu->goTop();  // a search text no item can hold finds nothing to start at
    return;
  }
  // Lands on the first item at or after the text, or at the end of the list, where pick() and
  // remove() do nothing because they test eof().
  m_stpu->seekKey(key, true);
}

PriceChanges UnitPriceLookup::add() {
  const std::string kind = m_kindShown;
  // The entry must carry the shown kind, or the filter would hide it at once. With all kinds shown
  // the kind is empty, and so is `sort`.
  m_stpu->appendBlank([&](store::DbfTable& t, store::Record& r) { t.setText(r, t.requireField("sort"), kind); });
  return tell(PriceChange::List);
}

PriceChanges UnitPriceLookup::remove() {
  if (m_stpu->eof()) return {};
  const std::string question = message::fill(message::common::kDeleteItemQuestion, {m_stpu->trimmed("item")});
  // Without a prompt callback the answer counts as no, so nothing is deleted unasked.
  if (!m_prompts.ask || !m_prompts.ask(question, "Zentavo")) return {};
  m_stpu->markDeleted();
  // Moves off the deleted row to the next one, or back to the last when the deleted entry closed
  // the list.
  m_stpu->skip();
  if (m_stpu->eof()) m_stpu->goBottom();
  return tell(PriceChange::List);
}

bool UnitPriceLookup::pick() {
  if (m_stpu->eof()) return false;
  const std::string item = trimBlanks(m_stpu->text("item"));
  if (m_mode == window::oapt) {
    NamePickTarget* t = m_handoff.name ? m_handoff.name() : nullptr;
    if (!t) return false;
    t->pickName(item);
  } else {
    // Modes outside this group leave the target null, so pick() returns false without writing.
    const bool cells = m_mode == "otpe1" || m_mode == "otpe3" || m_mode == "otpe4" || m_mode == "owpt2" ||
                       m_mode == "owpt3" || m_mode == "owpt4";
    PickTarget* target = cells && m_handoff.cells ? m_handoff.cells() : nullptr;
    if (!target) return false;
    if (m_mode == "owpt4")
      pickIntoDailyWork(*target, item);
    else
      pickIntoCell(*target, item, m_mode == "otpe4");
  }
  if (m_handoff.picked) m_handoff.picked();
  return true;
}

void UnitPriceLookup::pickIntoCell(PickTarget& target, const std::string& item, bool withQuantities) {
  PickCell cell = target.pickCell(m_mode);
  EditProtocol& protocol = target.editProtocol();
  // The order matters: focus, write, markTyped(), lostFocus(). The caller's handling on leaving
  // the cell then finds the new value already in the row.
  if (!cell.cell.empty()) protocol.gotFocus(cell.cell);
  if (cell.row && !cell.row->eof()) {
    const double uqtty = m_stpu->number("uqtty");
    const double uprice = m_stpu->number("uprice");
    cell.row->replace([&](store::DbfTable& t, store::Record& r) {
      t.setText(r, t.requireField(cell.field), item);
      if (withQuantities) {
        t.setNumber(r, t.requireField("uqtty"), uqtty);
        t.setNumber(r, t.requireField("uprice"), uprice);
      }
    });
  }
  // A target that names no cell gets the plain write, with no edit protocol around it.
  if (cell.cell.empty()) return;
  protocol.markTyped();
  protocol.lostFocus(cell.cell);
}

// The daily work record learns the standard's price, or teaches it its own;
// an empty quantity is made from the capacity, a recorded one teaches the
// standard its quantity per unit.
void UnitPriceLookup::pickIntoDailyWork(PickTarget& target, const std::string& item) {
  const store::RecNo entry = m_stpu->recno();
  PickCell record = target.pickCell("owpt4");
  EditProtocol& protocol = target.editProtocol();
  protocol.gotFocus(record.cell);
  const bool exists = record.row && !record.row->eof();
  if (exists) record.row->setText(record.field, item);
  protocol.markTyped();
  protocol.lostFocus(record.cell);
  // Tested again because the caller's handling in lostFocus() may have left the record's cursor
  // without a row.
  if (!exists || record.row->eof()) return;

  // The record's handling may have taught the entry or moved the shared cursor.
  m_stpu->go(entry);
  store::Cursor& row = *record.row;
  // Zero in the entry decides the direction: with entry 0 and record 500 the entry becomes 500;
  // with entry 700 the record becomes 700.
  if (m_stpu->number("uprice") == 0)
    m_stpu->setNumber("uprice", row.number("uprice"));
  else
    row.setNumber("uprice", m_stpu->number("uprice"));

  const double capacity = target.projectCapacity();
  const double qtty = row.number("qtty");
  if (qtty == 0) {
    PickCell cell = target.pickCell("owpt4.qtty");
    protocol.gotFocus(cell.cell);
    // Capacity 20 at 1.5 per unit makes a quantity of 30.
    row.setNumber("qtty", capacity * m_stpu->number("uqtty"));
    protocol.markTyped();
    protocol.lostFocus(cell.cell);
  } else if (capacity != 0) {
    // Quantity 30 over capacity 20 stores 1.5 per unit; a capacity of 0 is kept out by the branch,
    // as it would be the divisor.
    m_stpu->setNumber("uqtty", qtty / capacity);
    PickCell cell = target.pickCell("owpt4.price");
    protocol.gotFocus(cell.cell);
    // The unit price may have changed above and the quantity cell is not touched in this branch,
    // so the amount is worked out here: 30 at 700 gives 21000.
    row.setNumber("price", qtty * row.number("uprice"));
    protocol.markTyped();
    protocol.lostFocus(cell.cell);
  }
}

}  // namespace zentavo::core
