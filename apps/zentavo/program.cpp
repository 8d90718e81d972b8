// The start-up module of `zentavo`: the program directory is the folder that
// holds this executable and becomes the current directory; the user name comes
// from the machine and login names; the user's old print files go; then the
// application object decides the start, runs the event loop and ends in order.
//
// SIGTERM and the desktop's session end run the orderly end without a question
// (nobody could answer one then); closing the main window asks it.
#include "program.h"

#include <QApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <csignal>
#include <filesystem>
#include <sys/socket.h>
#include <unistd.h>

#include "core/printing/print_job.h"
#include "core/shell/application.h"
#include "store/cursor.h"
#include "store/error.h"
#include "ui/shell/desktop_shell.h"
#include "ui/shell/main_window.h"
#include "ui/shell/message_service.h"
#include "ui/system_windows.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminate(int) {
  char byte = 1;
  // Only async-signal-safe work here: the event loop reads the byte.
  [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

}  // namespace

namespace zentavo {

int runProgram(int argc, char** argv, const std::function<void()>& started) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zentavo"));
  // The program ends through its own exit path, never because a window closed.
  QApplication::setQuitOnLastWindowClosed(false);
  // The style's standard icons (calendar arrows, message-box symbols) come
  // from Qt's own set: searching the desktop's icon themes for them cost the
  // start about 5 ms of CPU (the month calendar alone), and the program's
  // look stays the same on every desktop. (An empty list would mean the
  // default folders again.)
  QIcon::setThemeSearchPaths({QStringLiteral(":/icons")});
  if (started) started();

  core::Session session;
  try {
    session.programDir = core::programDirectoryOf(core::executablePath());
    std::filesystem::current_path(session.programDir);
  } catch (const std::exception& e) {
    ui::MessageService::error(nullptr, QString::fromStdString(e.what()));
    return 1;
  }
  session.cuser = core::userNameFrom(core::networkIdentification());
  // Print job files of an earlier run, the staging table of a job it left included.
  core::clearPrintFiles(session);

  store::Workspace workspace;
  ui::MainWindow window;
  ui::DesktopShell shell(session, workspace, window);
  ui::registerSystemWindows(shell.windows());
  try {
    core::Application app(session, workspace, shell);
    shell.bind(app);
    window.showOnScreen();

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
      auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &qapp);
      QObject::connect(notifier, &QSocketNotifier::activated, &shell, [&shell] {
        char byte;
        [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &byte, 1);
        shell.endWithoutQuestion();
      });
      struct sigaction action {};
      action.sa_handler = onTerminate;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESTART;
      sigaction(SIGTERM, &action, nullptr);
      sigaction(SIGHUP, &action, nullptr);
    }

    if (app.init()) app.run();
  } catch (const std::exception& e) {
    // A fault the start cannot get past (a program directory that cannot be
    // written, a damaged configuration table): say what and where, and stop.
    ui::MessageService::error(&window, QString::fromStdString(e.what()));
    return 1;
  }
  return 0;
}

}  // namespace zentavo
