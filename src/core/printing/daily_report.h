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

#include <string>
#include <string_view>
#include <vector>

#include "core/printing/print_job.h"
#include "core/shell/session.h"
#include "store/workspace.h"

namespace zentavo::core {

inline constexpr int kDailyFirstPageRows = 42;
inline constexpr int kDailyFurtherPageRows = 46;

// The tables of the daily report window under aliases of its own.
struct DailyReportTables {
  DailyReportTables(store::Workspace& ws, const Session& session);
  static void close(store::Workspace& ws);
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

}  // namespace zentavo::core
