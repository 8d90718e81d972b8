// DbfTable: pack (rewriting the table and its memos without the deleted rows) and zap.
#include "store/dbf_table.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "store/date_text.h"
#include "store/dbf_internal.h"
#include "store/error.h"
#include "store/number_text.h"

namespace zentavo::store {

using namespace dbf_internal;

// ---------------------------------------------------------------------------
// Pack and zap

namespace {

// Writes buffers to the packed files, and runs other steps of the pack handed
// to it, on a thread of its own in the order they come, so that the packing
// thread goes on meanwhile; at most kAhead bytes wait at once. A step that
// fails is rethrown on the packing thread at its next call, and what was
// queued after it is dropped. Destroyed, it waits for the step under way and
// drops the rest.
class WriteBehind {
 public:
  WriteBehind() : m_thread([this] { run(); }) {}
  ~WriteBehind() {
    {
      std::lock_guard lock(m_mutex);
      m_stopping = true;
      m_jobs.clear();
    }
    m_ready.notify_all();
    m_thread.join();
  }
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Bytes shared with others (the index's key threads read the same rows).
  void write(File& file, std::uint64_t offset, std::shared_ptr<const std::string> bytes) {
    const std::size_t size = bytes->size();
    queue({&file, offset, std::move(bytes), {}, {}, 0}, size);
  }
  // Bytes of its own; gives back a spent buffer to fill again, when one is back.
  std::string write(File& file, std::uint64_t offset, std::string bytes) {
    const std::size_t size = bytes.size();
    queue({&file, offset, {}, std::move(bytes), {}, 0}, size);
    std::lock_guard lock(m_mutex);
    if (m_spare.empty()) return {};
    std::string spare = std::move(m_spare.back());
    m_spare.pop_back();
    return spare;
  }
  // Runs `call` once what was queued before it is done (a sync, say); `weight`
  // counts as bytes waiting until it has run.
  void then(std::function<void()> call, std::size_t weight = 0) {
    queue({nullptr, 0, {}, {}, std::move(call), weight}, weight);
  }
  // Waits until every write queued is done (calls queued may still run);
  // rethrows the first failure.
  void waitForWrites() {
    std::unique_lock lock(m_mutex);
    m_room.wait(lock, [&] { return m_writes == 0; });
    if (m_failure) std::rethrow_exception(m_failure);
  }
  // Waits until everything queued is done; rethrows the first failure.
  void wait() {
    std::unique_lock lock(m_mutex);
    m_room.wait(lock, [&] { return m_jobs.empty() && !m_busy; });
    if (m_failure) std::rethrow_exception(m_failure);
  }

 private:
  static constexpr std::size_t kAhead = 16u << 20;
  struct Job {
    File* file = nullptr;
    std::uint64_t offset = 0;
    std::shared_ptr<const std::string> shared;
    std::string owned;
    std::function<void()> call;  // in place of a write
    std::size_t weight = 0;      // of a call
  };

  void queue(Job job, std::size_t size) {
    {
      std::unique_lock lock(m_mutex);
      m_room.wait(lock, [&] { return m_failure || m_queued == 0 || m_queued + size <= kAhead; });
      if (m_failure) std::rethrow_exception(m_failure);
      m_queued += size;
      if (!job.call) ++m_writes;
      m_jobs.push_back(std::move(job));
    }
    m_ready.notify_one();
  }

  void run() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty()) return;
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
      }
      std::exception_ptr failed;
      const std::string& bytes = job.shared ? *job.shared : job.owned;
      try {
        if (job.call) {
          job.call();
        } else {
          job.file->writeAt(job.offset, asBytes(bytes));
          // On its way to the disk now, so that the sync before the commit
          // finds little left to write.
          job.file->startWriteback(job.offset, bytes.size());
        }
      } catch (...) {
        failed = std::current_exception();
      }
      {
        std::lock_guard lock(m_mutex);
        m_busy = false;
        m_queued -= job.call ? job.weight : bytes.size();
        if (!job.call) --m_writes;
        if (failed && !m_failure) m_failure = failed;
        if (m_failure) {
          m_jobs.clear();
          m_queued = 0;
          m_writes = 0;
        }
        if (!job.shared && job.owned.capacity() > 0 && m_spare.size() < 2) {
          job.owned.clear();
          m_spare.push_back(std::move(job.owned));
        }
      }
      m_room.notify_all();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_ready;  // a job came, or stop
  std::condition_variable m_room;   // a job is done
  std::deque<Job> m_jobs;
  std::vector<std::string> m_spare;
  std::size_t m_queued = 0;
  std::size_t m_writes = 0;  // writes queued or under way
  bool m_busy = false;
  bool m_stopping = false;
  std::exception_ptr m_failure;
  std::thread m_thread;
};

// The old memo file read through large windows for the pack: each memo comes
// with a hold on the window it lies in, so that it can be copied out on another
// thread after the reading has moved on; windows let go come back for reuse.
// Memos mostly lie in row order; one behind the window or far ahead of it (a
// memo written again since, say) is read on its own and the window stays.
class MemoWindows {
 public:
  // A memo's bytes and type, and the hold that keeps the bytes (the window's,
  // or the memo's own), valid until the next call.
  struct Memo {
    std::string_view bytes;
    std::uint32_t type = kMemoTypeText;
    const std::shared_ptr<const std::string>* hold = nullptr;
  };
  explicit MemoWindows(const MemoFile& memo) : m_memo(memo), m_size(memo.fileSize()), m_blockSize(memo.blockSize()) {}

