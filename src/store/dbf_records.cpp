// DbfTable: reading, writing and appending records, the record count, flushing,
// the check of a table and the buffered scanner.
#include "store/dbf_table.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "store/date_text.h"
#include "store/dbf_internal.h"
#include "store/error.h"
#include "store/number_text.h"

namespace zentavo::store {

using namespace dbf_internal;

// ---------------------------------------------------------------------------
// Records

void DbfTable::requireWritable(const char* what) const {
  if (m_mode == OpenMode::ReadOnly) throwError(ErrorCode::Invalid, m_path.string() + ": opened read-only, cannot " + what);
  if (!m_file.isOpen()) throwError(ErrorCode::Invalid, m_path.string() + ": the table is closed");
}

void DbfTable::requireExclusive(const char* what) const {
  requireWritable(what);
  if (m_mode != OpenMode::Exclusive)
    throwError(ErrorCode::Invalid, m_path.string() + ": " + what + " needs the table opened exclusively");
}

RecNo DbfTable::recordCount() {
  // A batch holds the header lock: nobody else changes the count meanwhile.
  if (m_mode == OpenMode::Exclusive || m_batchDepth > 0) return m_count;
  std::array<std::byte, 4> b{};
  m_file.readExact(4, b, "record count");
  m_count = le32(b, 0);
  return m_count;
}

void DbfTable::readInto(RecNo recno, Record& out) {
  // A buffered row is not in the file yet, so asking for one writes the whole buffer out first.
  if (m_pendingFirst != 0 && recno >= m_pendingFirst) flushPending();
  // The header is read again only when the number lies past the cached count. With m_count at 10,
  // record 8 needs no extra read, while record 12 is checked against the current count.
  if (recno == 0 || (recno > m_count && recno > recordCount()))
    throwError(ErrorCode::NotFound, m_path.string() + ": record " + std::to_string(recno) + " does not exist");
  out.recno = recno;
  out.bytes.resize(m_recordLength);
  m_file.readExact(recordOffset(recno), std::as_writable_bytes(std::span(out.bytes.data(), out.bytes.size())), "record");
}

void DbfTable::readRun(RecNo first, std::size_t count, std::string& out) {
  // The run includes both ends: first 5 and count 3 give last 7. For count 0 the value is not
  // used.
  const RecNo last = first + static_cast<RecNo>(count) - 1;
  if (count == 0) {
    out.clear();
    return;
  }
  // One buffered record at the end of the run is enough to need the flush.
  if (m_pendingFirst != 0 && last >= m_pendingFirst) flushPending();
  if (first == 0 || (last > m_count && last > recordCount()))
    throwError(ErrorCode::NotFound, m_path.string() + ": record " + std::to_string(last) + " does not exist");
  out.resize(count * m_recordLength);
  m_file.readExact(recordOffset(first), std::as_writable_bytes(std::span(out.data(), out.size())), "records");
}

void DbfTable::readRecords(std::span<const RecNo> recnos, std::string& out) {
  ReadBuffers buffers;
  readRecords(recnos, out, buffers);
}

void DbfTable::readRecords(std::span<const RecNo> recnos, std::string& out, ReadBuffers& buffers) {
  const std::size_t n = recnos.size();
  const std::size_t length = m_recordLength;
  out.resize(n * length);
  buffers.reads = 0;
  buffers.bytesRead = 0;
  if (n == 0) return;
  const auto [lowIt, highIt] = std::minmax_element(recnos.begin(), recnos.end());
  const RecNo low = *lowIt, high = *highIt;
  if (m_pendingFirst != 0 && high >= m_pendingFirst) flushPending();
  if (low == 0 || (high > m_count && high > recordCount()))
    throwError(ErrorCode::NotFound, m_path.string() + ": record " + std::to_string(low == 0 ? 0 : high) + " does not exist");
  // Rows up to about this far apart are read in one span: copying the bytes
  // between them costs less than another read.
  constexpr std::uint64_t kGapBytes = 8192;
  constexpr std::uint64_t kMaxSpanBytes = 256 * 1024;
  // The file in stretches of a power of two of rows, at most kGapBytes long.
  int shift = 0;
  while ((std::uint64_t{2} << shift) * length <= kGapBytes) ++shift;
  const std::uint64_t stretches = ((high - low) >> shift) + 1;
  // The rows in file order: a counting sort by the stretch they lie in when
  // the rows are many for the stretches they cover, else a sort.
  std::vector<std::uint32_t>& order = buffers.order;
  std::vector<std::uint32_t>& stretch = buffers.stretch;
  order.resize(n);
  stretch.resize(n);
  for (std::size_t i = 0; i < n; ++i) stretch[i] = static_cast<std::uint32_t>((recnos[i] - low) >> shift);
  if (stretches <= 4 * static_cast<std::uint64_t>(n)) {
    std::vector<std::uint32_t>& next = buffers.counts;
    next.assign(static_cast<std::size_t>(stretches) + 1, 0);
    for (std::size_t i = 0; i < n; ++i) ++next[stretch[i] + 1];
    for (std::size_t b = 1; b < next.size(); ++b) next[b] += next[b - 1];
    for (std::size_t i = 0; i < n; ++i) order[next[stretch[i]]++] = static_cast<std::uint32_t>(i);
    // Then each stretch's few rows sorted, so that the whole order is the
    // file's (memos read in this order lie in file order too).
    for (std::size_t i = 1; i < n; ++i) {
      const std::uint32_t x = order[i];
      std::size_t j = i;
      for (; j > 0 && stretch[order[j - 1]] == stretch[x] && recnos[order[j - 1]] > recnos[x]; --j) order[j] = order[j - 1];
      order[j] = x;
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return recnos[a] < recnos[b]; });
  }
  std::string& span = buffers.span;
  for (std::size_t i = 0; i < n;) {
    // One span: stretch after stretch while the next begins near the last row
    // taken, each stretch's rows whole.
    RecNo first = recnos[order[i]], last = first;
    std::size_t j = i;
    while (j < n) {
      const std::uint32_t at = stretch[order[j]];
      std::size_t k = j;
      RecNo stretchFirst = recnos[order[j]], stretchLast = stretchFirst;
      for (; k < n && stretch[order[k]] == at; ++k) {
        stretchFirst = std::min(stretchFirst, recnos[order[k]]);
        stretchLast = std::max(stretchLast, recnos[order[k]]);
      }
      if (j > i && (static_cast<std::uint64_t>(stretchFirst - last) * length > kGapBytes ||
                    static_cast<std::uint64_t>(stretchLast - first + 1) * length > kMaxSpanBytes))
        break;
      first = std::min(first, stretchFirst);
      last = std::max(last, stretchLast);
      j = k;
    }
    span.resize(static_cast<std::size_t>(last - first + 1) * length);
    m_file.readExact(recordOffset(first), std::as_writable_bytes(std::span(span.data(), span.size())), "records");
    ++buffers.reads;
    buffers.bytesRead += span.size();
    for (std::size_t k = i; k < j; ++k)
      std::memcpy(out.data() + order[k] * length, span.data() + (recnos[order[k]] - first) * length, length);
    i = j;
  }
}

