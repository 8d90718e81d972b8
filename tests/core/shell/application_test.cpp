// The application object's start-up decision, instance guard, update question,
// orderly end with the exit backup, and the backup command, with a scripted
// shell in place of the windows.
#include "core/shell/application.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/data/setup.h"
#include "core/program_dir.h"
#include "core/shell/config_tables.h"

namespace zentavo::core {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ScriptedShell : public Shell, public SetupProgress {
 public:
  explicit ScriptedShell(Session& s, store::Workspace& ws) : m_session(s), m_ws(ws) {}
  bool ask(const std::string& text, const std::string& title, bool) override {
    asked.push_back(title + ": " + text);
    return answer;
  }
  void refuse(const std::string& text, const std::string& title) override { refused.push_back(title + ": " + text); }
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
    return true;
  }
  void runEventLoop() override {
    ++loops;
    if (duringLoop) duringLoop();
  }
  void quit() override { ++quits; }
  bool closeAllWindows() override { return true; }
  void setBar(int) override {}
  void setText(const std::string&) override {}
  void setTitle(const std::string&) override {}
  void pause(int) override {}

  bool answer = false;
  std::vector<std::string> asked, refused, menus, urls;
  std::vector<int> setups;
  bool scheduleShown = false;
  int loops = 0, quits = 0;
  std::function<void()> duringLoop;

 private:
  Session& m_session;
  store::Workspace& m_ws;
};

struct Instance {
  explicit Instance(test::ProgramDir& dir, const std::string& user = "tester") : session(dir.session) {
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
  std::ofstream(dir / "aconfig.dbf").put('x');
  EXPECT_EQ(startMode(dir.path()), StartMode::SetupFull);
  std::ofstream(dir / "ldefine.dbf").put('x');
  EXPECT_EQ(startMode(dir.path()), StartMode::Ordinary);
  std::ofstream(dir / "aconfiga.dbf").put('x');
  EXPECT_EQ(startMode(dir.path()), StartMode::SetupImport);
  std::ofstream(dir / "aconfigb.dbf").put('x');
  EXPECT_EQ(startMode(dir.path()), StartMode::SetupFull);
}

TEST(UpdateQuestion, AfterAnAbnormalEndOrOnAProgramOlderThan182Days) {
  auto now = std::chrono::system_clock::now();
  EXPECT_EQ(updateReason(false, now - 182 * 24h, now), UpdateReason::None);
  EXPECT_EQ(updateReason(false, now - 183 * 24h, now), UpdateReason::SixMonths);
  EXPECT_EQ(updateReason(true, now, now), UpdateReason::AfterError);
}

TEST(ApplicationRun, FirstStartRunsTheFullSetUpAndShowsNoSchedule) {
  test::ProgramDir dir;
  Instance one(dir);
  ASSERT_TRUE(one.app.init());
  one.app.run();
  EXPECT_EQ(one.shell.setups, std::vector<int>{1});
  EXPECT_FALSE(one.shell.scheduleShown);
  EXPECT_EQ(one.shell.loops, 1);
  EXPECT_EQ(one.session.cdec.substr(0, 3), "320");
  EXPECT_EQ(one.session.pdata.quantity, "9,999,999.999");
  // The orderly end removed the marker and took the exit backup.
  EXPECT_FALSE(fs::exists(one.session.runMarker()));
  EXPECT_TRUE(fs::exists(dir / "tbackup/diary/calendar.dbf"));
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
  bool checked = false;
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
  Instance declined(dir);
  declined.app.init();
  declined.app.run();
  ASSERT_EQ(declined.shell.asked.size(), 1u);
  EXPECT_NE(declined.shell.asked[0].find(" (After Error)"), std::string::npos);
  EXPECT_EQ(declined.shell.loops, 1);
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
  fs::remove_all(dir / "tbackup");
  Instance one(dir);
  one.shell.answer = true;
  one.shell.duringLoop = [&] {
    one.app.backupCommand();
    EXPECT_TRUE(fs::exists(dir / "backup/project/wdpjt.dbf"));
    EXPECT_TRUE(one.ws.isOpen("aconfig"));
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
  EXPECT_EQ(changedefine(ws, "s", "k", "Eng", "한글", "local"), "한글");
  EXPECT_EQ(changedefine(ws, "s", "k", "Other", "다른", "english"), "Eng");
  EXPECT_EQ(dir.rowsOf(schemaTable("ldefine").path(dir.path())).size(), 1u);
  ws.cursor("ldefine").setText("local", "");
  EXPECT_EQ(changedefine(ws, "s", "k", "Eng", "한글", "local"), "Eng");  // a blank local column falls back
  EXPECT_EQ(lymdc3(ws, 1, "local"), "일");
  EXPECT_EQ(lymdc3(ws, 8, "local"), "  ");
  ws.use(schemaTable("aconfig").path(dir.path()), "aconfig");
  EXPECT_EQ(changeconfig(ws, "x", "tester", "", "", "320").substr(20, 3), "320");
  saveWindowPosition(ws, "y", "tester", "oscd", 12, 345);
  saveWindowPosition(ws, "y", "tester", "oscd", 13, 346);
  EXPECT_EQ(windowPosition(ws, "y", "tester", "oscd"), (std::pair{13, 346}));
  EXPECT_EQ(windowPosition(ws, "y", "tester", "owpt"), std::nullopt);
  EXPECT_EQ(dir.rowsOf(schemaTable("aconfig").path(dir.path())).size(), 2u);
}

}  // namespace
}  // namespace zentavo::core
