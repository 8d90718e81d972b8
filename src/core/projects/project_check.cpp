/*
 * Loads the project tables into one in-memory structure per project name, then compares stored
 * figures with sums taken from the level below. Each table gets its own pass through a Reader, and
 * the checks start only after all passes are done, so the order of reading does not affect them.
 * Checker then takes the projects one by one, looking at steps, resources and amounts in turn, and
 * appends its findings to a single vector. Sums passed upward are built from stored rows, not from
 * corrected values, so a fault marks the place where two levels disagree.
 */
#include "core/projects/project_check.h"

#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "core/schema/schema.h"
#include "core/shell/blank_trim.h"
#include "store/dbf_table.h"
#include "store/number_text.h"

namespace zentavo::core {

namespace {

// The numbers a row holds (steps use bprice and price only).
struct Numbers {
  // The zero defaults let Numbers{} stand for the sum of a key that has no rows.
  double bqtty = 0, bprice = 0, qtty = 0, price = 0;
  void add(const Numbers& n) {
    bqtty += n.bqtty;
    bprice += n.bprice;
    qtty += n.qtty;
    price += n.price;
  }
};

using MinorKey = std::pair<std::string, std::string>;                     // process1, process2
using ResKey3 = std::tuple<std::string, std::string, std::string>;        // process1, process2, utility
using ResKey2 = std::pair<std::string, std::string>;                      // process1, utility

// Rows are kept in vectors because a second row under one key is itself a fault to report. Map
// entries are created only together with a push_back, so no vector in the maps is empty and the
// checks may call front() untested; `headers` alone can be empty.
struct Project {
  std::vector<Numbers> headers;
  std::map<std::string, std::vector<Numbers>> majors;
  std::map<MinorKey, std::vector<Numbers>> minors;
  std::map<ResKey3, std::vector<Numbers>> perMinor;
  std::map<ResKey2, std::vector<Numbers>> perMajor;
  std::map<std::string, std::vector<Numbers>> total;
  std::map<ResKey3, Numbers> work;  // qtty and price summed over the records
  std::set<MinorKey> memoSteps;
};

// The field methods read the row visited last, so they are meaningful only inside the callback
// given to each().
class Reader {
 public:
  Reader(const std::filesystem::path& dir, const char* name)
      : m_table(store::DbfTable::open(schemaTable(name).path(dir), store::OpenMode::ReadOnly)) {}

  // Visits the live rows.
  template <typename Visit>
  void each(Visit visit) {
    store::DbfTable::Scanner scan(*m_table);
    store::RecordView row;
    while (scan.next(row)) {
      if (store::DbfTable::deleted(row)) continue;
      m_row = row;
      visit();
    }
  }
  // Trimming removes the padding of fixed-width fields, so names from different tables match as
  // map keys.
  std::string text(const char* field) const {
    return trimBlanks(m_table->text(m_row, m_table->requireField(field)));
  }
  double number(const char* field) const { return m_table->number(m_row, m_table->requireField(field)); }
  // `resource` is set for wpjt22, wpjt21 and wpjt2; for the other tables both quantities stay 0
  // and their fields are not asked for.
  Numbers numbers(bool resource) const {
    Numbers n;
    n.bprice = number("bprice");
    n.price = number("price");
    if (resource) {
      n.bqtty = number("bqtty");
      n.qtty = number("qtty");
    }
    return n;
  }

 private:
  std::unique_ptr<store::DbfTable> m_table;
  store::RecordView m_row;
};

std::string shown(double v, int decimals) { return store::roundedDecimal(v, decimals); }

class Checker {
 public:
  explicit Checker(std::vector<ProjectFault>& out) : m_out(out) {}

  void project(const std::string& pname, const Project& p) {
    // Must be set before any check runs, because fault() puts this name into every finding.
    m_pname = pname;
    // A row in any table creates the project's entry, so the header can be absent here. The
    // remaining checks run all the same.
    if (p.headers.empty()) {
      fault("wpjt: no header, yet rows of other tables carry the name");
    } else if (p.headers.size() > 1) {
      fault("wpjt: " + std::to_string(p.headers.size()) + " headers");
    }
    checkSteps(p);
    checkResources(p);
    checkAmounts(p);
  }

