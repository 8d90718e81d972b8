/*
 * Adds, deletes, renames and renumbers the major and minor steps of a project, and keeps the
 * planned and actual periods of minor step, major step and header in agreement. Each exported
 * operation takes the project's lock before it writes, and those that touch several rows also
 * gather their writes in one change set. The static functions ending in "Rows" take no lock
 * themselves; the short functions at the end of the file supply it. Deletion works on a
 * ProjectRows image that is saved at the end, while the others write through the table cursors
 * directly. Rows are found by project name and step names, so a rename has to reach each table
 * that repeats the name.
 */
#include "core/projects/project_steps.h"

#include <algorithm>
#include <vector>

#include "core/forms/messages.h"
#include "core/lookup/unit_price_lookup.h"
#include "core/projects/project_lock.h"
#include "core/schema/schema.h"
#include "core/shell/blank_trim.h"
#include "core/templates/template_names.h"
#include "core/templates/template_steps.h"
#include "store/codepage.h"
#include "store/date_text.h"
#include "store/error.h"

namespace zentavo::core {

namespace {

constexpr std::string_view kZentavoTitle = "Zentavo";

// Trims the blank padding of the stored field, so that the result compares equal to the trimmed
// names held in a StepKey.
std::string fieldText(store::DbfTable& t, store::RecordView row, const char* field) {
  return trimBlanks(t.text(row, t.requireField(field)));
}

// Record numbers of the project's rows in a table that the predicate admits.
std::vector<store::RecNo> rowsWhere(store::Cursor& c, std::string_view pname,
                                    const std::function<bool(store::DbfTable&, store::RecordView)>& admit) {
  // Only record numbers are gathered here; callers move the cursor and write after the visit has
  // ended, so their changes cannot disturb it.
  std::vector<store::RecNo> out;
  forEachProjectRow(c, projectKey(c, pname), [&](store::DbfTable& t, store::RecordView row) {
    if (admit(t, row)) out.push_back(row.recno);
  });
  return out;
}

// Gives the first match in physical order; the visit cannot be stopped, so later rows are passed
// over once `found` is set. A key without process2 is compared by process1 alone and the row is
// read as a major step, so the cursor must be that of the matching level.
std::optional<StepRow> findStep(store::Cursor& c, const StepKey& key) {
  std::optional<StepRow> found;
  forEachProjectRow(c, projectKey(c, key.pname), [&](store::DbfTable& t, store::RecordView row) {
    if (found || fieldText(t, row, "process1") != key.process1) return;
    if (key.minor() && fieldText(t, row, "process2") != *key.process2) return;
    found = readStepRow(t, row, key.minor());
  });
  return found;
}

// Leaves the cursor on `recno`. The field names choose the period: bymd1 and bymd2 hold the plan,
// ymd1 and ymd2 the actual one.
void writePeriods(store::Cursor& c, store::RecNo recno, const char* start, const char* end, const Period& p) {
  c.go(recno);
  c.replace([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField(start), p.start);
    t.setText(r, t.requireField(end), p.end);
  });
}

// The part of the header that carrying periods upward needs, read without loading the whole
// project.
struct HeaderPeriods {
  store::RecNo recno = 0;
  Period plan, actual;
};

// Takes the first header row of that name. Dates pass through normalDate(), so that a period
// computed from other rows can be compared with these by ==.
std::optional<HeaderPeriods> findHeader(store::Cursor& c, std::string_view pname) {
  std::optional<HeaderPeriods> found;
  forEachProjectRow(c, projectKey(c, pname), [&](store::DbfTable& t, store::RecordView row) {
    if (found) return;
    auto date = [&](const char* f) { return normalDate(t.text(row, t.requireField(f))); };
    found = HeaderPeriods{row.recno, {date("bymd1"), date("bymd2")}, {date("ymd1"), date("ymd2")}};
  });
  return found;
}

// Moves every step number from `from` on up by one (and `order1` of the minor
// steps of the moved major steps). False when a number would pass 99.
bool makeRoom(store::Cursor& c, const std::vector<store::RecNo>& rows, const char* field, int from,
              const std::function<void(int)>& moved = {}) {
  // Two passes: every number is checked before the first is written, so a refusal leaves all rows
  // as they were. With `from` 3, the numbers 1, 3, 4 become 1, 4, 5; rows whose number cannot be
  // read are left alone.
  std::vector<std::pair<store::RecNo, int>> shift;
  for (store::RecNo n : rows) {
    c.go(n);
    std::optional<int> number = stepNumberValue(c.text(field));
    if (number && *number >= from) {
      // A row numbered 99 at or after `from` would become 100, which the two-character field
      // cannot hold.
      if (*number + 1 > kMaxStepNumber) return false;
      shift.emplace_back(n, *number);
    }
  }
  for (auto [n, number] : shift) {
    c.go(n);
    c.setText(field, stepNumber(number + 1));
    if (moved) moved(number);
  }
  return true;
}

// With the current step at 4, After gives 5; otherwise the new step takes 4 and makeRoom() pushes
// the current one to 5. Without a current step the new one becomes number 1 and the rest move up.
int placeFor(std::optional<int> current, StepPlace place) {
  if (!current) return 1;
  return place == StepPlace::After ? *current + 1 : *current;
}

}  // namespace

