// The unit price list (`stpu`), the document of the unit price lookup: the
// list of standard names with their unit quantity and unit price, which is also
// the catalogue of type, step and resource names that the template, steps and
// project windows fill by themselves. The caller hands the mode, category,
// search text and where a pick goes (PickHandoff); a pick writes into the
// caller's row as if typed and runs the caller's own handling (pick_target.h).
//
// The lookup works on the shared cursor `stpu` (tag `stpu`, the item name).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/forms/document.h"
#include "core/lookup/pick_target.h"
#include "core/shell/session.h"
#include "store/cursor.h"

namespace zentavo::core {

inline constexpr std::string_view kKindType = "type";
inline constexpr int kItemWidth = 10;  // `stpu.item`, the width of a level name
inline constexpr std::string_view kKindProcess = "process";
inline constexpr std::string_view kKindUtility = "utility";

// The catalogue entry of that kind and name (trailing blanks aside), or nullopt.
std::optional<store::RecNo> findCatalogueEntry(store::Workspace& ws, const std::filesystem::path& programDir,
                                               std::string_view kind, std::string_view item);
// Appends an entry of that kind and name on the shared `stpu` cursor when none
// exists; nothing for a blank name or one the table cannot hold.
void addCatalogueEntry(store::Workspace& ws, const std::filesystem::path& programDir, std::string_view kind,
                       std::string_view item);

// The kind of entries shown under a category position (1-based): "" for the
// first (all) and for positions beyond the fourth.
std::string_view categoryKind(int position);

// What an operation of the list changed.
enum class PriceChange {
  List,    // the entries shown (filter, position, rows)
  Search,  // the category and search text a caller set
};
using PriceChanges = Changes<PriceChange>;

class UnitPriceLookup : public Document<PriceChange> {
 public:
  UnitPriceLookup(store::Workspace& ws, Session& session, Prompts prompts);

  // Creation: opens `stpu` and reads the category captions from
  // "TypeProcessUtility" (writing the default when the key is missing or empty).
  void open();
  const std::vector<std::string>& categories() const { return m_categories; }

  // What the caller hands when it opens the lookup: mode, category (1-based),
  // search text and where the pick goes. Shows the list.
  PriceChanges prepare(std::string mode, int category, std::string search, PickHandoff handoff);
  const std::string& mode() const { return m_mode; }
  void setSearch(std::string text) { m_search = std::move(text); }
  const std::string& search() const { return m_search; }
  // A category position (1-based). Choosing one beyond the fourth keeps the
  // entries shown as they were. Re-shows the list.
  PriceChanges setCategory(int position);
  int category() const { return m_category; }

  // Shows the list: limited to the category's kind, positioned on the first
  // entry whose item is equal to or sorts after the trimmed search text (at the
  // end of the list when there is none).
  PriceChanges show();
  store::Cursor& entries() { return *m_stpu; }

  // "추가": an empty entry of the shown kind, which becomes current.
  PriceChanges add();
  // "삭제": asks, then deletes the current entry. None when nothing was deleted.
  PriceChanges remove();

  // "<<", Enter or a double click: the caller's write and follow-up for the
  // mode, through the handoff. False without a current entry or when the
  // caller's model is gone.
  bool pick();

 private:
  void showList();
  void pickIntoCell(PickTarget& target, const std::string& item, bool withQuantities);
  void pickIntoDailyWork(PickTarget& target, const std::string& item);

  store::Workspace& m_ws;
  Session& m_session;
  Prompts m_prompts;
  store::Cursor* m_stpu = nullptr;
  std::vector<std::string> m_categories;
  std::string m_mode;
  std::string m_search;
  int m_category = 1;
  std::string m_kindShown;  // the kind the list is limited to ("" for all)
  PickHandoff m_handoff;
};

}  // namespace zentavo::core
