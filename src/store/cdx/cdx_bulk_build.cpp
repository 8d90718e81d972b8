// Building a tag from scratch: the keys sorted (radix and comparison sorts, on
// several threads, or dealt into buckets as they come), packed into full leaves
// and written with the levels above them, then switched in for the old tag.
#include "store/cdx/cdx_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

#include "store/cdx/cdx_state.h"
#include "store/on_threads.h"

namespace zentavo::store {

using cdx::FileState;
using cdx::Place;
using cdx::TagState;

namespace {

struct SortItem {
  std::uint64_t head = 0;
  const char* entry = nullptr;
};

// Stable sort of items by head, one counting pass per byte of the head that
// differs between items (bytes all items share cost nothing).
void radixSortHeads(SortItem* items, std::size_t n, std::uint64_t varying, std::vector<SortItem>& scratch) {
  std::array<std::array<std::size_t, 256>, 8> counts{};
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t h = items[i].head;
    for (int b = 0; b < 8; ++b) ++counts[b][(h >> (8 * b)) & 0xFF];
  }
  if (scratch.size() < n) scratch.resize(n);
  SortItem* from = items;
  SortItem* to = scratch.data();
  for (int b = 0; b < 8; ++b) {
    if (((varying >> (8 * b)) & 0xFF) == 0) continue;
    std::array<std::size_t, 256> at{};
    std::size_t sum = 0;
    for (int d = 0; d < 256; ++d) {
      at[d] = sum;
      sum += counts[b][d];
    }
    for (std::size_t i = 0; i < n; ++i) to[at[(from[i].head >> (8 * b)) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != items) std::copy(from, from + n, items);
}

// Sorts entries of `stride` bytes by their bytes, eight at a time: the items
// are ordered by the eight bytes from `offset` on as one integer, and each run
// of items equal there by the next eight. A stretch of bytes every item shares
// is stepped over, and a run that is in order already (entries met in record
// order usually are, once their keys are equal) is left as it is.
void sortEntries(SortItem* items, std::size_t n, std::size_t offset, std::size_t stride, std::vector<SortItem>& scratch) {
  while (n > 1 && offset < stride) {
    std::uint64_t varying = 0;
    bool ordered = true;
    for (std::size_t i = 0; i < n; ++i) {
      if (i + 16 < n) __builtin_prefetch(items[i + 16].entry + offset);
      const char* e = items[i].entry + offset;
      std::uint64_t head = 0;
      if (offset + 8 <= stride) {
        std::memcpy(&head, e, 8);
        head = __builtin_bswap64(head);
      } else {
        for (std::size_t b = 0; b < 8; ++b) head = head << 8 | (offset + b < stride ? static_cast<unsigned char>(e[b]) : 0u);
      }
      items[i].head = head;
      if (i > 0) {
        varying |= head ^ items[0].head;
        ordered = ordered && items[i - 1].head <= head;
      }
    }
    if (varying != 0) {
      if (!ordered) {
        if (n >= 512) radixSortHeads(items, n, varying, scratch);
        else std::sort(items, items + n, [](const SortItem& a, const SortItem& b) { return a.head < b.head; });
      }
      break;
    }
    offset += 8;  // all equal here: on to the next eight bytes
  }
  if (n <= 1 || offset + 8 >= stride) return;
  for (std::size_t run = 0; run < n;) {
    std::size_t runEnd = run + 1;
    while (runEnd < n && items[runEnd].head == items[run].head) ++runEnd;
    if (runEnd - run > 1) sortEntries(items + run, runEnd - run, offset + 8, stride, scratch);
    run = runEnd;
  }
}

}  // namespace

CdxTag CdxFile::buildTag(const CdxTagInfo& in, std::vector<std::pair<std::string, RecNo>> keys) {
  return buildTag(sortKeys(in, std::move(keys), m_state->name));
}

CdxFile::SortedKeys CdxFile::sortKeys(const CdxTagInfo& in, std::vector<std::pair<std::string, RecNo>> keys,
                                      const std::string& fileName) {
  const CdxTagInfo info = cdx::normalised(in, fileName);
  const auto k = static_cast<std::size_t>(info.keyLength);
  const char pad = info.binaryKey ? '\0' : ' ';
  // Entries as key bytes followed by the big-endian record number, so that one
  // memcmp orders them by (key, recno).
  const std::size_t stride = k + 4;
  std::string flat(keys.size() * stride, '\0');
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto& [key, recno] = keys[i];
    if (key.size() > k)
      throwError(ErrorCode::Invalid, fileName + ": key of " + std::to_string(key.size()) + " bytes for tag " +
                                         info.name + " of key length " + std::to_string(k));
    if (recno == 0) throwError(ErrorCode::Invalid, fileName + ": record number 0 in tag " + info.name);
    char* dst = flat.data() + i * stride;
    std::memcpy(dst, key.data(), key.size());
    std::memset(dst + key.size(), pad, k - key.size());
    cdx::writeBe32(reinterpret_cast<std::byte*>(dst + k), recno);
  }
  keys.clear();
  keys.shrink_to_fit();
  std::vector<std::string> parts;
  parts.push_back(std::move(flat));
  return sortEntriesOf(info, std::move(parts), fileName);
}

CdxTag CdxFile::buildTag(const CdxTagInfo& in, std::string_view packedKeys, const std::vector<RecNo>& recnos) {
  const CdxTagInfo info = cdx::normalised(in, m_state->name);
  const auto k = static_cast<std::size_t>(info.keyLength);
  if (packedKeys.size() != recnos.size() * k)
    throwError(ErrorCode::Invalid, m_state->name + ": tag " + info.name + ": " + std::to_string(packedKeys.size()) +
                                       " key bytes for " + std::to_string(recnos.size()) + " keys of " +
                                       std::to_string(k) + " bytes");
  const std::size_t stride = k + 4;
  std::string flat(recnos.size() * stride, '\0');
  for (std::size_t i = 0; i < recnos.size(); ++i) {
    if (recnos[i] == 0) throwError(ErrorCode::Invalid, m_state->name + ": record number 0 in tag " + info.name);
    char* dst = flat.data() + i * stride;
    std::memcpy(dst, packedKeys.data() + i * k, k);
    cdx::writeBe32(reinterpret_cast<std::byte*>(dst + k), recnos[i]);
  }
  std::vector<std::string> parts;
  parts.push_back(std::move(flat));
  return buildTag(sortEntriesOf(info, std::move(parts), m_state->name));
}

CdxFile::SortedKeys CdxFile::sortEntryBlock(const CdxTagInfo& info, std::string entries, const std::string& fileName,
                                            unsigned threads) {
  std::vector<std::string> parts;
  parts.push_back(std::move(entries));
  return sortEntryParts(info, std::move(parts), fileName, threads);
}

CdxFile::SortedKeys CdxFile::sortEntryParts(const CdxTagInfo& in, std::vector<std::string> parts, const std::string& fileName,
                                            unsigned threads) {
  const CdxTagInfo info = cdx::normalised(in, fileName);
  for (const std::string& part : parts)
    if (part.size() % (static_cast<std::size_t>(info.keyLength) + 4) != 0)
      throwError(ErrorCode::Invalid, fileName + ": tag " + info.name + ": entries are not of key length " +
                                         std::to_string(info.keyLength) + " plus a record number");
  return sortEntriesOf(info, std::move(parts), fileName, threads);
}

CdxTag CdxFile::buildTagFromEntries(const CdxTagInfo& info, std::string entries) {
  return buildTag(sortEntryBlock(info, std::move(entries), m_state->name));
}

namespace {

// Whether entry `e`, which follows `previous` in tag order, is left out of the
// tag: a later record of a key in a unique tag, or the same entry twice. Throws
// for a duplicate key in a candidate tag.
bool leftOut(const CdxTagInfo& info, std::size_t k, const char* previous, const char* e, const std::string& fileName) {
  if (!previous || std::memcmp(previous, e, k) != 0) return false;
  if (info.candidate) throwError(ErrorCode::Invalid, fileName + ": uniqueness of index " + info.name + " is violated");
  return info.unique || std::memcmp(previous + k, e + k, 4) == 0;
}

// Copies the sorted items' entries out end to end from `out` on, leaving out
// what leftOut says; returns the number copied. Reading the entries in tag
// order jumps around memory, so they are fetched ahead.
std::size_t copyOut(const CdxTagInfo& info, const SortItem* items, std::size_t n, std::size_t stride, char* out,
                    const std::string& fileName) {
  const std::size_t k = stride - 4;
  const char* previous = nullptr;
  char* const begin = out;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + 16 < n) __builtin_prefetch(items[i + 16].entry);
    const char* e = items[i].entry;
    if (leftOut(info, k, previous, e, fileName)) continue;
    std::memcpy(out, e, stride);
    previous = out;
    out += stride;
  }
  return static_cast<std::size_t>(out - begin) / stride;
}

