// DbfTable: pack (rewriting the table and its memos without the deleted rows) and
// zap. Pack writes the new files through the pipeline beside this file: the row
// writer (row_writer.h) hands each run of kept rows to the index build (the
// table's PackIndex, pack_index.h) and to the memo copier (memo_copier.h); then the new files
// replace the old ones.
#include "store/dbf_table.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "store/dbf_internal.h"
#include "store/error.h"
#include "store/pack/row_writer.h"

namespace zentavo::store {

using namespace dbf_internal;

// ---------------------------------------------------------------------------
// Pack and zap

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
    // The index's keys are gathered from each run of rows as it is written.
    std::unique_ptr<TableListener::PackIndex> index;
    if (indexPath) index = m_listener->beginPackIndex(newIndex);
    RecNo kept = 0;
    {
      pack::RowWriter rows(*this, out, index.get(), rewriteMemos ? &m_memo : nullptr, rewriteMemos ? &memoOut : nullptr);
      Scanner scan(*this, 1, 1u << 20);
      RecordView row;
      while (scan.next(row))
        if (!deleted(row)) rows.add(row.bytes);
      kept = rows.finish();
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
