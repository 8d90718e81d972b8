#include "store/pack/pack_index.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "store/error.h"
#include "store/pack/index_build.h"

namespace zentavo::store::pack {

namespace {

std::vector<std::string> partsOf(std::string entries) {
  std::vector<std::string> parts;
  parts.push_back(std::move(entries));
  return parts;
}

// The pack's index: one thread per tag turns the copied rows into entries as
// pack hands them over, and sorts and packs them into leaf pages once the rows
// are all there; one more writes the new index file from the sorted tags, all
// while pack finishes its memos and syncs the new table. A tag whose key or
// condition reads a memo is keyed from the packed table afterwards instead, as
// its memos are only readable there once they are all written; the index file
// is then written last.
class PackIndexBuild : public TableListener::PackIndex {
 public:
  // `rows`: about how many rows will come, to size the entries up front.
  PackIndexBuild(const DbfTable& packed, const CdxFile* old, std::vector<const BoundTag*> tags, std::filesystem::path path,
                 RecNo rows)
      : m_packed(packed), m_old(old), m_tags(std::move(tags)), m_path(std::move(path)), m_name(m_path.string()), m_rows(rows) {
    m_sorted.resize(m_tags.size());
    m_workers.reserve(m_tags.size());
    for (std::size_t i = 0; i < m_tags.size(); ++i) {
      if (m_tags[i]->readsMemo()) {
        m_later.push_back(i);
        continue;
      }
      m_workers.push_back(std::make_unique<Worker>(i));
      m_workers.back()->dealt = dealtEntries(*m_tags[i]);
    }
    try {
      for (auto& w : m_workers) w->thread = std::thread([this, worker = w.get()] { run(*worker); });
    } catch (...) {
      stop();
      throw;
    }
  }
  ~PackIndexBuild() override {
    if (m_writer.joinable()) m_writer.join();
    stop();
  }

  void addRows(std::shared_ptr<const std::string> rows, RecNo first, RecNo count) override {
    if (m_workers.empty() || count == 0) return;
    {
      std::lock_guard lock(m_mutex);
      if (m_failed) rethrowFirst();
      for (auto& w : m_workers) w->queue.push_back({rows, first, count});
    }
    m_ready.notify_all();
  }

  void endRows() override {
    {
      std::lock_guard lock(m_mutex);
      if (m_stopping) return;
      m_stopping = true;
    }
    m_ready.notify_all();
    if (!m_later.empty()) return;
    // Each tag is written once its own worker is done, while later ones sort.
    // The writer joins the workers from here on; the destructor waits for it
    // before it joins what is left.
    m_writer = std::thread([this] {
      try {
        writeIndexFile(m_path, m_sorted, [&](std::size_t i) {
          Worker& w = *m_workers[i];
          if (w.thread.joinable()) w.thread.join();
          if (w.failure) std::rethrow_exception(w.failure);
        });
      } catch (...) {
        m_writeFailure = std::current_exception();
      }
    });
  }

  void write(DbfTable& rows) override {
    if (m_later.empty()) {
      endRows();
      m_writer.join();
      if (m_writeFailure) std::rethrow_exception(m_writeFailure);
      return;
    }
    stop();
    rethrowFirst();
    std::vector<const BoundTag*> tags;
    for (std::size_t i : m_later) tags.push_back(m_tags[i]);
    std::vector<std::vector<std::string>> entries = IndexBuild(m_packed, tags).collect(rows);
    for (std::size_t j = 0; j < m_later.size(); ++j) sortAndPack(m_later[j], std::move(entries[j]));
    writeIndexFile(m_path, m_sorted, [](std::size_t) {});
  }

 private:
  struct Run {
    std::shared_ptr<const std::string> rows;
    RecNo first = 0;
    RecNo count = 0;
  };
  struct Worker {
    explicit Worker(std::size_t tag) : tag(tag) {}
    std::size_t tag;
    std::optional<CdxFile::DealtEntries> dealt;
    std::deque<Run> queue;
    std::thread thread;
    std::exception_ptr failure;
  };

