#include "ui/desktop_shell.h"

#include <cstdio>

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

#include "core/contacts/customer_card.h"
#include "core/shell/window_ids.h"
#include "ui/settings/environment_window.h"
#include "store/change_set.h"
#include "ui/shell/accessible_events.h"
#include "ui/shell/help_window.h"
#include "ui/shell/message_service.h"
#include "ui/data/table_browser_window.h"
#include "ui/shell/setup_window.h"

namespace zentavo::ui {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The menu commands that only show the window held under a name.
struct WindowCommand {
  Command command;
  const char* name;
};
constexpr WindowCommand kWindowCommands[] = {
    {Command::Schedule, core::window::oscd},
    {Command::Projects, core::window::owpt},
    {Command::Templates, core::window::oapt},
    {Command::Browse, TableBrowserWindow::kName},
    {Command::ConfigAll, TableBrowserWindow::kName},
    {Command::Define, TableBrowserWindow::kName},
    {Command::ConfigItems, EnvironmentWindow::kName},
};

}  // namespace

DesktopShell::DesktopShell(core::Session& session, store::Workspace& workspace, MainWindow& main)
    : m_session(session), m_ws(workspace), m_main(main), m_windows(session, workspace, main) {
  AccessibleEvents::install();
  connect(&m_main, &MainWindow::commandChosen, this, &DesktopShell::onCommand);
  connect(&m_windows, &WindowRegistry::factoryRegistered, this, &DesktopShell::onFactoryRegistered);
  m_windows.setHelpOpener([this](int topic) { showHelp(topic); });
  // Qt leaves its event loop on its own only when the desktop ends the program;
  // our own exits go through quit().
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
    if (!m_quitRequested) endWithoutQuestion();
  });
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { endWithoutQuestion(); }, Qt::DirectConnection);
  // A change set another user's program left unfinished and this one undid is
  // said once, in the status line, naming the operation.
  QPointer<MainWindow> window(&m_main);
  store::setChangeSetRecoveryHandler([window](const store::RecoveredSet& set) {
    const QString text = QStringLiteral("끝나지 않은 작업을 되돌렸습니다: %1 (프로세스 %2가 마치지 못함)")
                             .arg(QString::fromStdString(set.operation))
                             .arg(set.pid);
    QMetaObject::invokeMethod(
        qApp, [window, text] {
          if (window) window->statusBar()->showMessage(text, 60000);
        },
        Qt::QueuedConnection);
  });
}

DesktopShell::~DesktopShell() {
  m_main.setCloseHandler({});
  store::setChangeSetRecoveryHandler([](const store::RecoveredSet& set) {
    std::fprintf(stderr, "zentavo: undid \"%s\", left unfinished by process %u\n", set.operation.c_str(), set.pid);
  });
}

void DesktopShell::bind(core::Application& app) {
  m_app = &app;
  m_main.setWindowTitle(qs(core::mainCaption(app.maker())));
  QIcon icon(qs((m_session.programDir / "bitmaps" / "zentavo.ico").string()));
  if (!icon.isNull()) {
    m_main.setWindowIcon(icon);
    QApplication::setWindowIcon(icon);
  }
  m_main.setCloseHandler([this] {
    if (!m_app) return;
    // While the set-up runs, closing is its "Exit" and the program ends in
    // order once the set-up has closed (at once while it waits for a button).
    if (m_setupDepth > 0)
      endWithoutQuestion();
    else
      m_app->onshutdown();
  });
}

bool DesktopShell::ask(const std::string& text, const std::string& title, bool stopIcon) {
  return MessageService::ask(&m_main, qs(text), qs(title), stopIcon ? Message::Icon::Stop : Message::Icon::Question);
}

void DesktopShell::refuse(const std::string& text, const std::string& title) {
  MessageService::refuse(&m_main, qs(text), qs(title));
}

void DesktopShell::report(const std::string& text, const std::string& title) {
  MessageService::error(&m_main, qs(text), qs(title));
}

void DesktopShell::runSetup(int mode) {
  ++m_setupDepth;
  SetupWindow::execute(m_session, m_ws, mode, m_main);
  --m_setupDepth;
  if (m_endPending && m_loopRunning) finishEnd();
}

void DesktopShell::installMainMenu() { m_main.installMainMenu(); }

void DesktopShell::installReducedMenu() { m_main.installReducedMenu(); }

void DesktopShell::showSchedule() {
  // Until a schedule window is registered the start shows the empty main
  // window, and the menu pad stays disabled.
  if (m_windows.hasFactory(core::window::oscd)) m_windows.show(core::window::oscd);
}

void DesktopShell::onFactoryRegistered(const std::string& name) {
  for (const WindowCommand& c : kWindowCommands)
    if (name == c.name) m_main.setCommandAvailable(c.command, true);
}

bool DesktopShell::openUrl(const std::string& url) {
  QUrl address(qs(url));
  if (m_urlOpener) return m_urlOpener(address);
  return QDesktopServices::openUrl(address);
}

