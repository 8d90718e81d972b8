// The rows of one working project held in memory: its header, major and minor
// steps, the resource rows of the three levels, and (when asked for) its daily
// work records and memos. Making the plan and recalculation work on these and
// then write back only the rows whose values changed, so that a project of
// thousands of rows costs one scan of each table and a write per changed row.
//
// Rows of a project are found by the project name: through each table's tag
// `pjt`, whose keys begin with it, or by a scan where a table lacks that tag
// (files made before it). Names are kept trimmed, dates as normalDate() gives
// them. A row with recno 0 is appended by save().
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <utility>
#include <map>
#include <unordered_map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/projects/project_periods.h"
#include "store/cursor.h"

namespace zentavo::core {

inline constexpr int kProjectNameBytes = 19;

// A value rounded half away from zero at `decimals` places by the exact
// decimal rule of the number fields (the shortest decimal text of the value
// decides, so 1.005 gives 1.01), worked on the number itself: the text is
// made only when the value lies too near a half for the number to tell.
double roundDecimal(double value, int decimals);

// Amounts are stored with 2 decimals and quantities with 3.
double amount2(double value);
double quantity3(double value);

struct ProjectHeader {
  store::RecNo recno = 0;
  std::string pname;
  std::string type, item1, item2, item3;
  std::string ymd;  // the base date
  double capacity = 0;
  Period plan, actual;
  double bprice = 0, price = 0;
  bool operator==(const ProjectHeader&) const = default;
};

struct StepRow {
  store::RecNo recno = 0;
  std::string order1, process1;  // order numbers as stored: two characters
  std::string order2, process2;  // minor steps only
  std::string bymd;
  Period plan, actual;
  double bprice = 0, price = 0;
  bool operator==(const StepRow&) const = default;
};

struct ResourceRow {
  store::RecNo recno = 0;
  std::string process1, process2, utility;
  double bqtty = 0, buprice = 0, bprice = 0, qtty = 0, price = 0;
  bool operator==(const ResourceRow&) const = default;
};

struct WorkRecord {
  store::RecNo recno = 0;
  std::string ymd, process1, process2, utility;
  double qtty = 0, uprice = 0, price = 0;
};

struct MemoRecord {
  store::RecNo recno = 0;
  std::string ymd, process1, process2;
};

// The tables of the project subsystem, opened under the rules' own aliases in
// physical order (the grids' cursors keep their orders and filters).
struct ProjectTables {
  ProjectTables(store::Workspace& ws, const std::filesystem::path& programDir);
  store::Cursor& header;     // wpjt
  store::Cursor& majors;     // wpjt11
  store::Cursor& minors;     // wpjt12
  store::Cursor& total;      // wpjt2
  store::Cursor& perMajor;   // wpjt21
  store::Cursor& perMinor;   // wpjt22
  store::Cursor& work;       // wdpjt
  store::Cursor& memos;      // mpjt
};

// The project name as its rows store it: 19 bytes of code page 949, blank padded.
std::string projectKey(const store::Cursor& anyProjectTable, std::string_view pname);

// The tag of a project table whose keys begin with the project's name.
inline constexpr std::string_view kProjectTag = "pjt";
// The daily work records' second: one project's records by date.
inline constexpr std::string_view kProjectDateTag = "pjtd";

// The key prefix of text fields as the project tags hold them: each value in
// the table's code page, cut or blank padded to its field's width.
std::string fieldsKey(const store::Cursor& table, std::initializer_list<std::pair<const char*, std::string_view>> fields);

// Limits a grid's cursor to the run of `tag` under `key` (no filter); false,
// with the cursor unchanged, where the table has no such tag.
bool scopeByTag(store::Cursor& grid, std::string_view tag, const std::string& key);
// Shows no row: the tag's run of a key no project has (no byte of code page
// 949 text is 0xFF), so that the grid finds none at once; without the tag, a
// filter no row meets.
void scopeToNothing(store::Cursor& grid);

// How far a grid of a project's rows reaches: the whole project, one major
// step, or one minor step.
enum class StepReach { Project, Major, Minor };
// Lists a grid (daily work or memos) of one project's rows reaching that far,
// through the project tags where the table has them (a minor step's run, or
// the project's by date with a major step filtered within it), else by a
// filter in `fallbackOrder`; no project shows no row.
void scopeToStep(store::Cursor& grid, const std::string& pname, const std::string& major, const std::string& minor,
                 StepReach reach, std::string_view fallbackOrder);

// Visits the live rows of a table whose `pname` is the project's, in physical
// order: those the tag `pjt` holds under the project's key, or every row
// scanned where the table has no such tag.
void forEachProjectRow(store::Cursor& table, const std::string& key,
                       const std::function<void(store::DbfTable&, store::RecordView)>& visit);

// One step or resource row as the rules keep it.
StepRow readStepRow(store::DbfTable& t, store::RecordView row, bool minor);
ResourceRow readResourceRow(store::DbfTable& t, store::RecordView row);

class ProjectRows {
 public:
  enum class Scope { Plan, Everything };  // Everything adds daily work records and memos

  // Reads the project whose header is record `headerRecno` of `wpjt`.
  static ProjectRows load(ProjectTables& tables, store::RecNo headerRecno, Scope scope);

  // Writes the header and every step and resource row that changed since
  // load(), and appends the new ones (records and memos are never written).
  // Rows taken out of the vectors are not written; marking them deleted in
  // their tables is the caller's business.
  void save(ProjectTables& tables);

  ProjectHeader header;
  std::vector<StepRow> majors;  // in physical order
  std::vector<StepRow> minors;
  std::vector<ResourceRow> total, perMajor, perMinor;
  std::vector<WorkRecord> work;
  std::vector<MemoRecord> memos;

  // Finders over the rows in memory (the first match in physical order).
  StepRow* major(std::string_view process1);
  StepRow* minor(std::string_view process1, std::string_view process2);
  ResourceRow* resource(std::vector<ResourceRow>& rows, std::string_view process1, std::string_view process2,
                        std::string_view utility);
  // The same, appending a row with those keys when there is none.
  StepRow& majorOrAppend(std::string_view process1);
  StepRow& minorOrAppend(std::string_view process1, std::string_view process2);
  ResourceRow& resourceOrAppend(std::vector<ResourceRow>& rows, std::string_view process1,
                                std::string_view process2, std::string_view utility);

  // Renumbers the major steps 1, 2, 3, ... in order of `order1` (equal numbers
  // in the order of their rows), then each major step's minor steps the same
  // way, each minor step taking its major step's number.
  void renumber();

  // Builds the finders again after rows were taken out of the vectors.
  void reindex() { indexRows(); }

  // Major steps in order of `order1`, equal numbers in row order (indexes into majors).
  std::vector<std::size_t> majorOrder() const;

 private:
  struct Originals {
    ProjectHeader header;
    std::vector<StepRow> majors, minors;
    std::vector<ResourceRow> total, perMajor, perMinor;
  };
  Originals m_loaded;
  // Lookup maps by key (indexes into the vectors), built at load and kept up by appends.
  // Keyed by the names joined with a separator no name holds; hashed, and
  // looked up without a copy of the names (a reused key buffer).
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view k) const { return std::hash<std::string_view>{}(k); }
  };
  using Index = std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>>;
  Index m_majorIndex, m_minorIndex;
  Index m_resourceIndex[3];  // total, perMajor, perMinor
  std::string m_key;
  Index& resourceIndex(const std::vector<ResourceRow>& rows);
  std::string_view joined(std::initializer_list<std::string_view> names);
  void indexRows();
};

}  // namespace zentavo::core