  void run(Worker& w) {
    const BoundTag& tag = *m_tags[w.tag];
    try {
      // Fields are read by position from the row bytes, so the table being
      // packed serves as the layout; no memo is read (see readsMemo).
      TableRow adapter(m_packed);
      const std::size_t length = m_packed.recordLength();
      // Each run's entries are dealt into buckets as they come, when there are
      // bounds; else they are gathered whole for the sort.
      std::string entries;
      if (!w.dealt) entries.reserve(static_cast<std::size_t>(m_rows) * (static_cast<std::size_t>(tag.info.keyLength) + 4));
      std::string key;
      for (;;) {
        Run run;
        {
          std::unique_lock lock(m_mutex);
          m_ready.wait(lock, [&] { return m_stopping || !w.queue.empty(); });
          if (w.queue.empty()) break;
          run = std::move(w.queue.front());
          w.queue.pop_front();
        }
        for (RecNo i = 0; i < run.count; ++i) {
          RecordView row;
          row.recno = run.first + i;
          row.bytes = std::string_view(*run.rows).substr(static_cast<std::size_t>(i) * length, length);
          appendEntry(tag, row, adapter, m_packed, key, entries);
        }
        if (w.dealt) {
          w.dealt->deal(entries);
          entries.clear();
        }
      }
      if (w.dealt)
        m_sorted[w.tag] = withLeaves(CdxFile::sortDealt(std::move(*w.dealt), m_name, threadsFor(w.tag)), m_name, threadsFor(w.tag));
      else
        sortAndPack(w.tag, partsOf(std::move(entries)));
    } catch (...) {
      std::lock_guard lock(m_mutex);
      w.failure = std::current_exception();
      m_failed = true;
      w.queue.clear();
    }
  }

  unsigned threadsFor(std::size_t i) const { return sortThreads(m_tags, i); }

  void sortAndPack(std::size_t i, std::vector<std::string> entries) {
    m_sorted[i] = withLeaves(CdxFile::sortEntryParts(m_tags[i]->info, std::move(entries), m_name, threadsFor(i)), m_name,
                             threadsFor(i));
  }

  // Buckets for a large tag's entries, bounded by entries spread over the
  // tag's tree in the index being replaced: its keys are those of the rows
  // kept, and of the rows dropped. None for a small table, or when the old
  // tree cannot give them (the sort then finds its own bounds).
  std::optional<CdxFile::DealtEntries> dealtEntries(const BoundTag& tag) const {
    constexpr RecNo kDealFrom = 1u << 17;
    if (m_rows < kDealFrom || !m_old) return std::nullopt;
    try {
      const CdxTag old = m_old->tag(tag.info.name);
      if (old.info().keyLength != tag.info.keyLength) return std::nullopt;
      const std::size_t buckets = std::min<std::size_t>(m_rows / 8192, 255);
      return CdxFile::DealtEntries(tag.info, old.spacedEntries(buckets - 1), m_rows, m_name);
    } catch (const Error&) {
      return std::nullopt;
    }
  }

  // Tells the workers that no more rows come and waits for them.
  void stop() {
    endRows();
    for (auto& w : m_workers)
      if (w->thread.joinable()) w->thread.join();
  }

  // The failure of the first tag that failed, in tag order (under m_mutex or
  // once the workers are done).
  void rethrowFirst() {
    for (auto& w : m_workers)
      if (w->failure) std::rethrow_exception(w->failure);
  }

  const DbfTable& m_packed;
  const CdxFile* m_old;
  std::vector<const BoundTag*> m_tags;
  std::filesystem::path m_path;
  std::string m_name;
  RecNo m_rows;
  std::vector<CdxFile::SortedKeys> m_sorted;
  std::vector<std::size_t> m_later;  // tags keyed from the packed table
  std::vector<std::unique_ptr<Worker>> m_workers;
  std::thread m_writer;  // writes the index file when no tag reads a memo
  std::exception_ptr m_writeFailure;
  std::mutex m_mutex;
  std::condition_variable m_ready;
  bool m_stopping = false;
  bool m_failed = false;
};

}  // namespace

std::unique_ptr<TableListener::PackIndex> beginPackIndex(const DbfTable& packed, const CdxFile* old,
                                                         std::vector<const BoundTag*> tags, std::filesystem::path path,
                                                         RecNo rows) {
  return std::make_unique<PackIndexBuild>(packed, old, std::move(tags), std::move(path), rows);
}

}  // namespace zentavo::store::pack
