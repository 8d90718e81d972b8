// The program's main window: a maximised QMainWindow whose central widget is
// the MDI area that holds every window of the system as a sub-window, with one
// of two menu bars: the main menu `menu10` or the reduced menu `begin` that is
// in place while the data set-up runs and after the upgrade command.
//
// The window knows the menus and which commands are available; what a command
// does is decided by whoever listens to commandChosen (the desktop shell).
// Closing the window is never done here: the close handler decides (the
// shutdown question), and the program ends through its orderly path.
#pragma once

#include <QMainWindow>
#include <QMap>
#include <functional>
#include <set>

class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace zentavo::ui {

enum class Command {
  Schedule,     // "스케줄"
  Templates,    // "프로젝트" > "기초자료"
  Projects,     // "프로젝트" > "프로젝트"
  Browse,       // "자료정리" > "Browse"
  Setup,        // "자료정리" > "색인작성"
  Backup,       // "자료정리" > "BackUp"
  ConfigAll,    // "자료정리" > "환경설정" > "Config" > "전체"
  ConfigItems,  // "자료정리" > "환경설정" > "Config" > "항목별"
  Define,       // "자료정리" > "환경설정" > "Define"
  Help,         // "Help" > "Help", and "Help" of the reduced menu
  HomePage,     // "Help" > "미르벨홈"
  Upgrade,      // "Help" > "업그레이드"
  Exit,         // "종료", and "Exit" of the reduced menu
};

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  enum class Menu { None, Main, Reduced };

  explicit MainWindow(QWidget* parent = nullptr);

  QMdiArea* mdiArea() const { return m_mdi; }

  // Shows the window maximised. Without a window manager to size it, it takes
  // the screen's available geometry, so the home window fits inside it.
  void showOnScreen();

  // Replaces the menu bar with the main menu `menu10` or the reduced menu `begin`.
  void installMainMenu();
  void installReducedMenu();
  Menu menu() const { return m_menu; }

  // Commands whose windows exist are available; the others stay in the menu,
  // disabled. Takes effect at once and at every later install.
  void setCommandAvailable(Command command, bool available);
  bool commandAvailable(Command command) const { return m_available.count(command) > 0; }
  // The action of a command in the installed menu bar, or nullptr.
  QAction* action(Command command) const;

  // Adds a widget as a sub-window of the MDI area; the sub-window is deleted
  // when it closes.
  QMdiSubWindow* addSubWindow(QWidget* widget);
  // Moves a sub-window to the middle of the MDI area.
  void centre(QMdiSubWindow* window);

  // Called when the user closes the main window; without a handler it closes.
  void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }

 signals:
  void commandChosen(zentavo::ui::Command command);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QAction* addCommand(QMenu* menu, const QString& caption, const QString& name, Command command);
  QAction* addPad(class QMenuBar* bar, const QString& caption, const QString& name, Command command);
  void refreshAvailability();

  QMdiArea* m_mdi = nullptr;
  Menu m_menu = Menu::None;
  std::set<Command> m_available;
  QMap<Command, QAction*> m_actions;
  std::function<void()> m_closeHandler;
};

}  // namespace zentavo::ui
