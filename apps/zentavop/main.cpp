// zentavop: the companion print program. Started without arguments in the
// program directory, it lays out the user's pending print job and previews or
// prints it; `--pdf FILE` writes the job to a PDF file without any window.
#include <cstring>
#include <filesystem>
#include <iostream>

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

#include "companion.h"
#include "core/shell/program_directory.h"
#include "core/shell/session.h"

int main(int argc, char** argv) {
  bool windowless = false;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--pdf", 5) == 0 || std::strcmp(argv[i], "--help") == 0 ||
        std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0)
      windowless = true;
  if (windowless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zentavop"));
  QApplication::setApplicationVersion(QStringLiteral(ZENTAVO_VERSION));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Zentavo's print companion. Reads the pending print job of the current folder (pd<user>.txt and "
                     "pd<user>.dbf, the user as the program names it), takes it so the next page may come, gathers "
                     "the pages of a job and previews it or prints it after the printer dialog."));
  parser.addHelpOption();
  parser.addVersionOption();
  QCommandLineOption dirOption(QStringLiteral("dir"),
                               QStringLiteral("The program directory whose job is read (else ZENTAVO_DIR, the "
                                              "system's configuration file, or the folder of this program)."),
                               QStringLiteral("path"));
  parser.addOption(dirOption);
  QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("Write the pending job to <file> as PDF, without any window."),
                         QStringLiteral("file"));
  QCommandLineOption wait(QStringLiteral("wait"),
                          QStringLiteral("Seconds to wait for the next page of a job (default 20)."),
                          QStringLiteral("seconds"), QStringLiteral("20"));
  parser.addOption(pdf);
  parser.addOption(wait);
  parser.process(app);

  // The folder whose job files are read, chosen as the program chose it (it
  // passes its choice on in ZENTAVO_DIR).
  std::filesystem::path dir;
  try {
    std::optional<std::string> named;
    if (parser.isSet(dirOption)) named = parser.value(dirOption).toStdString();
    dir = zentavo::core::chooseProgramDirectory(named).path;
  } catch (const std::exception& e) {
    std::cerr << "zentavop: " << e.what() << "\n";
    return 1;
  }
  const std::string user = zentavo::core::userNameFrom(zentavo::core::networkIdentification());
  const QString pdfFile = parser.value(pdf);

  std::optional<zentavo::print::JobPage> page;
  try {
    page = zentavo::print::readPendingPage(dir, user);
  } catch (const std::exception& e) {
    const QString text = QStringLiteral("인쇄 자료를 읽을 수 없습니다: ") + QString::fromUtf8(e.what());
    if (pdfFile.isEmpty()) QMessageBox::warning(nullptr, QStringLiteral("zentavop"), text);
    std::cerr << "zentavop: cannot read the print job: " << e.what() << "\n";
    return 1;
  }
  if (!page) {
    const std::string missing = zentavo::print::jobTablePath(dir, user).string();
    std::cerr << "zentavop: no print job is pending (" << missing << " does not exist)\n";
    if (pdfFile.isEmpty())
      QMessageBox::information(nullptr, QStringLiteral("zentavop"),
                               QStringLiteral("인쇄할 자료가 없습니다 (") + QString::fromStdString(missing) +
                                   QStringLiteral(")."));
    return 2;
  }
  // Without --pdf, an instance of this user already running takes the page.
  if (pdfFile.isEmpty() && zentavo::print::Companion::handOver(user, *page)) {
    zentavo::print::releasePendingPage(dir, user);
    return 0;
  }

  zentavo::print::Companion companion(dir, user, pdfFile, std::max(1, parser.value(wait).toInt()));
  if (!companion.serve(std::move(*page))) {
    std::cerr << "zentavop: cannot take the name zentavop-" << user << "\n";
    return 1;
  }
  // Only now that this instance listens may the next page come: its start
  // then finds this instance and hands its page over.
  zentavo::print::releasePendingPage(dir, user);
  app.exec();
  return companion.exitCode();
}
