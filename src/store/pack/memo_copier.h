// The pack's memo step: the memos of the kept rows copied into the new memo
// file, in three steps each on a thread of its own. The first finds a run's
// memos in the old file; the second numbers their places in the new one and
// points the run's rows there (the rows then go on to be written); the third
// copies them into the new file, in the same order. The new file's buffers are
// written on a fourth thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/dbf_table.h"
#include "store/memo_file.h"
#include "store/pack/memo_windows.h"
#include "store/pack/write_behind.h"

namespace zentavo::store::pack {

class MemoCopier {
 public:
  // `table` is the table being packed, `old` its memo file, `out` the new one.
  MemoCopier(const DbfTable& table, const MemoFile& old, MemoFile& out);
  // Takes a run of `count` rows; `rowsReady` runs on the numbering thread once
  // their memo pointers point into the new file.
  void add(std::shared_ptr<std::string> run, RecNo count, std::function<void()> rowsReady);
  // Waits for the runs handed in, writes the new file's header and starts its
  // sync on its writing thread.
  void finish();
  // Waits for that sync; a failure is rethrown here.
  void wait() { m_writes.wait(); }

 private:
  struct Slot {
    int field;
    std::size_t offset, length;
  };
  struct RunMemo {
    char* pointer;  // in the run's row
    const Slot* slot;
    std::string_view bytes;
    std::uint32_t type;
    std::uint32_t block;  // in the new file, once numbered (0: empty)
  };
  // A run's memos, with holds on the windows (or memos) their bytes lie in:
  // one per window rather than per memo, so the threads do not take turns at
  // one counter for every memo.
  struct RunMemos {
    std::vector<std::shared_ptr<const std::string>> holds;
    std::vector<RunMemo> memos;
  };
  void find(std::string& rows, RecNo count, RunMemos& found);
  // Numbers the run's memos, points its rows at them, and hands the memos on
  // to be copied.
  void number(std::shared_ptr<RunMemos> found);

  const DbfTable& m_table;
  MemoFile& m_out;
  std::size_t m_recordLength;
  std::vector<Slot> m_slots;
  // Each member below is gone (its thread done) before the ones above it.
  WriteBehind m_writes;
  MemoFile::Writer m_writer;
  MemoWindows m_windows;
  std::uint64_t m_nextBlock;
  WriteBehind m_fill;
  WriteBehind m_number;
  WriteBehind m_find;
};

}  // namespace zentavo::store::pack
