// The companion's one instance per user: it takes the pending page, hands it
// to the instance already running for this user ("zentavop-<user>") or
// becomes that instance itself, gathers the pages of a job ("[k/P]") and
// shows each job once: previewed, printed after the printer dialog, or (with
// --pdf) written to a PDF file without any window.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QTimer>

#include "print/job_page.h"

namespace zentavo::print {

class Companion : public QObject {
  Q_OBJECT

 public:
  Companion(std::filesystem::path dir, std::string user, QString pdfFile, int waitSeconds);

  // Hands the page to the running instance; false when none runs.
  static bool handOver(const std::string& user, const JobPage& page);
  // Becomes the instance of this user with its first page; false when the
  // name cannot be taken.
  bool serve(JobPage first);
  // The exit code once the event loop ended.
  int exitCode() const { return m_exit; }

 private:
  void accept();
  void add(JobPage page);
  void gathered(bool timedOut);
  void show(const std::vector<JobPage>& pages);
  void next();

  std::filesystem::path m_dir;
  std::string m_user;
  QString m_pdf;
  QLocalServer m_server;
  QTimer m_wait;
  std::vector<JobPage> m_job;
  std::deque<JobPage> m_later;
  bool m_showing = false;
  int m_exit = 0;
};

}  // namespace zentavo::print