  // Starts bringing the head of the memo at `block` into the cache, when it
  // lies in the window.
  void prefetch(std::uint32_t block) const {
    const std::uint64_t offset = std::uint64_t{block} * m_blockSize;
    if (block != 0 && inWindow(offset, 8)) __builtin_prefetch(m_window->data() + (offset - m_start));
  }

  Memo at(std::uint32_t block) {
    const std::uint64_t offset = std::uint64_t{block} * m_blockSize;
    if (offset >= kFptHeaderSize && offset + 8 <= m_size) {
      if (!inWindow(offset, 8)) {
        if (m_window && (offset < m_start || offset >= m_start + m_window->size() + kWindow)) return alone(block);
        load(offset);
      }
      std::uint64_t length = be32(m_window->data() + (offset - m_start) + 4);
      if (!inWindow(offset + 8, length) && 8 + length <= kWindow && offset + 8 + length <= m_size) load(offset);
      if (inWindow(offset + 8, length)) {
        const char* head = m_window->data() + (offset - m_start);
        return {std::string_view(head + 8, static_cast<std::size_t>(length)), be32(head), &m_window};
      }
    }
    // Longer than a window, or not within the file (whose reading names the fault).
    return alone(block);
  }

 private:
  static constexpr std::size_t kWindow = 4u << 20;
  Memo alone(std::uint32_t block) {
    MemoFile::Block read = m_memo.read(block);
    m_alone = std::make_shared<const std::string>(std::move(read.data));
    return {std::string_view(*m_alone), read.type, &m_alone};
  }
  bool inWindow(std::uint64_t at, std::uint64_t length) const {
    return m_window && at >= m_start && at + length <= m_start + m_window->size();
  }
  void load(std::uint64_t offset) {
    std::string bytes;
    {
      std::lock_guard lock(m_spares->mutex);
      if (!m_spares->free.empty()) {
        bytes = std::move(m_spares->free.back());
        m_spares->free.pop_back();
      }
    }
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, m_size - offset)));
    if (m_memo.readAt(offset, std::as_writable_bytes(std::span(bytes.data(), bytes.size()))) != bytes.size())
      throwError(ErrorCode::Corrupt, m_memo.path().string() + ": memo file shorter than it was");
    m_window = std::shared_ptr<const std::string>(new std::string(std::move(bytes)), [spares = m_spares](const std::string* done) {
      std::lock_guard lock(spares->mutex);
      if (spares->free.size() < 8) spares->free.push_back(std::move(*const_cast<std::string*>(done)));
      delete done;
    });
    m_start = offset;
  }

  struct Spares {
    std::mutex mutex;
    std::vector<std::string> free;
  };
  const MemoFile& m_memo;
  std::uint64_t m_size;
  std::uint64_t m_blockSize;
  std::shared_ptr<Spares> m_spares = std::make_shared<Spares>();
  std::shared_ptr<const std::string> m_window;
  std::shared_ptr<const std::string> m_alone;
  std::uint64_t m_start = 0;
};

}  // namespace

