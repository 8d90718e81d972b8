// Rows read together: DbfTable::readRecords, memos read every few in file
// order, and the rows a cursor's walk reads ahead, which must show what a read
// at each step shows and see other users' changes once this open locks or
// writes, or the rows grow old.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <random>
#include <thread>

#include "store/error.h"
#include "store/file_system.h"
#include "store/memo_file.h"
#include "store/workspace.h"
#include "test_dir.h"

namespace zentavo::store {
namespace {

using test::TestDir;

// Counts the reads that reach the disk.
class CountingFileSystem : public FileSystem {
 public:
  ssize_t pread(int fd, void* buffer, std::size_t size, off_t offset) override {
    ++m_reads;
    return FileSystem::pread(fd, buffer, size, offset);
  }
  int reads() const { return m_reads; }
  void reset() { m_reads = 0; }

 private:
  std::atomic<int> m_reads{0};
};

// Row i (1-based) has code "K" + a key that runs against the record order
// (so the tag order is not the physical order), a label, and an amount.
constexpr int kRows = 3000;
std::string keyOf(int i) { return "K" + std::to_string(100000 + (i * 7) % kRows); }

void makeTable(const std::filesystem::path& path, int rows = kRows) {
  DbfTable::create(path, parseFieldList("code C(8), label C(20), amount N(8,0)"))->close();
  auto t = Table::open(path, OpenMode::Exclusive);
  Record r = t->dbf().blank();
  for (int i = 1; i <= rows; ++i) {
    t->dbf().setText(r, 0, keyOf(i));
    t->dbf().setText(r, 1, "row " + std::to_string(i));
    t->dbf().setNumber(r, 2, i);
    t->dbf().append(r);
  }
  t->createTag({"code", "code", "", false, false});
}

TEST(RecordsReadTogether, RowsInAnyOrderComeBackInTheirPlacesInFewReads) {
  TestDir dir;
  CountingFileSystem fs;
  FileSystem::Scoped scoped(fs);
  makeTable(dir / "t.dbf");
  auto t = DbfTable::open(dir / "t.dbf", OpenMode::Shared);
  std::vector<RecNo> all(kRows);
  std::iota(all.begin(), all.end(), 1);
  std::vector<RecNo> shuffled = all;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  shuffled.resize(700);
  std::vector<RecNo> reversed(all.rbegin(), all.rend());
  struct Case {
    const char* name;
    std::vector<RecNo> recnos;
    int mostReads;
  };
  // Rows are 37 bytes: the whole table is one span of about 110 KB.
  const std::vector<Case> cases = {
      {"in file order", all, 1},
      {"backwards", reversed, 1},
      {"shuffled", shuffled, 1},
      {"one", {1234}, 1},
      {"repeated", {5, 9, 5, 5}, 1},
      {"the two ends, far apart", {kRows, 1}, 2},
      {"none", {}, 0},
  };
  std::string out;
  DbfTable::ReadBuffers buffers;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs.reset();
    t->readRecords(c.recnos, out, buffers);
    EXPECT_LE(fs.reads(), c.mostReads + 1);  // the record count may be read too
    ASSERT_EQ(out.size(), c.recnos.size() * t->recordLength());
    for (std::size_t i = 0; i < c.recnos.size(); ++i)
      EXPECT_EQ(out.substr(i * t->recordLength(), t->recordLength()), t->read(c.recnos[i]).bytes) << "row " << i;
  }
  std::vector<RecNo> past = {1, kRows + 1};
  EXPECT_THROW(t->readRecords(past, out), Error);
  std::vector<RecNo> zero = {0};
  EXPECT_THROW(t->readRecords(zero, out), Error);
}

TEST(RecordsReadTogether, SpreadRowsAndRowsNotYetWrittenOut) {
  TestDir dir;
  // Rows of 5,000 bytes: some spans hold one row, some several; the last rows
  // appended are still gathered in memory.
  std::string fields;
  for (int f = 0; f < 20; ++f) fields += (f ? ", f" : "f") + std::to_string(f) + (f < 19 ? " C(250)" : " C(249)");
  DbfTable::create(dir / "w.dbf", parseFieldList(fields))->close();
  auto w = DbfTable::open(dir / "w.dbf", OpenMode::Exclusive);
  Record r = w->blank();
  for (int i = 1; i <= 200; ++i) {
    w->setText(r, 0, "row " + std::to_string(i));
    w->setText(r, 19, std::to_string(i * i));
    w->append(r);
  }
  std::vector<RecNo> recnos = {200, 1, 2, 3, 50, 52, 199, 120, 4, 198};
  std::string out;
  w->readRecords(recnos, out);
  for (std::size_t i = 0; i < recnos.size(); ++i)
    EXPECT_EQ(out.substr(i * w->recordLength(), w->recordLength()), w->read(recnos[i]).bytes) << "row " << i;
}

// Memos read every few in file order (the memos of a batch's rows) come a
// window of the file at a time; memos far apart take a short read each.
TEST(RecordsReadTogether, MemosEveryFewInFileOrderTakeAWindowAtATime) {
  TestDir dir;
  CountingFileSystem fs;
  FileSystem::Scoped scoped(fs);
  MemoFile memo = MemoFile::create(dir / "m.fpt");
  std::vector<std::uint32_t> blocks;
  for (int i = 0; i < 3000; ++i) blocks.push_back(memo.append("memo " + std::to_string(i) + std::string(100, 'x')));
  // About 3000 * 128 bytes: six windows of 64 KiB.
  std::string text;
  fs.reset();
  for (std::size_t i = 0; i < blocks.size(); i += 7) {
    memo.readInto(blocks[i], text);
    ASSERT_EQ(text.substr(0, text.find('x')), "memo " + std::to_string(i));
  }
  EXPECT_LT(fs.reads(), 20);
  fs.reset();
  for (std::size_t i = 0; i < blocks.size(); i += 600) memo.readInto(blocks[blocks.size() - 1 - i], text);
  EXPECT_LE(fs.reads(), 5 + 2);  // a short read each, and the file's size asked
}

// What a cursor shows at every step of a walk, as (record, row bytes).
std::vector<std::pair<RecNo, std::string>> steps(Cursor& c, bool backwards) {
  std::vector<std::pair<RecNo, std::string>> out;
  for (backwards ? c.goBottom() : c.goTop(); !c.eof() && !c.bof(); c.skip(backwards ? -1 : 1)) {
    out.emplace_back(c.recno(), c.record().bytes);
    if (backwards && out.size() > 2 * kRows) break;
  }
  return out;
}

TEST(CursorReadAhead, WalksShowWhatAReadAtEachStepShows) {
  TestDir dir;
  makeTable(dir / "t.dbf");
  {
    // Every 7th row deleted, so hidden rows lie among those read ahead.
    auto t = Table::open(dir / "t.dbf", OpenMode::Exclusive);
    for (RecNo r = 7; r <= kRows; r += 7) t->dbf().setDeleted(r, true);
  }
  auto direct = DbfTable::open(dir / "t.dbf", OpenMode::ReadOnly);
  struct Case {
    const char* name;
    const char* order;
    const char* scope;
    const char* filter;
    bool backwards;
  };
  const Case cases[] = {
      {"physical", "", "", "", false},          {"physical backwards", "", "", "", true},
      {"tag", "code", "", "", false},            {"tag backwards", "code", "", "", true},
      {"scope", "code", "K1001", "", false},     {"scope backwards", "code", "K1001", "", true},
      {"filter", "code", "", "amount < 1000 OR amount > 2000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    Cursor& cur = ws.use(dir / "t.dbf", "t", OpenMode::Shared);
    cur.setOrder(c.order);
    if (*c.scope) cur.setScope(c.scope);
    cur.setFilter(c.filter);
    // The records expected, worked out from the rows alone.
    std::vector<std::pair<std::string, RecNo>> expected;
    for (RecNo r = 1; r <= kRows; ++r) {
      Record row = direct->read(r);
      const int amount = static_cast<int>(direct->number(row, 2));
      const std::string key = keyOf(static_cast<int>(r));
      if (DbfTable::deleted(row) || (*c.filter && amount >= 1000 && amount <= 2000) || key.rfind(c.scope, 0) != 0) continue;
      expected.emplace_back(*c.order ? key : std::string(), r);
    }
    std::sort(expected.begin(), expected.end());
    if (c.backwards) std::reverse(expected.begin(), expected.end());
    const auto seen = steps(cur, c.backwards);
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
      ASSERT_EQ(seen[i].first, expected[i].second) << "step " << i;
      ASSERT_EQ(seen[i].second, direct->read(seen[i].first).bytes) << "step " << i;
    }
  }
}

TEST(CursorReadAhead, AWalkInFileOrderReadsRowsManyAtATime) {
  TestDir dir;
  makeTable(dir / "t.dbf");
  CountingFileSystem fs;
  FileSystem::Scoped scoped(fs);
  for (const char* order : {"", "code"}) {
    for (bool backwards : {false, true}) {
      SCOPED_TRACE(std::string(order) + (backwards ? " backwards" : ""));
      Workspace ws;
      Cursor& c = ws.use(dir / "t.dbf", "t", OpenMode::Shared);
      c.setOrder(order);
      fs.reset();
      EXPECT_EQ(steps(c, backwards).size(), static_cast<std::size_t>(kRows));
      // A read per row would be 3,000 and more; the tag's pages are read too.
      EXPECT_LT(fs.reads(), kRows / 10);
    }
  }
}

// Another user (a second workspace: its own opens and locks) changes a row
// the walk has read ahead. The walk shows the change once this open takes or
// lets go of a lock, writes, or the rows have grown older than the bound.
TEST(CursorReadAhead, ChangesByOthersShowOnceThisOpenLocksOrWritesOrTheRowsGrowOld) {
  TestDir dir;
  makeTable(dir / "t.dbf");
  struct Case {
    const char* name;
    void (*act)(Cursor& walking, Cursor& sibling);
  };
  const Case cases[] = {
      {"a record lock", [](Cursor& w, Cursor&) {
         w.dbf().lockRecord(1);
         w.dbf().unlockRecord(1);
       }},
      {"a sibling's write", [](Cursor&, Cursor& s) { s.setText("label", "sibling wrote"); }},
      {"time", [](Cursor&, Cursor&) {
         std::this_thread::sleep_for(std::chrono::milliseconds(Cursor::kReadAheadMs + 20));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    Cursor& w = ws.use(dir / "t.dbf", "t", OpenMode::Shared);
    Cursor& sibling = ws.use(dir / "t.dbf", "s", OpenMode::Shared);
    sibling.go(kRows);
    w.setOrder("code");
    w.goTop();
    for (int i = 0; i < 100; ++i) w.skip();
    // The next rows, well inside what the walk has read ahead by now.
    std::vector<RecNo> ahead;
    Workspace other;
    Cursor& o = other.use(dir / "t.dbf", "o", OpenMode::Shared);
    o.setOrder("code");
    o.go(w.recno());
    for (int i = 0; i < 3; ++i) {
      o.skip();
      ahead.push_back(o.recno());
      o.setText("label", c.name);
    }
    c.act(w, sibling);
    for (RecNo r : ahead) {
      w.skip();
      ASSERT_EQ(w.recno(), r);
      EXPECT_EQ(w.trimmed("label"), c.name);
    }
  }
}

// Another user moves entries of the tag around ahead of the walk: the walk
// follows the tag as it stands at each step, as reads at each step would.
TEST(CursorReadAhead, TheWalkFollowsTheTagAsOthersChangeIt) {
  TestDir dir;
  makeTable(dir / "t.dbf");
  Workspace ws;
  Cursor& w = ws.use(dir / "t.dbf", "t", OpenMode::Shared);
  w.setOrder("code");
  w.goTop();
  for (int i = 0; i < 200; ++i) w.skip();
  const std::string here = w.trimmed("code");
  Workspace other;
  Cursor& o = other.use(dir / "t.dbf", "o", OpenMode::Shared);
  o.setOrder("code");
  o.go(w.recno());
  o.skip(5);
  o.setText("code", "K000000");  // moved behind the walk
  o.skip(5);
  o.setText("code", "K999999");  // moved to the end
  o.appendBlank([&](DbfTable& t, Record& r) { t.setText(r, 0, here + "0"); });  // just after the walk's row
  std::vector<RecNo> expected;
  o.seek(here);
  for (o.skip(); !o.eof(); o.skip()) expected.push_back(o.recno());
  std::vector<RecNo> seen;
  for (w.skip(); !w.eof(); w.skip()) {
    seen.push_back(w.recno());
    ASSERT_EQ(w.record().bytes, o.dbf().read(w.recno()).bytes) << "step " << seen.size();
  }
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace zentavo::store
