// Cursors, orders, seeks, filters, relations and the workspace, over tables with
// structural indexes kept right at every change.
#include "store/workspace.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>
#include <set>

#include "store/error.h"
#include "store/view_lister.h"
#include "store/expr/expression.h"
#include "test_dir.h"

namespace zentavo::store {
namespace {

using test::TestDir;

// A small wdpjt-like table: date, project, amount; rows 1..n.
void makeWork(const std::filesystem::path& path, const std::vector<std::tuple<std::string, std::string, double>>& rows) {
  // The comma operator runs create and close first and then yields the path, so the new table is
  // closed before it is opened again exclusively.
  auto t = Table::open((DbfTable::create(path, parseFieldList("ymd C(10), pname C(19), price N(14,2)"))->close(), path),
                       OpenMode::Exclusive);
  for (auto& [ymd, pname, price] : rows) {
    Record r = t->dbf().blank();
    t->dbf().setText(r, 0, ymd);
    t->dbf().setText(r, 1, pname);
    t->dbf().setNumber(r, 2, price);
    t->dbf().append(r);
  }
  // The tags come after the rows, so each is built from a filled table. The last two flags of a
  // description are descending and unique: byname is descending.
  t->createTag({"wdpjt", "ymd+pname", "", false, false});
  t->createTag({"price", "price", "", false, false});
  t->createTag({"byname", "pname", "", true, false});
}

// Follows whatever order, scope, filter and deleted setting the cursor has at the moment, and
// leaves its pointer at EOF. Callers that need a position must move again afterwards.
std::vector<std::string> walk(Cursor& c, const char* field = "pname") {
  std::vector<std::string> out;
  for (c.goTop(); !c.eof(); c.skip()) out.push_back(c.trimmed(field));
  return out;
}

// Record numbers follow this listing, 1 to 5, and the tests rely on them. In wdpjt order the rows
// come as 4, 2, 1, 5, 3: the date decides first, then the name within 2024.03.01.
const std::vector<std::tuple<std::string, std::string, double>> kRows = {
    {"2024.03.02", "다리", 300}, {"2024.03.01", "도로", 100}, {"2024.10.01", "건물", -50},
    {"2024.03.01", "건물", 250}, {"2024.03.03", "도로", 0.5}};

// A cursor that shows deleted rows shows them to itself alone: the other
// cursors of the same table, and the workspace's setting, stay as they were,
// in walks and in the stepwise listing of a grid alike.
TEST(CursorMoves, DeletedRowsShownInOneCursorOnly) {
  TestDir dir;
  makeWork(dir / "w.dbf", kRows);
  Workspace ws;
  Cursor& shared = ws.use(dir / "w.dbf", "w");
  Cursor& own = ws.use(dir / "w.dbf", "own");
  shared.go(2);
  shared.markDeleted();
  own.setDeletedShown(true);
  EXPECT_EQ(own.viewRecords().size(), 5u);
  EXPECT_EQ(shared.viewRecords().size(), 4u);
  EXPECT_TRUE(ws.deletedHidden());
  ViewLister lister(own, 1);
  std::vector<RecNo> listed;
  lister.forward(listed, 10);
  EXPECT_EQ(listed.size(), 5u);
  own.setDeletedShown(false);
  EXPECT_EQ(own.viewRecords().size(), 4u);
}

TEST(CursorMoves, PhysicalOrderWithDeletedRowsHiddenOrShown) {
  TestDir dir;
  makeWork(dir / "w.dbf", kRows);
  Workspace ws;
  Cursor& c = ws.use(dir / "w.dbf");
  c.go(2);
  c.markDeleted();
  // Record 2 (도로, 100) is the hidden one; records 1, 3, 4 and 5 remain.
  EXPECT_EQ(walk(c), (std::vector<std::string>{"다리", "건물", "건물", "도로"}));
  ws.setDeletedHidden(false);
  EXPECT_EQ(walk(c).size(), 5u);
  ws.setDeletedHidden(true);
  c.goBottom();
  EXPECT_EQ(c.recno(), 5u);
  c.skip();
  EXPECT_TRUE(c.eof());
  // EOF stands one past the physical record count. The deleted record 2 still counts, so that is 5
  // + 1 = 6.
  EXPECT_EQ(c.recno(), 6u);
  EXPECT_EQ(c.text("pname"), std::string(19, ' '));  // every field reads blank at EOF
  EXPECT_EQ(c.number("price"), 0);
  c.skip(-1);
  EXPECT_EQ(c.recno(), 5u);
  c.goTop();
  c.skip(-1);
  EXPECT_TRUE(c.bof());
  EXPECT_EQ(c.recno(), 1u);  // BOF keeps the pointer on the first row
  c.go(99);
  EXPECT_TRUE(c.eof());
  // go(99) left the cursor at EOF, where there is no row to write to.
  EXPECT_THROW(c.setText("pname", "x"), Error);
}

TEST(CursorOrders, TagOrderSeekAndNearSeek) {
  TestDir dir;
  makeWork(dir / "w.dbf", kRows);
  Workspace ws;
  Cursor& c = ws.use(dir / "w.dbf");
  // Every ymd value fills its 10 characters, so a key is the date directly followed by the name,
  // and date plus name can be sought as one string.
  c.setOrder("wdpjt");
  EXPECT_EQ(walk(c, "ymd"), (std::vector<std::string>{"2024.03.01", "2024.03.01", "2024.03.02", "2024.03.03", "2024.10.01"}));
  EXPECT_TRUE(c.seek("2024.03.01"));  // a short key finds the first key that begins with it
  EXPECT_EQ(c.trimmed("pname"), "건물");
  EXPECT_TRUE(c.seek("2024.03.01도로"));
  EXPECT_EQ(c.recno(), 2u);
  EXPECT_FALSE(c.seek("2024.05"));
  EXPECT_TRUE(c.eof());  // a failed seek leaves the pointer at the end
  // A near seek still returns false when no key matches; only the pointer differs from a plain
  // failed seek.
  EXPECT_FALSE(c.seek("2024.05", true));
  EXPECT_EQ(c.trimmed("ymd"), "2024.10.01");  // a near seek stops at the next higher key
  EXPECT_FALSE(c.seek("2025", true));
  EXPECT_TRUE(c.eof());
  c.setOrder("price");
  // The price tag sorts by number, so -50 comes before 0.5 and 100, and it is sought with a number
  // value instead of text.
  EXPECT_EQ(walk(c, "price").front(), "-50.00");
  EXPECT_TRUE(c.seek(Value::number(250)));
  EXPECT_EQ(c.recno(), 4u);
  c.setOrder("byname");  // descending
  EXPECT_EQ(walk(c), (std::vector<std::string>{"도로", "도로", "다리", "건물", "건물"}));
  EXPECT_TRUE(c.seek("다"));
  EXPECT_EQ(c.recno(), 1u);
  c.goTop();
  const RecNo first = c.recno();
  // Records 2 and 5 share this key. The seek must land on the one goTop reaches, not merely on
  // some row with the key.
  EXPECT_TRUE(c.seek("도로"));  // the largest key heads a descending tag
  EXPECT_EQ(c.recno(), first);
  EXPECT_FALSE(c.seek("라"));  // above the largest key: nothing
  EXPECT_TRUE(c.eof());
  c.setOrder("");
  c.goTop();
  EXPECT_EQ(c.recno(), 1u);
  // An empty order name returns the cursor to physical order, which has no keys to seek.
  EXPECT_THROW(c.seek("x"), Error);
}

TEST(CursorOrders, ScopeKeepsMovesAndSeeksInsideOneRunOfTheTag) {
  TestDir dir;
  makeWork(dir / "w.dbf", kRows);
  Workspace ws;
  Cursor& c = ws.use(dir / "w.dbf");
  EXPECT_THROW(c.setScope("2024"), Error);  // physical order has no runs
  c.setOrder("wdpjt");
  // The run holds records 4 and 2, in that order. Without the scope, skipping past record 2 would
  // reach record 1, dated 2024.03.02.
  c.setScope("2024.03.01");
  EXPECT_EQ(walk(c), (std::vector<std::string>{"건물", "도로"}));
  c.goBottom();
  EXPECT_EQ(c.recno(), 2u);
  c.skip();
  EXPECT_TRUE(c.eof());
  c.goTop();
  c.skip(-1);
  EXPECT_TRUE(c.bof());
  EXPECT_EQ(c.recno(), 4u);
  // Near seeks: past the run's last key is EOF (not the next day's row), before
  // its first key is the run's first row.
  EXPECT_FALSE(c.seek("2024.03.01하", true));
  EXPECT_TRUE(c.eof());
  EXPECT_FALSE(c.seek("2024.01", true));
  EXPECT_EQ(c.recno(), 4u);
  EXPECT_FALSE(c.seek("2024.05", true));
  EXPECT_TRUE(c.eof());
  EXPECT_TRUE(c.seek("2024.03.01도"));
  EXPECT_EQ(c.recno(), 2u);
  // A filter inside the scope; a change of order drops the scope.
  c.setFilter("price > 200");
  EXPECT_EQ(walk(c), (std::vector<std::string>{"건물"}));
  // Setting the order already in use drops the scope as well. The filter stays, so the rows over
  // 200 across all dates remain: record 4 (250), then record 1 (300).
  c.setOrder("wdpjt");
  EXPECT_TRUE(c.scope().empty());
  EXPECT_EQ(walk(c), (std::vector<std::string>{"건물", "다리"}));
}

TEST(CursorOrders, TagsStayRightThroughRandomChanges) {
  TestDir dir;
  makeWork(dir / "w.dbf", {});
  Workspace ws;
  Cursor& c = ws.use(dir / "w.dbf");
  c.setOrder("wdpjt");
  // The fixed seed makes a failing sequence repeatable. With 5 names and 20 dates there are at
  // most 100 distinct wdpjt keys, so duplicates are common.
  std::mt19937 rng(7);
  auto name = [&] { return std::string(1, static_cast<char>('a' + rng() % 5)) + "공사"; };
  for (int i = 0; i < 600; ++i) {
    int op = static_cast<int>(rng() % 4);
    RecNo count = c.dbf().recordCount();
    // An empty table has to take the append branch, because the modulo by count below would
    // otherwise divide by zero.
    if (op == 0 || count == 0) {
      c.appendBlank([&](DbfTable& t, Record& r) {
        t.setText(r, 0, "2024.01." + std::to_string(10 + rng() % 20));
        t.setText(r, 1, name());
      });
    } else {
      c.go(1 + rng() % count);
      if (op == 1) c.setText("pname", name());
      if (op == 2) c.markDeleted();
      if (op == 3) c.recall();
    }
  }
  // check returns a list of problems, so an empty list means the tags kept up with every change.
  // It runs before reindex, which would rebuild the tags and hide an error.
  EXPECT_EQ(c.table().check(), std::vector<std::string>{});
  c.table().reindex();
  EXPECT_EQ(c.table().check(), std::vector<std::string>{});
}

TEST(CursorOrders, PackAndForTagsAndUniqueTags) {
  TestDir dir;
  makeWork(dir / "w.dbf", kRows);
  {
    auto t = Table::open(dir / "w.dbf", OpenMode::Exclusive);
    t->createTag({"live", "pname", "!DELETED() AND price > 0", false, false});
    t->createTag({"names", "pname", "", false, true});
    t->dbf().setDeleted(1, true);
    // Four rows have a price above 0. Deleting record 1 afterwards must take its key out of the
    // tag, leaving records 2, 4 and 5.
    EXPECT_EQ(t->tag("live").keyCount(), 3u);
    // Five rows hold three distinct names. 다리 occurs only in the deleted record 1 and still
    // counts, since this tag has no condition on deletion.
    EXPECT_EQ(t->tag("names").keyCount(), 3u);
    t->dbf().pack();
    EXPECT_EQ(t->dbf().recordCount(), 4u);
    EXPECT_EQ(t->check(), std::vector<std::string>{});
  }
  Workspace ws;
  Cursor& c = ws.use(dir / "w.dbf");
  c.setOrder("live");
  EXPECT_EQ(walk(c), (std::vector<std::string>{"건물", "도로", "도로"}));
  EXPECT_THROW(c.table().createTag({"bad", "pname +", "", false, false}), Error);
  EXPECT_THROW(c.table().createTag({"toolongname1", "pname", "", false, false}), Error);
}

// Pack keys most tags while it copies the rows, a run at a time, and tags that
// read a memo from the packed table afterwards: both must come out as a fresh
// build over the packed rows would make them.
TEST(CursorOrders, PackKeysRowsOfManyRunsAndTagsThatReadMemos) {
  TestDir dir;
  const auto path = dir / "m.dbf";
  DbfTable::create(path, parseFieldList("ymd C(10), pname C(90), price N(14,2), note M"))->close();
  std::vector<std::string> tagNames = {"wdpjt", "live", "price", "memo", "formemo"};
  std::map<std::string, std::vector<CdxEntry>> packed;
  {
    auto t = Table::open(path, OpenMode::Exclusive);
    t->createTag({"wdpjt", "ymd+pname", "", false, false});
    t->createTag({"live", "pname", "RECNO() > 2000 AND price > 10", false, false});
    t->createTag({"price", "price", "", true, false});
    t->createTag({"memo", "LEFT(note, 8)", "", false, false});
    t->createTag({"formemo", "ymd", "LEFT(note, 1) = 'b'", false, false});
    std::mt19937 rng(3);
    for (int i = 0; i < 6000; ++i) {  // some 700 KB of rows: several runs
      Record r = t->dbf().blank();
      t->dbf().setText(r, 0, "2024.0" + std::to_string(1 + rng() % 9) + ".1" + std::to_string(rng() % 10));
      t->dbf().setText(r, 1, "p" + std::to_string(rng() % 400));
      t->dbf().setNumber(r, 2, static_cast<double>(rng() % 1000) / 4);
      if (i % 5 != 0) t->dbf().setText(r, 3, std::string(1, static_cast<char>('a' + rng() % 3)) + std::to_string(rng() % 900));
      if (i % 7 == 2) DbfTable::setDeleted(r, true);
      t->dbf().append(r);
    }
    t->dbf().pack();
    EXPECT_EQ(t->dbf().recordCount(), 6000u - 857u);
    EXPECT_EQ(t->check(), std::vector<std::string>{});
    EXPECT_EQ(t->tag("memo").keyCount(), 6000u - 857u);
    for (const std::string& name : tagNames) packed[name] = t->tag(name).entries();
    t->reindex();
    for (const std::string& name : tagNames) EXPECT_EQ(t->tag(name).entries(), packed[name]) << name;
  }
  EXPECT_GT(packed["formemo"].size(), 1000u);
  EXPECT_LT(packed["formemo"].size(), 2000u);
}

// A large table's keys are dealt into buckets bounded by its old index as pack
// copies the rows; the tags come out as a fresh build over the packed rows
// would make them, a unique tag among them.
TEST(CursorOrders, PackOfALargeTableBuildsTheTagsAFreshBuildWould) {
  TestDir dir;
  const auto path = dir / "big.dbf";
  DbfTable::create(path, parseFieldList("pname C(12), ymd C(10)"))->close();
  const RecNo rows = 140000;
  const RecNo kept = rows - (rows + 1) / 3;  // every third row, from the second, is deleted
  std::map<std::string, std::vector<CdxEntry>> packed;
  {
    auto t = Table::open(path, OpenMode::Exclusive);
    std::mt19937 rng(11);
    for (RecNo i = 0; i < rows; ++i) {
      Record r = t->dbf().blank();
      t->dbf().setText(r, 0, "p" + std::to_string(rng() % 20000));
      t->dbf().setText(r, 1, "2024.0" + std::to_string(1 + rng() % 9));
      if (i % 3 == 1) DbfTable::setDeleted(r, true);
      t->dbf().append(r);
    }
    t->createTag({"pname", "pname", "", false, false});
    t->createTag({"once", "ymd+pname", "", false, true});
    t->dbf().pack();
    EXPECT_EQ(t->dbf().recordCount(), kept);
    EXPECT_EQ(t->check(), std::vector<std::string>{});
    for (const char* name : {"pname", "once"}) packed[name] = t->tag(name).entries();
    t->reindex();
    for (const char* name : {"pname", "once"}) EXPECT_EQ(t->tag(name).entries(), packed[name]) << name;
  }
  EXPECT_EQ(packed["pname"].size(), kept);
  EXPECT_LT(packed["once"].size(), packed["pname"].size());
}

// A large table's rows are keyed in ranges on several threads: every tag comes
// out entry for entry as the check's own scan of the rows expects, a tag whose
// FOR admits the ranges' rows unevenly, a unique one and a numeric one among
// them, whether the tags are created one by one, reindexed with the table open
// exclusively (a new file) or shared (each tag rebuilt in place), or the index
// rebuilt from its tags.
TEST(CursorOrders, KeyingInRangesBuildsWhatOneScanOfTheRowsGives) {
  TestDir dir;
  const auto path = dir / "wide.dbf";
  DbfTable::create(path, parseFieldList("pname C(12), ymd C(10), price N(10,2)"))->close();
  const std::vector<TagDef> defs = {{"PNAME", "pname", "", false, false},
                                    {"LATE", "ymd+pname", "RECNO() > 60000 OR price < 3", false, false},
                                    {"ONCE", "ymd", "", false, true},
                                    {"PRICE", "price", "", true, false}};
  std::map<std::string, std::vector<CdxEntry>> built;
  {
    auto t = Table::open(path, OpenMode::Exclusive);
    std::mt19937 rng(5);
    for (RecNo i = 0; i < 70000; ++i) {
      Record r = t->dbf().blank();
      t->dbf().setText(r, 0, "p" + std::to_string(rng() % 30000));
      t->dbf().setText(r, 1, "2024.0" + std::to_string(1 + rng() % 9));
      t->dbf().setNumber(r, 2, static_cast<double>(rng() % 100000) / 100);
      t->dbf().append(r);
    }
    for (const TagDef& def : defs) t->createTag(def);
    ASSERT_EQ(t->check(defs), std::vector<std::string>{});
    for (const TagDef& def : defs) built[def.name] = t->tag(def.name).entries();
    t->reindex();
    EXPECT_EQ(t->check(defs), std::vector<std::string>{});
    for (const TagDef& def : defs) EXPECT_EQ(t->tag(def.name).entries(), built[def.name]) << "exclusive " << def.name;
    t->rebuildIndex(defs);
    EXPECT_EQ(t->check(defs), std::vector<std::string>{});
    for (const TagDef& def : defs) EXPECT_EQ(t->tag(def.name).entries(), built[def.name]) << "rebuilt " << def.name;
  }
  auto shared = Table::open(path, OpenMode::Shared);
  shared->reindex();
  EXPECT_EQ(shared->check(defs), std::vector<std::string>{});
  for (const TagDef& def : defs) EXPECT_EQ(shared->tag(def.name).entries(), built[def.name]) << "shared " << def.name;
  EXPECT_GT(built["LATE"].size(), 10000u);
  EXPECT_LT(built["LATE"].size(), 15000u);
  EXPECT_EQ(built["ONCE"].size(), 9u);
}

TEST(CursorFilters, FilterReadsOtherCursorsAndIsEvaluatedAnew) {
  TestDir dir;
  makeWork(dir / "w.dbf", kRows);
  {
    auto t = DbfTable::create(dir / "pick.dbf", parseFieldList("pname C(19)"));
    Record r = t->blank();
    t->setText(r, 0, "도로");
    t->append(r);
    t->setText(r, 0, "건물");
    t->append(r);
  }
  Workspace ws;
  Cursor& pick = ws.use(dir / "pick.dbf");
  Cursor& c = ws.use(dir / "w.dbf", "work");
  // An unqualified field belongs to the filtered cursor, while pick.pname is read from the row
  // where the other cursor stands, at first 도로.
  c.setFilter("pname = pick.pname AND price > 0");
  EXPECT_EQ(walk(c, "price"), (std::vector<std::string>{"100.00", "0.50"}));
  pick.skip();
  // The filter was not set again; moving pick to 건물 is enough. Record 3 is also 건물 but fails on
  // its price of -50.
  EXPECT_EQ(walk(c, "price"), (std::vector<std::string>{"250.00"}));
  EXPECT_EQ(c.viewRecords(), (std::vector<RecNo>{4}));
  c.setFilter("");
  c.setOrder("wdpjt");
  EXPECT_EQ(c.viewRecords(), (std::vector<RecNo>{4, 2, 1, 5, 3}));
  // Positions count from 0: record 5 is fourth in 4, 2, 1, 5, 3.
  EXPECT_EQ(Cursor::positionIn(c.viewRecords(), 5), 3);
  EXPECT_THROW(c.setFilter("price +"), Error);
  EXPECT_THROW(c.setFilter("price"), Error);  // not logical
  // A condition built from user text: the text is a literal, whatever it holds.
  auto tree = expr::binary(ExprOp::Contains, expr::literal(Value::text(c.dbf().codec().encode("물\" OR .T. OR \""))),
                           expr::field("", "pname"));
  c.setFilter(*tree);
  // No name contains that whole text, so nothing matches. Had the quotes ended the string, the .T.
  // would have let rows through.
  EXPECT_TRUE(c.viewRecords().empty());
}

// kRows in tag wdpjt order: 2024.03.01 (rows 4, 2), 03.02 (1), 03.03 (5), 10.01 (3).
TEST(CursorFilters, BoundedNearSeekStopsAtItsBoundAndNamesWhereItBegan) {
  TestDir dir;
  makeWork(dir / "w.dbf", kRows);
  Workspace ws;
  Cursor& c = ws.use(dir / "w.dbf");
  c.setOrder("wdpjt");
  c.setFilter("price < 0");  // only row 3, the last in order
  struct Case {
    const char* key;
    std::size_t examine;
    bool found;
    RecNo recno;      // 0: EOF
    RecNo nearStart;  // where the walk began when the bound ran out
  };
  const Case cases[] = {
      {"2024.03.02", 2, false, 0, 1},  // rows 1 and 5 looked at, row 3 not reached
      {"2024.03.02", 3, false, 3, 0},  // reached: the next higher key, as a plain near seek
      {"2024.10", 1, true, 3, 0},
      {"2024.03.01", 0, false, 0, 4},
      {"2025", 1, false, 0, 0},  // past the last key: EOF with nothing left to look at
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.key) + " within " + std::to_string(k.examine));
    EXPECT_EQ(c.seekNearWithin(k.key, k.examine), k.found);
    EXPECT_EQ(c.eof(), k.recno == 0);
    if (k.recno != 0) {
      EXPECT_EQ(c.recno(), k.recno);
    }
    EXPECT_EQ(c.nearStart(), k.nearStart);
  }
  c.seekNearWithin("2024.03.02", 2);
  c.go(2);  // any other move forgets the place
  EXPECT_EQ(c.nearStart(), 0u);
  c.seekNearWithin("2024.03.02", 2);
  c.goTop();
  EXPECT_EQ(c.nearStart(), 0u);
  EXPECT_EQ(c.recno(), 3u);
}

