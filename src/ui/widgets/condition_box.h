// The condition box of the condition panels: it shows the condition in force,
// right-aligned so that the end of a long condition, where terms are added,
// is what shows. Typed in and left (or Return pressed in it), it hands its
// text over as edited(); leaving it untyped hands over nothing. The owner
// reads the text back and shows the condition in force again either way.
//
// Object name "condition"; Korean input on.
#pragma once

#include <QLineEdit>

#include "core/forms/edit_protocol.h"

namespace zentavo::ui {

class EditProtocolBinder;

class ConditionBox : public QLineEdit {
  Q_OBJECT

 public:
  explicit ConditionBox(QWidget* parent = nullptr);
  ~ConditionBox() override;

  // Shows a condition; the box counts as not typed in.
  void showCondition(const QString& text);

 signals:
  void edited(const QString& text);

 private:
  core::EditProtocol m_protocol;  // the box's edited flag
  EditProtocolBinder* m_binder = nullptr;
};

}  // namespace zentavo::ui
