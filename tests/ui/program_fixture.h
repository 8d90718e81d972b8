// A program directory in a temporary folder, with the help pages and pictures
// of the built program, and a running copy of the program over it in this
// process: session, workspace, main window, desktop shell and application
// object, with the message boxes answered by pressing their buttons and the browser replaced
// by a list of the addresses it was asked to open.
#pragma once

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/shell/application.h"
#include "store/workspace.h"
#include "ui/desktop_shell.h"
#include "ui/shell/main_window.h"
#include "ui/message_answers.h"
#include "ui/shell/message_service.h"

namespace zentavo::ui::testing {

namespace fs = std::filesystem;

class ProgramDir {
 public:
  ProgramDir() : m_path(m_tmp.path().toStdString()) {
    const fs::path built = ZENTAVO_PROGRAM_DIR;
    for (const char* sub : {"help", "bitmaps"}) {
      fs::create_directories(m_path / sub);
      for (const auto& entry : fs::directory_iterator(built / sub))
        if (entry.path().extension() == ".html" || entry.path().extension() == ".ico")
          fs::copy_file(entry.path(), m_path / sub / entry.path().filename());
    }
  }
  const fs::path& path() const { return m_path; }

 private:
  QTemporaryDir m_tmp;
  fs::path m_path;
};

// The message boxes of the tests, answered by pressing their buttons.
using ScriptedAnswers = MessageAnswers;

class Program {
 public:
  Program(const fs::path& dir, const std::string& user) : shell(session, workspace, window) {
    session.programDir = dir;
    session.cuser = user;
    shell.setUrlOpener([this](const QUrl& url) {
      urls.push_back(url);
      return true;
    });
    app = std::make_unique<core::Application>(session, workspace, shell);
    shell.bind(*app);
    window.show();
  }

  // Runs the program; `inLoop` is called once the event loop runs and must end
  // it (a command or an answer that ends the program). A loop that is still
  // running after a minute is ended, and the test fails.
  void run(const std::function<void()>& inLoop) {
    bool called = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (called || !shell.eventLoopRunning()) return;
      called = true;
      inLoop();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      ADD_FAILURE() << "the event loop was still running after a minute";
      app->exitCommand();
    });
    poll.start();
    guard.start(60000);
    ASSERT_TRUE(app->init());
    app->run();
  }

  QList<QMdiSubWindow*> subWindows() const { return window.mdiArea()->subWindowList(); }
  QAction* action(const char* name) const { return window.findChild<QAction*>(QLatin1String(name)); }

  core::Session session;
  store::Workspace workspace;
  MainWindow window;
  DesktopShell shell;
  std::unique_ptr<core::Application> app;
  std::vector<QUrl> urls;
};

// Calls `step` from the event loop once `ready` holds (polled every 10 ms);
// used to act inside a window's own wait, such as the set-up in mode 0.
// The timer belongs to `owner`, so it goes with it.
inline void whenReady(QObject* owner, std::function<bool()> ready, std::function<void()> step) {
  auto* timer = new QTimer(owner);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, ready = std::move(ready), step = std::move(step)] {
    if (!ready()) return;
    timer->stop();
    timer->deleteLater();
    step();
  });
  timer->start();
}

// Calls `step` with the set-up window once it waits for its 진행 button (the
// button enabled).
inline void whenSetupWaits(QWidget& mainWindow, std::function<void(QWidget& setup)> step) {
  auto setup = [&mainWindow] { return mainWindow.findChild<QWidget*>(QStringLiteral("reindex")); };
  whenReady(
      &mainWindow,
      [setup] {
        QWidget* w = setup();
        auto* go = w ? w->findChild<QPushButton*>(QStringLiteral("reindexContinue")) : nullptr;
        return go && go->isEnabled();
      },
      [setup, step = std::move(step)] { step(*setup()); });
}

// Presses the set-up window's 진행 button once it waits for it.
inline void continueSetupWhenItWaits(QWidget& mainWindow) {
  whenSetupWaits(mainWindow, [](QWidget& setup) {
    QTest::mouseClick(setup.findChild<QPushButton*>(QStringLiteral("reindexContinue")), Qt::LeftButton);
  });
}

}  // namespace zentavo::ui::testing
