/*
 * Keeps the major steps (`apjt11`), minor steps (`apjt12`), resources (`apjt22`) and resource
 * totals (`apjt21`) of the template that is current in `apjt`. create() binds the shown cursors
 * and must run before the other operations use them. Selection runs downwards: limitMajors,
 * selectMajor and selectMinor each narrow the cursors below to the row chosen above. Cell edits
 * come through m_edits to the after... handlers, which bring dependent rows into line and then
 * select again. Bulk reads and writes go through separate work cursors, and several edits group
 * their writes in a OneChange.
 */
#include "core/templates/template_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>

#include "core/forms/messages.h"
#include "core/lookup/unit_price_lookup.h"
#include "core/schema/schema.h"
#include "core/shell/config_tables.h"
#include "core/shell/window_ids.h"
#include "core/templates/template_library.h"
#include "core/templates/template_names.h"
#include "store/change_set.h"
#include "store/expr/condition.h"
#include "store/number_text.h"

namespace zentavo::core {

// A row of one of the four tables, as the rules need it.
struct TemplateSteps::Step {
  // stepsOf fills only the members whose fields the scanned table has, and the rest keep these
  // defaults. recno is what a caller later passes to go() to write the row.
  store::RecNo recno = 0;
  int order1 = 0;  // 0: blank
  std::string process1;
  int order2 = 0;
  std::string process2;
  std::string utility;
  // For a minor step, date + day1 and date + day2 give the span that is compared with day1 and
  // day2 of its major step.
  double date = 0, day1 = 0, day2 = 0;
  double uqtty = 0, uprice = 0;
};

namespace {

constexpr const char* kTitle = "Zentavo";

// A filter no row meets. The limit... methods use it when the parent row or the header is absent,
// so that the lower grid is empty.
store::ExprPtr nothing() { return store::expr::literal(store::Value::logical(false)); }

// Numbers of the steps that make way for a new one after (add) or at (insert) c.
bool makesWay(int n, int c, bool insert) { return insert ? n >= c : n > c; }

}  // namespace

// Numbers are right-aligned in two characters, 3 as " 3" and 12 as "12", so their text order is
// their numeric order. A longer number would be cut, 100 to "10", which is why adding and typing a
// number check kMaxStepNumber first.
std::string stepNumber(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%2d", n);
  return std::string(buf).substr(0, 2);
}

// Accepts whole numbers only: " 3" gives 3, while blank text and "2.5" give nullopt. The range is
// left to the caller.
std::optional<int> stepNumberValue(std::string_view text) {
  std::optional<double> v = store::parseNumber(text);
  if (!v || trimBlanks(text).empty() || *v != std::floor(*v)) return std::nullopt;
  return static_cast<int>(*v);
}

// Both end days count, so day 3 to day 5 lasts 3 days, and reversed days give the same result.
int stepDuration(double day1, double day2) { return static_cast<int>(std::fabs(day2 - day1)) + 1; }

TemplateSteps::TemplateSteps(store::Workspace& ws, Session& session, Prompts prompts)
    : m_ws(ws), m_session(session), m_prompts(std::move(prompts)) {
  registerCells();
}

void TemplateSteps::registerCells() {
  // A step cell remembers what its row had at got-focus: the number (0 for
  // none) or the name, read from the row the grid shows then.
  using Rows = store::Cursor* TemplateSteps::*;
  // The cursor is passed as a pointer to member because the constructor registers the cells before
  // create() binds the cursors; it is looked up when the cell gets the focus.
  auto stepCell = [this](Rows rows, const char* field, auto read, auto after) {
    using Old = decltype(read(std::string()));
    return EditProtocol::Cell{[this, rows, field, read, after]() -> EditProtocol::Handling {
                                store::Cursor* c = this->*rows;
                                Old old = c && !c->eof() ? read(c->text(field)) : Old{};
                                return [this, after, old = std::move(old)] { (this->*after)(old); };
                              },
                              [this, after] { (this->*after)(Old{}); }};
  };
  auto number = [](const std::string& text) { return stepNumberValue(text).value_or(0); };
  auto name = [](const std::string& text) { return trimBlanks(text); };
  m_edits.addCell(std::string(steps_cell::kMajorNumber),
                  stepCell(&TemplateSteps::m_majors, "order1", number, &TemplateSteps::afterMajorNumber));
  m_edits.addCell(std::string(steps_cell::kMajorName),
                  stepCell(&TemplateSteps::m_majors, "process1", name, &TemplateSteps::afterMajorName));
  m_edits.addCell(std::string(steps_cell::kMinorNumber),
                  stepCell(&TemplateSteps::m_minors, "order2", number, &TemplateSteps::afterMinorNumber));
  m_edits.addCell(std::string(steps_cell::kMinorName),
                  stepCell(&TemplateSteps::m_minors, "process2", name, &TemplateSteps::afterMinorName));
  // This cell and the three below need no old value, so their first function is left empty.
  m_edits.addCell(std::string(steps_cell::kMinorDates), {{}, [this] { aftergrid3change(); }});
  m_edits.addCell(std::string(steps_cell::kResourceName), {{}, [this] { afterResourceName(); }});
  m_edits.addCell(std::string(steps_cell::kResourceAmount), {{}, [this] { newapjt21(); }});
  m_edits.addCell(std::string(steps_cell::kHeader), {{}, [this] {
                    // A successful change moves the step rows to the new header. The major filter
                    // still names the old one, so it is rebuilt before a row is selected.
                    if (changeHeader(m_ws, m_session.programDir, *m_apjt, m_headerText, m_prompts)) {
                      limitMajors();
                      m_majors->goTop();
                      selectMajor();
                    }
                    // Runs after success and refusal alike: the box then shows the stored header,
                    // and a refused text is dropped.
                    m_headerText = header();
                  }});
}

void TemplateSteps::create() {
  const std::filesystem::path& dir = m_session.programDir;
  auto use = [&](const char* table, const char* order) {
    store::Cursor& c = m_ws.use(schemaTable(table).path(dir), table);
    // deleteMajor and deleteMinor seek with the text of stepNumber, so they depend on the number
    // orders set here for `apjt11` and `apjt12`.
    if (c.order() != order) c.setOrder(order);
    return &c;
  };
  // No order is set on `apjt`: the template window works on this cursor too, and its current
  // record decides which template is edited here.
  m_apjt = &m_ws.use(schemaTable("apjt").path(dir), "apjt");
  m_majors = use("apjt11", "order1");
  m_minors = use("apjt12", "order2");
  m_totals = use("apjt21", "utility");
  m_resources = use("apjt22", "utility");
}

// Closes only the work cursors opened by work(); the cursors bound in create() stay open.
void TemplateSteps::close() {
  for (std::string_view t : {"apjt11", "apjt12", "apjt21", "apjt22"}) {
    std::string alias = "tw" + std::string(t);
    if (m_ws.isOpen(alias)) m_ws.close(alias);
  }
}

// An empty result stands for no template or a blank header. Callers test for it so that rows with
// a blank `pname` are not taken for a template's steps.
std::string TemplateSteps::header() const { return m_apjt->eof() ? std::string() : trimBlanks(m_apjt->text("pname")); }

// A second cursor on the same table, for example "twapjt11" for `apjt11`. It can move from row to
// row while the cursor behind the grid keeps its position and filter.
store::Cursor& TemplateSteps::work(std::string_view table) {
  return m_ws.use(schemaTable(table).path(m_session.programDir), "tw" + std::string(table));
}

// Reads the whole table in one scan, whatever filter the grid has, and returns copies of the
// undeleted rows that equal every given field. Because the list is complete before the caller
// writes, renumbering or renaming cannot disturb the walk. An empty match value finds rows where
// that field is blank.
std::vector<TemplateSteps::Step> TemplateSteps::stepsOf(
    std::string_view table, const std::vector<std::pair<std::string, std::string>>& match) {
  store::Cursor& c = work(table);
  store::DbfTable& t = c.dbf();
  std::vector<std::pair<int, std::string>> keys;
  for (const auto& [field, value] : match) {
    int f = t.requireField(field);
    // Rows are compared by their stored bytes, so each value is first brought to the form and
    // width of its field.
    keys.emplace_back(f, keyPart(value, t.field(f).length));
  }
  auto has = [&](const char* name) { return t.fieldIndex(name) >= 0; };
  // `apjt11` has an `order2` field as well, so the presence of that field does not prove a minor
  // step and the table name is tested too.
  const bool steps = has("date"), minor = has("order2") && table == "apjt12", resource = has("utility");
  std::vector<Step> out;
  store::DbfTable::Scanner scan(t);
  store::RecordView row;
  while (scan.next(row)) {
    if (store::DbfTable::deleted(row)) continue;
    bool match = true;
    for (const auto& [f, key] : keys)
      if (t.raw(row, f) != key) {
        match = false;
        break;
      }
    if (!match) continue;
    Step s;
    s.recno = row.recno;
    s.process1 = trimBlanks(t.text(row, t.requireField("process1")));
    if (steps) {
      // A blank or unreadable number becomes 0, which callers treat as a step without a number.
      s.order1 = stepNumberValue(t.text(row, t.requireField("order1"))).value_or(0);
      s.date = t.number(row, t.requireField("date"));
      s.day1 = t.number(row, t.requireField("day1"));
      s.day2 = t.number(row, t.requireField("day2"));
    }
    if (minor) {
      s.order2 = stepNumberValue(t.text(row, t.requireField("order2"))).value_or(0);
      s.process2 = trimBlanks(t.text(row, t.requireField("process2")));
    }
    if (resource) {
      if (t.fieldIndex("process2") >= 0) s.process2 = trimBlanks(t.text(row, t.requireField("process2")));
      s.utility = trimBlanks(t.text(row, t.requireField("utility")));
      s.uqtty = t.number(row, t.requireField("uqtty"));
      s.uprice = t.number(row, t.requireField("uprice"));
    }
    out.push_back(std::move(s));
  }
  return out;
}

// A row of `apjt11` counts as a major step only when its `order2` is blank; stepsOf is given the
// same condition wherever majors are read.
void TemplateSteps::limitMajors() {
  const std::string p = header();
  if (p.empty()) {
    m_majors->setFilter(*nothing());
    return;
  }
  store::ConditionBuilder b(m_majors->dbf().codec());
  m_majors->setFilter(*(b.codeEquals("pname", p) && b.codeEquals("order2", "")).tree());
}

// Minor steps hang on their major step by number, so every renumbering of majors must also rewrite
// `order1` in `apjt12`.
void TemplateSteps::limitMinors() {
  if (m_majors->eof() || header().empty()) {
    m_minors->setFilter(*nothing());
    return;
  }
  store::ConditionBuilder b(m_minors->dbf().codec());
  m_minors->setFilter(*(b.codeEquals("pname", header()) && b.codeEquals("order1", m_majors->text("order1"))).tree());
}

// Resources hang on a minor step by the names of both steps, not by numbers. Renumbering therefore
// leaves them alone, while renaming must rewrite them.
void TemplateSteps::limitResources() {
  if (m_minors->eof() || header().empty()) {
    m_resources->setFilter(*nothing());
    return;
  }
  store::ConditionBuilder b(m_resources->dbf().codec());
  m_resources->setFilter(*(b.codeEquals("pname", header()) && b.codeEquals("process1", m_minors->text("process1")) &&
                           b.codeEquals("process2", m_minors->text("process2")))
                              .tree());
}

// Totals belong to a major step by its name, one level higher than the resources they sum up.
void TemplateSteps::limitTotals() {
  if (m_majors->eof() || header().empty()) {
    m_totals->setFilter(*nothing());
    return;
  }
  store::ConditionBuilder b(m_totals->dbf().codec());
  m_totals->setFilter(*(b.codeEquals("pname", header()) && b.codeEquals("process1", m_majors->text("process1"))).tree());
}

// Brings the stored steps into agreement before showing them: a first step if there is none, a
// major step for each numbered minor step, equal names, and major spans that cover their minors.
// Totals come last because they are grouped by the names corrected here.
void TemplateSteps::open() {
  const std::string p = header();
  limitMajors();
  if (!p.empty()) {
    std::vector<Step> minors = stepsOf("apjt12", {{"pname", p}});
    std::vector<Step> majors = stepsOf("apjt11", {{"pname", p}, {"order2", ""}});
    store::Cursor& w11 = work("apjt11");
    store::Cursor& w12 = work("apjt12");
    // A template without steps gets major step 1 here; its first minor step is added by
    // selectMajor at the end.
    if (minors.empty() && majors.empty()) {
      w11.appendBlank([&](store::DbfTable& t, store::Record& r) {
        t.setText(r, t.requireField("pname"), p);
        t.setText(r, t.requireField("order1"), stepNumber(1));
        t.setText(r, t.requireField("process1"), kCommonStep);
      });
    }
    // emplace keeps the first row read when two major steps have the same number.
    std::map<int, Step> byNumber;
    for (const Step& m : majors) byNumber.emplace(m.order1, m);
    for (const Step& minor : minors) {
      // Minor steps without a number were detached from their major step, as deleteMajor does, and
      // must not bring one back.
      if (minor.order1 == 0) continue;
      auto it = byNumber.find(minor.order1);
      // Minor steps numbered 3 without a major step 3 get one, named after the first such minor
      // step.
      if (it == byNumber.end()) {
        Step major;
        major.order1 = minor.order1;
        major.process1 = minor.process1;
        major.recno = w11.appendBlank([&](store::DbfTable& t, store::Record& r) {
          t.setText(r, t.requireField("pname"), p);
          t.setText(r, t.requireField("order1"), stepNumber(minor.order1));
          t.setText(r, t.requireField("process1"), minor.process1);
        });
        // The new major step joins the map, so further minor steps with this number use it instead
        // of adding another.
        it = byNumber.emplace(minor.order1, major).first;
      }
      Step& major = it->second;
      // When the names differ, the major step's name wins.
      if (major.process1 != minor.process1) {
        w12.go(minor.recno);
        w12.setText("process1", major.process1);
      }
      // The span only grows. With a major step of days 1 to 5 and a minor step of date 4 and days
      // 0 to 3, start is min(1, 4) = 1 and end is max(5, 7) = 7.
      double start = std::min(major.day1, minor.date + minor.day1);
      double end = std::max(major.day2, minor.date + minor.day2);
      if (start != major.day1 || end != major.day2) {
        // The copy in the map must change with the row, because the next minor step is compared
        // with the copy.
        major.day1 = start;
        major.day2 = end;
        w11.go(major.recno);
        w11.replace([&](store::DbfTable& t, store::Record& r) {
          t.setNumber(r, t.requireField("day1"), start);
          t.setNumber(r, t.requireField("day2"), end);
        });
      }
    }
    newapjt2();
  }
  m_headerText = p;
  m_majors->goTop();
  selectMajor();
}

// Moves the shown rows to the template now current in `apjt`, without the completing work that
// open() does on the stored rows.
void TemplateSteps::follow(const std::string& caption) {
  m_caption = caption;
  m_headerText = header();
  limitMajors();
  m_majors->goTop();
  selectMajor();
}

StepLabels TemplateSteps::labels() const {
  StepLabels l;
  l.header = header();
  l.baseProcess = m_apjt->eof() ? std::string() : trimBlanks(m_apjt->text("process"));
  l.unit = m_apjt->eof() ? std::string() : trimBlanks(m_apjt->text("unit"));
  l.quantityColumn = message::fill(message::templates::kQuantityColumn, {l.unit});
  l.majorDateLine = message::fill(message::templates::kBaseDateLine, {l.baseProcess});
  std::string major = m_majors->eof() ? std::string() : trimBlanks(m_majors->text("process1"));
  l.selectedMajor = "[" + major + "]";
  l.minorDateLine = message::fill(message::templates::kMajorDateLine, {major});
  // The durations are set only when there is a current row to take the days from.
  if (!m_majors->eof()) l.majorDuration = stepDuration(m_majors->number("day1"), m_majors->number("day2"));
  l.selectedMinor = "[" + (m_minors->eof() ? std::string() : trimBlanks(m_minors->text("process2"))) + "]";
  if (!m_minors->eof()) l.minorDuration = stepDuration(m_minors->number("day1"), m_minors->number("day2"));
  l.spanWarning = spanWarning();
  return l;
}

// The minor steps of the selected major step read from the table itself, so
// that the minor cursor keeps its row.
std::string TemplateSteps::spanWarning() const {
  if (m_majors->eof() || header().empty()) return {};
  store::DbfTable& t = m_minors->dbf();
  const int pname = t.requireField("pname"), order1 = t.requireField("order1"), date = t.requireField("date"),
            day1 = t.requireField("day1"), day2 = t.requireField("day2");
  const std::string key = header(), major = m_majors->text("order1");
  bool any = false;
  double low = 0, high = 0;
  store::DbfTable::Scanner scan(t);
  store::RecordView row;
  while (scan.next(row)) {
    if (store::DbfTable::deleted(row) || trimBlanks(t.valueText(row, pname)) != key || t.valueText(row, order1) != major)
      continue;
    const double start = t.number(row, date) + t.number(row, day1), end = t.number(row, date) + t.number(row, day2);
    // The first minor step sets both limits; starting from 0 would wrongly count day 0 as part of
    // the span.
    low = any ? std::min(low, start) : start;
    high = any ? std::max(high, end) : end;
    any = true;
  }
  const double from = m_majors->number("day1"), to = m_majors->number("day2");
  // Only a major step reaching beyond its minors is reported. Minors covering days 2 to 8 give a
  // warning for a major step of 0 to 10, but none for 2 to 8 or 3 to 7.
  if (!any || (from >= low && to <= high)) return {};
  const auto days = [](double d) { return std::to_string(std::lround(d)); };
  return message::fill(message::templates::kWiderThanMinors,
                       {trimBlanks(m_majors->text("process1")), days(from), days(to), days(low), days(high)});
}

bool TemplateSteps::isBaseProcess(const store::Cursor& major) const {
  return !major.eof() && isBaseProcess(major.text("process1"));
}

bool TemplateSteps::isBaseProcess(std::string_view majorName) const {
  if (m_apjt->eof()) return false;
  const std::string name = trimBlanks(majorName);
  // The blank test keeps an unnamed major step from matching a template that has no base process
  // yet.
  return !name.empty() && name == trimBlanks(m_apjt->text("process"));
}

// Also keeps the rule that a selected major step has at least one minor step: when the filter
// finds none, number 1 is added with the fields the filter asks for.
void TemplateSteps::selectMajor() {
  limitMinors();
  m_minors->goTop();
  if (m_minors->eof() && !m_majors->eof()) {
    // These values are copied out before the append, and `order1` is taken untrimmed because
    // limitMinors compares it with the major step's text.
    const std::string p = header(), order1 = m_majors->text("order1"), process1 = m_majors->trimmed("process1");
    m_minors->appendBlank([&](store::DbfTable& t, store::Record& r) {
      t.setText(r, t.requireField("pname"), p);
      t.setText(r, t.requireField("order1"), order1);
      t.setText(r, t.requireField("process1"), process1);
      t.setText(r, t.requireField("order2"), stepNumber(1));
      t.setText(r, t.requireField("process2"), kCommonStep);
    });
  }
  // The minor step must be settled first, since limitResources reads the current row of m_minors.
  selectMinor();
  limitTotals();
  m_totals->goTop();
}

void TemplateSteps::selectMinor() {
  limitResources();
  m_resources->goTop();
}

// Widens the major step when the edited minor step leaves its span, and does not shrink it. A
// minor step of date 2 and days -3 to 4 covers -1 to 6, so a major step of 0 to 5 becomes -1 to 6.
void TemplateSteps::aftergrid3change() {
  if (m_minors->eof() || m_majors->eof()) return;
  const double start = m_minors->number("date") + m_minors->number("day1");
  const double end = m_minors->number("date") + m_minors->number("day2");
  const double day1 = m_majors->number("day1"), day2 = m_majors->number("day2");
  if (start >= day1 && end <= day2) return;
  m_majors->replace([&](store::DbfTable& t, store::Record& r) {
    t.setNumber(r, t.requireField("day1"), std::min(day1, start));
    t.setNumber(r, t.requireField("day2"), std::max(day2, end));
  });
}

namespace {

// The writes of one edit as one change set: committed when the edit returns,
// undone when an exception leaves it.
class OneChange {
 public:
  // The number of exceptions in flight is noted at the start, so the destructor can tell a new
  // exception from one already under way.
  explicit OneChange(std::string operation) : m_set(std::move(operation)), m_exceptions(std::uncaught_exceptions()) {}
  // Every early return commits as well, so a method may leave at any point without a special step.
  // The destructor is declared noexcept(false) because commit() may throw, which would otherwise
  // end the program.
  ~OneChange() noexcept(false) {
    if (std::uncaught_exceptions() == m_exceptions) m_set.commit();
  }
  OneChange(const OneChange&) = delete;
  OneChange& operator=(const OneChange&) = delete;

