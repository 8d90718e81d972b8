/*
 * Passes one registry through the register functions of the system's windows, so that
 * WindowRegistry::show() can later make each window by its name.
 */
#include "ui/system_windows.h"

#include "ui/contacts/channels_window.h"
#include "ui/contacts/customer_window.h"
#include "ui/contacts/group_picker_window.h"
#include "ui/contacts/postal_lookup_window.h"
#include "ui/data/table_browser_window.h"
#include "ui/diary/anniversary_editor_window.h"
#include "ui/diary/past_data_window.h"
#include "ui/diary/schedule_window.h"
#include "ui/lookup/project_search_window.h"
#include "ui/printing/daily_report_window.h"
#include "ui/projects/project_window.h"
#include "ui/settings/environment_window.h"
#include "ui/shell/window_registry.h"
#include "ui/templates/registration_window.h"
#include "ui/templates/template_window.h"

namespace zentavo::ui {

void registerSystemWindows(WindowRegistry& registry) {
  registerScheduleWindow(registry);
  registerAnniversaryEditor(registry);
  registerPastDataWindow(registry);
  registerProjectSearchWindows(registry);
  // The template windows get a lookup rather than a project window. It asks the registry each time
  // it is called, so it can be handed over here although the project window is registered further
  // down and may open and close many times later.
  registerTemplateWindows(registry, [](WindowRegistry& windows) -> std::pair<core::ProjectWindowLink*, WindowBase*> {
    auto* w = windows.windowAs<ProjectWindow>(ProjectWindow::kName);
    // Link and window are null together when no open ProjectWindow holds the name.
    return {w ? &w->project() : nullptr, w};
  });
  registerCustomerWindow(registry);
  registerGroupPickerWindow(registry);
  registerPostalLookupWindow(registry);
  registerChannelsWindow(registry);
  registerProjectWindow(registry);
  registerDailyReportWindow(registry);
  registerTableBrowser(registry);
  registerEnvironmentWindow(registry);
  registerRegistrationWindow(registry);
}

}  // namespace zentavo::ui
