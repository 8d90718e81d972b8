// The write rule while the user types into a line edit (core/forms/field_input.h).
// A keystroke that would break it is not taken: a text box stops at the field's
// width in stored bytes (a Korean syllable that would straddle the last byte is
// not taken), a number box takes only digits, a leading sign and one point.
// Text put in at once (a paste, a composed word) stays in the box as it is, so
// the user sees it and can correct it; the write then refuses it with its
// message. Boxes and the grid's cell editors use the same validator.
#pragma once

#include <QValidator>

#include "core/forms/field_input.h"

class QLineEdit;

namespace zentavo::ui {

class FieldValidator : public QValidator {
  Q_OBJECT

 public:
  FieldValidator(core::FieldInput input, QObject* parent = nullptr);

  // Sets a new validator on the line edit (its owner) and follows its text.
  static FieldValidator* install(QLineEdit* edit, core::FieldInput input);

  const core::FieldInput& input() const { return m_input; }
  State validate(QString& text, int& pos) const override;
  // The text has reached the field's width: a box typed full moves on.
  bool full(const QString& text) const;

 private:
  core::FieldInput m_input;
  mutable QString m_last;  // the text last taken
};

}  // namespace zentavo::ui
