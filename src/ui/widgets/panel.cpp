/*
 * Builds window layouts from tables of buttons, parts, panels and option groups. Panels get their
 * inner layouts from layParts(), and layPanels() then arranges them in the window and adjusts the
 * padding of group boxes. Callbacks of buttons and option groups go through the window's guard,
 * with the window as the connection's context, so they end with it.
 */
#include "ui/widgets/panel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/shell/window_registry.h"
#include "ui/widgets/option_group.h"

namespace zentavo::ui {

namespace {

void addButtons(QBoxLayout* into, WindowBase& window, QWidget* parent, std::initializer_list<ButtonDef> buttons) {
  for (const ButtonDef& d : buttons) {
    auto* b = new QPushButton(QString::fromUtf8(d.caption), parent);
    b->setObjectName(QString::fromUtf8(d.objectName));
    // No fixed accessible name: a button is announced by its caption, and by
    // the new one when the window changes it. The tooltip describes it.
    if (d.toolTip) {
      b->setToolTip(QString::fromUtf8(d.toolTip));
      b->setAccessibleDescription(b->toolTip());
    }
    // In a dialog an auto-default button could be pressed by Enter typed in another control.
    b->setAutoDefault(false);
    b->setEnabled(static_cast<bool>(d.action));
    // The action is copied into the handler because the definitions last only for the call.
    if (d.action) QObject::connect(b, &QPushButton::clicked, &window, window.guard([action = d.action] { action(); }));
    into->addWidget(b);
    if (d.made) *d.made = b;
  }
  into->addStretch(1);
}

}  // namespace

QHBoxLayout* buttonRow(WindowBase& window, QWidget* parent, std::initializer_list<ButtonDef> buttons) {
  auto* row = new QHBoxLayout;
  addButtons(row, window, parent, buttons);
  return row;
}

QVBoxLayout* buttonColumn(WindowBase& window, QWidget* parent, std::initializer_list<ButtonDef> buttons) {
  auto* column = new QVBoxLayout;
  addButtons(column, window, parent, buttons);
  return column;
}

void tighten(QLayout* layout) {
  layout->setContentsMargins(4, 2, 4, 4);
  layout->setSpacing(3);
}

namespace {

// A part normally holds either a widget or a layout; a null one, such as a control left out, adds
// nothing.
void addParts(QBoxLayout* layout, std::initializer_list<Part> parts) {
  for (const Part& part : parts) {
    if (part.widget) layout->addWidget(part.widget, part.stretch);
    if (part.layout) layout->addLayout(part.layout, part.stretch);
  }
}

}  // namespace

QHBoxLayout* partRow(std::initializer_list<Part> parts, bool stretch) {
  auto* row = new QHBoxLayout;
  addParts(row, parts);
  if (stretch) row->addStretch(1);
  return row;
}

QBoxLayout* layParts(QWidget* panel, std::initializer_list<Part> parts, Qt::Orientation orientation) {
  QBoxLayout* layout = orientation == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(panel))
                                                   : static_cast<QBoxLayout*>(new QHBoxLayout(panel));
  tighten(layout);
  addParts(layout, parts);
  return layout;
}

void layPanels(QWidget* window, std::initializer_list<std::initializer_list<Placed>> columns,
               std::initializer_list<Placed> below, std::initializer_list<Placed> above) {
  // Narrow margins and gaps between the panels: on a 1024×768 screen every
  // pixel of height goes to the grids.
  constexpr int kGap = 4;
  // A panel's own padding the same, inside its frame and title.
  const auto pad = [](const Placed& p) {
    // Only a group box that already has its layout is padded, so a panel must be laid out before
    // it is placed. This replaces the margins tighten() gave it.
    if (QLayout* inner = p.widget ? p.widget->layout() : nullptr; inner && qobject_cast<QGroupBox*>(p.widget))
      inner->setContentsMargins(kGap + 2, kGap, kGap + 2, kGap);
  };
  auto* top = new QHBoxLayout;
  top->setSpacing(kGap);
  for (const auto& column : columns) {
    auto* v = new QVBoxLayout;
    v->setSpacing(kGap);
    int stretch = 0;
    for (const Placed& p : column) {
      pad(p);
      v->addWidget(p.widget, p.stretch);
      stretch += p.stretch;
    }
    // With no stretching panel, a stretch item takes the spare height and keeps the panels at the
    // top. The column's sum is also its share of the width: panels of 1 and 2 beside a column of 1
    // share it 3 to 1, while a column of 0 claims none.
    if (stretch == 0) v->addStretch(1);
    top->addLayout(v, stretch);
  }
  auto* all = new QVBoxLayout(window);
  all->setContentsMargins(kGap, kGap, kGap, kGap);
  all->setSpacing(kGap);
  for (const Placed& p : above) {
    pad(p);
    all->addWidget(p.widget, p.stretch);
  }
  if (columns.size() > 0)
    all->addLayout(top, 1);
  else
    delete top;  // strips only: they share the height
  for (const Placed& p : below) {
    pad(p);
    all->addWidget(p.widget, p.stretch);
  }
}

QHBoxLayout* optionRow(WindowBase& window, QWidget* parent, std::initializer_list<OptionDef> groups,
                       std::function<void()> chosen, std::vector<OptionGroup*>& made) {
  auto* row = new QHBoxLayout;
  for (const OptionDef& d : groups) {
    QStringList captions;
    for (const char* c : d.captions) captions << QString::fromUtf8(c);
    auto* g = new OptionGroup(captions, Qt::Horizontal, parent);
    g->setObjectName(QString::fromUtf8(d.objectName));
    // Selecting the first choice emits valueChanged but not activated, so `chosen` does not run
    // while the row is built.
    g->setValue(1);
    QObject::connect(g, &OptionGroup::activated, &window, window.guard([chosen] { chosen(); }));
    row->addWidget(g);
    made.push_back(g);
  }
  row->addStretch(1);
  return row;
}

// The factory is looked up once, here, so it must be registered before the button is made. The
// action keeps the window by reference and both texts as pointers; all three must outlive it.
std::function<void()> opener(WindowBase& window, const char* name, const char* mode) {
  if (!window.registry().hasFactory(name)) return {};
  return [&window, name, mode] { window.registry().show(name, mode); };
}

}  // namespace zentavo::ui
