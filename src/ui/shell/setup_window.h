// The data set-up window (form `reindex`): titles, a progress text and bar, and
// the buttons "Continue" and "Exit", over core::DataSetup, which does the work.
// The window shows the set-up's progress (core::SetupProgress) and keeps
// painting while the steps run in this thread.
//
// execute() opens the window in the main window's MDI area and returns when it
// has closed: modes 1 and 2 work at once and close by themselves; mode 0 waits
// for a button. While the window is open the reduced menu is in place; when it
// closes the main menu is back.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/data/setup.h"

class QEventLoop;
class QLabel;
class QMdiSubWindow;
class QPushButton;

namespace zentavo::ui {

class MainWindow;

class SetupWindow : public QWidget, public core::SetupProgress {
  Q_OBJECT

 public:
  static constexpr int kBarWidth = 330;

  // Opens the window, runs the set-up as the mode says, and returns once the
  // window has closed and is gone.
  static void execute(core::Session& session, store::Workspace& workspace, int mode, MainWindow& main);

  ~SetupWindow() override;

  // core::SetupProgress
  void setBar(int width) override;
  void setText(const std::string& text) override;
  void setTitle(const std::string& text) override;
  void pause(int milliseconds) override;
  void pump() override;

  int barWidth() const { return m_barValue; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  SetupWindow(core::Session& session, store::Workspace& workspace, int mode, MainWindow& main);
  void run();
  void applyCaptions(const core::SetupCaptions& captions);
  void work();
  // Shows what stopped the set-up: the refusal or the error naming its file.
  void report(const std::exception& error);
  void finish();
  void paintNow();

  core::Session& m_session;
  MainWindow& m_main;
  core::DataSetup m_setup;
  int m_mode;
  bool m_busy = false;
  bool m_finished = false;
  int m_barValue = 0;
  QPointer<QMdiSubWindow> m_frame;
  QEventLoop* m_wait = nullptr;   // mode 0: runs until the window closes
  QEventLoop* m_pause = nullptr;  // the one-second pause, ended early by a key
  QElapsedTimer m_lastPump;

  QLabel* m_title = nullptr;
  QLabel* m_explanation = nullptr;
  QLabel* m_progressText = nullptr;
  QWidget* m_barTrack = nullptr;
  QLabel* m_bar = nullptr;
  QPushButton* m_continue = nullptr;
  QPushButton* m_exit = nullptr;
};

}  // namespace zentavo::ui