 private:
  store::ChangeSet m_set;
  int m_exceptions;
};

}  // namespace

namespace {

// A total being accumulated: the quantity-weighted unit price, each step kept
// as the fields store it.
struct Total {
  // 0 means that `apjt21` has no row for this total yet and one must be appended.
  store::RecNo recno = 0;
  double uqtty = 0, uprice = 0;
  void add(double q, double p) {
    // The price is worked out before uqtty changes because it needs the old quantity. Adding 10 at
    // 100 and then 30 at 200 gives (10 * 100 + 30 * 200) / 40 = 175. A combined quantity of 0
    // gives price 0 instead of a division by zero.
    uprice = uqtty + q == 0 ? 0 : store::roundHalfAway((uqtty * uprice + q * p) / (uqtty + q), 2);
    uqtty = store::roundHalfAway(uqtty + q, 3);
  }
};

}  // namespace

// Recalculates the totals of the selected major step from all its resource rows, then shows totals
// and resources again. The cell handlers and deleteResource call it after their own writes.
void TemplateSteps::newapjt21() {
  OneChange change("자원 합계");
  const std::string p = header();
  if (!p.empty() && !m_majors->eof()) {
    const std::string major = m_majors->trimmed("process1");
    std::map<std::string, Total> totals;
    // Existing totals start at zero, so a resource no longer used is written as 0 instead of
    // keeping its old amount.
    for (const Step& t : stepsOf("apjt21", {{"pname", p}, {"process1", major}}))
      totals.try_emplace(t.utility, Total{t.recno, 0, 0});
    // A resource without a total gets a new entry here, with recno 0.
    for (const Step& r : stepsOf("apjt22", {{"pname", p}, {"process1", major}})) totals[r.utility].add(r.uqtty, r.uprice);
    store::Cursor& w21 = work("apjt21");
    for (auto& [utility, total] : totals) {
      auto write = [&](store::DbfTable& t, store::Record& r) {
        t.setNumber(r, t.requireField("uqtty"), total.uqtty);
        t.setNumber(r, t.requireField("uprice"), total.uprice);
      };
      if (total.recno == 0) {
        w21.appendBlank([&](store::DbfTable& t, store::Record& r) {
          t.setText(r, t.requireField("pname"), p);
          t.setText(r, t.requireField("process1"), major);
          t.setText(r, t.requireField("utility"), utility);
          write(t, r);
        });
      } else {
        w21.go(total.recno);
        w21.replace(write);
      }
    }
  }
  limitTotals();
  m_totals->goTop();
  // The resource row is noted before the filter is built again, so that the user's row stays
  // current. 0 stands for no row.
  store::RecNo at = m_resources->eof() ? 0 : m_resources->recno();
  limitResources();
  if (at) moveResourceTo(at); else m_resources->goTop();
}

// Recalculates the totals of the whole template. Unlike newapjt21 it reaches resources through
// numbered minor steps, so those of detached steps do not count, and it deletes a total whose
// quantity comes to 0 instead of storing the 0.
void TemplateSteps::newapjt2() {
  OneChange change("자원 합계");
  const std::string p = header();
  if (p.empty()) return;
  std::map<std::pair<std::string, std::string>, std::vector<Step>> resources;
  // Grouping the resources by both step names in one scan saves reading the table again for each
  // minor step.
  for (Step& r : stepsOf("apjt22", {{"pname", p}})) resources[{r.process1, r.process2}].push_back(std::move(r));
  std::map<std::pair<std::string, std::string>, Total> totals;
  for (const Step& t : stepsOf("apjt21", {{"pname", p}})) totals.try_emplace({t.process1, t.utility}, Total{t.recno, 0, 0});
  for (const Step& minor : stepsOf("apjt12", {{"pname", p}})) {
    if (minor.order1 == 0) continue;
    auto it = resources.find({minor.process1, minor.process2});
    if (it == resources.end()) continue;
    for (const Step& r : it->second) totals[{minor.process1, r.utility}].add(r.uqtty, r.uprice);
  }
  store::Cursor& w21 = work("apjt21");
  for (auto& [key, total] : totals) {
    if (total.recno == 0) {
      // A total that has no row and no quantity needs none.
      if (total.uqtty == 0) continue;
      w21.appendBlank([&](store::DbfTable& t, store::Record& r) {
        t.setText(r, t.requireField("pname"), p);
        t.setText(r, t.requireField("process1"), key.first);
        t.setText(r, t.requireField("utility"), key.second);
        t.setNumber(r, t.requireField("uqtty"), total.uqtty);
        t.setNumber(r, t.requireField("uprice"), total.uprice);
      });
      continue;
    }
    w21.go(total.recno);
    if (total.uqtty == 0) {
      w21.markDeleted();
      continue;
    }
    w21.replace([&](store::DbfTable& t, store::Record& r) {
      t.setNumber(r, t.requireField("uqtty"), total.uqtty);
      t.setNumber(r, t.requireField("uprice"), total.uprice);
    });
  }
}

void TemplateSteps::refuse(const std::string& text) {
  if (m_prompts.tell) m_prompts.tell(text, kTitle);
}

// The filter is built again before the move because the header or the rows may have changed
// through other cursors. The two methods below do the same for their levels.
void TemplateSteps::moveMajorTo(store::RecNo recno) {
  limitMajors();
  m_majors->go(recno);
}

void TemplateSteps::moveMinorTo(store::RecNo recno) {
  limitMinors();
  m_minors->go(recno);
}

void TemplateSteps::moveResourceTo(store::RecNo recno) {
  limitResources();
  m_resources->go(recno);
}

// Asks the table and not m_resources, so the position in the resource grid is unchanged.
bool TemplateSteps::hasResources() {
  if (m_minors->eof()) return false;
  return !stepsOf("apjt22", {{"pname", header()},
                             {"process1", m_minors->trimmed("process1")},
                             {"process2", m_minors->trimmed("process2")}})
              .empty();
}

// Makes the current major step the zero point of the dates. With dates 3, 5 and 9 and the second
// step current, d is 5 and the dates become -2, 0 and 4, so the distances between steps stay the
// same.
void TemplateSteps::setBaseProcess() {
  OneChange change("기준 공정");
  const std::string p = header();
  if (p.empty() || m_majors->eof()) return;
  std::vector<Step> majors = stepsOf("apjt11", {{"pname", p}, {"order2", ""}});
  if (majors.empty()) return;
  // Read before the loop, which also rewrites the current row and sets its date to 0.
  const double d = m_majors->number("date");
  const std::string name = m_majors->trimmed("process1");
  store::Cursor& w11 = work("apjt11");
  if (d != 0)
    for (const Step& m : majors) {
      w11.go(m.recno);
      w11.setNumber("date", m.date - d);
    }
  m_apjt->setText("process", name);
  // The dates were written through the work cursor, so the shown cursor has to read its row again.
  m_majors->refresh();
}

// Numbers at or after the new place move up by one, and their minor steps move with them. With
// majors 1, 2, 3 and 2 current, adding turns 3 into 4 and the new step gets 3; inserting turns 2
// and 3 into 3 and 4 and the new step gets 2.
bool TemplateSteps::addMajor(bool insert) {
  OneChange change("대일정 추가");
  const std::string p = header();
  if (p.empty()) return false;
  std::vector<Step> majors = stepsOf("apjt11", {{"pname", p}, {"order2", ""}});
  store::Cursor& w11 = work("apjt11");
  auto append = [&](int number) {
    return w11.appendBlank([&](store::DbfTable& t, store::Record& r) {
      t.setText(r, t.requireField("pname"), p);
      t.setText(r, t.requireField("order1"), stepNumber(number));
    });
  };
  if (majors.empty()) {
    moveMajorTo(append(1));
    selectMajor();
    return true;
  }
  int highest = 0;
  for (const Step& m : majors) highest = std::max(highest, m.order1);
  // Without a current row, or with an unreadable number, the place is taken from the highest
  // number.
  int c = m_majors->eof() ? highest : stepNumberValue(m_majors->text("order1")).value_or(highest);
  int moving = 0;
  for (const Step& m : majors)
    if (makesWay(m.order1, c, insert)) moving = std::max(moving, m.order1);
  const int number = insert ? c : c + 1;
  // Checked before the first write, so a refusal leaves every number as it was. It looks at the
  // new number and at the highest one that would have to move up.
  if (number > kMaxStepNumber || moving >= kMaxStepNumber) {
    refuse(message::templates::kMajorNumbersFull);
    return false;
  }
  for (const Step& m : majors)
    if (makesWay(m.order1, c, insert)) {
      w11.go(m.recno);
      w11.setText("order1", stepNumber(m.order1 + 1));
    }
  store::Cursor& w12 = work("apjt12");
  for (const Step& minor : stepsOf("apjt12", {{"pname", p}}))
    if (minor.order1 != 0 && makesWay(minor.order1, c, insert)) {
      w12.go(minor.recno);
      w12.setText("order1", stepNumber(minor.order1 + 1));
    }
  moveMajorTo(append(number));
  selectMajor();
  return true;
}

// Works like addMajor, but within the selected major step, and only `order2` moves. Resources need
// no change because they are linked by name.
bool TemplateSteps::addMinor(bool insert) {
  OneChange change("소일정 추가");
  const std::string p = header();
  if (p.empty() || m_majors->eof()) return false;
  const std::string order1 = m_majors->text("order1"), process1 = m_majors->trimmed("process1");
  std::vector<Step> minors = stepsOf("apjt12", {{"pname", p}, {"order1", order1}});
  store::Cursor& w12 = work("apjt12");
  auto append = [&](int number, std::string_view name) {
    return w12.appendBlank([&](store::DbfTable& t, store::Record& r) {
      t.setText(r, t.requireField("pname"), p);
      t.setText(r, t.requireField("order1"), order1);
      t.setText(r, t.requireField("process1"), process1);
      t.setText(r, t.requireField("order2"), stepNumber(number));
      t.setText(r, t.requireField("process2"), name);
    });
  };
  if (minors.empty()) {
    // The first minor step gets the common name, while later ones start with an empty name for the
    // user to fill in.
    moveMinorTo(append(1, kCommonStep));
    selectMinor();
    return true;
  }
  int highest = 0;
  for (const Step& m : minors) highest = std::max(highest, m.order2);
  int c = m_minors->eof() ? highest : stepNumberValue(m_minors->text("order2")).value_or(highest);
  int moving = 0;
  for (const Step& m : minors)
    if (makesWay(m.order2, c, insert)) moving = std::max(moving, m.order2);
  const int number = insert ? c : c + 1;
  // As with the majors, a full range is refused before any row is touched.
  if (number > kMaxStepNumber || moving >= kMaxStepNumber) {
    refuse(message::templates::kMinorNumbersFull);
    return false;
  }
  for (const Step& m : minors)
    if (makesWay(m.order2, c, insert)) {
      w12.go(m.recno);
      w12.setText("order2", stepNumber(m.order2 + 1));
    }
  moveMinorTo(append(number, ""));
  selectMinor();
  return true;
}

// Deletes the current major step and closes the gap. Deleting 2 of 1, 2, 3, 4 turns 3 into 2 and 4
// into 3, together with their minor steps. Without an ask prompt nothing is deleted.
bool TemplateSteps::deleteMajor() {
  if (m_majors->eof()) return false;
  if (!m_prompts.ask ||
      !m_prompts.ask(message::fill(message::common::kDeleteItemQuestion, {m_majors->trimmed("process1")}), kTitle))
    return false;
  OneChange change("대일정 삭제");
  const std::string p = header();
  const int number = stepNumberValue(m_majors->text("order1")).value_or(0);
  const store::RecNo deleted = m_majors->recno();
  // The minor steps are grouped by their old numbers before any write. Looked up later, those just
  // moved from 3 to 2 could not be told from the ones that had 2 before.
  std::map<int, std::vector<store::RecNo>> minorsByNumber;
  for (const Step& minor : stepsOf("apjt12", {{"pname", p}}))
    if (minor.order1 != 0) minorsByNumber[minor.order1].push_back(minor.recno);
  std::vector<Step> following;
  for (const Step& m : stepsOf("apjt11", {{"pname", p}, {"order2", ""}}))
    if (m.recno != deleted && m.order1 > number) following.push_back(m);
  // Numbers are handed out in ascending order from the deleted one, which also closes older gaps:
  // after deleting 2, steps 4 and 7 become 2 and 3.
  std::sort(following.begin(), following.end(), [](const Step& a, const Step& b) { return a.order1 < b.order1; });

  store::Cursor& w11 = work("apjt11");
  store::Cursor& w12 = work("apjt12");
  // Its minor steps stay, detached from any major step.
  for (store::RecNo r : minorsByNumber[number]) {
    w12.go(r);
    w12.setText("order1", "");
  }
  w11.go(deleted);
  w11.markDeleted();
  int next = number;
  for (const Step& m : following) {
    if (m.order1 != next) {
      w11.go(m.recno);
      w11.setText("order1", stepNumber(next));
      for (store::RecNo r : minorsByNumber[m.order1]) {
        w12.go(r);
        w12.setText("order1", stepNumber(next));
      }
    }
    ++next;
  }
  limitMajors();
  // Selects the step that took over the deleted number, or the last one when the deleted step
  // stood at the end.
  if (!m_majors->seek(stepNumber(number))) m_majors->goBottom();
  selectMajor();
  return true;
}

// Asks first, then closes the gap in `order2` as deleteMajor does in `order1`, among the minor
// steps of the selected major step only.
bool TemplateSteps::deleteMinor() {
  if (m_minors->eof() || m_majors->eof()) return false;
  if (!m_prompts.ask ||
      !m_prompts.ask(message::fill(message::common::kDeleteItemQuestion, {m_minors->trimmed("process2")}), kTitle))
    return false;
  OneChange change("소일정 삭제");
  const int number = stepNumberValue(m_minors->text("order2")).value_or(0);
  const store::RecNo deleted = m_minors->recno();
  std::vector<Step> following;
  for (const Step& m : stepsOf("apjt12", {{"pname", header()}, {"order1", m_majors->text("order1")}}))
    if (m.recno != deleted && m.order2 > number) following.push_back(m);
  std::sort(following.begin(), following.end(), [](const Step& a, const Step& b) { return a.order2 < b.order2; });
  store::Cursor& w12 = work("apjt12");
  w12.go(deleted);
  w12.markDeleted();
  int next = number;
  for (const Step& m : following) {
    if (m.order2 != next) {
      w12.go(m.recno);
      w12.setText("order2", stepNumber(next));
    }
    ++next;
  }
  limitMinors();
  // The following minor step now has this number; if there was none, the last remaining one is
  // selected.
  if (!m_minors->seek(stepNumber(number))) m_minors->goBottom();
  selectMinor();
  return true;
}

// The new row carries only its links to the steps. The totals are not touched until a name or an
// amount is entered, when the cell handlers run newapjt21.
bool TemplateSteps::addResource() {
  if (m_minors->eof()) return false;
  const std::string p = header(), process1 = m_minors->trimmed("process1"), process2 = m_minors->trimmed("process2");
  m_resources->appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("pname"), p);
    t.setText(r, t.requireField("process1"), process1);
    t.setText(r, t.requireField("process2"), process2);
  });
  return true;
}

