// Every control a user reaches in a window carries an object name (tests find
// it by that) and an accessible name a screen reader announces: the one its
// accessibility interface gives, which for a button is the caption it shows.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWidget>

#include "ui/widgets/option_group.h"

namespace zentavo::ui::testing {

inline QString announcedName(QWidget* w) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
  return face ? face->text(QAccessible::Name) : QString();
}

// Checks the window's controls and returns how many it looked at.
inline int expectEveryControlNamed(QWidget* window) {
  // Parts of composite controls are named by the control they belong to.
  auto inside = [&](QWidget* w) {
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
      if (qobject_cast<QCalendarWidget*>(p) || qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractItemView*>(p) ||
          qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<OptionGroup*>(p))
        return true;
    return false;
  };
  int checked = 0;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w) ||
                         qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                         qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QCalendarWidget*>(w) ||
                         qobject_cast<OptionGroup*>(w);
    if (!control || inside(w) || qobject_cast<QScrollBar*>(w->parentWidget())) continue;
    if (w->objectName().startsWith(QStringLiteral("qt_"))) continue;
    ++checked;
    EXPECT_FALSE(w->objectName().isEmpty()) << w->metaObject()->className() << " " << announcedName(w).toStdString();
    EXPECT_FALSE(announcedName(w).trimmed().isEmpty())
        << window->objectName().toStdString() << ": " << w->metaObject()->className() << " "
        << w->objectName().toStdString();
  }
  return checked;
}

}  // namespace zentavo::ui::testing