constexpr std::size_t kEntriesPerThread = 1u << 16;  // fewer than this are not worth a thread

// Finds the bucket of an entry among sorted bounds (the number of bounds not
// above it) with few compares: entries are told apart by up to eight of the
// byte positions where the bounds differ, read as one integer. An entry must
// hold what every bound holds at the other positions before the last of
// those; one that does not, or that ties a bound there, is compared whole.
class BucketFinder {
 public:
  BucketFinder(const std::vector<const char*>& bounds, std::size_t stride) : m_bounds(bounds), m_stride(stride) {
    auto varies = [&](std::size_t p) {
      return std::any_of(bounds.begin(), bounds.end(), [&](const char* b) { return b[p] != bounds.front()[p]; });
    };
    for (std::size_t p = 0; p < stride && m_positions.size() < 8; ++p)
      if (!bounds.empty() && varies(p)) m_positions.push_back(p);
    const std::size_t span = m_positions.empty() ? stride : m_positions.back() + 1;
    for (std::size_t at = 0; at < span; at += 8) {
      Word w;
      w.offset = at;
      w.length = std::min<std::size_t>(8, stride - at);
      for (std::size_t b = 0; b < w.length && at + b < span; ++b) {
        if (std::find(m_positions.begin(), m_positions.end(), at + b) != m_positions.end()) continue;
        w.mask |= std::uint64_t{0xFF} << (8 * b);
        w.expected |= std::uint64_t{static_cast<unsigned char>(bounds.front()[at + b])} << (8 * b);
      }
      if (w.mask != 0) m_words.push_back(w);
    }
    for (const char* b : bounds) m_heads.push_back(head(b));
  }

