#include "ui/shell/accessible_events.h"

#include <QSet>
#include <QTimer>

namespace zentavo::ui {

void AccessibleEvents::install() {
  if (s_installed) return;
  s_installed = true;
  QAccessible::installUpdateHandler(&AccessibleEvents::handler);
}

void AccessibleEvents::setSink(Sink sink) {
  s_held.clear();
  s_renamed.clear();
  s_restated.clear();
  s_wasShown.clear();
  s_wasShownPruned = 0;
  s_sink = std::move(sink);
}

void AccessibleEvents::handler(QAccessibleEvent* event) { receive(event); }

void AccessibleEvents::receive(QAccessibleEvent* event) {
  const QAccessible::Event type = event->type();
  QObject* object = event->object();
  auto* widget = qobject_cast<QWidget*>(object);
  // Qt has already told a table of its model change before the handler; the
  // bridge sends nothing for it.
  if (type == QAccessible::TableModelChanged) return;
  if (widget && (type == QAccessible::ObjectShow || type == QAccessible::ObjectHide) && event->child() < 0) {
    hold(widget, type);
    return;
  }
  if (widget && !widget->isVisible()) {
    switch (type) {
      case QAccessible::TextCaretMoved:
      case QAccessible::TextInserted:
      case QAccessible::TextRemoved:
      case QAccessible::TextUpdated:
      case QAccessible::TextSelectionChanged:
        // A screen reader reads the text of what shows; it keeps none of it.
        return;
      case QAccessible::NameChanged:
      case QAccessible::DescriptionChanged:
        // A widget never shown is read afresh when it shows. One shown before
        // may have its old name kept by the reader: told once it shows again.
        if (s_wasShown.contains(widget)) s_renamed.insert(widget, {widget, type});
        return;
      case QAccessible::StateChanged:
        // Likewise for states (enabled, checked) set while hidden.
        if (s_wasShown.contains(widget)) {
          Restated& r = s_restated[widget];
          r.widget = widget;
          // The bridge reads the states afresh; a few changes tell it all.
          if (r.changes.size() < 8) r.changes.push_back(static_cast<QAccessibleStateChangeEvent*>(event)->changedStates());
        }
        return;
      default:
        break;
    }
  }
  flush();
  send(event);
}

void AccessibleEvents::hold(QWidget* widget, QAccessible::Event type) {
  if (type == QAccessible::ObjectHide) {
    // Dead entries are dropped now and then; an address reused by a new widget
    // costs at most one name change more.
    if (s_wasShown.size() > 2 * s_wasShownPruned + 1024) {
      s_wasShown.removeIf([](const auto& entry) { return entry.value().isNull(); });
      s_wasShownPruned = s_wasShown.size();
    }
    s_wasShown.insert(widget, widget);
  }
  // Shown and hidden again (or the reverse) before anyone heard: nothing changed.
  for (auto it = s_held.begin(); it != s_held.end(); ++it) {
    if (it->widget == widget) {
      if (it->type != type) {
        s_held.erase(it);
        return;
      }
      return;
    }
  }
  s_held.push_back({widget, type});
  if (!s_flushPosted) {
    s_flushPosted = true;
    QTimer::singleShot(0, [] {
      s_flushPosted = false;
      flush();
    });
  }
}

void AccessibleEvents::flush() {
  if (s_held.empty()) return;
  std::vector<Held> held;
  held.swap(s_held);
  QSet<QWidget*> shown, hidden;
  bool anyShown = false;
  for (const Held& h : held)
    if (h.widget) (h.type == QAccessible::ObjectShow ? shown : hidden).insert(h.widget.data());
  for (const Held& h : held) {
    QWidget* widget = h.widget.data();
    if (!widget) continue;
    const bool show = h.type == QAccessible::ObjectShow;
    // What has changed again since no longer needs telling.
    if (widget->isVisible() != show) continue;
    const QSet<QWidget*>& same = show ? shown : hidden;
    bool underAnother = false;
    for (QWidget* up = widget->parentWidget(); up && !underAnother; up = up->parentWidget())
      underAnother = same.contains(up);
    if (underAnother) continue;
    QAccessibleEvent event(widget, h.type);
    send(&event);
    if (show) anyShown = true;
  }
  // The names and states that changed while hidden, of widgets showing again.
  if (anyShown && !s_restated.isEmpty()) {
    for (auto it = s_restated.begin(); it != s_restated.end();) {
      QWidget* widget = it.value().widget.data();
      if (!widget) {
        it = s_restated.erase(it);
      } else if (widget->isVisible()) {
        const std::vector<QAccessible::State> changes = std::move(it.value().changes);
        it = s_restated.erase(it);
        for (const QAccessible::State& change : changes) {
          QAccessibleStateChangeEvent event(widget, change);
          send(&event);
        }
      } else {
        ++it;
      }
    }
  }
  if (anyShown && !s_renamed.isEmpty()) {
    for (auto it = s_renamed.begin(); it != s_renamed.end();) {
      QWidget* widget = it.value().widget.data();
      if (!widget) {
        it = s_renamed.erase(it);
      } else if (widget->isVisible()) {
        QAccessibleEvent event(widget, it.value().type);
        it = s_renamed.erase(it);
        send(&event);
      } else {
        ++it;
      }
    }
  }
}

void AccessibleEvents::send(QAccessibleEvent* event) {
  if (s_sink) {
    s_sink(event);
    return;
  }
  // Qt's own path to the bridge: without a handler it goes to the platform.
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(&AccessibleEvents::handler);
}

}  // namespace zentavo::ui
