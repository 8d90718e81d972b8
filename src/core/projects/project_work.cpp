/*
 * Follows up edits of daily work records and memos. A record already holds the typed value when
 * its follow-up runs; the values remembered earlier are set against it, and the totals of resource
 * rows, steps and project are adjusted by the change instead of being summed again. Actual periods
 * are handled differently: a new entry widens them, while a changed date or a deletion has afterad
 * make them again. Totals go through the keyed cursors, periods through the project's own.
 */
#include "core/projects/project_work.h"

#include "core/shell/blank_trim.h"
#include "store/date_text.h"

namespace zentavo::core {

namespace {

constexpr std::string_view kTitle = "Zentavo";
// Each level is treated on its own, so a row missing at one level does not stop the others from
// being updated.
constexpr RollupLevel kLevels[] = {RollupLevel::Minor, RollupLevel::Major, RollupLevel::Project};

ResourceKey keyOf(store::Cursor& c) {
  return {c.trimmed("pname"), c.trimmed("process1"), c.trimmed("process2"), c.trimmed("utility")};
}

StepKey minorOf(const ResourceKey& k) { return {k.pname, k.process1, k.process2}; }

// Adds to the actual quantity and amount of the resource's rows at the three
// levels; `append` makes the missing ones first, otherwise missing rows are skipped.
void addActual(KeyedTables& t, const ResourceKey& key, double quantity, double amount, bool append) {
  for (RollupLevel level : kLevels) {
    // Taking away uses append = false, since a missing row has no total to lower; adding uses
    // true, so that the quantity or amount finds a row at every level.
    const store::RecNo row = append ? t.resourceOrAppend(level, key) : t.findResource(level, key);
    if (!row) continue;
    if (quantity != 0) KeyedTables::add(t.resources(level), row, "qtty", quantity);
    if (amount != 0) KeyedTables::add(t.resources(level), row, "price", amount);
  }
}

// The actual amount of the minor step, its major step and the project.
void addToSteps(KeyedTables& t, const ResourceKey& k, double amount) {
  // A zero change ends here and spares three look-ups and writes.
  if (amount == 0) return;
  KeyedTables::add(t.minors(), t.findMinor(k.pname, k.process1, k.process2), "price", amount);
  KeyedTables::add(t.majors(), t.findMajor(k.pname, k.process1), "price", amount);
  KeyedTables::add(t.header(), t.findHeader(k.pname), "price", amount);
}

// The standard row of a resource takes a value (nothing for a record without resource).
void teach(KeyedTables& t, const std::string& resource, const char* field, double value) {
  if (trimBlanks(resource).empty()) return;
  const store::RecNo row = t.standardOrAppend(resource);
  t.standards().go(row);
  t.standards().setNumber(field, value);
}

}  // namespace

RecordValues recordValues(store::Cursor& record) {
  // Without a current record the defaults stand: empty texts and zeros.
  if (record.eof()) return {};
  return {normalDate(record.text("ymd")), record.trimmed("utility"), record.number("qtty"), record.number("uprice"),
          record.number("price")};
}

store::RecNo addWorkRecord(WorkTables& tables, const StepKey& minor, std::string_view date, std::string_view resource) {
  const store::RecNo n = tables.keyed.work().appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("ymd"), date);
    t.setText(r, t.requireField("pname"), minor.pname);
    t.setText(r, t.requireField("process1"), minor.process1);
    t.setText(r, t.requireField("process2"), minor.process2.value_or(""));
    t.setText(r, t.requireField("utility"), resource);
  });
  // A new record can only extend a period, so widening by its date is enough and the other records
  // need not be read.
  widenActual(tables.rows, minor, date);
  return n;
}

void newwpjt21(WorkTables& tables, store::RecNo record, int mode, const RecordValues& old) {
  KeyedTables& t = tables.keyed;
  t.work().go(record);
  const ResourceKey key = keyOf(t.work());
  const double quantity = t.work().number("qtty"), amount = t.work().number("price");
  // The two keys differ only in the resource. When a record of 3 units and 300 changes its
  // resource, the old rows lose 3 and 300 and the new ones gain them. The step amounts are left
  // alone, because their sum stays the same.
  if (mode == 1) {
    ResourceKey before = key;
    before.utility = old.resource;
    addActual(t, before, -old.quantity, -old.amount, false);
    addActual(t, key, quantity, amount, true);
  } else if (mode == 2) {
    // The amount change is passed as 0: where the amount follows from the new quantity,
    // workCellTyped rolls it up in a separate call with mode 3.
    addActual(t, key, quantity3(quantity - old.quantity), 0, true);
  } else if (mode == 3) {
    const double d = amount2(amount - old.amount);
    addActual(t, key, 0, d, true);
    addToSteps(t, key, d);
  }
}

