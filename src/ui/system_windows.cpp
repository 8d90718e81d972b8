#include "ui/system_windows.h"

#include "ui/diary/schedule_window.h"
#include "ui/shell/window_registry.h"
#include "ui/templates/template_window.h"

namespace zentavo::ui {

void registerSystemWindows(WindowRegistry& registry) {
  registerScheduleWindow(registry);
  registerTemplateWindows(registry);
}

}  // namespace zentavo::ui
