// The data set-up (the `reindex` form's work): creates missing directories and
// tables with their first rows, restores the configuration and text tables from
// their exit copies, merges and takes over the files an installer left in the
// program directory, packs the tables, rebuilds every index from scratch,
// removes customer cards that were never registered, builds the postal quick
// list and expands the year's anniversaries into the diary.
//
// The window shows progress through SetupProgress; the steps run in the caller's
// thread and call pump() often, so the window keeps painting.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "core/shell/session.h"
#include "store/workspace.h"

namespace zentavo::core {

class SetupProgress {
 public:
  virtual ~SetupProgress() = default;
  // The bar's width, 0 to 330; 0 hides it.
  virtual void setBar(int width) = 0;
  virtual void setText(const std::string& text) = 0;
  virtual void setTitle(const std::string& text) = 0;
  // Waits up to `milliseconds`, ending early at a key press; keeps painting.
  virtual void pause(int milliseconds) = 0;
  // Lets the window paint during long steps.
  virtual void pump() {}
};

struct SetupCaptions {
  std::string form = "Reindex";
  std::string title = "Reindex";
  std::string explanation = "It will be made index-files of all database-files again";
  std::string progress = "Reindexing ";
  std::string continueButton = "Continue";
  std::string exitButton = "Exit";
};

// Tables are used by another running instance: the window shows the message
// titled "Brelind" and closes. Nothing was changed: the set-up checks every
// table it rebuilds before it touches any of them.
class SetupRefused : public std::runtime_error {
 public:
  // `files`: the tables in use, relative to the program directory; `users`: the
  // user names whose run markers are held by a running instance.
  // `untouched`: refused before anything was changed (else from that file on).
  SetupRefused(std::vector<std::string> files, std::vector<std::string> users, bool untouched = true);
  const std::vector<std::string>& files() const { return m_files; }
  const std::vector<std::string>& users() const { return m_users; }

 private:
  std::vector<std::string> m_files;
  std::vector<std::string> m_users;
};

// The user names (other than `except`) whose run marker e<user>.dbf in the
// program directory is held open by a running instance, in name order.
std::vector<std::string> runningUsers(const std::filesystem::path& programDir, const std::string& except);

class DataSetup {
 public:
  DataSetup(Session& session, store::Workspace& workspace, int mode, SetupProgress& progress);

  int mode() const { return m_mode; }
  // Opening: the data directories, and the user's old print files removed.
  void open();
  // Initialisation: restores or creates aconfig and ldefine (mode 1), merges
  // aconfiga.dbf, reads the language; returns the window's captions (from the
  // localized-text table in mode 0). Throws SetupRefused or store::Error.
  SetupCaptions initialise();
  // The work of "Continue". Throws SetupRefused or store::Error.
  void work();
  // Closing: deleted rows hidden again, the run marker created and opened.
  void close();

 private:
  std::filesystem::path dir() const { return m_session.programDir; }
  // Refuses the work (SetupRefused) while any table it rebuilds is open in
  // another instance; run before anything is changed.
  void requireTablesFree();
  void rebuildAll();
  void createMissingTables();
  void rebuild(const std::string& table, bool pack, bool keepOpen);
  void stepCalendar();
  void stepDiary();
  void stepAnniversaries();
  void stepContacts();
  void stepProjects();
  void buildPostalQuickList();
  void bar(int width);

  Session& m_session;
  store::Workspace& m_ws;
  int m_mode;
  SetupProgress& m_progress;
};

// Merges the rows of an import file with the layout of aconfig into the open
// `aconfig` cursor (order `aconfig`), moving the "@" marks as the import rules say.
void mergeConfiguration(store::Workspace& ws, const std::filesystem::path& importFile);

}  // namespace zentavo::core
