// B+tree algorithms over the cached nodes of a compound index: descents, sibling
// walks, inserts with splits, removes with merges, and the bulk load.
//
// Invariants kept on every change: each interior entry holds the last (key,
// recno) of its child; nodes of one level are chained left to right; the root
// carries the root attribute and the tree header points at it.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "store/cdx/cdx_state.h"
#include "store/on_threads.h"

namespace zentavo::store::cdx {

// Bytes compare as unsigned values, and record numbers order equal keys: ("AB", 3) comes before
// ("AB", 7). Only the shorter length is compared, so "AB" and "ABC" count as equal keys; callers
// wanting an exact match must pass padded keys.
int compareEntry(std::string_view a, RecNo ar, std::string_view b, RecNo br) {
  const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (c != 0) return c;
  if (ar != br) return ar < br ? -1 : 1;
  return 0;
}

namespace {

// One interior node passed on the way down and the child slot taken there. An insert or remove
// walks these back up to mend the parents.
struct Step {
  std::uint32_t page;
  std::size_t index;
};

// First entry of the node that is not below the target.
std::size_t nodeLowerBound(const Node& n, int k, std::string_view key, RecNo recno, bool prefix) {
  // Binary search over [lo, hi). Everything before lo is below the target and everything from hi
  // on is not, so the result equals count() when all entries are below it.
  std::size_t lo = 0, hi = n.count();
  // A prefix longer than the key length is compared only as far as the stored keys reach.
  const std::size_t plen = std::min(key.size(), static_cast<std::size_t>(k));
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    const std::string_view mk = n.key(mid, k);
    bool below;
    if (prefix) {
      below = std::memcmp(mk.data(), key.data(), plen) < 0;
    } else {
      below = compareEntry(mk, n.recnos[mid], key, recno) < 0;
    }
    if (below)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// No chain can hold more distinct pages than the file has, so a walk that takes more hops than
// this has come back to a page it already saw.
std::uint64_t pageLimit(const FileState& fs) { return fs.fileSize / kPageSize + 1; }

// From a leaf page on, the first leaf (this one or to its right) that has entries.
bool firstNonEmptyFrom(FileState& fs, const Tree& tree, std::uint32_t page, Place& place,
                       const std::string_view* afterKey, RecNo afterRecno) {
  // On false, place is left untouched, and callers rely on that to stay on their last entry.
  std::uint64_t hops = 0;
  while (page != kNoPage) {
    if (++hops > pageLimit(fs)) fs.corrupt("leaf sibling chain loops");
    const Node& n = fs.node(tree, page);
    if (!n.isLeaf()) fs.corrupt("right sibling of a leaf is not a leaf");
    if (n.count() > 0) {
      // The next leaf must begin strictly above the entry the walk came from. An equal one is
      // refused too, since it would let a walk repeat entries. Callers starting from an empty leaf
      // or from the end pass null and skip the test.
      if (afterKey && compareEntry(n.key(0, tree.keyLength), n.recnos[0], *afterKey, afterRecno) <= 0)
        fs.corrupt("leaf sibling chain out of key order");
      place = {page, 0, true};
      return true;
    }
    page = n.right;
  }
  return false;
}

bool lastNonEmptyFrom(FileState& fs, const Tree& tree, std::uint32_t page, Place& place,
                      const std::string_view* beforeKey, RecNo beforeRecno) {
  // Mirror of firstNonEmptyFrom: it walks the left links and compares each leaf's last entry,
  // which must lie strictly below the one the walk came from.
  std::uint64_t hops = 0;
  while (page != kNoPage) {
    if (++hops > pageLimit(fs)) fs.corrupt("leaf sibling chain loops");
    const Node& n = fs.node(tree, page);
    if (!n.isLeaf()) fs.corrupt("left sibling of a leaf is not a leaf");
    if (n.count() > 0) {
      const std::size_t last = n.count() - 1;
      if (beforeKey && compareEntry(n.key(last, tree.keyLength), n.recnos[last], *beforeKey, beforeRecno) >= 0)
        fs.corrupt("leaf sibling chain out of key order");
      place = {page, static_cast<std::uint32_t>(last), true};
      return true;
    }
    page = n.left;
  }
  return false;
}

// Needs a node with at least one entry; for an empty one the index would wrap around.
std::string lastKey(const Node& n, int k) { return std::string(n.key(n.count() - 1, k)); }

}  // namespace

// One search serves whole entries and prefixes. Each interior level picks the first child whose
// last entry is not below the target, which is the leftmost subtree that can hold the answer.
Place lowerBound(FileState& fs, const Tree& tree, std::string_view key, RecNo recno, bool prefix) {
  std::uint32_t page = tree.root;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    const Node& n = fs.node(tree, page);
    const std::size_t i = nodeLowerBound(n, tree.keyLength, key, recno, prefix);
    if (!n.isLeaf()) {
      // The last entry of an interior node bounds everything beneath it, so a target above it has
      // no entry at or after it here.
      if (i == n.count()) return {};
      page = n.children[i];
      continue;
    }
    if (i < n.count()) return {page, static_cast<std::uint32_t>(i), true};
    // The leaf ends below the target, so the answer is the first entry of the next leaf that has
    // one. The leaf's own last entry goes along to check the order.
    Place place;
    if (n.count() == 0) {
      if (firstNonEmptyFrom(fs, tree, n.right, place, nullptr, 0)) return place;
    } else {
      const std::string_view after = n.key(n.count() - 1, tree.keyLength);
      if (firstNonEmptyFrom(fs, tree, n.right, place, &after, n.recnos.back())) return place;
    }
    return {};
  }
  fs.corrupt("tree deeper than " + std::to_string(kMaxDepth) + " levels");
}

Place firstPlace(FileState& fs, const Tree& tree) {
  std::uint32_t page = tree.root;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    const Node& n = fs.node(tree, page);
    if (n.isLeaf()) {
      Place place;
      // The leftmost leaf may be empty, so the search goes on through the right links.
      if (firstNonEmptyFrom(fs, tree, page, place, nullptr, 0)) return place;
      return {};
    }
    if (n.count() == 0) return {};
    page = n.children.front();
  }
  fs.corrupt("tree deeper than " + std::to_string(kMaxDepth) + " levels");
}

