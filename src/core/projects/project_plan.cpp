/*
 * Works out a project's plan from a template, and its derived numbers from the base data. newpjt
 * and recalculate share one path: take the header lock and a change set, load the rows, change
 * them in memory, save what differs, commit. Amounts climb from the minor steps' resource rows to
 * the major steps and on to the project, rounded at each addition, and a parent is summed only
 * when its children are complete. rebuild runs newpjt first because recalculate reads back what it
 * saved.
 */
#include "core/projects/project_plan.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/schema/schema.h"
#include "core/projects/project_lock.h"
#include "core/projects/project_rows.h"
#include "core/shell/blank_trim.h"
#include "store/codepage.h"

namespace zentavo::core {

namespace {

// date counts days from the parent's base date to the step's own, day1 and day2 from there to the
// plan's start and end. process2 stays empty for a major step.
struct TemplateStep {
  std::string order, process1, process2;
  int date = 0, day1 = 0, day2 = 0;
};

struct TemplateResource {
  std::string process1, process2, utility;
  double uqtty = 0, uprice = 0;
};

struct Template {
  std::vector<TemplateStep> majors;  // in order of order1
  std::vector<TemplateStep> minors;  // in order of order2
  std::vector<TemplateResource> resources;
};

std::string padded(const store::Codec& codec, const std::string& text, std::size_t width) {
  // The width counts encoded bytes, not characters, because the key is compared with stored field
  // bytes: AB becomes AB and eight blanks at width 10, and a longer text is cut.
  std::string key = codec.encode(text);
  key.resize(std::max(key.size(), width), ' ');
  return key.substr(0, width);
}

// The template's name: the first header in classification order whose four
// levels equal the project's; nullopt when there is none.
std::optional<std::string> templateFor(store::Workspace& ws, const std::filesystem::path& dir,
                                       const ProjectHeader& h) {
  store::Cursor& apjt = ws.use(schemaTable("apjt").path(dir), "pjwtpl");
  if (apjt.order() != "type") apjt.setOrder("type");
  const store::Codec& codec = apjt.dbf().codec();
  std::string key;
  for (const std::string* level : {&h.type, &h.item1, &h.item2, &h.item3}) key += padded(codec, *level, 10);
  std::optional<std::string> name;
  if (apjt.seekKey(key)) name = apjt.trimmed("pname");
  ws.close("pjwtpl");
  return name;
}

Template readTemplate(store::Workspace& ws, const std::filesystem::path& dir, const std::string& name) {
  Template tpl;
  // The alias is opened and closed for each table in turn, so visit has to copy what it needs from
  // the row.
  auto scan = [&](const char* table, const std::function<void(store::DbfTable&, store::RecordView)>& visit) {
    store::Cursor& c = ws.use(schemaTable(table).path(dir), "pjwtplrows");
    const std::string key = padded(c.dbf().codec(), name, 10);
    store::DbfTable& t = c.dbf();
    const int pname = t.requireField("pname");
    store::DbfTable::Scanner scanner(t);
    store::RecordView row;
    while (scanner.next(row))
      if (!store::DbfTable::deleted(row) && t.raw(row, pname) == key) visit(t, row);
    ws.close("pjwtplrows");
  };
  auto step = [](store::DbfTable& t, store::RecordView row, bool minor) {
    auto text = [&](const char* f) { return trimBlanks(t.text(row, t.requireField(f))); };
    auto number = [&](const char* f) { return static_cast<int>(t.number(row, t.requireField(f))); };
    TemplateStep s;
    s.order = text(minor ? "order2" : "order1");
    // Orders are compared as text: with the blank, 9 sorts before 10; without it, after.
    if (s.order.size() == 1) s.order = " " + s.order;
    s.process1 = text("process1");
    if (minor) s.process2 = text("process2");
    s.date = number("date");
    s.day1 = number("day1");
    s.day2 = number("day2");
    return s;
  };
  scan("apjt11", [&](store::DbfTable& t, store::RecordView row) { tpl.majors.push_back(step(t, row, false)); });
  scan("apjt12", [&](store::DbfTable& t, store::RecordView row) { tpl.minors.push_back(step(t, row, true)); });
  scan("apjt22", [&](store::DbfTable& t, store::RecordView row) {
    auto text = [&](const char* f) { return trimBlanks(t.text(row, t.requireField(f))); };
    tpl.resources.push_back({text("process1"), text("process2"), text("utility"),
                             t.number(row, t.requireField("uqtty")), t.number(row, t.requireField("uprice"))});
  });
  auto byOrder = [](const TemplateStep& a, const TemplateStep& b) { return a.order < b.order; };
  std::stable_sort(tpl.majors.begin(), tpl.majors.end(), byOrder);
  std::stable_sort(tpl.minors.begin(), tpl.minors.end(), byOrder);
  return tpl;
}

// Minor steps of each major step name, in order of order2 then row order.
std::map<std::string, std::vector<std::size_t>, std::less<>> minorsByMajor(const ProjectRows& p) {
  std::map<std::string, std::vector<std::size_t>, std::less<>> out;
  for (std::size_t i = 0; i < p.minors.size(); ++i) out[p.minors[i].process1].push_back(i);
  for (auto& [name, rows] : out)
    std::stable_sort(rows.begin(), rows.end(),
                     [&](std::size_t a, std::size_t b) { return p.minors[a].order2 < p.minors[b].order2; });
  return out;
}

void planSteps(ProjectRows& p, const Template& tpl) {
  const std::string& d0 = p.header.ymd;
  for (const TemplateStep& t : tpl.majors) {
    // A step already there keeps its number and amounts and only gets new dates; a missing one
    // takes the template's order.
    StepRow* step = p.major(t.process1);
    if (!step) {
      step = &p.majorOrAppend(t.process1);
      step->order1 = t.order;
    }
    // From 2024.03.01, date 5 gives the base 2024.03.06, and day1 0 with day2 3 the plan 03.06 to
    // 03.09. A project without a valid base date gets empty texts, which widen nothing.
    const std::string base = datePlus(d0, t.date);
    step->bymd = base;
    step->plan = {datePlus(base, t.day1), datePlus(base, t.day2)};
    widenByPeriod(p.header.plan, step->plan);
  }
  p.renumber();

  for (std::size_t m : p.majorOrder()) {
    // Appending minor steps may move the major steps' vector; keep the index.
    const std::string name = p.majors[m].process1;
    const std::string base1 = p.majors[m].bymd;
    for (const TemplateStep& t : tpl.minors) {
      if (t.process1 != name) continue;
      StepRow* step = p.minor(name, t.process2);
      if (!step) {
        step = &p.minorOrAppend(name, t.process2);
        step->order1 = p.majors[m].order1;
        step->order2 = t.order;
      }
      // A minor step counts from its major step's base date, not from the project's.
      const std::string base = datePlus(base1, t.date);
      step->bymd = base;
      step->plan = {datePlus(base, t.day1), datePlus(base, t.day2)};
      widenByPeriod(p.majors[m].plan, step->plan);
      widenByPeriod(p.header.plan, p.majors[m].plan);
    }
  }
  // Gives the appended minor steps their place: one that came with order 2 beside existing steps 1
  // and 2 becomes 3, since equal numbers keep row order.
  p.renumber();
}

void addPlan(ResourceRow& to, double quantity, double amount) {
  to.bqtty = quantity3(to.bqtty + quantity);
  to.bprice = amount2(to.bprice + amount);
}

void planResources(ProjectRows& p, const Template& tpl) {
  // Plan numbers start from zero but the rows stay, since they also carry actual quantities and
  // amounts. A resource the template does not name ends with a plan of zero.
  p.header.bprice = 0;
  for (auto* steps : {&p.majors, &p.minors})
    for (StepRow& s : *steps) s.bprice = 0;
  for (auto* rows : {&p.total, &p.perMajor, &p.perMinor})
    for (ResourceRow& x : *rows) x.bqtty = x.bprice = 0;

  const double capacity = p.header.capacity;
  const auto minorsOf = minorsByMajor(p);
  for (std::size_t m : p.majorOrder()) {
    const std::string name = p.majors[m].process1;
    if (p.major(name) != &p.majors[m]) continue;  // a second major step of the same name owns nothing
    auto it = minorsOf.find(name);
    if (it != minorsOf.end()) {
      for (std::size_t i : it->second) {
        const std::string minorName = p.minors[i].process2;
        for (const TemplateResource& r : tpl.resources) {
          if (r.process1 != name || r.process2 != minorName) continue;
          // With capacity 12, uqtty 0.5 and uprice 100 the plan gets 6 and 600; a capacity of 0
          // means unscaled, so 0.5 and 50.
          const double q = capacity == 0 ? r.uqtty : r.uqtty * capacity;
          addPlan(p.resourceOrAppend(p.perMinor, name, minorName, r.utility), q, q * r.uprice);
        }
        double minorAmount = 0;
        // Starts when the loop above is through, so each row passes its full sum to the major step
        // once.
        for (std::size_t k = 0; k < p.perMinor.size(); ++k) {
          const ResourceRow x = p.perMinor[k];
          if (x.process1 != name || x.process2 != minorName) continue;
          addPlan(p.resourceOrAppend(p.perMajor, name, "", x.utility), x.bqtty, x.bprice);
          minorAmount = amount2(minorAmount + x.bprice);
        }
        p.minors[i].bprice = amount2(p.minors[i].bprice + minorAmount);
        p.majors[m].bprice = amount2(p.majors[m].bprice + p.minors[i].bprice);
      }
    }
    for (std::size_t k = 0; k < p.perMajor.size(); ++k) {
      const ResourceRow x = p.perMajor[k];
      if (x.process1 != name) continue;
      addPlan(p.resourceOrAppend(p.total, "", "", x.utility), x.bqtty, x.bprice);
    }
    p.header.bprice = amount2(p.header.bprice + p.majors[m].bprice);
  }
}

// An amount of 1000 for a quantity of 3 gives 333.33; without a quantity nothing can be divided
// and the price is 0.
double unitPrice(const ResourceRow& x) { return x.bqtty == 0 ? 0 : amount2(x.bprice / x.bqtty); }

// Clears what is derived and keeps what it derives from: the minor steps' plan periods, and the
// plan quantities, prices and amounts in perMinor. Clearing those as well would lose the plan, as
// nothing below could make it again.
void recalculateRows(ProjectRows& p) {
  p.header.plan = p.header.actual = {};
  p.header.bprice = p.header.price = 0;
  for (StepRow& s : p.majors) {
    s.plan = s.actual = {};
    s.bprice = s.price = 0;
  }
  for (StepRow& s : p.minors) {
    s.actual = {};
    s.bprice = s.price = 0;
  }
  for (auto* rows : {&p.total, &p.perMajor})
    for (ResourceRow& x : *rows) x.bqtty = x.buprice = x.bprice = x.qtty = x.price = 0;
  for (ResourceRow& x : p.perMinor) x.qtty = x.price = 0;

  for (const WorkRecord& w : p.work) {
    StepRow& step = p.minorOrAppend(w.process1, w.process2);
    // The date counts even when the record has no quantity or amount. The reference to the step
    // stays good below because only perMinor can grow there.
    widenByDate(step.actual, w.ymd);
    step.price = amount2(step.price + w.price);
    // A record with neither quantity nor amount has not reached any resource row yet.
    if (w.qtty == 0 && w.price == 0) continue;
    ResourceRow& x = p.resourceOrAppend(p.perMinor, w.process1, w.process2, w.utility);
    x.qtty = quantity3(x.qtty + w.qtty);
    x.price = amount2(x.price + w.price);
  }
  for (const MemoRecord& m : p.memos) widenByDate(p.minorOrAppend(m.process1, m.process2).actual, m.ymd);

  std::map<std::pair<std::string, std::string>, double> planOfMinor;
  for (const ResourceRow& x : p.perMinor) {
    double& sum = planOfMinor[{x.process1, x.process2}];
    sum = amount2(sum + x.bprice);
  }
  for (StepRow& s : p.minors) {
    auto it = planOfMinor.find({s.process1, s.process2});
    s.bprice = it == planOfMinor.end() ? 0 : it->second;
  }
  for (std::size_t i = 0; i < p.minors.size(); ++i) {
    const StepRow minor = p.minors[i];
    // A major step is made when a minor step names one that does not exist. Its plan period comes
    // from the minor steps alone, so a major step without any ends with none.
    StepRow& major = p.majorOrAppend(minor.process1);
    widenByPeriod(major.actual, minor.actual);
    widenByPeriod(major.plan, minor.plan);
    major.price = amount2(major.price + minor.price);
    major.bprice = amount2(major.bprice + minor.bprice);
  }
  for (const StepRow& major : p.majors) {
    widenByPeriod(p.header.actual, major.actual);
    widenByPeriod(p.header.plan, major.plan);
    p.header.price = amount2(p.header.price + major.price);
    p.header.bprice = amount2(p.header.bprice + major.bprice);
  }
  auto addAll = [](ResourceRow& to, const ResourceRow& from) {
    to.qtty = quantity3(to.qtty + from.qtty);
    to.price = amount2(to.price + from.price);
    to.bqtty = quantity3(to.bqtty + from.bqtty);
    to.bprice = amount2(to.bprice + from.bprice);
  };
  for (std::size_t k = 0; k < p.perMinor.size(); ++k) {
    ResourceRow& x = p.perMinor[k];
    // A row without a plan quantity keeps its stored unit price; major-step and project rows get 0
    // in that case.
    if (x.bqtty != 0) x.buprice = unitPrice(x);
    const ResourceRow from = x;
    addAll(p.resourceOrAppend(p.perMajor, from.process1, "", from.utility), from);
  }
  // Begins only after the loop above has finished, since rows of several minor steps meet in one
  // row here.
  for (std::size_t k = 0; k < p.perMajor.size(); ++k) {
    ResourceRow& x = p.perMajor[k];
    x.buprice = unitPrice(x);
    const ResourceRow from = x;
    addAll(p.resourceOrAppend(p.total, "", "", from.utility), from);
  }
  for (ResourceRow& x : p.total) x.buprice = unitPrice(x);
  // Steps made above have no number yet; empty text sorts first, so they go before the numbered
  // ones.
  p.renumber();
}

}  // namespace

// Each of these holds the project's header lock from before it reads the rows
// to after its last write, and writes as one change set.

bool newpjt(store::Workspace& ws, const std::filesystem::path& dir, store::RecNo header) {
  ProjectTables tables(ws, dir);
  ProjectWrite w(ProjectLock(tables.header.dbf(), header), "계획 만들기");
  ProjectRows p = ProjectRows::load(tables, header, ProjectRows::Scope::Plan);
  std::optional<std::string> name = templateFor(ws, dir, p.header);
  // Commits with nothing written, so that the set ends as landed, not undone.
  if (!name) return w.commit(), false;
  const Template tpl = readTemplate(ws, dir, *name);
  if (tpl.majors.empty()) return w.commit(), false;
  planSteps(p, tpl);
  planResources(p, tpl);
  p.save(tables);
  w.commit();
  return true;
}

void recalculate(store::Workspace& ws, const std::filesystem::path& dir, store::RecNo header) {
  ProjectTables tables(ws, dir);
  ProjectWrite w(ProjectLock(tables.header.dbf(), header), "다시계산");
  // Everything is needed: the actual values are cleared and then made from work and memos, so
  // loading less would save them as empty.
  ProjectRows p = ProjectRows::load(tables, header, ProjectRows::Scope::Everything);
  recalculateRows(p);
  p.save(tables);
  w.commit();
}

void rebuild(store::Workspace& ws, const std::filesystem::path& dir, store::RecNo header) {
  ProjectTables tables(ws, dir);
  // The outer lock and set span both calls, whose own takes of the lock are free, so no other
  // user's change of the structure falls between them. Without a template newpjt returns false and
  // the recalculation still runs.
  ProjectWrite w(ProjectLock(tables.header.dbf(), header), "새로작성");
  newpjt(ws, dir, header);
  recalculate(ws, dir, header);
  w.commit();
}

}  // namespace zentavo::core
