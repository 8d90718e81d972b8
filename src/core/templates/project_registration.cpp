/*
 * Turns a working project into a reusable template: calendar dates become day offsets and total
 * quantities become quantities per unit of capacity. load reads the project from the shared tables
 * into four scratch tables of the user, with planned and actual figures side by side. selectMajor
 * and selectMinor then narrow those tables to the rows belonging to the current step.
 * registerInto, which needs a completed load, picks the planned or the actual figures and writes
 * them over the rows of an existing template in one change set. The free functions before the
 * class do the date and unit arithmetic.
 */
#include "core/templates/project_registration.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/forms/messages.h"
#include "core/schema/schema.h"
#include "core/shell/settings.h"
#include "store/change_set.h"
#include "store/date_text.h"
#include "store/error.h"
#include "store/expr/condition.h"

namespace zentavo::core {

namespace {

namespace fs = std::filesystem;
using store::Cursor;
using store::DbfTable;
using store::Record;

// Cursors of this work on the shared tables, so that no window's pointer moves.
constexpr char kProjectAlias[] = "rwpjt";

bool valid(std::string_view date) { return store::isValidDate(date); }

// b - a in days, when both are dates.
std::optional<int> diff(std::string_view b, std::string_view a) { return store::daysBetween(a, b); }

// Leaves out untouched when either text is not a date, so an offset that cannot be computed keeps
// its starting value.
void setWhenBoth(int& out, std::string_view b, std::string_view a) {
  if (auto d = diff(b, a)) out = *d;
}

StepDates datesOf(const Cursor& c) {
  // The values are matched by position, so their order has to follow that of StepDates.
  return {c.trimmed("bymd"), c.trimmed("bymd1"), c.trimmed("bymd2"),
          c.trimmed("ymd"),  c.trimmed("ymd1"),  c.trimmed("ymd2")};
}

void putText(DbfTable& t, Record& r, std::string_view field, std::string_view value) {
  t.setText(r, t.requireField(field), value);
}

void putNumber(DbfTable& t, Record& r, std::string_view field, double value) {
  t.setNumber(r, t.requireField(field), value);
}

// A cursor of its own on a table, closed when it goes.
class OwnCursor {
 public:
  OwnCursor(store::Workspace& ws, const fs::path& path, std::string alias, std::string_view order)
      : m_ws(ws), m_alias(std::move(alias)), m_cursor(&ws.use(path, m_alias)) {
    m_cursor->setOrder(order);
  }
  ~OwnCursor() {
    // The alias may already have been closed through the workspace, so it is checked first.
    if (m_ws.isOpen(m_alias)) m_ws.close(m_alias);
  }
  Cursor& operator*() const { return *m_cursor; }
  Cursor* operator->() const { return m_cursor; }

