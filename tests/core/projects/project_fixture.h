// A program directory with the template and working project tables, a
// workspace over it, scripted message boxes, and readers of the rows a project
// holds.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/lookup/pick_target.h"
#include "core/program_dir.h"
#include "store/cursor.h"

namespace zentavo::core {

using Row = std::vector<std::pair<std::string, std::string>>;

class ProjectsTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* t : {"apjt", "apjt11", "apjt12", "apjt21", "apjt22", "wpjt", "wpjt11", "wpjt12", "wpjt2",
                          "wpjt21", "wpjt22", "wdpjt", "mpjt", "stpu", "aconfig"})
      dir.makeTable(t);
  }

  std::filesystem::path table(const char* name) { return schemaTable(name).path(dir.path()); }
  // Replaces a table's rows; the workspace's cursors are closed first.
  void fill(const char* name, const std::vector<Row>& rows) {
    ws.closeAll();
    dir.makeTable(name, rows);
  }

  Prompts prompts() {
    return {[this](const std::string& text, const std::string&) {
              shown.push_back(text);
              if (answers.empty()) return true;
              bool ok = answers.front();
              answers.pop_front();
              return ok;
            },
            [this](const std::string& text, const std::string&) { shown.push_back(text); }};
  }

  // Live rows of a table as "field|field..." of the named fields, in physical order,
  // optionally only those of one project.
  std::vector<std::string> live(const char* name, std::initializer_list<const char*> fields,
                                const std::string& pname = {}) {
    auto t = store::DbfTable::open(table(name), store::OpenMode::ReadOnly);
    std::vector<std::string> out;
    store::DbfTable::Scanner scan(*t);
    store::RecordView row;
    while (scan.next(row)) {
      if (store::DbfTable::deleted(row)) continue;
      if (!pname.empty() && t->text(row, t->requireField("pname")).rfind(pname, 0) != 0) continue;
      std::string line;
      bool first = true;
      for (const char* f : fields) {
        if (!first) line += "|";
        first = false;
        line += t->valueText(row, t->requireField(f));
      }
      out.push_back(line);
    }
    return out;
  }

  // Every row of every project table, deleted marks included.
  std::vector<std::string> everything() {
    std::vector<std::string> all;
    for (const char* t : {"wpjt", "wpjt11", "wpjt12", "wpjt2", "wpjt21", "wpjt22", "wdpjt", "mpjt"}) {
      all.push_back(std::string("== ") + t);
      for (std::string& line : dir.rowsOf(table(t))) all.push_back(std::move(line));
    }
    return all;
  }

  test::ProgramDir dir;
  store::Workspace ws;
  std::vector<std::string> shown;
  std::deque<bool> answers;
};

}  // namespace zentavo::core