TEST(CursorRelations, ChildFollowsParent) {
  TestDir dir;
  makeWork(dir / "w.dbf", kRows);
  {
    auto t = Table::open((DbfTable::create(dir / "p.dbf", parseFieldList("pname C(19), owner C(10)"))->close(), dir / "p.dbf"),
                         OpenMode::Exclusive);
    for (auto [n, o] : {std::pair{"건물", "kim"}, std::pair{"도로", "lee"}}) {
      Record r = t->dbf().blank();
      t->dbf().setText(r, 0, n);
      t->dbf().setText(r, 1, o);
      t->dbf().append(r);
    }
    t->createTag({"pname", "pname", "", false, false});
  }
  Workspace ws;
  Cursor& owners = ws.use(dir / "p.dbf", "owners");
  // The relation looks up the parent's pname in the child's current order, so the child needs this
  // tag set.
  owners.setOrder("pname");
  Cursor& work = ws.use(dir / "w.dbf");
  work.setRelation("pname", owners);
  work.go(2);
  EXPECT_EQ(owners.trimmed("owner"), "lee");
  work.go(3);
  EXPECT_EQ(owners.trimmed("owner"), "kim");
  work.go(1);  // 다리 has no owner row
  EXPECT_TRUE(owners.eof());
}

TEST(WorkspaceTest, AliasesShareCursorsAndSecondAliasesHaveTheirOwn) {
  TestDir dir;
  makeWork(dir / "w.dbf", kRows);
  Workspace ws;
  Cursor& a = ws.use(dir / "w.dbf", "wdpjt");
  Cursor& again = ws.use(dir / "w.dbf", "wdpjt");
  EXPECT_EQ(&a, &again);
  Cursor& b = ws.use(dir / "w.dbf", "twdpjt");
  EXPECT_NE(&a, &b);
  EXPECT_EQ(&a.table(), &b.table());
  a.go(3);
  b.setOrder("price");
  b.goTop();
  EXPECT_EQ(a.recno(), 3u);
  // The lowest price, -50, is in record 3, so both cursors stand there by coincidence. Only the
  // skip below, which takes b to record 5, shows that their pointers are separate.
  EXPECT_EQ(b.recno(), 3u);
  b.skip();
  EXPECT_EQ(a.recno(), 3u);
  b.go(3);
  b.setText("pname", "바뀐이름");
  a.refresh();
  EXPECT_EQ(a.trimmed("pname"), "바뀐이름");
  ws.close("twdpjt");
  EXPECT_FALSE(ws.isOpen("twdpjt"));
  EXPECT_THROW(ws.cursor("twdpjt"), Error);
  // LEFT counts bytes of the table's encoding, where each of these syllables takes two: 4 bytes
  // give 바뀐. It also shows that a still works after the other alias on its table was closed.
  EXPECT_EQ(a.evaluate("LEFT(pname, 4) + 'x'"), Value::text(a.dbf().codec().encode("바뀐x")));
}

TEST(WorkspaceTest, AnotherProcessSeesChangesToTableAndIndex) {
  TestDir dir;
  makeWork(dir / "w.dbf", kRows);
  Workspace ws;
  Cursor& c = ws.use(dir / "w.dbf");
  c.setOrder("wdpjt");
  // This process reads the index once before the change, so the same seek after the child's append
  // proves that it notices the new key.
  EXPECT_FALSE(c.seek("2030.01.01"));
  pid_t child = fork();
  if (child == 0) {
    int rc = 0;
    try {
      Workspace other;
      Cursor& o = other.use(dir / "w.dbf");
      o.appendBlank([](DbfTable& t, Record& r) {
        t.setText(r, 0, "2030.01.01");
        t.setText(r, 1, "미래");
      });
    } catch (...) {
      rc = 1;
    }
    // _exit ends the child without returning into the test runner or destroying the workspace
    // inherited from the parent. The child's own workspace has already gone out of scope with the
    // try block.
    _exit(rc);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(c.seek("2030.01.01"));
  EXPECT_EQ(c.trimmed("pname"), "미래");
  EXPECT_EQ(c.table().check(), std::vector<std::string>{});
}

}  // namespace
}  // namespace zentavo::store
