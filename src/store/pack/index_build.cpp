#include "store/pack/index_build.h"

#include <algorithm>
#include <future>
#include <thread>

#include "store/byte_order.h"
#include "store/error.h"
#include "store/on_threads.h"

namespace zentavo::store::pack {

namespace {

// Fewer rows than this are not worth a thread of their own.
constexpr RecNo kRowsPerThread = 1u << 14;
// The read buffer of each range's scan, about.
constexpr std::size_t kScanBytes = 256u << 10;

unsigned cores() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace

IndexBuild::IndexBuild(const DbfTable& layout, std::vector<const BoundTag*> tags) : m_layout(layout), m_tags(std::move(tags)) {}

std::vector<std::vector<std::string>> IndexBuild::collect(DbfTable& rows) const {
  const RecNo count = rows.recordCount();
  // A memo is read through the table's one memo window, which a thread of
  // its own cannot share: with a tag that reads one, the scan is one range.
  const bool memo = std::any_of(m_tags.begin(), m_tags.end(), [](const BoundTag* t) { return t->readsMemo(); });
  const unsigned threads = memo ? 1u : static_cast<unsigned>(std::clamp<RecNo>(count / kRowsPerThread, 1, cores()));
  // parts[t][i]: range t's entries of tag i. The ranges' scanners are made
  // here, as making one reads the table's header.
  std::vector<std::vector<std::string>> parts(threads, std::vector<std::string>(m_tags.size()));
  std::vector<std::unique_ptr<DbfTable::Scanner>> scans;
  const std::size_t recordLength = std::max<std::size_t>(1, m_layout.recordLength());
  for (unsigned t = 0; t < threads; ++t) {
    const RecNo first = 1 + static_cast<RecNo>(std::uint64_t{count} * t / threads);
    const RecNo rowsHere = static_cast<RecNo>(std::uint64_t{count} * (t + 1) / threads) - (first - 1);
    // Reads sized to end at the range's end, not in the next range.
    const std::size_t reads = std::max<std::size_t>(1, (std::size_t{rowsHere} * recordLength + kScanBytes - 1) / kScanBytes);
    const std::size_t perRead = std::max<std::size_t>(1, (std::size_t{rowsHere} + reads - 1) / reads);
    scans.push_back(std::make_unique<DbfTable::Scanner>(rows, first, perRead * recordLength));
  }
  onThreads(threads, [&](unsigned t) {
    const RecNo first = 1 + static_cast<RecNo>(std::uint64_t{count} * t / threads);
    const RecNo last = static_cast<RecNo>(std::uint64_t{count} * (t + 1) / threads);
    collectRange(*scans[t], rows, last - first + 1, parts[t]);
  });
  // By tag, the ranges in record order.
  std::vector<std::vector<std::string>> out(m_tags.size());
  for (std::size_t i = 0; i < m_tags.size(); ++i)
    for (unsigned t = 0; t < threads; ++t) out[i].push_back(std::move(parts[t][i]));
  return out;
}

void IndexBuild::collectRange(DbfTable::Scanner& scan, DbfTable& rows, RecNo count, std::vector<std::string>& entries) const {
  // Bound expressions keep scratch space of their own, so each range evaluates
  // its own copies of the tags.
  std::vector<BoundTag> own;
  own.reserve(m_tags.size());
  for (const BoundTag* tag : m_tags) own.push_back(BoundTag::bind(tag->info, m_layout));
  // The rows may be another table of this layout (pack's new rows): the bound
  // expressions name fields by position, and the adapter reads that table.
  TableRow adapter(rows);
  for (std::size_t i = 0; i < own.size(); ++i)
    entries[i].reserve(std::size_t{count} * (static_cast<std::size_t>(own[i].info.keyLength) + 4));
  std::string key;
  RecordView row;
  for (RecNo n = 0; n < count && scan.next(row); ++n)
    for (std::size_t i = 0; i < own.size(); ++i) appendEntry(own[i], row, adapter, m_layout, key, entries[i]);
}

void IndexBuild::writeFile(DbfTable& rows, const std::filesystem::path& path) const {
  // Each tag's entries are sorted and packed into leaf pages on a thread of its
  // own, while the calling thread writes the tags one after the other as each
  // is ready.
  std::vector<std::vector<std::string>> entries = collect(rows);
  std::vector<CdxFile::SortedKeys> sorted(m_tags.size());
  std::vector<std::promise<void>> ready(m_tags.size());
  const std::string name = path.string();
  onThreads(static_cast<unsigned>(m_tags.size()) + 1, [&](unsigned t) {
    if (t == 0) {
      writeIndexFile(path, sorted, [&](std::size_t i) { ready[i].get_future().get(); });
      return;
    }
    const std::size_t i = t - 1;
    try {
      const unsigned threads = sortThreads(m_tags, i);
      sorted[i] = withLeaves(CdxFile::sortEntryParts(m_tags[i]->info, std::move(entries[i]), name, threads), name, threads);
      ready[i].set_value();
    } catch (...) {
      ready[i].set_exception(std::current_exception());  // the writer rethrows it
    }
  });
}

void IndexBuild::buildInto(CdxFile& cdx, DbfTable& rows) const {
  std::vector<std::vector<std::string>> entries = collect(rows);
  const std::string name = cdx.path().string();
  // One tag after another, each sorted on every core.
  for (std::size_t i = 0; i < m_tags.size(); ++i)
    cdx.buildTag(CdxFile::sortEntryParts(m_tags[i]->info, std::move(entries[i]), name, cores()));
}

void appendEntry(const BoundTag& tag, RecordView row, TableRow& adapter, const DbfTable& layout, std::string& key,
                 std::string& entries) {
  const auto k = static_cast<std::size_t>(tag.info.keyLength);
  if (!tag.rawKey.empty()) {
    for (const auto& [offset, length] : tag.rawKey) entries.append(row.bytes.data() + offset, length);
    char recno[4];
    putBe32(recno, row.recno);
    entries.append(recno, 4);
    return;
  }
  if (tag.info.nullByte) {
    std::optional<std::string> whole = tag.entryKey(row, adapter, layout.codec());
    if (!whole) return;
    key = std::move(*whole);
  } else {
    adapter.setRow(row);
    if (tag.forCondition && !tag.forCondition->test(adapter)) return;
    tag.key.evaluateKey(adapter, key);
  }
  if (key.size() > k)
    throwError(ErrorCode::Invalid, layout.path().string() + ": key of " + std::to_string(key.size()) + " bytes for tag " +
                                       tag.info.name + " of key length " + std::to_string(k));
  entries.append(key);
  entries.append(k - key.size(), tag.info.binaryKey || tag.info.nullByte ? '\0' : ' ');
  char recno[4];
  putBe32(recno, row.recno);
  entries.append(recno, 4);
}

CdxFile::SortedKeys withLeaves(CdxFile::SortedKeys keys, const std::string& fileName, unsigned threads) {
  CdxFile::packLeaves(keys, fileName, threads);
  return keys;
}

unsigned sortThreads(const std::vector<const BoundTag*>& tags, std::size_t i) {
  std::size_t total = 0;
  for (const BoundTag* t : tags) total += static_cast<std::size_t>(t->info.keyLength) + 4;
  const std::size_t mine = static_cast<std::size_t>(tags[i]->info.keyLength) + 4;
  return std::max(1u, static_cast<unsigned>(cores() * mine / std::max(total, mine)));
}

void writeIndexFile(const std::filesystem::path& path, std::vector<CdxFile::SortedKeys>& sorted,
                    const std::function<void(std::size_t)>& ready) {
  CdxFile fresh = CdxFile::create(path);
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    ready(i);
    fresh.buildTag(std::move(sorted[i]));
    sorted[i] = {};  // each tag's keys go as soon as it is written
  }
  fresh.sync();
}

}  // namespace zentavo::store::pack
