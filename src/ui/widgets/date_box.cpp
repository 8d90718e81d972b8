#include "ui/widgets/date_box.h"

#include "store/date_text.h"

namespace zentavo::ui {

DateBox::DateBox(QWidget* parent) : QLineEdit(parent) {
  setInputMask(QString::fromLatin1(kMask));
  connect(this, &QLineEdit::editingFinished, this, [this] {
    const QString d = date();
    if (isEmptyDate() || isValidDate()) emit dateEntered(d);
    else emit invalidDateEntered(d);
  });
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
