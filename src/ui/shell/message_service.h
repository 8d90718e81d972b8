// The message boxes of the program. Every window asks its questions and shows
// its refusals and error messages here, so they all look the same: title
// "Zentavo" unless another is given, a question with OK and Cancel and Cancel
// as the default, a refusal with OK alone.
//
// Tests (and any automation) install a script that answers in place of the
// user; with a script in place no dialog is shown, so nothing blocks.
#pragma once

#include <QString>
#include <functional>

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

  // The answer to a message: true for OK. Refusals and error messages ignore it.
  using Script = std::function<bool(const Message&)>;

  // A question with OK and Cancel (Cancel the default); true only for OK.
  static bool ask(QWidget* parent, const QString& text, const QString& title = kTitle,
                  Message::Icon icon = Message::Icon::Question);
  // A refusal: OK alone with a stop icon.
  static void refuse(QWidget* parent, const QString& text, const QString& title = kTitle);
  // An error the user must be told about (a store error naming its file): OK alone.
  static void error(QWidget* parent, const QString& text, const QString& title = kTitle);

  // Installs a script that answers every message; an empty one restores the dialogs.
  static void setScript(Script script);
  static bool scripted();

 private:
  static bool show(QWidget* parent, const Message& message);
};

}  // namespace zentavo::ui
