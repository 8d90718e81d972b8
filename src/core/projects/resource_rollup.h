// Finding and changing the rows one edit of a working project touches: the
// resource rows of one resource at the three levels (minor step, major step,
// project), the minor step, its major step and the project header. The rows
// are found through the tables' own tags (resource rows by `utility`, steps by
// their names, the header by `pname`), so an edit costs a few index seeks
// whatever the size of the project.
//
// The cursors are the rules' own (aliases beginning "pjk"), apart from the
// grids' cursors; they share the open tables with them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "store/cursor.h"

namespace zentavo::core {

enum class RollupLevel { Minor, Major, Project };  // wpjt22, wpjt21, wpjt2

// The keys of one resource of one minor step.
struct ResourceKey {
  std::string pname, process1, process2, utility;
};

// The numbers of a resource row.
struct ResourceNumbers {
  double bqtty = 0, buprice = 0, bprice = 0, qtty = 0, price = 0;
  bool empty() const { return bqtty == 0 && buprice == 0 && bprice == 0 && qtty == 0 && price == 0; }
};

class KeyedTables {
 public:
  KeyedTables(store::Workspace& ws, const std::filesystem::path& programDir);

  store::Cursor& header() { return m_header; }
  store::Cursor& majors() { return m_majors; }
  store::Cursor& minors() { return m_minors; }
  store::Cursor& resources(RollupLevel level);
  store::Cursor& work() { return m_work; }
  store::Cursor& memos() { return m_memos; }
  store::Cursor& standards() { return m_stpu; }

  // The resource row of the key at a level (the minor step's name is ignored
  // above the minor level, the major step's at the project level), positioned
  // on; 0 when there is none.
  store::RecNo findResource(RollupLevel level, const ResourceKey& key);
  // The same, appending the row with its keys and all numbers 0 when missing.
  store::RecNo resourceOrAppend(RollupLevel level, const ResourceKey& key);
  // Whether another live row below the level names the resource (the minor
  // rows of the major step for Major, the major rows for Project), other than `except`.
  bool lowerRowsExist(RollupLevel level, const ResourceKey& key, store::RecNo except = 0);

  // The step rows and the header, positioned on; 0 when missing.
  store::RecNo findMinor(std::string_view pname, std::string_view process1, std::string_view process2);
  store::RecNo findMajor(std::string_view pname, std::string_view process1);
  store::RecNo findHeader(std::string_view pname);

  // Adds to a number field of the row `recno` of a cursor as the field stands
  // under the record's lock, rounding to the field.
  static void add(store::Cursor& c, store::RecNo recno, std::string_view field, double delta);

  // The standard row of kind "utility" for the resource, appended when missing.
  store::RecNo standardOrAppend(std::string_view utility);

 private:
  store::RecNo seekRow(store::Cursor& c, std::string_view keyField, std::string_view keyValue,
                       const std::function<bool(store::Cursor&)>& admit);

  store::Cursor& m_header;
  store::Cursor& m_majors;
  store::Cursor& m_minors;
  store::Cursor& m_total;
  store::Cursor& m_perMajor;
  store::Cursor& m_perMinor;
  store::Cursor& m_work;
  store::Cursor& m_memos;
  store::Cursor& m_stpu;
};

ResourceNumbers readNumbers(store::Cursor& row);

}  // namespace zentavo::core
