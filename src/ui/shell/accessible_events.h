// The accessibility events the program sends, thinned to what a screen reader
// needs. Qt tells the bus of every widget shown or hidden, one by one, so that
// a window of 300 widgets opening or closing sends 300 "showing" changes, and
// every one of them draws questions back from the screen reader (its name, its
// role). Here those changes are held until the next event (or the next turn of
// the event loop) and sent only for the topmost widget of each shown or hidden
// subtree: the screen reader learns that the window (or the panel) appeared,
// and asks about its contents as it reads them.
//
// Widgets that are not showing (a window being built, a hidden panel) send no
// text or caret changes, and their name and state changes wait until they show
// again (none for a widget that never showed: it is read afresh).
//
// Every other event passes unchanged and in order: held show and hide changes
// are sent before it.
#pragma once

#include <QAccessible>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

namespace zentavo::ui {

class AccessibleEvents {
 public:
  // Where the thinned events go: Qt's bridge to the bus unless a test gives
  // its own.
  using Sink = std::function<void(QAccessibleEvent*)>;

  // Installs the thinning as Qt's update handler (once; later calls do nothing).
  static void install();

  // One event as Qt hands it over. Public for the tests, which feed events
  // directly with their own sink.
  static void receive(QAccessibleEvent* event);

  // Sends the held show and hide changes now.
  static void flush();

  // Replaces the sink (an empty one restores Qt's bridge); drops held changes.
  static void setSink(Sink sink);

 private:
  struct Held {
    QPointer<QWidget> widget;
    QAccessible::Event type;
  };
  static void hold(QWidget* widget, QAccessible::Event type);
  static void send(QAccessibleEvent* event);
  static void handler(QAccessibleEvent* event);

  static inline std::vector<Held> s_held;
  // Widgets hidden after showing, and the name changes they had meanwhile.
  static inline QHash<QWidget*, QPointer<QWidget>> s_wasShown;
  static inline qsizetype s_wasShownPruned = 0;
  static inline QHash<QWidget*, Held> s_renamed;
  struct Restated {
    QPointer<QWidget> widget;
    std::vector<QAccessible::State> changes;
  };
  static inline QHash<QWidget*, Restated> s_restated;
  static inline bool s_flushPosted = false;
  static inline bool s_installed = false;
  static inline Sink s_sink;
};

}  // namespace zentavo::ui
