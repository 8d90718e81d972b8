// Daily work records, their roll-up into the resource rows and step amounts
// (`newwpjt21`), project memos, and the standard names' learning of unit
// quantities and prices. Records and memos are named by record number in their
// tables; every function works through the rules' own cursors: the keyed ones
// (found by their tags) for the rows one edit touches, the project's for the
// periods.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/lookup/pick_target.h"
#include "core/projects/project_rows.h"
#include "core/projects/project_steps.h"
#include "core/projects/resource_rollup.h"

namespace zentavo::core {

struct WorkTables {
  WorkTables(store::Workspace& ws, const std::filesystem::path& programDir) : keyed(ws, programDir), rows(ws, programDir) {}
  KeyedTables keyed;
  ProjectTables rows;
};

// What a cell of a daily work record remembers when it gets the focus.
struct RecordValues {
  std::string date;
  std::string resource;
  double quantity = 0, unitPrice = 0, amount = 0;
};
RecordValues recordValues(store::Cursor& record);

// Appends a daily work record of the minor step dated `date` (with `resource`,
// quantities zero) and widens the actual periods by its date. Its record number.
store::RecNo addWorkRecord(WorkTables& tables, const StepKey& minor, std::string_view date,
                           std::string_view resource = {});

// `newwpjt21`: rolls one record up into the minor-step, major-step and project
// resource rows of its resource (appended when missing). Mode 1: the resource
// changed (r0's rows lose q0 and a0, the new resource's rows gain the record's
// quantity and amount); mode 2: the quantity changed; mode 3: the amount changed
// (the steps and the project follow as well).
void newwpjt21(WorkTables& tables, store::RecNo record, int mode, const RecordValues& old);

enum class WorkCell { Date, Resource, Quantity, UnitPrice, Amount };

// The follow-up of a typed cell of a record, with what the cell remembered at
// got-focus and the project's capacity; the standard name list learns unit
// quantities and prices. For the date: a text that is not a date is put back
// (false), a real date recomputes the actual periods (true: the work date
// follows). For the other cells, true when anything was rolled up.
bool workCellTyped(WorkTables& tables, store::RecNo record, WorkCell cell, const RecordValues& old, double capacity);

// Asks, then deletes a record: its resource rows lose its quantity and amount
// (a row left with nothing at all goes), the steps and the project lose its
// amount, and the actual periods are computed again. False when cancelled.
bool deleteWorkRecord(WorkTables& tables, store::RecNo record, const Prompts& prompts);

// --- memos

// Appends a memo of the minor step dated `date` and widens the actual periods.
store::RecNo addMemo(ProjectTables& tables, const StepKey& minor, std::string_view date);
// A typed date: not a date puts the old one back (false); a date recomputes the actual periods.
bool memoDateTyped(ProjectTables& tables, store::RecNo memo, std::string_view oldDate);
// Asks, then deletes the memo and computes the actual periods again.
bool deleteMemo(ProjectTables& tables, store::RecNo memo, const Prompts& prompts);

}  // namespace zentavo::core
