// The document of the memo search and the daily work search: ProjectSearch's
// operations told to every view of it.
#pragma once

#include <string>

#include "core/forms/model_document.h"
#include "core/lookup/project_search.h"

namespace zentavo::core {

using SearchDocument = ModelDocument<ProjectSearch, ProjectSearchChange>;

// What "<<" copied, for the status line: the memo's note or the work's resource.
inline std::string copiedName(ProjectSearch& search) {
  return search.results().trimmed(search.kind() == SearchKind::Memos ? "note" : "utility");
}

}  // namespace zentavo::core
