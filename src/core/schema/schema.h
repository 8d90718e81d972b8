// The table schema of the system as one table of data: for every table its
// directory below the program directory, its fields in order, its index tags
// with their key expressions, and the order windows normally use. The data
// set-up creates and reindexes tables from it, and every window that opens a
// table finds the table's place and tags here, so a layout is written once.
//
// Per-user tables of the program directory carry the user name in their file
// names; their layouts are listed under names of their own:
//   "e"         the run marker e<user>.dbf (the fields of `aconfig`, no tag)
//   "pdaddress" pd<user>.dbf of the address printouts
//   "pdproject" pd<user>.dbf and tpd<user>.dbf of the project printouts
//   "pddaily"   pd<user>.dbf and tpd<user>.dbf of the daily reports
//   "u"         u<user>.dbf, the print selection of the daily report window
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "store/dbf_types.h"
#include "store/table.h"

namespace zentavo::core {

// The data directories below the program directory, in the order the set-up
// and the backups treat them.
inline constexpr std::string_view kDataDirectories[] = {"basedata", "diary", "project"};

struct TableDef {
  std::string name;       // table name, lower case; the file is <name>.dbf
  std::string directory;  // "" for the program directory, else "basedata", "diary" or "project"
  std::vector<store::FieldDef> fields;
  std::vector<store::TagDef> tags;  // name and key expression; no filter, ascending
  std::string order;      // tag of the usual order; "" when the table has none
  bool perUser = false;   // a layout of per-user files (see above)

  // <programDir>/<directory>/<name>.dbf (not meaningful for per-user layouts).
  std::filesystem::path path(const std::filesystem::path& programDir) const;
  const store::TagDef* tag(std::string_view tagName) const;
  // Bytes of one record: the deletion mark and every field.
  int recordLength() const;
};

// Every table and per-user layout, in the order of the directories.
const std::vector<TableDef>& schemaTables();
// The table of that name (case-insensitive), or nullptr.
const TableDef* findTable(std::string_view name);
// The table of that name; throws NotFound.
const TableDef& schemaTable(std::string_view name);

// The layout an installer's import file carries: "aconfiga" has the layout of
// `aconfig`, "calendara", "diarya" and "memoriala" those of `calendar`,
// `diary` and `memorial`. nullptr for any other name.
const TableDef* importLayout(std::string_view importName);

}  // namespace zentavo::core
