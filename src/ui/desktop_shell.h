// The desktop side of the application object: core::Shell over the main window,
// the message service, the set-up window and the help window, and the binding
// of the menu commands to the application's operations.
//
// It also owns the orderly end without a question (SIGTERM, the desktop's
// session end): when that comes while the data set-up works or before the event
// loop runs, it is held until the set-up has closed or the loop would start, so
// tables are never closed beneath a running step.
#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

#include "core/shell/application.h"
#include "ui/shell/help_window.h"
#include "ui/shell/main_window.h"
#include "ui/shell/window_registry.h"

namespace zentavo::ui {

class DesktopShell : public QObject, public core::Shell {
  Q_OBJECT

 public:
  DesktopShell(core::Session& session, store::Workspace& workspace, MainWindow& main);
  ~DesktopShell() override;

  // Connects the menu commands and the main window's close to the application,
  // and sets the main window's caption and icon.
  void bind(core::Application& app);

  // core::Shell
  bool ask(const std::string& text, const std::string& title, bool stopIcon = false) override;
  void refuse(const std::string& text, const std::string& title) override;
  void report(const std::string& text, const std::string& title) override;
  void runSetup(int mode) override;
  void installMainMenu() override;
  void installReducedMenu() override;
  void showSchedule() override;
  bool openUrl(const std::string& url) override;
  void runEventLoop() override;
  void quit() override;
  bool closeAllWindows() override;

  // The help window at a topic (0: the contents), created on first use.
  HelpWindow* showHelp(int topic);
  HelpWindow* helpWindow() const { return m_help; }

  // Replaces the desktop's browser (tests record the addresses instead).
  using UrlOpener = std::function<bool(const QUrl&)>;
  void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }

  // The orderly end without a question; see above.
  void endWithoutQuestion();

  MainWindow& mainWindow() { return m_main; }
  // The window objects by name; a factory registered for "oscd" makes the
  // schedule window of the start and of the menu pad "스케줄".
  WindowRegistry& windows() { return m_windows; }
  bool setupRunning() const { return m_setupDepth > 0; }
  bool eventLoopRunning() const { return m_loopRunning; }

 private:
  void onCommand(Command command);
  // The table browser on a table ("" for none), its closing linked to the set-up.
  void showBrowser(const std::string& table);
  // Before the data set-up: the cards it would remove (never registered) are
  // named and the user asked; Cancel shows the card file instead.
  bool setupMayRemoveCards();
  void finishEnd();
  void onFactoryRegistered(const std::string& name);

  core::Session& m_session;
  store::Workspace& m_ws;
  MainWindow& m_main;
  WindowRegistry m_windows;
  core::Application* m_app = nullptr;
  QPointer<HelpWindow> m_help;
  UrlOpener m_urlOpener;
  int m_setupDepth = 0;
  bool m_loopRunning = false;
  bool m_quitRequested = false;
  bool m_endPending = false;
};

}  // namespace zentavo::ui