// Shifts the major steps from the new number on, takes their minor steps along, then appends the
// new row. Gives nullopt, with nothing written, when there is no room.
static std::optional<store::RecNo> addMajorStepRows(ProjectTables& tables, std::string_view pname,
                                                    std::optional<int> current, StepPlace place) {
  const auto majors = rowsWhere(tables.majors, pname, [](auto&, auto) { return true; });
  // Counts rows, not numbers. Fewer rows can still be refused below: with steps 1 and 99,
  // inserting at 2 would need number 100.
  if (majors.size() >= static_cast<std::size_t>(kMaxStepNumber)) return std::nullopt;
  const int number = placeFor(current, place);
  // Minor steps are picked by their own order1, not by the name of their major step, so those of a
  // major step that has no name yet move as well.
  const auto minors = rowsWhere(tables.minors, pname, [&](store::DbfTable& t, store::RecordView row) {
    std::optional<int> n = stepNumberValue(t.text(row, t.requireField("order1")));
    return n && *n >= number;
  });
  // This is the last point that can refuse, so it comes before the minor steps are written.
  if (!makeRoom(tables.majors, majors, "order1", number)) return std::nullopt;
  // Keeps each minor step under its major step's number: inserting at 3 turns order1 3 into 4. The
  // list admits only readable numbers, so the fallback 0 is not reached.
  for (store::RecNo n : minors) {
    tables.minors.go(n);
    tables.minors.setText("order1", stepNumber(stepNumberValue(tables.minors.text("order1")).value_or(0) + 1));
  }
  // The new row gets only its project and number; its process1 is not filled here, and
  // renameStep() accepts a blank old name for that reason.
  return tables.majors.appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("pname"), pname);
    t.setText(r, t.requireField("order1"), stepNumber(number));
  });
}

// Only minor steps with the same process1 count towards the limit and are shifted, so order2 runs
// separately within each major step. `order1` and `process1` are stored as given and must be those
// of the owning major step.
static std::optional<store::RecNo> addMinorStepRows(ProjectTables& tables, std::string_view pname,
                                                    std::string_view order1, std::string_view process1,
                                                    std::optional<int> current, StepPlace place) {
  const auto minors = rowsWhere(tables.minors, pname, [&](store::DbfTable& t, store::RecordView row) {
    return fieldText(t, row, "process1") == process1;
  });
  if (minors.size() >= static_cast<std::size_t>(kMaxStepNumber)) return std::nullopt;
  const int number = placeFor(current, place);
  if (!makeRoom(tables.minors, minors, "order2", number)) return std::nullopt;
  return tables.minors.appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("pname"), pname);
    t.setText(r, t.requireField("order1"), order1);
    t.setText(r, t.requireField("process1"), process1);
    t.setText(r, t.requireField("order2"), stepNumber(number));
  });
}