Place lastPlace(FileState& fs, const Tree& tree) {
  std::uint32_t page = tree.root;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    const Node& n = fs.node(tree, page);
    if (n.isLeaf()) {
      Place place;
      if (lastNonEmptyFrom(fs, tree, page, place, nullptr, 0)) return place;
      return {};
    }
    if (n.count() == 0) return {};
    page = n.children.back();
  }
  fs.corrupt("tree deeper than " + std::to_string(kMaxDepth) + " levels");
}

// Moves within the leaf if it can and otherwise follows the sibling link, without going back
// through the parents. On false, place still names the entry it had.
bool stepNext(FileState& fs, const Tree& tree, Place& place) {
  const Node& n = fs.node(tree, place.leaf);
  if (place.index + 1u < n.count()) {
    ++place.index;
    return true;
  }
  if (n.count() == 0) return firstNonEmptyFrom(fs, tree, n.right, place, nullptr, 0);
  // Cached nodes stay where they are while an operation runs, so the key is
  // looked at in place.
  const std::string_view after = n.key(n.count() - 1, tree.keyLength);
  return firstNonEmptyFrom(fs, tree, n.right, place, &after, n.recnos.back());
}

bool stepPrev(FileState& fs, const Tree& tree, Place& place) {
  const Node& n = fs.node(tree, place.leaf);
  // An index equal to count() is accepted as well and steps back to the last entry.
  if (place.index > 0 && place.index <= n.count()) {
    --place.index;
    return true;
  }
  if (n.count() == 0) return lastNonEmptyFrom(fs, tree, n.left, place, nullptr, 0);
  const std::string_view before = n.key(0, tree.keyLength);
  return lastNonEmptyFrom(fs, tree, n.left, place, &before, n.recnos.front());
}

