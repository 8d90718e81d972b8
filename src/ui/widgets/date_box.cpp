#include "ui/widgets/date_box.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpression>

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

std::string ymdText(QDate date) { return date.toString(QStringLiteral("yyyy.MM.dd")).toStdString(); }

QDate ymdDate(const std::string& ymd) {
  return QDate::fromString(QString::fromStdString(ymd), QStringLiteral("yyyy.MM.dd"));
}

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
  setCalendarPopup(true);
  setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
}

QString DatePicker::dotted(const QString& text) {
  static const QRegularExpression digits(QStringLiteral("^\\s*(\\d{4})(\\d{2})(\\d{2})\\s*$"));
  static const QRegularExpression parted(QStringLiteral("^\\s*(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})\\s*$"));
  QRegularExpressionMatch m = digits.match(text);
  if (!m.hasMatch()) m = parted.match(text);
  if (!m.hasMatch()) return text;
  return m.captured(1) + QLatin1Char('.') + m.captured(2).rightJustified(2, QLatin1Char('0')) + QLatin1Char('.') +
         m.captured(3).rightJustified(2, QLatin1Char('0'));
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
  // A pasted date in any of the forms taken replaces the whole date; the
  // picker's own sections would take it apart.
  if (event->matches(QKeySequence::Paste)) {
    const QDate d = QDate::fromString(dotted(QApplication::clipboard()->text()), QStringLiteral("yyyy.MM.dd"));
    if (d.isValid()) {
      setDate(d);
      event->accept();
      return;
    }
  }
  const QString t = event->text();
  const bool digit = t.size() == 1 && t[0].isDigit(), afterDigit = m_afterDigit;
  m_afterDigit = digit;
  // A digit typed over the whole date starts the year; the sections alone
  // refuse it.
  if (digit && lineEdit()->selectedText() == lineEdit()->text()) setSelectedSection(YearSection);
  if (t == QLatin1String(".") || t == QLatin1String("-") || t == QLatin1String("/")) {
    // A full year or month has moved on to the next part already: the
    // separator typed after it is the one just passed.
    if (afterDigit && lineEdit()->hasSelectedText()) {
      event->accept();
      return;
    }
    QKeyEvent dot(event->type(), Qt::Key_Period, event->modifiers(), QStringLiteral("."));
    QDateEdit::keyPressEvent(&dot);
    event->setAccepted(dot.isAccepted());
    return;
  }
  QDateEdit::keyPressEvent(event);
}

}  // namespace zentavo::ui
