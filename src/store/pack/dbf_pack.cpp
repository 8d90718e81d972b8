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
#include "store/pack/memo_windows.h"
#include "store/pack/write_behind.h"

namespace zentavo::store {

using namespace dbf_internal;
using pack::MemoWindows;
using pack::WriteBehind;

// ---------------------------------------------------------------------------
// Pack and zap

void DbfTable::pack() {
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
  if (committed) fs.remove(marker, ec);
  logRecovery(m_path.string() + (committed ? ": finished an interrupted pack" : ": removed the work files of an interrupted pack"));
}

void DbfTable::zap() {
  requireExclusive("zap");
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