Record DbfTable::read(RecNo recno) {
  Record r;
  readInto(recno, r);
  return r;
}

void DbfTable::write(const Record& record) {
  requireWritable("write");
  if (record.bytes.size() != m_recordLength)
    throwError(ErrorCode::Invalid, m_path.string() + ": record buffer of the wrong length");
  if (m_pendingFirst != 0 && record.recno >= m_pendingFirst) flushPending();
  if (record.recno == 0 || (record.recno > m_count && record.recno > recordCount()))
    throwError(ErrorCode::NotFound, m_path.string() + ": record " + std::to_string(record.recno) + " does not exist");
  bool autoLock = m_mode == OpenMode::Shared && !holdsRecordLock(record.recno);
  if (autoLock) lockRecord(record.recno);
  const bool shared = m_mode == OpenMode::Shared;
  try {
    // The header lock too: a change and its mark are one at a time per table,
    // so whoever takes the lock next can mend a change its writer left half done.
    if (shared) lockHeader();
    try {
      writeLocked(record, true);
    } catch (...) {
      if (shared) unlockHeader();
      throw;
    }
    if (shared) unlockHeader();
  } catch (...) {
    if (autoLock) unlockRecord(record.recno);
    throw;
  }
  if (autoLock) unlockRecord(record.recno);
}

