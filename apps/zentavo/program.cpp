// The start-up module of `zentavo`: the command line is read first (--help,
// --version and refusals need no display); the program directory is chosen
// by the installation's one rule (--dir, ZENTAVO_DIR, /etc/zentavo/zentavo.conf,
// else the folder of this executable), receives the delivered files and
// becomes the current directory; the user name comes from the machine and
// login names; the user's old print files go; then the application object
// decides the start, runs the event loop and ends in order.
//
// SIGTERM and the desktop's session end run the orderly end without a question
// (nobody could answer one then); closing the main window asks it.
#include "program.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

#include "core/printing/print_job.h"
#include "core/shell/application.h"
#include "core/shell/program_directory.h"
#include "store/cursor.h"
#include "store/error.h"
#include "ui/desktop_shell.h"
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

// The options Qt's application object takes for itself; they pass the check
// below and are left to it.
const char* const kQtValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "display",
                                       "geometry", "qwindowgeometry", "title", "qwindowtitle", "qwindowicon",
                                       "name", "session", "style", "stylesheet", "qmljsdebugger"};
const char* const kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

struct CommandLine {
  int exitCode = -1;  // >= 0: end at once with this status
  std::optional<std::string> dir;
};

// Reads the command line before any window exists: --help and --version print
// and end (status 0), an unknown option or a stray argument is refused with a
// message (status 2).
CommandLine readCommandLine(int argc, char** argv) {
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Zentavo: schedule and diary, card file, project templates and working projects.\n"
      "The data lives in the program directory: --dir, else ZENTAVO_DIR, else ProgramDirectory in\n"
      "/etc/zentavo/zentavo.conf (for the installation it names), else the folder of this program."));
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Shows the version."));
  const QCommandLineOption dir(QStringLiteral("dir"), QStringLiteral("Keeps the data in <folder>."),
                               QStringLiteral("folder"));
  parser.addOptions({help, version, dir});
  for (const char* name : kQtValueOptions) {
    QCommandLineOption o(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    o.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(o);
  }
  for (const char* name : kQtFlagOptions) {
    QCommandLineOption o(QString::fromLatin1(name));
    o.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(o);
  }
  CommandLine out;
  const auto refuse = [&out](const QString& what) {
    std::fprintf(stderr, "zentavo: %s\nzentavo --help lists the options.\n", qPrintable(what));
    out.exitCode = 2;
    return out;
  };
  if (!parser.parse(args)) return refuse(parser.errorText());
  if (parser.isSet(help)) {
    // Without an application object Qt cannot know the program's name.
    std::fputs(qPrintable(parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("zentavo"))),
               stdout);
    out.exitCode = 0;
    return out;
  }
  if (parser.isSet(version)) {
    std::printf("zentavo %s\n", ZENTAVO_VERSION);
    out.exitCode = 0;
    return out;
  }
  if (!parser.positionalArguments().isEmpty())
    return refuse(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
  if (parser.isSet(dir)) out.dir = parser.value(dir).toStdString();
  return out;
}

}  // namespace

namespace zentavo {

int runProgram(int argc, char** argv, const std::function<void()>& started) {
  const CommandLine commandLine = readCommandLine(argc, argv);
  if (commandLine.exitCode >= 0) return commandLine.exitCode;
  QApplication qapp(argc, argv);
  QApplication::setApplicationVersion(QStringLiteral(ZENTAVO_VERSION));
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
    const core::ProgramDirectory dir = core::chooseProgramDirectory(commandLine.dir);
    if (const std::string problem = core::programDirectoryProblem(dir.path); !problem.empty()) {
      std::fprintf(stderr, "zentavo: %s\n", problem.c_str());
      ui::MessageService::error(nullptr, QString::fromStdString(problem));
      return 1;
    }
    core::shareWritesInGroupFolder(dir.path);
    core::provideDeliveredFiles(dir.installation, dir.path);
    core::passOnProgramDirectory(dir);
    session.programDir = dir.path;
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
