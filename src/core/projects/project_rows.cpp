/*
 * Loads one project's rows from its tables into vectors, lets the rules change them there and
 * writes back only what differs. load() fills the vectors, keeps a copy in m_loaded and builds the
 * name indexes; the OrAppend methods keep those indexes in step as rows are added; save() compares
 * with the copy, replaces changed rows and appends new ones, which are known by a record number of
 * 0. The indexes hold positions, and the first row of a name wins. The free functions build byte
 * keys, visit a project's rows, and narrow a grid by tag, or by filter where the tag is lacking.
 */
#include "core/projects/project_rows.h"

#include "store/expr/condition.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "core/schema/schema.h"
#include "core/shell/blank_trim.h"
#include "core/templates/template_steps.h"
#include "store/codepage.h"
#include "store/expr/expression.h"
#include "store/number_text.h"

namespace zentavo::core {

double roundDecimal(double value, int decimals) {
  static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  // Only 0 to 9 places have a scale here; other counts, and values that are not finite, go to
  // store::roundHalfAway.
  if (decimals < 0 || decimals > 9 || !std::isfinite(value)) return store::roundHalfAway(value, decimals);
  const double scaled = std::fabs(value) * kScale[decimals];
  // From 2^52 on a double has no fraction bits, so floor and the remainder would say nothing.
  if (scaled >= 0x1p52) return store::roundHalfAway(value, decimals);
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  // The scaled number is off the value's shortest decimal text by about an
  // ulp of it: near a half only the text can tell.
  const double ulp = std::nextafter(scaled, INFINITY) - scaled;
  // 1.005 times 100 comes out just under 100.5, and the plain comparison would round it down.
  // 2.346 gives 234.6, far from the half, and goes on to 235 and 2.35.
  if (std::fabs(fraction - 0.5) <= 1e-9 + 8 * ulp) return store::roundHalfAway(value, decimals);
  const double units = fraction > 0.5 ? whole + 1 : whole;
  // Small negative values would otherwise end as minus zero: -0.001 at two places has no units
  // left.
  if (units == 0) return 0.0;
  // An integer over a power of ten, both exact: the nearest double to the
  // decimal, as reading its text gives.
  const double rounded = units / kScale[decimals];
  return value < 0 ? -rounded : rounded;
}

double amount2(double value) { return roundDecimal(value, 2); }
double quantity3(double value) { return roundDecimal(value, 3); }

namespace {

store::Cursor& rulesCursor(store::Workspace& ws, const std::filesystem::path& dir, const char* table,
                           const char* alias) {
  store::Cursor& c = ws.use(schemaTable(table).path(dir), alias);
  // The rules walk rows in record order, so an order the alias already has is taken off.
  if (!c.order().empty()) c.setOrder("");
  return c;
}

std::string orderText(std::string_view stored) {
  std::string s = trimBlanks(stored);
  if (s.empty()) return {};
  // A one-character number gets its blank so that text comparison follows the number, 3 before 12;
  // a missing number stays empty and sorts before them all.
  return s.size() >= 2 ? s : " " + s;
}

// A table's fields resolved once, by name, for reading its rows.
struct Fields {
  // The names are kept as views and must outlive the object; the callers pass literals.
  Fields(store::DbfTable& t, std::initializer_list<const char*> names) : t(t) {
    for (const char* n : names) index.emplace_back(n, t.requireField(n));
  }
  int operator[](std::string_view name) const {
    for (const auto& [n, i] : index)
      if (name == n) return i;
    return t.requireField(name);
  }
  store::DbfTable& t;
  std::vector<std::pair<std::string_view, int>> index;
};

// Holds a reference and a view, so it should live no longer than the visit of its row.
struct Reader {
  const Fields& f;
  store::RecordView row;
  std::string text(const char* n) const { return trimBlanks(f.t.text(row, f[n])); }
  std::string date(const char* n) const { return normalDate(f.t.text(row, f[n])); }
  double number(const char* n) const { return f.t.number(row, f[n]); }
};

// One list serves both step tables: the major table must have order2 and process2 too, although
// readStep leaves them unread there.
Fields stepFields(store::DbfTable& t) {
  return Fields(t, {"order1", "process1", "order2", "process2", "bymd", "bymd1", "bymd2", "ymd1", "ymd2", "bprice", "price"});
}
Fields resourceFields(store::DbfTable& t) {
  return Fields(t, {"process1", "process2", "utility", "bqtty", "buprice", "bprice", "qtty", "price"});
}

StepRow readStep(const Fields& f, store::RecordView row, bool minor) {
  const Reader r{f, row};
  StepRow s;
  // A record number other than 0 marks the row as stored, which makes saveRows replace it.
  s.recno = r.row.recno;
  s.order1 = orderText(r.text("order1"));
  s.process1 = r.text("process1");
  if (minor) {
    s.order2 = orderText(r.text("order2"));
    s.process2 = r.text("process2");
  }
  s.bymd = r.date("bymd");
  s.plan = {r.date("bymd1"), r.date("bymd2")};
  s.actual = {r.date("ymd1"), r.date("ymd2")};
  s.bprice = r.number("bprice");
  s.price = r.number("price");
  return s;
}

ResourceRow readResource(const Fields& f, store::RecordView row) {
  const Reader r{f, row};
  ResourceRow x;
  x.recno = r.row.recno;
  x.process1 = r.text("process1");
  x.process2 = r.text("process2");
  x.utility = r.text("utility");
  x.bqtty = r.number("bqtty");
  x.buprice = r.number("buprice");
  x.bprice = r.number("bprice");
  x.qtty = r.number("qtty");
  x.price = r.number("price");
  return x;
}

}  // namespace

// Looks the fields up again on each call, which suits a single row; load() resolves them once and
// calls readStep itself.
StepRow readStepRow(store::DbfTable& t, store::RecordView row, bool minor) { return readStep(stepFields(t), row, minor); }

ResourceRow readResourceRow(store::DbfTable& t, store::RecordView row) { return readResource(resourceFields(t), row); }

namespace {

void writeStep(store::DbfTable& t, store::Record& r, const std::string& pname, const StepRow& s, bool minor) {
  // The project name goes in each time, since the record may be a fresh blank one.
  t.setText(r, t.requireField("pname"), pname);
  t.setText(r, t.requireField("order1"), s.order1);
  t.setText(r, t.requireField("process1"), s.process1);
  if (minor) {
    t.setText(r, t.requireField("order2"), s.order2);
    t.setText(r, t.requireField("process2"), s.process2);
  }
  t.setText(r, t.requireField("bymd"), s.bymd);
  t.setText(r, t.requireField("bymd1"), s.plan.start);
  t.setText(r, t.requireField("bymd2"), s.plan.end);
  t.setText(r, t.requireField("ymd1"), s.actual.start);
  t.setText(r, t.requireField("ymd2"), s.actual.end);
  t.setNumber(r, t.requireField("bprice"), s.bprice);
  t.setNumber(r, t.requireField("price"), s.price);
}

void writeResource(store::DbfTable& t, store::Record& r, const std::string& pname, const ResourceRow& x) {
  t.setText(r, t.requireField("pname"), pname);
  t.setText(r, t.requireField("process1"), x.process1);
  t.setText(r, t.requireField("process2"), x.process2);
  t.setText(r, t.requireField("utility"), x.utility);
  t.setNumber(r, t.requireField("bqtty"), x.bqtty);
  t.setNumber(r, t.requireField("buprice"), x.buprice);
  t.setNumber(r, t.requireField("bprice"), x.bprice);
  t.setNumber(r, t.requireField("qtty"), x.qtty);
  t.setNumber(r, t.requireField("price"), x.price);
}

// Writes the rows that are new or differ from loaded and leaves the rest untouched. Nothing is
// deleted: a row missing from rows stays in the table.
template <typename Row, typename Write>
void saveRows(store::Cursor& c, std::vector<Row>& rows, const std::vector<Row>& loaded, Write write) {
  std::unordered_map<store::RecNo, const Row*> before;
  for (const Row& row : loaded) before.emplace(row.recno, &row);
  for (Row& row : rows) {
    if (row.recno == 0) {
      // The new record number is kept in the row, so a second save does not append it again.
      row.recno = c.appendBlank([&](store::DbfTable& t, store::Record& r) { write(t, r, row); });
      continue;
    }
    auto it = before.find(row.recno);
    if (it == before.end() || !(row == *it->second)) {
      c.go(row.recno);
      c.replace([&](store::DbfTable& t, store::Record& r) { write(t, r, row); });
    }
  }
}

}  // namespace

// These aliases are apart from the memo grid's pjmemos, so moving one of these cursors does not
// move that list.
ProjectTables::ProjectTables(store::Workspace& ws, const std::filesystem::path& dir)
    : header(rulesCursor(ws, dir, "wpjt", "pjwhead")),
      majors(rulesCursor(ws, dir, "wpjt11", "pjw11")),
      minors(rulesCursor(ws, dir, "wpjt12", "pjw12")),
      total(rulesCursor(ws, dir, "wpjt2", "pjw2")),
      perMajor(rulesCursor(ws, dir, "wpjt21", "pjw21")),
      perMinor(rulesCursor(ws, dir, "wpjt22", "pjw22")),
      work(rulesCursor(ws, dir, "wdpjt", "pjwwork")),
      memos(rulesCursor(ws, dir, "mpjt", "pjwmemo")) {}

std::string projectKey(const store::Cursor& table, std::string_view pname) {
  // Must match the stored field byte for byte, as forEachProjectRow compares it with raw bytes: a
  // name shorter than the field needs its trailing blanks.
  std::string key = table.dbf().codec().encode(trimBlanks(pname), "pname");
  if (key.size() < kProjectNameBytes) key.resize(kProjectNameBytes, ' ');
  return key;
}

std::string fieldsKey(const store::Cursor& table,
                      std::initializer_list<std::pair<const char*, std::string_view>> fields) {
  const store::DbfTable& t = table.dbf();
  std::string key;
  for (const auto& [name, value] : fields) {
    const auto width = static_cast<std::size_t>(t.field(t.requireField(name)).length);
    std::string part = t.codec().encode(trimBlanks(value), name);
    // Each part gets the full width of its field, padded or cut; unpadded, AB with C and A with BC
    // would give the same key.
    part.resize(width, ' ');
    key += part;
  }
  return key;
}

bool scopeByTag(store::Cursor& grid, std::string_view tag, const std::string& key) {
  // Returns before anything is changed, so the caller can still fall back to a filter.
  if (!grid.table().hasTag(tag)) return false;
  grid.setFilter("");
  if (grid.order() != tag) grid.setOrder(tag);
  // The key belongs to the tag chosen above, so the order has to be set first.
  grid.setScopeKey(key);
  grid.goTop();
  return true;
}

void scopeToNothing(store::Cursor& grid) {
  // No stored name is taken to begin with the byte 0xff, so this key finds an empty run of the
  // tag. Without the tag, a filter that is false for every row does the same.
  if (scopeByTag(grid, kProjectTag, std::string(1, '\xff'))) return;
  grid.setFilter(*store::expr::literal(store::Value::logical(false)));
  grid.goTop();
}

void scopeToStep(store::Cursor& grid, const std::string& pname, const std::string& major, const std::string& minor,
                 StepReach reach, std::string_view fallbackOrder) {
  if (pname.empty()) {
    scopeToNothing(grid);
    return;
  }
  const std::string project = fieldsKey(grid, {{"pname", pname}});
  // The minor step's three names form one key of kProjectTag. The wider reaches use the date tag,
  // narrowed by the project name alone.
  const bool scoped = reach == StepReach::Minor
                          ? scopeByTag(grid, kProjectTag, project + fieldsKey(grid, {{"process1", major}, {"process2", minor}}))
                          : scopeByTag(grid, kProjectDateTag, project);
  // The key so far covers only the project, so Major goes on to the filter, which picks the step
  // inside the project's run.
  if (scoped && reach != StepReach::Major) return;
  if (!scoped && grid.order() != fallbackOrder) grid.setOrder(fallbackOrder);
  store::ConditionBuilder b(grid.dbf().codec());
  store::Condition cond = b.codeEquals("pname", pname);
  if (reach != StepReach::Project) cond = cond && b.codeEquals("process1", major);
  if (reach == StepReach::Minor) cond = cond && b.codeEquals("process2", minor);
  grid.setFilter(*cond.tree());
  grid.goTop();
}

void forEachProjectRow(store::Cursor& table, const std::string& key,
                       const std::function<void(store::DbfTable&, store::RecordView)>& visit) {
  store::DbfTable& t = table.dbf();
  if (table.table().hasTag(kProjectTag)) {
    // The record numbers of the project's run of the tag, read from its keys alone.
    std::vector<store::RecNo> recnos;
    store::CdxTag tag = table.table().tag(kProjectTag);
    store::CdxPosition pos = tag.seek(key);
    std::vector<store::CdxEntry> batch;
    for (bool more = pos.startsWith(key); more;) {
      // Reads in batches until a key of another project turns up; a batch short of 1024 means the
      // tag has ended. With 2500 rows the third read finds the end.
      tag.read(pos, 1024, batch);
      for (const store::CdxEntry& e : batch) {
        if (e.key.compare(0, key.size(), key) != 0) {
          more = false;
          break;
        }
        recnos.push_back(e.recno);
      }
      more = more && batch.size() == 1024 && tag.next(pos) && pos.startsWith(key);
    }
    // A project that holds most of the table is read fastest by the scan below;
    // else its rows one by one, in physical order (sums come out as a scan gives them).
    if (recnos.size() * 4 < static_cast<std::size_t>(t.recordCount())) {
      std::sort(recnos.begin(), recnos.end());
      const int pname = t.requireField("pname");
      for (store::RecNo n : recnos) {
        const store::Record row = t.read(n);
        // The tag may still name a deleted row or one renamed since, so the row itself decides.
        if (!store::DbfTable::deleted(row) && t.raw(row, pname) == key) visit(t, row);
      }
      return;
    }
  }
  const int pname = t.requireField("pname");
  store::DbfTable::Scanner scan(t);
  store::RecordView row;
  while (scan.next(row)) {
    if (store::DbfTable::deleted(row) || t.raw(row, pname) != key) continue;
    visit(t, row);
  }
}

// Reads the project of the given header row. With a scope other than Everything, work and memos
// stay empty, and a caller must not take that for a project without activity.
ProjectRows ProjectRows::load(ProjectTables& tables, store::RecNo headerRecno, Scope scope) {
  ProjectRows p;
  tables.header.go(headerRecno);
  store::Cursor& h = tables.header;
  p.header.recno = headerRecno;
  p.header.pname = h.trimmed("pname");
  p.header.type = trimBlanks(h.text("type"));
  p.header.item1 = trimBlanks(h.text("item1"));
  p.header.item2 = trimBlanks(h.text("item2"));
  p.header.item3 = trimBlanks(h.text("item3"));
  p.header.ymd = normalDate(h.text("ymd"));
  p.header.capacity = h.number("capacity");
  p.header.plan = {normalDate(h.text("bymd1")), normalDate(h.text("bymd2"))};
  p.header.actual = {normalDate(h.text("ymd1")), normalDate(h.text("ymd2"))};
  p.header.bprice = h.number("bprice");
  p.header.price = h.number("price");

  // One key serves all the tables, so pname must have the same width and encoding in them.
  const std::string key = projectKey(tables.majors, p.header.pname);
  // Each table's fields are looked up once, not for every row.
  const Fields majors = stepFields(tables.majors.dbf()), minors = stepFields(tables.minors.dbf());
  forEachProjectRow(tables.majors, key, [&](store::DbfTable&, store::RecordView row) {
    p.majors.push_back(readStep(majors, row, false));
  });
  forEachProjectRow(tables.minors, key, [&](store::DbfTable&, store::RecordView row) {
    p.minors.push_back(readStep(minors, row, true));
  });
  auto resources = [&](store::Cursor& c, std::vector<ResourceRow>& out) {
    const Fields f = resourceFields(c.dbf());
    forEachProjectRow(c, key, [&](store::DbfTable&, store::RecordView row) { out.push_back(readResource(f, row)); });
  };
  resources(tables.total, p.total);
  resources(tables.perMajor, p.perMajor);
  resources(tables.perMinor, p.perMinor);
  if (scope == Scope::Everything) {
    const Fields work(tables.work.dbf(), {"ymd", "process1", "process2", "utility", "qtty", "uprice", "price"});
    forEachProjectRow(tables.work, key, [&](store::DbfTable&, store::RecordView row) {
      const Reader r{work, row};
      p.work.push_back({row.recno, r.date("ymd"), r.text("process1"), r.text("process2"), r.text("utility"),
                        r.number("qtty"), r.number("uprice"), r.number("price")});
    });
    const Fields memos(tables.memos.dbf(), {"ymd", "process1", "process2"});
    forEachProjectRow(tables.memos, key, [&](store::DbfTable&, store::RecordView row) {
      const Reader r{memos, row};
      p.memos.push_back({row.recno, r.date("ymd"), r.text("process1"), r.text("process2")});
    });
  }
  p.m_loaded = {p.header, p.majors, p.minors, p.total, p.perMajor, p.perMinor};
  p.indexRows();
  return p;
}

void ProjectRows::indexRows() {
  m_majorIndex.clear();
  m_minorIndex.clear();
  for (Index& index : m_resourceIndex) index.clear();
  // emplace leaves an existing entry alone, so of rows with the same name the first one read is
  // found and the later ones are reached only by position.
  for (std::size_t i = 0; i < majors.size(); ++i) m_majorIndex.emplace(majors[i].process1, i);
  for (std::size_t i = 0; i < minors.size(); ++i)
    m_minorIndex.emplace(std::string(joined({minors[i].process1, minors[i].process2})), i);
  for (auto* rows : {&total, &perMajor, &perMinor})
    for (std::size_t i = 0; i < rows->size(); ++i) {
      const ResourceRow& x = (*rows)[i];
      resourceIndex(*rows).emplace(std::string(joined({x.process1, x.process2, x.utility})), i);
    }
}

void ProjectRows::save(ProjectTables& tables) {
  const std::string& pname = header.pname;
  // Only the derived periods and amounts are written; a change to another header member would not
  // reach the table.
  if (!(header == m_loaded.header)) {
    tables.header.go(header.recno);
    tables.header.replace([&](store::DbfTable& t, store::Record& r) {
      t.setText(r, t.requireField("bymd1"), header.plan.start);
      t.setText(r, t.requireField("bymd2"), header.plan.end);
      t.setText(r, t.requireField("ymd1"), header.actual.start);
      t.setText(r, t.requireField("ymd2"), header.actual.end);
      t.setNumber(r, t.requireField("bprice"), header.bprice);
      t.setNumber(r, t.requireField("price"), header.price);
    });
  }
  saveRows(tables.majors, majors, m_loaded.majors,
           [&](store::DbfTable& t, store::Record& r, const StepRow& s) { writeStep(t, r, pname, s, false); });
  saveRows(tables.minors, minors, m_loaded.minors,
           [&](store::DbfTable& t, store::Record& r, const StepRow& s) { writeStep(t, r, pname, s, true); });
  auto resourceWrite = [&](store::DbfTable& t, store::Record& r, const ResourceRow& x) { writeResource(t, r, pname, x); };
  saveRows(tables.total, total, m_loaded.total, resourceWrite);
  saveRows(tables.perMajor, perMajor, m_loaded.perMajor, resourceWrite);
  saveRows(tables.perMinor, perMinor, m_loaded.perMinor, resourceWrite);
  // Now holds the new record numbers as well, so saving again without a change writes nothing.
  m_loaded = {header, majors, minors, total, perMajor, perMinor};
}

ProjectRows::Index& ProjectRows::resourceIndex(const std::vector<ResourceRow>& rows) {
  // Decides by the address of the vector, so callers must pass the member itself; a copy would be
  // taken for perMinor.
  return m_resourceIndex[&rows == &total ? 0 : &rows == &perMajor ? 1 : 2];
}

std::string_view ProjectRows::joined(std::initializer_list<std::string_view> names) {
  // The view returned points into m_key and is good until the next call; callers search with it at
  // once or copy it. The separator keeps neighbouring names from running together.
  m_key.clear();
  for (std::string_view n : names) {
    m_key += n;
    m_key += '\x1f';
  }
  return m_key;
}

StepRow* ProjectRows::major(std::string_view process1) {
  auto it = m_majorIndex.find(process1);
  // The pointer may die when a major step is appended, so hold a position across appends.
  return it == m_majorIndex.end() ? nullptr : &majors[it->second];
}

StepRow* ProjectRows::minor(std::string_view process1, std::string_view process2) {
  auto it = m_minorIndex.find(joined({process1, process2}));
  return it == m_minorIndex.end() ? nullptr : &minors[it->second];
}

ResourceRow* ProjectRows::resource(std::vector<ResourceRow>& rows, std::string_view process1,
                                   std::string_view process2, std::string_view utility) {
  Index& index = resourceIndex(rows);
  auto it = index.find(joined({process1, process2, utility}));
  return it == index.end() ? nullptr : &rows[it->second];
}

StepRow& ProjectRows::majorOrAppend(std::string_view process1) {
  if (StepRow* s = major(process1)) return *s;
  StepRow s;
  // A new step has its name only; the order text stays empty until the caller or renumber() gives
  // it one.
  s.process1 = std::string(process1);
  majors.push_back(s);
  m_majorIndex.emplace(s.process1, majors.size() - 1);
  return majors.back();
}

StepRow& ProjectRows::minorOrAppend(std::string_view process1, std::string_view process2) {
  if (StepRow* s = minor(process1, process2)) return *s;
  StepRow s;
  // The names are copied before the vector grows, since the caller's views may point into one of
  // its rows.
  s.process1 = std::string(process1);
  s.process2 = std::string(process2);
  minors.push_back(s);
  m_minorIndex.emplace(std::string(joined({s.process1, s.process2})), minors.size() - 1);
  return minors.back();
}

ResourceRow& ProjectRows::resourceOrAppend(std::vector<ResourceRow>& rows, std::string_view process1,
                                           std::string_view process2, std::string_view utility) {
  if (ResourceRow* x = resource(rows, process1, process2, utility)) return *x;
  ResourceRow x;
  x.process1 = std::string(process1);
  x.process2 = std::string(process2);
  x.utility = std::string(utility);
  rows.push_back(x);
  // The position is entered right after the push, or the next call with these names would append a
  // second row.
  resourceIndex(rows).emplace(std::string(joined({x.process1, x.process2, x.utility})), rows.size() - 1);
  return rows.back();
}

namespace {

// Rows in order of a number field; equal numbers keep their row order, and
// rows not yet stored come after the stored ones as they will be appended.
std::vector<std::size_t> orderedBy(const std::vector<StepRow>& rows, std::string StepRow::*number,
                                   const std::vector<std::size_t>& among) {
  // Sorts positions, so the vectors and the indexes built on them stay as they are.
  std::vector<std::size_t> out = among;
  std::stable_sort(out.begin(), out.end(),
                   [&](std::size_t a, std::size_t b) { return rows[a].*number < rows[b].*number; });
  return out;
}

}  // namespace

std::vector<std::size_t> ProjectRows::majorOrder() const {
  std::vector<std::size_t> all(majors.size());
  std::iota(all.begin(), all.end(), 0);
  return orderedBy(majors, &StepRow::order1, all);
}

// Closes gaps and settles ties: major steps numbered 2, 5 and 5 become 1, 2 and 3, the two fives
// in row order. Minor steps are numbered from 1 within their major step and take over its number;
// those whose major step is not there keep what they had.
void ProjectRows::renumber() {
  const std::vector<std::size_t> order = majorOrder();
  std::map<std::string, std::vector<std::size_t>, std::less<>> minorsOf;
  for (std::size_t i = 0; i < minors.size(); ++i) minorsOf[minors[i].process1].push_back(i);
  int n = 0;
  for (std::size_t m : order) {
    StepRow& major = majors[m];
    major.order1 = stepNumber(++n);
    // Only the first major step of a name owns the minor steps that carry it.
    if (this->major(major.process1) != &major) continue;
    auto it = minorsOf.find(major.process1);
    if (it == minorsOf.end()) continue;
    int k = 0;
    // The sorted list is complete before the first order2 is overwritten, so new numbers do not
    // disturb the sort.
    for (std::size_t i : orderedBy(minors, &StepRow::order2, it->second)) {
      minors[i].order2 = stepNumber(++k);
      minors[i].order1 = major.order1;
    }
  }
}

}  // namespace zentavo::core