// Estimates how much of the index lies before an entry by treating all children of a node as
// equally large. If the target is in child 2 of 4 and at entry 5 of a leaf of 10, the result is
// 2/4 + 5/40 = 0.625. Leaves hold differing numbers of entries, so this is no exact count.
double placeFraction(FileState& fs, const Tree& tree, std::string_view key, RecNo recno) {
  double at = 0, width = 1;
  std::uint32_t page = tree.root;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    const Node& n = fs.node(tree, page);
    if (n.count() == 0) return at;
    // A target beyond the last entry is treated as being at it, so the result stays below 1.
    std::size_t i = std::min(nodeLowerBound(n, tree.keyLength, key, recno, false), n.count() - 1);
    width /= static_cast<double>(n.count());
    at += width * static_cast<double>(i);
    if (n.isLeaf()) return at;
    page = n.children[i];
  }
  fs.corrupt("tree deeper than " + std::to_string(kMaxDepth) + " levels");
}

// Inverse of placeFraction: 0.625 over a root of 4 children scales to 2.5, so child 2 is taken
// with 0.5 left over, which gives entry 5 in a leaf of 10. A fraction of 1 gives the last entry.
Place placeAtFraction(FileState& fs, const Tree& tree, double fraction) {
  fraction = std::clamp(fraction, 0.0, 1.0);
  std::uint32_t page = tree.root;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    const Node& n = fs.node(tree, page);
    if (n.count() == 0) {
      if (!n.isLeaf()) return {};
      Place place;
      // An empty leaf has no entry to offer, so the nearest one to the right is taken, or the last
      // of the index when nothing follows.
      if (firstNonEmptyFrom(fs, tree, n.right, place, nullptr, 0)) return place;
      return lastPlace(fs, tree);
    }
    // A hair over, so that the fraction of an entry leads back to that entry.
    const double scaled = fraction * static_cast<double>(n.count()) + 1e-9;
    // At a fraction of 1 the scaled value reaches count(), one past the last slot, hence the
    // limit.
    const std::size_t i = std::min(static_cast<std::size_t>(scaled), n.count() - 1);
    fraction = std::clamp(scaled - static_cast<double>(i), 0.0, 1.0);
    if (n.isLeaf()) return {page, static_cast<std::uint32_t>(i), true};
    page = n.children[i];
  }
  fs.corrupt("tree deeper than " + std::to_string(kMaxDepth) + " levels");
}

namespace {

// Descends towards (key, recno), recording the interior steps; at each interior
// node takes the first child whose last entry is not below the target, or the
// last child when the target is beyond them all.
std::uint32_t descend(FileState& fs, const Tree& tree, std::string_view key, RecNo recno, std::vector<Step>& path,
                      bool& beyond) {
  // Leaves path ordered from the root down, so path.back() is the leaf's parent; it stays empty
  // when the root is a leaf. The beyond flag tells the caller that the target exceeds some
  // interior bound.
  beyond = false;
  std::uint32_t page = tree.root;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    const Node& n = fs.node(tree, page);
    if (n.isLeaf()) return page;
    if (n.count() == 0) fs.corrupt("empty interior node");
    std::size_t i = nodeLowerBound(n, tree.keyLength, key, recno, false);
    if (i == n.count()) {
      beyond = true;
      i = n.count() - 1;
    }
    for (const Step& s : path)
      if (s.page == page) fs.corrupt("node reached twice on one path from the root");
    path.push_back({page, i});
    page = n.children[i];
  }
  fs.corrupt("tree deeper than " + std::to_string(kMaxDepth) + " levels");
}

// Hands out a copy: the caller's edits take effect only through storeNode. The slot is checked
// again because the parent is read anew after the levels below were changed.
Node parentAt(FileState& fs, const Tree& tree, const Step& step) {
  Node parent = fs.node(tree, step.page);
  if (parent.isLeaf() || step.index >= parent.count()) fs.corrupt("interior node changed under its own child");
  return parent;
}

