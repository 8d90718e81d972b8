// The application object's start-up decision, instance guard, update question,
// orderly end with the exit backup, and the backup command, with a scripted
// shell in place of the windows.
#include "core/shell/application.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "core/data/setup.h"
#include "core/program_dir.h"
#include "core/shell/config_tables.h"
#include "store/error.h"
#include "store/fault_file_system.h"
#include "store/file.h"

namespace zentavo::core {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Plays both the windows and the set-up's progress display. A test sets answer, browserOpens and
// duringLoop beforehand; the application's calls are then recorded in the lists and counters,
// which the test reads after run() or from inside duringLoop.
class ScriptedShell : public Shell, public SetupProgress {
 public:
  explicit ScriptedShell(Session& s, store::Workspace& ws) : m_session(s), m_ws(ws) {}
  bool ask(const std::string& text, const std::string& title, bool) override {
    asked.push_back(title + ": " + text);
    return answer;
  }
  void refuse(const std::string& text, const std::string& title) override { refused.push_back(title + ": " + text); }
  void report(const std::string& text, const std::string& title) override { reported.push_back(title + ": " + text); }
  // Notes the mode and then runs the real DataSetup through its four steps in this order, with
  // this object receiving the progress. The tables really appear on disk, and the tests that start
  // from a set-up directory depend on that.
  void runSetup(int mode) override {
    setups.push_back(mode);
    DataSetup setup(m_session, m_ws, mode, *this);
    setup.open();
    setup.initialise();
    setup.work();
    setup.close();
  }
  void installMainMenu() override { menus.push_back("menu10"); }
  void installReducedMenu() override { menus.push_back("begin"); }
  void showSchedule() override { scheduleShown = true; }
  bool openUrl(const std::string& url) override {
    urls.push_back(url);
    return browserOpens;
  }
  // Returns as soon as duringLoop is done, so run() goes on to its end as if the user had left.
  // The check is needed because calling an empty std::function throws.
  void runEventLoop() override {
    ++loops;
    if (duringLoop) duringLoop();
  }
  // Counts the request without ending anything; the loop above returns by itself.
  void quit() override { ++quits; }
  bool closeAllWindows() override { return true; }
  void setBar(int) override {}
  void setText(const std::string&) override {}
  void setTitle(const std::string&) override {}
  void pause(int) override {}

  // False declines a question, so a test that wants consent must set it before the call that asks.
  bool answer = false;
  bool browserOpens = true;
  std::vector<std::string> asked, refused, reported, menus, urls;
  std::vector<int> setups;
  bool scheduleShown = false;
  int loops = 0, quits = 0;
  std::function<void()> duringLoop;

