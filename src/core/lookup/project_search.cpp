/*
 * Runs a search over past memos or daily work through two cursors, one on the project list and one
 * on the results, with one condition as the results' filter. After open() has created the cursors,
 * the compose, clear, read-back and project steps change the condition, push it into the results
 * cursor through applyFilter(), and return the set of views to refresh. Moving through the results
 * is separate: goToDate() seeks the day and then hands over to find(), which scans forward from
 * there. close() writes the day, field and project back to the settings that open() reads.
 */
#include "core/lookup/project_search.h"

#include <functional>

#include "core/schema/schema.h"
#include "core/shell/settings.h"
#include "store/codepage.h"
#include "store/date_text.h"
#include "store/expr/condition.h"

namespace zentavo::core {

namespace {

std::string trimmed(std::string_view text) { return std::string(trimTermValue(text)); }

// Both date choices share the one "ymd" field: DateRange uses the whole value, while MonthDay uses
// a slice of it that find() cuts out itself.
std::string fieldOf(SearchField field) {
  switch (field) {
    case SearchField::Major: return "process1";
    case SearchField::Minor: return "process2";
    case SearchField::Resource: return "utility";
    case SearchField::DateRange:
    case SearchField::MonthDay: break;
  }
  return "ymd";
}

std::string inputOf(SearchField field, const SearchInputs& in) {
  switch (field) {
    case SearchField::Major: return trimmed(in.major);
    case SearchField::Minor: return trimmed(in.minor);
    case SearchField::Resource: return trimmed(in.resource);
    case SearchField::DateRange: return trimmed(in.date);
    case SearchField::MonthDay: return trimmed(in.monthDay);
  }
  return {};
}

// Any node of the tree for which `test` holds.
bool anyNode(const store::ExprNode& n, const std::function<bool(const store::ExprNode&)>& test) {
  if (test(n)) return true;
  for (const store::ExprPtr& a : n.args)
    if (a && anyNode(*a, test)) return true;
  return false;
}

}  // namespace

SearchInputs inputsOfRow(const store::Cursor& row) {
  SearchInputs in;
  if (row.eof()) return in;
  in.major = row.trimmed("process1");
  in.minor = row.trimmed("process2");
  // The field is looked up first because a results table may have no "utility" column; the
  // resource input then stays empty.
  if (row.dbf().fieldIndex("utility") >= 0) in.resource = row.trimmed("utility");
  in.date = row.text("ymd");
  // A date such as "2024.03.05" gives "03.05". The length test matters because substr throws when
  // its start lies past the end of the text.
  in.monthDay = in.date.size() >= 10 ? in.date.substr(5, 5) : std::string();
  return in;
}

// A shape pairs a field with a kind of test, so "ymd" is listed three times: from, to, and
// month-day. Every clause that compose() and selectProject() append has its pair here, and the
// resource pair exists for daily work alone.
TermGrammar projectSearchGrammar(SearchKind kind, const store::Codec& codec) {
  std::vector<TermShape> shapes = {{"process1", TermKind::ContainsIgnoringCase},
                                   {"process2", TermKind::ContainsIgnoringCase},
                                   {"ymd", TermKind::DateAtOrAfter},
                                   {"ymd", TermKind::DateAtOrBefore},
                                   {"ymd", TermKind::MonthDayContains},
                                   {"pname", TermKind::CodeEquals}};
  if (kind == SearchKind::DailyWork) shapes.push_back({"utility", TermKind::ContainsIgnoringCase});
  return TermGrammar(codec, std::move(shapes));
}

ProjectSearch::ProjectSearch(store::Workspace& ws, Session& session, SearchKind kind)
    : m_ws(ws),
      m_session(session),
      m_kind(kind),
      m_projectsAlias(kind == SearchKind::Memos ? "sbmdpjt" : "sbtdpjt"),
      m_resultsAlias(kind == SearchKind::Memos ? "sbmdmemo" : "sbtdwork"),
      m_condition(projectSearchGrammar(kind, store::Codec::cp949())) {}

store::Cursor& ProjectSearch::projects() { return m_ws.cursor(m_projectsAlias); }
store::Cursor& ProjectSearch::results() { return m_ws.cursor(m_resultsAlias); }

void ProjectSearch::open(std::string_view fallbackDay) {
  const std::filesystem::path& dir = m_session.programDir;
  store::Cursor& p = m_ws.use(schemaTable("wpjt").path(dir), m_projectsAlias);
  p.setOrder("pname");
  p.goTop();
  const char* table = m_kind == SearchKind::Memos ? "mpjt" : "wdpjt";
  store::Cursor& r = m_ws.use(schemaTable(table).path(dir), m_resultsAlias);
  r.setOrder(table);
  m_day = std::string(fallbackDay);
  // A missing or malformed fallback day becomes today, so a usable day is in place before the
  // saved key is looked at.
  if (m_day.empty() || !store::isValidDate(m_day)) m_day = store::today();
  Settings settings(dir);
  std::optional<DateKey> key = m_kind == SearchKind::Memos ? settings.obmdymd() : settings.obtdymd();
  if (key) {
    // The parts of the key are taken independently: an invalid saved day keeps the fallback day,
    // yet the saved field and project are still applied.
    if (store::isValidDate(key->ymd())) {
      m_day = key->ymd();
      m_dayFromKey = true;
    }
    const int lowest = 1, highest = 5;
    // The range test guards the cast to SearchField. A saved option of 0 or 6, or 3 in the memo
    // search, leaves the field as it was.
    if (key->option >= lowest && key->option <= highest &&
        !(m_kind == SearchKind::Memos && key->option == static_cast<int>(SearchField::Resource)))
      m_field = static_cast<SearchField>(key->option);
    // A saved project that is no longer in the list puts the cursor back on the first one.
    if (!trimmed(key->pname).empty() && !p.seek(key->pname)) p.goTop();
  }
  r.seek(m_day, true);
}

void ProjectSearch::close() {
  // Without a valid day nothing is saved and the earlier key stays. The key has to be built before
  // the cursors close, since selectedProject() reads the project cursor.
  if (store::isValidDate(m_day)) {
    Settings settings(m_session.programDir);
    DateKey key = dateKeyFromYmd(m_day, static_cast<int>(m_field), selectedProject());
    if (m_kind == SearchKind::Memos)
      settings.setObmdymd(key);
    else
      settings.setObtdymd(key);
  }
  m_ws.close(m_projectsAlias);
  m_ws.close(m_resultsAlias);
}

std::string ProjectSearch::selectedProject() {
  store::Cursor& p = projects();
  return p.eof() ? std::string() : p.trimmed("pname");
}

void ProjectSearch::applyFilter() {
  store::Cursor& r = results();
  if (m_condition.empty())
    r.setFilter("");
  else
    r.setFilter(*m_condition.tree());
}

// Looks anywhere in the condition tree for an exact comparison of a one-argument call on PNAME
// with this name, so the clause is found even when joined to others. The name is encoded first
// because the literal is compared as stored bytes.
bool ProjectSearch::holdsProjectClause(const std::string& name) const {
  if (m_condition.empty() || name.empty()) return false;
  const std::string bytes = m_condition.grammar().codec().encode(name);
  return anyNode(*m_condition.tree(), [&](const store::ExprNode& n) {
    if (n.op != store::ExprOp::ExactEqual || n.args.size() != 2) return false;
    const store::ExprNode& l = *n.args[0];
    const store::ExprNode& r = *n.args[1];
    return l.op == store::ExprOp::Call && l.args.size() == 1 && l.args[0]->op == store::ExprOp::Field &&
           l.args[0]->name == "PNAME" && r.op == store::ExprOp::Literal &&
           r.literal.kind() == store::ValueKind::Text && trimmed(r.literal.text()) == bytes;
  });
}

// With the check box on, the whole condition is replaced by the project clause, other clauses
// included. With it off, the whole condition is dropped, but only if it holds a clause for the
// selected project; otherwise the filter stays. An empty project name changes no filter in either
// case.
ProjectSearchChanges ProjectSearch::selectProject(const SearchInputs& inputs) {
  ProjectSearchChanges changes{ProjectSearchChange::Memo, ProjectSearchChange::Projects};
  const std::string name = selectedProject();
  if (m_projectOnly && !name.empty()) {
    m_condition.clear();
    m_condition.append(Joiner::And, "pname", TermKind::CodeEquals, name);
    applyFilter();
    results().goTop();
    changes |= {ProjectSearchChange::Results, ProjectSearchChange::Filter, ProjectSearchChange::Row};
  } else if (!m_projectOnly && holdsProjectClause(name)) {
    m_condition.clear();
    applyFilter();
    results().goTop();
    changes |= {ProjectSearchChange::Results, ProjectSearchChange::Filter, ProjectSearchChange::Row};
  }
  // goToDate() writes the date and month-day into its argument, so it gets a copy and the caller's
  // inputs stay untouched.
  SearchInputs in = inputs;
  return changes | goToDate(m_day, in);
}

ProjectSearchChanges ProjectSearch::setProjectOnly(bool on, const SearchInputs& inputs) {
  m_projectOnly = on;
  return selectProject(inputs);
}

ProjectSearchChanges ProjectSearch::goToDate(std::string_view ymd, SearchInputs& inputs) {
  // An invalid date leaves the day, the row and the inputs alone and reports no change. The check
  // also lets the month-day be cut out at fixed positions below.
  if (!store::isValidDate(ymd)) return {};
  m_day = std::string(ymd);
  results().seek(m_day, true);
  inputs.date = m_day;
  inputs.monthDay = m_day.substr(5, 5);
  return ProjectSearchChanges{ProjectSearchChange::Day, ProjectSearchChange::Results} | find(inputs);
}

// Scans in the cursor's current order, whatever field is chosen, and stops at the first row whose
// value is equal or greater. Searching "B" over "A", "C", "B" therefore stops at "C". The current
// row is tested too, so repeating the search stays put, as does an empty input; if no row
// qualifies, the cursor ends past the last one.
ProjectSearchChanges ProjectSearch::find(const SearchInputs& inputs) {
  store::Cursor& r = results();
  const std::string wanted = inputOf(m_field, inputs);
  // The input is encoded with the table's codec because the loop compares it with raw field bytes.
  const std::string bytesWanted = r.dbf().codec().encode(wanted);
  if (r.eof()) r.goTop();
  const int f = r.dbf().requireField(fieldOf(m_field));
  for (; !r.eof(); r.skip()) {
    std::string_view value = r.dbf().raw(r.record(), f);
    if (m_field == SearchField::MonthDay) value = value.size() >= 10 ? value.substr(5, 5) : std::string_view();
    // Compared as stored, trailing blanks aside: the first row not smaller.
    std::string v(value);
    v.erase(v.find_last_not_of(' ') + 1);
    if (!(v < bytesWanted)) break;
  }
  return {ProjectSearchChange::Row, ProjectSearchChange::Results};
}

ProjectSearchChanges ProjectSearch::compose(Joiner joiner, const SearchInputs& inputs) {
  const std::string value = inputOf(m_field, inputs);
  AppendResult appended = AppendResult::EmptyValue;
  switch (m_field) {
    case SearchField::Major:
    case SearchField::Minor:
    case SearchField::Resource:
      // The memo grammar has no resource shape, so this choice ends before the condition is
      // touched.
      if (m_kind == SearchKind::Memos && m_field == SearchField::Resource) return {};
      appended = m_condition.append(joiner, fieldOf(m_field), TermKind::ContainsIgnoringCase, value);
      break;
    case SearchField::DateRange:
      // ">=" and "<=" both narrow: the ends of a range are joined with AND.
      appended = m_condition.append(Joiner::And, "ymd",
                                    joiner == Joiner::And ? TermKind::DateAtOrAfter : TermKind::DateAtOrBefore, value);
      break;
    case SearchField::MonthDay:
      // A blank input reads "." (the mask's separator), which every date holds.
      if (!value.empty()) {
        m_condition.appendTerm(joiner, m_condition.grammar().term("ymd", TermKind::MonthDayContains, value));
        // Set by hand because the term is added directly here; left at EmptyValue, the method
        // would return below without applying the filter.
        appended = AppendResult::Appended;
      }
      break;
  }
  if (appended == AppendResult::EmptyValue) return {};
  applyFilter();
  store::Cursor& r = results();
  if (r.eof()) r.goTop();
  return {ProjectSearchChange::Results, ProjectSearchChange::Row, ProjectSearchChange::Filter};
}

ProjectSearchChanges ProjectSearch::clear() {
  m_condition.clear();
  applyFilter();
  store::Cursor& r = results();
  if (r.eof()) r.goTop();
  return {ProjectSearchChange::Results, ProjectSearchChange::Row, ProjectSearchChange::Filter};
}

ProjectSearchChanges ProjectSearch::readFilterBack(std::string_view text) {
  // Text that cannot be read back leaves the applied filter and the row alone; only the condition
  // box is reported, so that it can be redrawn.
  if (!m_condition.readBack(text)) return {ProjectSearchChange::Filter};
  applyFilter();
  results().goTop();
  return {ProjectSearchChange::Results, ProjectSearchChange::Row, ProjectSearchChange::Filter};
}

bool ProjectSearch::appendMemoTo(SearchCopyTarget& target) {
  const std::string current = trimmed(target.currentProject());
  store::Cursor& p = projects();
  if (p.eof() || current.empty() || current == selectedProject()) return false;
  // Copied before the seek below, which moves this same cursor to another project's row.
  const std::string addition = p.text("memo");
  if (trimmed(addition).empty()) return false;
  // The current project's row, reached through this search's own cursor.
  const store::RecNo keep = p.recno();
  bool done = false;
  if (p.seek(current)) {
    std::string memo = p.text("memo");
    while (!memo.empty() && (memo.back() == ' ' || memo.back() == '\n' || memo.back() == '\r')) memo.pop_back();
    // The old memo has lost its trailing blanks and line ends by now, so "abc \r\n" and "xyz" join
    // as "abc\r\nxyz", with a single break between them.
    p.setText("memo", memo.empty() ? addition : memo + "\r\n" + addition);
    done = true;
  }
  // Puts the list back on the selected project before the target is told, even when the current
  // project was not found.
  p.go(keep);
  if (done) target.memoChanged();
  return done;
}

bool ProjectSearch::copyInto(SearchCopyTarget& target) {
  store::Cursor& r = results();
  if (r.eof() || !target.showsStep()) return false;
  if (m_kind == SearchKind::Memos)
    target.addMemo(r.trimmed("note"));
  else
    target.addWork(r.trimmed("utility"), r.number("qtty"), r.number("price"));
  return true;
}

}  // namespace zentavo::core
