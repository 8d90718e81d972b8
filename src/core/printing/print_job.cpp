/*
 * Turns rows and free text into pages and hands them to the companion program one by one.
 * pagedJobText and pagedJob build the whole job in memory, while noteLines and jobField make free
 * text fit its rows and fields. PrintJobRunner then owns the job: start() stages its rows, and
 * poll() writes and launches a page whenever the previous page table is gone. The presence of that
 * table on disk is the signal between the two programs, so writePage puts it in place last.
 */
#include "core/printing/print_job.h"

#include <fstream>

#include "core/contacts/contact_tables.h"
#include "core/forms/messages.h"
#include "core/schema/schema.h"
#include "store/codepage.h"
#include "store/dbf_table.h"
#include "store/error.h"

namespace zentavo::core {

namespace fs = std::filesystem;

namespace {

// One name per user: cuser "07" gives "pd07.new". clearPrintFiles relies on the same name to
// remove what an interrupted writePage left.
fs::path temporaryTable(const Session& session) { return session.programDir / ("pd" + session.cuser + ".new"); }

void fillTable(store::DbfTable& t, const std::vector<PrintRow>& rows) {
  for (const PrintRow& row : rows) {
    store::Record r = t.blank();
    for (const auto& [name, value] : row.text) t.setText(r, t.requireField(name), value);
    for (const auto& [name, value] : row.number) t.setNumber(r, t.requireField(name), value);
    t.append(r);
  }
}

void writeTable(const fs::path& path, const std::string& layout, const std::vector<PrintRow>& rows) {
  auto t = store::DbfTable::create(path, schemaTable(layout).fields);
  fillTable(*t, rows);
  // Closed here because writePage renames the file as soon as this returns.
  t->close();
}

}  // namespace

std::string jobField(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == ';') {
      out += "；";
    } else if (ch == '\r' || ch == '\n') {
      // CR LF counts as one break, so "a\r\nb" becomes "a b" with a single blank.
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += ' ';
    } else {
      out += ch;
    }
  }
  return out;
}

