// The intent mark of a table: a small side file, `<table>.dbf.intent`, that
// says which change was under way. A change to a shared table writes the mark
// before its first byte and clears it after its last, all under the table's
// header lock; so the next process to take that lock and find the mark still
// set knows the writer died mid-change, and mends the table before it goes on:
// an append is cut back to the old record count and memo size, a rewritten
// record gets its old bytes back, and the index entries follow. Exclusive opens
// mark their whole session and have the index rebuilt when it ends unflushed.
// Other xBase software ignores the file. Layout and order of the writes:
// doc/formats/dbf.md, "Intent mark".
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "store/dbf_types.h"
#include "store/file.h"

namespace zentavo::store {

struct Intent {
  enum class Kind : std::uint8_t { None = 0, Append = 1, Write = 2, Session = 3 };
  Kind kind = Kind::None;
  // The index no longer matches the rows and must be rebuilt (left by a
  // process that mended the rows without the index open).
  bool indexStale = false;
  RecNo count = 0;              // the record count before the change
  std::uint32_t memoNext = 0;   // the memo file's next free block before (0: no memo file)
  RecNo recno = 0;              // Write: the record rewritten
  std::string before;           // Write: its bytes before
  std::uint32_t pid = 0;        // the writer, for the log

  bool pending() const { return kind != Kind::None || indexStale; }
  std::string describe() const;
};

class IntentFile {
 public:
  static std::filesystem::path pathFor(const std::filesystem::path& table);

  // Binds to the mark of a table. Nothing is opened until it is needed; a
  // read-only binding never creates the file.
  void bind(const std::filesystem::path& table, bool writable);
  // The mark as the file holds it; nullopt when there is no file or nothing is pending.
  std::optional<Intent> read();
  // Writes the mark in one write (creating the file when needed).
  void set(const Intent& intent);
  // Ends the change in flight; the stale-index flag stays as it is, or becomes
  // `indexStale` when given. Removes nothing.
  void clear(std::optional<bool> indexStale = std::nullopt);
  // Makes the mark as last written durable (a clear, after the table was
  // synced: else a power cut could bring back a mark of a change that is on the
  // disk, and the next open would undo it).
  void sync() {
    if (m_file.isOpen()) m_file.sync();
  }
  // Removes the file (only while the table is held exclusively and nothing is pending).
  void remove();
  void close() {
    m_file.close();
    m_capacity = 0;
  }

 private:
  bool openIfThere();

  std::filesystem::path m_path;
  bool m_writable = false;
  bool m_stale = false;  // the stale-index flag as last read or written
  std::uint64_t m_capacity = 0;  // bytes the file is known to hold (0: not known yet)
  File m_file;
};

// Where mended tables are reported; stderr unless the program sets its own.
void setRecoveryLog(std::function<void(const std::string&)> log);
void logRecovery(const std::string& message);

}  // namespace zentavo::store
