// A small working project for the daily work, plan and memo rules: project P
// of capacity 200 with major step A (minor steps a and b) and major step B
// (minor step c), and a second project Q whose rows must never move. Readers
// give a resource row's or a step's numbers as short texts.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "core/projects/project_fixture.h"
#include "core/projects/resource_rollup.h"

namespace zentavo::core {

class WorklogTest : public ProjectsTest {
 protected:
  void SetUp() override {
    ProjectsTest::SetUp();
    fill("wpjt", {{{"act", "1"}, {"pname", "P"}, {"ymd", "2026.04.01"}, {"capacity", "200"}},
                  {{"act", "1"}, {"pname", "Q"}, {"capacity", "200"}}});
    fill("wpjt11", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "A"}},
                    {{"pname", "P"}, {"order1", " 2"}, {"process1", "B"}},
                    {{"pname", "Q"}, {"order1", " 1"}, {"process1", "A"}}});
    fill("wpjt12", {{{"pname", "P"}, {"order1", " 1"}, {"process1", "A"}, {"order2", " 1"}, {"process2", "a"}},
                    {{"pname", "P"}, {"order1", " 1"}, {"process1", "A"}, {"order2", " 2"}, {"process2", "b"}},
                    {{"pname", "P"}, {"order1", " 2"}, {"process1", "B"}, {"order2", " 1"}, {"process2", "c"}},
                    {{"pname", "Q"}, {"order1", " 1"}, {"process1", "A"}, {"order2", " 1"}, {"process2", "a"}}});
  }

  KeyedTables& tables() {
    if (!m_tables) m_tables.emplace(ws, dir.path());
    return *m_tables;
  }
  // Replaces a table's rows (the rules' cursors are dropped with the others).
  void refill(const char* name, const std::vector<Row>& rows) {
    m_tables.reset();
    fill(name, rows);
  }

  static std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
  }

  // "bqtty buprice bprice / qtty price" of a resource row, or "none".
  std::string resource(RollupLevel level, const std::string& p1, const std::string& p2, const std::string& utility,
                       const std::string& pname = "P") {
    store::Cursor& c = tables().resources(level);
    const store::RecNo n = tables().findResource(level, {pname, p1, p2, utility});
    if (n == 0) return "none";
    c.go(n);
    return num(c.number("bqtty")) + " " + num(c.number("buprice")) + " " + num(c.number("bprice")) + " / " +
           num(c.number("qtty")) + " " + num(c.number("price"));
  }
  // "bprice / price" of a step or of the header.
  std::string amounts(store::Cursor& c, store::RecNo n) {
    if (n == 0) return "none";
    c.go(n);
    return num(c.number("bprice")) + " / " + num(c.number("price"));
  }
  std::string minorAmounts(const std::string& p1, const std::string& p2) {
    return amounts(tables().minors(), tables().findMinor("P", p1, p2));
  }
  std::string majorAmounts(const std::string& p1) { return amounts(tables().majors(), tables().findMajor("P", p1)); }
  std::string projectAmounts(const std::string& pname = "P") {
    return amounts(tables().header(), tables().findHeader(pname));
  }
  // "start~end" of a step's or the header's actual period.
  std::string actual(store::Cursor& c, store::RecNo n) {
    if (n == 0) return "none";
    c.go(n);
    return c.trimmed("ymd1") + "~" + c.trimmed("ymd2");
  }

  std::optional<KeyedTables> m_tables;
};

}  // namespace zentavo::core