// Removes a step with everything below it, takes its amounts off the levels above and works their
// plan periods out again. A step with an actual date is refused. The question is asked before the
// lock is taken, so that the project is not held while the user decides.
DeleteOutcome deleteStep(ProjectTables& tables, const StepKey& key, const Prompts& prompts) {
  const std::string name = key.minor() ? *key.process2 : key.process1;
  if (!prompts.ask(message::fill(message::common::kDeleteItemQuestion, {name}), std::string(kZentavoTitle)))
    return DeleteOutcome::Cancelled;
  ProjectWrite w(lockProject(tables.header, key.pname), "일정 삭제");
  // Header and step are looked up under the lock, since another user may have removed them while
  // the question was open; in that case the set closes with nothing written.
  std::optional<HeaderPeriods> head = findHeader(tables.header, key.pname);
  if (!head) return w.commit(), DeleteOutcome::Cancelled;
  ProjectRows p = ProjectRows::load(tables, head->recno, ProjectRows::Scope::Plan);
  StepRow* step = key.minor() ? p.minor(key.process1, *key.process2) : p.major(key.process1);
  if (!step) return w.commit(), DeleteOutcome::Cancelled;
  // One valid end is enough to count as work done.
  auto hasActual = [](const StepRow& s) {
    return store::isValidDate(s.actual.start) || store::isValidDate(s.actual.end);
  };
  // A major step goes with its minor steps, so theirs count as well.
  bool refused = hasActual(*step);
  if (!key.minor())
    for (const StepRow& s : p.minors) refused = refused || (s.process1 == key.process1 && hasActual(s));
  if (refused) {
    // The set is closed before the message appears, so it does not stay open until the user
    // answers.
    w.commit();  // nothing written
    prompts.tell(std::string(kStepHasActual), std::string(kZentavoTitle));
    return DeleteOutcome::Refused;
  }

  // Each difference is rounded, since 0.3 - 0.1 would otherwise leave 0.19999999999999998 and a
  // quantity meant to be 0 could miss the zero test. The unit price comes last because it uses the
  // new values: 10 units for 100 less 2 for 20 leaves 8 for 80, so 10 each.
  auto subtract = [](ResourceRow& from, const ResourceRow& x) {
    from.qtty = quantity3(from.qtty - x.qtty);
    from.price = amount2(from.price - x.price);
    from.bqtty = quantity3(from.bqtty - x.bqtty);
    from.bprice = amount2(from.bprice - x.bprice);
    from.buprice = from.bqtty == 0 ? 0 : amount2(from.bprice / from.bqtty);
  };
  // save() does not write rows taken out of the vectors, so their cursors and record numbers are
  // kept here to mark them deleted later.
  std::vector<std::pair<store::Cursor*, store::RecNo>> gone;
  // Erases the matching rows from memory and notes the stored ones in `gone`. Positions shift, so
  // the finders must not be used on that vector again before reindex().
  auto takeOut = [&](auto& rows, store::Cursor& c, auto matches) {
    for (auto it = rows.begin(); it != rows.end();) {
      if (!matches(*it)) {
        ++it;
        continue;
      }
      if (it->recno != 0) gone.emplace_back(&c, it->recno);
      it = rows.erase(it);
    }
  };
  // Copied now because `step` points into a vector that takeOut() erases from; afterwards it could
  // point at another row.
  const double bprice = step->bprice, price = step->price;
  const std::string p1 = key.process1;
  if (key.minor()) {
    const std::string p2 = *key.process2;
    // Must run before any takeOut(): it reads the rows about to go, and resource() needs indexes
    // that still fit. Rows of the major level are keyed with an empty process2, those of the total
    // with both names empty.
    for (const ResourceRow& x : p.perMinor) {
      if (x.process1 != p1 || x.process2 != p2) continue;
      if (ResourceRow* up = p.resource(p.perMajor, p1, "", x.utility)) subtract(*up, x);
      if (ResourceRow* top = p.resource(p.total, "", "", x.utility)) subtract(*top, x);
    }
    if (StepRow* major = p.major(p1)) {
      major->bprice = amount2(major->bprice - bprice);
      major->price = amount2(major->price - price);
    }
    takeOut(p.perMinor, tables.perMinor, [&](const ResourceRow& x) { return x.process1 == p1 && x.process2 == p2; });
    // The predicate runs while rows are being moved down, so it compares with a copy and not with
    // step->recno. Matching by record number spares another row of the same name.
    const store::RecNo recno = step->recno;
    takeOut(p.minors, tables.minors, [&](const StepRow& s) { return s.recno == recno; });
  } else {
    // The rows per major step already include the amounts of their minor steps, so only these come
    // off the total; subtracting the minor rows too would count them twice.
    for (const ResourceRow& x : p.perMajor)
      if (x.process1 == p1)
        if (ResourceRow* top = p.resource(p.total, "", "", x.utility)) subtract(*top, x);
    takeOut(p.perMinor, tables.perMinor, [&](const ResourceRow& x) { return x.process1 == p1; });
    takeOut(p.perMajor, tables.perMajor, [&](const ResourceRow& x) { return x.process1 == p1; });
    takeOut(p.minors, tables.minors, [&](const StepRow& s) { return s.process1 == p1; });
    const store::RecNo recno = step->recno;
    takeOut(p.majors, tables.majors, [&](const StepRow& s) { return s.recno == recno; });
  }
  p.header.bprice = amount2(p.header.bprice - bprice);
  p.header.price = amount2(p.header.price - price);
  // The erasures shifted positions; without this, p.major() below could return a neighbouring row.
  p.reindex();

  // Widening can only enlarge a period, so the plan is emptied and built again from what remains.
  // If minor steps of 1 to 10 and 5 to 20 March stood and the second goes, the plan shrinks to 1
  // to 10 March.
  if (key.minor()) {
    if (StepRow* major = p.major(p1)) {
      major->plan = {};
      for (const StepRow& s : p.minors)
        if (s.process1 == p1) widenByPeriod(major->plan, s.plan);
    }
  }
  // Comes after the major step's plan, which it reads. Actual periods need no such pass, as a step
  // with a valid actual date was refused above.
  p.header.plan = {};
  for (const StepRow& s : p.majors) widenByPeriod(p.header.plan, s.plan);

  for (auto [c, recno] : gone) {
    c->go(recno);
    c->markDeleted();
  }
  // Writes the rows whose amounts or plans changed. The remaining steps keep their numbers, so a
  // gap may stay where the deleted one stood.
  p.save(tables);
  w.commit();
  return DeleteOutcome::Deleted;
}

