// The print job: what a printing window hands to the companion print program
// `zentavop`, one page at a time. A page is the job text pd<user>.txt (one
// section "[PrintData]", code page 949, lines ending CR LF) and the row table
// pd<user>.dbf. The companion deletes pd<user>.dbf once it has read both
// files; the next page waits for that.
//
// A job is built whole before the first page goes: its rows are kept in the
// staging table tpd<user>.dbf for as long as the job runs, so a paged job of
// another window never overlaps it. For every page the runner waits until the
// previous pd<user>.dbf is gone, writes the text, then writes the table under
// a temporary name and renames it into place, so the companion never reads a
// half-written page, and starts the companion. The companion's process id is
// kept: a page still there after that process ended is discarded.
//
// No Qt here: starting and watching the companion is handed in as two
// functions, and the window layer drives poll() from its own timer.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/shell/session.h"
#include "store/workspace.h"

namespace zentavo::core {

// A value of a job text field: ";" becomes the full-width "；" and a line break
// a blank, so that a value never shifts the fields after it.
std::string jobField(std::string_view text);

// A text cut into lines of at most maxBytes bytes of code page 949: its own
// line ends kept, longer lines broken at the last blank that fits (the blank
// dropped), or hard where a line has none, never inside a character. Trailing
// blank lines are dropped. Throws store::Error (Encoding).
std::vector<std::string> noteLines(std::string_view text, std::size_t maxBytes = 128);

// "[k/P]".
std::string pageMark(int page, int pages);
// Pages for `rows` rows: `first` on page 1, `further` on each later page;
// one page when there are no rows.
int pageCount(int rows, int first, int further);

// One row of a page: values by field name; fields not named stay blank or 0.
struct PrintRow {
  std::map<std::string, std::string> text;
  std::map<std::string, double> number;
};

struct PrintPage {
  std::string text;  // the whole job text, UTF-8, lines ending "\r\n"
  std::vector<PrintRow> rows;
};

struct PrintJob {
  std::string layout;  // the schema layout of pd<user>.dbf: "pdaddress", "pdproject" or "pddaily"
  bool staged = false; // a paged job keeps its rows in tpd<user>.dbf while it runs
  std::vector<PrintPage> pages;
};

// The job text of a paged form: "[PrintData]", "Title=" + company (20
// characters) + ";" + form + ";" + mode + ";" + mark + ";", "Line1=" + line1.
std::string pagedJobText(std::string_view company, std::string_view form, std::string_view mode,
                         std::string_view mark, std::string_view line1);

// Cuts rows into pages (first, then further rows a page), each with the text
// that textFor(k, P) gives.
PrintJob pagedJob(std::string layout, std::vector<PrintRow> rows, int first, int further,
                  const std::function<std::string(int page, int pages)>& textFor);

// The user company's name: `ctname1` of the contact "0000000" as stored (20
// characters), blanks when there is none; read through an alias of its own.
std::string ownCompanyName(store::Workspace& ws, const Session& session);

// Writes a page: the text first, then the table under a temporary name renamed
// to pd<user>.dbf. Throws store::Error.
void writePage(const Session& session, const std::string& layout, const PrintPage& page);

// Deletes pd<user>.dbf, pd<user>.txt, tpd<user>.dbf and the temporary table.
void clearPrintFiles(const Session& session);

class PrintJobRunner {
 public:
  struct Companion {
    // Starts the companion in the program directory without waiting; its
    // process id, or nullopt when it could not be started.
    std::function<std::optional<long>()> start;
    // Whether that process still runs.
    std::function<bool(long)> alive;
  };
  enum class State { Idle, Waiting, Finished, Failed };

  PrintJobRunner(Session session, Companion companion);
  // The session whose files the next job writes (between jobs only).
  void setSession(const Session& session) {
    if (m_job) return;
    if (session.programDir != m_session.programDir || session.cuser != m_session.cuser) m_pid.reset();
    m_session = session;
  }

  bool running() const { return m_job.has_value(); }
  // Takes a job. False (and nothing changes) while another job runs. A staging
  // table left by a crash or an abandoned job is removed first (one copy of the
  // program runs per user, so no other job owns it). Throws store::Error.
  bool start(PrintJob job);
  // Hands over as many pages as the way is free for: Waiting while a page of
  // this or an earlier job is still there, Finished when the last page went,
  // Failed (message() says why; the job is over) when the companion could not
  // start or ended without taking its page, which is then deleted.
  State poll();
  // Esc: the job ends here; pages already handed over stay with the companion.
  void abandon();

  const std::string& message() const { return m_message; }
  int pagesHandedOver() const { return m_next; }
  int pageCount() const { return m_job ? static_cast<int>(m_job->pages.size()) : 0; }

 private:
  void finish();

  Session m_session;
  Companion m_companion;
  std::optional<PrintJob> m_job;
  int m_next = 0;
  std::optional<long> m_pid;  // the companion started for the page last handed over
  std::string m_message;
};

}  // namespace zentavo::core
