#include "core/projects/project_work.h"

#include "core/data/schema.h"
#include "core/lookup/unit_price_lookup.h"
#include "core/shell/blank_trim.h"
#include "store/date_text.h"

namespace zentavo::core {

namespace {

constexpr std::string_view kTitle = "Zentavo";

std::string fieldText(store::DbfTable& t, store::RecordView row, const char* field) {
  return trimBlanks(t.text(row, t.requireField(field)));
}

// The first live row of the project with these keys (a null key is not compared).
std::optional<store::RecNo> findRow(store::Cursor& c, std::string_view pname, const char* p1, const char* p2,
                                    const char* utility) {
  std::optional<store::RecNo> found;
  forEachProjectRow(c, projectKey(c, pname), [&](store::DbfTable& t, store::RecordView row) {
    if (found) return;
    if (p1 && fieldText(t, row, "process1") != p1) return;
    if (p2 && fieldText(t, row, "process2") != p2) return;
    if (utility && fieldText(t, row, "utility") != utility) return;
    found = row.recno;
  });
  return found;
}

struct Keys {
  std::string pname, p1, p2, utility;
};

Keys keysOf(store::Cursor& c) {
  return {c.trimmed("pname"), c.trimmed("process1"), c.trimmed("process2"), c.trimmed("utility")};
}

// The three resource rows of a resource: the minor step's, the major step's, the project's.
struct ResourceRows {
  std::optional<store::RecNo> minor, major, project;
};

ResourceRows resourceRows(ProjectTables& t, const Keys& k) {
  return {findRow(t.perMinor, k.pname, k.p1.c_str(), k.p2.c_str(), k.utility.c_str()),
          findRow(t.perMajor, k.pname, k.p1.c_str(), nullptr, k.utility.c_str()),
          findRow(t.total, k.pname, nullptr, nullptr, k.utility.c_str())};
}

store::RecNo appendResource(store::Cursor& c, const Keys& k, bool withMajor, bool withMinor) {
  return c.appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("pname"), k.pname);
    if (withMajor) t.setText(r, t.requireField("process1"), k.p1);
    if (withMinor) t.setText(r, t.requireField("process2"), k.p2);
    t.setText(r, t.requireField("utility"), k.utility);
  });
}

ResourceRows resourceRowsOrAppend(ProjectTables& t, const Keys& k) {
  ResourceRows rows = resourceRows(t, k);
  if (!rows.minor) rows.minor = appendResource(t.perMinor, k, true, true);
  if (!rows.major) rows.major = appendResource(t.perMajor, k, true, false);
  if (!rows.project) rows.project = appendResource(t.total, k, false, false);
  return rows;
}

void addTo(store::Cursor& c, std::optional<store::RecNo> row, double quantity, double amount) {
  if (!row) return;
  c.go(*row);
  c.replace([&](store::DbfTable& t, store::Record& r) {
    const int q = t.requireField("qtty"), a = t.requireField("price");
    t.setNumber(r, q, quantity3(t.number(r, q) + quantity));
    t.setNumber(r, a, amount2(t.number(r, a) + amount));
  });
}

void addToAll(ProjectTables& t, const ResourceRows& rows, double quantity, double amount) {
  addTo(t.perMinor, rows.minor, quantity, amount);
  addTo(t.perMajor, rows.major, quantity, amount);
  addTo(t.total, rows.project, quantity, amount);
}

void addAmount(store::Cursor& c, std::optional<store::RecNo> row, const char* field, double d) {
  if (!row || d == 0) return;
  c.go(*row);
  c.setNumber(field, amount2(c.number(field) + d));
}

// The actual (or plan) amount of the minor step, its major step and the project.
void addToSteps(ProjectTables& t, const Keys& k, const char* field, double d) {
  addAmount(t.minors, findRow(t.minors, k.pname, k.p1.c_str(), k.p2.c_str(), nullptr), field, d);
  addAmount(t.majors, findRow(t.majors, k.pname, k.p1.c_str(), nullptr, nullptr), field, d);
  addAmount(t.header, findRow(t.header, k.pname, nullptr, nullptr, nullptr), field, d);
}

