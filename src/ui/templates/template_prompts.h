// The message boxes the template rules ask for, shown by a window: questions
// with OK and Cancel and a stop icon, refusals with OK alone, each with the
// title the rule gives ("Zentavo", "Brelind").
#pragma once

#include <QPoint>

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

// Opens the unit price lookup for a caller: its mode, category (1-based) and
// search text set anew, placed 400 pixels right of and 100 below the caller's
// top left corner.
void openUnitPriceLookup(WindowBase& caller, const std::string& mode, int category, const std::string& search = {});

}  // namespace zentavo::ui