void requireSameKind(FileState& fs, const Node& a, const Node& b) {
  if (a.isLeaf() != b.isLeaf()) fs.corrupt("leaves and interior nodes mixed on one level");
}

// Leaves are measured by their encoded size, since entries take differing room, and interior nodes
// by their number of entries.
bool underfull(const Node& n, int k, char pad) {
  if (n.isLeaf()) return leafBytes(n, k, pad) < static_cast<int>(kPageSize) / 2;
  return static_cast<int>(n.count()) < interiorCapacity(k) / 2;
}

// Splits an overfull node into n (left part) and the returned right part.
Node splitNode(Node& n, int k, char pad, bool append) {
  // Tries cut points until both parts fit a page. With 5 entries the order is 2, 3, 1, 4: the
  // middle first, then outward. Equal counts need not mean equal sizes in a leaf, so the middle
  // can fail where another cut works.
  const std::size_t count = n.count();
  std::vector<std::size_t> candidates;
  // When keys arrive in ascending order, cutting off just the last entry leaves the left page
  // full, where halving would leave a trail of half-empty leaves.
  if (append) candidates.push_back(count - 1);
  for (std::size_t d = 0; d < count; ++d) {
    const std::size_t half = count / 2;
    if (half + d < count && half + d > 0) candidates.push_back(half + d);
    if (d > 0 && half >= d && half - d > 0) candidates.push_back(half - d);
  }
  for (std::size_t s : candidates) {
    Node left = n;
    Node right;
    right.attributes = static_cast<std::uint16_t>(n.attributes & ~kAttrRoot);
    // Neither part keeps the root attribute: if the root was split, insertEntry puts a new one
    // above both. The page number and sibling links of the right part are left for insertEntry to
    // set.
    left.attributes = right.attributes;
    left.moveTail(s, right, k);
    if (fits(left, k, pad) && fits(right, k, pad)) {
      n = std::move(left);
      return right;
    }
  }
  throwError(ErrorCode::Invalid, "index node cannot be split");
}

// The outermost node of a level has no neighbour on that side, so callers can pass its link
// unchecked.
void setLeftLink(FileState& fs, const Tree& tree, std::uint32_t page, std::uint32_t left) {
  if (page == kNoPage) return;
  Node n = fs.node(tree, page);
  n.left = left;
  fs.storeNode(tree, n);
}

void setRightLink(FileState& fs, const Tree& tree, std::uint32_t page, std::uint32_t right) {
  if (page == kNoPage) return;
  Node n = fs.node(tree, page);
  n.right = right;
  fs.storeNode(tree, n);
}

}  // namespace