// The standard row of a resource name in the catalogue (kind "utility"), appended when missing.
std::optional<store::RecNo> standardRow(store::Workspace& ws, const std::filesystem::path& dir,
                                        const std::string& resource) {
  if (resource.empty()) return std::nullopt;
  std::optional<store::RecNo> row = findCatalogueEntry(ws, dir, kKindUtility, resource);
  if (!row) {
    addCatalogueEntry(ws, dir, kKindUtility, resource);
    row = findCatalogueEntry(ws, dir, kKindUtility, resource);
  }
  return row;
}

void teach(store::Workspace& ws, const std::filesystem::path& dir, const std::string& resource, const char* field,
           double value) {
  std::optional<store::RecNo> row = standardRow(ws, dir, resource);
  if (!row) return;
  store::Cursor& stpu = ws.use(schemaTable("stpu").path(dir), "pjwstd");
  stpu.go(*row);
  stpu.setNumber(field, value);
  ws.close("pjwstd");
}

StepKey minorOf(const Keys& k) { return {k.pname, k.p1, k.p2}; }

}  // namespace

RecordValues recordValues(store::Cursor& record) {
  if (record.eof()) return {};
  return {normalDate(record.text("ymd")), record.trimmed("utility"), record.number("qtty"), record.number("uprice"),
          record.number("price")};
}

store::RecNo addWorkRecord(ProjectTables& tables, const StepKey& minor, std::string_view date,
                           std::string_view resource) {
  const store::RecNo n = tables.work.appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("ymd"), date);
    t.setText(r, t.requireField("pname"), minor.pname);
    t.setText(r, t.requireField("process1"), minor.process1);
    t.setText(r, t.requireField("process2"), minor.process2.value_or(""));
    t.setText(r, t.requireField("utility"), resource);
  });
  widenActual(tables, minor, date);
  return n;
}

void newwpjt21(ProjectTables& tables, store::RecNo record, int mode, const RecordValues& old) {
  tables.work.go(record);
  const Keys k = keysOf(tables.work);
  const double quantity = tables.work.number("qtty"), amount = tables.work.number("price");
  if (mode == 1) {
    Keys before = k;
    before.utility = old.resource;
    addToAll(tables, resourceRows(tables, before), -old.quantity, -old.amount);
  }
  const ResourceRows rows = resourceRowsOrAppend(tables, k);
  if (mode == 1) addToAll(tables, rows, quantity, amount);
  if (mode == 2) addToAll(tables, rows, quantity - old.quantity, 0);
  if (mode == 3) {
    const double d = amount - old.amount;
    addToAll(tables, rows, 0, d);
    addToSteps(tables, k, "price", d);
  }
}