  std::size_t operator()(const char* e) const {
    if (!matches(e)) return whole(e, 0, m_bounds.size());
    const std::uint64_t h = head(e);
    // The first head above h, by halving without a branch to mispredict.
    const std::uint64_t* base = m_heads.data();
    std::size_t n = m_heads.size();
    if (n == 0) return 0;
    while (n > 1) {
      const std::size_t half = n / 2;
      base += static_cast<std::size_t>(base[half - 1] <= h) * half;
      n -= half;
    }
    const std::size_t hi = static_cast<std::size_t>(base - m_heads.data()) + static_cast<std::size_t>(*base <= h);
    std::size_t lo = hi;
    while (lo > 0 && m_heads[lo - 1] == h) --lo;
    return lo == hi ? lo : whole(e, lo, hi);
  }

 private:
  struct Word {
    std::size_t offset = 0, length = 8;
    std::uint64_t mask = 0, expected = 0;  // little-endian, as loaded
  };
  bool matches(const char* e) const {
    for (const Word& w : m_words) {
      std::uint64_t v = 0;
      if (w.length == 8) std::memcpy(&v, e + w.offset, 8);
      else
        for (std::size_t b = 0; b < w.length; ++b) v |= std::uint64_t{static_cast<unsigned char>(e[w.offset + b])} << (8 * b);
      if ((v & w.mask) != w.expected) return false;
    }
    return true;
  }
  std::uint64_t head(const char* e) const {
    std::uint64_t h = 0;
    for (std::size_t p : m_positions) h = h << 8 | static_cast<unsigned char>(e[p]);
    return h << (8 * (8 - m_positions.size()) % 64);
  }
  std::size_t whole(const char* e, std::size_t from, std::size_t to) const {
    const std::size_t stride = m_stride;
    return static_cast<std::size_t>(
        std::upper_bound(m_bounds.begin() + static_cast<std::ptrdiff_t>(from), m_bounds.begin() + static_cast<std::ptrdiff_t>(to), e,
                         [stride](const char* a, const char* b) { return std::memcmp(a, b, stride) < 0; }) -
        m_bounds.begin());
  }

