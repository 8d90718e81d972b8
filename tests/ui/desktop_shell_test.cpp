// The program in this process over a temporary program directory: the first
// start with its set-up, the menus' commands, the shutdown question and the
// guard against a second instance of the same user.
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <fstream>

#include "ui/program_fixture.h"
#include "store/dbf_table.h"
#include "ui/shell/help_window.h"
#include "ui/shell/setup_window.h"

namespace zentavo::ui::testing {
namespace {

// Watches the set-up window while it is open (it lives only inside run()).
struct SetupWatch {
  // Polls every 5 ms and copies what it finds, because the set-up window is gone by the time the
  // test checks. Build the watch before run(), or the first start's set-up passes unseen. The
  // lambda holds this and p by reference, so the watch must stay where it was built and must not
  // outlive p; declared after the Program, it is destroyed first, and its timer with it.
  explicit SetupWatch(Program& p) {
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [this, &p] {
      auto* w = p.window.findChild<QWidget*>(QStringLiteral("reindex"));
      // Outside the set-up a tick changes nothing, so the last values seen survive the window.
      if (!w || !w->isVisible()) return;
      seen = true;
      caption = w->windowTitle();
      // Latched: one tick with the reduced menu is enough, and the later return to the main menu
      // does not undo it.
      reducedMenu = reducedMenu || p.window.menu() == MainWindow::Menu::Reduced;
      // The bar is sampled only while visible, and the maximum is kept, so a later tick with a
      // narrower bar does not lower the result.
      if (auto* bar = w->findChild<QLabel*>(QStringLiteral("reindexBar")); bar && bar->isVisible())
        widestBar = std::max(widestBar, bar->width());
      // Inside the MDI area the stay-on-top flag belongs to the frame around the window, which is
      // its parent widget, so the window's own flags are not asked.
      if (auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        onTop = onTop || frame->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
    timer.start();
  }
  QTimer timer;
  bool seen = false;
  bool reducedMenu = false;
  bool onTop = false;
  // Stays 0 when no tick met a visible bar, which the test's lower bound turns into a failure.
  int widestBar = 0;
  QString caption;
};

// The set-up runs by itself here, before the body given to run() is reached. What holds only while
// the program runs is copied into locals in that body; what the end leaves on disk is checked
// after run() returns.
TEST(DesktopShell, FirstStartRunsTheSetupAndShowsTheMainMenuWithoutAScheduleWindow) {
  ProgramDir dir;
  ScriptedAnswers answers;
  Program p(dir.path(), "tester");
  SetupWatch watch(p);
  bool markerWhileRunning = false;
  // Start values that no passing run yields: if the body never ran, -1 windows and no menu fail
  // the checks below.
  int windowsWhileRunning = -1;
  MainWindow::Menu menuWhileRunning = MainWindow::Menu::None;
  p.run([&] {
    // Must be read in here, as the orderly end removes the marker.
    markerWhileRunning = fs::exists(dir.path() / "etester.dbf");
    windowsWhileRunning = int(p.subWindows().size());
    menuWhileRunning = p.window.menu();
    p.action("padExit")->trigger();
  });
  EXPECT_TRUE(p.app->setupRan());
  EXPECT_TRUE(watch.seen);
  EXPECT_EQ(watch.caption, QStringLiteral("Reindex"));  // mode 1 shows the built-in captions
  EXPECT_TRUE(watch.reducedMenu);
  EXPECT_TRUE(watch.onTop);
  EXPECT_GT(watch.widestBar, 0);
  EXPECT_LE(watch.widestBar, SetupWindow::kBarWidth);
  EXPECT_EQ(menuWhileRunning, MainWindow::Menu::Main);
  EXPECT_EQ(windowsWhileRunning, 0);
  EXPECT_TRUE(markerWhileRunning);
  // Leaving by the menu's exit asks nothing, unlike closing the main window.
  EXPECT_TRUE(answers.seen.empty());
  for (const char* file : {"aconfig.dbf", "ldefine.dbf", "basedata/customer.dbf", "project/wpjt.dbf"})
    EXPECT_TRUE(fs::exists(dir.path() / file)) << file;
  // The orderly end: marker gone, exit backup taken.
  EXPECT_FALSE(fs::exists(dir.path() / "etester.dbf"));
  EXPECT_TRUE(fs::exists(dir.path() / "tbackup/basedata/customer.dbf"));
  EXPECT_TRUE(fs::exists(dir.path() / "bitmaps/aconfig.dbf"));
  // The expected caption is computed from the maker's data by the core function, so a change of
  // that data needs no change here.
  EXPECT_EQ(p.window.windowTitle(), QString::fromStdString(core::mainCaption(p.app->maker())));
  EXPECT_FALSE(p.window.windowIcon().isNull());
}

// The second and the other instance are only initialised, never run, and this happens inside the
// first one's run(), while its marker exists. The user name alone differs between the two:
// "tester" meets the marker etester.dbf and is refused, "other" is let in.
TEST(DesktopShell, SecondStartOfTheSameUserIsRefusedAndAnotherUserIsLetIn) {
  ProgramDir dir;
  ScriptedAnswers answers;
  Program first(dir.path(), "tester");
  // Both flags start at the opposite of the expected result, so a body that never ran cannot pass.
  bool secondInit = true;
  bool otherInit = false;
  first.run([&] {
    Program second(dir.path(), "tester");
    secondInit = second.app->init();
    Program other(dir.path(), "other");
    otherInit = other.app->init();
    first.app->exitCommand();
  });
  EXPECT_FALSE(secondInit);
  EXPECT_TRUE(otherInit);
  // One message for two attempts: the other user's start added none.
  ASSERT_EQ(answers.seen.size(), 1u);
  EXPECT_TRUE(answers.seen[0].text.startsWith(QStringLiteral("Zentavo already run !"))) << answers.seen[0].text.toStdString();
  EXPECT_EQ(answers.seen[0].title, QStringLiteral("Zentavo"));
  EXPECT_EQ(answers.seen[0].kind, Message::Kind::Refusal);
  EXPECT_EQ(answers.seen[0].icon, Message::Icon::Stop);
  // The first instance ended in order: its marker went at its own end only.
  EXPECT_FALSE(fs::exists(dir.path() / "etester.dbf"));
}

TEST(DesktopShell, ClosingTheMainWindowAsksTheShutdownQuestion) {
  ProgramDir dir;
  ScriptedAnswers answers;
  // The replies are used up in order, one for each question, so the first close() gets false and
  // the second gets true.
  answers.replies = {false, true};  // Cancel keeps the program, OK ends it
  Program p(dir.path(), "tester");
  bool stillRunningAfterCancel = false;
  p.run([&] {
    p.window.close();
    // Checked between the two closes: a cancelled close must leave both the event loop and the
    // marker in place.
    stillRunningAfterCancel = p.shell.eventLoopRunning() && fs::exists(dir.path() / "etester.dbf");
    p.window.close();
  });
  EXPECT_TRUE(stillRunningAfterCancel);
  ASSERT_EQ(answers.seen.size(), 2u);
  for (const Message& m : answers.seen) {
    EXPECT_EQ(m.kind, Message::Kind::Question);
    EXPECT_EQ(m.icon, Message::Icon::Question);
    EXPECT_EQ(m.title, QStringLiteral("Zentavo"));
  }
  // The set-up of the first start made the texts Korean.
  EXPECT_EQ(answers.seen[0].text, QStringLiteral("프로그램을 종료합니다."));
  EXPECT_FALSE(fs::exists(dir.path() / "etester.dbf"));
  EXPECT_TRUE(fs::exists(dir.path() / "tbackup/diary/calendar.dbf"));
}

// The help window serves as the probe for "closes the windows": one window is still there after
// Cancel, none after OK.
TEST(DesktopShell, BackupAsksFirstThenClosesTheWindowsAndCopiesTheDataDirectories) {
  ProgramDir dir;
  ScriptedAnswers answers;
  answers.replies = {false, true};
  Program p(dir.path(), "tester");
  // Starts true so that the check for "no copy after Cancel" passes only if the body really
  // looked.
  bool copiedAfterCancel = true;
  bool helpOpenAfterCancel = false;
  int windowsAfterOk = -1;
  p.run([&] {
    p.action("actionHelp")->trigger();
    p.action("actionBackup")->trigger();
    // Read before the second trigger, whose OK creates this directory.
    copiedAfterCancel = fs::exists(dir.path() / "backup");
    helpOpenAfterCancel = p.subWindows().size() == 1;
    p.action("actionBackup")->trigger();
    windowsAfterOk = int(p.subWindows().size());
    p.action("padExit")->trigger();
  });
  EXPECT_FALSE(copiedAfterCancel);
  EXPECT_TRUE(helpOpenAfterCancel);
  EXPECT_EQ(windowsAfterOk, 0);
  // Guards the index below; the exact count follows after the text, so a surplus message still
  // lets the question be compared.
  ASSERT_GE(answers.seen.size(), 1u);
  EXPECT_EQ(answers.seen[0].text, QStringLiteral("작업중인 자료를 BackUp(별도보관) 할까요?"));
  EXPECT_EQ(answers.seen.size(), 2u);  // no message of its own afterwards
  for (const char* file : {"backup/basedata/customer.dbf", "backup/diary/mdiary.dbf", "backup/project/apjt.dbf"})
    EXPECT_TRUE(fs::exists(dir.path() / file)) << file;
}

// It leaves by the same menu exit as the first-start test, which does find the exit backup, so the
// missing copy here comes from the home page command. The marker is still removed: only the backup
// is left out.
TEST(DesktopShell, HomePageOpensTheMakersAddressAndTheEndSkipsTheExitBackup) {
  ProgramDir dir;
  ScriptedAnswers answers;
  Program p(dir.path(), "tester");
  p.run([&] {
    p.action("actionHomePage")->trigger();
    p.action("padExit")->trigger();
  });
  ASSERT_EQ(p.urls.size(), 1u);
  EXPECT_EQ(p.urls[0].toString().toStdString(), p.app->maker().homePage);
  EXPECT_FALSE(fs::exists(dir.path() / "tbackup/basedata/customer.dbf"));
  EXPECT_FALSE(fs::exists(dir.path() / "etester.dbf"));
}

TEST(DesktopShell, UpgradeOpensTheDownloadAddressInstallsTheReducedMenuAndEnds) {
  ProgramDir dir;
  ScriptedAnswers answers;
  Program p(dir.path(), "tester");
  // No exit command follows: the upgrade itself has to end the program, or run() would not return.
  p.run([&] { p.action("actionUpgrade")->trigger(); });
  ASSERT_EQ(p.urls.size(), 1u);
  EXPECT_EQ(p.urls[0].toString().toStdString(), p.app->maker().upgradeUrl);
  EXPECT_EQ(p.window.menu(), MainWindow::Menu::Reduced);
  EXPECT_FALSE(p.session.lcontinue);
  EXPECT_FALSE(fs::exists(dir.path() / "tbackup/basedata/customer.dbf"));
}

TEST(DesktopShell, HelpOpensInsideTheVisibleAreaOfASmallMainWindow) {
  ProgramDir dir;
  ScriptedAnswers answers;
  Program p(dir.path(), "tester");
  // Made small before the run, so that the help window is placed with this size already in force.
  p.window.resize(640, 480);
  QRect frame, area;
  bool scrollBar = true;
  p.run([&] {
    p.action("actionHelp")->trigger();
    // Lets pending layout and show events run before the geometry and the scroll bar are read.
    QApplication::processEvents();
    frame = p.subWindows().value(0)->geometry();
    // A subwindow's geometry is relative to the viewport, so the two rectangles can be compared
    // directly.
    area = p.window.mdiArea()->viewport()->rect();
    scrollBar = p.window.mdiArea()->horizontalScrollBar()->isVisible();
    p.action("padExit")->trigger();
  });
  EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
  EXPECT_FALSE(scrollBar);
}

TEST(DesktopShell, HelpShowsTheContentsAndIsShownAgainRatherThanMadeTwice) {
  ProgramDir dir;
  ScriptedAnswers answers;
  Program p(dir.path(), "tester");
  QString firstPage;
  int windows = 0;
  p.run([&] {
    p.action("actionHelp")->trigger();
    p.action("actionHelp")->trigger();
    windows = int(p.subWindows().size());
    // Without a help window the name stays empty and the comparison with index.html fails.
    if (HelpWindow* help = p.shell.helpWindow()) firstPage = help->browser()->source().fileName();
    p.action("padExit")->trigger();
  });
  EXPECT_EQ(windows, 1);
  EXPECT_EQ(firstPage, QStringLiteral("index.html"));
}

// The menu command "색인작성": every window closed, then the set-up in mode 0
// with the captions of the localized-text table, waiting for a button.
struct ModeZeroCase {
  // Object name of the button to click, also used as the case's name in the log.
  const char* button;
  // Whether the click is expected to start the work, seen by the missing table being created.
  bool works;
};

// The case as the test log names it.
void PrintTo(const ModeZeroCase& c, std::ostream* os) { *os << c.button; }

class SetupCommand : public ::testing::TestWithParam<ModeZeroCase> {};

// The trigger of the set-up command returns only once the set-up is over, so the click has to be
// arranged beforehand. The callback copies the captions, the menu and the window count while the
// set-up waits, and then clicks the button of the case.
TEST_P(SetupCommand, WaitsForAButtonThenRestoresTheMainMenu) {
  ProgramDir dir;
  ScriptedAnswers answers;
  Program p(dir.path(), "tester");
  QString caption, continueText, exitText;
  bool reduced = false;
  int windowsBefore = -1;
  p.run([&] {
    p.action("actionHelp")->trigger();
    fs::remove(dir.path() / "project/stpu.dbf");  // a missing table the work creates
    whenSetupWaits(p.window, [&](QWidget& setup) {
      caption = setup.windowTitle();
      continueText = setup.findChild<QPushButton*>(QStringLiteral("reindexContinue"))->text();
      exitText = setup.findChild<QPushButton*>(QStringLiteral("reindexExit"))->text();
      reduced = p.window.menu() == MainWindow::Menu::Reduced;
      windowsBefore = int(p.subWindows().size());
      // Last in the callback, since the click ends the waiting state that the lines above read.
      QTest::mouseClick(setup.findChild<QPushButton*>(QLatin1String(GetParam().button)), Qt::LeftButton);
    });
    p.action("actionSetup")->trigger();
    p.action("padExit")->trigger();
  });
  EXPECT_EQ(caption, QStringLiteral("색인작성"));
  EXPECT_EQ(continueText, QStringLiteral("진행"));
  EXPECT_EQ(exitText, QStringLiteral("취소"));
  EXPECT_TRUE(reduced);
  EXPECT_EQ(windowsBefore, 1);  // the help window was closed; only the set-up is left
  EXPECT_EQ(p.window.menu(), MainWindow::Menu::Main);
  // With reindexContinue the removed stpu.dbf is back; with reindexExit it stays missing.
  EXPECT_EQ(fs::exists(dir.path() / "project/stpu.dbf"), GetParam().works);
  EXPECT_TRUE(answers.seen.empty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, SetupCommand,
                         ::testing::Values(ModeZeroCase{"reindexContinue", true}, ModeZeroCase{"reindexExit", false}));

TEST(DesktopShell, ExitOfTheReducedMenuDuringTheSetupClosesItAndEndsTheProgram) {
  ProgramDir dir;
  ScriptedAnswers answers;
  Program p(dir.path(), "tester");
  p.run([&] {
    // Arranged before the set-up starts. It waits for three things together: the reduced menu's
    // exit exists, the set-up window exists, and the menu bar is enabled, so that the command is
    // given when a user could give it.
    whenReady(&p.window, [&] { return p.window.findChild<QAction*>(QStringLiteral("beginExit")) != nullptr &&
                                      p.window.findChild<QWidget*>(QStringLiteral("reindex")) != nullptr &&
                                      p.window.menuWidget()->isEnabled(); },
              [&] { p.window.findChild<QAction*>(QStringLiteral("beginExit"))->trigger(); });
    p.action("actionSetup")->trigger();
  });
  EXPECT_FALSE(p.shell.eventLoopRunning());
  // The main menu is put back even though the program is ending.
  EXPECT_EQ(p.window.menu(), MainWindow::Menu::Main);
  EXPECT_EQ(p.window.findChild<QWidget*>(QStringLiteral("reindex")), nullptr);
  EXPECT_FALSE(fs::exists(dir.path() / "etester.dbf"));
}

// Closing the main window while the set-up waits for a button is its "Exit",
// and the program ends in order without a question.
TEST(DesktopShell, ClosingTheMainWindowWhileTheSetupWaitsEndsTheProgramInOrder) {
  ProgramDir dir;
  ScriptedAnswers answers;
  Program p(dir.path(), "tester");
  p.run([&] {
    // Removed so that work done by mistake would show: the set-up creates missing tables.
    fs::remove(dir.path() / "project/stpu.dbf");
    whenSetupWaits(p.window, [&](QWidget&) { p.window.close(); });
    p.action("actionSetup")->trigger();
  });
  EXPECT_FALSE(p.shell.eventLoopRunning());
  EXPECT_TRUE(p.app->ended());
  EXPECT_EQ(p.window.findChild<QWidget*>(QStringLiteral("reindex")), nullptr);
  EXPECT_FALSE(fs::exists(dir.path() / "project/stpu.dbf"));  // no work was done
  EXPECT_TRUE(answers.seen.empty());
  EXPECT_FALSE(fs::exists(dir.path() / "etester.dbf"));
  EXPECT_TRUE(fs::exists(dir.path() / "tbackup/basedata/customer.dbf"));
}

// Failures of the work: a table held by another instance is refused with the
// window's own message; a damaged table is named in the message.
TEST(DesktopShell, SetupRefusesATableInUseAndNamesADamagedFile) {
  ProgramDir dir;
  ScriptedAnswers answers;
  Program p(dir.path(), "tester");
  // Each call arranges one click, so it is repeated before each of the two set-ups.
  auto clickContinue = [&] { continueSetupWhenItWaits(p.window); };
  std::size_t refusals = 0;
  MainWindow::Menu menuAfterRefusal = MainWindow::Menu::None;
  p.run([&] {
    {
      // Another instance holding a table: an exclusive open in this process
      // conflicts with the set-up's own, as another process's would.
      auto held = store::DbfTable::open(dir.path() / "basedata/customer.dbf", store::OpenMode::Exclusive);
      clickContinue();
      p.action("actionSetup")->trigger();
      // Counted between the two set-ups, so that the refusal is told apart from the error of the
      // second one.
      refusals = answers.seen.size();
      menuAfterRefusal = p.window.menu();
    }
    {
      // The block closes the stream, so the bad content is on disk before the set-up opens the
      // file. The table held above is released by its own block, or the second set-up would meet
      // it again.
      std::ofstream broken(dir.path() / "diary/memorial.dbf", std::ios::binary | std::ios::trunc);
      broken << "not a table";
    }
    clickContinue();
    p.action("actionSetup")->trigger();
    p.action("padExit")->trigger();
  });
  ASSERT_EQ(refusals, 1u);
  EXPECT_TRUE(answers.seen[0].text.startsWith(QStringLiteral("Zentavo already run !")));
  EXPECT_TRUE(answers.seen[0].text.contains(QStringLiteral("basedata/customer.dbf"))) << answers.seen[0].text.toStdString();
  // The text begins like the refusal of a second instance; the title and the named table tell the
  // two apart.
  EXPECT_EQ(answers.seen[0].title, QStringLiteral("Brelind"));
  EXPECT_EQ(answers.seen[0].icon, Message::Icon::Stop);
  EXPECT_EQ(answers.seen[0].kind, Message::Kind::Refusal);
  EXPECT_EQ(menuAfterRefusal, MainWindow::Menu::Main);
  // One message for each set-up: the refusal, then the error.
  ASSERT_EQ(answers.seen.size(), 2u);
  EXPECT_EQ(answers.seen[1].kind, Message::Kind::Error);
  EXPECT_TRUE(answers.seen[1].text.contains(QStringLiteral("memorial.dbf"))) << answers.seen[1].text.toStdString();
}

}  // namespace
}  // namespace zentavo::ui::testing
