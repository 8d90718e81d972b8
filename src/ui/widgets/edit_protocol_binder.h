// Connects controls to a window's cell protocol (core::EditProtocol):
//
// - the control getting the focus runs the cell's got-focus (its values are
//   remembered);
// - typing in it sets the edited flag to 3: textEdited of a line edit (also the
//   line edit of an editable combo box), a pick from a combo box's list, a
//   change of a multi-line box or a spin box made while it has the focus;
// - the focus leaving it runs the cell's lost-focus, which runs the handling
//   when the flag is set.
//
// Focus is followed through QApplication::focusChanged, so a control made of
// parts (a combo box and its line edit, a spin box) counts as one, and a pop-up
// opened from it (the combo box's list, a context menu) does not count as
// leaving it. When the whole window loses activation the cell counts as left,
// and it gets the focus again when the window comes back.
//
// Changing the text of a focused multi-line box or spin box from the program
// counts as typing; block the control's signals around such a change.
//
// Event handlers must not throw into Qt: an exception from a handling is caught
// here and reported with handlingFailed(), for the window's error handler.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <string>
#include <vector>

#include "core/forms/edit_protocol.h"

class QWidget;

namespace zentavo::ui {

class EditProtocolBinder : public QObject {
  Q_OBJECT

 public:
  // The protocol must outlive the binder (usually both belong to the window).
  explicit EditProtocolBinder(core::EditProtocol& protocol, QObject* parent = nullptr);

  core::EditProtocol& protocol() { return m_protocol; }

  // Binds a QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox,
  // QDoubleSpinBox or QDateTimeEdit to the named cell (registered in the
  // protocol by the caller, before or after). Other widgets follow the focus
  // but never set the flag.
  void bind(QWidget* control, std::string cell);

  // The cell of the bound control that has the focus, or "" when none has.
  std::string focusedCell() const;

 signals:
  void handlingFailed(const QString& cell, const QString& message);

 private:
  struct Binding {
    QPointer<QWidget> control;
    std::string cell;
  };

  void onFocusChanged(QWidget* old, QWidget* now);
  const Binding* bindingOf(QWidget* w) const;
  void typed(QWidget* control);
  void leave(const std::string& cell);
  void enter(const std::string& cell);

  core::EditProtocol& m_protocol;
  std::vector<Binding> m_bindings;
  QPointer<QWidget> m_current;  // the bound control that has the focus
};

}  // namespace zentavo::ui