bool TemplateSteps::deleteResource() {
  if (m_resources->eof()) return false;
  if (!m_prompts.ask ||
      !m_prompts.ask(message::fill(message::common::kDeleteItemQuestion, {m_resources->trimmed("utility")}), kTitle))
    return false;
  OneChange change("자원 삭제");
  // Marked before the totals are recalculated, since stepsOf leaves deleted rows out of the sum.
  m_resources->markDeleted();
  newapjt21();
  // newapjt21 tries to stay on the row it found current, which here is the deleted one, so the
  // selection is set to the first row afterwards.
  m_resources->goTop();
  return true;
}

void TemplateSteps::headerTyped(std::string text) {
  // Only kept here; the header cell's handler passes it to changeHeader.
  m_headerText = std::move(text);
  m_edits.markTyped();
}

PickCell TemplateSteps::pickCell(std::string_view mode) {
  if (mode == "otpe1") return {m_majors, std::string(steps_cell::kMajorName), "process1"};
  if (mode == "otpe3") return {m_minors, std::string(steps_cell::kMinorName), "process2"};
  if (mode == "otpe4") return {m_resources, std::string(steps_cell::kResourceName), "utility"};
  // An unknown mode gives an empty cell, with no cursor to write to.
  return {};
}

// The typed text is already in the row when this runs, and old is the number from before. Valid
// input moves the step to that number and shifts the steps between the two places.
void TemplateSteps::afterMajorNumber(int old) {
  OneChange change("대일정 번호");
  if (m_majors->eof()) return;
  const store::RecNo moved = m_majors->recno();
  const std::string name = m_majors->trimmed("process1");
  std::optional<int> typed = stepNumberValue(m_majors->text("order1"));
  if (!typed || *typed < 1 || *typed > kMaxStepNumber) {
    refuse(message::templates::kMajorNumberRange);
    // Puts back the earlier number, or a blank when there was none.
    m_majors->setText("order1", old ? stepNumber(old) : "");
    return;
  }
  const int n = *typed;
  // Written again in the two-character form, "3" as " 3", which the filters and seeks compare
  // with.
  m_majors->setText("order1", stepNumber(n));
  // A step that had no number, or kept the same one, leaves no place to close, so nothing shifts.
  if (old != 0 && old != n) {
    // Moving 2 to 4 turns 3 into 2 and 4 into 3; moving 4 to 2 turns 2 into 3 and 3 into 4.
    // Numbers outside that range stay.
    auto shift = [&](int k) {
      if (old < n && k > old && k <= n) return k - 1;
      if (old > n && k >= n && k < old) return k + 1;
      return k;
    };
    const std::string p = header();
    store::Cursor& w11 = work("apjt11");
    for (const Step& m : stepsOf("apjt11", {{"pname", p}, {"order2", ""}}))
      if (m.recno != moved && shift(m.order1) != m.order1) {
        w11.go(m.recno);
        w11.setText("order1", stepNumber(shift(m.order1)));
      }
    store::Cursor& w12 = work("apjt12");
    for (const Step& minor : stepsOf("apjt12", {{"pname", p}})) {
      if (minor.order1 == 0) continue;
      // Minor steps with the old number follow the moved step only if they also carry its name;
      // otherwise shift(old) returns old and they stay.
      int to = minor.order1 == old && minor.process1 == name ? n : shift(minor.order1);
      if (to != minor.order1) {
        w12.go(minor.recno);
        w12.setText("order1", stepNumber(to));
      }
    }
  }
  // The moved row is found by record number, since its place in the order has changed.
  moveMajorTo(moved);
  selectMajor();
}

