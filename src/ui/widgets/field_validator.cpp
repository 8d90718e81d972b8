/*
 * Checks each change of a line edit against its field's rule and compares the length with the last
 * text seen, to tell a keystroke from text put in at once.
 */
#include "ui/widgets/field_validator.h"

#include <QLineEdit>

namespace zentavo::ui {

FieldValidator::FieldValidator(core::FieldInput input, QObject* parent)
    : QValidator(parent), m_input(std::move(input)) {}

FieldValidator* FieldValidator::install(QLineEdit* edit, core::FieldInput input) {
  auto* v = new FieldValidator(std::move(input), edit);
  v->m_last = edit->text();
  edit->setValidator(v);
  // Keeps m_last equal to what the box holds, since a stale length would misjudge the next
  // keystroke.
  connect(edit, &QLineEdit::textChanged, v, [v](const QString& text) { v->m_last = text; });
  return v;
}

QValidator::State FieldValidator::validate(QString& text, int&) const {
  const std::string utf8 = text.toStdString();
  bool good = true;
  if (m_input.kind == core::InputKind::Text)
    good = core::fittingPrefix(m_input, utf8) == utf8.size();
  else if (m_input.kind == core::InputKind::Number)
    good = core::numberForm(m_input, utf8) && text.size() <= m_input.width && core::numberFits(m_input, utf8);
  if (good) {
    m_last = text;
    return Acceptable;
  }
  // One character more than the box held: a keystroke, which is not taken.
  if (text.size() == m_last.size() + 1) return Invalid;
  // With "abc" in a text field of width 3, pasting "de" gives 5 characters, not 4, so the text
  // stays as Intermediate.
  m_last = text;
  return Intermediate;
}

bool FieldValidator::full(const QString& text) const {
  // Without this, a width of 0 would make even an empty box full.
  if (m_input.width <= 0) return false;
  if (m_input.kind == core::InputKind::Text)
    return core::storedWidth(text.toStdString()) >= static_cast<std::size_t>(m_input.width);
  if (m_input.kind == core::InputKind::Number) return text.size() >= m_input.width;
  return false;
}

}  // namespace zentavo::ui
