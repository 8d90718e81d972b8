#include "store/pack/row_writer.h"

#include <array>
#include <span>

#include "store/byte_order.h"
#include "store/dbf_internal.h"

namespace zentavo::store::pack {

using namespace dbf_internal;

RowWriter::RowWriter(const DbfTable& table, File& out, TableListener::PackIndex* index, const MemoFile* oldMemo,
                     MemoFile* newMemo)
    : m_out(out), m_index(index), m_recordLength(table.recordLength()), m_writeAt(table.headerLength()) {
  m_buffer.reserve(kMaxPending + m_recordLength + 1);
  if (oldMemo && newMemo) m_memos.emplace(table, *oldMemo, *newMemo);
}

void RowWriter::add(std::string_view row) {
  ++m_kept;
  m_buffer.append(row);
  if (m_buffer.size() >= kMaxPending) writeRun();
}

void RowWriter::writeRun() {
  auto run = std::make_shared<std::string>(std::move(m_buffer));
  const RecNo count = m_kept + 1 - m_runFirst;
  // The keys are worked out while the memo steps rewrite the rows' memo
  // pointers: no tag keyed here reads a memo field (see PackIndex), so the two
  // touch different bytes of the run.
  if (m_index) m_index->addRows(run, m_runFirst, count);
  if (m_memos)
    m_memos->add(run, count, [this, run, at = m_writeAt] { m_writes.write(m_out, at, run); });
  else
    m_writes.write(m_out, m_writeAt, run);
  m_writeAt += run->size();
  m_buffer = std::string();
  m_buffer.reserve(kMaxPending + m_recordLength + 1);
  m_runFirst = m_kept + 1;
}

RecNo RowWriter::finish() {
  m_buffer.push_back('\x1A');
  writeRun();
  if (m_index) m_index->endRows();  // the keys are sorted from here on
  // Both new files are synced at once, the memos on their writing thread.
  if (m_memos) m_memos->finish();
  m_writes.waitForWrites();
  std::array<char, 7> b{};
  headerDate(b.data());
  putLe32(b.data() + 3, m_kept);
  m_out.writeAt(1, std::as_bytes(std::span(b)));
  m_out.sync();
  if (m_memos) m_memos->wait();
  m_writes.wait();
  return m_kept;
}

}  // namespace zentavo::store::pack
