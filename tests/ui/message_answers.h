// Answers the program's message boxes by pressing their buttons, as the user
// does: while an object of this class lives, a message box that opens is read
// (title and text kept in `seen`) and answered with the next queued reply, or
// `fallback` when none is queued (true presses OK, false Cancel; a box with OK
// alone gets OK). The program itself has no way to answer a box.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>
#include <vector>

#include "ui/shell/message_service.h"

namespace zentavo::ui::testing {

class MessageAnswers {
 public:
  MessageAnswers() {
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { answerOpenBox(); });
    m_timer.start();
  }

  bool sawText(const QString& text) const {
    for (const Message& m : seen)
      if (m.text.contains(text)) return true;
    return false;
  }
  // Called with each box read, before it is answered.
  std::function<void(const Message&)> onMessage;

  std::vector<Message> seen;
  std::deque<bool> replies;
  bool fallback = false;

 private:
  void answerOpenBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("answered").toBool()) return;
    box->setProperty("answered", true);
    QAbstractButton* cancel = box->button(QMessageBox::Cancel);
    Message m;
    m.kind = cancel                                     ? Message::Kind::Question
             : box->icon() == QMessageBox::Warning ? Message::Kind::Error
                                                   : Message::Kind::Refusal;
    m.icon = box->icon() == QMessageBox::Critical  ? Message::Icon::Stop
             : box->icon() == QMessageBox::Warning ? Message::Icon::Warning
                                                   : Message::Icon::Question;
    m.title = box->windowTitle();
    m.text = box->text();
    seen.push_back(m);
    if (onMessage) onMessage(m);
    bool ok = fallback;
    if (!replies.empty()) {
      ok = replies.front();
      replies.pop_front();
    }
    QAbstractButton* press = ok || !cancel ? box->button(QMessageBox::Ok) : cancel;
    if (!press) press = box->buttons().value(0);
    if (press) press->click();
  }

  QTimer m_timer;
};

}  // namespace zentavo::ui::testing
