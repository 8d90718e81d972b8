// The message boxes of the program. Every window asks its questions and shows
// its refusals and error messages here, so they all look the same: title
// "Zentavo" unless another is given, a question with OK and Cancel and Cancel
// as the default, a refusal with OK alone.
//
// Nothing answers a message box but its buttons: tests press them as the user
// does (the box is named "messageBox", its buttons "messageOk" and
// "messageCancel").
#pragma once

#include <QString>

class QWidget;

namespace zentavo::ui {

struct Message {
  enum class Kind { Question, Refusal, Error };
  enum class Icon { Question, Stop, Warning };
  Kind kind = Kind::Question;
  Icon icon = Icon::Question;
  QString title;
  QString text;
};

class MessageService {
 public:
  static inline const QString kTitle = QStringLiteral("Zentavo");

  // A question with OK and Cancel (Cancel the default); true only for OK.
  static bool ask(QWidget* parent, const QString& text, const QString& title = kTitle,
                  Message::Icon icon = Message::Icon::Question);
  // A refusal: OK alone with a stop icon.
  static void refuse(QWidget* parent, const QString& text, const QString& title = kTitle);
  // An error the user must be told about (a store error naming its file): OK alone.
  static void error(QWidget* parent, const QString& text, const QString& title = kTitle);

 private:
  static bool show(QWidget* parent, const Message& message);
};

}  // namespace zentavo::ui
