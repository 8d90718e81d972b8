// The windows of the system that exist so far, registered under the names of
// their public variables; the program and the GUI tests call this once.
#pragma once

namespace zentavo::ui {

class WindowRegistry;

void registerSystemWindows(WindowRegistry& registry);

}  // namespace zentavo::ui