namespace {

// Whether the catalogue holds a process name that begins with the name.
bool catalogueHolds(store::Workspace& ws, const std::filesystem::path& dir, const std::string& name) {
  // Opened under an alias used for this scan alone and closed below. A prefix is enough: an entry
  // "Painting walls" holds the name "Painting", and renameStep() then adds no entry.
  store::Cursor& c = ws.use(schemaTable("stpu").path(dir), "pjwstpu");
  store::DbfTable& t = c.dbf();
  bool found = false;
  store::DbfTable::Scanner scan(t);
  store::RecordView row;
  while (!found && scan.next(row)) {
    if (store::DbfTable::deleted(row)) continue;
    found = fieldText(t, row, "sort") == kKindProcess && beginsWith(fieldText(t, row, "item"), name);
  }
  ws.close("pjwstpu");
  return found;
}

// Gives the new name to the rows whose `field` holds the old one. `major` confines a minor step's
// rename to its own major step, as another may have a minor step of the same name; it is null when
// a major step is renamed.
void carryName(store::Cursor& c, std::string_view pname, const char* field, std::string_view oldName,
               const std::string& newName, const std::string* major) {
  const auto rows = rowsWhere(c, pname, [&](store::DbfTable& t, store::RecordView row) {
    if (major && fieldText(t, row, "process1") != *major) return false;
    return fieldText(t, row, field) == oldName;
  });
  // A resource row of the new name may stand already (entry of another user
  // that saw the new name before this rename held the project): the carried
  // row's quantities and amounts join it, and the carried row goes, so that a
  // step keeps one row per resource.
  const bool resources = c.dbf().fieldIndex("utility") >= 0 && c.dbf().fieldIndex("bqtty") >= 0;
  // Twins are sought afresh for each row, so two old rows of one utility end as one: the first
  // takes the new name and the second then finds it. Tables lacking utility or bqtty skip this and
  // are only renamed.
  for (store::RecNo n : rows) {
    c.go(n);
    if (resources) {
      const std::string utility = c.trimmed("utility");
      const std::string process1 = c.trimmed("process1");
      // The twin is sought under the names the row will have after the rename: when A becomes B,
      // the row (A, x, cement) looks for (B, x, cement).
      const std::string process2 = std::string(field) == "process2" ? newName : c.trimmed("process2");
      const std::string p1 = std::string(field) == "process1" ? newName : process1;
      const auto twins = rowsWhere(c, pname, [&](store::DbfTable& t, store::RecordView row) {
        return row.recno != n && fieldText(t, row, "utility") == utility && fieldText(t, row, "process1") == p1 &&
               fieldText(t, row, "process2") == process2;
      });
      if (!twins.empty()) {
        c.go(n);
        // Read before the cursor leaves for the twin, as these values belong to the row being
        // dropped.
        const double bqtty = c.number("bqtty"), bprice = c.number("bprice"), qtty = c.number("qtty"),
                     price = c.number("price");
        c.markDeleted();
        c.go(twins.front());
        c.addToNumbers({{"bqtty", bqtty}, {"bprice", bprice}, {"qtty", qtty}, {"price", price}});
        continue;
      }
      c.go(n);
    }
    c.setText(field, newName);
  }
}

}  // namespace

