// Power cuts at every crash point of an append, a rewrite, a change set over two
// tables (and one with a batch undone in it), a pack and a reindex: after the
// power cut each file holds only what was synced, and reopening the tables as
// the program does must give a sound table and index holding the state before
// the operation or the state after.
#include <gtest/gtest.h>

#include "store/change_set.h"
#include "store/crash/crash_support.h"
#include "store/error.h"
#include "store/power_loss_file_system.h"
#include "store/table.h"
#include "store/test_dir.h"

namespace zentavo::test {
namespace {

using store::OpenMode;
using store::Table;

std::string memoOf(int seq) { return std::string(static_cast<std::size_t>(seq % 5) * 70, 'm') + std::to_string(seq); }

void makeTable(const std::filesystem::path& path) {
  store::DbfTable::create(path, store::parseFieldList("name C(20), qty N(12,0), note M"))->close();
  auto t = Table::open(path, OpenMode::Exclusive);
  t->createTag({"name", "name", "", false, false});
  t->createTag({"qty", "str(qty,12)", "", false, false});
  for (int seq = 1; seq <= 12; ++seq) {
    store::Record r = t->dbf().blank();
    t->dbf().setText(r, 0, "row " + std::to_string(seq));
    t->dbf().setNumber(r, 1, seq);
    t->dbf().setText(r, 2, memoOf(seq));
    if (seq % 3 == 0) store::DbfTable::setDeleted(r, true);
    t->dbf().append(r);
  }
}

void fillNew(store::DbfTable& t, store::Record& r, int seq) {
  t.setText(r, 0, "new " + std::to_string(seq));
  t.setNumber(r, 1, 1000 + seq);
  t.setText(r, 2, memoOf(seq) + " new");
}

struct Fixture {
  TestDir dir;
  std::filesystem::path t = dir / "t.dbf", u = dir / "u.dbf";
  std::vector<std::string> before, after;