void DbfTable::writeLocked(const Record& record, bool joinSet) {
  const bool shared = m_mode == OpenMode::Shared;
  const bool inSet = joinSet && inChangeSet();
  // The old bytes go into the set's journal, the mark (shared) and to the index (its old keys).
  Record before;
  if (shared || m_listener || inSet) readInto(record.recno, before);
  if (inSet) changeSetBeforeWrite(record.recno, before.bytes);
  Intent intent;
  intent.kind = Intent::Kind::Write;
  intent.count = m_count;
  intent.recno = record.recno;
  intent.before = before.bytes;
  beginChange(std::move(intent));
  try {
    m_file.writeAt(recordOffset(record.recno), asBytes(record.bytes));
    if (m_listener) m_listener->rowChanged(before, record);
    endChange();
  } catch (...) {
    abandonChange();
    throw;
  }
}

void DbfTable::restoreRow(const Record& record) {
  Record r = record;
  dropDanglingMemos(r.bytes);
  writeLocked(r, false);
}

void DbfTable::dropDanglingMemos(std::string& bytes) const {
  // After a power cut, an old image may point at a memo the memo file lost
  // with its unsynced writes: the field is left empty rather than pointing
  // past the memos there are.
  const std::uint32_t nextFree = memoNextFree();
  const std::uint64_t size = m_memo.isOpen() ? m_memo.fileSize() : 0;
  const std::uint32_t blockSize = m_memo.isOpen() ? m_memo.blockSize() : 1;
  Record row;
  row.bytes = bytes;
  for (int f = 0; f < fieldCount(); ++f) {
    if (!isMemoType(field(f).type)) continue;
    const std::uint32_t block = memoPointer(raw(row, f));
    if (block == 0) continue;
    if (!m_memo.isOpen() || (nextFree != 0 && block >= nextFree) ||
        static_cast<std::uint64_t>(block) * blockSize >= size)
      putMemoPointer(row, f, 0);
  }
  bytes = row.bytes;
}

void DbfTable::undoAppendsFrom(RecNo first) {
  if (first == 0 || first > recordCount()) return;
  Intent intent;
  intent.kind = Intent::Kind::Append;
  intent.count = first - 1;
  beginChange(std::move(intent));
  try {
    try {
      cutBackTo(first - 1, 0, true);
    } catch (const Error&) {
      // The index could not be mended entry by entry: cut the rows and build it again.
      cutBackTo(first - 1, 0, false);
      if (m_listener) m_listener->tableRewritten();
    }
    endChange();
  } catch (...) {
    abandonChange();
    throw;
  }
}

void DbfTable::setDeleted(RecNo recno, bool deleted) {
  update(recno, [deleted](DbfTable&, Record& r) { setDeleted(r, deleted); });
}

Record DbfTable::update(RecNo recno, const std::function<void(DbfTable&, Record&)>& change) {
  requireWritable("write");
  const bool shared = m_mode == OpenMode::Shared;
  const bool autoLock = shared && !holdsRecordLock(recno);
  if (autoLock) lockRecord(recno);
  Record r;
  try {
    if (shared) lockHeader();
    try {
      readInto(recno, r);
      change(*this, r);
      write(r);
    } catch (...) {
      if (shared) unlockHeader();
      throw;
    }
    if (shared) unlockHeader();
  } catch (...) {
    if (autoLock) unlockRecord(recno);
    throw;
  }
  if (autoLock) unlockRecord(recno);
  return r;
}

Record DbfTable::addToNumbers(RecNo recno, const std::vector<std::pair<int, double>>& deltas) {
  for (const auto& [field, delta] : deltas) {
    (void)delta;
    requireType(field, {FieldType::Numeric, FieldType::Float, FieldType::Integer, FieldType::Currency, FieldType::Double},
                "numeric");
  }
  return update(recno, [&](DbfTable& t, Record& r) {
    for (const auto& [field, delta] : deltas) t.setNumber(r, field, t.number(r, field) + delta);
  });
}

double DbfTable::addToNumber(RecNo recno, int field, double delta) {
  Record r = addToNumbers(recno, {{field, delta}});
  return number(r, field);
}

void DbfTable::writeHeaderCount(RecNo count) {
  // The date fills offsets 1 to 3 and the count offsets 4 to 7, low byte first, where recordCount
  // reads it. A count of 300 is stored as 2C 01 00 00.
  std::array<char, 7> b{};
  headerDate(b.data());
  putLe32(b.data() + 3, count);
  m_file.writeAt(1, std::as_bytes(std::span(b)));
}