// Expects the typed name to stand already in `row`, with `oldName` what was there before. Checks
// the name, adds it to the catalogue if it is absent and carries it to the tables that repeat it.
// True only when the name really changed; a refusal puts the old name back and tells why.
bool renameStep(store::Workspace& ws, const std::filesystem::path& dir, ProjectTables& tables, store::Cursor& row,
                bool minor, std::string_view oldName, const Prompts& prompts) {
  const char* field = minor ? "process2" : "process1";
  const std::string old = trimBlanks(oldName);
  // The typed name goes back to the old one until the set is open, and is
  // written again inside it: an undone rename takes it back with the rest.
  const store::RecNo self = row.recno();
  const std::string typedName = row.text(field);
  ProjectLock lock = lockProjectOf(row, row.trimmed("pname"));
  // The row is found again by its number, so nothing depends on where locking left the cursor.
  row.go(self);
  if (trimBlanks(typedName) != old) row.setText(field, old);
  ProjectWrite w(std::move(lock), "일정 이름 바꾸기");
  row.go(self);
  if (trimBlanks(typedName) != old) row.setText(field, typedName);
  // The common end of a refusal: the old name returns and the set closes before the message is
  // shown.
  auto restore = [&](const std::string& text) {
    row.setText(field, old);
    w.commit();
    if (!text.empty()) prompts.tell(text, std::string(kZentavoTitle));
    return false;
  };
  std::string name;
  // fitName() reports a name it cannot take by throwing; it is turned into a message here like the
  // other refusals, so the old name is restored first.
  try {
    name = fitName(row.text(field));
  } catch (const store::Error&) {
    return restore(message::projects::kStepNameBadCharacter);
  }
  const std::string pname = row.trimmed("pname");
  // For a minor step this is the owning major step. When a major step is renamed it holds the
  // typed name, and is not used.
  const std::string major = row.trimmed("process1");
  // Equal after fitting: the field may be rewritten in its fitted form, but nothing is carried and
  // the caller gets false.
  if (name == old) {
    if (row.text(field) != name) row.setText(field, name);
    w.commit();
    return false;
  }
  if (name.empty()) return restore(message::projects::kStepNameEmpty);
  store::Cursor& level = minor ? tables.minors : tables.majors;
  // Major step names must be unique in the project, minor step names only within their major step.
  // Rows are tied to steps by name alone, so two equal names would merge their records.
  const auto siblings = rowsWhere(level, pname, [&](store::DbfTable& t, store::RecordView r) {
    if (r.recno == self || fieldText(t, r, field) != name) return false;
    return !minor || fieldText(t, r, "process1") == major;
  });
  if (!siblings.empty()) return restore(message::fill(message::projects::kStepNameTaken, {name}));

  row.setText(field, name);
  if (!catalogueHolds(ws, dir, name)) addCatalogueEntry(ws, dir, kKindProcess, name);
  // A new step's rows (a common minor step made while it had no name) carry the blank name.
  if (minor) {
    for (store::Cursor* c : {&tables.perMinor, &tables.work, &tables.memos})
      carryName(*c, pname, "process2", old, name, &major);
  } else {
    // A major step's name is repeated in the minor steps and both resource levels below it too.
    // The project total is absent because its rows carry no step name.
    for (store::Cursor* c : {&tables.minors, &tables.perMajor, &tables.perMinor, &tables.work, &tables.memos})
      carryName(*c, pname, "process1", old, name, nullptr);
  }
  w.commit();
  return true;
}

