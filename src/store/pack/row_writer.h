// The pack's rows: the kept rows gathered into runs, each run handed to the
// index build for its keys and to the memo copier for its memo pointers, then
// written behind on a thread of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "store/dbf_table.h"
#include "store/file.h"
#include "store/memo_file.h"
#include "store/pack/memo_copier.h"
#include "store/pack/write_behind.h"

namespace zentavo::store::pack {

class RowWriter {
 public:
  // Writes the rows of `table` after the header of `out` (already there);
  // `index` (or null) takes each run's rows, and the memos go from `oldMemo`
  // into `newMemo` when both are given.
  RowWriter(const DbfTable& table, File& out, TableListener::PackIndex* index, const MemoFile* oldMemo, MemoFile* newMemo);
  void add(std::string_view row);
  // The last run and the end mark, the memos finished, the count in the header;
  // both new files synced. Returns the rows written.
  RecNo finish();

 private:
  // Hands the buffered rows (and what follows them) on.
  void writeRun();

  File& m_out;
  TableListener::PackIndex* m_index;
  std::size_t m_recordLength;
  std::string m_buffer;
  std::uint64_t m_writeAt;
  RecNo m_kept = 0;
  RecNo m_runFirst = 1;
  // The memo copier hands runs to m_writes: it is gone (its threads done) first.
  WriteBehind m_writes;
  std::optional<MemoCopier> m_memos;
};

}  // namespace zentavo::store::pack
