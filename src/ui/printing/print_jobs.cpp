/*
 * Runs one print job at a time for the whole application. run() prepares the runner and makes the
 * first test itself; while pages remain, a timer repeats tick() behind a modal wait. Success,
 * failure and giving up all pass through end(), which takes down the timer and the wait before it
 * emits finished().
 */
#include "ui/printing/print_jobs.h"

#include "core/shell/program_directory.h"

#include <signal.h>

#include <cerrno>
#include <fstream>
#include <string>

#include <QApplication>
#include <QProcess>
#include <QProgressDialog>

#include "store/error.h"
#include "ui/captions.h"
#include "ui/shell/message_service.h"

namespace zentavo::ui {

namespace {

// A process that ended but was not yet reaped (a zombie) counts as gone.
bool processAlive(long pid) {
  // Signal 0 sends nothing and only tests whether the process exists; EPERM means that it does but
  // belongs to another user.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The state letter follows the name in parentheses, and the name may hold a ")" itself, so the
  // last one counts: in "812 (a) b) Z" it is at 9 and the state at 11. A line that cannot be read
  // counts as alive.
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

}  // namespace

PrintJobs& PrintJobs::instance() {
  static QPointer<PrintJobs> jobs;
  // The application object deletes the runner with its other children; the QPointer is then null,
  // and a later call makes a new one.
  if (!jobs) {
    jobs = new PrintJobs;
    jobs->setParent(QCoreApplication::instance());
  }
  return *jobs;
}

PrintJobs::PrintJobs()
    : m_runner(core::Session{}, core::PrintJobRunner::Companion{
                                    [this]() -> std::optional<long> {
                                      qint64 pid = 0;
                                      // Program and directory are read at each start of the
                                      // companion, so run() must set both before it starts the
                                      // runner. An empty result reports that the start failed.
                                      if (!QProcess::startDetached(m_started, {}, m_directory, &pid)) return {};
                                      return static_cast<long>(pid);
                                    },
                                    processAlive}) {
  m_timer.setInterval(1000);
  connect(&m_timer, &QTimer::timeout, this, &PrintJobs::tick);
}

bool PrintJobs::run(QWidget* parent, const core::Session& session, core::PrintJob job) {
  if (m_runner.running()) {
    MessageService::refuse(parent, QString::fromUtf8(caption::print_wait::kBusy));
    return false;
  }
  m_runner.setSession(session);
  m_directory = QString::fromStdString(session.programDir.string());
  // The companion of this installation: a chosen program directory holds
  // data, not programs.
  m_started = m_program.isEmpty() ? QString::fromStdString(core::installedProgram("zentavop").string()) : m_program;
  m_parent = parent;
  try {
    m_runner.start(std::move(job));
  } catch (const std::exception& e) {
    MessageService::error(parent, QString::fromStdString(e.what()));
    return false;
  }
  // The first test does not wait for the timer, so a short job may end, and finished() be emitted,
  // before run() returns. True therefore means that the job was taken, not that it was printed.
  tick();
  return true;
}

void PrintJobs::tick() {
  core::PrintJobRunner::State state;
  try {
    state = m_runner.poll();
  } catch (const std::exception& e) {
    m_runner.abandon();
    // The wait and the timer go before the message, so no further test runs behind it.
    end(false);
    MessageService::error(m_parent, QString::fromStdString(e.what()));
    return;
  }
  switch (state) {
    case core::PrintJobRunner::State::Waiting:
      // Built on the first waiting test only; later ticks find it open and just return.
      if (!m_wait) {
        // Minimum and maximum both 0 make the bar show activity without a percentage.
        m_wait = new QProgressDialog(QString::fromUtf8(caption::print_wait::kWaiting),
                                     QString::fromUtf8(caption::print_wait::kCancel), 0, 0, m_parent);
        m_wait->setObjectName(QStringLiteral("printWait"));
        m_wait->setWindowTitle(MessageService::kTitle);
        m_wait->setWindowModality(Qt::ApplicationModal);
        m_wait->setMinimumDuration(0);
        m_wait->setAttribute(Qt::WA_DeleteOnClose);
        // Esc rejects the dialog, which cancels it.
        connect(m_wait, &QProgressDialog::canceled, this, &PrintJobs::abandon);
        m_wait->open();
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_timer.start();
      }
      return;
    case core::PrintJobRunner::State::Finished: end(true); return;
    case core::PrintJobRunner::State::Failed: {
      // Copied before end(), because a listener of finished() may start another job on the same
      // runner.
      QString text = QString::fromStdString(m_runner.message());
      end(false);
      MessageService::refuse(m_parent, text);
      return;
    }
    case core::PrintJobRunner::State::Idle: return;
  }
}

void PrintJobs::abandon() {
  if (!m_runner.running()) return;
  m_runner.abandon();
  end(false);
}

void PrintJobs::end(bool handedOver) {
  m_timer.stop();
  if (m_wait) {
    QApplication::restoreOverrideCursor();
    QProgressDialog* wait = m_wait;
    m_wait = nullptr;
    // Closing a QProgressDialog emits canceled, which would lead back into abandon(); the
    // connection is therefore cut first. The close also deletes the dialog.
    wait->disconnect(this);
    wait->close();
  }
  emit finished(handedOver);
}

}  // namespace zentavo::ui
