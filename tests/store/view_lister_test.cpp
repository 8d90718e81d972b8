// Listing a cursor's view in steps outward from one row: the pieces join up to
// the view that the cursor's own walk gives, in every kind of order, under
// filters, scopes and the deleted setting, from every starting row; and the
// places that size the scroll bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "store/view_lister.h"
#include "store/workspace.h"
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
// pieces.
struct Listed {
  std::vector<RecNo> before;  // nearest first
  std::vector<RecNo> after;
  std::vector<RecNo> whole() const {
    std::vector<RecNo> v(before.rbegin(), before.rend());
    v.insert(v.end(), after.begin(), after.end());
    return v;
  }
};
Listed listFrom(Cursor& c, RecNo start, std::size_t piece = 2) {
  ViewLister lister(c, start);
  Listed out;
  while (!lister.done()) {
    // Steps that stop after a few records examined, and steps of a few rows.
    lister.forward(out.after, piece, 5);
    lister.backward(out.before, piece + 1);
  }
  return out;
}

// About one row in thirty.
const char* const kSparse = "RIGHT(TRIM(item), 1) = '7' AND id1 = '1'";

struct Case {
  const char* order;
  const char* filter;
  bool hideDeleted;
  const char* scope = "";
};

TEST(ViewLister, PiecesJoinToTheViewFromEveryStart) {
  TestDir dir;
  makeTable(dir / "m.dbf", 40);
  makeTable(dir / "big.dbf", 3000);  // several batches of index entries
  const Case cases[] = {{"", "", true},         {"", "", false},         {"ymd", "", true},
                        {"ymd", "", false},     {"ymdd", "", true},      {"ymd", "id1 = '1'", true},
                        {"ymdd", "id1 = ' '", false}, {"lunar", "", true}, {"", "ymd >= '2024.01.15'", true},
                        {"ymd", ".F.", true},
                        {"ymd", kSparse, true}, {"ymdd", kSparse, true}, {"ymdd", kSparse, false}, {"", kSparse, true},
                        // One day's run of the tag, and a run that is not there.
                        {"ymd", "", true, "2024.01.12"}, {"ymdd", "", false, "2024.01.12"},
                        {"ymd", "id1 = '1'", true, "2024.01.1"}, {"ymd", "", true, "2024.02"},
                        {"ymdd", "", true, "2024.01.18"}, {"ymd", "", true, "2024.01.10"}};
  std::vector<RecNo> bigStarts = {0, 1, 2, 3000, 3001};
  for (RecNo r = 7; r < 3000; r += 331) bigStarts.push_back(r);
  std::vector<RecNo> smallStarts;
  for (RecNo r = 0; r <= 42; ++r) smallStarts.push_back(r);
  for (const char* file : {"m.dbf", "big.dbf"})
  for (const Case& k : cases) {
    {
      SCOPED_TRACE(std::string(file) + " / " + k.order + " / " + k.filter + (k.hideDeleted ? " / hidden" : " / shown") +
                   " / scope " + k.scope);
      bool big = std::string(file) == "big.dbf";
      Workspace ws;
      ws.setDeletedHidden(k.hideDeleted);
      Cursor& c = ws.use(dir / file);
      c.setOrder(k.order);
      if (*k.scope) c.setScope(k.scope);
      c.setFilter(k.filter);
      std::vector<RecNo> view = c.viewRecords();
      for (RecNo start : big ? bigStarts : smallStarts) {
        Listed l = listFrom(c, start, big ? 37 : 2);
        ASSERT_EQ(l.whole(), view) << "start " << start;
        // The first row listed forward is the start row, or the next visible row
        // after its place in the order.
        long at = Cursor::positionIn(view, start);
        if (at >= 0 && !*k.scope) {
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
      Listed l = listFrom(c, r);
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

// The scroll bar's places: a row's place follows its position in the view, and
// the record at a place lies near that position; within a scope both run over
// the scope alone.
TEST(ViewLister, PlacesFollowTheOrder) {
  TestDir dir;
  makeTable(dir / "big.dbf", 3000);
  struct PlaceCase {
    const char* order;
    const char* scope;
  };
  for (PlaceCase k : {PlaceCase{"", ""}, PlaceCase{"ymd", ""}, PlaceCase{"ymdd", ""}, PlaceCase{"ymd", "2024.01.1"},
                      PlaceCase{"ymd", "2024.01.13"}}) {
    SCOPED_TRACE(std::string(k.order) + " / " + k.scope);
    Workspace ws;
    ws.setDeletedHidden(false);
    Cursor& c = ws.use(dir / "big.dbf");
    c.setOrder(k.order);
    if (*k.scope) c.setScope(k.scope);
    std::vector<RecNo> view = c.viewRecords();
    ASSERT_GT(view.size(), 100u);
    ViewLister lister(c, view.front());
    const double n = static_cast<double>(view.size());
    // A tolerance of a few leaves' worth of entries: the tree is not even.
    const double slack = std::max(0.05, 80.0 / n);
    double last = -1;
    for (std::size_t i = 0; i < view.size(); i += view.size() / 37) {
      double p = lister.placeOf(view[i]);
      EXPECT_NEAR(p, i / (n - 1), slack) << i;
      EXPECT_GE(p, last) << i;
      last = p;
    }
    for (double place : {0.0, 0.25, 0.5, 0.9, 1.0}) {
      RecNo r = lister.recordAt(place);
      long at = Cursor::positionIn(view, r);
      ASSERT_GE(at, 0) << place;
      EXPECT_NEAR(at / (n - 1), place, slack) << place;
    }
    EXPECT_NEAR(lister.orderSize(), n, std::max(n * 0.1, 80.0));
  }
}

}  // namespace
}  // namespace zentavo::store
