// The document of the table browser: TableBrowser's operations told to every
// view of it.
#pragma once

#include "core/data/table_browser.h"
#include "core/forms/model_document.h"

namespace zentavo::core {

using BrowseDocument = ModelDocument<TableBrowser, BrowseChange>;

}  // namespace zentavo::core
