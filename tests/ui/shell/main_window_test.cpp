/*
 * Checks the main window's two menus without the rest of the program. Every test builds its own
 * window, installs a menu and reads it back, either as text through describeBar() or by command
 * and object name. Triggered entries are only observed through the commandChosen signal, so no
 * command is carried out. Installing a menu replaces the bar and its actions, so actions are
 * looked up again after each install, while availability set on the window outlasts them.
 */
#include "ui/shell/main_window.h"

#include <QMdiArea>
#include <QMenu>
#include <QScreen>
#include <QMenuBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace zentavo::ui {
namespace {

// The bar as text: one line per entry, its path of captions (mnemonic markers
// removed), "+" when it is enabled, "-" when not, and ">" for a submenu.
void describe(const QList<QAction*>& actions, const QString& prefix, QStringList& out) {
  // Walks depth first, so a submenu's line comes directly before those of its entries, which carry
  // its caption as prefix: "Help >" is followed by "Help / Help +". Separators are left out, and
  // the enabled state is shown for plain entries only.
  for (QAction* a : actions) {
    if (a->isSeparator()) continue;
    QString caption = prefix + QString(a->text()).remove(QLatin1Char('&'));
    if (a->menu()) {
      out << caption + QStringLiteral(" >");
      describe(a->menu()->actions(), caption + QStringLiteral(" / "), out);
    } else {
      out << caption + (a->isEnabled() ? QStringLiteral(" +") : QStringLiteral(" -"));
    }
  }
}

QStringList describeBar(MainWindow& w) {
  QStringList out;
  describe(w.menuBar()->actions(), QString(), out);
  return out;
}

// Without a window manager (as offscreen) nothing maximises the window: it
// takes the screen's available geometry itself, room for the home window.
TEST(MainWindow, OpensOverTheScreensAvailableGeometry) {
  MainWindow w;
  w.installMainMenu();
  w.showOnScreen();
  const QRect available = w.screen()->availableGeometry();
  EXPECT_EQ(w.geometry().size(), available.size());
}

TEST(MainWindow, MainMenuCarriesEveryPadAndCommandWithUnbuiltWindowsDisabled) {
  MainWindow w;
  w.installMainMenu();
  EXPECT_EQ(w.menu(), MainWindow::Menu::Main);
  EXPECT_EQ(w.menuBar()->objectName(), QStringLiteral("menu10"));
  // Compared as a whole, so order, nesting and state all count. A "-" marks a command that has not
  // been made available on this fresh window.
  const QStringList expected = {
      QStringLiteral("스케줄 -"),
      QStringLiteral("프로젝트 >"),
      QStringLiteral("프로젝트 / 기초자료 -"),
      QStringLiteral("프로젝트 / 프로젝트 -"),
      QStringLiteral("자료정리 >"),
      QStringLiteral("자료정리 / Browse -"),
      QStringLiteral("자료정리 / 색인작성 +"),
      QStringLiteral("자료정리 / BackUp +"),
      QStringLiteral("자료정리 / 환경설정 >"),
      QStringLiteral("자료정리 / 환경설정 / Config >"),
      QStringLiteral("자료정리 / 환경설정 / Config / 전체 -"),
      QStringLiteral("자료정리 / 환경설정 / Config / 항목별 -"),
      QStringLiteral("자료정리 / 환경설정 / Define -"),
      QStringLiteral("Help >"),
      QStringLiteral("Help / Help +"),
      QStringLiteral("Help / 미르벨홈 +"),
      QStringLiteral("Help / 업그레이드 +"),
      QStringLiteral("종료 +"),
  };
  EXPECT_EQ(describeBar(w), expected);
  // "Help" is reached with Alt+H; no other pad has a mnemonic.
  const QList<QAction*> pads = w.menuBar()->actions();
  // Checked before the pads are read by index.
  ASSERT_EQ(pads.size(), 5);
  EXPECT_EQ(QKeySequence::mnemonic(pads[3]->text()), QKeySequence(Qt::ALT | Qt::Key_H));
  for (int i : {0, 1, 2, 4}) EXPECT_TRUE(QKeySequence::mnemonic(pads[i]->text()).isEmpty()) << i;
}

TEST(MainWindow, ReducedMenuHasHelpAndExitWithTheirAccelerators) {
  MainWindow w;
  w.installMainMenu();
  // Installed over the main menu on purpose, to show that the earlier bar is replaced and not
  // added to.
  w.installReducedMenu();
  EXPECT_EQ(w.menu(), MainWindow::Menu::Reduced);
  EXPECT_EQ(w.menuBar()->objectName(), QStringLiteral("begin"));
  // The extra parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(describeBar(w), (QStringList{QStringLiteral("Help +"), QStringLiteral("Exit +")}));
  const QList<QAction*> pads = w.menuBar()->actions();
  EXPECT_EQ(QKeySequence::mnemonic(pads[0]->text()), QKeySequence(Qt::ALT | Qt::Key_H));
  EXPECT_EQ(QKeySequence::mnemonic(pads[1]->text()), QKeySequence(Qt::ALT | Qt::Key_E));
  // The main menu's commands are gone with its bar.
  EXPECT_EQ(w.action(Command::Setup), nullptr);
  EXPECT_NE(w.action(Command::Help), nullptr);
}

TEST(MainWindow, EveryEntryHasItsOwnObjectName) {
  for (bool reduced : {false, true}) {
    MainWindow w;
    reduced ? w.installReducedMenu() : w.installMainMenu();
    QSet<QString> names;
    QList<QAction*> pending = w.menuBar()->actions();
    // A queue of entries still to be visited; a submenu adds its own entries at the end, so names
    // are compared across all levels of the bar.
    while (!pending.isEmpty()) {
      QAction* a = pending.takeFirst();
      // A submenu is known by the name of its QMenu, a plain entry by that of its action. A name
      // used twice would make findChild() ambiguous.
      QString name = a->menu() ? a->menu()->objectName() : a->objectName();
      EXPECT_FALSE(name.isEmpty()) << a->text().toStdString();
      EXPECT_FALSE(names.contains(name)) << name.toStdString();
      names.insert(name);
      if (a->menu()) pending += a->menu()->actions();
    }
  }
}

TEST(MainWindow, PadsScheduleAndExitActThemselvesAndCommandsReportWhatWasChosen) {
  MainWindow w;
  w.installMainMenu();
  QSignalSpy chosen(&w, &MainWindow::commandChosen);
  QAction* exit = w.findChild<QAction*>(QStringLiteral("padExit"));
  QAction* schedule = w.findChild<QAction*>(QStringLiteral("padSchedule"));
  ASSERT_TRUE(exit && schedule);
  EXPECT_EQ(exit->menu(), nullptr);
  EXPECT_EQ(schedule->menu(), nullptr);
  // A pad without a menu reports its command directly, just as an entry inside a menu does.
  exit->trigger();
  w.findChild<QAction*>(QStringLiteral("actionBackup"))->trigger();
  ASSERT_EQ(chosen.count(), 2);
  // The first index is the signal in order of arrival, the second its argument.
  EXPECT_EQ(chosen[0][0].value<Command>(), Command::Exit);
  EXPECT_EQ(chosen[1][0].value<Command>(), Command::Backup);
}

TEST(MainWindow, AvailabilityOfACommandHoldsAcrossInstalls) {
  MainWindow w;
  w.installMainMenu();
  EXPECT_FALSE(w.action(Command::Schedule)->isEnabled());
  w.setCommandAvailable(Command::Schedule, true);
  EXPECT_TRUE(w.action(Command::Schedule)->isEnabled());
  w.setCommandAvailable(Command::Backup, false);
  // Going through the reduced menu discards the main menu's actions, so the states checked below
  // must come from the window. Both differ from the defaults: Schedule starts disabled, Backup
  // enabled.
  w.installReducedMenu();
  w.installMainMenu();
  EXPECT_TRUE(w.action(Command::Schedule)->isEnabled());
  EXPECT_FALSE(w.action(Command::Backup)->isEnabled());
}

}  // namespace
}  // namespace zentavo::ui
