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

#include <QLineEdit>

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

}  // namespace zentavo::ui
