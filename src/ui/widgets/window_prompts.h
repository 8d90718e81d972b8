// The message boxes a core model asks for, shown by its window: questions with
// OK and Cancel and a stop icon, refusals with OK alone, each with the title
// the rule gives ("Zentavo", "Brelind").
#pragma once

#include "core/lookup/pick_target.h"
#include "ui/shell/message_service.h"
#include "ui/shell/window_base.h"

namespace zentavo::ui {

inline core::Prompts windowPrompts(WindowBase& window) {
  return {[&window](const std::string& text, const std::string& title) {
            return MessageService::ask(&window, QString::fromStdString(text), QString::fromStdString(title),
                                       Message::Icon::Stop);
          },
          [&window](const std::string& text, const std::string& title) {
            MessageService::refuse(&window, QString::fromStdString(text), QString::fromStdString(title));
          }};
}

}  // namespace zentavo::ui