// Carries the new name to everything linked by it: minor steps are found by number, resources and
// totals by the old name. The totals are recalculated last.
void TemplateSteps::afterMajorName(const std::string& old) {
  OneChange change("대일정 이름");
  if (m_majors->eof()) return;
  const std::string name = trimBlanks(m_majors->text("process1"));
  // Rewritten only when the text begins with a blank.
  if (m_majors->text("process1").substr(0, 1) == " ") m_majors->setText("process1", name);
  addCatalogueEntry(m_ws, m_session.programDir, kKindProcess, name);
  const std::string p = header();
  store::Cursor& w12 = work("apjt12");
  for (const Step& minor : stepsOf("apjt12", {{"pname", p}, {"order1", m_majors->text("order1")}}))
    if (minor.process1 != name) {
      w12.go(minor.recno);
      w12.setText("process1", name);
    }
  if (old != name) {
    for (std::string_view table : {"apjt22", "apjt21"}) {
      store::Cursor& w = work(table);
      // These rows hold no step number, so the name remembered at got-focus is the only way to
      // find them.
      for (const Step& r : stepsOf(table, {{"pname", p}, {"process1", old}})) {
        w.go(r.recno);
        w.setText("process1", name);
      }
    }
  }
  // Keeps the current minor step across the new filter.
  store::RecNo minor = m_minors->eof() ? 0 : m_minors->recno();
  limitMinors();
  if (minor) m_minors->go(minor); else m_minors->goTop();
  selectMinor();
  limitTotals();
  m_totals->goTop();
  if (hasResources()) newapjt21();
}

