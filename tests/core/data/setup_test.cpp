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

class RecordingProgress : public SetupProgress {
 public:
  void setBar(int width) override { bars.push_back(width); }
  void setText(const std::string& t) override { texts.push_back(t); }
  void setTitle(const std::string& t) override { titles.push_back(t); }
  void pause(int ms) override { paused += ms; }
  std::vector<int> bars;
  std::vector<std::string> texts, titles;
  int paused = 0;
};

class Setup : public testing::Test {
 protected:
  void run(int mode) {
    store::Workspace ws;
    DataSetup setup(dir.session, ws, mode, progress);
    setup.open();
    setup.initialise();
    setup.work();
    setup.close();
  }
  fs::path table(const char* name) { return schemaTable(name).path(dir.path()); }
  std::vector<std::string> everyTable() {
    std::vector<std::string> all;
    for (const TableDef& def : schemaTables()) {
      if (def.perUser || !fs::exists(def.path(dir.path()))) continue;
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
    if (def.perUser || def.name.rfind("bpjt", 0) == 0) continue;
    fs::path p = def.path(dir.path());
    ASSERT_TRUE(fs::exists(p)) << def.name;
    auto t = store::Table::open(p, store::OpenMode::ReadOnly);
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
  EXPECT_EQ(progress.paused, 1000);
  EXPECT_EQ(progress.bars.back(), 330 * 9 / 10);
}

TEST_F(Setup, ASecondRunChangesNoDataAndKeepsDeletedTemplatesAndDiary) {
  run(1);
  {
    store::Workspace ws;
    ws.setDeletedHidden(false);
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
  auto first = everyTable();
  auto has = [&](const std::string& text) {
    return std::any_of(first.begin(), first.end(), [&](const std::string& r) { return r.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("apjt*|지워진틀"));
  EXPECT_TRUE(has("mdiary*|"));
  EXPECT_FALSE(has("지운단가"));
  EXPECT_FALSE(has("미등록"));  // a card without a code is removed
  run(0);
  EXPECT_EQ(everyTable(), first);
}

TEST_F(Setup, DeliveredCalendarIsMovedInFirstAndLaterOnlyAddsMissingDays) {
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
    store::Workspace ws;
    store::Cursor& c = ws.use(table("calendar"), "calendar");
    c.go(1);
    c.setText("lymd", "hand");  // a hand correction
  }
  delivered({{"2024.01.01", "2023.11.20"}, {"2024.01.03", "2023.11.22"}});
  run(0);
  EXPECT_TRUE(fs::exists(dir / "calendara.dbf"));  // stays for later set-ups
  auto rows = dir.rowsOf(table("calendar"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NE(rows[0].find("|hand"), std::string::npos);
  EXPECT_NE(rows[2].find("2024.01.03"), std::string::npos);
}

TEST_F(Setup, ConfigurationImportMovesTheMarkAndSkipsIdenticalRows) {
  run(1);
  store::DbfTable::create(dir / "aconfiga.dbf", schemaTable("aconfig").fields)->close();
  {
    auto t = store::DbfTable::open(dir / "aconfiga.dbf", store::OpenMode::Exclusive);
    auto add = [&](const char* id1, const char* item1, const char* itemid) {
      store::Record r = t->blank();
      t->setText(r, t->requireField("id1"), id1);
      t->setText(r, t->requireField("item1"), item1);
      t->setText(r, t->requireField("itemid"), itemid);
      t->append(r);
    };
    add("z@", "language", "english");
    add("x", "tester", "320");
  }
  {
    store::Workspace ws;
    ws.use(table("aconfig"), "aconfig");
    changeconfig(ws, "x", "tester", "", "", "320");
  }
  auto before = dir.rowsOf(table("aconfig")).size();
  run(2);
  EXPECT_FALSE(fs::exists(dir / "aconfiga.dbf"));
  auto rows = dir.rowsOf(table("aconfig"));
  EXPECT_EQ(rows.size(), before + 1);  // only the language row is new
  EXPECT_NE(std::find(rows.begin(), rows.end(), " |z|language|||local"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), " |z@|language|||english"), rows.end());
  EXPECT_EQ(dir.session.clanguage, "english");
}

TEST_F(Setup, ATableInUseByAnotherInstanceRefusesTheSetUp) {
  run(1);
  store::Workspace other;
  other.use(table("wdpjt"), "wdpjt");
  EXPECT_THROW(run(0), SetupRefused);
}

TEST_F(Setup, ADamagedIndexIsRebuilt) {
  run(1);
  fs::path cdx = table("wdpjt");
  cdx.replace_extension(".cdx");
  std::ofstream(cdx, std::ios::binary | std::ios::trunc) << std::string(700, '\x7F');
  EXPECT_THROW(store::Table::open(table("wdpjt"), store::OpenMode::ReadOnly), store::Error);
  run(0);
  EXPECT_EQ(store::Table::open(table("wdpjt"), store::OpenMode::ReadOnly)->check(), std::vector<std::string>{});
}

TEST_F(Setup, PostalQuickListJoinsProvinceDistrictAndTown) {
  fs::create_directories(dir / "basedata");
  dir.makeTable("posddds", {{{"id", "   1"}, {"adress", "서울"}},
                            {{"id", " 1   1"}, {"adress", "중구"}},
                            {{"id", " 1 1  1"}, {"adress", "명동"}, {"posnum", "100-021"}, {"ddd", "02"}},
                            {{"id", " 1 1  2"}, {"adress", "을지로"}, {"posnum", "100-022"}, {"ddd", "02"}},
                            {{"id", "  21"}, {"adress", "먼곳"}},
                            {{"id", "21   1"}, {"adress", "먼구"}},
                            {{"id", "21 1  1"}, {"adress", "먼동"}, {"posnum", "999-999"}}});
  run(1);
  auto rows = dir.rowsOf(table("adposddd"));
  EXPECT_EQ(rows, (std::vector<std::string>{" |100-021|02|서울 중구 명동", " |100-022|02|서울 중구 을지로"}));
}

}  // namespace
}  // namespace zentavo::core