void DbfTable::pack() {
  requireNoChangeSet("pack");
  requireExclusive("pack");
  flushPending();
  FileSystem& fs = FileSystem::current();
  const std::filesystem::path newDbf = pathPlus(m_path, ".pack");
  std::optional<std::filesystem::path> memoPath;
  if (m_memo.isOpen()) memoPath = m_memo.path();
  const std::filesystem::path newMemo = memoPath ? std::filesystem::path(pathPlus(*memoPath, ".pack")) : std::filesystem::path();
  const std::optional<std::filesystem::path> indexPath = m_listener ? m_listener->indexFile() : std::nullopt;
  const std::filesystem::path newIndex = indexPath ? std::filesystem::path(pathPlus(*indexPath, ".pack")) : std::filesystem::path();
  std::vector<int> memoFields;
  for (int i = 0; i < fieldCount(); ++i)
    if (isMemoType(field(i).type)) memoFields.push_back(i);
  const bool rewriteMemos = memoPath && m_memo.kind() == MemoFile::Kind::Fpt && !memoFields.empty();
  auto removeWork = [&] {
    std::error_code ignored;
    fs.remove(newDbf, ignored);
    if (rewriteMemos) fs.remove(newMemo, ignored);
    if (indexPath) fs.remove(newIndex, ignored);
  };

  // The packed table, complete beside the old one: rows, memos, then its index.
  std::unique_ptr<DbfTable> work(new DbfTable());
  try {
    std::vector<std::byte> header(m_headerLength);
    m_file.readExact(0, header, "table header");
    File out = File::create(newDbf, true);
    out.writeAt(0, header);
    MemoFile memoOut;
    if (rewriteMemos) memoOut = MemoFile::create(newMemo, static_cast<std::uint16_t>(m_memo.blockSize()));
    RecNo kept = 0;
    // The index's keys are gathered from each run of rows as it is written.
    std::unique_ptr<TableListener::PackIndex> index;
    if (indexPath) index = m_listener->beginPackIndex(newIndex);
    {
      // The two new files are written each on a thread of its own; both are
      // done with before the files they write are.
      WriteBehind writes;
      WriteBehind memoWrites;
      std::optional<MemoFile::Writer> memoWriter;
      if (rewriteMemos)
        memoWriter.emplace(memoOut, 1u << 20, [&](File& file, std::uint64_t offset, std::string bytes) {
          return memoWrites.write(file, offset, std::move(bytes));
        });
      // The memos are copied in three steps, each on a thread of its own: the
      // first finds them in the old file; the second numbers their places in
      // the new one and points the rows there (the rows then go on to be
      // written); the third copies them into the new file, in the same order.
      std::optional<MemoWindows> windows;
      if (rewriteMemos) windows.emplace(m_memo);
      std::uint64_t nextBlock = rewriteMemos ? memoWriter->next() : 0;
      struct MemoSlot {
        int field;
        std::size_t offset, length;
      };
      std::vector<MemoSlot> slots;
      for (int f : memoFields) slots.push_back({f, field(f).offset, static_cast<std::size_t>(field(f).length)});
      struct RunMemo {
        char* pointer;  // in the run's row
        const MemoSlot* slot;
        std::string_view bytes;
        std::uint32_t type;
        std::uint32_t block;  // in the new file, once numbered (0: empty)
      };
      // A run's memos, with holds on the windows (or memos) their bytes lie in:
      // one per window rather than per memo, so the threads do not take turns
      // at one counter for every memo.
      struct RunMemos {
        std::vector<std::shared_ptr<const std::string>> holds;
        std::vector<RunMemo> memos;
      };
      auto findMemos = [&](std::string& rows, RecNo count, RunMemos& found) {
        found.memos.reserve(static_cast<std::size_t>(count) * slots.size());
        // The memos' heads are fetched some rows ahead, as each is read at once.
        constexpr RecNo kFetchAhead = 16;
        auto fetch = [&](RecNo i) {
          const char* bytes = rows.data() + static_cast<std::size_t>(i) * m_recordLength;
          for (const MemoSlot& s : slots) windows->prefetch(memoPointer(std::string_view(bytes + s.offset, s.length)));
        };
        for (RecNo i = 0; i < std::min(count, kFetchAhead); ++i) fetch(i);
        for (RecNo i = 0; i < count; ++i) {
          if (i + kFetchAhead < count) fetch(i + kFetchAhead);
          char* bytes = rows.data() + static_cast<std::size_t>(i) * m_recordLength;
          for (const MemoSlot& s : slots) {
            const std::uint32_t old = memoPointer(std::string_view(bytes + s.offset, s.length));
            if (old == 0) continue;
            const MemoWindows::Memo memo = windows->at(old);
            if (!memo.bytes.empty() && (found.holds.empty() || found.holds.back() != *memo.hold))
              found.holds.push_back(*memo.hold);
            found.memos.push_back({bytes + s.offset, &s, memo.bytes, memo.type, 0});
          }
        }
      };
      WriteBehind memoFill;
      // Numbers the run's memos, points its rows at them, and hands the memos
      // on to be copied.
      auto numberMemos = [&](std::shared_ptr<RunMemos> found) {
        std::size_t bytes = 0;
        for (RunMemo& m : found->memos) {
          m.block = memoWriter->place(nextBlock, m.bytes.size());
          if (m.slot->length == 4) putLe32(m.pointer, m.block);
          else putMemoPointer(m.pointer - m.slot->offset, m.slot->field, m.block);
          bytes += m.bytes.size();
        }
        memoFill.then(
            [&, found] {
              for (const RunMemo& m : found->memos)
                if (m.block != 0 && memoWriter->add(m.bytes, m.type) != m.block)
                  throwError(ErrorCode::Invalid, memoOut.path().string() + ": memo blocks out of step");
            },
            bytes);
      };
      // Declared after the steps they run, and each after the one it hands on
      // to, so that each is gone (its thread done) before what it uses.
      WriteBehind memoNumber;
      WriteBehind memoFind;
      std::string buffer;
      buffer.reserve(kMaxPending + m_recordLength + 1);
      std::uint64_t writeAt = m_headerLength;
      RecNo runFirst = 1;
      // Hands the buffered rows (and what follows them) on.
      auto writeRows = [&] {
        auto run = std::make_shared<std::string>(std::move(buffer));
        const RecNo count = kept + 1 - runFirst;
        // The keys are worked out while the memo steps rewrite the rows' memo
        // pointers: no tag keyed here reads a memo field (see PackIndex), so the
        // two touch different bytes of the run.
        if (index) index->addRows(run, runFirst, count);
        if (rewriteMemos) {
          memoFind.then(
              [&, run, count, at = writeAt] {
                auto found = std::make_shared<RunMemos>();
                findMemos(*run, count, *found);
                memoNumber.then(
                    [&, run, found, at] {
                      numberMemos(found);
                      writes.write(out, at, run);
                    },
                    run->size());
              },
              run->size());
        } else {
          writes.write(out, writeAt, run);
        }
        writeAt += run->size();
        buffer = std::string();
        buffer.reserve(kMaxPending + m_recordLength + 1);
        runFirst = kept + 1;
      };
      Scanner scan(*this, 1, 1u << 20);
      RecordView row;
      while (scan.next(row)) {
        if (deleted(row)) continue;
        ++kept;
        buffer.append(row.bytes);
        if (buffer.size() >= kMaxPending) writeRows();
      }
      buffer.push_back('\x1A');
      writeRows();
      if (index) index->endRows();  // the keys are sorted from here on
      memoFind.wait();
      memoNumber.wait();
      memoFill.wait();
      if (memoWriter) memoWriter->finish();
      // Both new files are synced at once, the memos on the writing thread.
      if (rewriteMemos) memoWrites.then([&] { memoOut.sync(); });
      writes.waitForWrites();
      std::array<char, 7> b{};
      headerDate(b.data());
      putLe32(b.data() + 3, kept);
      out.writeAt(1, std::as_bytes(std::span(b)));
      out.sync();
      memoWrites.wait();
      writes.wait();
    }
    // The work table holds the packed table's open lock from here on, so that
    // once it is renamed into place nobody opens it before this process is done.
    if (!out.tryLock(kOpenLockOffset, 1, LockKind::Exclusive))
      throwError(ErrorCode::FileInUse, newDbf.string() + ": file in use");
    work->m_path = newDbf;
    work->m_mode = OpenMode::Exclusive;
    work->m_file = std::move(out);
    work->m_file.readExact(0, header, "table header");
    work->loadHeader(header, work->m_file.size());
    work->m_count = kept;
    if (rewriteMemos) work->m_memo = std::move(memoOut);
    else if (memoPath) work->m_memo = MemoFile::open(*memoPath, m_memo.kind(), false);
    if (index) index->write(*work);
  } catch (...) {
    work.reset();
    removeWork();
    throw;
  }

  // Commit point: once the marker exists the new files replace the old ones, even
  // if this process dies before the renames are done (see recoverPackLeftovers).
  const std::filesystem::path marker = pathPlus(m_path, ".packed");
  try {
    File m = File::create(marker, true);
    m.sync();
    syncFolder(m_path);  // the marker's name, and the work files', are durable
  } catch (...) {
    std::error_code ignored;
    fs.remove(marker, ignored);
    work.reset();
    removeWork();
    throw;
  }
  std::error_code ec;
  int renamed = 0;
  if (rewriteMemos) {
    fs.rename(newMemo, *memoPath, ec);
    if (!ec) ++renamed;
  }
  if (!ec && indexPath) {
    fs.rename(newIndex, *indexPath, ec);
    if (!ec) ++renamed;
  }
  if (!ec) fs.rename(newDbf, m_path, ec);
  if (ec && renamed == 0) {
    // Nothing replaced yet: the old files stand as they were.
    std::error_code ignored;
    fs.remove(marker, ignored);
    work.reset();
    removeWork();
    throwError(ErrorCode::Io, m_path.string() + ": pack could not replace the table, which is as it was: " + ec.message());
  }
  if (ec)  // the marker stays: the next open finishes the pack
    throwError(ErrorCode::Io, m_path.string() + ": pack could not replace the table (it is finished at the next open): " +
                                  ec.message());
  syncFolder(m_path);  // the renames are durable before the marker goes
  fs.remove(marker, ec);

  // This table is now the packed one: take over its file, lock and all.
  work->m_file.setPath(m_path);
  // The replaced files are closed aside: the system frees their pages meanwhile.
  m_file.closeAside();
  if (rewriteMemos) m_memo.closeAside();
  else m_memo.close();
  m_file = std::move(work->m_file);
  work->m_memo.close();
  work.reset();
  std::vector<std::byte> header(m_headerLength);
  m_file.readExact(0, header, "table header");
  loadHeader(header, m_file.size());
  openMemo();
  if (m_listener) {
    if (indexPath) m_listener->indexReplaced();
    else m_listener->tableRewritten();
  }
}

