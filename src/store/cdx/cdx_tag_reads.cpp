// CdxTag's reading operations: seeks, walks by steps and batches, counts and
// fractions, each one read operation on the node cache (cdx_state.h).
#include "store/cdx/cdx_file.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "store/cdx/cdx_state.h"

namespace zentavo::store {

using cdx::FileState;
using cdx::Place;
using cdx::TagState;

// ---- CdxTag ----

CdxTagInfo CdxTag::info() const {
  // The directory is brought up to date first, because a tag can vanish while this object still
  // holds its state. The info is returned as a copy, so it stays readable after the operation
  // ends.
  return m_file->readOp([&] {
    m_file->ensureDirectory();
    if (!m_tag->present) throwError(ErrorCode::NotFound, m_file->name + ": tag " + m_tag->info.name + " no longer exists");
    return m_tag->info;
  });
}

// Returns a reference into the tag's state without a read operation, so it works even for a tag
// that is no longer present.
const std::string& CdxTag::name() const { return m_tag->info.name; }

// Must run inside a read operation. Recording checkedLeaf is what lets a later skip() within the
// same leaf go without one.
void CdxTag::setPlace(CdxPosition& pos, std::uint32_t leaf, std::uint32_t index) const {
  placeIn(pos, m_file->node(m_tag->tree, leaf), index);
  m_file->checkedLeaf = leaf;
}

// Copies key and record number besides page and index. Once the stamp differs, page and index mean
// nothing, and the walks find the entry again by its key and record number.
void CdxTag::placeIn(CdxPosition& pos, const cdx::Node& n, std::uint32_t index) const {
  pos.m_valid = true;
  pos.m_leaf = n.page;
  pos.m_index = index;
  pos.m_stamp = m_file->stamp;
  pos.m_key.assign(n.key(index, m_tag->tree.keyLength));
  pos.m_recno = n.recnos[index];
}

// Stored keys compare at full length, so a short key is filled up with the tag's pad character:
// "ab" in a tag of key length 4 padded with blanks becomes "ab" and two blanks. A longer key
// throws rather than being cut, which could make it match a different key.
std::string CdxTag::padKey(std::string_view key) const {
  const auto k = static_cast<std::size_t>(m_tag->tree.keyLength);
  if (key.size() > k)
    throwError(ErrorCode::Invalid, m_file->name + ": key of " + std::to_string(key.size()) + " bytes for tag " +
                                       m_tag->info.name + " of key length " + std::to_string(k));
  std::string out(key);
  out.resize(k, m_tag->tree.pad);
  return out;
}

// Compares only the bytes of the prefix, so the 0 passed as record number plays no part. The entry
// found is the first one not below the prefix and need not start with it; an empty prefix gives
// the first entry. When every key is lower, the position returned was never placed.
CdxPosition CdxTag::seek(std::string_view prefix) const {
  return m_file->readOp([&] {
    TagState& t = m_file->usable(m_tag);
    const Place p = cdx::lowerBound(*m_file, t.tree, prefix, 0, true);
    CdxPosition pos;
    if (p.valid) setPlace(pos, p.leaf, p.index);
    return pos;
  });
}

// Finds the exact entry or, if there is none, the next higher one; the caller has to compare to
// know which. With recno 0 it lands on the first entry of that key.
CdxPosition CdxTag::seek(std::string_view key, RecNo recno) const {
  return m_file->readOp([&] {
    TagState& t = m_file->usable(m_tag);
    const std::string full = padKey(key);
    const Place p = cdx::lowerBound(*m_file, t.tree, full, recno, false);
    CdxPosition pos;
    if (p.valid) setPlace(pos, p.leaf, p.index);
    return pos;
  });
}

CdxPosition CdxTag::first() const {
  return m_file->readOp([&] {
    TagState& t = m_file->usable(m_tag);
    const Place p = cdx::firstPlace(*m_file, t.tree);
    CdxPosition pos;
    if (p.valid) setPlace(pos, p.leaf, p.index);
    return pos;
  });
}

CdxPosition CdxTag::last() const {
  return m_file->readOp([&] {
    TagState& t = m_file->usable(m_tag);
    const Place p = cdx::lastPlace(*m_file, t.tree);
    CdxPosition pos;
    if (p.valid) setPlace(pos, p.leaf, p.index);
    return pos;
  });
}

// On failure pos stays on the entry it had, since skip() writes it only after a move.
bool CdxTag::next(CdxPosition& pos) const { return skip(pos, 1) == 1; }

bool CdxTag::prev(CdxPosition& pos) const { return skip(pos, -1) == -1; }

// Returns the signed number of steps made, which is short of n at either end of the index: with
// two entries left, skip(pos, 5) returns 2 and leaves pos on the last one.
std::int64_t CdxTag::skip(CdxPosition& pos, std::int64_t n) const {
  if (pos.atEnd() || n == 0) return 0;
  // A step within the leaf the last reading operation placed a position in needs
  // only the version, read from the mapped header; it takes no lock and no read.
  if (m_file->checkedLeaf == pos.m_leaf && pos.m_stamp == m_file->stamp && m_file->versionUnchanged()) {
    // The leaf may have left the cache, or the target may lie outside it; both cases fall through
    // to the full read operation below.
    auto it = m_file->cache.find(pos.m_leaf);
    if (it != m_file->cache.end()) {
      const std::int64_t to = static_cast<std::int64_t>(pos.m_index) + n;
      if (to >= 0 && to < static_cast<std::int64_t>(it->second->count())) {
        placeIn(pos, *it->second, static_cast<std::uint32_t>(to));
        return n;
      }
    }
  }
  return m_file->readOp([&]() -> std::int64_t {
    TagState& t = m_file->usable(m_tag);
    const int k = t.tree.keyLength;
    // Negating n directly would overflow for the lowest 64-bit value, so one is added before and
    // after: for -3 this gives 2 + 1 = 3.
    const std::uint64_t want = n > 0 ? static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(-(n + 1)) + 1;
    std::uint64_t moved = 0;
    Place p{pos.m_leaf, pos.m_index, true};
    // The stamp is tested first, so the node is looked up by its old page number only while that
    // number still holds.
    const bool fresh = pos.m_stamp == m_file->stamp && m_file->node(t.tree, p.leaf).count() > p.index;
    if (!fresh) {
      // The file changed since pos was taken: find pos's entry again. When it is
      // gone, the entry that took its place is already one step on.
      p = cdx::lowerBound(*m_file, t.tree, pos.m_key, pos.m_recno, false);
      // Going backward needs no such correction when an entry was found: if pos's own is gone, p
      // stands just after the gap, and one stepPrev reaches the true predecessor.
      if (n > 0) {
        if (!p.valid) return 0;
        const cdx::Node& node = m_file->node(t.tree, p.leaf);
        if (cdx::compareEntry(node.key(p.index, k), node.recnos[p.index], pos.m_key, pos.m_recno) != 0) moved = 1;
      } else if (!p.valid) {
        // Nothing is left at or above pos, so the last entry is itself the first step back.
        p = cdx::lastPlace(*m_file, t.tree);
        if (!p.valid) return 0;
        moved = 1;
      }
    }
    if (n > 0) {
      while (moved < want && cdx::stepNext(*m_file, t.tree, p)) ++moved;
    } else {
      while (moved < want && cdx::stepPrev(*m_file, t.tree, p)) ++moved;
    }
    // With no step made pos is left alone, including its old stamp, so the next call searches by
    // key again.
    if (moved > 0) setPlace(pos, p.leaf, p.index);
    return n > 0 ? static_cast<std::int64_t>(moved) : -static_cast<std::int64_t>(moved);
  });
}

std::vector<CdxEntry> CdxTag::read(CdxPosition& pos, std::size_t count) const {
  std::vector<CdxEntry> out;
  read(pos, count, out);
  return out;
}

// Copies up to count entries starting with the one at pos, and leaves pos on the last one copied,
// not behind it. A caller reading in batches must step once between them or it gets that entry
// twice. Strings already in out are reused to save allocations.
void CdxTag::read(CdxPosition& pos, std::size_t count, std::vector<CdxEntry>& out) const {
  std::size_t n = 0;
  if (!pos.atEnd() && count > 0) {
    n = m_file->readOp([&]() -> std::size_t {
      TagState& t = m_file->usable(m_tag);
      const int k = t.tree.keyLength;
      Place p{pos.m_leaf, pos.m_index, true};
      if (pos.m_stamp != m_file->stamp || m_file->node(t.tree, p.leaf).count() <= p.index) {
        p = cdx::lowerBound(*m_file, t.tree, pos.m_key, pos.m_recno, false);
        if (!p.valid) return 0;
      }
      std::size_t got = 0;
      const cdx::Node* node = &m_file->node(t.tree, p.leaf);
      for (;;) {
        // Whole leaves at a time; the next leaf only through the sibling walk.
        if (got < out.size()) {
          out[got].key.assign(node->key(p.index, k));
          out[got].recno = node->recnos[p.index];
        } else {
          out.push_back({std::string(node->key(p.index, k)), node->recnos[p.index]});
        }
        if (++got == count) break;
        if (p.index + 1 < node->count()) {
          ++p.index;
          continue;
        }
        Place q = p;
        if (!cdx::stepNext(*m_file, t.tree, q)) break;
        p = q;
        node = &m_file->node(t.tree, p.leaf);
      }
      setPlace(pos, p.leaf, p.index);
      return got;
    });
  }
  // Cuts off entries left from an earlier, longer batch; with nothing read, out ends up empty.
  out.resize(n);
}

// Unlike read(), this leaves pos where it is and can go either way. It collects record numbers
// until count is reached, the index ends, or a key no longer starts with prefix.
void CdxTag::recnosFrom(const CdxPosition& pos, bool forward, std::string_view prefix, std::size_t count,
                        std::vector<RecNo>& out) const {
  out.clear();
  if (pos.atEnd() || count == 0) return;
  m_file->readOp([&] {
    out.clear();  // again when the operation restarts
    TagState& t = m_file->usable(m_tag);
    const int k = t.tree.keyLength;
    Place p{pos.m_leaf, pos.m_index, true};
    if (pos.m_stamp != m_file->stamp || m_file->node(t.tree, p.leaf).count() <= p.index) {
      // The file changed since pos was taken: its entry or, when gone, the one after.
      p = cdx::lowerBound(*m_file, t.tree, pos.m_key, pos.m_recno, false);
      if (!forward) {
        if (!p.valid) {
          p = cdx::lastPlace(*m_file, t.tree);
        } else {
          const cdx::Node& n = m_file->node(t.tree, p.leaf);
          if (cdx::compareEntry(n.key(p.index, k), n.recnos[p.index], pos.m_key, pos.m_recno) != 0 &&
              !cdx::stepPrev(*m_file, t.tree, p))
            return;
        }
      }
      if (!p.valid) return;
    }
    const cdx::Node* node = &m_file->node(t.tree, p.leaf);
    for (;;) {
      // Keys sharing a prefix lie next to each other, so the first mismatch ends the run. The
      // entry at pos is tested too, so the result may be empty.
      if (!prefix.empty() && node->key(p.index, k).substr(0, prefix.size()) != prefix) break;
      out.push_back(node->recnos[p.index]);
      if (out.size() == count) break;
      if (forward && p.index + 1 < node->count()) {
        ++p.index;
        continue;
      }
      if (!forward && p.index > 0) {
        --p.index;
        continue;
      }
      if (!(forward ? cdx::stepNext(*m_file, t.tree, p) : cdx::stepPrev(*m_file, t.tree, p))) break;
      node = &m_file->node(t.tree, p.leaf);
    }
  });
}

std::vector<CdxEntry> CdxTag::entries() const {
  return m_file->readOp([&] {
    TagState& t = m_file->usable(m_tag);
    std::vector<CdxEntry> out;
    Place p = cdx::firstPlace(*m_file, t.tree);
    while (p.valid) {
      const cdx::Node& n = m_file->node(t.tree, p.leaf);
      out.push_back({std::string(n.key(p.index, t.tree.keyLength)), n.recnos[p.index]});
      if (!cdx::stepNext(*m_file, t.tree, p)) break;
    }
    return out;
  });
}

// Adds up leaf sizes without decoding a key for each entry: leaves of 10, 0 and 7 entries give 17.
std::uint64_t CdxTag::keyCount() const {
  return m_file->readOp([&] {
    TagState& t = m_file->usable(m_tag);
    std::uint64_t count = 0;
    Place p = cdx::firstPlace(*m_file, t.tree);
    while (p.valid) {
      const cdx::Node& n = m_file->node(t.tree, p.leaf);
      count += n.count() - p.index;
      // Jumping to the last entry makes the following stepNext leave this leaf, so no entry is
      // counted twice.
      p.index = static_cast<std::uint32_t>(n.count() - 1);
      if (!cdx::stepNext(*m_file, t.tree, p)) break;
    }
    return count;
  });
}

double CdxTag::fraction(const CdxPosition& pos) const {
  if (pos.atEnd()) return 0;
  return m_file->readOp([&] {
    TagState& t = m_file->usable(m_tag);
    return cdx::placeFraction(*m_file, t.tree, pos.m_key, pos.m_recno);
  });
}

// Samples at j / (count + 1), so the two ends are left out: a count of 3 asks for 0.25, 0.5 and
// 0.75. A small index can yield the same entry more than once, and an empty one yields nothing.
std::vector<std::string> CdxTag::spacedEntries(std::size_t count) const {
  return m_file->readOp([&] {
    TagState& t = m_file->usable(m_tag);
    const auto k = static_cast<std::size_t>(t.tree.keyLength);
    std::vector<std::string> out;
    out.reserve(count);
    for (std::size_t j = 1; j <= count; ++j) {
      const Place p = cdx::placeAtFraction(*m_file, t.tree, static_cast<double>(j) / static_cast<double>(count + 1));
      if (!p.valid) continue;
      const cdx::Node& n = m_file->node(t.tree, p.leaf);
      std::string e(n.key(p.index, t.tree.keyLength));
      if (e.size() > k) continue;
      e.resize(k, t.tree.pad);
      char recno[4];
      // Big-endian, so that comparing whole samples byte by byte orders equal keys by record
      // number. It is also the layout the bulk load reads.
      cdx::writeBe32(reinterpret_cast<std::byte*>(recno), n.recnos[p.index]);
      e.append(recno, 4);
      out.push_back(std::move(e));
    }
    return out;
  });
}

CdxPosition CdxTag::atFraction(double fraction) const {
  return m_file->readOp([&] {
    TagState& t = m_file->usable(m_tag);
    const Place p = cdx::placeAtFraction(*m_file, t.tree, fraction);
    CdxPosition pos;
    if (p.valid) setPlace(pos, p.leaf, p.index);
    return pos;
  });
}

}  // namespace zentavo::store