bool workCellTyped(WorkTables& tables, store::RecNo record, WorkCell cell, const RecordValues& old, double capacity) {
  KeyedTables& t = tables.keyed;
  store::Cursor& w = t.work();
  w.go(record);
  const ResourceKey key = keyOf(w);
  const double quantity = w.number("qtty"), unitPrice = w.number("uprice"), amount = w.number("price");
  // The amount made from quantity and unit price, rolled up as a change of the amount.
  auto makeAmount = [&] {
    w.go(record);
    w.setNumber("price", amount2(quantity * unitPrice));
    RecordValues before = old;
    // The base is the amount read before the write above, so the difference is exactly what this
    // recalculation changed. With the quantity raised from 2 to 3 at a unit price of 100, the
    // amount goes from 200 to 300 and mode 3 carries 100 upward.
    before.amount = amount;
    newwpjt21(tables, record, 3, before);
  };
  switch (cell) {
    case WorkCell::Date:
      if (!store::isValidDate(trimBlanks(w.text("ymd")))) {
        w.setText("ymd", old.date);
        return false;
      }
      // A moved date can shorten a period as well as lengthen it, so widening would not do here.
      afterad(tables.rows, minorOf(key));
      return true;
    case WorkCell::Resource:
      if (key.utility == old.resource) return false;
      if (!key.utility.empty()) t.standardOrAppend(key.utility);
      // The unit quantity is the quantity per unit of capacity: 10 units at a capacity of 50 teach
      // 0.2. A capacity of 0 teaches nothing, which also avoids the division.
      if (capacity != 0 && quantity != 0) teach(t, key.utility, "uqtty", quantity / capacity);
      if (unitPrice != 0) teach(t, key.utility, "uprice", unitPrice);
      newwpjt21(tables, record, 1, old);
      return true;
    case WorkCell::Quantity:
      if (quantity == old.quantity) return false;
      if (capacity != 0) teach(t, old.resource, "uqtty", quantity / capacity);
      newwpjt21(tables, record, 2, old);
      // With a unit price the amount follows the quantity. Without one, an amount already entered
      // is kept and gives the unit price instead: 500 for 4 units makes 125. That second case
      // needs no roll-up of the amount, since it did not change.
      if (unitPrice != 0) {
        makeAmount();
      } else if (quantity != 0 && amount != 0) {
        const double price = amount2(amount / quantity);
        w.go(record);
        w.setNumber("uprice", price);
        teach(t, old.resource, "uprice", price);
      }
      return true;
    case WorkCell::UnitPrice:
      if (unitPrice == old.unitPrice) return false;
      teach(t, old.resource, "uprice", unitPrice);
      makeAmount();
      return true;
    case WorkCell::Amount:
      if (amount == old.amount) return false;
      if (quantity == 0) {
        w.setNumber("uprice", 0);  // the standard keeps its price
      } else {
        // The typed amount stands and the unit price gives way to it; the amount is not made again
        // from that price.
        const double price = amount2(amount / quantity);
        w.setNumber("uprice", price);
        teach(t, old.resource, "uprice", price);
      }
      // Mode 3 adds the record's amount less old.amount, so old.amount must be the amount the
      // totals still contain.
      newwpjt21(tables, record, 3, old);
      return true;
  }
  return false;
}

bool deleteWorkRecord(WorkTables& tables, store::RecNo record, const Prompts& prompts) {
  KeyedTables& t = tables.keyed;
  store::Cursor& w = t.work();
  w.go(record);
  const ResourceKey key = keyOf(w);
  const std::string date = trimBlanks(w.text("ymd"));
  if (!prompts.ask("(" + date + key.process1 + "." + key.process2 + key.utility + ") 항목을 삭제할까요?",
                   std::string(kTitle)))
    return false;
  const double quantity = w.number("qtty"), amount = w.number("price");
  for (RollupLevel level : kLevels) {
    const store::RecNo row = t.findResource(level, key);
    if (!row) continue;
    store::Cursor& c = t.resources(level);
    c.go(row);
    // For a record of 5 units and 500, a row holding just 5 and 500 is deleted, while one that
    // also has a plan quantity of 8 stays with its actual values at 0.
    const ResourceNumbers n = readNumbers(c);
    // A row the record alone filled goes with it; one that holds anything else
    // (plan, or other records' quantity or amount) keeps the rest.
    if (quantity3(n.qtty - quantity) == 0 && amount2(n.price - amount) == 0 && n.bqtty == 0 && n.bprice == 0) {
      c.markDeleted();
    } else {
      KeyedTables::add(c, row, "qtty", -quantity);
      KeyedTables::add(c, row, "price", -amount);
    }
  }
  // This stands outside the loop because the step amounts include the record even where no
  // resource row was found.
  addToSteps(t, key, -amount);
  w.go(record);
  // The record must be marked deleted before afterad runs, as the period is made again from the
  // records that remain.
  w.markDeleted();
  afterad(tables.rows, minorOf(key));
  return true;
}

store::RecNo addMemo(ProjectTables& tables, const StepKey& minor, std::string_view date) {
  const store::RecNo n = tables.memos.appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("ymd"), date);
    t.setText(r, t.requireField("pname"), minor.pname);
    t.setText(r, t.requireField("process1"), minor.process1);
    t.setText(r, t.requireField("process2"), minor.process2.value_or(""));
  });
  widenActual(tables, minor, date);
  return n;
}

bool memoDateTyped(ProjectTables& tables, store::RecNo memo, std::string_view oldDate) {
  store::Cursor& m = tables.memos;
  m.go(memo);
  if (!store::isValidDate(trimBlanks(m.text("ymd")))) {
    // The old text goes back before any period is touched, so a mistyped date leaves the periods
    // as they were.
    m.setText("ymd", oldDate);
    return false;
  }
  afterad(tables, {m.trimmed("pname"), m.trimmed("process1"), m.trimmed("process2")});
  return true;
}

bool deleteMemo(ProjectTables& tables, store::RecNo memo, const Prompts& prompts) {
  store::Cursor& m = tables.memos;
  m.go(memo);
  // The key is copied while the memo is current, because afterad needs it after the deletion. Its
  // process2 always holds a value here, even if an empty one, so the question can dereference it.
  const StepKey key{m.trimmed("pname"), m.trimmed("process1"), m.trimmed("process2")};
  if (!prompts.ask("(" + trimBlanks(m.text("ymd")) + key.process1 + "." + *key.process2 + ") 항목을 삭제할까요?",
                   std::string(kTitle)))
    return false;
  m.markDeleted();
  afterad(tables, key);
  return true;
}

}  // namespace zentavo::core
