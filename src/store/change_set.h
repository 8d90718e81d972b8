// Change sets: the writes of one operation over several rows and tables land
// whole or not at all, through a kill at any moment, a power cut or a full disk.
//
//   store::ChangeSet set("rename step");
//   ... write rows of any shared or exclusive tables, as usual ...
//   set.commit();
//
// While a set is open on this thread, every table that is written joins it at
// its first write: before a row is changed for the first time its old bytes go
// to the set's journal (and before a row is appended, its number), and the
// journal is synced before the table is touched. The journal is a side file
// beside the first table the set joined (`cs-<id>.zcs`); each joined table's
// side file `<table>.dbf.sets` names it. Other xBase software sees the tables
// as they are at every moment; the side files are ours alone.
//
// Locks: every row the set changes or appends stays locked until the set ends,
// so no other user writes a row whose old bytes the set holds, and a rollback
// never undoes another user's work. A record lock that the set has to wait for,
// while it holds a lock that comes later in the order (table file name, then
// record number), is waited for a short while only and then refused with the
// store's FileInUse error ("locked by another user"): two users' sets that take
// the same rows in opposite orders never wait on each other for ever. Locks an
// operation takes itself (a project's header row held from its first write to
// its last) are taken inside the set, so that the order covers them too.
//
// Commit syncs every joined table (memo, index, table file and intent mark),
// then marks the journal done (synced: this is the moment the set has landed),
// removes the journal, clears the side files' names of it and releases the
// locks. A set destroyed without commit() rolls back:
// the rows get their old bytes back, appended rows are cut off (or blanked and
// marked deleted, when other users appended after them), the index follows.
//
// Recovery: when a process dies with a set open, its locks go with it. The next
// process to take the header lock of any table the set joined (every write
// does, before it reads the row it changes) finds the set named in the table's
// side file, sees that nobody holds the journal, and rolls the whole set back
// in every table it names before it goes on. That is reported once, through
// the recovery handler, naming the set's operation. Layout, order of writes and
// recovery: doc/formats/change_set.md.
//
// Sets nest: one opened while another is open on the same thread joins the
// outer one; its commit() does nothing, and its destruction without commit
// rolls back the outer set, whose later writes and commit then throw Invalid.
// Pack and zap cannot run inside a set (Invalid).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zentavo::store {

class DbfTable;

class ChangeSet {
 public:
  // Opens a set for the operation named (a short text, kept in the journal and
  // shown if the set is ever undone by a recovery). Nothing is written until
  // the first row is.
  explicit ChangeSet(std::string operation);
  // Rolls back when neither commit() nor rollback() ran; never throws (a
  // rollback that fails leaves the journal for the next process to finish).
  ~ChangeSet();
  ChangeSet(const ChangeSet&) = delete;
  ChangeSet& operator=(const ChangeSet&) = delete;

  // Makes every write of the set durable and ends it. Throws Io when a sync
  // fails; the set is then still open, and its destruction rolls it back.
  void commit();
  // Undoes every write of the set now and ends it.
  void rollback();
  bool isOpen() const;
  const std::string& operation() const;

  // The set writes on this thread join (the outermost open one), or nullptr.
  static ChangeSet* current();

  struct State;

 private:
  friend class DbfTable;
  std::shared_ptr<State> m_state;
  bool m_nested = false;
  bool m_ended = false;
};

// A set that a dead process left open, rolled back by this one.
struct RecoveredSet {
  std::string operation;  // as the set was opened
  std::uint32_t pid = 0;  // the process that died with it open
  std::vector<std::filesystem::path> tables;
};

// Where recoveries are reported (once each, by the process that did it): the
// program shows its status line, zentavo-db prints to standard error. The
// default prints a line to standard error. An empty function turns it off.
// It is called from inside the write that found the set (the tables' header
// locks held), so it must not write tables itself.
void setChangeSetRecoveryHandler(std::function<void(const RecoveredSet&)> handler);

}  // namespace zentavo::store