  void setup() {
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(e.path());
    makeTable(t);
    makeTable(u);
  }
  std::vector<std::string> contents() {
    auto a = tableContents(t), b = tableContents(u);
    a.push_back("--");
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  // Reopened for writing (which mends and rolls back), both tables check clean
  // and hold the state before or the state after.
  std::vector<std::string> verify() {
    std::vector<std::string> problems;
    try {
      for (const auto& path : {t, u}) {
        auto table = Table::open(path, OpenMode::Shared);
        for (const std::string& p : table->check()) problems.push_back(path.filename().string() + ": " + p);
      }
      auto now = contents();
      if (now != before && now != after) {
        std::string diff;
        for (std::size_t i = 0; i < now.size() && diff.size() < 600; ++i)
          if (i >= after.size() || now[i] != after[i]) diff += "\n  now: " + now[i] + (i < after.size() ? "\n  after: " + after[i] : "");
        problems.push_back("the tables hold neither the state before nor the one after" + diff);
      }
    } catch (const store::Error& e) {
      problems.push_back(e.what());
    }
    return problems;
  }
};

void runAll(const std::string& what, const std::function<void(Fixture&)>& scenario) {
  Fixture f;
  store::setChangeSetRecoveryHandler({});
  f.setup();
  f.before = f.contents();
  scenario(f);
  f.after = f.contents();
  ASSERT_NE(f.before, f.after) << what << ": the operation changed nothing";
  CrashPointResult r = everyCrashPoint([&] { f.setup(); }, [&] { scenario(f); }, [&] { return f.verify(); });
  std::printf("power loss, %s: %ld crash points, %ld failures\n", what.c_str(), r.points, r.failures);
  ::testing::Test::RecordProperty(what + "_points", static_cast<int>(r.points));
  ::testing::Test::RecordProperty(what + "_failures", static_cast<int>(r.failures));
  EXPECT_GT(r.points, 3) << what;
  EXPECT_EQ(r.failures, 0) << what;
  for (const std::string& p : r.problems) ADD_FAILURE() << what << ": " << p;
  store::setChangeSetRecoveryHandler(nullptr);
}

TEST(PowerLoss, EveryCrashPointOfASharedAppend) {
  runAll("append", [](Fixture& f) {
    auto table = Table::open(f.t, OpenMode::Shared);
    store::Record r = table->dbf().blank();
    fillNew(table->dbf(), r, 1);
    table->dbf().append(r);
    table->dbf().syncAll();  // as a change set's commit does
  });
}

TEST(PowerLoss, EveryCrashPointOfARewrite) {
  runAll("rewrite", [](Fixture& f) {
    auto table = Table::open(f.t, OpenMode::Shared);
    table->dbf().update(5, [](store::DbfTable& t, store::Record& r) { fillNew(t, r, 5); });
    table->dbf().syncAll();
  });
}

TEST(PowerLoss, EveryCrashPointOfAChangeSetOverTwoTables) {
  runAll("change_set", [](Fixture& f) {
    auto t = Table::open(f.t, OpenMode::Shared);
    auto u = Table::open(f.u, OpenMode::Shared);
    store::ChangeSet set("two tables");
    t->dbf().update(2, [](store::DbfTable& d, store::Record& r) { fillNew(d, r, 2); });
    store::Record r = u->dbf().blank();
    fillNew(u->dbf(), r, 3);
    u->dbf().append(r);
    u->dbf().addToNumber(4, 1, 10);
    t->dbf().addToNumber(7, 1, -7);
    set.commit();
  });
}

TEST(PowerLoss, EveryCrashPointOfAChangeSetWithABatchUndoneInIt) {
  // The rows of the undone batch stop being the set's, and the set appends at
  // their numbers again: before or after, never the batch's rows.
  runAll("change_set_undone_batch", [](Fixture& f) {
    auto t = Table::open(f.t, OpenMode::Shared);
    auto u = Table::open(f.u, OpenMode::Shared);
    store::ChangeSet set("undone batch");
    t->dbf().update(2, [](store::DbfTable& d, store::Record& r) { fillNew(d, r, 2); });
    {
      store::DbfTable::Batch batch(u->dbf());
      for (int seq = 30; seq < 32; ++seq) {
        store::Record r = u->dbf().blank();
        fillNew(u->dbf(), r, seq);
        u->dbf().append(r);
      }
      u->dbf().syncAll();  // the batch's rows on the disk, to be cut off again
    }  // undone
    store::Record r = u->dbf().blank();
    fillNew(u->dbf(), r, 3);
    u->dbf().append(r);
    set.commit();
  });
}

TEST(PowerLoss, EveryCrashPointOfAChangeSetOverExclusiveTables) {
  runAll("exclusive_change_set", [](Fixture& f) {
    auto t = Table::open(f.t, OpenMode::Exclusive);
    auto u = Table::open(f.u, OpenMode::Exclusive);
    store::ChangeSet set("set-up import");
    for (int i = 0; i < 3; ++i) {
      store::Record r = u->dbf().blank();
      fillNew(u->dbf(), r, 20 + i);
      u->dbf().append(r);
    }
    t->dbf().update(2, [](store::DbfTable& d, store::Record& r) { fillNew(d, r, 2); });
    set.commit();
  });
}

TEST(PowerLoss, EveryCrashPointOfAPack) {
  runAll("pack", [](Fixture& f) {
    auto t = Table::open(f.t, OpenMode::Exclusive);
    t->dbf().pack();
    t->dbf().flush();
  });
}

TEST(PowerLoss, EveryCrashPointOfAReindex) {
  runAll("reindex", [](Fixture& f) {
    auto t = Table::open(f.t, OpenMode::Exclusive);
    t->rebuildIndex({{"name", "name", "", false, false}, {"qty", "str(qty,10)", "", false, false}});
  });
}

}  // namespace
}  // namespace zentavo::test