// For a caller whose typed name is not yet in the row: writes it and lets renameStep() judge it.
// The old name must be read first. renameStep() takes the lock and opens its own write inside this
// one; after a refusal the row holds the old name again.
bool renameStepTo(store::Workspace& ws, const std::filesystem::path& dir, ProjectTables& tables, store::Cursor& row,
                  bool minor, std::string_view typedName, const Prompts& prompts) {
  const char* field = minor ? "process2" : "process1";
  const store::RecNo self = row.recno();
  const std::string old = row.trimmed(field);
  ProjectWrite w(lockProjectOf(row, row.trimmed("pname")), "일정 이름 바꾸기");
  row.go(self);
  row.setText(field, typedName);
  const bool renamed = renameStep(ws, dir, tables, row, minor, old, prompts);
  w.commit();
  return renamed;
}

// Changes this one row: neighbours are not shifted and equal numbers are accepted, which
// ProjectRows::renumber() orders by row. Text that is no number, 0 or 100 puts `oldNumber` back
// and gives false.
bool renumberStep(store::Cursor& row, bool minor, std::string_view typed, std::string_view oldNumber) {
  const char* field = minor ? "order2" : "order1";
  const store::RecNo self = row.recno();
  ProjectLock lock = lockProjectOf(row, row.trimmed("pname"));
  row.go(self);
  std::optional<int> n = stepNumberValue(typed);
  if (!n || *n < 1 || *n > kMaxStepNumber) {
    row.setText(field, oldNumber);
    return false;
  }
  row.setText(field, stepNumber(*n));
  return true;
}

// Stores the period as given in this row only; carryPlanUp() is what brings it to the levels
// above.
void writePlanPeriod(store::Cursor& row, const Period& period) {
  const store::RecNo self = row.recno();
  ProjectLock lock = lockProjectOf(row, row.trimmed("pname"));
  row.go(self);
  row.replace([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("bymd1"), period.start);
    t.setText(r, t.requireField("bymd2"), period.end);
  });
}

// Widens the plan of the levels above a step and never narrows it. Returns the plan of the next
// level up: the major step's for a minor key, the header's for a major key, or an empty period
// when there is no such row.
static Period carryPlanUpRows(ProjectTables& tables, const StepKey& key) {
  std::optional<HeaderPeriods> head = findHeader(tables.header, key.pname);
  std::optional<StepRow> major = findStep(tables.majors, {key.pname, key.process1, std::nullopt});
  if (!head) return {};
  if (key.minor()) {
    std::optional<StepRow> minor = findStep(tables.minors, key);
    if (!minor || !major) return major ? major->plan : Period{};
    // The widened plan stays in `major`, so the header step below uses it without reading again. A
    // major plan of 1 to 10 March with a minor one of 5 to 20 becomes 1 to 20 March, and the
    // header is then widened to cover that.
    if (widenByPeriod(major->plan, minor->plan)) writePeriods(tables.majors, major->recno, "bymd1", "bymd2", major->plan);
  }
  if (!major) return head->plan;
  // Tested apart from the major step's result, so a header that lags behind is widened even when
  // the major step already covered the minor one.
  if (widenByPeriod(head->plan, major->plan)) writePeriods(tables.header, head->recno, "bymd1", "bymd2", head->plan);
  return key.minor() ? major->plan : head->plan;
}

