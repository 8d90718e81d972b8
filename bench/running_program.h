// The real program over a program directory, as the benches of whole windows
// use it: the shell, the application and the main window, started and run to
// idle before `work` runs inside the event loop; then the program ends.
#pragma once

#include <benchmark/benchmark.h>

#include <QTimer>
#include <functional>

#include "core/shell/application.h"
#include "core/shell/session.h"
#include "run_to_idle.h"
#include "store/workspace.h"
#include "ui/desktop_shell.h"
#include "ui/shell/main_window.h"
#include "ui/shell/window_registry.h"

namespace zentavo::bench {

// `registerWindows` adds the windows the bench needs to the shell's registry.
inline void runProgram(benchmark::State& state, core::Session session,
                       const std::function<void(ui::WindowRegistry&)>& registerWindows,
                       const std::function<void(ui::MainWindow&, ui::WindowRegistry&, store::Workspace&)>& work) {
  store::Workspace ws;
  ui::MainWindow window;
  ui::DesktopShell shell(session, ws, window);
  registerWindows(shell.windows());
  core::Application app(session, ws, shell);
  shell.bind(app);
  window.showMaximized();
  if (!app.init()) {
    state.SkipWithError("refused as a second instance");
    return;
  }
  QTimer::singleShot(0, &window, [&] {
    runToIdle();
    work(window, shell.windows(), ws);
    app.exitCommand();
  });
  app.run();
}

}  // namespace zentavo::bench