void DbfTable::recoverPackLeftovers() {
  FileSystem& fs = FileSystem::current();
  std::error_code ec;
  const std::filesystem::path marker = pathPlus(m_path, ".packed");
  const bool committed = std::filesystem::exists(marker, ec);
  // The work files, each with the file it replaces.
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moves;
  for (const char* ext : {".fpt", ".cdx"}) {
    std::filesystem::path target = m_path;
    target.replace_extension(ext);
    if (auto existing = findSibling(m_path, ext)) target = *existing;
    moves.emplace_back(pathPlus(target, ".pack"), target);
  }
  moves.emplace_back(pathPlus(m_path, ".pack"), m_path);  // the table last
  for (auto& [from, to] : moves) {
    if (!std::filesystem::exists(from, ec)) continue;
    if (committed) {
      fs.rename(from, to, ec);
      if (ec) throwError(ErrorCode::Io, m_path.string() + ": an interrupted pack could not be finished: " + ec.message());
    } else {
      fs.remove(from, ec);
    }
  }
  if (committed) {
    syncFolder(m_path);
    fs.remove(marker, ec);
  }
  logRecovery(m_path.string() + (committed ? ": finished an interrupted pack" : ": removed the work files of an interrupted pack"));
}

void DbfTable::zap() {
  requireExclusive("zap");
  requireNoChangeSet("zap");
  beginChange({});
  m_pending.clear();
  m_pendingFirst = 0;
  writeHeaderCount(0);
  m_file.truncate(m_headerLength);
  std::array<std::byte, 1> eof{std::byte{0x1A}};
  m_file.writeAt(m_headerLength, eof);
  m_count = 0;
  if (m_memo.isOpen() && m_memo.kind() == MemoFile::Kind::Fpt) m_memo.clear();
  if (m_listener) m_listener->tableRewritten();
}

}  // namespace zentavo::store