// Changes the leaf, then climbs, taking each parent as the next n, until a level needs no further
// change. Returns false, with nothing stored, if the same key and record number are already there.
bool insertEntry(FileState& fs, Tree& tree, std::string_view key, RecNo recno) {
  const int k = tree.keyLength;
  std::vector<Step> path;
  bool beyond = false;
  const std::uint32_t leafPage = descend(fs, tree, key, recno, path, beyond);
  Node n = fs.node(tree, leafPage);
  const std::size_t pos = nodeLowerBound(n, k, key, recno, false);
  if (pos < n.count() && compareEntry(n.key(pos, k), n.recnos[pos], key, recno) == 0) return false;
  n.insertEntry(pos, key, recno, 0);
  // True only for a new last entry in the rightmost leaf, the case in which splitNode may leave
  // the left part full.
  bool append = pos + 1 == n.count() && n.right == kNoPage;

  for (;;) {
    if (fits(n, k, tree.pad)) {
      fs.storeNode(tree, n);
      if (path.empty()) return true;
      const Step step = path.back();
      path.pop_back();
      Node parent = parentAt(fs, tree, step);
      const std::string last = lastKey(n, k);
      // If the node's last entry is still what the parent records, no level above can be out of
      // date and the climb ends. A new highest entry changes it at each level up to the root.
      if (compareEntry(parent.key(step.index, k), parent.recnos[step.index], last, n.recnos.back()) == 0) return true;
      parent.setEntry(step.index, last, n.recnos.back(), k);
      n = std::move(parent);
      append = false;
      continue;
    }
    // Saved before n is relinked: the old right neighbour has to point back at the new page.
    const std::uint32_t oldRight = n.right;
    Node right = splitNode(n, k, tree.pad, append);
    right.page = fs.allocate(tree);
    right.left = n.page;
    right.right = oldRight;
    n.right = right.page;
    fs.storeNode(tree, n);
    fs.storeNode(tree, right);
    setLeftLink(fs, tree, oldRight, right.page);
    if (path.empty()) {
      // The old root keeps its page as the left child, and the tree grows by one level. The header
      // is written after the new root is stored, so it never names a page without contents.
      Node root;
      root.page = fs.allocate(tree);
      root.attributes = kAttrRoot;
      root.insertEntry(0, lastKey(n, k), n.recnos.back(), n.page);
      root.insertEntry(1, lastKey(right, k), right.recnos.back(), right.page);
      fs.storeNode(tree, root);
      tree.root = root.page;
      fs.writeTreeHeader(tree);
      return true;
    }
    const Step step = path.back();
    path.pop_back();
    Node parent = parentAt(fs, tree, step);
    // The left part now ends earlier, so its entry is lowered before the right part's entry goes
    // in behind it. The parent may overflow from this and is split in the next round.
    parent.setEntry(step.index, lastKey(n, k), n.recnos.back(), k);
    parent.insertEntry(step.index + 1, lastKey(right, k), right.recnos.back(), right.page);
    // The new entry sits at step.index + 1, so it is the last one when step.index + 2 equals the
    // count: splitting child 4 of 5 leaves 6 entries, and 4 + 2 = 6.
    append = step.index + 2 == parent.count() && parent.right == kNoPage;
    n = std::move(parent);
  }
}