// Works on the encoded bytes, since the limit counts those. In code page 949 the second byte of a
// character is never a blank, CR or LF, so the byte searches below cannot hit the middle of one.
// maxBytes must leave room for a two-byte character, or a hard break would not shorten the line.
std::vector<std::string> noteLines(std::string_view text, std::size_t maxBytes) {
  const store::Codec& codec = store::Codec::cp949();
  std::string bytes = codec.encode(text, "note");
  std::vector<std::string> lines;
  auto rtrim = [](std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  std::size_t start = 0;
  while (start <= bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    std::string line = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (line.size() > maxBytes) {
      std::size_t cut = codec.safeCut(line, maxBytes);
      // A blank right at the cut means the text before it fits exactly. With maxBytes 10, "hello
      // world again" has "d" at byte 10, so the search goes back to the blank at 5 and gives
      // "hello", then "world", then "again".
      std::size_t blank = line[cut] == ' ' ? cut : line.rfind(' ', cut == 0 ? 0 : cut - 1);
      // A blank at the start gives no progress: break hard instead.
      if (blank == std::string::npos || blank == 0) {
        lines.push_back(codec.decode(line.substr(0, cut)));
        line.erase(0, cut);
      } else {
        lines.push_back(codec.decode(rtrim(line.substr(0, blank))));
        line.erase(0, blank + 1);
      }
    }
    lines.push_back(codec.decode(rtrim(line)));
    if (end == std::string::npos) break;
    // After a final line break start equals bytes.size(); the loop runs once more and adds an
    // empty line, which the trimming below drops.
    start = end + ((bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string pageMark(int page, int pages) { return "[" + std::to_string(page) + "/" + std::to_string(pages) + "]"; }

// Rounds the remainder up: with 42 and 46, 88 rows give 1 + 91 / 46 = 2 pages and 89 rows give 1 +
// 92 / 46 = 3.
int pageCount(int rows, int first, int further) {
  if (rows <= first) return 1;
  return 1 + (rows - first + further - 1) / further;
}

// Only the company is passed through jobField. line1 goes in as it is because its semicolons
// separate fields, so its caller must already have cleaned each value.
std::string pagedJobText(std::string_view company, std::string_view form, std::string_view mode,
                         std::string_view mark, std::string_view line1) {
  std::string out = "[PrintData]\r\nTitle=";
  out += jobField(company);
  out += ";" + std::string(form) + ";" + std::string(mode) + ";" + std::string(mark) + ";\r\nLine1=";
  out += line1;
  out += "\r\n";
  return out;
}

PrintJob pagedJob(std::string layout, std::vector<PrintRow> rows, int first, int further,
                  const std::function<std::string(int, int)>& textFor) {
  PrintJob job;
  job.layout = std::move(layout);
  job.staged = true;
  const int total = static_cast<int>(rows.size());
  const int pages = pageCount(total, first, further);
  int at = 0;
  for (int k = 1; k <= pages; ++k) {
    // 100 rows at 42 and 46 are taken as 42, 46 and 12. With no rows the single page takes 0 and
    // still gets its text.
    int take = std::min(k == 1 ? first : further, total - at);
    PrintPage page;
    page.text = textFor(k, pages);
    page.rows.assign(std::make_move_iterator(rows.begin() + at), std::make_move_iterator(rows.begin() + at + take));
    at += take;
    job.pages.push_back(std::move(page));
  }
  return job;
}

std::string ownCompanyName(store::Workspace& ws, const Session& session) {
  store::Cursor& own = useContactTable(ws, session, "customer", "pcompany", "ctc4");
  own.setFilter("");
  own.seek(kOwnCompanyCode);
  std::string name = own.eof() ? std::string(20, ' ') : own.text("ctname1");
  ws.close("pcompany");
  return name;
}

void writePage(const Session& session, const std::string& layout, const PrintPage& page) {
  // Encoded before any file is opened, so text that cannot be encoded leaves the files on disk
  // untouched.
  std::string bytes = store::Codec::cp949().encode(page.text, "print job");
  const fs::path text = session.printJobText();
  {
    std::ofstream out(text, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Tested after close(), because buffered bytes may fail to reach the disk only then.
    if (!out) store::throwError(store::ErrorCode::Io, "cannot write " + text.string());
  }
  const fs::path temp = temporaryTable(session);
  writeTable(temp, layout, page.rows);
  std::error_code ec;
  fs::rename(temp, session.printJobTable(), ec);
  if (ec) store::throwError(store::ErrorCode::Io, "cannot rename " + temp.string() + ": " + ec.message());
}

void clearPrintFiles(const Session& session) {
  std::error_code ec;
  for (const fs::path& f : {session.printJobTable(), session.printJobText(), session.printWorkTable(),
                            temporaryTable(session)})
    fs::remove(f, ec);
}

PrintJobRunner::PrintJobRunner(Session session, Companion companion)
    : m_session(std::move(session)), m_companion(std::move(companion)) {}

// m_pid is kept from the previous job, whose last page may still be waiting; poll() needs it to
// tell whether that page will ever be taken.
bool PrintJobRunner::start(PrintJob job) {
  if (m_job) return false;
  m_message.clear();
  m_next = 0;
  if (job.staged) {
    // No job of this process runs, and one copy runs per user: a staging table
    // here was left by a crash or an abandoned job.
    std::error_code ec;
    fs::remove(m_session.printWorkTable(), ec);
    std::vector<PrintRow> all;
    for (const PrintPage& p : job.pages) all.insert(all.end(), p.rows.begin(), p.rows.end());
    writeTable(m_session.printWorkTable(), job.layout, all);
  }
  // Set only after staging succeeded: if writeTable throws, no job counts as running.
  m_job = std::move(job);
  return true;
}

PrintJobRunner::State PrintJobRunner::poll() {
  if (!m_job) return State::Idle;
  const fs::path table = m_session.printJobTable();
  while (m_next < static_cast<int>(m_job->pages.size())) {
    if (fs::exists(table)) {
      // Checked again after the process test: it may have taken the page and ended in between.
      if (m_pid && !m_companion.alive(*m_pid) && fs::exists(table)) {
        std::error_code ec;
        fs::remove(table, ec);
        fs::remove(m_session.printJobText(), ec);
        m_pid.reset();
        m_message = message::printing::kCompanionLeft;
        finish();
        return State::Failed;
      }
      // Also reached when m_pid is empty, as with a page left from before this runner existed: its
      // process is unknown, so the page is not discarded.
      return State::Waiting;
    }
    m_pid.reset();  // the page it was started for is taken
    writePage(m_session, m_job->layout, m_job->pages[static_cast<std::size_t>(m_next)]);
    std::optional<long> pid = m_companion.start();
    if (!pid) {
      std::error_code ec;
      fs::remove(table, ec);
      fs::remove(m_session.printJobText(), ec);
      m_pid.reset();
      m_message = message::printing::kCompanionNotStarted;
      finish();
      return State::Failed;
    }
    m_pid = pid;
    ++m_next;
  }
  // Finished means the last page was handed over, not that it was read; its table may still be
  // there.
  finish();
  return State::Finished;
}

void PrintJobRunner::abandon() { finish(); }

// Leaves m_next and m_pid alone, so pagesHandedOver() stays readable and the next job can still
// watch the last page.
void PrintJobRunner::finish() {
  if (m_job && m_job->staged) {
    std::error_code ec;
    fs::remove(m_session.printWorkTable(), ec);
  }
  m_job.reset();
}

}  // namespace zentavo::core
