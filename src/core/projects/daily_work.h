// Daily work records of a working project and their roll-ups. A record says
// that on a day a minor step used a quantity of a resource at a unit price for
// an amount; every change to one is carried at once into the actual quantity
// and amount of its resource at the three levels (minor step, major step,
// project) and into the actual amounts of the minor step, its major step and
// the project (`newwpjt21`). Records also teach the standard name list the
// resource's quantity per unit of capacity and its unit price.
//
// The handling of each cell runs after typing, given the record's values as
// they were when the cell got the focus (WorkBefore). Each handling, adding
// and deleting a record holds the project's header lock (project_lock.h) and
// writes as one change set: the record's new values and every roll-up land
// together or not at all. A record whose step another user renamed or deleted
// meanwhile is refused (StepGone) with its typed values taken back.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/lookup/pick_target.h"
#include "core/projects/project_lock.h"
#include "core/projects/project_rows.h"
#include "core/projects/project_steps.h"
#include "core/projects/resource_rollup.h"

namespace zentavo::core {

// A record's values when a cell got the focus.
struct WorkBefore {
  std::string ymd, utility;
  double qtty = 0, uprice = 0, price = 0;
};
WorkBefore readWorkBefore(store::Cursor& record);

// The three roll-ups: the resource changed (1), the quantity (2), the amount (3).
enum class RollupMode { Resource = 1, Quantity = 2, Amount = 3 };

class DailyWork {
 public:
  DailyWork(store::Workspace& ws, const std::filesystem::path& programDir);

  KeyedTables& keyed() { return m_keyed; }
  store::Cursor& records() { return m_keyed.work(); }

  // A new record of the minor step on the date, with the resource (blank when
  // none) and zeros; the actual periods are widened by its date. Nothing is
  // rolled up: the record holds no quantity or amount yet.
  store::RecNo add(const StepKey& minor, std::string_view date, std::string_view utility = {});

  // The cells' handling of record `recno`. dateTyped() gives the new date, or
  // nullopt when the text was no date and the old one was put back.
  std::optional<std::string> dateTyped(store::RecNo recno, const WorkBefore& before);
  void resourceTyped(store::RecNo recno, const WorkBefore& before);
  void quantityTyped(store::RecNo recno, const WorkBefore& before);
  void unitPriceTyped(store::RecNo recno, const WorkBefore& before);
  void amountTyped(store::RecNo recno, const WorkBefore& before);

  // A value typed into a cell of record `recno` (field "ymd", "utility",
  // "qtty", "uprice" or "price"; the text in the dump form) with the cell's
  // handling above, written as one change set with its roll-ups: for callers
  // that hand over what was typed rather than writing the cell first (a cell
  // written before its handling runs is outside the set until then).
  void typeInto(store::RecNo recno, std::string_view field, std::string_view text);

  // `newwpjt21`: carries one change of the record into the rows above it.
  void newwpjt21(store::RecNo recno, RollupMode mode, const WorkBefore& before);

  // "삭제": asks with the record's date, steps and resource; takes the record
  // out of its resource rows (deleting those it alone held) and of the step
  // amounts, deletes it and makes the actual periods again.
  DeleteOutcome remove(store::RecNo recno, const Prompts& prompts);

  // The capacity of the record's project (0 without header).
  double capacity(store::RecNo recno);

 private:
  ResourceKey keyOf(store::RecNo recno);
  // The project lock and change set of an entry into record `recno` of step
  // `key` (read again from the record under the lock): refuses (StepGone)
  // when the step is no longer there. With `before`,
  // the record's typed values are put back first and written again inside the
  // set, so that an undone set takes them back with the roll-ups.
  ProjectWrite enter(ResourceKey& key, std::string operation, store::RecNo recno = 0,
                     const WorkBefore* before = nullptr);
  void addToSteps(const ResourceKey& key, double amount);
  void addToResources(const ResourceKey& key, double qtty, double price, bool append);

  std::filesystem::path m_dir;
  KeyedTables m_keyed;
  ProjectTables m_steps;
};

}  // namespace zentavo::core
