// The daily report "dayrep1" (one day's weather, work records with resources
// and amounts, memos and note) and the work list "dayrep2" (one project's work
// records and memos day by day over a period), as rows of the layout
// "pddaily", paged 42 rows on the first page and 46 on each further one.
//
// The rows are found by key seeks on the tags of `wdpjt` (ymd + project +
// steps + resource) and `mpjt` (ymd + project + steps), and the steps are
// tested on the tags `pname`, `process1` and `process2`, all through the
// aliases of DailyReportTables, so the grids of any window keep their filters.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/forms/changes.h"
#include "core/printing/print_job.h"
#include "store/date_text.h"
#include "core/shell/session.h"
#include "store/workspace.h"

namespace zentavo::core {

inline constexpr int kDailyFirstPageRows = 42;
inline constexpr int kDailyFurtherPageRows = 46;

// The tables of the daily report window under aliases of its own: the window's
// grids and note use prefix "dr" ("drwpjt", "drwdpjt", "drmpjt", "drdiary",
// ...), the job "drj", so that the job's seeks never move a grid's row.
struct DailyReportTables {
  DailyReportTables(store::Workspace& ws, const Session& session, const std::string& prefix = "drj");
  static void close(store::Workspace& ws, const std::string& prefix);
  store::Cursor& projects;  // wpjt, order pname
  store::Cursor& majors;    // wpjt11, order process1
  store::Cursor& minors;    // wpjt12, order process2
  store::Cursor& work;      // wdpjt, order wdpjt
  store::Cursor& memos;     // mpjt, order mpjt
  store::Cursor& calendar;  // calendar, order solar
  store::Cursor& diary;     // diary, order diary
};

struct DailyReportOptions {
  int kind = 1;  // 1 daily report, 2 work list
  bool resources = true;
  bool workContent = true;
  bool note = true;
  bool weather = false;
  friend bool operator==(const DailyReportOptions&, const DailyReportOptions&) = default;
};

// The heading rows the companion lines up by byte counts.
std::string dailyReportHeading();
std::string workListHeading();

// Number forms: 5.1 (5 characters, one decimal), 3 and 4 (whole), right-aligned,
// all blanks for 0.
std::string form51(double value);
std::string form3(double value);
std::string form4(double value);

// A date box's text: the date, "." and the short weekday name.
std::string dateBoxText(store::Workspace& ws, const Session& session, std::string_view ymd);
// start + "~" + end, the end without what it shares with the start (year and
// month: its first 8 characters; only the year: its first 5).
std::string periodText(std::string_view startBox, std::string_view endBox);

// The project heading: trimmed name + "(" + type + "/" + each non-blank item + ")".
std::string projectHeading(std::string_view pname, std::string_view type, std::string_view item1,
                           std::string_view item2, std::string_view item3);

// The rows of day `ymd`.
std::vector<PrintRow> dailyReportRows(DailyReportTables& t, std::string_view ymd, const DailyReportOptions& options);
// The rows of project `pname` from start to end inclusive.
std::vector<PrintRow> workListRows(DailyReportTables& t, std::string_view pname, std::string_view start,
                                   std::string_view end, const DailyReportOptions& options);

// "Line1=" fields, without "Line1=".
std::string dailyReportLine1(DailyReportTables& t, std::string_view company, std::string_view startBox);
std::string workListLine1(DailyReportTables& t, const Session& session, std::string_view company,
                          std::string_view pname, std::string_view startBox, std::string_view endBox);

// The whole paged job in mode "preview" or "prompt". Boxes are the date box
// texts (only their first 10 characters are the date).
PrintJob dailyReportJob(store::Workspace& ws, const Session& session, const DailyReportOptions& options,
                        std::string_view startBox, std::string_view endBox, std::string_view pname,
                        std::string_view mode);

enum class DailyReportChange {
  Kind,     // the report kind: which controls show
  Dates,    // the start and end boxes
  Grids,    // the rows of the resource and memo grids
  Note,     // the note text of the start day
  Options,  // the four boxes
};
using DailyReportChanges = Changes<DailyReportChange>;

// The rules of the daily report window `dayreports`: its saved options
// "opdrymd", the dates, the project list, the grids narrowed to what the
// report prints, and day D's weather diary note edited through its own cursor.
class DailyReportView {
 public:
  DailyReportView(store::Workspace& ws, Session& session);

  // Opens the tables, reads "opdrymd" and starts at `day`.
  DailyReportChanges open(std::string_view day);
  // Writes "opdrymd" and closes the tables.
  void close();

  const DailyReportOptions& options() const { return m_options; }
  DailyReportChanges setOptions(const DailyReportOptions& options);
  // Kind 1 (or showing the window again): the start day from the working
  // project window's calendar, when it is open; else the box keeps its date.
  DailyReportChanges setStart(std::string_view ymd);
  DailyReportChanges setEnd(std::string_view ymd);
  DailyReportChanges stepStart(int days) { return setStart(store::addDays(m_start, days)); }
  DailyReportChanges stepEnd(int days) { return setEnd(store::addDays(m_end, days)); }
  // The project list's current row chosen: its dates, and the grids show it.
  DailyReportChanges chooseProject();

  const std::string& start() const { return m_start; }
  const std::string& end() const { return m_end; }
  std::string startBox() const;
  std::string endBox() const;
  std::string projectName() const;

  // D's weather diary note; writing it appends D's row when there is none.
  std::string note();
  DailyReportChanges writeNote(std::string_view text);

  store::Cursor& projects() { return m_tables->projects; }
  store::Cursor& work() { return m_tables->work; }
  store::Cursor& memos() { return m_tables->memos; }

  // The job in mode "preview" or "prompt".
  PrintJob job(std::string_view mode);

 private:
  void applyFilters();

  store::Workspace& m_ws;
  Session& m_session;
  std::unique_ptr<DailyReportTables> m_tables;
  DailyReportOptions m_options;
  std::string m_start, m_end;
};

}  // namespace zentavo::core