// Here old only serves to restore the row after a refused number; the other minor steps keep
// theirs.
void TemplateSteps::afterMinorNumber(int old) {
  if (m_minors->eof()) return;
  std::optional<int> typed = stepNumberValue(m_minors->text("order2"));
  if (!typed || *typed < 1 || *typed > kMaxStepNumber) {
    refuse(message::templates::kMinorNumberRange);
    m_minors->setText("order2", old ? stepNumber(old) : "");
    return;
  }
  m_minors->setText("order2", stepNumber(*typed));
  // The filter is built again and the same record selected, now at its new place in the order.
  moveMinorTo(m_minors->recno());
}

void TemplateSteps::afterMinorName(const std::string& old) {
  OneChange change("소일정 이름");
  if (m_minors->eof()) return;
  const std::string name = trimBlanks(m_minors->text("process2"));
  if (m_minors->text("process2").substr(0, 1) == " ") m_minors->setText("process2", name);
  addCatalogueEntry(m_ws, m_session.programDir, kKindProcess, name);
  if (old != name) {
    store::Cursor& w22 = work("apjt22");
    // The search includes the major step's name, so equally named minor steps under other major
    // steps keep their resources.
    for (const Step& r : stepsOf("apjt22", {{"pname", header()}, {"process1", m_minors->trimmed("process1")},
                                            {"process2", old}})) {
      w22.go(r.recno);
      w22.setText("process2", name);
    }
  }
  // Follows the renaming because limitResources looks for the new name.
  selectMinor();
  if (hasResources()) newapjt21();
}

void TemplateSteps::afterResourceName() {
  OneChange change("자원 이름");
  if (!m_resources->eof()) {
    const std::string name = trimBlanks(m_resources->text("utility"));
    if (m_resources->text("utility").substr(0, 1) == " ") m_resources->setText("utility", name);
    addCatalogueEntry(m_ws, m_session.programDir, kKindUtility, name);
  }
  // Run for the whole major step: after a rename the old resource's total loses this amount, and
  // the new name gets a total row if it had none.
  newapjt21();
}

}  // namespace zentavo::core