bool workCellTyped(store::Workspace& ws, const std::filesystem::path& dir, ProjectTables& tables, store::RecNo record,
                   WorkCell cell, const RecordValues& old, double capacity) {
  store::Cursor& w = tables.work;
  w.go(record);
  const Keys k = keysOf(w);
  const double quantity = w.number("qtty"), unitPrice = w.number("uprice"), amount = w.number("price");
  switch (cell) {
    case WorkCell::Date: {
      const std::string typed = trimBlanks(w.text("ymd"));
      if (!store::isValidDate(typed)) {
        w.setText("ymd", old.date);
        return false;
      }
      afterad(tables, minorOf(k));
      return true;
    }
    case WorkCell::Resource: {
      if (k.utility == old.resource) return false;
      standardRow(ws, dir, k.utility);
      if (capacity != 0 && quantity != 0) teach(ws, dir, k.utility, "uqtty", quantity / capacity);
      if (unitPrice != 0) teach(ws, dir, k.utility, "uprice", unitPrice);
      newwpjt21(tables, record, 1, old);
      return true;
    }
    case WorkCell::Quantity: {
      if (quantity == old.quantity) return false;
      if (capacity != 0) teach(ws, dir, old.resource, "uqtty", quantity / capacity);
      newwpjt21(tables, record, 2, old);
      if (unitPrice == 0) {
        if (quantity != 0 && amount != 0) {
          const double price = amount2(amount / quantity);
          w.go(record);
          w.setNumber("uprice", price);
          teach(ws, dir, old.resource, "uprice", price);
        }
      } else {
        w.go(record);
        w.setNumber("price", amount2(quantity * unitPrice));
        RecordValues before = old;
        before.amount = amount;
        newwpjt21(tables, record, 3, before);
      }
      return true;
    }
    case WorkCell::UnitPrice: {
      if (unitPrice == old.unitPrice) return false;
      teach(ws, dir, old.resource, "uprice", unitPrice);
      w.go(record);
      w.setNumber("price", amount2(quantity * unitPrice));
      RecordValues before = old;
      before.amount = amount;
      newwpjt21(tables, record, 3, before);
      return true;
    }
    case WorkCell::Amount: {
      if (amount == old.amount) return false;
      if (quantity == 0) {
        w.setNumber("uprice", 0);
      } else {
        const double price = amount2(amount / quantity);
        w.setNumber("uprice", price);
        teach(ws, dir, old.resource, "uprice", price);
      }
      newwpjt21(tables, record, 3, old);
      return true;
    }
  }
  return false;
}

bool deleteWorkRecord(ProjectTables& tables, store::RecNo record, const Prompts& prompts) {
  store::Cursor& w = tables.work;
  w.go(record);
  const Keys k = keysOf(w);
  const std::string date = trimBlanks(w.text("ymd"));
  if (!prompts.ask("(" + date + k.p1 + "." + k.p2 + k.utility + ") 항목을 삭제할까요?", std::string(kTitle)))
    return false;
  const double quantity = w.number("qtty"), amount = w.number("price");
  const ResourceRows rows = resourceRows(tables, k);
  auto settle = [&](store::Cursor& c, std::optional<store::RecNo> row) {
    if (!row) return;
    c.go(*row);
    // A row the record alone filled goes with it; one that holds anything else keeps the rest.
    const bool empty = quantity3(c.number("qtty") - quantity) == 0 && amount2(c.number("price") - amount) == 0 &&
                       c.number("bqtty") == 0 && c.number("bprice") == 0;
    if (empty)
      c.markDeleted();
    else
      addTo(c, row, -quantity, -amount);
  };
  settle(tables.perMinor, rows.minor);
  settle(tables.perMajor, rows.major);
  settle(tables.total, rows.project);
  addToSteps(tables, k, "price", -amount);
  w.go(record);
  w.markDeleted();
  afterad(tables, minorOf(k));
  return true;
}

// --- plan resources

store::RecNo addPlanResource(ProjectTables& tables, const StepKey& minor, std::string_view resource) {
  return appendResource(tables.perMinor, {minor.pname, minor.process1, minor.process2.value_or(""), std::string(resource)},
                        true, true);
}

void ensureUpperRows(ProjectTables& tables, store::RecNo resourceRow) {
  tables.perMinor.go(resourceRow);
  const Keys k = keysOf(tables.perMinor);
  if (k.utility.empty()) return;
  if (!findRow(tables.perMajor, k.pname, k.p1.c_str(), nullptr, k.utility.c_str()))
    appendResource(tables.perMajor, k, true, false);
  if (!findRow(tables.total, k.pname, nullptr, nullptr, k.utility.c_str())) appendResource(tables.total, k, false, false);
}

PlanValues planValues(store::Cursor& row) {
  if (row.eof()) return {};
  return {row.number("bqtty"), row.number("buprice"), row.number("bprice")};
}

