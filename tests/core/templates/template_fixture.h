// A program directory with the template tables, the catalogue and the working
// project table, a workspace over it and scripted message boxes: questions are
// answered from `answers` (OK when it runs out), and every box shown is kept.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/lookup/pick_target.h"
#include "core/program_dir.h"
#include "core/templates/template_library.h"

namespace zentavo::core {

using Row = std::vector<std::pair<std::string, std::string>>;

struct Shown {
  std::string text;
  std::string title;
  bool operator==(const Shown&) const = default;
};

class TemplatesTest : public testing::Test {
 protected:
  void SetUp() override {
    dir.makeTable("apjt", templateRows());
    for (const char* t : {"apjt11", "apjt12", "apjt21", "apjt22", "stpu", "wpjt", "aconfig"}) dir.makeTable(t);
    ws.use(schemaTable("aconfig").path(dir.path()), "aconfig").setOrder("aconfig");
  }

  virtual std::vector<Row> templateRows() { return {}; }

  Prompts prompts() {
    return {[this](const std::string& text, const std::string& title) {
              shown.push_back({text, title});
              if (answers.empty()) return true;
              bool ok = answers.front();
              answers.pop_front();
              return ok;
            },
            [this](const std::string& text, const std::string& title) { shown.push_back({text, title}); }};
  }

  std::filesystem::path table(const char* name) { return schemaTable(name).path(dir.path()); }
  // Live rows of a table as "field=value" lists of the named fields, in physical order.
  std::vector<std::string> live(const char* name, std::initializer_list<const char*> fields) {
    auto t = store::DbfTable::open(table(name), store::OpenMode::ReadOnly);
    std::vector<std::string> out;
    store::DbfTable::Scanner scan(*t);
    store::RecordView row;
    while (scan.next(row)) {
      if (store::DbfTable::deleted(row)) continue;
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

  test::ProgramDir dir;
  store::Workspace ws;
  std::vector<Shown> shown;
  std::deque<bool> answers;
};

// The working project window as the template window sees it.
class FakeProjectWindow : public ProjectWindowLink {
 public:
  FakeProjectWindow(store::Workspace& ws, const std::filesystem::path& programDir, std::string date)
      : m_projects(ws.use(schemaTable("wpjt").path(programDir), "wpjt")), m_date(std::move(date)) {
    m_projects.setOrder("pname");
  }
  store::Cursor& projects() override { return m_projects; }
  std::string workDate() override { return m_date; }
  void newpjt() override { newpjtCalls.push_back(m_projects.trimmed("pname")); }
  void focusProjectList() override { ++focused; }

  std::vector<std::string> newpjtCalls;
  int focused = 0;

 private:
  store::Cursor& m_projects;
  std::string m_date;
};

}  // namespace zentavo::core
