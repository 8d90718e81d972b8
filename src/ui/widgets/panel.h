// Panels: a window is composed of panels, each a group of controls with its own
// redraw. A core operation returns what it changed (core::Changes of the
// window's kinds); the window hands the set to every panel, and each panel
// redraws only what it shows of it. No panel calls another to redraw.
//
// buttonRow() makes a row of command buttons from a table: each is named, is
// announced by its caption (the one it shows now, when the window changes it)
// with its tooltip as accessible description, and runs inside the window's
// error boundary; a button without an action is shown disabled (its window is
// not there yet).
#pragma once

#include <QGroupBox>
#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

#include "core/forms/changes.h"
#include "ui/shell/window_base.h"

class QBoxLayout;
class QHBoxLayout;
class QLayout;
class QVBoxLayout;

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
  QWidget** made = nullptr;  // where the window keeps the button, to show, hide or retitle it
};

QHBoxLayout* buttonRow(WindowBase& window, QWidget* parent, std::initializer_list<ButtonDef> buttons);
// The same buttons one above the other, the spare height below them.
QVBoxLayout* buttonColumn(WindowBase& window, QWidget* parent, std::initializer_list<ButtonDef> buttons);

// A panel's layout with narrow margins and spacing, for a window of many panels.
void tighten(QLayout* layout);

// A part of a panel: a control or a layout, with the share of spare room it takes.
struct Part {
  Part(QWidget* widget, int stretch = 0) : widget(widget), stretch(stretch) {}  // NOLINT: a control is a part
  Part(QLayout* layout, int stretch = 0) : layout(layout), stretch(stretch) {}  // NOLINT: so is a layout
  QWidget* widget = nullptr;
  QLayout* layout = nullptr;
  int stretch = 0;
};
// The panel's parts one above the other (or side by side), in a tight layout set on it.
QBoxLayout* layParts(QWidget* panel, std::initializer_list<Part> parts,
                     Qt::Orientation orientation = Qt::Vertical);
// Parts side by side in a row of a panel's layout; `stretch` adds the spare width at its end.
QHBoxLayout* partRow(std::initializer_list<Part> parts, bool stretch = false);

class OptionGroup;

// A panel in a window's layout, with the share of spare height it takes.
struct Placed {
  QWidget* widget = nullptr;
  int stretch = 0;
};

// The layout of a window declared: columns of panels side by side, top to
// bottom, between strips of panels the window's full width (`above` them and
// `below`). A column whose panels take no spare height keeps its own width and
// leaves the rest below them empty; the others share the width in proportion
// to the spare height their panels take.
void layPanels(QWidget* window, std::initializer_list<std::initializer_list<Placed>> columns,
               std::initializer_list<Placed> below, std::initializer_list<Placed> above = {});

struct OptionDef {
  const char* objectName = "";
  std::vector<const char*> captions;
};

// Option groups side by side, each named and on its first choice; a choice by
// the user runs `chosen` inside the window's error boundary. The groups are
// returned in the order given.
QHBoxLayout* optionRow(WindowBase& window, QWidget* parent, std::initializer_list<OptionDef> groups,
                       std::function<void()> chosen, std::vector<OptionGroup*>& made);

// The action that shows the window held under `name` with `mode`, or none
// (a disabled button) while no factory makes that window.
std::function<void()> opener(WindowBase& window, const char* name, const char* mode = "");

}  // namespace zentavo::ui
