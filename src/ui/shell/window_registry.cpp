#include "ui/shell/window_registry.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

#include "ui/shell/main_window.h"

namespace zentavo::ui {

WindowRegistry::WindowRegistry(core::Session& session, store::Workspace& workspace, MainWindow& main)
    : m_context{session, workspace, main, *this} {}

WindowRegistry::~WindowRegistry() {
  // Windows that outlive the registry (the main window deletes them later)
  // must not report to it.
  for (auto& [name, window] : m_windows)
    if (window) disconnect(window, nullptr, this, nullptr);
}

void WindowRegistry::registerFactory(const std::string& name, Factory factory) {
  m_factories[name] = std::move(factory);
  emit factoryRegistered(name);
}

bool WindowRegistry::hasFactory(const std::string& name) const { return m_factories.count(name) > 0; }

WindowBase* WindowRegistry::window(const std::string& name) const {
  for (const auto& [n, w] : m_windows)
    if (n == name && w && !w->isClosed()) return w;
  return nullptr;
}

std::vector<std::string> WindowRegistry::openNames() const {
  std::vector<std::string> names;
  for (const auto& [n, w] : m_windows)
    if (w && !w->isClosed()) names.push_back(n);
  return names;
}

WindowBase* WindowRegistry::activeWindow() const {
  QMdiSubWindow* active = m_context.main.mdiArea()->activeSubWindow();
  if (!active) return nullptr;
  for (const auto& [n, w] : m_windows)
    if (w && !w->isClosed() && w->frame() == active) return w;
  return nullptr;
}

WindowBase* WindowRegistry::show(const std::string& name, const std::string& mode) {
  WindowBase* from = activeWindow();
  if (WindowBase* existing = window(name)) {
    // Asked again from another window: it returns to that one.
    if (from && from != existing) existing->setCaller(from);
    existing->bringForward();
    return existing;
  }
  auto factory = m_factories.find(name);
  if (factory == m_factories.end()) return nullptr;
  std::unique_ptr<WindowBase> made = factory->second(m_context, mode);
  if (!made) return nullptr;
  made->setCaller(from);
  connect(made.get(), &WindowBase::closed, this, &WindowRegistry::forget);
  // Held before it opens, so what opening() does may already find it.
  m_windows.emplace_back(name, made.get());
  if (!made->open()) {
    forget(made.get());
    return nullptr;
  }
  // The sub-window owns it from here on.
  WindowBase* window = made.release();
  emit windowOpened(name);
  return window;
}

void WindowRegistry::forget(WindowBase* window) {
  auto it = std::find_if(m_windows.begin(), m_windows.end(), [window](const auto& e) { return e.second == window; });
  if (it == m_windows.end()) return;
  std::string name = it->first;
  m_windows.erase(it);
  if (window->frame() || window->isClosed()) emit windowClosed(name);
}

bool WindowRegistry::closeAll() {
  // The list changes as windows close; work on a copy.
  const auto windows = m_windows;
  m_closingAll = true;
  for (const auto& [name, window] : windows) {
    if (!window || window->isClosed()) continue;
    if (!window->closeWindow()) {
      m_closingAll = false;
      return false;
    }
  }
  m_closingAll = false;
  return true;
}

}  // namespace zentavo::ui
