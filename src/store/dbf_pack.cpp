// DbfTable: pack (rewriting the table and its memos without the deleted rows) and zap.
#include "store/dbf_table.h"

#include <array>
#include <cstring>

#include "store/date_text.h"
#include "store/dbf_internal.h"
#include "store/error.h"
#include "store/number_text.h"

namespace zentavo::store {

using namespace dbf_internal;

// ---------------------------------------------------------------------------
// Pack and zap

void DbfTable::pack() {
  requireExclusive("pack");
  flushPending();
  std::filesystem::path newDbf = pathPlus(m_path, ".pack");
  std::optional<std::filesystem::path> memoPath;
  if (m_memo.isOpen()) memoPath = m_memo.path();
  std::filesystem::path newMemo = memoPath ? std::filesystem::path(pathPlus(*memoPath, ".pack")) : std::filesystem::path();
  std::vector<int> memoFields;
  for (int i = 0; i < fieldCount(); ++i)
    if (isMemoType(field(i).type)) memoFields.push_back(i);
  bool rewriteMemos = memoPath && m_memo.kind() == MemoFile::Kind::Fpt && !memoFields.empty();

  RecNo kept = 0;
  {
    std::vector<std::byte> header(m_headerLength);
    m_file.readExact(0, header, "table header");
    File out = File::create(newDbf, true);
    out.writeAt(0, header);
    MemoFile memoOut;
    if (rewriteMemos) memoOut = MemoFile::create(newMemo, static_cast<std::uint16_t>(m_memo.blockSize()));
    std::string buffer;
    std::uint64_t writeAt = m_headerLength;
    Scanner scan(*this);
    RecordView row;
    while (scan.next(row)) {
      if (deleted(row)) continue;
      Record copy{++kept, std::string(row.bytes)};
      if (rewriteMemos) {
        for (int f : memoFields) {
          std::uint32_t block = memoBlock(row, f);
          if (block == 0) continue;
          MemoFile::Block b = m_memo.read(block);
          putMemoPointer(copy, f, memoOut.append(b.data, b.type));
        }
      }
      buffer.append(copy.bytes);
      if (buffer.size() >= kMaxPending) {
        out.writeAt(writeAt, asBytes(buffer));
        writeAt += buffer.size();
        buffer.clear();
      }
    }
    buffer.push_back('\x1A');
    out.writeAt(writeAt, asBytes(buffer));
    std::array<char, 7> b{};
    headerDate(b.data());
    putLe32(b.data() + 3, kept);
    out.writeAt(1, std::as_bytes(std::span(b)));
    out.sync();
    if (rewriteMemos) memoOut.sync();
  }
  // Commit point: once the marker exists the new files replace the old ones, even
  // if this process dies before the renames are done (see recoverInterruptedPack).
  std::filesystem::path marker = pathPlus(m_path, ".packed");
  { File::create(marker, true).sync(); }
  m_file.close();
  m_memo.close();
  FileSystem& fs = FileSystem::current();
  std::error_code ec;
  bool memoReplaced = false;
  if (rewriteMemos) {
    fs.rename(newMemo, *memoPath, ec);
    memoReplaced = !ec;
  }
  if (!ec) fs.rename(newDbf, m_path, ec);
  if (ec && memoReplaced)  // the marker stays: the next open finishes the pack
    throwError(ErrorCode::Io, m_path.string() + ": pack could not replace the table (it is finished at the next open): " +
                                  ec.message());
  if (ec) {
    // Nothing replaced yet: the old files stand as they were.
    std::error_code ignored;
    fs.remove(marker, ignored);
    fs.remove(newDbf, ignored);
    if (rewriteMemos) fs.remove(newMemo, ignored);
    reopenAfterPack();
    throwError(ErrorCode::Io, m_path.string() + ": pack could not replace the table, which is as it was: " + ec.message());
  }
  fs.remove(marker, ec);
  reopenAfterPack();
  if (m_listener) m_listener->tableRewritten();
}

void DbfTable::reopenAfterPack() {
  m_file = File::open(m_path, File::Access::ReadWrite);
  if (!m_file.tryLock(kOpenLockOffset, 1, LockKind::Exclusive)) throwError(ErrorCode::FileInUse, m_path.string() + ": file in use");
  std::vector<std::byte> header(m_headerLength);
  m_file.readExact(0, header, "table header");
  loadHeader(header, m_file.size());
  openMemo();
}

void DbfTable::zap() {
  requireExclusive("zap");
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