void DesktopShell::runEventLoop() {
  if (m_endPending) {
    // The end was asked for during the start; nothing is left to wait for.
    m_endPending = false;
    if (m_app) m_app->endWithoutQuestion();
    return;
  }
  m_quitRequested = false;
  m_loopRunning = true;
  QApplication::exec();
  m_loopRunning = false;
}

void DesktopShell::quit() {
  m_quitRequested = true;
  // exit() rather than quit(): Qt's quit would first try to close the main
  // window, which asks the shutdown question.
  QCoreApplication::exit(0);
}

bool DesktopShell::closeAllWindows() {
  if (!m_windows.closeAll()) return false;
  // The others: the help window, and any sub-window outside the registry.
  const QList<QMdiSubWindow*> windows = m_main.mdiArea()->subWindowList();
  for (QMdiSubWindow* window : windows) {
    if (!window->close()) return false;
  }
  return true;
}

HelpWindow* DesktopShell::showHelp(int topic) {
  if (!m_help) {
    m_help = new HelpWindow(m_session.programDir / "help");
    QMdiSubWindow* frame = m_main.addSubWindow(m_help);
    // Inside the visible area: a window reaching past its edge would give the
    // area scroll bars and push the other windows out of view.
    const QSize area = m_main.mdiArea()->viewport()->size();
    frame->resize(m_help->size().boundedTo(area));
    m_main.centre(frame);
  }
  m_help->showTopic(topic);
  m_help->show();
  if (auto* frame = qobject_cast<QMdiSubWindow*>(m_help->parentWidget())) {
    frame->show();
    m_main.mdiArea()->setActiveSubWindow(frame);
  }
  return m_help;
}

void DesktopShell::endWithoutQuestion() {
  if (!m_app || m_app->ended()) return;
  if (m_setupDepth > 0 || !m_loopRunning) {
    m_endPending = true;
    // Unwinds any dialog or wait in progress; the end follows in runSetup or
    // runEventLoop.
    QCoreApplication::exit(0);
    return;
  }
  finishEnd();
}

void DesktopShell::finishEnd() {
  m_endPending = false;
  if (m_app) m_app->endWithoutQuestion();
  quit();
}

bool DesktopShell::setupMayRemoveCards() {
  // The box being typed in is left first, so that what it holds is written
  // and counted (a menu command leaves the focus where it was); it gets the
  // keyboard back for the user to go on there.
  if (QPointer<QWidget> typing = QApplication::focusWidget()) {
    typing->clearFocus();
    if (typing) typing->setFocus(Qt::OtherFocusReason);
  }
  std::vector<std::string> cards;
  try {
    cards = core::unregisteredCards(m_session.programDir);
  } catch (const std::exception&) {
    return true;  // a customer table that cannot be read is the set-up's to mend
  }
  if (cards.empty() || ask(core::unregisteredCardsQuestion(cards), "Zentavo")) return true;
  // Cards without a code come first in the card file's code order. Shown once
  // the main window has the keyboard back from the question.
  QTimer::singleShot(0, &m_main, [this] { m_windows.show(core::window::cstmr); });
  return false;
}

void DesktopShell::showBrowser(const std::string& table) {
  auto* browser = qobject_cast<TableBrowserWindow*>(m_windows.show(TableBrowserWindow::kName, table));
  if (!browser || browser->property("setupLinked").toBool()) return;
  browser->setProperty("setupLinked", true);
  // A table opened with "Open" has its indexes rebuilt and the program's
  // tables reopened by the set-up once the browser is gone.
  connect(browser, &TableBrowserWindow::setupNeeded, this, [this] {
    QTimer::singleShot(0, this, [this] {
      if (m_app && !m_app->ended() && m_loopRunning) runSetup(2);
    });
  });
}

void DesktopShell::onCommand(Command command) {
  if (!m_app) return;
  switch (command) {
    case Command::Setup:
      if (setupMayRemoveCards() && m_app->cleanup()) runSetup(0);
      break;
    case Command::Backup:
      m_app->backupCommand();
      break;
    case Command::Help:
      showHelp(0);
      break;
    case Command::HomePage:
      m_app->homePage();
      break;
    case Command::Upgrade:
      m_app->upgrade();
      break;
    case Command::Exit:
      m_app->exitCommand();
      break;
    case Command::Schedule:
    case Command::Projects:
    case Command::Templates:
      for (const WindowCommand& c : kWindowCommands)
        if (c.command == command) m_windows.show(c.name);
      break;
    case Command::Browse:
      // Any table: the program's windows close first.
      if (m_app->cleanup()) showBrowser("");
      break;
    case Command::ConfigAll:
      showBrowser("aconfig.dbf");
      break;
    case Command::Define:
      showBrowser("ldefine.dbf");
      break;
    case Command::ConfigItems:
      m_windows.show(EnvironmentWindow::kName);
      break;
  }
}

}  // namespace zentavo::ui
