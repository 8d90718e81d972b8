// The data set-up on a temporary program directory: first install, idempotent
// runs, imports, packing rules, refusal and recovery of damaged indexes.
#include "core/data/setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/program_dir.h"
#include "core/shell/config_tables.h"
#include "store/error.h"

namespace zentavo::core {
namespace {

namespace fs = std::filesystem;

// Drives the set-up through a throwaway program directory and judges it by what is left on disk.
// The fixture's run() makes one complete pass in a given mode with a fresh workspace, so what
// carries over between passes is the files and dir.session. Tests plant rows or files before or
// between passes, then compare table contents, index checks and the session. Planting is done in
// inner scopes or explicitly closed, because a table still open elsewhere can make the next pass
// refuse to run. The recorder collects progress calls over all passes of one test and is not reset
// between them.
class RecordingProgress : public SetupProgress {
 public:
  void setBar(int width) override { bars.push_back(width); }
  void setText(const std::string& t) override { texts.push_back(t); }
  void setTitle(const std::string& t) override { titles.push_back(t); }
  // Adds up the requested time without sleeping, which keeps the tests quick and lets the total be
  // compared.
  void pause(int ms) override { paused += ms; }
  std::vector<int> bars;
  std::vector<std::string> texts, titles;
  int paused = 0;
};

class Setup : public testing::Test {
 protected:
  // The four steps run in this order on one DataSetup. When one of them throws, as a refusal does,
  // close() is skipped and the destructors clean up, the set-up before the workspace it refers to.
  // The tests pass 1 for a first install, 0 for later runs and 2 for the configuration import.
  void run(int mode) {
    store::Workspace ws;
    DataSetup setup(dir.session, ws, mode, progress);
    setup.open();
    setup.initialise();
    setup.work();
    setup.close();
  }
  fs::path table(const char* name) { return schemaTable(name).path(dir.path()); }
  // Takes a snapshot of the shared tables for comparing two states. Tables that belong to one user
  // or do not exist are left out. Rows follow schema order and then table order, so a moved row
  // shows up as a difference just like a changed one.
  std::vector<std::string> everyTable() {
    std::vector<std::string> all;
    for (const TableDef& def : schemaTables()) {
      if (def.perUser || !fs::exists(def.path(dir.path()))) continue;
      // A row's text starts with its delete mark, so the prefixed form reads like "apjt*|..." for
      // a deleted row of apjt.
      for (auto& row : dir.rowsOf(def.path(dir.path()))) all.push_back(def.name + row);
    }
    return all;
  }