namespace {

// Adds plan quantity and amount to an upper row and sets its plan unit price from them.
void addPlan(store::Cursor& c, std::optional<store::RecNo> row, double quantity, double amount) {
  if (!row) return;
  c.go(*row);
  c.replace([&](store::DbfTable& t, store::Record& r) {
    const int q = t.requireField("bqtty"), a = t.requireField("bprice"), u = t.requireField("buprice");
    const double nq = quantity3(t.number(r, q) + quantity), na = amount2(t.number(r, a) + amount);
    t.setNumber(r, q, nq);
    t.setNumber(r, a, na);
    t.setNumber(r, u, nq == 0 ? 0 : amount2(na / nq));
  });
}

// The plan quantity change q and amount change d of a minor-step row carried upwards (P).
void propagatePlan(ProjectTables& t, const Keys& k, double quantity, double amount) {
  const ResourceRows rows = resourceRows(t, k);
  addPlan(t.perMajor, rows.major, quantity, amount);
  addPlan(t.total, rows.project, quantity, amount);
  addToSteps(t, k, "bprice", amount);
}

}  // namespace

void planCellTyped(ProjectTables& tables, store::RecNo resourceRow, PlanCell cell, const PlanValues& old) {
  store::Cursor& c = tables.perMinor;
  c.go(resourceRow);
  const Keys k = keysOf(c);
  const double q = c.number("bqtty"), u = c.number("buprice"), a = c.number("bprice");
  double newAmount = a;
  double quantityChange = 0;
  switch (cell) {
    case PlanCell::Quantity:
      quantityChange = q - old.quantity;
      if (u == 0) {
        if (q != 0 && a != 0) c.setNumber("buprice", amount2(a / q));
      } else {
        newAmount = amount2(q * u);
      }
      break;
    case PlanCell::UnitPrice: newAmount = amount2(q * u); break;
    case PlanCell::Amount: c.setNumber("buprice", q == 0 ? 0 : amount2(a / q)); break;
  }
  if (newAmount != a) {
    c.go(resourceRow);
    c.setNumber("bprice", newAmount);
  }
  // The change of the plan amount against what the cell found when it got the focus.
  propagatePlan(tables, k, quantityChange, amount2(newAmount - old.amount));
}

PlanDeleteOutcome deletePlanResource(ProjectTables& tables, store::RecNo resourceRow, const Prompts& prompts) {
  store::Cursor& c = tables.perMinor;
  c.go(resourceRow);
  const Keys k = keysOf(c);
  if (!prompts.ask("(" + k.utility + ") 항목을 삭제할까요?", std::string(kTitle))) return PlanDeleteOutcome::Cancelled;
  if (c.number("qtty") != 0) {
    prompts.tell(std::string(kStepHasActual), std::string(kTitle));
    return PlanDeleteOutcome::Refused;
  }
  const double q = c.number("bqtty"), a = c.number("bprice");
  propagatePlan(tables, k, -q, -a);
  c.go(resourceRow);
  c.markDeleted();
  return PlanDeleteOutcome::Deleted;
}

// --- memos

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
    m.setText("ymd", oldDate);
    return false;
  }
  afterad(tables, {m.trimmed("pname"), m.trimmed("process1"), m.trimmed("process2")});
  return true;
}

bool deleteMemo(ProjectTables& tables, store::RecNo memo, const Prompts& prompts) {
  store::Cursor& m = tables.memos;
  m.go(memo);
  const StepKey key{m.trimmed("pname"), m.trimmed("process1"), m.trimmed("process2")};
  if (!prompts.ask("(" + trimBlanks(m.text("ymd")) + key.process1 + "." + *key.process2 + ") 항목을 삭제할까요?",
                   std::string(kTitle)))
    return false;
  m.markDeleted();
  afterad(tables, key);
  return true;
}

}  // namespace zentavo::core
