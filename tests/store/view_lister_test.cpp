// Listing a cursor's view in steps outward from one row: the pieces join up to
// the view that viewRecords() lists at once, in every kind of order, under
// filters and the deleted setting, from every starting row.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "store/cursor.h"
#include "test_dir.h"

namespace zentavo::store {
namespace {

using test::TestDir;

// Rows with repeated keys, so ties are broken by record number.
void makeTable(const std::filesystem::path& path, int rows) {
  DbfTable::create(path, parseFieldList("ymd C(10), item C(10), id1 C(1)"))->close();
  auto t = Table::open(path, OpenMode::Exclusive);
  std::mt19937 rng(7);
  for (int i = 0; i < rows; ++i) {
    Record r = t->dbf().blank();
    t->dbf().setText(r, 0, "2024.01." + std::to_string(10 + rng() % 9));
    t->dbf().setText(r, 1, "item" + std::to_string(i));
    t->dbf().setText(r, 2, rng() % 3 ? " " : "1");
    if (rng() % 5 == 0) DbfTable::setDeleted(r, true);
    t->dbf().append(r);
  }
  t->createTag({"ymd", "ymd", "", false, false});
  t->createTag({"ymdd", "ymd", "", true, false});
  t->createTag({"lunar", "ymd", "id1 = '1'", false, false});
}

// The whole view assembled from a lister started at `start`, stepping in small
// pieces; `prescanFirst` reads the table ahead first.
struct Listed {
  std::vector<RecNo> before;  // nearest first
  std::vector<RecNo> after;
  std::vector<RecNo> whole() const {
    std::vector<RecNo> v(before.rbegin(), before.rend());
    v.insert(v.end(), after.begin(), after.end());
    return v;
  }
};
// How a listing reads the table ahead: not at all, all before the first step, or
// a little between steps (so a sparse view switches to sorted keys midway).
enum class Prescan { None, First, Between };

Listed listFrom(Cursor& c, RecNo start, Prescan prescan, std::size_t piece = 2) {
  ViewLister lister(c, start);
  if (prescan == Prescan::First)
    while (lister.prescan(3)) {
    }
  Listed out;
  while (!lister.done()) {
    if (prescan == Prescan::Between) lister.prescan(40);
    // Steps that stop after a few records examined, and steps of a few rows.
    lister.forward(out.after, piece, 5);
    lister.backward(out.before, piece + 1);
  }
  return out;
}

// About one row in thirty: few enough to be sorted instead of walked.
const char* const kSparse = "RIGHT(TRIM(item), 1) = '7' AND id1 = '1'";

struct Case {
  const char* order;
  const char* filter;
  bool hideDeleted;
};

TEST(ViewLister, PiecesJoinToTheViewFromEveryStart) {
  TestDir dir;
  makeTable(dir / "m.dbf", 40);
  makeTable(dir / "big.dbf", 3000);  // several batches of index entries
  const Case cases[] = {{"", "", true},         {"", "", false},         {"ymd", "", true},
                        {"ymd", "", false},     {"ymdd", "", true},      {"ymd", "id1 = '1'", true},
                        {"ymdd", "id1 = ' '", false}, {"lunar", "", true}, {"", "ymd >= '2024.01.15'", true},
                        {"ymd", ".F.", true},
                        // Sparse views, ordered by sorting their keys once the table is read.
                        {"ymd", kSparse, true}, {"ymdd", kSparse, true}, {"ymdd", kSparse, false}, {"", kSparse, true}};
  std::vector<RecNo> bigStarts = {0, 1, 2, 3000, 3001};
  for (RecNo r = 7; r < 3000; r += 331) bigStarts.push_back(r);
  std::vector<RecNo> smallStarts;
  for (RecNo r = 0; r <= 42; ++r) smallStarts.push_back(r);
  for (const char* file : {"m.dbf", "big.dbf"})
  for (const Case& k : cases) {
    for (Prescan prescan : {Prescan::None, Prescan::First, Prescan::Between}) {
      SCOPED_TRACE(std::string(file) + " / " + k.order + " / " + k.filter + (k.hideDeleted ? " / hidden" : " / shown") +
                   " / prescan " + std::to_string(static_cast<int>(prescan)));
      bool big = std::string(file) == "big.dbf";
      Workspace ws;
      ws.setDeletedHidden(k.hideDeleted);
      Cursor& c = ws.use(dir / file);
      c.setOrder(k.order);
      c.setFilter(k.filter);
      std::vector<RecNo> view = c.viewRecords();
      for (RecNo start : big ? bigStarts : smallStarts) {
        Listed l = listFrom(c, start, prescan, big ? 37 : 2);
        ASSERT_EQ(l.whole(), view) << "start " << start;
        // The first row listed forward is the start row, or the next visible row
        // after its place in the order.
        long at = Cursor::positionIn(view, start);
        if (at >= 0) {
          ASSERT_FALSE(l.after.empty());
          EXPECT_EQ(l.after.front(), start);
        }
      }
    }
  }
}

TEST(ViewLister, FirstRowForwardIsTheStartRowOrTheNextAfterItsPlace) {
  TestDir dir;
  makeTable(dir / "m.dbf", 40);
  {
    auto t = Table::open(dir / "m.dbf", OpenMode::Exclusive);
    t->createTag({"lunard", "ymd", "id1 = '1'", true, false});
  }
  for (const char* filter : {"item <> 'item1'", kSparse})
  for (const char* order : {"", "ymd", "ymdd", "lunar", "lunard"}) {
    SCOPED_TRACE(std::string(order) + " / " + filter);
    Workspace ws;
    Cursor& c = ws.use(dir / "m.dbf");
    c.setOrder(order);
    c.setFilter(filter);
    std::vector<RecNo> view = c.viewRecords();
    bool descending = std::string(order) == "ymdd" || std::string(order) == "lunard";
    // (key, recno) of a row, and whether row a comes before row b in the order.
    auto place = [&](RecNo r) {
      c.go(r);
      return std::pair(*order ? c.text("ymd") : std::string(), r);
    };
    for (RecNo r = 1; r <= 40; ++r) {
      auto at = place(r);
      RecNo expected = 0;
      for (RecNo v : view) {
        auto p = place(v);
        if (descending ? p <= at : p >= at) {
          expected = v;
          break;
        }
      }
      Listed l = listFrom(c, r, Prescan::First);
      if (expected) {
        ASSERT_FALSE(l.after.empty()) << r;
        EXPECT_EQ(l.after.front(), expected) << r;
      } else {
        EXPECT_TRUE(l.after.empty()) << r;
      }
      EXPECT_EQ(l.whole(), view) << r;
    }
  }
}

TEST(ViewLister, KeepsItsFilterAndListsAMovedRowOnce) {
  TestDir dir;
  makeTable(dir / "m.dbf", 30);
  Workspace ws;
  ws.setDeletedHidden(false);
  Cursor& c = ws.use(dir / "m.dbf");
  c.setOrder("ymd");
  std::vector<RecNo> view = c.viewRecords();
  ViewLister lister(c, view[10]);
  std::vector<RecNo> after, before;
  lister.forward(after, 3);
  // A later filter on the cursor does not change the listing.
  c.setFilter(".F.");
  // Row listed already moves to the end of the order: it is not listed again.
  c.go(after[0]);
  c.setText("ymd", "2099.12.31");
  while (!lister.done()) {
    lister.forward(after, 4);
    lister.backward(before, 4);
  }
  std::vector<RecNo> got = after;
  got.insert(got.end(), before.begin(), before.end());
  std::sort(got.begin(), got.end());
  std::vector<RecNo> every = view;
  std::sort(every.begin(), every.end());
  EXPECT_EQ(got, every);
}

}  // namespace
}  // namespace zentavo::store
