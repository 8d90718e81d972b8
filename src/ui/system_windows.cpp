#include "ui/system_windows.h"

#include "ui/contacts/channels_window.h"
#include "ui/contacts/customer_window.h"
#include "ui/contacts/group_picker_window.h"
#include "ui/contacts/postal_lookup_window.h"
#include "ui/diary/schedule_window.h"
#include "ui/projects/project_window.h"
#include "ui/shell/window_registry.h"
#include "ui/templates/template_prompts.h"
#include "ui/templates/template_window.h"

namespace zentavo::ui {

void registerSystemWindows(WindowRegistry& registry) {
  registerScheduleWindow(registry);
  registerTemplateWindows(registry, [](WindowRegistry& windows) -> std::pair<core::ProjectWindowLink*, WindowBase*> {
    auto* w = windows.windowAs<ProjectWindow>(ProjectWindow::kName);
    return {w ? &w->project() : nullptr, w};
  });
  registerCustomerWindow(registry);
  registerGroupPickerWindow(registry);
  registerPostalLookupWindow(registry);
  registerChannelsWindow(registry);
  registerProjectWindow(registry);
}

// The project window's side of the price pick until that window hands the
// lookup its own pick target: the target and the redraw after the pick are
// found here, above every window.
void openUnitPriceLookup(WindowBase& caller, const std::string& mode, int category, const std::string& search) {
  WindowRegistry& windows = caller.registry();
  auto project = [&windows] { return windows.windowAs<ProjectWindow>(ProjectWindow::kName); };
  openUnitPriceLookup(caller, mode, category, search,
                      {.cells = [project]() -> core::PickTarget* {
                         ProjectWindow* w = project();
                         return w ? &w->project() : nullptr;
                       },
                       .picked =
                           [project] {
                             if (ProjectWindow* w = project()) w->redrawAfterPick();
                           }});
}

}  // namespace zentavo::ui