 private:
  void fault(std::string text) { m_out.push_back({m_pname, "project \"" + m_pname + "\": " + std::move(text)}); }

  // Compares one stored value with the sum it should be.
  void same(const std::string& where, const char* field, double stored, double sum, int decimals) {
    const double unit = decimals == 3 ? 0.001 : 0.01;
    // Both sides are rounded before comparing, and the half-unit margin absorbs binary
    // floating-point error. With 2 decimals, 10.00 against 10.004 gives equal values and passes;
    // against 10.006 it becomes 10.00 and 10.01, a difference above 0.005, and is reported.
    if (std::fabs(store::roundHalfAway(stored, decimals) - store::roundHalfAway(sum, decimals)) < unit / 2) return;
    fault(where + ": " + field + " is " + shown(stored, decimals) + ", the sum is " + shown(sum, decimals));
  }

  static std::string minorName(const MinorKey& k) { return k.first + "." + k.second; }

  // `name` is a plain function pointer, so callers pass lambdas without captures and spell out
  // Key; the compiler cannot deduce it through the conversion from a lambda.
  template <typename Key>
  void oneRow(const std::map<Key, std::vector<Numbers>>& rows, const char* table,
              std::string (*name)(const Key&)) {
    for (const auto& [key, list] : rows)
      if (list.size() > 1) fault(std::string(table) + " " + name(key) + ": " + std::to_string(list.size()) + " rows");
  }

  void checkSteps(const Project& p) {
    oneRow<std::string>(p.majors, "wpjt11", [](const std::string& k) { return "\"" + k + "\""; });
    oneRow<MinorKey>(p.minors, "wpjt12", [](const MinorKey& k) { return "\"" + minorName(k) + "\""; });
    auto needMajor = [&](const char* table, const std::string& p1, const std::string& what) {
      if (!p.majors.count(p1)) fault(std::string(table) + " " + what + ": names major step \"" + p1 + "\", which is not there");
    };
    // A missing major step is reported in place of the minor one, so each key checked yields at
    // most one fault here.
    auto needMinor = [&](const char* table, const MinorKey& k, const std::string& what) {
      if (!p.majors.count(k.first))
        fault(std::string(table) + " " + what + ": names major step \"" + k.first + "\", which is not there");
      else if (!p.minors.count(k))
        fault(std::string(table) + " " + what + ": names minor step \"" + minorName(k) + "\", which is not there");
    };
    for (const auto& [k, rows] : p.minors) needMajor("wpjt12", k.first, "\"" + minorName(k) + "\"");
    for (const auto& [k, rows] : p.perMinor)
      needMinor("wpjt22", {std::get<0>(k), std::get<1>(k)}, "\"" + std::get<2>(k) + "\"");
    for (const auto& [k, rows] : p.perMajor) needMajor("wpjt21", k.first, "\"" + k.second + "\"");
    for (const auto& [k, sum] : p.work)
      needMinor("wdpjt", {std::get<0>(k), std::get<1>(k)}, "\"" + std::get<2>(k) + "\"");
    // A memo with both step names blank refers to no step, so there is nothing to look up.
    for (const MinorKey& k : p.memoSteps)
      if (!k.first.empty() || !k.second.empty()) needMinor("mpjt", k, "memo");
  }