 private:
  Session& m_session;
  store::Workspace& m_ws;
};

// One running program. The session is a copy, so several instances can share a program directory
// while keeping their own user and state. The member order matters: shell and app take references
// to session and ws, which must be built before them and destroyed after them.
struct Instance {
  explicit Instance(test::ProgramDir& dir, const std::string& user = "tester") : session(dir.session) {
    // This runs after all members are built, so the constructor of app has not yet seen this user
    // name; code that needs it belongs in init() or later.
    session.cuser = user;
  }
  Session session;
  store::Workspace ws;
  ScriptedShell shell{session, ws};
  Application app{session, ws, shell};
};

TEST(StartMode, ChosenByTheFilesOfTheProgramDirectory) {
  test::ProgramDir dir;
  EXPECT_EQ(startMode(dir.path()), StartMode::SetupFull);
  // One byte is enough, since the mode depends on which files exist and not on their content. The
  // files pile up through the test: aconfig alone still means a full set-up, and ldefine must join
  // it for an ordinary start.
  std::ofstream(dir / "aconfig.dbf").put('x');
  EXPECT_EQ(startMode(dir.path()), StartMode::SetupFull);
  std::ofstream(dir / "ldefine.dbf").put('x');
  EXPECT_EQ(startMode(dir.path()), StartMode::Ordinary);
  std::ofstream(dir / "aconfiga.dbf").put('x');
  EXPECT_EQ(startMode(dir.path()), StartMode::SetupImport);
  // With both aconfiga and aconfigb present the full set-up wins over the import.
  std::ofstream(dir / "aconfigb.dbf").put('x');
  EXPECT_EQ(startMode(dir.path()), StartMode::SetupFull);
}

// Sets the local time zone for one test.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    // The text is copied because setenv may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv("TZ")) m_old = old;
    setenv("TZ", tz, 1);
    // The C library keeps the zone it has read; tzset makes it read TZ again.
    tzset();
  }
  ~ScopedTimeZone() {
    if (m_old)
      setenv("TZ", m_old->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Empty when TZ was not set, which differs from TZ set to an empty text: the destructor then
  // removes the variable instead of setting it.
  std::optional<std::string> m_old;
};

TEST(UpdateQuestion, AfterAnAbnormalEndOrOnAProgramOlderThan182LocalDays) {
  // POSIX writes the offset with the sign reversed, so KST-9 is nine hours ahead of UTC.
  ScopedTimeZone seoul("KST-9");
  // A moment given in Seoul's local time.
  auto at = [](int y, unsigned m, unsigned d, int h, int min) -> std::chrono::system_clock::time_point {
    using namespace std::chrono;
    // Taking off nine hours turns Seoul time into UTC and may cross midnight: 00:30 on 30 December
    // becomes 15:30 UTC on the 29th.
    return sys_days(year{y} / month{m} / day{d}) + hours(h - 9) + minutes(min);
  };
  auto now = at(2026, 6, 30, 12, 0);
  // The limit itself still passes: 182 days gives no question, 183 does.
  EXPECT_EQ(updateReason(false, now - 182 * 24h, now), UpdateReason::None);
  EXPECT_EQ(updateReason(false, now - 183 * 24h, now), UpdateReason::SixMonths);
  // An abnormal end counts even when the program is zero days old.
  EXPECT_EQ(updateReason(true, now, now), UpdateReason::AfterError);
  // Local days differ from UTC days around midnight in Seoul.
  EXPECT_EQ(updateReason(false, at(2025, 12, 29, 23, 30), at(2026, 6, 30, 0, 30)), UpdateReason::SixMonths);  // 183 days
  // In UTC these moments fall on 29 December and 30 June, 183 days apart, so counting UTC days
  // would wrongly give SixMonths.
  EXPECT_EQ(updateReason(false, at(2025, 12, 30, 0, 30), at(2026, 6, 30, 23, 30)), UpdateReason::None);  // 182 days
}

TEST(ApplicationRun, FirstStartRunsTheFullSetUpAndShowsNoSchedule) {
  test::ProgramDir dir;
  Instance one(dir);
  ASSERT_TRUE(one.app.init());
  one.app.run();
  // An empty directory leads to one set-up run, with mode 1.
  EXPECT_EQ(one.shell.setups, std::vector<int>{1});
  EXPECT_FALSE(one.shell.scheduleShown);
  EXPECT_EQ(one.shell.loops, 1);
  EXPECT_EQ(one.session.cdec.substr(0, 3), "320");
  EXPECT_EQ(one.session.pdata.quantity, "9,999,999.999");
  // The orderly end removed the marker and took the exit backup.
  EXPECT_FALSE(fs::exists(one.session.runMarker()));
  EXPECT_TRUE(fs::exists(dir / "tbackup/diary/calendar.dbf"));
  // The two tables of the program directory itself are expected under bitmaps, while the calendar,
  // from a data folder, is in tbackup.
  EXPECT_TRUE(fs::exists(dir / "bitmaps/aconfig.dbf"));
  EXPECT_TRUE(fs::exists(dir / "bitmaps/ldefine.dbf"));
  EXPECT_NE(mainCaption(one.app.maker()).find("Zentavo ["), std::string::npos);
}

TEST(ApplicationRun, OrdinaryStartAndASecondInstanceOfTheSameUser) {
  test::ProgramDir dir;
  { Instance setup(dir); setup.app.init(); setup.app.run(); }
  Instance first(dir);
  Instance second(dir);
  Instance otherUser(dir, "someone");
  // Shows that the lambda really ran; without it a loop that was never entered would pass with its
  // expectations unchecked.
  bool checked = false;
  // Runs inside first.app.run(), so the first instance holds its marker while the others try to
  // start.
  first.shell.duringLoop = [&] {
    // While the first runs, the same user is refused, another user starts.
    EXPECT_FALSE(second.app.init());
    EXPECT_EQ(second.shell.refused, std::vector<std::string>{"Zentavo: Zentavo already run !"});
    EXPECT_TRUE(otherUser.app.init());
    otherUser.app.run();
    EXPECT_TRUE(otherUser.shell.scheduleShown);
    EXPECT_TRUE(fs::exists(first.session.runMarker()));  // the first is not disturbed
    checked = true;
  };
  ASSERT_TRUE(first.app.init());
  first.app.run();
  EXPECT_TRUE(checked);
  EXPECT_TRUE(first.shell.scheduleShown);
  EXPECT_EQ(first.shell.menus, std::vector<std::string>{"menu10"});
  EXPECT_TRUE(first.shell.asked.empty());
}

TEST(ApplicationRun, AbnormalEndOffersTheUpdateAndOkEndsTheStart) {
  test::ProgramDir dir;
  { Instance setup(dir); setup.app.init(); setup.app.run(); }
  store::DbfTable::create(dir.session.runMarker(), schemaTable("aconfig").fields)->close();  // left by a crash
  // The marker was closed right after its creation, so no instance holds it and this start takes
  // it for the trace of a crash. With answer left at false the question is declined and the event
  // loop still runs.
  Instance declined(dir);
  declined.app.init();
  declined.app.run();
  ASSERT_EQ(declined.shell.asked.size(), 1u);
  EXPECT_NE(declined.shell.asked[0].find(" (After Error)"), std::string::npos);
  EXPECT_EQ(declined.shell.loops, 1);
  // The declined start ended in order and removed its marker, so a new one is needed for the
  // second half.
  store::DbfTable::create(dir.session.runMarker(), schemaTable("aconfig").fields)->close();
  Instance accepted(dir);
  accepted.shell.answer = true;
  accepted.app.init();
  accepted.app.run();
  EXPECT_EQ(accepted.shell.loops, 0);  // no event loop
  EXPECT_EQ(accepted.shell.urls, std::vector<std::string>{accepted.app.maker().upgradeUrl});
  EXPECT_TRUE(fs::exists(dir.session.runMarker()));  // the marker is not touched
}

TEST(ApplicationRun, HomePageSkipsTheExitBackupAndBackupCopiesTheData) {
  test::ProgramDir dir;
  { Instance setup(dir); setup.app.init(); setup.app.run(); }
  // The set-up run left its own exit backup; it is removed so that the last check speaks of this
  // run alone.
  fs::remove_all(dir / "tbackup");
  Instance one(dir);
  one.shell.answer = true;
  one.shell.duringLoop = [&] {
    one.app.backupCommand();
    EXPECT_TRUE(fs::exists(dir / "backup/project/wdpjt.dbf"));
    // Copying must leave the program's tables open in the workspace, because work goes on after
    // the command.
    EXPECT_TRUE(one.ws.isOpen("aconfig"));
    // browserOpens is true here, so the page counts as opened and the run ends without an exit
    // backup.
    one.app.homePage();
  };
  one.app.init();
  one.app.run();
  EXPECT_FALSE(fs::exists(dir / "tbackup/project/wdpjt.dbf"));
}

TEST(ConfigTables, TextsAndRecordsAreFoundOrAppendedOnce) {
  test::ProgramDir dir;
  dir.makeTable("ldefine");
  dir.makeTable("aconfig");
  store::Workspace ws;
  EXPECT_EQ(changedefine(ws, "s", "k", "Eng", "한글", "local"), "Eng");  // table not open
  ws.use(schemaTable("ldefine").path(dir.path()), "ldefine");
  // The first call with the table open appends the row and returns the column for the language
  // asked for.
  EXPECT_EQ(changedefine(ws, "s", "k", "Eng", "한글", "local"), "한글");
  // The row found by its keys wins over the texts passed in: the stored Eng comes back, not Other,
  // and the row count stays at one.
  EXPECT_EQ(changedefine(ws, "s", "k", "Other", "다른", "english"), "Eng");
  EXPECT_EQ(dir.rowsOf(schemaTable("ldefine").path(dir.path())).size(), 1u);
  // Blanks the column in the row that the previous call left current.
  ws.cursor("ldefine").setText("local", "");
  EXPECT_EQ(changedefine(ws, "s", "k", "Eng", "한글", "local"), "Eng");  // a blank local column falls back
  EXPECT_EQ(lymdc3(ws, 1, "local"), "일");
  EXPECT_EQ(lymdc3(ws, 8, "local"), "  ");
  ws.use(schemaTable("aconfig").path(dir.path()), "aconfig");
  // The text 320 starts at offset 20 of the returned text, counted from 0.
  EXPECT_EQ(changeconfig(ws, "x", "tester", "", "", "320").substr(20, 3), "320");
  saveWindowPosition(ws, "y", "tester", "oscd", 12, 345);
  // Same keys as the line before, so the record is overwritten. Together with the row from
  // changeconfig that makes the two rows counted at the end; asking for owpt adds none.
  saveWindowPosition(ws, "y", "tester", "oscd", 13, 346);
  EXPECT_EQ(windowPosition(ws, "y", "tester", "oscd"), (std::pair{13, 346}));
  EXPECT_EQ(windowPosition(ws, "y", "tester", "owpt"), std::nullopt);
  EXPECT_EQ(dir.rowsOf(schemaTable("aconfig").path(dir.path())).size(), 2u);
}


TEST(ConfigTables, WindowPositionsKeepEveryFourCharacterValueAndRefuseWider) {
  test::ProgramDir dir;
  dir.makeTable("aconfig");
  store::Workspace ws;
  ws.use(schemaTable("aconfig").path(dir.path()), "aconfig");
  // The minus sign takes one of the four characters, so the range is -999 to 9999. The order
  // matters: 1000 and -100 are saved last and are the values the refusals below must leave in
  // place.
  for (auto [left, top] : {std::pair{-999, 9999}, std::pair{-1, 0}, std::pair{1000, -100}}) {
    saveWindowPosition(ws, "y", "tester", "oscd", left, top);
    EXPECT_EQ(windowPosition(ws, "y", "tester", "oscd"), (std::pair{left, top}));
  }
  for (auto [left, top] : {std::pair{-1000, 0}, std::pair{0, 10000}}) {
    try {
      saveWindowPosition(ws, "y", "tester", "oscd", left, top);
      // Reached only when no exception came, which would mean that a five-character value was
      // accepted.
      ADD_FAILURE() << left << "," << top << " was stored";
    } catch (const store::Error& e) {
      EXPECT_EQ(e.code(), store::ErrorCode::Overflow);
      // One number of each pair is 0, so this picks the one that is too wide, -1000 or 10000, and
      // the message must name it.
      EXPECT_NE(std::string(e.what()).find(std::to_string(left == 0 ? top : left)), std::string::npos) << e.what();
    }
    EXPECT_EQ(windowPosition(ws, "y", "tester", "oscd"), (std::pair{1000, -100}));  // the record is unchanged
  }
}

// Leaves a directory as after a first start and an orderly end: tables made, exit backup taken,
// marker gone. The instance is destroyed on return, so it holds no files open when the test
// continues.
void firstStart(test::ProgramDir& dir) {
  Instance setup(dir);
  setup.app.init();
  setup.app.run();
}

// Maps each file's path below root, with forward slashes, to its whole content. Comparing two maps
// therefore finds missing, extra and changed files at once. Empty folders do not show.
std::map<std::string, std::string> filesUnder(const fs::path& root) {
  std::map<std::string, std::string> files;
  // A missing root gives an empty map, whereas the directory iterator would throw.
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    // For an empty file this sets the stream's fail bit, but the text is still empty and the file
    // still gets its entry.
    bytes << in.rdbuf();
    files[fs::relative(entry.path(), root).generic_string()] = bytes.str();
  }
  return files;
}

