// The project print "wpjtdes": a working project's plan against its actual
// status, optionally with the resources of every level, as rows of the layout
// "pdproject", paged 38 rows on the first page and 46 on each further one.
//
// Rows, in order: with resources the project's own resource rows (a "3" plan
// row and its "c" actual row each), the title row "t", then per major step in
// order an empty row, its "1" plan and "a" actual rows, its resources, and per
// minor step its "2" and "b" rows and resources; notes add "e", a "t" row
// "   비고" and one "m" row per line. The rows are read from the tables through
// scans of their own, so the window's cursors keep their rows and filters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/printing/print_job.h"
#include "core/projects/project_rows.h"

namespace zentavo::core {

inline constexpr int kProjectFirstPageRows = 38;
inline constexpr int kProjectFurtherPageRows = 46;

// The content choice beside the print buttons.
enum class ProjectPrintout { Status = 1, WithResources = 2 };

// The title row's text: the columns the companion lines up by byte counts.
std::string projectPrintHeading();

// The rows of a project (`dodbf1`); notes are the header's `memo`.
std::vector<PrintRow> projectPrintRows(ProjectTables& tables, store::RecNo headerRecno, ProjectPrintout choice);

// A whole amount right-aligned in 10 characters, wider when it needs more.
std::string wholeAmount(double value);

// The "Line1=" fields (`doform`), without "Line1=".
std::string projectPrintLine1(ProjectTables& tables, store::RecNo headerRecno);

// The whole paged job (`dodbf11`) in mode "preview" or "prompt".
PrintJob projectPrintJob(store::Workspace& ws, const Session& session, store::RecNo headerRecno,
                         ProjectPrintout choice, std::string_view mode);

// The content choice kept in the user's "x" record (first character of `itemdct`).
ProjectPrintout savedProjectPrintout(store::Workspace& ws, const Session& session);
void saveProjectPrintout(store::Workspace& ws, const Session& session, ProjectPrintout choice);

}  // namespace zentavo::core
