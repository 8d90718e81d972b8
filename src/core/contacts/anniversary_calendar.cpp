/*
 * Expands anniversaries into calendar events by running the year diary into a temporary table and
 * reading its rows back in index order. anniversaryEvents builds that table from the schema, opens
 * it in one workspace beside the source tables, fills it year by year and turns each row into an
 * event. anniversaryUid derives the identifier from the row's code, name and date alone, so
 * repeated exports agree.
 */
#include "core/contacts/anniversary_calendar.h"

#include <unistd.h>

#include <random>

#include "core/contacts/contact_tables.h"
#include "core/schema/schema.h"
#include "core/diary/mdiary.h"
#include "store/codepage.h"
#include "store/cursor.h"
#include "store/table.h"

namespace zentavo::core {

namespace {

namespace fs = std::filesystem;

// A folder of its own for the scratch year diary, removed with it.
class ScratchDir {
 public:
  ScratchDir() {
    std::random_device rd;
    m_path = fs::temp_directory_path() /
             ("zentavo-ics-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(m_path);
  }
  ~ScratchDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(m_path, ec);
  }
  const fs::path& path() const { return m_path; }

 private:
  fs::path m_path;
};

std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The unsigned type matters: a byte from 0x80 up held in a signed char would give a negative
  // index into digits.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace

std::string anniversaryUid(const std::string& ctcode4, const std::string& item, const std::string& date) {
  // The identity in the stored bytes, so that it is the same whatever the text
  // around it: code and name padded to their fields.
  const store::Codec& codec = store::Codec::cp949();
  std::string code = codec.encode(ctcode4), name = codec.encode(item);
  // resize cuts as well as pads, so the two parts are always 14 and 20 hex digits; a name over 10
  // bytes counts by its first 10 only.
  code.resize(7, ' ');
  name.resize(10, ' ');
  // Expects yyyy.mm.dd: 2024.03.05 becomes 20240305.
  std::string day = date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2);
  return hex(code) + "-" + hex(name) + "-" + day + "@zentavo";
}

std::vector<AnniversaryEvent> anniversaryEvents(const fs::path& programDir, int fromYear, int toYear) {
  // Declared before the workspace, so the tables are closed by the time the folder is removed.
  ScratchDir scratch;
  const TableDef& layout = schemaTable("mdiary");
  fs::path diary = scratch.path() / "mdiary.dbf";
  store::DbfTable::create(diary, layout.fields)->close();
  {
    // The inner scope releases this exclusive handle before the workspace opens the same file
    // exclusively.
    auto t = store::Table::open(diary, store::OpenMode::Exclusive);
    for (const store::TagDef& tag : layout.tags) t->createTag(tag);
  }
  std::vector<AnniversaryEvent> events;
  {
    store::Workspace ws;
    ws.use(schemaTable("memorial").path(programDir), "memorial", store::OpenMode::ReadOnly);
    ws.use(schemaTable("calendar").path(programDir), "calendar", store::OpenMode::ReadOnly);
    ws.use(schemaTable("customer").path(programDir), "customer", store::OpenMode::ReadOnly);
    store::Cursor& rows = ws.use(diary, "mdiary", store::OpenMode::Exclusive);
    for (int year = fromYear; year <= toYear; ++year) mdiary(ws, std::to_string(year));
    rows.setOrder("mdiary");
    for (rows.goTop(); !rows.eof(); rows.skip()) {
      AnniversaryEvent e;
      std::string code = rows.text("ctcode4"), item = rows.text("item");
      e.date = rows.text("ymd");
      e.uid = anniversaryUid(code, item, e.date);
      e.summary = trimBlanks(item);
      if (std::string who = trimBlanks(rows.text("ctname1")); !who.empty()) e.summary += " - " + who;
      e.description = trimBlanks(rows.text("note"));
      events.push_back(std::move(e));
    }
  }
  return events;
}

}  // namespace zentavo::core