// Unlike filesUnder this throws when root does not exist.
std::uintmax_t bytesUnder(const fs::path& root) {
  std::uintmax_t n = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) n += entry.file_size();
  return n;
}

// Writes fail after a number of bytes, as on a disk that fills up. Files opened
// meanwhile keep the disk until they close (possibly after this scope), so the disk
// is owned outside and heals when the scope ends.
struct DiskFullAfter {
  DiskFullAfter(test::FaultFileSystem& disk, std::int64_t bytes) : disk(disk), inPlace(disk) {
    // ENOSPC is the system's code for no space left on the device.
    disk.failWritesAfter(bytes, ENOSPC);
  }
  ~DiskFullAfter() { disk.heal(); }
  test::FaultFileSystem& disk;
  store::FileSystem::Scoped inPlace;
};

// The three ways a backup starts. With menu and unattended both false it is the ordinary exit;
// folder is the target below the program directory.
struct BackupCase {
  const char* name;
  const char* folder;
  bool menu;        // the menu's "BackUp"; else the exit backup
  bool unattended;  // the end without a question (log-out, SIGTERM)
};

// The case as the test log names it.
void PrintTo(const BackupCase& c, std::ostream* os) { *os << c.name; }

class BackupOnAFullDisk : public testing::TestWithParam<BackupCase> {};

