/*
 * Shows modal message boxes and returns the answer to a question. ask(), refuse() and error() pack
 * their arguments into a Message for show(), which builds the box, waits for it and reads the
 * clicked button.
 */
#include "ui/shell/message_service.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace zentavo::ui {

namespace {

QMessageBox::Icon boxIcon(Message::Icon icon) {
  switch (icon) {
    case Message::Icon::Stop:
      return QMessageBox::Critical;
    case Message::Icon::Warning:
      return QMessageBox::Warning;
    case Message::Icon::Question:
      break;
  }
  return QMessageBox::Question;
}

}  // namespace

bool MessageService::ask(QWidget* parent, const QString& text, const QString& title, Message::Icon icon) {
  return show(parent, {Message::Kind::Question, icon, title, text});
}

void MessageService::refuse(QWidget* parent, const QString& text, const QString& title) {
  show(parent, {Message::Kind::Refusal, Message::Icon::Stop, title, text});
}

void MessageService::error(QWidget* parent, const QString& text, const QString& title) {
  show(parent, {Message::Kind::Error, Message::Icon::Warning, title, text});
}

bool MessageService::show(QWidget* parent, const Message& message) {
  QMessageBox box(boxIcon(message.icon), message.title, message.text, QMessageBox::NoButton, parent);
  box.setObjectName(QStringLiteral("messageBox"));
  if (message.kind == Message::Kind::Question) {
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    ok->setObjectName(QStringLiteral("messageOk"));
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("messageCancel"));
    // Cancel is the default and the escape button, so Escape or closing the box counts as a no.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
  } else {
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    ok->setObjectName(QStringLiteral("messageOk"));
    box.setDefaultButton(ok);
  }
  // Runs a nested event loop: other events of the program are handled before this returns.
  box.exec();
  // False for refusals and errors even after OK, and for a question whose loop ended without a
  // click.
  return message.kind == Message::Kind::Question && box.clickedButton() == box.button(QMessageBox::Ok);
}

}  // namespace zentavo::ui
