// A program directory with the contact tables as the data set-up leaves them
// (the ten groups, the seven first cards and the sample supplier's telephone,
// e-mail and web rows), an empty `aconfig`, and a scripted question callback.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/contacts/contact_tables.h"
#include "core/contacts/customer_card.h"
#include "core/data/first_rows.h"
#include "core/program_dir.h"

namespace zentavo::core {

using Row = std::vector<std::pair<std::string, std::string>>;

class ContactsTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* t : {"customer", "cscode4", "cttel", "ctmail", "ctweb", "aconfig", "memorial"}) dir.makeTable(t);
    fill("cscode4", [](store::DbfTable& t) { writeCustomerGroups(t, false); });
    fill("customer", [](store::DbfTable& t) { writeFirstCustomers(t, false); });
    fill("cttel", [](store::DbfTable& t) { writeSupplierTelephones(t); });
    fill("ctmail", [](store::DbfTable& t) { writeSupplierMail(t); });
    fill("ctweb", [](store::DbfTable& t) { writeSupplierWeb(t); });
    dir.session.cuser = "tester";
  }

  // Appends rows through a writer of the first rows, keeping the tags right.
  void fill(const char* table, const std::function<void(store::DbfTable&)>& write) {
    auto t = store::Table::open(schemaTable(table).path(dir.path()), store::OpenMode::Exclusive);
    write(t->dbf());
    t->reindex();
  }

  void addCards(const std::vector<Row>& rows) {
    auto t = store::Table::open(schemaTable("customer").path(dir.path()), store::OpenMode::Exclusive);
    for (const Row& row : rows) {
      store::Record r = t->dbf().blank();
      for (const auto& [f, v] : row) t->dbf().setValueText(r, t->dbf().requireField(f), v);
      t->dbf().append(r);
    }
    t->reindex();
  }

  Question scripted() {
    return [this](const std::string& text, const std::string& title) {
      asked.push_back(text);
      titles.push_back(title);
      bool ok = answers.empty() ? false : answers.front();
      if (!answers.empty()) answers.pop_front();
      return ok;
    };
  }

  // The trimmed values of a field over the list's visible rows, in its order.
  std::vector<std::string> listed(const char* alias, const char* field) {
    store::Cursor& c = ws.cursor(alias);
    store::RecNo at = c.recno();
    std::vector<std::string> out;
    for (c.goTop(); !c.eof(); c.skip()) out.push_back(c.trimmed(field));
    if (at) c.go(at);
    return out;
  }

  test::ProgramDir dir;
  store::Workspace ws;
  std::deque<bool> answers;
  std::vector<std::string> asked;
  std::vector<std::string> titles;
};

}  // namespace zentavo::core