TEST_P(BackupOnAFullDisk, KeepsTheEarlierBackupWholeAndSaysWhy) {
  const BackupCase& c = GetParam();
  test::ProgramDir dir;
  firstStart(dir);
  const fs::path target = dir / c.folder;
  test::FaultFileSystem disk;  // outlives every instance whose files open on it
  // Runs one program from start to end with a backup inside. A negative diskLeft means no fault;
  // otherwise the disk starts to fill in the event loop, so that start-up itself can still write.
  auto takeBackup = [&](std::int64_t diskLeft, Instance& one) {
    one.shell.answer = true;
    one.shell.duringLoop = [&] {
      // An optional, so that the faulty disk is put in place only on request yet stays until the
      // lambda returns, covering the calls below.
      std::optional<DiskFullAfter> full;
      if (diskLeft >= 0) full.emplace(disk, diskLeft);
      if (c.menu) one.app.backupCommand();
      if (c.unattended) {
        one.app.endWithoutQuestion();
        return;
      }
      one.app.exitCommand();
      // The exit backup is called here, while full still exists; after the lambda the disk has
      // healed and the failure could not occur.
      if (!c.menu) one.app.cleanup2();
    };
    one.app.init();
    one.app.run();
  };
  { Instance earlier(dir); takeBackup(-1, earlier); }
  const auto before = filesUnder(target);
  // Without this the later comparison could pass on two empty maps.
  ASSERT_TRUE(before.count("diary/calendar.dbf"));
  {
    // Live data that the next backup would carry.
    store::Workspace ws;
    store::Cursor& diary = ws.use(schemaTable("diary").path(dir.path()), "diary");
    // The workspace closes at the end of this block, before the file size is read.
    for (int i = 0; i < 200; ++i) diary.appendBlank();
  }
  // Only what changed is copied: the disk fills half way through the table.
  const std::uintmax_t changed = fs::file_size(schemaTable("diary").path(dir.path()));
  Instance failing(dir);
  // Half the table's size lets the copy begin but not finish, the case in which a careless copy
  // would leave a torn file.
  takeBackup(static_cast<std::int64_t>(changed / 2), failing);
  // Every file of the earlier backup must be byte for byte the same, and the work folder .new must
  // be gone as well.
  EXPECT_EQ(filesUnder(target), before);
  EXPECT_FALSE(fs::exists(target / ".new"));
  if (c.unattended) {
    EXPECT_TRUE(failing.shell.reported.empty());  // nobody to answer: written out instead
  } else {
    ASSERT_EQ(failing.shell.reported.size(), 1u);
    EXPECT_NE(failing.shell.reported[0].find("BackUp"), std::string::npos);
    EXPECT_NE(failing.shell.reported[0].find(target.string()), std::string::npos) << failing.shell.reported[0];
  }
  // With room on the disk the next backup replaces the old one.
  Instance later(dir);
  takeBackup(-1, later);
  EXPECT_TRUE(later.shell.reported.empty());
  // Rows were added in the diary folder, so equality there shows that the backup which failed
  // before has now gone through.
  EXPECT_EQ(filesUnder(target / "diary"), filesUnder(dir / "diary"));
}

