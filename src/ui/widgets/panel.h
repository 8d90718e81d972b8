// Panels: a window is composed of panels, each a group of controls with its own
// redraw. A core operation returns what it changed (core::Changes of the
// window's kinds); the window hands the set to every panel, and each panel
// redraws only what it shows of it. No panel calls another to redraw.
//
// buttonRow() makes a row of command buttons from a table: each is named,
// carries its caption as accessible name, and runs inside the window's error
// boundary; a button without an action is shown disabled (its window is not
// there yet).
#pragma once

#include <QGroupBox>
#include <QString>
#include <functional>
#include <initializer_list>

#include "core/forms/changes.h"
#include "ui/shell/window_base.h"

class QHBoxLayout;

namespace zentavo::ui {

template <class Kind>
class Panel : public QGroupBox {
 public:
  Panel(WindowBase& window, const char* caption, const char* objectName, QWidget* parent)
      : QGroupBox(QString::fromUtf8(caption), parent), m_window(window) {
    setObjectName(QString::fromUtf8(objectName));
    setAccessibleName(title());
  }
  // Redraws what the panel shows of the changes.
  virtual void redraw(core::Changes<Kind> changes) = 0;

 protected:
  WindowBase& window() const { return m_window; }

 private:
  WindowBase& m_window;
};

struct ButtonDef {
  const char* caption = "";
  const char* objectName = "";
  std::function<void()> action{};  // empty: disabled
  const char* toolTip = nullptr;
};

QHBoxLayout* buttonRow(WindowBase& window, QWidget* parent, std::initializer_list<ButtonDef> buttons);

// The action that shows the window held under `name` with `mode`, or none
// (a disabled button) while no factory makes that window.
std::function<void()> opener(WindowBase& window, const char* name, const char* mode = "");

}  // namespace zentavo::ui