  const std::vector<const char*>& m_bounds;
  std::size_t m_stride;
  std::vector<std::size_t> m_positions;  // where the bounds differ, the first eight
  std::vector<Word> m_words;
  std::vector<std::uint64_t> m_heads;
};

// Sorts each bucket's entries, which lie at from[b] (the count its place in
// `dst` has, from bucketStart[b] on), into that place, the largest bucket
// first, each on its own thread; from[b] may be the place itself. Then closes
// up the buckets, leaving out what follows the last entry of the bucket before
// at each seam; returns how many entries were kept. Calls done(b), when set,
// as soon as bucket b's source is no longer needed.
std::size_t sortBucketsInto(const CdxTagInfo& info, std::size_t stride, unsigned threads, const std::string& fileName,
                            const std::vector<const char*>& from, const std::vector<std::size_t>& bucketStart, char* dst,
                            const std::function<void(std::size_t)>& done) {
  const std::size_t buckets = from.size();
  std::vector<std::size_t> order(buckets);
  for (std::size_t b = 0; b < buckets; ++b) order[b] = b;
  auto size = [&](std::size_t b) { return bucketStart[b + 1] - bucketStart[b]; };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return size(a) > size(b); });
  std::vector<std::size_t> keptIn(buckets, 0);
  std::atomic<std::size_t> next{0};
  onThreads(std::max(1u, threads), [&](unsigned) {
    std::vector<SortItem> items;
    std::vector<SortItem> scratch;
    std::vector<char> sorted;
    for (std::size_t j; (j = next.fetch_add(1)) < buckets;) {
      const std::size_t b = order[j];
      const char* source = from[b];
      const std::size_t count = size(b);
      items.assign(count, SortItem{});
      for (std::size_t i = 0; i < count; ++i) items[i].entry = source + i * stride;
      sortEntries(items.data(), count, 0, stride, scratch);
      sorted.resize(count * stride);
      keptIn[b] = copyOut(info, items.data(), count, stride, sorted.data(), fileName);
      std::memcpy(dst + bucketStart[b] * stride, sorted.data(), keptIn[b] * stride);
      if (done) done(b);
    }
  });

  const std::size_t k = stride - 4;
  std::size_t kept = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    const char* at = dst + bucketStart[b] * stride;
    std::size_t count = keptIn[b];
    const char* previous = kept > 0 ? dst + (kept - 1) * stride : nullptr;
    while (count > 0 && leftOut(info, k, previous, at, fileName)) {
      at += stride;
      --count;
    }
    char* to = dst + kept * stride;
    if (to != at && count > 0) std::memmove(to, at, count * stride);
    kept += count;
  }
  return kept;
}

// Entries lying end to end in several parts, numbered as one sequence.
class EntrySpans {
 public:
  EntrySpans(const std::vector<std::string>& parts, std::size_t stride) : m_stride(stride) {
    for (const std::string& part : parts) {
      if (part.empty()) continue;
      m_parts.push_back(part.data());
      m_first.push_back(m_count);
      m_count += part.size() / stride;
    }
    m_first.push_back(m_count);
  }
  std::size_t size() const { return m_count; }
  const char* at(std::size_t i) const {
    const std::size_t p = partOf(i);
    return m_parts[p] + (i - m_first[p]) * m_stride;
  }
  // Calls fn(i, entry i) for i from `from` up to `to`, in order.
  template <class F>
  void each(std::size_t from, std::size_t to, F&& fn) const {
    if (from >= to) return;
    for (std::size_t p = partOf(from), i = from; i < to; ++p) {
      const std::size_t end = std::min(to, m_first[p + 1]);
      for (const char* e = m_parts[p] + (i - m_first[p]) * m_stride; i < end; ++i, e += m_stride) fn(i, e);
    }
  }