RecNo DbfTable::append(const Record& record) {
  requireWritable("append");
  if (record.bytes.size() != m_recordLength)
    throwError(ErrorCode::Invalid, m_path.string() + ": record buffer of the wrong length");
  // Exclusive, or in a batch (whose mark covers its rows and whose header lock
  // keeps other writers out): the rows are gathered and written a block at a
  // time, the count after them. A change set journals them first.
  if (m_mode == OpenMode::Exclusive || m_batchDepth > 0) {
    if (inChangeSet()) changeSetBeforeAppend(m_count + 1);
    beginChange({});
    if (m_pendingFirst == 0) {
      m_pendingFirst = m_count + 1;
      // One buffer for every block: growing a fresh one each time costs more than the writes.
      m_pending.reserve(kMaxPending + m_recordLength + 1);
    }
    m_pending.append(record.bytes);
    RecNo recno = ++m_count;
    if (m_listener) m_listener->rowAppended(RecordView{recno, record.bytes});
    if (m_pending.size() >= kMaxPending) flushPending();
    return recno;
  }
  lockHeader();
  RecNo recno = 0;
  try {
    RecNo count = recordCount();
    recno = count + 1;
    if (inChangeSet()) changeSetBeforeAppend(recno);
    Intent intent;
    intent.kind = Intent::Kind::Append;
    intent.count = count;
    if (marksChanges()) intent.memoNext = memoNextFree();
    beginChange(std::move(intent));
    try {
      std::string bytes = record.bytes;
      bytes.push_back('\x1A');
      // Record and end mark first, then the count, then the index entries; the
      // mark covers a crash between any two of them. The count goes before the
      // index so that a reader never meets an index entry past the count.
      m_file.writeAt(recordOffset(recno), asBytes(bytes));
      writeHeaderCount(recno);
      m_count = recno;
      if (m_listener) m_listener->rowAppended(RecordView{recno, record.bytes});
      endChange();
    } catch (...) {
      abandonChange();
      throw;
    }
  } catch (...) {
    unlockHeader();
    throw;
  }
  unlockHeader();
  return recno;
}

RecNo DbfTable::appendBlank() { return append(blank()); }

void DbfTable::flushPending() {
  if (m_pendingFirst == 0) return;
  m_pending.push_back('\x1A');
  // The end mark just added is left out of the division. Three rows of 100 bytes starting at
  // record 11 make 301 bytes: 300 / 100 = 3, so last is 13.
  RecNo last = m_pendingFirst + static_cast<RecNo>((m_pending.size() - 1) / m_recordLength) - 1;
  RecNo first = m_pendingFirst;
  m_pendingFirst = 0;
  try {
    m_file.writeAt(recordOffset(first), asBytes(m_pending));
  } catch (...) {
    m_pending.clear();
    throw;
  }
  m_pending.clear();  // keeps its capacity for the next block
  // The count follows the rows, so the header does not count rows before they have been written.
  writeHeaderCount(last);
}

void DbfTable::flush() {
  if (!m_file.isOpen()) return;
  flushPending();
  if (m_mode != OpenMode::ReadOnly) {
    syncAll();
    if (m_sessionMarked && m_batchDepth == 0) {
      // Rows and index agree on the disk now: the session needs no mending.
      m_intent.clear();
      m_intent.sync();
      m_sessionMarked = false;
    }
  }
}

// ---------------------------------------------------------------------------
// Check