// GoogleTest builds test names from these texts and accepts no spaces or punctuation in them,
// hence EndWithoutQuestion in one word.
INSTANTIATE_TEST_SUITE_P(Backups, BackupOnAFullDisk,
                         testing::Values(BackupCase{"Exit", "tbackup", false, false}, BackupCase{"Menu", "backup", true, false},
                                         BackupCase{"EndWithoutQuestion", "tbackup", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The exit backup copies what changed since the last one and nothing else, and
// still leaves a complete copy of the data folders.
std::map<std::string, std::string> dataFiles(const fs::path& root) {
  std::map<std::string, std::string> all;
  // Keys carry the folder, as in diary/calendar.dbf. Just the data folders are read, so other
  // entries beside them, in the program directory or the backup, do not disturb the comparison.
  for (std::string_view d : kDataDirectories)
    for (auto& [name, bytes] : filesUnder(root / d)) all[std::string(d) + "/" + name] = bytes;
  return all;
}

TEST(ExitBackup, AnUnchangedSecondBackupWritesAlmostNothing) {
  test::ProgramDir dir;
  firstStart(dir);
  // 3 << 20 is 3,145,728 bytes. The unnamed stream closes at the end of the statement, so the file
  // is complete before the backup.
  std::ofstream(dir / "project" / "drawing.bin", std::ios::binary) << std::string(3 << 20, 'x');
  ASSERT_GT(bytesUnder(dir / "project"), 3u << 20);
  backupDataDirectories(dir.path(), dir / "tbackup");
  test::FaultFileSystem disk;
  {
    // In place for the second backup only, so written() leaves out the first, full copy.
    store::FileSystem::Scoped counted(disk);
    backupDataDirectories(dir.path(), dir / "tbackup");
  }
  // The limit of 1,048,576 bytes lies well below the size of drawing.bin, so copying that file
  // again would fail the test by itself.
  EXPECT_LT(disk.written(), 1 << 20);
  EXPECT_EQ(dataFiles(dir / "tbackup"), dataFiles(dir.path()));
}

TEST(ExitBackup, FollowsEveryChangeByteForByte) {
  test::ProgramDir dir;
  firstStart(dir);
  const fs::path target = dir / "tbackup";
  std::ofstream(dir / "project" / "drawing.bin") << "lines";
  backupDataDirectories(dir.path(), target);
  ASSERT_EQ(dataFiles(target), dataFiles(dir.path()));
  test::FaultFileSystem disk;
  store::FileSystem::Scoped counted(disk);
  {
    // Rows added to one table through the store.
    store::Workspace ws;
    store::Cursor& diary = ws.use(schemaTable("diary").path(dir.path()), "diary");
    for (int i = 0; i < 50; ++i) diary.appendBlank();
  }
  // The appended rows also went through the counted file system; the reset leaves just the
  // backup's own writes.
  disk.resetWritten();
  backupDataDirectories(dir.path(), target);
  EXPECT_EQ(dataFiles(target), dataFiles(dir.path()));
  // Fewer bytes than all data folders hold, so some files were not copied again.
  EXPECT_LT(disk.written(), bytesUnder(dir / "basedata") + bytesUnder(dir / "diary") + bytesUnder(dir / "project"));

  // A change that keeps the size and the modification time, as a coarse clock
  // gives a second write soon after the first: the bytes tell.
  const fs::path table = schemaTable("diary").path(dir.path());
  const auto stamp = fs::last_write_time(table);
  {
    // Opening for both reading and writing keeps the content; output alone would empty the file.
    // One byte is replaced near the end, so the size stays the same.
    std::fstream f(table, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(fs::file_size(table) - 2));
    f.put('Q');
  }
  // Done after the block has closed the file, because writing sets a new modification time.
  fs::last_write_time(table, stamp);
  // Makes sure the byte really changed; had it been Q already, the next check would prove nothing.
  ASSERT_NE(dataFiles(target), dataFiles(dir.path()));
  backupDataDirectories(dir.path(), target);
  EXPECT_EQ(dataFiles(target), dataFiles(dir.path()));

  // A file removed from a data folder goes from the backup; a new one comes in.
  fs::remove(dir / "project" / "drawing.bin");
  std::ofstream(dir / "basedata" / "notes.txt") << "new";
  backupDataDirectories(dir.path(), target);
  EXPECT_EQ(dataFiles(target), dataFiles(dir.path()));
  EXPECT_FALSE(fs::exists(target / ".new"));
}

// Run markers of two users in one program directory.
TEST(RunMarker, OneThatCannotBeReadIsStaleUnlessAnInstanceHoldsIt) {
  test::ProgramDir dir;
  firstStart(dir);
  Instance alice(dir, "alice");
  bool checked = false;
  alice.shell.duringLoop = [&] {
    // Alice's own marker damaged while she runs: still her running instance.
    fs::resize_file(alice.session.runMarker(), 0);
    // The damaged marker has no readable content left, so the refusal has to come from alice still
    // holding it.
    Instance again(dir, "alice");
    EXPECT_FALSE(again.app.init());
    EXPECT_EQ(again.shell.refused, std::vector<std::string>{"Zentavo: Zentavo already run !"});
    // Bob's marker, left empty and unreadable by a crash, locks him out no more.
    for (const std::string content : {"", "not a table"}) {
      fs::path marker = dir / "ebob.dbf";
      // The first pass leaves zero bytes, the second a text that is no table. The marker is
      // written anew each time because bob's orderly end removes it.
      std::ofstream(marker, std::ios::binary | std::ios::trunc) << content;
      Instance bob(dir, "bob");
      // Alice still runs at this point, so bob's start also shows that her marker does not stop
      // another user. The damaged file is reported once at init and then treated as an abnormal
      // end, which brings the question in run().
      ASSERT_TRUE(bob.app.init());
      ASSERT_EQ(bob.shell.reported.size(), 1u);
      EXPECT_NE(bob.shell.reported[0].find("ebob.dbf"), std::string::npos);
      bob.app.run();
      ASSERT_EQ(bob.shell.asked.size(), 1u);
      EXPECT_NE(bob.shell.asked[0].find(" (After Error)"), std::string::npos);
      EXPECT_EQ(bob.shell.loops, 1);
      EXPECT_FALSE(fs::exists(marker));  // removed by his orderly end
    }
    checked = true;
  };
  ASSERT_TRUE(alice.app.init());
  alice.app.run();
  EXPECT_TRUE(checked);
}

TEST(ApplicationRun, TheUpdateTextIsInTheTextTableOnce) {
  test::ProgramDir dir;
  firstStart(dir);
  auto countUpdateRows = [&] {
    auto rows = dir.rowsOf(schemaTable("ldefine").path(dir.path()));
    // rfind with position 0 tests for a beginning: a match counts only at the start of the row's
    // text.
    return std::count_if(rows.begin(), rows.end(), [](const std::string& r) { return r.rfind(" |update|mess1|", 0) == 0; });
  };
  for (int start = 0; start < 3; ++start) {
    // The second start finds a marker and so asks the update question; the first and third are
    // ordinary. The row must not be added again on either path.
    if (start == 1) store::DbfTable::create(dir.session.runMarker(), schemaTable("aconfig").fields)->close();
    Instance one(dir);
    one.app.init();
    one.app.run();
    EXPECT_EQ(countUpdateRows(), 1) << "after start " << start;
  }
}

TEST(ApplicationRun, AnAddressThatDoesNotOpenIsReportedAndTheMainMenuComesBack) {
  test::ProgramDir dir;
  firstStart(dir);
  // Removes the backup of the first start, so that the last check can be met only by this run.
  fs::remove_all(dir / "tbackup");
  Instance one(dir);
  one.shell.browserOpens = false;
  one.shell.duringLoop = [&] {
    one.app.homePage();
    one.app.upgrade();
    // Neither failed address may end the program: it is still set to continue, and no quit was
    // asked for before exitCommand.
    EXPECT_TRUE(one.session.lcontinue);
    EXPECT_EQ(one.shell.quits, 0);
    one.app.exitCommand();
  };
  one.app.init();
  one.app.run();
  EXPECT_EQ(one.shell.urls, (std::vector<std::string>{one.app.maker().homePage, one.app.maker().upgradeUrl}));
  ASSERT_EQ(one.shell.reported.size(), 2u);
  EXPECT_NE(one.shell.reported[0].find(one.app.maker().homePage), std::string::npos);
  EXPECT_NE(one.shell.reported[1].find(one.app.maker().upgradeUrl), std::string::npos);
  // The exact list: the reduced menu went up once and the main menu came back after it, so the
  // user is not left without commands.
  EXPECT_EQ(one.shell.menus, (std::vector<std::string>{"menu10", "begin", "menu10"}));
  // No browser was opened, so the exit backup was taken.
  EXPECT_TRUE(fs::exists(dir / "tbackup/project/wdpjt.dbf"));
}

// Makes a folder read-only, even for root (whose writes only the immutable
// flag stops); false when this system cannot.
bool makeReadOnly(const fs::path& folder) {
  // permissions() replaces the whole mode by default, giving read and enter rights to everyone and
  // write rights to nobody.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // Root passes this check whatever the mode bits say, so a refusal means that the bits are enough
  // and the flag is not needed.
  if (::access(folder.c_str(), W_OK) != 0) return true;
  const std::string command = "chattr +i '" + folder.string() + "' 2>/dev/null";
  // Both conditions count: chattr may be missing or not permitted, and its success is confirmed by
  // a second access check.
  return std::system(command.c_str()) == 0 && ::access(folder.c_str(), W_OK) != 0;
}

void makeWritable(const fs::path& folder) {
  // The flag goes first, because the mode of an immutable folder cannot be changed.
  const std::string command = "chattr -i '" + folder.string() + "' 2>/dev/null";
  // The result is ignored on purpose: the flag may never have been set, or the system may have no
  // chattr.
  [[maybe_unused]] int rc = std::system(command.c_str());
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
}

// Each broken environment gets one message that names the file and says what to do.
TEST(BrokenEnvironment, EachFaultGetsOneMessageNamingTheFile) {
  struct Case {
    const char* name;
    std::function<bool(test::ProgramDir&)> breakIt;  // false: cannot be made here
    // Every one of these parts must occur in the single message reported.
    std::vector<std::string> said;
    bool starts;
  };
  const std::vector<Case> cases = {
      {"settings file is a folder",
       [](test::ProgramDir& d) { return fs::remove(d / "zentavo.ini") && fs::create_directory(d / "zentavo.ini"); },
       {"zentavo.ini", "폴더", "다시 시작"},
       true},
      {"calendar missing", [](test::ProgramDir& d) { return fs::remove(d / "diary/calendar.dbf"); },
       {"diary/calendar.dbf", "calendara.dbf", "색인작성"},
       true},
      {"calendar missing, delivered data present",
       [](test::ProgramDir& d) {
         std::ofstream(d / "calendara.dbf").put('x');
         return fs::remove(d / "diary/calendar.dbf");
       },
       {"diary/calendar.dbf", "calendara.dbf", "색인작성"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ProgramDir dir;
    firstStart(dir);
    // A case that cannot be set up fails here instead of passing untested.
    ASSERT_TRUE(c.breakIt(dir));
    Instance one(dir);
    const bool started = one.app.init();
    if (started) one.app.run();
    EXPECT_EQ(started, c.starts);
    EXPECT_EQ(one.shell.loops, c.starts ? 1 : 0);
    if (c.starts) {
      // The start goes on without a calendar but shows no schedule. With the damaged settings file
      // the calendar is still there, so the schedule must appear.
      EXPECT_EQ(one.shell.scheduleShown, fs::exists(dir / "diary/calendar.dbf"));
    }
    ASSERT_EQ(one.shell.reported.size(), 1u);
    for (const std::string& part : c.said) EXPECT_NE(one.shell.reported[0].find(part), std::string::npos) << one.shell.reported[0];
  }
}


TEST(BrokenEnvironment, AReadOnlyProgramDirectoryIsNamedAndTheStartStops) {
  test::ProgramDir dir;
  firstStart(dir);
  if (!makeReadOnly(dir.path())) {
    // Even a failed attempt has already changed the mode bits, so they are restored before the
    // skip.
    makeWritable(dir.path());
    GTEST_SKIP() << "this system cannot make a folder read-only for this user";
  }
  Instance one(dir);
  const bool started = one.app.init();
  // Restored before the first assertion, since a fatal one returns at once and would leave a
  // folder that cannot be cleaned up.
  makeWritable(dir.path());
  EXPECT_FALSE(started);
  ASSERT_EQ(one.shell.reported.size(), 1u);
  for (const char* part : {"프로그램 폴더", "쓰기 권한"}) EXPECT_NE(one.shell.reported[0].find(part), std::string::npos);
  EXPECT_NE(one.shell.reported[0].find(dir.path().string()), std::string::npos);
}

}  // namespace
}  // namespace zentavo::core
