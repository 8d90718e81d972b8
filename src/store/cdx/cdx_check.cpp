// Structural verification of one tree of a compound index: walks it level by
// level and reports every fault it can name instead of stopping at the first.
#include <cstdio>
#include <map>

#include "store/cdx/cdx_state.h"

namespace zentavo::store::cdx {

namespace {

// Checks a tree breadth first: each pass takes the pages of one level from left to right, compares
// them with their neighbours and with the entry their parent holds, and collects the children for
// the next pass. Leaf entries are compared in one running order across page borders. The tree's
// free list follows. Faults go to the caller's list, and the caller's page set is shared between
// trees, so a page claimed by two of them shows up.
std::string hex(std::uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
  return buf;
}

struct Expected {
  std::string key;
  RecNo recno;
};

}  // namespace

void checkTree(FileState& fs, const Tree& tree, const std::string& label, RecNo maxRecno, bool distinctKeys,
               std::vector<std::string>& faults, std::set<std::uint32_t>& used) {
  auto fault = [&](const std::string& what) { faults.push_back(label + ": " + what); };
  const int k = tree.keyLength;
  try {
    std::vector<std::uint32_t> level{tree.root};
    // For each child page, the parent's copy of its last entry, filled while one level is read and
    // looked up on the next.
    std::map<std::uint32_t, Expected> expected;
    std::string prevKey;
    RecNo prevRecno = 0;
    bool havePrev = false;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
      std::vector<std::uint32_t> below;
      bool leafLevel = false;
      for (std::size_t i = 0; i < level.size(); ++i) {
        const std::uint32_t page = level[i];
        const std::string where = "node " + hex(page);
        if (!used.insert(page).second) {
          fault(where + " is used more than once");
          return;
        }
        const Node& n = fs.node(tree, page);
        // The first node decides what the level is; a mixed level cannot be walked further, so it
        // ends the check.
        if (i == 0) leafLevel = n.isLeaf();
        if (n.isLeaf() != leafLevel) {
          fault(where + ": leaves and interior nodes mixed on one level");
          return;
        }
        if (n.isRoot() != (depth == 0)) fault(where + (depth == 0 ? ": root lacks the root attribute" : ": root attribute below the root"));
        const std::uint32_t wantLeft = i > 0 ? level[i - 1] : kNoPage;
        const std::uint32_t wantRight = i + 1 < level.size() ? level[i + 1] : kNoPage;
        if (n.left != wantLeft) fault(where + ": left sibling " + hex(n.left) + ", expected " + hex(wantLeft));
        if (n.right != wantRight) fault(where + ": right sibling " + hex(n.right) + ", expected " + hex(wantRight));
        if (n.count() == 0 && depth > 0) fault(where + ": empty node below the root");
        auto exp = expected.find(page);
        if (exp != expected.end() && n.count() > 0) {
          const std::size_t last = n.count() - 1;
          if (compareEntry(n.key(last, k), n.recnos[last], exp->second.key, exp->second.recno) != 0)
            fault(where + ": parent entry differs from the node's last key");
        }
        if (!n.isLeaf()) {
          for (std::size_t j = 0; j < n.count(); ++j) {
            below.push_back(n.children[j]);
            expected[n.children[j]] = {std::string(n.key(j, k)), n.recnos[j]};
          }
          continue;
        }
        if (n.freeField != n.freeComputed)
          fault(where + ": free-space field " + std::to_string(n.freeField) + ", actual " + std::to_string(n.freeComputed));
        for (std::size_t j = 0; j < n.count(); ++j) {
          const std::string_view key = n.key(j, k);
          const RecNo recno = n.recnos[j];
          if (havePrev) {
            const int c = compareEntry(key, recno, prevKey, prevRecno);
            if (c <= 0) fault(where + ": entry " + std::to_string(j) + " out of order");
            else if (distinctKeys && key == prevKey) fault(where + ": duplicate key in a unique tag");
          }
          // A limit of 0 turns the range check off; the tag list needs that, as its record numbers
          // are header offsets.
          if (maxRecno > 0 && (recno < 1 || recno > maxRecno))
            fault(where + ": record number " + std::to_string(recno) + " outside 1.." + std::to_string(maxRecno));
          prevKey.assign(key);
          prevRecno = recno;
          havePrev = true;
        }
      }
      if (leafLevel) break;
      if (depth + 1 == kMaxDepth) fault("tree deeper than " + std::to_string(kMaxDepth) + " levels");
      level = std::move(below);
    }
    // A free page starts with the little-endian offset of the next one, and 0 or kNoPage ends the
    // list. Adding each page to the set also stops a list that loops.
    for (std::uint32_t page = tree.freeHead; page != 0 && page != kNoPage;) {
      fs.checkPage(page);
      if (!used.insert(page).second) {
        fault("free page " + hex(page) + " is in use or listed twice");
        break;
      }
      std::array<std::byte, 4> next{};
      fs.readBytes(page, next, "free index page");
      page = readLe32(next.data());
    }
  } catch (const Error& e) {
    // A page that cannot be read or decoded ends this tree's check as one more fault, so the
    // caller can go on to the next tree.
    fault(e.what());
  }
}

}  // namespace zentavo::store::cdx