  void checkResources(const Project& p) {
    // Minor level against the records.
    std::set<ResKey3> keys;
    // Keys from both sides are merged, so a row without records and records without a row are both
    // visited.
    for (const auto& [k, rows] : p.perMinor) keys.insert(k);
    for (const auto& [k, sum] : p.work) keys.insert(k);
    std::map<ResKey2, Numbers> majorSums;
    for (const ResKey3& k : keys) {
      const auto [p1, p2, u] = k;
      const std::string where = "wpjt22 \"" + u + "\" of \"" + p1 + "." + p2 + "\"";
      const auto w = p.work.find(k);
      const Numbers sum = w == p.work.end() ? Numbers{} : w->second;
      const auto r = p.perMinor.find(k);
      if (r == p.perMinor.end()) {
        // Records that add up to zero need no resource row, so only a nonzero sum is a fault.
        if (sum.qtty != 0 || sum.price != 0) fault(where + ": no row, yet its records hold " + shown(sum.qtty, 3) + " / " + shown(sum.price, 2));
        // Records without a row add nothing to the major level, whose expected sums come from
        // stored rows alone.
        continue;
      }
      if (r->second.size() > 1) fault(where + ": " + std::to_string(r->second.size()) + " rows");
      // With duplicates only the first row is compared, yet all of them count upward: prices 100
      // and 50 under one key check 100 against the records and pass 150 to the major step.
      const Numbers& row = r->second.front();
      // The plan figures are not compared at this level, because daily work records contribute
      // only quantity and price.
      same(where, "qtty", row.qtty, sum.qtty, 3);
      same(where, "price", row.price, sum.price, 2);
      for (const Numbers& n : r->second) majorSums[{p1, u}].add(n);
    }
    // Major level against the minor rows, project level against the major rows.
    std::map<std::string, Numbers> totalSums;
    std::set<ResKey2> majorKeys;
    for (const auto& [k, rows] : p.perMajor) majorKeys.insert(k);
    for (const auto& [k, sum] : majorSums) majorKeys.insert(k);
    // Same pattern one level up: a key found on one side only is still visited, and a missing sum
    // counts as zeros.
    for (const ResKey2& k : majorKeys) {
      const std::string where = "wpjt21 \"" + k.second + "\" of \"" + k.first + "\"";
      const auto s = majorSums.find(k);
      const Numbers sum = s == majorSums.end() ? Numbers{} : s->second;
      const auto r = p.perMajor.find(k);
      if (r == p.perMajor.end()) {
        if (sum.bqtty != 0 || sum.bprice != 0 || sum.qtty != 0 || sum.price != 0)
          fault(where + ": no row, yet its minor steps' rows hold values");
        continue;
      }
      if (r->second.size() > 1) fault(where + ": " + std::to_string(r->second.size()) + " rows");
      compareAll(where, r->second.front(), sum);
      // Dropping the major step from the key regroups by resource: quantity 3 under step A and 4
      // under step B give 7 for the project row.
      for (const Numbers& n : r->second) totalSums[k.second].add(n);
    }
    std::set<std::string> totalKeys;
    for (const auto& [k, rows] : p.total) totalKeys.insert(k);
    for (const auto& [k, sum] : totalSums) totalKeys.insert(k);
    for (const std::string& u : totalKeys) {
      const std::string where = "wpjt2 \"" + u + "\"";
      const auto s = totalSums.find(u);
      const Numbers sum = s == totalSums.end() ? Numbers{} : s->second;
      const auto r = p.total.find(u);
      if (r == p.total.end()) {
        if (sum.bqtty != 0 || sum.bprice != 0 || sum.qtty != 0 || sum.price != 0)
          fault(where + ": no row, yet its major steps' rows hold values");
        continue;
      }
      if (r->second.size() > 1) fault(where + ": " + std::to_string(r->second.size()) + " rows");
      compareAll(where, r->second.front(), sum);
    }
  }

  // Quantities are compared to three decimals, amounts to two.
  void compareAll(const std::string& where, const Numbers& row, const Numbers& sum) {
    same(where, "bqtty", row.bqtty, sum.bqtty, 3);
    same(where, "bprice", row.bprice, sum.bprice, 2);
    same(where, "qtty", row.qtty, sum.qtty, 3);
    same(where, "price", row.price, sum.price, 2);
  }

