// DbfTable: the memo file beside a table and the memo pointers in its records.
#include "store/dbf_table.h"

#include <algorithm>
#include <cstring>

#include "store/date_text.h"
#include "store/dbf_internal.h"
#include "store/error.h"
#include "store/number_text.h"

namespace zentavo::store {

using namespace dbf_internal;

// Returns without opening anything when no field holds memos, so m_memo being closed is a normal
// state that memo() and setMemo() each test for. pack() calls this again once the new files are in
// place.
void DbfTable::openMemo() {
  bool hasMemoField = std::any_of(m_fields.begin(), m_fields.end(), [](const Field& f) { return isMemoType(f.type); });
  if (!hasMemoField) return;
  MemoFile::Kind kind = MemoFile::Kind::Fpt;
  std::string_view ext = ".fpt";
  if (m_type == 0x83) kind = MemoFile::Kind::Dbt3, ext = ".dbt";
  if (m_type == 0x8B) kind = MemoFile::Kind::Dbt4, ext = ".dbt";
  auto memoPath = findSibling(m_path, ext);
  if (!memoPath) {
    // An absent file is an error only when the header's flag or type byte calls for one. Otherwise
    // the table still opens, and memo() fails later only for a row whose pointer is not 0.
    if (m_flags & kFlagMemo || m_type == 0xF5 || m_type == 0x83 || m_type == 0x8B || m_type == 0xFB)
      throwError(ErrorCode::Corrupt, m_path.string() + ": memo file " + m_path.stem().string() + std::string(ext) + " is missing");
    return;
  }
  m_memo = MemoFile::open(*memoPath, kind, m_mode != OpenMode::ReadOnly);
}

std::uint32_t DbfTable::memoBlock(RecordView row, int field) const { return memoPointer(raw(row, field)); }

// A four-byte field holds a little-endian number, any other width decimal text. Characters other
// than digits are skipped, so "      1234" gives 1234 and all blanks give 0, which means no memo.
std::uint32_t DbfTable::memoPointer(std::string_view r) {
  if (r.size() == 4) return le32(r.data());
  std::uint32_t v = 0;
  for (char c : r) {
    if (c >= '0' && c <= '9') v = v * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return v;
}

std::string DbfTable::memo(RecordView row, int field) const {
  requireType(field, {FieldType::Memo, FieldType::General, FieldType::Blob}, "a memo field");
  std::uint32_t block = memoBlock(row, field);
  // Tested before the open check, so that rows without a memo can be read even when there is no
  // memo file.
  if (block == 0) return {};
  if (!m_memo.isOpen()) throwError(ErrorCode::Corrupt, m_path.string() + ": memo reference without a memo file");
  return m_memo.read(block).data;
}

void DbfTable::putMemoPointer(Record& row, int field, std::uint32_t block) const {
  putMemoPointer(row.bytes.data(), field, block);
}

void DbfTable::putMemoPointer(char* row, int field, std::uint32_t block) const {
  const Field& f = this->field(field);
  char* p = row + f.offset;
  if (f.length == 4) {
    putLe32(p, block);
    return;
  }
  // Digits at the right, blanks before them (all blanks for no memo).
  char digits[10];
  int n = 0;
  // Lowest digit first: 120 is stored as 0, 2, 1 and laid down from the right edge leftwards. Ten
  // places hold the largest 32-bit value.
  for (std::uint32_t v = block; v != 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
  const int width = static_cast<int>(f.length);
  // Checked before the row is touched; a negative width - n would also become a huge memset
  // length.
  if (n > width)
    throwError(ErrorCode::Overflow, m_path.string() + ": memo block " + std::to_string(block) + " does not fit field " + f.name);
  std::memset(p, ' ', static_cast<std::size_t>(width - n));
  for (int i = 0; i < n; ++i) p[width - 1 - i] = digits[i];
}

// Changes only the row in memory: the caller must still write the record. Empty bytes append
// nothing and set the pointer to 0.
void DbfTable::setMemo(Record& row, int field, std::string_view bytes, std::uint32_t type) {
  requireType(field, {FieldType::Memo, FieldType::General, FieldType::Blob}, "a memo field");
  requireWritable("write a memo");
  if (!m_memo.isOpen()) throwError(ErrorCode::Invalid, m_path.string() + ": the table has no memo file");
  std::uint32_t block = 0;
  if (!bytes.empty()) {
    // Taken outside the try, so a lock that fails is not released.
    if (m_mode == OpenMode::Shared) lockHeader();
    try {
      // New blocks past the old end, then the next-free pointer: a crash
      // leaves unreferenced bytes at most, so a memo needs no mark of its own.
      if (m_mode == OpenMode::Exclusive) beginChange({});
      block = m_memo.append(bytes, type);
    } catch (...) {
      if (m_mode == OpenMode::Shared) unlockHeader();
      throw;
    }
    if (m_mode == OpenMode::Shared) unlockHeader();
  }
  putMemoPointer(row, field, block);
}

}  // namespace zentavo::store
