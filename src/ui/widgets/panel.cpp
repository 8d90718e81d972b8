#include "ui/widgets/panel.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "ui/shell/window_registry.h"

namespace zentavo::ui {

QHBoxLayout* buttonRow(WindowBase& window, QWidget* parent, std::initializer_list<ButtonDef> buttons) {
  auto* row = new QHBoxLayout;
  for (const ButtonDef& d : buttons) {
    auto* b = new QPushButton(QString::fromUtf8(d.caption), parent);
    b->setObjectName(QString::fromUtf8(d.objectName));
    b->setAccessibleName(QString::fromUtf8(d.toolTip ? d.toolTip : d.caption));
    if (d.toolTip) b->setToolTip(QString::fromUtf8(d.toolTip));
    b->setAutoDefault(false);
    b->setEnabled(static_cast<bool>(d.action));
    if (d.action) QObject::connect(b, &QPushButton::clicked, &window, window.guard([action = d.action] { action(); }));
    row->addWidget(b);
  }
  row->addStretch(1);
  return row;
}

std::function<void()> opener(WindowBase& window, const char* name, const char* mode) {
  if (!window.registry().hasFactory(name)) return {};
  return [&window, name, mode] { window.registry().show(name, mode); };
}

}  // namespace zentavo::ui