 private:
  std::size_t partOf(std::size_t i) const {
    return static_cast<std::size_t>(std::upper_bound(m_first.begin(), m_first.end() - 1, i) - m_first.begin()) - 1;
  }
  std::size_t m_stride;
  std::size_t m_count = 0;
  std::vector<const char*> m_parts;
  std::vector<std::size_t> m_first;  // the number of each part's first entry; then the count
};

// Sorts the entries on several threads; returns them end to end in tag order
// and how many were kept. A sample of the entries gives the bounds of buckets
// small enough to sort within the cache; each thread deals the entries of its
// share into them, and the buckets are then sorted each on its own, in place.
// Entries left out at the seam of two buckets are closed up last.
std::pair<std::unique_ptr<char[]>, std::size_t> sortInBuckets(const CdxTagInfo& info, std::vector<std::string> parts,
                                                              std::size_t stride, unsigned threads,
                                                              const std::string& fileName) {
  const EntrySpans entries(parts, stride);
  const std::size_t n = entries.size();
  auto less = [stride](const char* a, const char* b) { return std::memcmp(a, b, stride) < 0; };
  const std::size_t buckets = std::clamp<std::size_t>(n / 8192, std::size_t{threads} * 4, 255);
  // Bounds from an even sample; entries differ in their record numbers, so even
  // a tag of one key value splits evenly.
  const std::size_t perBucket = 32;
  std::vector<const char*> sample;
  sample.reserve(buckets * perBucket);
  for (std::size_t j = 0; j < buckets * perBucket; ++j) sample.push_back(entries.at(j * n / (buckets * perBucket)));
  std::sort(sample.begin(), sample.end(), less);
  std::vector<const char*> bounds;  // bucket b holds the entries from bounds[b-1] up to bounds[b]
  for (std::size_t b = 1; b < buckets; ++b) bounds.push_back(sample[b * perBucket]);
  const BucketFinder bucketOf(bounds, stride);

  // Deal: each thread counts its share's entries per bucket, then moves them.
  std::vector<std::uint8_t> dealt(n);
  std::vector<std::vector<std::size_t>> at(threads, std::vector<std::size_t>(buckets, 0));
  auto share = [&](unsigned t) { return std::pair{n * t / threads, n * (t + 1) / threads}; };
  onThreads(threads, [&](unsigned t) {
    auto [from, to] = share(t);
    std::vector<std::size_t>& c = at[t];
    entries.each(from, to, [&](std::size_t i, const char* e) {
      const std::size_t b = bucketOf(e);
      dealt[i] = static_cast<std::uint8_t>(b);
      ++c[b];
    });
  });
  std::vector<std::size_t> bucketStart(buckets + 1, 0);
  std::size_t sum = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    bucketStart[b] = sum;
    for (unsigned t = 0; t < threads; ++t) sum += std::exchange(at[t][b], sum);
  }
  bucketStart[buckets] = sum;
  std::unique_ptr<char[]> out(new char[n * stride]);  // no need to clear what is written over
  char* const dst = out.get();
  onThreads(threads, [&](unsigned t) {
    auto [from, to] = share(t);
    std::vector<std::size_t>& place = at[t];
    entries.each(from, to, [&](std::size_t i, const char* e) { std::memcpy(dst + place[dealt[i]]++ * stride, e, stride); });
  });
  std::vector<std::string>().swap(parts);
  std::vector<std::uint8_t>().swap(dealt);

  std::vector<const char*> from(buckets);
  for (std::size_t b = 0; b < buckets; ++b) from[b] = dst + bucketStart[b] * stride;
  const std::size_t kept = sortBucketsInto(info, stride, threads, fileName, from, bucketStart, dst, nullptr);
  return {std::move(out), kept};
}

}  // namespace

