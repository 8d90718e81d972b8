// The base of the system's long-lived windows (the schedule window `oscd`, the
// working project window `owpt`, the customer card `cstmr`, ...). Each is a
// sub-window of the main window's MDI area and is held by the window registry
// under the name of its public variable while it exists.
//
// The base does what every such window does: it restores the position the user
// last left it at (the configuration record kind + user + window name, left in
// `itemdct`, top in `itemid`) when it opens and stores it when it closes, keeps
// an "always on top" window above the other sub-windows, and asks canClose()
// before it closes. A window puts its own work into opening() (open its work
// areas) and closing() (close them), and never overrides closeEvent.
//
// It is also the window's one error boundary: every handler (a button, a cell,
// a list move, a timer) is connected through guard(), so that a store::Error or
// any other exception shows the stop message, naming the table and the field
// the handler worked on, and the window goes on. The store refuses a write
// before it changes anything, so the data stay as they were.
#pragma once

#include <QPointer>
#include <QWidget>
#include <exception>
#include <optional>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/shell/session.h"
#include "store/workspace.h"

class QMdiArea;
class QMdiSubWindow;

namespace zentavo::ui {

class MainWindow;
class WindowRegistry;
class WindowFrame;

// What every window works with: the public variables, the shared work areas,
// the main window and the registry (to open other windows).
struct WindowContext {
  core::Session& session;
  store::Workspace& workspace;
  MainWindow& main;
  WindowRegistry& registry;
};

// Where a handler works, for the stop message: a work area and a field of it
// (either may be empty), and the caption the user knows the field by (a box's
// caption, a column's header), when there is one.
struct Place {
  std::string alias{};
  std::string field{};
  QString caption{};
};

// Every member has a default, so WindowDef{name, caption} is enough.
struct WindowDef {
  std::string name{};   // the public variable that holds the window: "oscd"
  QString caption{};    // "스케줄(Schedule)"
  // The kind of the position record ("y", "y1", "y2"); empty for a window that
  // keeps no position.
  std::string positionKind = "y";
  // The window name of the position record; empty means `name`.
  std::string positionName{};
  bool alwaysOnTop = false;
  // Without a stored position the window opens in the middle of the MDI area
  // (otherwise where the area places new sub-windows).
  bool centred = false;
  // The help page F1 opens while the window has the focus; -1 for none.
  int helpTopic = -1;
  // Escape closes the window as its close box does (a lookup or picker),
  // unless a box or cell editor takes it first to give up its typing.
  bool closesOnEscape = false;
  // False: the sub-window has no title bar, hence no caption and no close box
  // (a window closed by its own buttons).
  bool titleBar = true;
};

namespace detail {
template <class F, class Tuple, class Seq>
struct InvocableFirst;
template <class F, class Tuple, std::size_t... I>
struct InvocableFirst<F, Tuple, std::index_sequence<I...>> : std::is_invocable<F&, std::tuple_element_t<I, Tuple>...> {};
}  // namespace detail

// Calls f with the longest leading part of the arguments it accepts.
template <class F, class Tuple, std::size_t N = std::tuple_size_v<Tuple>>
void invokePrefix(F& f, Tuple args) {
  if constexpr (detail::InvocableFirst<F, Tuple, std::make_index_sequence<N>>::value)
    [&]<std::size_t... I>(std::index_sequence<I...>) { f(std::get<I>(args)...); }(std::make_index_sequence<N>{});
  else if constexpr (N > 0)
    invokePrefix<F, Tuple, N - 1>(f, args);
  else
    static_assert(N > 0, "the handler takes none of the signal's arguments");
}

class WindowBase : public QWidget {
  Q_OBJECT

 public:
  // `mode` is the opener's short text ("oscd1", "owpt4", ...), empty when none.
  WindowBase(const WindowContext& context, WindowDef def, std::string mode = {});
  ~WindowBase() override;

  const std::string& name() const { return m_def.name; }
  const std::string& mode() const { return m_mode; }
  const WindowDef& def() const { return m_def; }
  bool alwaysOnTop() const { return m_def.alwaysOnTop; }
  const std::string& positionName() const;

  // The sub-window that holds this window; nullptr before open() and after close.
  QMdiSubWindow* frame() const;

  // Puts the window into the MDI area: opening(), the stored position, shown and
  // active. False when opening() refused or failed (the failure has gone to
  // handleError); the caller then deletes the window.
  bool open();
  // Brings the window forward: restored when minimised, shown, active.
  void bringForward();
  // Closes the window through its sub-window; false when canClose() refused.
  bool closeWindow();
  bool isClosed() const { return m_closed; }

  // Asked before every close, by the user's close and by closeAll; a window
  // with pending edits may ask the user and refuse.
  virtual bool canClose() { return true; }