 private:
  store::Workspace& m_ws;
  // Has to stay declared before m_cursor, whose initialiser reads it: members are initialised in
  // the order of declaration.
  std::string m_alias;
  Cursor* m_cursor;
};

// Writes the rows of `src` (all of them, in stored order) over the template's
// rows of `table` in stored order: existing rows rewritten one by one, missing
// ones appended under the header, left-over ones deleted.
void overwrite(store::Workspace& ws, const fs::path& dir, const char* table, const std::string& header, Cursor& src,
               const std::function<void(DbfTable&, Record&)>& put) {
  OwnCursor dst(ws, schemaTable(table).path(dir), std::string("r") + table, "");
  // The record numbers are collected before anything is written, so rows appended below cannot
  // turn up in the walk.
  std::vector<store::RecNo> existing;
  for (dst->goTop(); !dst->eof(); dst->skip())
    if (dst->trimmed("pname") == header) existing.push_back(dst->recno());
  // selectMajor and selectMinor leave filters on the scratch tables. With one in place only the
  // rows of the selected step would be registered and the template's other rows deleted, so it is
  // lifted for the walk and put back on both ways out.
  const std::string filter = src.filter();
  src.setFilter(std::string_view{});
  std::size_t i = 0;
  try {
    for (src.goTop(); !src.eof(); src.skip(), ++i) {
      if (i < existing.size()) {
        dst->go(existing[i]);
        // pname is not written here, since the row was picked for already carrying the header.
        dst->replace(put);
      } else {
        dst->appendBlank([&](DbfTable& t, Record& r) {
          putText(t, r, "pname", header);
          put(t, r);
        });
      }
    }
    for (; i < existing.size(); ++i) {
      dst->go(existing[i]);
      dst->markDeleted();
    }
  } catch (...) {
    src.setFilter(filter);
    throw;
  }
  src.setFilter(filter);
}

}  // namespace

// The fallback is returned unchecked; if it is no date either, majorOffsets leaves every offset at
// its starting value.
std::string projectBaseDay(std::string_view ymd, std::string_view bymd1) {
  return std::string(valid(ymd) ? ymd : bymd1);
}

// With base 1 March, bymd 5 March, bymd1 6 March and bymd2 10 March, bdate is 4, bday1 is 1 and
// bday2 is 5. Without bymd, bymd1 takes its place: bdate is 5, bday2 is 4 and bday1 is not set.
StepOffsets majorOffsets(const StepDates& s, std::string_view base) {
  StepOffsets o;
  if (!valid(base)) return o;
  if (valid(s.bymd)) {
    setWhenBoth(o.bdate, s.bymd, base);
    setWhenBoth(o.bday1, s.bymd1, s.bymd);
    setWhenBoth(o.bday2, s.bymd2, s.bymd);
  } else {
    setWhenBoth(o.bdate, s.bymd1, base);
    setWhenBoth(o.bday2, s.bymd2, s.bymd1);
  }
  if (valid(s.ymd) || valid(s.bymd)) {
    // Without an actual reference day the planned one stands in.
    const std::string& ref = valid(s.ymd) ? s.ymd : s.bymd;
    // With base 1 March, no ymd, bymd 5 March, ymd1 7 March and ymd2 9 March, date is 4, day1 is 2
    // and day2 is 4.
    setWhenBoth(o.date, ref, base);
    setWhenBoth(o.day1, s.ymd1, ref);
    setWhenBoth(o.day2, s.ymd2, ref);
  } else {
    setWhenBoth(o.date, s.ymd1, base);
    setWhenBoth(o.day2, s.ymd2, s.ymd1);
  }
  return o;
}

// Picks the same day that majorOffsets measures bdate to. A major step's bdate plus a minor step's
// bdate is therefore the minor step's distance from the project's base day; changing one function
// without the other breaks that sum.
std::string planReference(const StepDates& m) { return valid(m.bymd) ? m.bymd : m.bymd1; }

// Follows the order of choice in majorOffsets for date: the actual day, then the planned one, then
// ymd1. The result may still be no date, which minorOffsets checks.
std::string actualReference(const StepDates& m) {
  if (valid(m.ymd)) return m.ymd;
  if (valid(m.bymd)) return m.bymd;
  return m.ymd1;
}

// The planned and actual halves are independent, and either is skipped when its reference is no
// date. Unlike majorOffsets, a missing ymd is replaced by the step's own ymd1, not by its planned
// day. With plan 5 March, bymd 8 March and bymd2 12 March, bdate is 3 and bday2 is 4.
StepOffsets minorOffsets(const StepDates& s, std::string_view plan, std::string_view actual) {
  StepOffsets o;
  if (valid(plan)) {
    if (valid(s.bymd)) {
      setWhenBoth(o.bdate, s.bymd, plan);
      setWhenBoth(o.bday1, s.bymd1, s.bymd);
      setWhenBoth(o.bday2, s.bymd2, s.bymd);
    } else {
      setWhenBoth(o.bdate, s.bymd1, plan);
      setWhenBoth(o.bday2, s.bymd2, s.bymd1);
    }
  }
  if (valid(actual)) {
    if (valid(s.ymd)) {
      setWhenBoth(o.date, s.ymd, actual);
      setWhenBoth(o.day1, s.ymd1, s.ymd);
      setWhenBoth(o.day2, s.ymd2, s.ymd);
    } else {
      setWhenBoth(o.date, s.ymd1, actual);
      setWhenBoth(o.day2, s.ymd2, s.ymd1);
    }
  }
  return o;
}

// Quantities are divided by the capacity, but price by its own quantity, while buprice is already
// per unit and is copied. Capacity 50, bqtty 200, qtty 150 and price 4500 give buqtty 4, uqtty 3
// and uprice 30. A zero divisor leaves its results at their starting values.
PerUnit perUnit(double bqtty, double buprice, double qtty, double price, double capacity) {
  PerUnit p;
  if (capacity != 0) {
    p.buqtty = bqtty / capacity;
    p.uqtty = qtty / capacity;
  }
  p.buprice = buprice;
  if (qtty != 0) p.uprice = price / qtty;
  return p;
}

// Both end days count and their order does not matter: 3 to 7 and 7 to 3 both give 5, and equal
// days give 1.
int periodDays(int start, int end) { return std::abs(end - start) + 1; }

ProjectRegistration::ProjectRegistration(store::Workspace& ws, const Session& session)
    : m_ws(ws), m_session(session) {}

ProjectRegistration::~ProjectRegistration() = default;

// The user name in the file name keeps users who share the program directory from overwriting each
// other's scratch tables.
fs::path ProjectRegistration::scratchPath(std::string_view layout) const {
  return m_session.programDir / "project" / (std::string(layout) + m_session.cuser + ".dbf");
}

void ProjectRegistration::createScratch() {
  for (const char* layout : {kRegMajors, kRegMinors, kRegMajorResources, kRegMinorResources}) {
    // A table still open from an earlier load is closed before its file is created anew.
    if (m_ws.isOpen(layout)) m_ws.close(layout);
    const fs::path path = scratchPath(layout);
    // The new table is closed at once so that the workspace can open it exclusively, with the
    // layout name as its alias.
    DbfTable::create(path, schemaTable(layout).fields)->close();
    m_ws.use(path, layout, store::OpenMode::Exclusive);
  }
}

void ProjectRegistration::load(std::string_view pname) {
  const fs::path& dir = m_session.programDir;
  {
    OwnCursor p(m_ws, schemaTable("wpjt").path(dir), kProjectAlias, "pname");
    // Comparing the field as well demands the whole name, whatever seek accepts as a match. An
    // unknown project throws before the scratch tables and the project data of an earlier load are
    // touched.
    if (!p->seek(pname) || p->trimmed("pname") != pname)
      store::throwError(store::ErrorCode::NotFound, "no working project " + std::string(pname));
    m_project.pname = p->trimmed("pname");
    m_project.content = templatePath(p->text("type"), p->text("item1"), p->text("item2"), p->text("item3"));
    m_project.process = p->trimmed("process");
    m_project.unit = p->trimmed("unit");
    m_project.capacity = p->number("capacity");
    // m_project has to be filled by now: loadSteps selects rows by its pname, and loadResources
    // also divides by its capacity.
    createScratch();
    loadSteps(projectBaseDay(p->trimmed("ymd"), p->trimmed("bymd1")));
  }
  loadResources("wpjt21", kRegMajorResources, false);
  loadResources("wpjt22", kRegMinorResources, true);
  m_loaded = true;
  majors().goTop();
  selectMajor();
}

void ProjectRegistration::loadSteps(std::string_view base) {
  const fs::path& dir = m_session.programDir;
  OwnCursor steps(m_ws, schemaTable("wpjt11").path(dir), "rwpjt11", "order1");
  OwnCursor subs(m_ws, schemaTable("wpjt12").path(dir), "rwpjt12", "order2");
  Cursor& majorRows = majors();
  Cursor& minorRows = minors();
  for (steps->goTop(); !steps->eof(); steps->skip()) {
    if (steps->trimmed("pname") != m_project.pname) continue;
    const StepDates major = datesOf(*steps);
    const StepOffsets mo = majorOffsets(major, base);
    // Kept as the full field text, because selectMajor filters the minor steps by this same text.
    const std::string order1 = steps->text("order1");
    const std::string process1 = steps->trimmed("process1");
    auto putOffsets = [](DbfTable& t, Record& r, const StepOffsets& o) {
      putNumber(t, r, "bdate", o.bdate);
      putNumber(t, r, "bday1", o.bday1);
      putNumber(t, r, "bday2", o.bday2);
      putNumber(t, r, "date", o.date);
      putNumber(t, r, "day1", o.day1);
      putNumber(t, r, "day2", o.day2);
    };
    majorRows.appendBlank([&](DbfTable& t, Record& r) {
      putText(t, r, "order1", order1);
      putText(t, r, "process1", process1);
      putOffsets(t, r, mo);
    });
    const std::string plan = planReference(major);
    const std::string actual = actualReference(major);
    bool any = false;
    for (subs->goTop(); !subs->eof(); subs->skip()) {
      // Minor steps are tied to their major step by the name process1. The rows written below get
      // the major step's order1 in place of their own, which is what selectMajor looks for.
      if (subs->trimmed("pname") != m_project.pname || subs->trimmed("process1") != process1) continue;
      const StepOffsets so = minorOffsets(datesOf(*subs), plan, actual);
      const std::string order2 = subs->text("order2");
      const std::string process2 = subs->trimmed("process2");
      minorRows.appendBlank([&](DbfTable& t, Record& r) {
        putText(t, r, "order1", order1);
        putText(t, r, "process1", process1);
        putText(t, r, "order2", order2);
        putText(t, r, "process2", process2);
        putOffsets(t, r, so);
      });
      any = true;
    }
    // Every major step is registered with at least its common minor step.
    if (!any)
      minorRows.appendBlank([&](DbfTable& t, Record& r) {
        putText(t, r, "order1", order1);
        putText(t, r, "process1", process1);
        putText(t, r, "order2", " 1");
        putText(t, r, "process2", kCommonStep);
      });
  }
}

void ProjectRegistration::loadResources(std::string_view layout, const char* into, bool minor) {
  OwnCursor rows(m_ws, schemaTable(layout).path(m_session.programDir), "r" + std::string(layout), "");
  Cursor& out = m_ws.cursor(into);
  for (rows->goTop(); !rows->eof(); rows->skip()) {
    if (rows->trimmed("pname") != m_project.pname) continue;
    const PerUnit u = perUnit(rows->number("bqtty"), rows->number("buprice"), rows->number("qtty"),
                              rows->number("price"), m_project.capacity);
    const std::string process1 = rows->trimmed("process1");
    // Resources of a major step have no process2 to read; an empty one is written so that both
    // kinds share one row layout.
    const std::string process2 = minor ? rows->trimmed("process2") : std::string();
    const std::string utility = rows->trimmed("utility");
    out.appendBlank([&](DbfTable& t, Record& r) {
      putText(t, r, "process1", process1);
      putText(t, r, "process2", process2);
      putText(t, r, "utility", utility);
      putNumber(t, r, "buqtty", u.buqtty);
      putNumber(t, r, "buprice", u.buprice);
      putNumber(t, r, "uqtty", u.uqtty);
      putNumber(t, r, "uprice", u.uprice);
    });
  }
}

void ProjectRegistration::close() {
  for (const char* layout : {kRegMajors, kRegMinors, kRegMajorResources, kRegMinorResources})
    if (m_ws.isOpen(layout)) m_ws.close(layout);
  // Makes registerInto refuse to run until the next load.
  m_loaded = false;
}

// These four look the cursor up by alias on each call, since createScratch closes and reopens the
// tables under the same names.
Cursor& ProjectRegistration::majors() const { return m_ws.cursor(kRegMajors); }
Cursor& ProjectRegistration::minors() const { return m_ws.cursor(kRegMinors); }
Cursor& ProjectRegistration::majorResources() const { return m_ws.cursor(kRegMajorResources); }
Cursor& ProjectRegistration::minorResources() const { return m_ws.cursor(kRegMinorResources); }

// Call this after the major row has moved. It ends in selectMinor because the first minor row
// changes too, and the returned set names all three tables whose rows may differ.
RegistrationChanges ProjectRegistration::selectMajor() {
  Cursor& m = majors();
  store::ConditionBuilder b(m.dbf().codec());
  minors().setFilter(*b.codeEquals("order1", m.eof() ? "" : m.text("order1")).tree());
  minors().goTop();
  majorResources().setFilter(*b.codeEquals("process1", m.eof() ? "" : m.trimmed("process1")).tree());
  majorResources().goTop();
  // Without a major row the filter is constantly false, so no minor row passes, whatever its
  // order1 holds.
  if (m.eof()) minors().setFilter(".F.");
  RegistrationChanges changes{RegistrationChange::Minors, RegistrationChange::MajorResources};
  return changes | selectMinor();
}

RegistrationChanges ProjectRegistration::selectMinor() {
  Cursor& m = minors();
  store::ConditionBuilder b(m.dbf().codec());
  if (m.eof()) {
    minorResources().setFilter(".F.");
  } else {
    // Both names are needed, as process2 alone is not unique: kCommonStep is added under every
    // major step that has no minor step of its own.
    minorResources().setFilter(
        *(b.codeEquals("process1", m.trimmed("process1")) && b.codeEquals("process2", m.trimmed("process2"))).tree());
  }
  minorResources().goTop();
  return RegistrationChange::MinorResources;
}

std::string ProjectRegistration::confirmation(std::string_view path) const {
  return message::fill(message::templates::kRegisterQuestion, {m_project.pname, path});
}

void ProjectRegistration::registerInto(Cursor& templates, RecordSource schedule, RecordSource resources) {
  if (!m_loaded || templates.eof()) store::throwError(store::ErrorCode::Invalid, "no template to register into");
  const std::string header = templates.trimmed("pname");
  // overwrite finds the template's rows by this header, so an empty one would claim every row
  // whose pname is blank.
  if (header.empty()) store::throwError(store::ErrorCode::Invalid, "the template has no header");
  // The header and the template's four tables are overwritten together, or
  // not at all.
  store::ChangeSet set("기초자료 등록");
  templates.replace([&](DbfTable& t, Record& r) {
    putText(t, r, "process", m_project.process);
    putText(t, r, "unit", m_project.unit);
  });
  const bool planSteps = schedule == RecordSource::Plan;
  const bool planUse = resources == RecordSource::Plan;
  const fs::path& dir = m_session.programDir;
  // The returned function holds the cursor, not a row, so each call reads the row on which the
  // walk in overwrite stands.
  auto offsets = [&](Cursor& src) {
    return [&src, planSteps](DbfTable& t, Record& r) {
      putText(t, r, "order1", src.text("order1"));
      putText(t, r, "process1", src.trimmed("process1"));
      putText(t, r, "order2", src.text("order2"));
      putText(t, r, "process2", src.trimmed("process2"));
      // The template keeps one set of offsets, so the choice is made here: Plan reads the fields
      // with the leading b, any other source the actual ones.
      putNumber(t, r, "date", src.number(planSteps ? "bdate" : "date"));
      putNumber(t, r, "day1", src.number(planSteps ? "bday1" : "day1"));
      putNumber(t, r, "day2", src.number(planSteps ? "bday2" : "day2"));
    };
  };
  auto use = [&](Cursor& src) {
    return [&src, planUse](DbfTable& t, Record& r) {
      putText(t, r, "process1", src.trimmed("process1"));
      putText(t, r, "process2", src.trimmed("process2"));
      putText(t, r, "utility", src.trimmed("utility"));
      // Chosen separately from the schedule, so planned days can go with actual use. With buqtty 4
      // and uqtty 3, Plan writes 4 and any other source 3.
      putNumber(t, r, "uqtty", src.number(planUse ? "buqtty" : "uqtty"));
      putNumber(t, r, "uprice", src.number(planUse ? "buprice" : "uprice"));
    };
  };
  overwrite(m_ws, dir, "apjt11", header, majors(), offsets(majors()));
  overwrite(m_ws, dir, "apjt12", header, minors(), offsets(minors()));
  overwrite(m_ws, dir, "apjt21", header, majorResources(), use(majorResources()));
  overwrite(m_ws, dir, "apjt22", header, minorResources(), use(minorResources()));
  // An exception thrown before this point leaves the change set uncommitted.
  set.commit();
  // The grids' rows again where the walks left them.
  majors().goTop();
  // overwrite restores the filters but leaves each source at its end. Selecting the first major
  // step sets the filters and positions of the dependent tables anew; the step selected before is
  // not remembered.
  selectMajor();
}

}  // namespace zentavo::core