struct CdxFile::DealtEntries::Buckets {
  Buckets(const CdxTagInfo& in, std::vector<std::string> given, std::size_t expected, const std::string& fileName)
      : info(cdx::normalised(in, fileName)), stride(static_cast<std::size_t>(info.keyLength) + 4), name(fileName) {
    // Buckets of some 8,192 entries sort within the cache.
    const std::size_t want = std::clamp<std::size_t>(expected / 8192, 1, 255);
    std::vector<std::string> sorted;
    for (std::string& e : given)
      if (e.size() == stride) sorted.push_back(std::move(e));
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Every so many of them, down to the count wanted.
    const std::size_t step = std::max<std::size_t>(1, (sorted.size() + want - 1) / want);
    for (std::size_t i = step / 2; i < sorted.size(); i += step) store.push_back(std::move(sorted[i]));
    for (const std::string& e : store) bounds.push_back(e.data());
    if (!bounds.empty()) finder.emplace(bounds, stride);
    parts.resize(bounds.size() + 1);
    const std::size_t each = expected / parts.size() * stride;
    for (std::string& part : parts) part.reserve(each + each / 4);
  }
  CdxTagInfo info;
  std::size_t stride;
  std::string name;  // of the index file, for errors
  std::vector<std::string> store;  // the bounds' bytes
  std::vector<const char*> bounds;
  std::optional<BucketFinder> finder;
  std::vector<std::string> parts;  // part b holds the entries from bounds[b-1] up to bounds[b]
};

CdxFile::DealtEntries::DealtEntries(const CdxTagInfo& info, std::vector<std::string> bounds, std::size_t expected,
                                    const std::string& fileName)
    : m_buckets(std::make_unique<Buckets>(info, std::move(bounds), expected, fileName)) {}
CdxFile::DealtEntries::DealtEntries(DealtEntries&&) noexcept = default;
CdxFile::DealtEntries& CdxFile::DealtEntries::operator=(DealtEntries&&) noexcept = default;
CdxFile::DealtEntries::~DealtEntries() = default;

void CdxFile::DealtEntries::deal(std::string_view entries) {
  Buckets& b = *m_buckets;
  if (entries.size() % b.stride != 0)
    throwError(ErrorCode::Invalid, b.name + ": tag " + b.info.name + ": entries are not of key length " +
                                       std::to_string(b.info.keyLength) + " plus a record number");
  for (std::size_t at = 0; at < entries.size(); at += b.stride) {
    const char* e = entries.data() + at;
    b.parts[b.finder ? (*b.finder)(e) : 0].append(e, b.stride);
  }
}

CdxFile::SortedKeys CdxFile::sortDealt(DealtEntries dealt, const std::string& fileName, unsigned threads) {
  DealtEntries::Buckets& d = *dealt.m_buckets;
  const std::size_t stride = d.stride;
  const std::size_t buckets = d.parts.size();
  std::vector<std::size_t> bucketStart(buckets + 1, 0);
  std::size_t largest = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    const std::size_t count = d.parts[b].size() / stride;
    bucketStart[b + 1] = bucketStart[b] + count;
    largest = std::max(largest, count);
  }
  const std::size_t n = bucketStart[buckets];
  threads = std::max(1u, static_cast<unsigned>(std::min<std::size_t>(threads, n / kEntriesPerThread)));
  // Bounds that left one bucket with a large share (an old tree far from the
  // new keys): the entries are sorted together instead, split as they lie.
  if (largest > std::max<std::size_t>(kEntriesPerThread, 4 * n / buckets))
    return sortEntriesOf(d.info, std::move(d.parts), fileName, threads);
  std::unique_ptr<char[]> out(new char[std::max<std::size_t>(1, n * stride)]);
  std::vector<const char*> from(buckets);
  for (std::size_t b = 0; b < buckets; ++b) from[b] = d.parts[b].data();
  const std::size_t kept = sortBucketsInto(d.info, stride, threads, fileName, from, bucketStart, out.get(),
                                           [&](std::size_t b) { std::string().swap(d.parts[b]); });
  return SortedKeys{d.info, std::move(out), kept, {}, {}};
}