// Erases the entry from a copy of its leaf and climbs like insertEntry, with three outcomes per
// level: an empty node is unlinked, a thin one is merged if possible, and otherwise only the
// parent's entry is corrected.
bool removeEntry(FileState& fs, Tree& tree, std::string_view key, RecNo recno) {
  const int k = tree.keyLength;
  std::vector<Step> path;
  bool beyond = false;
  const std::uint32_t leafPage = descend(fs, tree, key, recno, path, beyond);
  // Interior entries are upper bounds, so a target above one cannot be in the tree.
  if (beyond) return false;
  Node n = fs.node(tree, leafPage);
  const std::size_t pos = nodeLowerBound(n, k, key, recno, false);
  if (pos >= n.count() || compareEntry(n.key(pos, k), n.recnos[pos], key, recno) != 0) return false;
  n.eraseEntry(pos, k);

  for (;;) {
    if (path.empty()) {
      // n is the root: an interior root with one child hands the root over to it.
      while (!n.isLeaf() && n.count() == 1) {
        // The tree loses a level here, and the loop repeats it for a chain of nodes with a single
        // child. The child takes the root attribute and no siblings, and is stored after the loop.
        Node child = fs.node(tree, n.children[0]);
        fs.release(tree, n.page);
        child.attributes |= kAttrRoot;
        child.left = kNoPage;
        child.right = kNoPage;
        n = std::move(child);
        tree.root = n.page;
        fs.writeTreeHeader(tree);
      }
      if (!n.isLeaf() && n.count() == 0) {
        // The last child is gone, so the root page itself becomes an empty leaf. The tree thus
        // keeps a root that searches and inserts can start from.
        n.attributes = kAttrRoot | kAttrLeaf;
        n.keys.clear();
        n.recnos.clear();
        n.children.clear();
      }
      fs.storeNode(tree, n);
      return true;
    }
    const Step step = path.back();
    path.pop_back();
    Node parent = parentAt(fs, tree, step);

    if (n.count() == 0) {
      // The neighbours are joined past n before its page is released, or a sibling walk would run
      // into a freed page. The parent loses the entry and may itself be empty in the next round.
      setRightLink(fs, tree, n.left, n.right);
      setLeftLink(fs, tree, n.right, n.left);
      fs.release(tree, n.page);
      parent.eraseEntry(step.index, k);
      n = std::move(parent);
      continue;
    }
    if (underfull(n, k, tree.pad)) {
      // Merge with a neighbour under the same parent when both fit one page.
      if (step.index > 0) {
        // The left neighbour is tried first and keeps its page, while n's is freed. The work is
        // done on copies, so n is still whole if the result does not fit.
        Node merged = fs.node(tree, parent.children[step.index - 1]);
        requireSameKind(fs, merged, n);
        Node tail = n;
        tail.moveTail(0, merged, k);
        if (fits(merged, k, tree.pad)) {
          merged.right = n.right;
          fs.storeNode(tree, merged);
          setLeftLink(fs, tree, n.right, merged.page);
          fs.release(tree, n.page);
          // The left slot takes over the merged node's last entry and n's slot goes. Both lie in
          // one parent, so no second branch needs mending.
          parent.setEntry(step.index - 1, lastKey(merged, k), merged.recnos.back(), k);
          parent.eraseEntry(step.index, k);
          n = std::move(parent);
          continue;
        }
      }
      if (step.index + 1 < parent.count()) {
        Node neighbour = fs.node(tree, parent.children[step.index + 1]);
        requireSameKind(fs, neighbour, n);
        // Here n keeps its page and takes in the entries of its right neighbour, whose page is
        // freed.
        Node merged = n;
        Node tail = neighbour;
        tail.moveTail(0, merged, k);
        if (fits(merged, k, tree.pad)) {
          merged.right = neighbour.right;
          fs.storeNode(tree, merged);
          setLeftLink(fs, tree, neighbour.right, merged.page);
          fs.release(tree, neighbour.page);
          parent.setEntry(step.index, lastKey(merged, k), merged.recnos.back(), k);
          parent.eraseEntry(step.index + 1, k);
          n = std::move(parent);
          continue;
        }
      }
    }
    // Reached also by a thin node that fits with neither neighbour. It stays as it is, since
    // entries are not shifted between siblings.
    fs.storeNode(tree, n);
    const std::string last = lastKey(n, k);
    // The climb ends once the recorded bound is right. Otherwise the removed entry was the node's
    // last, and the lower bound is carried upward.
    if (compareEntry(parent.key(step.index, k), parent.recnos[step.index], last, n.recnos.back()) == 0) return true;
    parent.setEntry(step.index, last, n.recnos.back(), k);
    n = std::move(parent);
  }
}

// Collects every page of the tree from its root with an explicit stack. Children are visited last
// to first, so the pages do not come in key order.
std::vector<std::uint32_t> treePages(FileState& fs, const Tree& tree) {
  std::vector<std::uint32_t> pages;
  std::set<std::uint32_t> seen;
  std::vector<std::pair<std::uint32_t, int>> stack{{tree.root, 0}};
  while (!stack.empty()) {
    auto [page, depth] = stack.back();
    stack.pop_back();
    if (depth >= kMaxDepth) fs.corrupt("tree deeper than " + std::to_string(kMaxDepth) + " levels");
    // Catches shared children and cycles, which would otherwise list a page twice or never end.
    if (!seen.insert(page).second) fs.corrupt("node reached twice in one tree");
    const Node& n = fs.node(tree, page);
    pages.push_back(page);
    if (!n.isLeaf())
      for (std::uint32_t child : n.children) stack.push_back({child, depth + 1});
  }
  return pages;
}

