// A masked date box: a line edit with the input mask "9999.99.99" whose text is
// the date as the system keeps it, "yyyy.mm.dd", or the empty date "    .  .  "
// when no digit has been typed. Note that QLineEdit::text(), reached through a
// QLineEdit pointer, drops the mask's blanks; DateBox::text() and date() keep
// them, so a partly typed date reads "2026.0 .  ".
//
// A typed date is checked when the user finishes (Return, or leaving the box):
// dateEntered() for a real calendar day or the empty date, invalidDateEntered()
// otherwise. The text stays as typed either way; the owner decides what an
// invalid date means (the search windows add no term for it).
#pragma once

#include <QDateEdit>
#include <QLineEdit>
#include <string>

namespace zentavo::ui {

class DateBox : public QLineEdit {
  Q_OBJECT

 public:
  static constexpr const char* kMask = "9999.99.99";

  explicit DateBox(QWidget* parent = nullptr);

  // "yyyy.mm.dd" as shown, blanks kept; "    .  .  " when empty.
  QString date() const;
  QString text() const { return date(); }
  // Shows a date text; a blank text or the empty date empties the box.
  void setDate(const QString& date);
  void clearDate() { setDate(QString()); }

  bool isEmptyDate() const;
  // A real calendar day (years 1 to 9999).
  bool isValidDate() const;

 signals:
  void dateEntered(const QString& date);
  void invalidDateEntered(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void finished();
};

// A date picker showing "yyyy.mm.dd" with its calendar. Besides that form it
// takes a date typed or pasted as eight digits ("20270301") or with dashes
// ("2027-03-01"); a dash or a slash typed between the parts counts as the dot.
// A date as the system writes it, "yyyy.mm.dd", and back (an invalid date for any other text).
std::string ymdText(QDate date);
QDate ymdDate(const std::string& ymd);

class DatePicker : public QDateEdit {
  Q_OBJECT

 public:
  explicit DatePicker(QWidget* parent = nullptr);

  // "20270301" and "2027-03-01" (or "2027/3/1") as "2027.03.01"; any other
  // text as it is.
  static QString dotted(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool m_afterDigit = false;  // the last key typed was a digit
};

}  // namespace zentavo::ui
