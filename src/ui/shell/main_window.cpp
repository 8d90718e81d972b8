/*
 * The program's frame: an MDI area below one of two menu bars. Choosing a menu item does nothing
 * here but emit commandChosen, which leaves the work to whoever is connected. m_actions maps
 * commands to the items of the current bar and is rebuilt with it, while m_available lasts across
 * bars and is applied again after each change. The constructor installs no bar, so one of the
 * install methods has to be called before action() can find anything.
 */
#include "ui/shell/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "ui/captions.h"

namespace zentavo::ui {

namespace {
QString c(const char* caption) { return QString::fromUtf8(caption); }
namespace menu = caption::menu;
}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("mainWindow"));
  m_mdi = new QMdiArea(this);
  m_mdi->setObjectName(QStringLiteral("mdiArea"));
  m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(m_mdi);
  // The commands that need no window of a later part of the program.
  m_available = {Command::Setup, Command::Backup, Command::Help, Command::HomePage, Command::Upgrade, Command::Exit};
}

void MainWindow::showOnScreen() {
  // The window is first placed on its own screen, or the primary one if it has none, so that it is
  // maximized there. This also sets the size it returns to when restored.
  if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
    setGeometry(screen->availableGeometry());
  showMaximized();
}

// Each command keeps one action in the map, so a second item for the same command would replace
// the first there and miss later availability changes.
QAction* MainWindow::addCommand(QMenu* menu, const QString& caption, const QString& name, Command command) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  connect(action, &QAction::triggered, this, [this, command] { emit commandChosen(command); });
  m_actions.insert(command, action);
  return action;
}

// Puts the item directly on the bar, with no menu below it, so a click on it chooses the command
// at once.
QAction* MainWindow::addPad(QMenuBar* bar, const QString& caption, const QString& name, Command command) {
  QAction* action = bar->addAction(caption);
  action->setObjectName(name);
  connect(action, &QAction::triggered, this, [this, command] { emit commandChosen(command); });
  m_actions.insert(command, action);
  return action;
}

void MainWindow::installMainMenu() {
  // These actions belong to the old bar and go with it, so the pointers are dropped before it is
  // replaced.
  m_actions.clear();
  auto* bar = new QMenuBar;
  bar->setObjectName(QStringLiteral("menu10"));

  addPad(bar, c(menu::kSchedule), QStringLiteral("padSchedule"), Command::Schedule);

  QMenu* project = bar->addMenu(c(menu::kProjectPad));
  project->setObjectName(QStringLiteral("padProject"));
  addCommand(project, c(menu::kTemplates), QStringLiteral("actionTemplates"), Command::Templates);
  addCommand(project, c(menu::kProjects), QStringLiteral("actionProjects"), Command::Projects);

  QMenu* data = bar->addMenu(c(menu::kData));
  data->setObjectName(QStringLiteral("padData"));
  addCommand(data, c(menu::kBrowse), QStringLiteral("actionBrowse"), Command::Browse);
  addCommand(data, c(menu::kSetup), QStringLiteral("actionSetup"), Command::Setup);
  addCommand(data, c(menu::kBackup), QStringLiteral("actionBackup"), Command::Backup);
  QMenu* settings = data->addMenu(c(menu::kSettings));
  settings->setObjectName(QStringLiteral("menuSettings"));
  QMenu* config = settings->addMenu(c(menu::kConfig));
  config->setObjectName(QStringLiteral("menuConfig"));
  addCommand(config, c(menu::kConfigAll), QStringLiteral("actionConfigAll"), Command::ConfigAll);
  addCommand(config, c(menu::kConfigItems), QStringLiteral("actionConfigItems"), Command::ConfigItems);
  addCommand(settings, c(menu::kDefine), QStringLiteral("actionDefine"), Command::Define);

  QMenu* help = bar->addMenu(c(menu::kHelpPad));
  help->setObjectName(QStringLiteral("padHelp"));
  addCommand(help, c(menu::kHelp), QStringLiteral("actionHelp"), Command::Help);
  addCommand(help, c(menu::kHomePage), QStringLiteral("actionHomePage"), Command::HomePage);
  addCommand(help, c(menu::kUpgrade), QStringLiteral("actionUpgrade"), Command::Upgrade);

  addPad(bar, c(menu::kExit), QStringLiteral("padExit"), Command::Exit);

  setMenuBar(bar);  // the previous bar is deleted by the main window
  m_menu = Menu::Main;
  // New actions start out enabled, so the remembered availability is applied once all of them
  // exist.
  refreshAvailability();
}

// Offers just help and exit. For any other command action() gives null while this bar is up, but
// its availability is still remembered.
void MainWindow::installReducedMenu() {
  m_actions.clear();
  auto* bar = new QMenuBar;
  bar->setObjectName(QStringLiteral("begin"));
  addPad(bar, c(menu::kHelpPad), QStringLiteral("beginHelp"), Command::Help);
  addPad(bar, c(menu::kReducedExit), QStringLiteral("beginExit"), Command::Exit);
  setMenuBar(bar);
  m_menu = Menu::Reduced;
  refreshAvailability();
}

// Works for commands that are not on the current bar too; the setting takes effect when a bar with
// them is installed.
void MainWindow::setCommandAvailable(Command command, bool available) {
  if (available)
    m_available.insert(command);
  else
    m_available.erase(command);
  refreshAvailability();
}

QAction* MainWindow::action(Command command) const { return m_actions.value(command, nullptr); }

void MainWindow::refreshAvailability() {
  for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) it.value()->setEnabled(m_available.count(it.key()) > 0);
}

QMdiSubWindow* MainWindow::addSubWindow(QWidget* widget) {
  QMdiSubWindow* window = m_mdi->addSubWindow(widget);
  // Closing the subwindow destroys it together with the widget inside, so callers must not keep
  // plain pointers to either beyond that.
  window->setAttribute(Qt::WA_DeleteOnClose);
  // A widget named "helpWindow" gets a frame named "helpWindowSubWindow"; an unnamed widget leaves
  // its frame unnamed.
  if (!widget->objectName().isEmpty()) window->setObjectName(widget->objectName() + QStringLiteral("SubWindow"));
  return window;
}

void MainWindow::centre(QMdiSubWindow* window) {
  QSize area = m_mdi->viewport()->size();
  QSize size = window->size();
  // A window larger than the area starts at 0 instead of a negative place, which keeps its title
  // bar in reach. In an area of 800 by 600, a window of 1000 by 400 goes to 0, 100.
  window->move(std::max(0, (area.width() - size.width()) / 2), std::max(0, (area.height() - size.height()) / 2));
}

// Without a handler the window closes normally. With one, the close is refused first and the
// handler decides what follows.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (!m_closeHandler) {
    event->accept();
    return;
  }
  // The handler ends the program through its orderly path when the user agrees.
  event->ignore();
  m_closeHandler();
}

}  // namespace zentavo::ui