namespace {

// Packs the leaf that starts at entry `from` and ends before `to` at the latest
// into a new page at the end of `pages`; returns where the next leaf starts.
std::size_t packLeaf(LeafPacker& packer, int keyLength, const char* sorted, std::size_t from,
                     std::size_t to, const std::string& fileName, std::vector<std::byte>& pages,
                     std::vector<const char*>& lasts) {
  // Each entry in sorted is keyLength key bytes followed by a big-endian record number of 4 bytes.
  packer.reset();
  std::size_t i = from;
  for (; i < to; ++i) {
    const char* entry = sorted + i * (static_cast<std::size_t>(keyLength) + 4);
    if (!packer.add(entry, readBe32(reinterpret_cast<const std::byte*>(entry + keyLength)))) break;
  }
  // An entry refused by an empty leaf would be refused by the next one too, and the caller's loop
  // would make no progress.
  if (i == from && from < to) throwError(ErrorCode::Invalid, fileName + ": key does not fit an index leaf");
  pages.resize(pages.size() + kPageSize);
  // Sibling links are filled in when the leaves are placed.
  packer.encode(kAttrLeaf, 0, 0, Page(pages.data() + pages.size() - kPageSize, kPageSize));
  // The null stands for an empty leaf, which arises only when there are no entries at all.
  lasts.push_back(packer.count() > 0 ? packer.lastKey() : nullptr);
  return i;
}

// Leaves are packed in stretches of this many entries, each on a thread of its
// own, as if the entries before did not exist: a leaf begins where a stretch
// does, so the leaf before is cut short there. What a leaf holds so depends on
// the entries alone, never on the machine's threads.
constexpr std::size_t kLeafStretch = 1u << 16;

}  // namespace

// Turns sorted entries into encoded leaf pages, with one pointer per leaf to its last entry.
// placeLeaves reads key and record number through these pointers, so sorted has to stay alive
// until then.
void packLeaves(int keyLength, char pad, const char* sorted, std::size_t n, const std::string& fileName,
                std::vector<std::byte>& pages, std::vector<const char*>& lasts, unsigned threads) {
  pages.clear();
  lasts.clear();
  // Rounds up: 150000 entries make 3 stretches, the last of 18928. No entries still make one,
  // because an index needs a leaf as its root.
  const std::size_t count = std::max<std::size_t>(1, (n + kLeafStretch - 1) / kLeafStretch);
  struct Stretch {
    std::vector<std::byte> pages;
    std::vector<const char*> lasts;
  };
  std::vector<Stretch> stretches(count);
  auto pack = [&](std::size_t j, std::vector<std::byte>& into, std::vector<const char*>& intoLasts) {
    LeafPacker packer(keyLength, pad);
    const std::size_t end = std::min(n, (j + 1) * kLeafStretch);
    std::size_t i = j * kLeafStretch;
    // The body runs once even for an empty range, which yields the single empty leaf.
    do i = packLeaf(packer, keyLength, sorted, i, end, fileName, into, intoLasts);
    while (i < end);
  };
  if (count == 1) {
    pack(0, pages, lasts);
    return;
  }
  std::atomic<std::size_t> next{0};
  onThreads(static_cast<unsigned>(std::clamp<std::size_t>(threads, 1, count)), [&](unsigned) {
    // Threads draw stretch numbers from the shared counter, and each stretch writes only to its
    // own slot, so the buffers need no lock. The slots are joined in order afterwards, whichever
    // thread finished first.
    for (std::size_t j; (j = next.fetch_add(1)) < count;) pack(j, stretches[j].pages, stretches[j].lasts);
  });
  std::size_t bytes = 0;
  for (const Stretch& st : stretches) bytes += st.pages.size();
  pages.reserve(bytes);
  for (Stretch& st : stretches) {
    pages.insert(pages.end(), st.pages.begin(), st.pages.end());
    lasts.insert(lasts.end(), st.lasts.begin(), st.lasts.end());
    // Swapping with an empty vector gives the memory back at once, so the copies do not all exist
    // twice until the end.
    std::vector<std::byte>().swap(st.pages);
  }
}

