// The window objects of the system under the names of their public variables
// (`oscd`, `owpt`, `cstmr`, ...). A name holds no window until a command asks
// for it; then the window is made by the factory registered for the name and
// opened, and a later request only brings it forward. When the window closes
// the name holds no window again, and the next request makes a new one.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/shell/window_base.h"

namespace zentavo::ui {

class WindowRegistry : public QObject {
  Q_OBJECT

 public:
  // Makes the window of a name; `mode` is the opener's text (may be empty).
  using Factory = std::function<std::unique_ptr<WindowBase>(const WindowContext&, const std::string& mode)>;

  WindowRegistry(core::Session& session, store::Workspace& workspace, MainWindow& main);
  ~WindowRegistry() override;

  const WindowContext& context() const { return m_context; }

  // Registers (or replaces) the factory of a name.
  void registerFactory(const std::string& name, Factory factory);
  bool hasFactory(const std::string& name) const;

  // The window of `name`: made with `mode` and opened when the name holds none,
  // else brought forward (the mode of a later request is not used, as the
  // window keeps the one it was made with). The window that was active when
  // it was asked becomes its caller, which gets the focus back when it closes. nullptr when no factory is
  // registered or the window refused to open.
  WindowBase* show(const std::string& name, const std::string& mode = {});
  // The window a name holds, or nullptr ("false").
  WindowBase* window(const std::string& name) const;
  template <class W>
  W* windowAs(const std::string& name) const {
    return qobject_cast<W*>(window(name));
  }
  bool isOpen(const std::string& name) const { return window(name) != nullptr; }
  // Names that hold a window, in the order the windows were opened.
  std::vector<std::string> openNames() const;

  // The route from a window's F1 to the help window: the shell sets the
  // opener, and showHelp() is false while none is set.
  void setHelpOpener(std::function<void(int topic)> opener) { m_help = std::move(opener); }
  bool showHelp(int topic) const {
    if (!m_help) return false;
    m_help(topic);
    return true;
  }

  // Closes every window (each saves its position); false at the first window
  // that refuses, which stays open with those not yet asked.
  bool closeAll();
  // While closeAll() runs: a closing window hands no focus back.
  bool closingAll() const { return m_closingAll; }

  // The window of the work area's active sub-window, or nullptr.
  WindowBase* activeWindow() const;

 signals:
  void factoryRegistered(const std::string& name);
  void windowOpened(const std::string& name);
  void windowClosed(const std::string& name);

 private:
  void forget(WindowBase* window);

  WindowContext m_context;
  std::map<std::string, Factory> m_factories;
  std::function<void(int)> m_help;
  // Open windows in opening order.
  std::vector<std::pair<std::string, QPointer<WindowBase>>> m_windows;
  bool m_closingAll = false;
};

}  // namespace zentavo::ui