  void checkAmounts(const Project& p) {
    // Minor steps: actual from the records, plan from the resource rows.
    std::map<MinorKey, Numbers> minorSums;
    // The two amounts have different sources, so a step may get an entry from just one of them;
    // the other amount then stays 0.
    for (const auto& [k, sum] : p.work) minorSums[{std::get<0>(k), std::get<1>(k)}].price += sum.price;
    for (const auto& [k, rows] : p.perMinor)
      for (const Numbers& n : rows) minorSums[{std::get<0>(k), std::get<1>(k)}].bprice += n.bprice;
    std::map<std::string, Numbers> majorSums;
    // Only steps that have a row are compared. Sums whose step is missing are left out here, as
    // checkSteps has already reported them.
    for (const auto& [k, rows] : p.minors) {
      const Numbers sum = minorSums.count(k) ? minorSums.at(k) : Numbers{};
      const std::string where = "wpjt12 \"" + minorName(k) + "\"";
      same(where, "price", rows.front().price, sum.price, 2);
      same(where, "bprice", rows.front().bprice, sum.bprice, 2);
      // The stored amounts go upward, not the recomputed ones: if a minor step holds 90 while its
      // records sum to 100, the fault is raised above and the major step is still expected to
      // include 90.
      for (const Numbers& n : rows) majorSums[k.first].add(n);
    }
    Numbers projectSum;
    for (const auto& [k, rows] : p.majors) {
      const Numbers sum = majorSums.count(k) ? majorSums.at(k) : Numbers{};
      const std::string where = "wpjt11 \"" + k + "\"";
      same(where, "price", rows.front().price, sum.price, 2);
      same(where, "bprice", rows.front().bprice, sum.bprice, 2);
      for (const Numbers& n : rows) projectSum.add(n);
    }
    // With no header or several there is no single row to compare, and project() has already
    // reported that.
    if (p.headers.size() == 1) {
      same("wpjt", "price", p.headers.front().price, projectSum.price, 2);
      same("wpjt", "bprice", p.headers.front().bprice, projectSum.bprice, 2);
    }
  }

  std::vector<ProjectFault>& m_out;
  std::string m_pname;
};

}  // namespace

std::vector<ProjectFault> checkProjects(const std::filesystem::path& dir) {
  // The ordered map makes the faults come out sorted by project name.
  std::map<std::string, Project> projects;
  {
    // The braces around each Reader end its life, and with it the table object it owns, before the
    // next table is opened.
    Reader r(dir, "wpjt");
    r.each([&] { projects[r.text("pname")].headers.push_back(r.numbers(false)); });
  }
  {
    Reader r(dir, "wpjt11");
    r.each([&] { projects[r.text("pname")].majors[r.text("process1")].push_back(r.numbers(false)); });
  }
  {
    Reader r(dir, "wpjt12");
    r.each([&] {
      projects[r.text("pname")].minors[{r.text("process1"), r.text("process2")}].push_back(r.numbers(false));
    });
  }
  {
    Reader r(dir, "wpjt22");
    r.each([&] {
      projects[r.text("pname")].perMinor[{r.text("process1"), r.text("process2"), r.text("utility")}].push_back(
          r.numbers(true));
    });
  }
  {
    Reader r(dir, "wpjt21");
    r.each([&] {
      projects[r.text("pname")].perMajor[{r.text("process1"), r.text("utility")}].push_back(r.numbers(true));
    });
  }
  {
    Reader r(dir, "wpjt2");
    r.each([&] { projects[r.text("pname")].total[r.text("utility")].push_back(r.numbers(true)); });
  }
  {
    Reader r(dir, "wdpjt");
    r.each([&] {
      // The first record of a key creates a zeroed entry and later ones add to it, so 1.5 and 2.25
      // make 3.75. Rounding is left to the comparison.
      Numbers& sum = projects[r.text("pname")].work[{r.text("process1"), r.text("process2"), r.text("utility")}];
      sum.qtty += r.number("qtty");
      sum.price += r.number("price");
    });
  }
  {
    Reader r(dir, "mpjt");
    // A set is enough here: several memos on one step lead to a single lookup and at most one
    // fault.
    r.each([&] { projects[r.text("pname")].memoSteps.insert({r.text("process1"), r.text("process2")}); });
  }

  std::vector<ProjectFault> faults;
  Checker check(faults);
  for (const auto& [pname, p] : projects) check.project(pname, p);
  return faults;
}

}  // namespace zentavo::core