// Gives the packed leaves their page numbers, builds the interior levels over them and writes it
// all as one run at the end of the file. It sets the root in tree but does not write the tree
// header, which is left to the caller.
void placeLeaves(FileState& fs, Tree& tree, std::vector<std::byte>& pages, const std::vector<const char*>& lasts) {
  const int k = tree.keyLength;
  // Asking for 0 pages only tells where the file ends. Nothing else may allocate before the call
  // at the bottom claims the run, or the page numbers worked out here would collide.
  const std::uint32_t base = fs.allocateAtEnd(0);
  // Pages are numbered in the order they were made: the leaves, then each
  // interior level from the bottom up.
  const std::size_t leaves = lasts.size();
  for (std::size_t i = 0; i < leaves; ++i) {
    std::byte* p = pages.data() + i * kPageSize;
    const std::uint32_t page = base + static_cast<std::uint32_t>(i * kPageSize);
    // Page numbers are byte offsets, so neighbours lie kPageSize apart. The first and last leaf
    // have no sibling on their outer side.
    writeLe32(p + 4, i == 0 ? kNoPage : page - kPageSize);
    writeLe32(p + 8, i + 1 == leaves ? kNoPage : page + kPageSize);
  }
  struct Upper {
    const char* entry;
    std::uint32_t page;
  };
  std::vector<Upper> level(leaves);
  for (std::size_t i = 0; i < leaves; ++i) level[i] = {lasts[i], base + static_cast<std::uint32_t>(i * kPageSize)};
  std::uint32_t nextPage = base + static_cast<std::uint32_t>(leaves * kPageSize);
  std::vector<std::byte> interior;
  const int capacity = interiorCapacity(k);
  // Each round groups the nodes of one level under new parents until one is left: with a capacity
  // of 100, 250 leaves get parents of 100, 100 and 50, and those three get a root. A single leaf
  // skips the loop and is the root itself.
  while (level.size() > 1) {
    std::vector<Upper> upper;
    std::uint32_t prev = kNoPage;
    for (std::size_t from = 0; from < level.size(); from += static_cast<std::size_t>(capacity)) {
      const std::size_t to = std::min(level.size(), from + static_cast<std::size_t>(capacity));
      Node node;
      node.page = nextPage;
      nextPage += kPageSize;
      node.attributes = 0;
      node.left = prev;
      // The next node of this level is made right after this one, so its page number is known
      // before it exists.
      node.right = to == level.size() ? kNoPage : node.page + kPageSize;
      for (std::size_t i = from; i < to; ++i)
        node.insertEntry(node.count(), std::string_view(level[i].entry, static_cast<std::size_t>(k)),
                         readBe32(reinterpret_cast<const std::byte*>(level[i].entry + k)), level[i].page);
      interior.resize(interior.size() + kPageSize);
      encodeNode(node, k, tree.pad, Page(interior.data() + interior.size() - kPageSize, kPageSize));
      // A parent's bound is the last entry of its last child, which keeps the interior invariant
      // on every level.
      upper.push_back({level[to - 1].entry, node.page});
      prev = node.page;
    }
    level = std::move(upper);
  }
  const std::uint32_t root = level.front().page;
  // The root is the page made last: the final interior page or, without any, the only leaf. It is
  // already encoded, so the attribute is set in its first two bytes.
  std::byte* attr = interior.empty() ? pages.data() : interior.data() + (interior.size() - kPageSize);
  writeLe16(attr, static_cast<std::uint16_t>(readLe16(attr) | kAttrRoot));

  fs.file.writeAt(base, pages);
  // The interior pages go directly behind the leaves, as their numbers assumed.
  if (!interior.empty()) fs.file.writeAt(base + static_cast<std::uint32_t>(pages.size()), interior);
  // A bulk build ends in a sync: these pages start on their way now.
  fs.file.startWriteback(base, pages.size() + interior.size());
  fs.allocateAtEnd((nextPage - base) / kPageSize);
  tree.root = root;
  tree.freeHead = 0;
}

// The entries must already be in compareEntry order, with keys padded to full length; neither is
// checked here.
void bulkLoad(FileState& fs, Tree& tree, const char* sorted, std::size_t count) {
  std::vector<std::byte> pages;
  std::vector<const char*> lasts;
  packLeaves(tree.keyLength, tree.pad, sorted, count, fs.name, pages, lasts);
  placeLeaves(fs, tree, pages, lasts);
}

}  // namespace zentavo::store::cdx
