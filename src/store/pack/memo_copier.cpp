/*
 * Copies the memos of kept rows and redirects the rows' pointers to the copies. add() sends each
 * run down a chain of queues: find() collects views of the old bytes, number() assigns blocks and
 * patches the rows, and a last task feeds the writer. Rows can therefore go on before their memos
 * are copied, provided numbering and copying keep the same order.
 */
#include "store/pack/memo_copier.h"

#include <algorithm>

#include "store/byte_order.h"
#include "store/error.h"

namespace zentavo::store::pack {

MemoCopier::MemoCopier(const DbfTable& table, const MemoFile& old, MemoFile& out)
    : m_table(table), m_out(out), m_recordLength(table.recordLength()),
      m_writer(out, 1u << 20,
               [this](File& file, std::uint64_t offset, std::string bytes) { return m_writes.write(file, offset, std::move(bytes)); }),
      m_windows(old), m_nextBlock(m_writer.next()) {
  // Filled only here, as each RunMemo keeps a pointer to its slot.
  for (int f = 0; f < table.fieldCount(); ++f)
    if (isMemoType(table.field(f).type))
      m_slots.push_back({f, table.field(f).offset, static_cast<std::size_t>(table.field(f).length)});
}

void MemoCopier::find(std::string& rows, RecNo count, RunMemos& found) {
  found.memos.reserve(static_cast<std::size_t>(count) * m_slots.size());
  // The memos' heads are fetched some rows ahead, as each is read at once.
  constexpr RecNo kFetchAhead = 16;
  auto fetch = [&](RecNo i) {
    const char* bytes = rows.data() + static_cast<std::size_t>(i) * m_recordLength;
    for (const Slot& s : m_slots) m_windows.prefetch(DbfTable::memoPointer(std::string_view(bytes + s.offset, s.length)));
  };
  // With 20 rows, this fetches rows 0 to 15 and the loop below fetches 16 to 19 during its first
  // four turns.
  for (RecNo i = 0; i < std::min(count, kFetchAhead); ++i) fetch(i);
  for (RecNo i = 0; i < count; ++i) {
    if (i + kFetchAhead < count) fetch(i + kFetchAhead);
    char* bytes = rows.data() + static_cast<std::size_t>(i) * m_recordLength;
    for (const Slot& s : m_slots) {
      const std::uint32_t old = DbfTable::memoPointer(std::string_view(bytes + s.offset, s.length));
      if (old == 0) continue;
      const MemoWindows::Memo memo = m_windows.at(old);
      // Neighbours in one window share a hold; an empty memo has no bytes to keep alive.
      if (!memo.bytes.empty() && (found.holds.empty() || found.holds.back() != *memo.hold)) found.holds.push_back(*memo.hold);
      found.memos.push_back({bytes + s.offset, &s, memo.bytes, memo.type, 0});
    }
  }
}

void MemoCopier::number(std::shared_ptr<RunMemos> found) {
  std::size_t bytes = 0;
  for (RunMemo& m : found->memos) {
    m.block = m_writer.place(m_nextBlock, m.bytes.size());
    // A four-byte field holds the block as little-endian binary; otherwise the row's start is
    // recovered from the field's address.
    if (m.slot->length == 4) putLe32(m.pointer, m.block);
    else m_table.putMemoPointer(m.pointer - m.slot->offset, m.slot->field, m.block);
    bytes += m.bytes.size();
  }
  m_fill.then(
      [this, found] {
        for (const RunMemo& m : found->memos)
          if (m.block != 0 && m_writer.add(m.bytes, m.type) != m.block)
            throwError(ErrorCode::Invalid, m_out.path().string() + ": memo blocks out of step");
      },
      bytes);
}

void MemoCopier::add(std::shared_ptr<std::string> run, RecNo count, std::function<void()> rowsReady) {
  const std::size_t size = run->size();
  m_find.then(
      [this, run, count, rowsReady = std::move(rowsReady), size] {
        auto found = std::make_shared<RunMemos>();
        find(*run, count, *found);
        // This task does not hold the run itself, so rowsReady or the caller must keep it alive
        // while number() writes into it.
        m_number.then(
            [this, found, rowsReady] {
              number(found);
              rowsReady();
            },
            size);
      },
      size);
}

void MemoCopier::finish() {
  // Waits in chain order, since each stage queues work for the next until it is done.
  m_find.wait();
  m_number.wait();
  m_fill.wait();
  m_writer.finish();
  m_writes.then([this] { m_out.sync(); });
}

}  // namespace zentavo::store::pack
