#include "ui/widgets/date_box.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include "store/date_text.h"

namespace zentavo::ui {

DateBox::DateBox(QWidget* parent) : QLineEdit(parent) {
  setInputMask(QString::fromLatin1(kMask));
  connect(this, &QLineEdit::editingFinished, this, &DateBox::finished);
}

void DateBox::finished() {
  const QString d = date();
  if (isEmptyDate() || isValidDate()) emit dateEntered(d);
  else emit invalidDateEntered(d);
}

// The mask's digits are required, so the line edit finishes only a full text;
// an empty or partly typed date is finished here, on the same keys and focus.
void DateBox::keyPressEvent(QKeyEvent* event) {
  const bool finishing = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !hasAcceptableInput();
  QLineEdit::keyPressEvent(event);
  if (finishing) finished();
}

void DateBox::focusOutEvent(QFocusEvent* event) {
  const bool finishing = event->reason() != Qt::PopupFocusReason && !hasAcceptableInput();
  QLineEdit::focusOutEvent(event);
  if (finishing) finished();
}

QString DateBox::date() const {
  // The display text holds the mask's blank character (a space) where nothing
  // was typed, which is what the empty date is made of.
  QString shown = displayText();
  if (shown.size() != 10) shown = shown.leftJustified(10, QLatin1Char(' '), true);
  return shown;
}

void DateBox::setDate(const QString& date) {
  const std::string d = date.toStdString();
  if (store::isEmptyDate(d)) {
    QLineEdit::setText(QString());
    return;
  }
  QLineEdit::setText(date);
}

bool DateBox::isEmptyDate() const { return store::isEmptyDate(date().toStdString()); }

bool DateBox::isValidDate() const { return store::isValidDate(date().toStdString()); }

}  // namespace zentavo::ui