CdxFile::SortedKeys CdxFile::sortEntriesOf(const CdxTagInfo& info, std::vector<std::string> parts,
                                           const std::string& fileName, unsigned threads) {
  const auto k = static_cast<std::size_t>(info.keyLength);
  const std::size_t stride = k + 4;
  std::size_t bytes = 0;
  for (const std::string& part : parts) bytes += part.size();
  const std::size_t n = bytes / stride;
  std::unique_ptr<char[]> ordered;
  std::size_t kept = 0;
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, n / kEntriesPerThread));
  if (threads > 1) {
    std::tie(ordered, kept) = sortInBuckets(info, std::move(parts), stride, threads, fileName);
  } else {
    std::vector<SortItem> items(n);
    EntrySpans(parts, stride).each(0, n, [&](std::size_t i, const char* e) { items[i].entry = e; });
    std::vector<SortItem> scratch;
    sortEntries(items.data(), n, 0, stride, scratch);
    std::vector<SortItem>().swap(scratch);
    // The entries are copied out in tag order, so that what follows reads them
    // end to end instead of all over memory.
    ordered.reset(new char[bytes]);  // no need to clear what is written over
    kept = copyOut(info, items.data(), n, stride, ordered.get(), fileName);
  }
  return SortedKeys{info, std::move(ordered), kept, {}, {}};
}

void CdxFile::packLeaves(SortedKeys& keys, const std::string& fileName, unsigned threads) {
  cdx::packLeaves(keys.info.keyLength, keys.info.binaryKey ? '\0' : ' ', keys.entries.get(), keys.count, fileName, keys.leafPages,
                  keys.leafLasts, threads);
}

CdxTag CdxFile::buildTag(SortedKeys keys) {
  const CdxTagInfo& info = keys.info;
  return m_state->writeOp([&] {
    FileState& fs = *m_state;
    auto load = [&](cdx::Tree& tree) {
      if (keys.leafLasts.empty()) cdx::bulkLoad(fs, tree, keys.entries.get(), keys.count);
      else cdx::placeLeaves(fs, tree, keys.leafPages, keys.leafLasts);
    };
    auto it = fs.tags.find(info.name);
    if (it == fs.tags.end() || !it->second->present) {
      TagState& t = addTag(fs, info, false);
      load(t.tree);
      finishTag(fs, t);
      return CdxTag(m_state.get(), &t);
    }
    // A tag that exists is rebuilt beside itself: the new tree and header are
    // written first, then the tag list is switched over, and only then are the
    // old pages freed. A crash at any point leaves the old tag or the new one.
    TagState& t = *it->second;
    // A tree torn by a crash cannot be walked for its pages: they are left
    // unused then, and the next rebuild into a new file drops them.
    std::vector<std::uint32_t> oldPages;
    try {
      oldPages = tagPages(fs, t);
    } catch (const Error& e) {
      if (e.code() != ErrorCode::Corrupt) throw;
    }
    cdx::Tree tree;
    tree.header = allocateHeader(fs);
    tree.keyLength = info.keyLength;
    tree.pad = info.binaryKey ? '\0' : ' ';
    load(tree);
    std::array<std::byte, cdx::kHeaderBytes> header{};
    cdx::encodeTagHeader(info, tree, header);
    fs.file.writeAt(tree.header, header);
    switchTag(fs, info.name, t.tree.header, tree.header);
    t.info = info;
    t.tree = tree;
    fs.padOverrides[t.info.name] = t.info.binaryKey;
    for (std::uint32_t page : oldPages) fs.release(fs.directory, page);
    return CdxTag(m_state.get(), &t);
  });
}


}  // namespace zentavo::store
