// The application object without its widgets: the start-up decision, the guard
// against a second instance of the same user, the update question, the run
// marker, the orderly end with the exit backup, and the commands of the main menu
// that need no window of their own (backup, home page, upgrade, exit).
//
// The windows are reached through the Shell interface, which the ui implements
// and tests replace with a script, so every step here runs without a display.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "core/shell/session.h"
#include "store/workspace.h"

namespace zentavo::core {

// The maker's addresses and telephone number: settings in `zentavo.ini` of the
// program directory, section "Maker", written with these defaults when missing.
struct MakerSettings {
  std::string webAddress = "www.zentavo.example";
  std::string telephone = "02-000-0000";
  std::string homePage = "https://www.zentavo.example/";
  std::string upgradeUrl = "https://www.zentavo.example/upgrade";
};
// A settings file that cannot be read or written leaves the defaults in force;
// `problem` then receives the message that tells the user which file and what to do.
MakerSettings loadMakerSettings(const std::filesystem::path& programDir, std::string* problem = nullptr);

// The main window's caption: "Zentavo" + " [" + web address + "]" + telephone.
std::string mainCaption(const MakerSettings& maker);

enum class StartMode {
  SetupFull,    // mode 1: aconfig.dbf or ldefine.dbf missing, or aconfigb.dbf present
  SetupImport,  // mode 2: aconfiga.dbf present
  Ordinary,
};
StartMode startMode(const std::filesystem::path& programDir);

enum class UpdateReason { None, AfterError, SixMonths };
// The update question's reason: the run marker left by an abnormal end, or a
// program file last modified more than 182 calendar days before today, both
// days taken in local time.
UpdateReason updateReason(bool markerExists, std::chrono::system_clock::time_point programModified,
                          std::chrono::system_clock::time_point now);

// Makes `target`/basedata, diary and project a complete copy of the data
// directories. Files whose size and modification time match their copy are left
// alone (bytes compared where the times cannot tell); changed ones are copied
// into a folder inside `target` and take their old copies' places only once every
// one is complete, so a failure (a full disk) leaves the earlier backup as it was;
// copies of files no longer in the data directories are removed. Throws
// store::Error naming the file and the reason.
void backupDataDirectories(const std::filesystem::path& programDir, const std::filesystem::path& target);

// What the application needs from the windows.
class Shell {
 public:
  virtual ~Shell() = default;
  // A question with OK and Cancel, Cancel the default; true only for OK.
  virtual bool ask(const std::string& text, const std::string& title, bool stopIcon = false) = 0;
  // A message with OK alone and a stop icon.
  virtual void refuse(const std::string& text, const std::string& title) = 0;
  // A message with OK alone that says what went wrong and what to do.
  virtual void report(const std::string& text, const std::string& title) = 0;
  // Runs the data set-up window in a mode (0, 1, 2) and returns when it closed.
  virtual void runSetup(int mode) = 0;
  virtual void installMainMenu() = 0;
  virtual void installReducedMenu() = 0;
  virtual void showSchedule() = 0;
  // Opens an address in the desktop's browser; false when that failed.
  virtual bool openUrl(const std::string& url) = 0;
  // Runs the event loop until quit() is called.
  virtual void runEventLoop() = 0;
  virtual void quit() = 0;
  // Asks every window to close; false at the first refusal.
  virtual bool closeAllWindows() = 0;
};

class Application {
 public:
  Application(Session& session, store::Workspace& workspace, Shell& shell);
  ~Application();

  // `Init`: refuses (false) when another instance of this user runs, after
  // showing "Zentavo already run !", or when the program directory cannot be
  // written. A run marker that cannot be read (no instance holds it) is stale:
  // it is reported and made afresh.
  bool init();
  // `do`: the start-up decision, the event loop and the orderly end.
  void run();
  // `cleanup`: closes every window; false when one refused.
  bool cleanup();
  // `cleanup2`: closes all tables, removes the run marker and takes the exit
  // backup when no browser was opened and no other instance has aconfig open.
  // Errors are ignored here, as the end must always complete.
  void cleanup2();
  // `onshutdown`: the shutdown question; OK ends the event loop.
  void onshutdown();
  // The end without a question (SIGTERM, desktop log-out): cleanup, cleanup2.
  void endWithoutQuestion();

  // Menu commands.
  void backupCommand();
  void homePage();
  void upgrade();
  void exitCommand();

  const MakerSettings& maker() const { return m_maker; }
  bool browserUsed() const { return m_browserUsed; }
  bool setupRan() const { return m_setupRan; }
  bool ended() const { return m_ended; }

  // Opens aconfig and ldefine shared in their orders (ordinary start, after
  // backup) and the user's run marker.
  void openConfigurationTables();
  void openRunMarker();

 private:
  // Creates e<user>.dbf afresh with the layout of aconfig.
  void createRunMarker();
  void readUserRecord();
  // The backup into `target`; false, after saying why, when it failed.
  bool backup(const std::filesystem::path& target);
  bool aconfigFree();
  // Says that an address could not be opened.
  void reportUrl(const std::string& url);
  // A message of the orderly end (shown, or written out when the end runs
  // without anyone to answer).
  void endMessage(const std::string& text);

  Session& m_session;
  store::Workspace& m_ws;
  Shell& m_shell;
  std::string m_settingsProblem;  // before m_maker, which fills it
  MakerSettings m_maker;
  bool m_browserUsed = false;
  bool m_setupRan = false;
  bool m_ended = false;
  bool m_unattended = false;  // the end without a question is running
};

}  // namespace zentavo::core