  // The window this one was opened from (a lookup's or an editor's caller),
  // or nullptr. Closing this window while the user is in it gives the focus
  // back to the caller, to the control that had it when this one was opened.
  // Set by the registry from the window that was active when it was asked.
  WindowBase* caller() const { return m_caller.data(); }
  void setCaller(WindowBase* caller);

  // Whether a focus event is the user (or the program) entering a control, as
  // opposed to the control getting the focus back: its window reactivated
  // (a lookup it opened closed, its title bar clicked, the program's window
  // activated again) or a pop-up of it closed. A box's entering rule runs
  // only on an entering: run again on a return, a lookup the rule opened
  // would open once more as soon as it closed.
  static bool entered(const QEvent* event);

  // The left and top the window stores: the sub-window's position in the MDI
  // area in its normal state.
  QPoint storedPosition() const;

  // Runs a handler inside the error boundary; false when it failed (the stop
  // message has been shown).
  bool guarded(const std::function<void()>& handler, const Place& where = {});
  // A slot for connect(): the handler run inside the error boundary, with as
  // many of the signal's arguments as it takes (as Qt does for a plain slot).
  template <class F>
  auto guard(F handler, Place where = {}) {
    return [this, handler = std::move(handler), where = std::move(where)](auto&&... args) mutable {
      guarded([&] { invokePrefix(handler, std::forward_as_tuple(args...)); }, where);
    };
  }
  // The stop message of an error: what failed, the table and field, why. The
  // error's own text is added only where the reason in Korean does not say it
  // all (a damaged file, something not found, an error from outside the store).
  QString stopMessage(const std::exception& error, const Place& where) const;

  // The window's messages (title "Zentavo"): a question, true only for OK; a
  // refusal with OK alone.
  bool ask(const QString& text) const;
  void refuse(const QString& text) const;

  // The public variables, the shared work areas and the other windows.
  const WindowContext& context() const { return m_context; }
  core::Session& session() const { return m_context.session; }
  store::Workspace& workspace() const { return m_context.workspace; }
  MainWindow& mainWindow() const { return m_context.main; }
  WindowRegistry& registry() const { return m_context.registry; }

 signals:
  // The window has closed (closing() and the position save are done); the
  // sub-window and this object are deleted later.
  void closed(zentavo::ui::WindowBase* window);

 protected:
  // The window's own work when it opens, before it is shown (open its work
  // areas, bind its controls). Return false to refuse opening.
  virtual bool opening() { return true; }
  // The window's own work when it closes, before the position is saved.
  virtual void closing() {}
  // The window's sub-window has become the active one (the focus rule of a
  // window runs here); inside the error boundary.
  virtual void activated() {}
  // Where the window opens when it has no stored position (the top-left corner
  // of its sub-window in the MDI area); nullopt keeps the def's placement.
  virtual std::optional<QPoint> unstoredPosition() const { return std::nullopt; }
  // The control that gets the focus once the window is shown.
  void setFirstFocus(QWidget* control) { m_firstFocus = control; }
  // Shows an error of the window: the stop message. Errors of opening, closing
  // and the position record come here, as do those caught by guarded().
  virtual void handleError(const std::exception& error, const Place& where = {});

  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  friend class WindowFrame;
  // Run by the sub-window once its close is agreed.
  void finishClose();
  void restorePosition();
  void savePosition();
  // A sub-window became active: the windows kept on top rise above it when it
  // is an ordinary window of the program.
  static void keepOnTop(QMdiArea* area, QMdiSubWindow* activated);
  // Shrinks the sub-window to the work area where it sticks out (never below
  // its layout's minimum), and moves it inside.
  void fitArea();
  // Widens the sub-window, within the area, until its title bar shows the
  // whole caption.
  void fitCaption();
  // Run by the sub-window as it closes: a window the user is in hands the
  // focus back to its caller.
  void handFocusBack();
  // The window gets the focus back in `control` (or the control that had it
  // last), as a return rather than an entering.
  void takeFocusBack(QWidget* control);
  // The sub-window is about to become active: a window that had been active
  // before gets its last control back, as a return.
  void reactivating();
  QString room(const Place& where) const;

  WindowContext m_context;
  WindowDef m_def;
  std::string m_mode;
  QPointer<WindowFrame> m_frame;
  QPointer<QWidget> m_firstFocus;
  // The control of this window that had the focus last (followed as the
  // focus moves: the area clears a deactivated window's own record of it).
  QPointer<QWidget> m_lastFocus;
  QPointer<WindowBase> m_caller;
  // The caller's control that had the focus when this window was opened, and
  // the controls it sits in (a cell editor is gone by the time the focus
  // comes back; its grid is not).
  std::vector<QPointer<QWidget>> m_callerFocus;
  bool m_closed = false;
  bool m_wasActive = false;
};

}  // namespace zentavo::ui
