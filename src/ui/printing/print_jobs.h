// The application's print job runner: one job at a time, its pages handed to
// the companion print program `zentavop` behind a modal wait that neither
// freezes the program nor lets the user start a second job or close the
// window that owns the cursors. The wait shows the busy pointer and tests once
// a second; "Esc/취소" gives up the rest of the job. A companion that cannot be
// started, or ends without taking its page, is reported and the page deleted.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "core/printing/print_job.h"

class QProgressDialog;
class QWidget;

namespace zentavo::ui {

class PrintJobs : public QObject {
  Q_OBJECT

 public:
  // The runner of this application (a child of the application object).
  static PrintJobs& instance();

  // Takes the job and hands over what it can at once; the rest goes behind
  // the wait. False, with a message, while another job runs.
  bool run(QWidget* parent, const core::Session& session, core::PrintJob job);
  bool running() const { return m_runner.running(); }

  // The program started for each page ("" for <program directory>/zentavop)
  // and the interval of the tests (1000 ms).
  void setCompanionProgram(const QString& program) { m_program = program; }
  void setInterval(int milliseconds) { m_timer.setInterval(milliseconds); }

 signals:
  // The job ended: every page handed over (true), or given up or failed.
  void finished(bool handedOver);

 private:
  PrintJobs();
  void tick();
  void end(bool handedOver);
  void abandon();

  core::PrintJobRunner m_runner;
  QString m_program;
  QString m_started;  // the program of this job
  QString m_directory;
  QTimer m_timer;
  QPointer<QWidget> m_parent;
  QPointer<QProgressDialog> m_wait;
};

}  // namespace zentavo::ui