  test::ProgramDir dir;
  RecordingProgress progress;
};

TEST_F(Setup, FirstInstallCreatesEveryTableWithItsFirstRowsAndTags) {
  run(1);
  for (const char* d : {"diary", "basedata", "project", "tbackup/diary", "tbackup/basedata", "tbackup/project"})
    EXPECT_TRUE(fs::is_directory(dir / d)) << d;
  for (const TableDef& def : schemaTables()) {
    // Searching backwards from position 0 makes rfind a test for names that begin with "bpjt".
    // Those tables and the per-user ones are not required to exist after a first install.
    if (def.perUser || def.name.rfind("bpjt", 0) == 0) continue;
    fs::path p = def.path(dir.path());
    ASSERT_TRUE(fs::exists(p)) << def.name;
    auto t = store::Table::open(p, store::OpenMode::ReadOnly);
    // The tag count catches an index that was created incomplete. The empty list from check() on
    // the next line means that it reported no problem in table or index.
    EXPECT_EQ(t->tags().size(), def.tags.size()) << def.name;
    EXPECT_EQ(t->check(), std::vector<std::string>{}) << def.name;
  }
  EXPECT_EQ(dir.rowsOf(table("customer")).size(), 7u);
  EXPECT_EQ(dir.rowsOf(table("cscode4")).size(), 10u);
  EXPECT_EQ(dir.rowsOf(table("cttel")).size(), 4u);
  EXPECT_EQ(dir.rowsOf(table("ctmail")).size(), 2u);
  EXPECT_EQ(dir.rowsOf(table("ctweb")).size(), 2u);
  EXPECT_EQ(dir.session.clanguage, "local");
  EXPECT_NE(dir.rowsOf(table("cscode4"))[0].find("상품거래처"), std::string::npos);  // the language in force
  EXPECT_TRUE(fs::exists(dir.session.runMarker()));
  // The sum of the pauses over this single pass.
  EXPECT_EQ(progress.paused, 1000);
  // The last width recorded must be 297, nine tenths of 330 in integer arithmetic.
  EXPECT_EQ(progress.bars.back(), 330 * 9 / 10);
}

// The rows planted here separate the packing rules: deleted rows of apjt and mdiary must survive,
// while a deleted row of stpu and a customer without a code must go.
TEST_F(Setup, ASecondRunChangesNoDataAndKeepsDeletedTemplatesAndDiary) {
  run(1);
  {
    store::Workspace ws;
    ws.setDeletedHidden(false);
    // Appends one row and sets its delete mark in the same callback as its fields. The table is
    // opened under its own name as alias.
    auto fill = [&](const char* name, std::vector<std::pair<const char*, const char*>> values, bool deleted) {
      store::Cursor& c = ws.use(table(name), name);
      c.appendBlank([&](store::DbfTable& t, store::Record& r) {
        for (auto& [f, v] : values) t.setText(r, t.requireField(f), v);
        store::DbfTable::setDeleted(r, deleted);
      });
    };
    fill("apjt", {{"pname", "지워진틀"}}, true);
    fill("mdiary", {{"ymd", "2024.01.01"}, {"item", "지운일"}}, true);
    fill("stpu", {{"item", "지운단가"}}, true);
    fill("customer", {{"ctname1", "미등록"}}, false);
  }
  run(0);
  // The snapshot is taken after the first run, because that run is allowed to clean up the planted
  // rows. The run after it has nothing left to do and must reproduce the snapshot exactly.
  auto first = everyTable();
  auto has = [&](const std::string& text) {
    return std::any_of(first.begin(), first.end(), [&](const std::string& r) { return r.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("apjt*|지워진틀"));
  // Tests for a deleted row in mdiary by its mark alone, whatever its fields hold.
  EXPECT_TRUE(has("mdiary*|"));
  EXPECT_FALSE(has("지운단가"));
  EXPECT_FALSE(has("미등록"));  // a card without a code is removed
  run(0);
  EXPECT_EQ(everyTable(), first);
}

TEST_F(Setup, DeliveredCalendarIsMovedInFirstAndLaterOnlyAddsMissingDays) {
  // Writes a delivery file with the field layout of the calendar table. The table object dies with
  // the lambda, so the file is closed before the set-up looks for it.
  auto delivered = [&](std::vector<std::pair<const char*, const char*>> days) {
    fs::path p = dir / "calendara.dbf";
    store::DbfTable::create(p, schemaTable("calendar").fields)->close();
    auto t = store::DbfTable::open(p, store::OpenMode::Exclusive);
    for (auto& [ymd, lymd] : days) {
      store::Record r = t->blank();
      t->setText(r, t->requireField("ymd"), ymd);
      t->setText(r, t->requireField("lymd"), lymd);
      t->append(r);
    }
  };
  delivered({{"2024.01.01", "2023.11.20"}, {"2024.01.02", "2023.11.21"}});
  run(1);
  EXPECT_FALSE(fs::exists(dir / "calendara.dbf"));
  EXPECT_EQ(dir.rowsOf(table("calendar")).size(), 2u);
  {
    // The scope closes the calendar again before the next run, which would refuse to work while
    // another workspace holds it.
    store::Workspace ws;
    store::Cursor& c = ws.use(table("calendar"), "calendar");
    c.go(1);
    c.setText("lymd", "hand");  // a hand correction
  }
  // The first day is already in the calendar and the second is new, so 2 rows become 3. The "hand"
  // value in the first row shows that a day already present is not overwritten.
  delivered({{"2024.01.01", "2023.11.20"}, {"2024.01.03", "2023.11.22"}});
  run(0);
  EXPECT_TRUE(fs::exists(dir / "calendara.dbf"));  // stays for later set-ups
  auto rows = dir.rowsOf(table("calendar"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NE(rows[0].find("|hand"), std::string::npos);
  EXPECT_NE(rows[2].find("2024.01.03"), std::string::npos);
}

// Rows are the same row when kind letter, item1, item2, itemdct and itemid
// agree; the "@" of id1 is the mark that the import moves.
TEST_F(Setup, ConfigurationImportMovesTheMarkAndSkipsIdenticalRows) {
  run(1);
  // Delivers the rows as aconfiga.dbf, runs the import and returns the resulting configuration.
  // Each row needs five values, in the order of the field names in the loop below.
  auto import = [&](std::vector<std::vector<const char*>> rows) {
    store::DbfTable::create(dir / "aconfiga.dbf", schemaTable("aconfig").fields)->close();
    auto t = store::DbfTable::open(dir / "aconfiga.dbf", store::OpenMode::Exclusive);
    for (const auto& row : rows) {
      store::Record r = t->blank();
      int f = 0;
      for (const char* name : {"id1", "item1", "item2", "itemdct", "itemid"}) t->setText(r, t->requireField(name), row[f++]);
      t->append(r);
    }
    // Closed by hand because t lives until the lambda returns, while the import runs inside the
    // lambda and has to take the file over and remove it.
    t->close();
    run(2);
    EXPECT_FALSE(fs::exists(dir / "aconfiga.dbf"));
    return dir.rowsOf(table("aconfig"));
  };
  {
    store::Workspace ws;
    ws.use(table("aconfig"), "aconfig");
    changeconfig(ws, "x", "tester", "", "", "320");
    changeconfig(ws, "p", "우편번호1", " 3", "", "");
  }
  // Counts exact matches. A row reads as delete mark, id1, item1, item2, itemdct and itemid, so "
  // |z@|language|||local" has empty item2 and itemdct.
  auto count = [](const std::vector<std::string>& rows, const std::string& row) {
    return std::count(rows.begin(), rows.end(), row);
  };
  const auto first = dir.rowsOf(table("aconfig"));
  // The later steps need this starting point: the first install has already written one marked
  // language row.
  ASSERT_EQ(count(first, " |z@|language|||local"), 1);
  // Another user's instance has the configuration table open meanwhile.
  store::Workspace other;
  // This cursor stays open through all the imports, which must run all the same. It is read at the
  // end to see the result from the other side.
  store::Cursor& theirs = other.use(table("aconfig"), "aconfig");
  // Identical to a marked row, to an unmarked row, and to a row in the same
  // file before it: nothing is added.
  auto rows = import({{"z@", "language", "", "", "local"}, {"x", "tester", "", "", "320"}, {"x", "tester", "", "", "320"},
                      {"p", "우편번호1", " 3", "", ""}});
  EXPECT_EQ(rows, first);
  // A marked row for the same item1 with another value takes the mark.
  rows = import({{"z@", "language", "", "", "english"}});
  EXPECT_EQ(rows.size(), first.size() + 1);
  // The old row stays but loses its "@", so one marked row remains for the item and the session
  // takes its language from that row.
  EXPECT_EQ(count(rows, " |z|language|||local"), 1);
  EXPECT_EQ(count(rows, " |z@|language|||english"), 1);
  EXPECT_EQ(dir.session.clanguage, "english");
  // Importing the first row again gives it back its mark and adds nothing.
  rows = import({{"z@", "language", "", "", "local"}});
  // Still one row more than at the start, since only the marks change places between the two
  // language rows.
  EXPECT_EQ(rows.size(), first.size() + 1);
  EXPECT_EQ(count(rows, " |z@|language|||local"), 1);
  EXPECT_EQ(count(rows, " |z|language|||english"), 1);
  // The search moves the other workspace's cursor onto the marked row. Finding "local" there shows
  // that the change of marks is visible without reopening the table.
  EXPECT_TRUE(findConfig(other, "z@", "language", ""));
  EXPECT_EQ(theirs.trimmed("itemid"), "local");
}

// Another user's instance works in two tables while this user's set-up runs:
// the set-up names them and that user, and changes nothing anywhere.
TEST_F(Setup, TablesInUseByAnotherInstanceRefuseTheSetUpBeforeAnythingChanges) {
  run(1);
  run(0);  // the window's captions are in the text table
  {
    store::Workspace ws;
    ws.setDeletedHidden(false);
    // A deleted stpu row serves as a probe: a completed run would pack it away, so finding it
    // afterwards proves that the refused runs stopped before packing.
    ws.use(table("stpu"), "stpu").appendBlank([](store::DbfTable& t, store::Record& r) {
      t.setText(r, t.requireField("item"), "지운단가");
      store::DbfTable::setDeleted(r, true);
    });
  }
  // This file exists but nobody has it open, so bob must not appear among the users. Being named
  // depends on the file being open, as alice's is below.
  store::DbfTable::create(dir / "ebob.dbf", schemaTable("aconfig").fields)->close();  // left by a crash
  const auto before = everyTable();
  store::Workspace alice;
  store::DbfTable::create(dir / "ealice.dbf", schemaTable("aconfig").fields)->close();
  alice.use(dir / "ealice.dbf", "ealice");
  alice.use(table("wdpjt"), "wdpjt").setOrder("wdpjt");
  alice.use(table("calendar"), "calendar").setOrder("solar");
  // The ordinary run and the import must both refuse. A run that wrongly succeeds is recorded as a
  // failure without leaving the loop, so the other mode is still tried.
  for (int mode : {0, 2}) {
    try {
      run(mode);
      ADD_FAILURE() << "the set-up ran while tables were in use";
    } catch (const SetupRefused& refused) {
      // Paths are relative to the program directory. Their order is not the order of opening,
      // since alice opened wdpjt first.
      EXPECT_EQ(refused.files(), (std::vector<std::string>{"diary/calendar.dbf", "project/wdpjt.dbf"}));
      EXPECT_EQ(refused.users(), std::vector<std::string>{"alice"});
      const std::string text = refused.what();
      for (const char* part : {"Zentavo already run !", "diary/calendar.dbf", "alice", "바꾸지 않았습니다"})
        EXPECT_NE(text.find(part), std::string::npos) << text;
    }
  }
  // Alice's tables are released before the contents are read and the external check starts.
  alice.closeAll();
  EXPECT_EQ(everyTable(), before);  // the deleted row is still there: nothing was packed
  // A refused run must leave the index files in place as well. Tables without tags are passed over
  // because no .cdx is expected for them.
  for (const TableDef& def : schemaTables()) {
    if (def.perUser || def.tags.empty()) continue;
    fs::path cdx = def.path(dir.path());
    cdx.replace_extension(".cdx");
    EXPECT_TRUE(fs::exists(cdx)) << cdx;
    // The check runs in a separate process and is judged by its exit status, with its normal
    // output discarded. The quotes keep a path with spaces together.
    const std::string check = std::string(ZENTAVO_PROGRAM_DIR) + "/zentavo-db check '" + def.path(dir.path()).string() + "' >/dev/null";
    EXPECT_EQ(std::system(check.c_str()), 0) << def.name;
  }
}

TEST_F(Setup, ProgressOfTheMissingTablesClimbsTo320InStepsOf20) {
  run(1);
  // The first rise from 20 is the creation of the missing tables.
  auto first = std::find(progress.bars.begin(), progress.bars.end(), 20);
  ASSERT_NE(first, progress.bars.end());
  // Sixteen consecutive widths starting at the first 20: index 0 gives 20 and index 15 gives 320,
  // with no other width in between.
  std::vector<int> climb(first, first + 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(climb[static_cast<std::size_t>(i)], 20 * (i + 1));
}

TEST_F(Setup, ADamagedIndexIsRebuilt) {
  run(1);
  fs::path cdx = table("wdpjt");
  cdx.replace_extension(".cdx");
  // The temporary stream is destroyed at the end of the statement, so the 700 junk bytes are on
  // disk before the table is opened.
  std::ofstream(cdx, std::ios::binary | std::ios::trunc) << std::string(700, '\x7F');
  // Establishes that this damage really stops the table from opening. Without it, the successful
  // open after the run would not prove a rebuild.
  EXPECT_THROW(store::Table::open(table("wdpjt"), store::OpenMode::ReadOnly), store::Error);
  run(0);
  EXPECT_EQ(store::Table::open(table("wdpjt"), store::OpenMode::ReadOnly)->check(), std::vector<std::string>{});
}

TEST_F(Setup, PostalQuickListJoinsProvinceDistrictAndTown) {
  // The source table must be there before the first install, so its directory is made by hand.
  fs::create_directories(dir / "basedata");
  // The ids nest by width. " 1 1  1" is province " 1", district " 1" and town "  1"; the district
  // row is " 1", two blanks and " 1", and the province row is two blanks and " 1".
  dir.makeTable("posddds", {{{"id", "   1"}, {"adress", "서울"}},
                            {{"id", " 1   1"}, {"adress", "중구"}},
                            {{"id", " 1 1  1"}, {"adress", "명동"}, {"posnum", "100-021"}, {"ddd", "02"}},
                            {{"id", " 1 1  2"}, {"adress", "을지로"}, {"posnum", "100-022"}, {"ddd", "02"}},
                            {{"id", "  21"}, {"adress", "먼곳"}},
                            {{"id", "21   1"}, {"adress", "먼구"}},
                            {{"id", "21 1  1"}, {"adress", "먼동"}, {"posnum", "999-999"}}});
  run(1);
  auto rows = dir.rowsOf(table("adposddd"));
  // Towns give the rows, each with the names of its two upper levels put in front. Province and
  // district rows give none of their own, and the town of province 21 is not expected in the list.
  EXPECT_EQ(rows, (std::vector<std::string>{" |100-021|02|서울 중구 명동", " |100-022|02|서울 중구 을지로"}));
}

}  // namespace
}  // namespace zentavo::core