// Stretches the minor step's actual period to the date, then the levels above. When the step is
// missing or already covers the date it returns false without looking at those levels.
static bool widenActualRows(ProjectTables& tables, const StepKey& key, std::string_view date) {
  std::optional<StepRow> minor = findStep(tables.minors, key);
  if (!minor || !widenByDate(minor->actual, date)) return false;
  writePeriods(tables.minors, minor->recno, "ymd1", "ymd2", minor->actual);
  if (std::optional<StepRow> major = findStep(tables.majors, {key.pname, key.process1, std::nullopt})) {
    if (widenByPeriod(major->actual, minor->actual)) writePeriods(tables.majors, major->recno, "ymd1", "ymd2", major->actual);
    std::optional<HeaderPeriods> head = findHeader(tables.header, key.pname);
    if (head && widenByPeriod(head->actual, major->actual))
      writePeriods(tables.header, head->recno, "ymd1", "ymd2", head->actual);
  }
  return true;
}

// Works the actual periods out again from the daily work records and memos, so unlike
// widenActualRows() it can also narrow or empty them. The levels go bottom up, since each is read
// back from the table after the one below it was written.
static void afteradRows(ProjectTables& tables, const StepKey& key) {
  const std::string p2 = key.process2.value_or("");
  Period own;
  for (store::Cursor* c : {&tables.work, &tables.memos})
    forEachProjectRow(*c, projectKey(*c, key.pname), [&](store::DbfTable& t, store::RecordView row) {
      if (fieldText(t, row, "process1") == key.process1 && fieldText(t, row, "process2") == p2)
        widenByDate(own, normalDate(t.text(row, t.requireField("ymd"))));
    });
  // Written only when different, which spares a write for each unchanged level.
  if (std::optional<StepRow> minor = findStep(tables.minors, key); minor && !(minor->actual == own))
    writePeriods(tables.minors, minor->recno, "ymd1", "ymd2", own);

  // Covers all minor steps of the major step, including the one just written, so the dates of its
  // siblings are kept.
  Period ofMajor;
  forEachProjectRow(tables.minors, projectKey(tables.minors, key.pname), [&](store::DbfTable& t, store::RecordView row) {
    if (fieldText(t, row, "process1") == key.process1) widenByPeriod(ofMajor, readStepRow(t, row, true).actual);
  });
  if (std::optional<StepRow> major = findStep(tables.majors, {key.pname, key.process1, std::nullopt});
      major && !(major->actual == ofMajor))
    writePeriods(tables.majors, major->recno, "ymd1", "ymd2", ofMajor);

  // Needs the major step's new period in the table already; the project's is the span over all its
  // major steps.
  Period ofProject;
  forEachProjectRow(tables.majors, projectKey(tables.majors, key.pname), [&](store::DbfTable& t, store::RecordView row) {
    widenByPeriod(ofProject, readStepRow(t, row, false).actual);
  });
  if (std::optional<HeaderPeriods> head = findHeader(tables.header, key.pname); head && !(head->actual == ofProject))
    writePeriods(tables.header, head->recno, "ymd1", "ymd2", ofProject);
}

// Each operation above holds the project's lock and writes as one change set.

std::optional<store::RecNo> addMajorStep(ProjectTables& tables, std::string_view pname, std::optional<int> current,
                                         StepPlace place) {
  // The lock is an argument, so it is held before the lambda reads a row; the step numbers seen
  // there cannot be changed by another holder of the lock meanwhile.
  return asOneChange(lockProject(tables.header, pname), "대일정 추가",
                     [&] { return addMajorStepRows(tables, pname, current, place); });
}

std::optional<store::RecNo> addMinorStep(ProjectTables& tables, std::string_view pname, std::string_view order1,
                                         std::string_view process1, std::optional<int> current, StepPlace place) {
  return asOneChange(lockProject(tables.header, pname), "소일정 추가",
                     [&] { return addMinorStepRows(tables, pname, order1, process1, current, place); });
}

// The major step and header are written in one set, so undoing it takes both back together.
Period carryPlanUp(ProjectTables& tables, const StepKey& step) {
  return asOneChange(lockProject(tables.header, step.pname), "계획 기간", [&] { return carryPlanUpRows(tables, step); });
}

bool widenActual(ProjectTables& tables, const StepKey& minor, std::string_view date) {
  return asOneChange(lockProject(tables.header, minor.pname), "실시 기간",
                     [&] { return widenActualRows(tables, minor, date); });
}

void afterad(ProjectTables& tables, const StepKey& minor) {
  asOneChange(lockProject(tables.header, minor.pname), "실시 기간", [&] { afteradRows(tables, minor); });
}

}  // namespace zentavo::core
