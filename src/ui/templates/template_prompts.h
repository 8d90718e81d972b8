// What the project window's files took from here before the unit price lookup
// and the prompts had headers of their own: kept so that they build until the
// project window hands the lookup its own pick target.
#pragma once

#include <string>

#include "ui/lookup/unit_price_window.h"
#include "ui/widgets/window_prompts.h"

namespace zentavo::ui {

// The project window's lookup: its pick target is found by the shell
// (system_windows.cpp), as the project window does not hand one yet.
void openUnitPriceLookup(WindowBase& caller, const std::string& mode, int category, const std::string& search = {});

}  // namespace zentavo::ui