std::vector<std::string> DbfTable::check() {
  std::vector<std::string> problems;
  flushPending();
  std::uint64_t size = m_file.size();
  RecNo count = recordCount();
  std::uint64_t need = m_headerLength + static_cast<std::uint64_t>(count) * m_recordLength;
  // Nothing further is checked on a short file, since the scan below would try to read records
  // that are not there.
  if (need > size) {
    problems.push_back("record count " + std::to_string(count) + " needs " + std::to_string(need) +
                       " bytes, the file has " + std::to_string(size));
    return problems;
  }
  // The sum starts at 1 for the deletion flag, the byte ahead of the fields in every record.
  std::uint32_t sum = 1;
  for (const Field& f : m_fields) sum += static_cast<std::uint32_t>(f.length);
  if (sum != m_recordLength)
    problems.push_back("the fields take " + std::to_string(sum) + " bytes, the record length is " + std::to_string(m_recordLength));
  // The fixed part, the descriptors, one terminator byte and, for the Visual FoxPro types, the
  // backlink area. Three fields in a 0x30 table need 32 + 96 + 1 + 263 = 392 bytes. A longer
  // header is accepted.
  std::size_t expectedHeader = 32 + kDescriptorSize * m_fields.size() + 1 + (isVfpType(m_type) ? kBacklinkSize : 0);
  if (m_headerLength < expectedHeader)
    problems.push_back("header length " + std::to_string(m_headerLength) + " is shorter than the " +
                       std::to_string(expectedHeader) + " bytes its fields need");
  std::vector<int> memoFields;
  for (int i = 0; i < fieldCount(); ++i)
    if (isMemoType(field(i).type)) memoFields.push_back(i);
  if (!memoFields.empty() && m_memo.isOpen()) {
    std::uint64_t memoSize = m_memo.fileSize();
    // Blocks at or past the header's next free block are handed out again by
    // the next memo written, over whatever a record still reads there.
    const std::uint32_t nextFree = m_memo.kind() == MemoFile::Kind::Fpt ? m_memo.nextFree() : 0;
    Scanner scan(*this);
    RecordView row;
    while (scan.next(row)) {
      for (int f : memoFields) {
        std::uint32_t block = memoBlock(row, f);
        if (block == 0) continue;
        std::string where = "record " + std::to_string(row.recno) + " field " + field(f).name + ": memo block " + std::to_string(block);
        // The product needs 64 bits: block 10,000,000 of 512 bytes starts at 5,120,000,000, past
        // the 32-bit range.
        if (static_cast<std::uint64_t>(block) * m_memo.blockSize() >= memoSize) {
          problems.push_back(where + " is beyond the end of the memo file");
          continue;
        }
        if (nextFree != 0 && block >= nextFree) {
          problems.push_back(where + " lies past the memo file's next free block " + std::to_string(nextFree));
          continue;
        }
        try {
          // The text is thrown away; the read is made for the error it raises on a damaged block,
          // which becomes one more entry in the list.
          m_memo.read(block);
        } catch (const Error& e) {
          problems.push_back(where + ": " + e.what());
        }
      }
      // Tested once per row, so a row with several memo fields can take the list somewhat past
      // 1000 before the scan stops.
      if (problems.size() > 1000) {
        problems.push_back("too many problems; stopped");
        break;
      }
    }
  }
  return problems;
}

// ---------------------------------------------------------------------------
// Scanner

DbfTable::Scanner::Scanner(DbfTable& table, RecNo first, std::size_t bufferBytes)
    : m_table(table), m_next(std::max<RecNo>(first, 1)), m_capacity(std::max<std::size_t>(1, bufferBytes / table.recordLength())) {
  // The scanner reads the file directly, so buffered rows must be written first. m_end is fixed
  // here, and rows appended during the scan are not returned.
  m_table.flushPending();
  m_end = m_table.recordCount();
}

bool DbfTable::Scanner::next(RecordView& row) {
  if (m_next > m_end) return false;
  // m_bufferFirst at 0 means nothing is loaded yet. After that, a refill happens only when the
  // next record lies past the buffered run.
  if (m_bufferFirst == 0 || m_next >= m_bufferFirst + m_bufferRecords) {
    // The last run is cut to what is left: with m_next 9 and m_end 12, four records are read even
    // if more would fit.
    std::size_t n = std::min<std::size_t>(m_capacity, m_end - m_next + 1);
    m_buffer.resize(n * m_table.recordLength());
    m_table.m_file.readExact(m_table.recordOffset(m_next), std::as_writable_bytes(std::span(m_buffer.data(), m_buffer.size())),
                             "records");
    m_bufferFirst = m_next;
    m_bufferRecords = n;
  }
  std::size_t at = static_cast<std::size_t>(m_next - m_bufferFirst) * m_table.recordLength();
  row.recno = m_next;
  // The view points into m_buffer, so it holds only until a later call refills the buffer. Copy
  // the bytes to keep a row longer, as pack does.
  row.bytes = std::string_view(m_buffer).substr(at, m_table.recordLength());
  ++m_next;
  return true;
}

}  // namespace zentavo::store
