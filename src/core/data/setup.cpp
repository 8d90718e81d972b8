/*
 * Brings the tables of a data folder in line with the schema: it creates missing ones, fills in
 * first rows, merges import files and rebuilds indexes. open() makes the folders, initialise()
 * readies configuration and language, work() does the rebuilding, and close() returns the
 * workspace to normal use. The steps share that workspace, and some leave tables open for a later
 * step. Rebuilding needs tables exclusively, so a table in use elsewhere surfaces as SetupRefused,
 * while other store errors pass through unchanged.
 */
#include "core/data/setup.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

#include "core/contacts/delivered_addresses.h"
#include "core/data/first_rows.h"
#include "core/diary/mdiary.h"
#include "core/forms/messages.h"
#include "core/schema/schema.h"
#include "core/shell/config_tables.h"
#include "store/change_set.h"
#include "store/error.h"

namespace zentavo::core {

namespace fs = std::filesystem;
using store::ErrorCode;
using store::OpenMode;

namespace {

// Opens a table exclusively; another instance holding it refuses the set-up.
template <typename Open>
decltype(auto) exclusively(const fs::path& path, Open open) {
  // decltype(auto) passes on exactly what `open` returns, which lets the same wrapper serve
  // lambdas that give a table pointer and lambdas that give a Cursor reference. The user list
  // stays empty here; work() fills it in when it rethrows.
  try {
    return open(path, OpenMode::Exclusive);
  } catch (const store::Error& e) {
    if (e.code() == ErrorCode::FileInUse) throw SetupRefused({path.string()}, {}, false);
    throw;
  }
}

std::unique_ptr<store::DbfTable> openDbfExclusive(const fs::path& path) {
  return exclusively(path, [](const fs::path& p, OpenMode m) { return store::DbfTable::open(p, m); });
}

std::shared_ptr<store::Table> openBareExclusive(const fs::path& path) {
  return exclusively(path, [](const fs::path& p, OpenMode m) { return store::Table::openWithoutIndex(p, m); });
}

// Only for a table file that has just been put in place: no other instance can
// have an index open whose table did not exist.
void removeIndexFile(const fs::path& table) {
  // An index left from an earlier table of that name would describe other rows. Errors go into
  // `ec` and are ignored.
  std::error_code ec;
  if (auto cdx = store::findSibling(table, ".cdx")) fs::remove(*cdx, ec);
}

std::string rtrim(std::string s) {
  // For a text of blanks only, find_last_not_of() gives npos, and npos + 1 wraps to 0, so the
  // whole text is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

std::string refusalText(const std::vector<std::string>& files, const std::vector<std::string>& users, bool untouched) {
  std::string text = message::fill(message::data::kFilesInUse, {joined(files)});
  text +=
      users.empty() ? std::string(message::data::kUsersUnknown) : message::fill(message::data::kUsers, {joined(users)});
  text += untouched ? message::data::kNothingChanged : message::data::kLaterFilesUnchanged;
  text += message::data::kRunAgainLater;
  return text;
}

// Makes the bare table without any tags and closes it again; its index comes with the next
// rebuild() or buildTags().
void createTable(const TableDef& def, const fs::path& path) { store::DbfTable::create(path, def.fields)->close(); }

// Copies a table file and its memo file to a new name (the memo file follows the
// table's name).
void copyTableFiles(const fs::path& from, const fs::path& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  // The memo is renamed along with the table, since otherwise the copied table would not find it.
  // An index is not copied; callers clear the old one and build anew.
  if (auto memo = store::findSibling(from, ".fpt")) {
    fs::path target = to;
    target.replace_extension(".fpt");
    fs::copy_file(*memo, target, fs::copy_options::overwrite_existing);
  }
}

// Failures are ignored, so a file that is already absent does no harm.
void removeTableFiles(const fs::path& table) {
  std::error_code ec;
  fs::remove(table, ec);
  for (const char* ext : {".fpt", ".cdx"})
    if (auto f = store::findSibling(table, ext)) fs::remove(*f, ec);
}

// The tags of a table in the order the schema lists them.
void buildTags(store::Table& table, const TableDef& def) {
  for (const store::TagDef& tag : def.tags) table.createTag(tag);
}

// Rebuilds a table that the caller holds exclusively: its old index goes only
// once no other instance can open the table, and the new one is built before
// the table is let go.
void rebuildHeld(store::Table& t, const TableDef& def, bool pack) {
  t.deleteIndex();
  // Packing has to fall between the two index steps: it renumbers the records, so tags built
  // earlier would point at the wrong rows.
  if (pack) t.dbf().pack();
  buildTags(t, def);
}

// Appends a copy of a row of another table with the same field names.
void appendCopy(store::DbfTable& to, const store::DbfTable& from, store::RecordView row) {
  store::Record r = to.blank();
  // Walks the target's fields, so a field the source lacks keeps its blank value and one that only
  // the source has is ignored.
  for (int f = 0; f < to.fieldCount(); ++f) {
    const store::Field& field = to.field(f);
    if (field.type == store::FieldType::NullFlags) continue;
    int src = from.fieldIndex(field.name);
    if (src < 0) continue;
    const store::Field& other = from.field(src);
    if (store::isMemoType(field.type)) {
      // A memo field in the record is only a reference into its own table's memo file, so the
      // content is copied instead of the raw bytes.
      if (store::isMemoType(other.type)) to.setMemo(r, f, from.memo(row, src));
    } else if (other.type == field.type && other.length == field.length && other.decimals == field.decimals) {
      std::string_view raw = from.raw(row, src);
      // Raw bytes may be taken over when type, length and decimals agree. Character data also
      // needs the same code page mark, otherwise it goes through text() and setText(). The other
      // types do not depend on the code page.
      if (from.codePageMark() == to.codePageMark() || field.type != store::FieldType::Character)
        r.bytes.replace(field.offset, static_cast<std::size_t>(field.length), raw);
      else
        to.setText(r, f, from.text(row, src));
    } else {
      to.setValueText(r, f, from.valueText(row, src));
    }
  }
  to.append(r);
}

}  // namespace

// The base class is initialised before the members, so the message is built from both lists before
// they are moved.
SetupRefused::SetupRefused(std::vector<std::string> files, std::vector<std::string> users, bool untouched)
    : std::runtime_error(refusalText(files, users, untouched)), m_files(std::move(files)), m_users(std::move(users)) {}

// An instance that is running holds its marker open, so the exclusive attempt fails with
// FileInUse. A marker left over from an ended run opens normally and is not listed.
std::vector<std::string> runningUsers(const fs::path& programDir, const std::string& except) {
  std::vector<std::string> users;
  std::error_code ec;
  // With `ec` given, a folder that cannot be read yields an empty list instead of a throw.
  for (const auto& entry : fs::directory_iterator(programDir, ec)) {
    const std::string name = entry.path().filename().string();
    // Run markers are e<user>.dbf; user names are letters and digits only.
    if (name.size() <= 5 || name[0] != 'e' || entry.path().extension() != ".dbf") continue;
    // For "ekim.dbf" this takes 8 - 5 = 3 characters after the "e" and gives "kim". The length
    // test above makes sure that at least one is left.
    const std::string user = name.substr(1, name.size() - 5);
    if (user == except || user.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") != std::string::npos)
      continue;
    try {
      store::DbfTable::open(entry.path(), OpenMode::Exclusive)->close();
    } catch (const store::Error& e) {
      if (e.code() == ErrorCode::FileInUse) users.push_back(user);
    }
  }
  std::sort(users.begin(), users.end());
  return users;
}

// Mode 1 lets initialise() create a missing aconfig or ldefine. Mode 0 makes it return the
// window's captions and makes rebuildAll() rebuild those two tables.
DataSetup::DataSetup(Session& session, store::Workspace& workspace, int mode, SetupProgress& progress)
    : m_session(session), m_ws(workspace), m_mode(mode), m_progress(progress) {}

void DataSetup::bar(int width) {
  m_progress.setBar(width);
  m_progress.pump();
}

void DataSetup::open() {
  for (const char* d : {"diary", "basedata", "project", "tbackup/diary", "tbackup/basedata", "tbackup/project"}) {
    std::error_code ec;
    fs::create_directories(dir() / d, ec);
    // An existing folder is not an error for create_directories(), so this stops only on a real
    // failure, before any table is touched.
    if (ec) store::throwError(ErrorCode::Io, (dir() / d).string() + ": cannot create the folder: " + ec.message());
  }
  std::error_code ec;
  // Removes the print files of an earlier run; `ec` is not looked at, since they are often absent.
  for (const fs::path& f : {m_session.printJobTable(), m_session.printWorkTable(), m_session.printJobText()}) fs::remove(f, ec);
}

SetupCaptions DataSetup::initialise() {
  // The set-up sees deleted rows as well. close() switches the hiding back on.
  m_ws.setDeletedHidden(false);
  m_ws.close("aconfig");
  m_ws.close("ldefine");
  m_progress.setText("checking up on database files ....");
  bar(30);
  m_progress.setText("checking up on database files .... aconfig.dbf");
  if (m_mode == 1) {
    for (const char* name : {"aconfig", "ldefine"}) {
      const TableDef& def = schemaTable(name);
      fs::path path = def.path(dir());
      if (!fs::exists(path)) {
        // A copy in the bitmaps folder takes precedence over an empty table.
        fs::path copy = dir() / "bitmaps" / (std::string(name) + ".dbf");
        if (fs::exists(copy))
          copyTableFiles(copy, path);
        else
          createTable(def, path);
        removeIndexFile(path);
        // The exclusive hold ends with this block, so that the shared use() of the same table
        // below can succeed.
        auto t = openBareExclusive(path);
        buildTags(*t, def);
      }
      bar(160);
    }
  }
  store::Cursor& aconfig = m_ws.use(schemaTable("aconfig").path(dir()), "aconfig");
  aconfig.setOrder("aconfig");
  fs::path import = dir() / "aconfiga.dbf";
  if (fs::exists(import)) {
    // The merge lands whole before the import file goes; an undone one leaves it for the next set-up.
    store::ChangeSet set("설정 가져오기");
    mergeConfiguration(m_ws, import);
    set.commit();
    removeTableFiles(import);
  }
  bar(270);
  // Comes after the merge, so a language brought by the import file is kept and the default fills
  // only a gap. The language is read on the next line and then picks the caption texts.
  if (!findConfig(m_ws, "z@", "language", "")) changeconfig(m_ws, "z@", "language", "", "", "local");
  m_session.clanguage = clanguageFromConfig(m_ws);
  m_ws.use(schemaTable("ldefine").path(dir()), "ldefine").setOrder("ldefine");
  // Stays empty outside mode 0.
  SetupCaptions captions;
  if (m_mode == 0) {
    auto text = [&](const char* key) { return changedefine(m_ws, *builtinText("reindex", key), m_session.clanguage); };
    captions.form = text("form-caption");
    captions.title = text("label1-caption");
    captions.explanation = text("label2-caption");
    captions.progress = text("label3-caption0");
    captions.continueButton = text("command1-caption");
    captions.exitButton = text("command2-caption");
  }
  bar(150);
  bar(270);
  m_progress.pause(1000);
  bar(0);
  return captions;
}

void mergeConfiguration(store::Workspace& ws, const fs::path& importFile) {
  store::Cursor& c = ws.cursor("aconfig");
  // The walk below relies on this order, in which rows whose id1 starts with the same letter stand
  // together.
  c.setOrder("aconfig");
  auto source = store::DbfTable::open(importFile, OpenMode::ReadOnly);
  const char* fields[] = {"id1", "item1", "item2", "itemdct", "itemid"};
  std::vector<int> srcFields;
  for (const char* f : fields) srcFields.push_back(source->requireField(f));
  store::DbfTable::Scanner scan(*source);
  store::RecordView row;
  while (scan.next(row)) {
    std::vector<std::string> in;
    // Both sides are compared without trailing blanks, so differing field widths in the import
    // file do not matter.
    for (int f : srcFields) in.push_back(rtrim(source->text(row, f)));
    std::string id1 = in[0];
    // Padded to two characters, so that the letter and the mark can be read by index even from a
    // short or empty id1.
    id1.resize(2, ' ');
    const char letter = id1[0];
    const bool marked = id1[1] == '@';
    // The rows of this kind, by record number: moving a mark changes their
    // place in key order, so the walk must not follow the order while it does.
    std::vector<store::RecNo> kind;
    for (c.seekKey(std::string(1, letter), true); !c.eof() && c.text("id1").substr(0, 1) == std::string(1, letter); c.skip())
      kind.push_back(c.recno());
    // Two rows are the same row when their kind letter, item1, item2, itemdct
    // and itemid agree; the mark (the "@" of id1) is what the import moves.
    store::RecNo same = 0;
    for (store::RecNo r : kind) {
      c.go(r);
      if (rtrim(c.text("item1")) == in[1] && rtrim(c.text("item2")) == in[2] && rtrim(c.text("itemdct")) == in[3] &&
          rtrim(c.text("itemid")) == in[4]) {
        same = r;
        break;
      }
    }
    // Example: the table has "z@" with item1 "language" and item2 "A", and the import brings "z@",
    // "language", "B". The old row becomes "z" and the new one is appended as "z@", so one marked
    // row remains for that item1.
    if (marked) {
      // The imported row takes the mark from the other rows of its item1.
      for (store::RecNo r : kind) {
        if (r == same) continue;
        c.go(r);
        std::string cur = c.text("id1");
        cur.resize(2, ' ');
        if (cur[1] == '@' && rtrim(c.text("item1")) == in[1]) c.setText("id1", std::string(1, letter));
      }
    }
    if (same != 0) {
      c.go(same);
      std::string cur = c.text("id1");
      cur.resize(2, ' ');
      // The mark follows the import both ways: an unmarked row in the import file also clears the
      // "@" of the same row in the table. A row that already agrees is not written.
      if (cur != id1) c.setText("id1", id1);
      continue;
    }
    c.appendBlank([&](store::DbfTable& t, store::Record& r) {
      for (std::size_t i = 0; i < 5; ++i) t.setText(r, t.requireField(fields[i]), i == 0 ? id1 : in[i]);
    });
  }
}

void DataSetup::createMissingTables() {
  struct Step {
    std::vector<const char*> tables;
    const char* import;
  };
  // A step's tables share one move of the bar, which goes from 20 to 320 over the sixteen steps.
  const Step steps[] = {{{"calendar"}, "calendara.dbf"}, {{"diary"}, "diarya.dbf"}, {{"memorial"}, "memoriala.dbf"},
                        {{"mdiary"}, nullptr},           {{"customer"}, nullptr},     {{"posddds"}, nullptr},
                        {{"apjt"}, nullptr},             {{"apjt11", "apjt12"}, nullptr}, {{"apjt21", "apjt22"}, nullptr},
                        {{"wpjt"}, nullptr},             {{"wpjt11", "wpjt12"}, nullptr},
                        {{"wpjt2"}, nullptr},            {{"wpjt21", "wpjt22"}, nullptr},
                        {{"wdpjt"}, nullptr},            {{"stpu"}, nullptr},         {{"mpjt"}, nullptr}};
  int width = 20;
  for (const Step& step : steps) {
    for (const char* name : step.tables) {
      const TableDef& def = schemaTable(name);
      fs::path path = def.path(dir());
      // An import file beside an existing table is left alone here; stepCalendar() and stepDiary()
      // merge theirs row by row.
      if (fs::exists(path)) continue;
      fs::path import = step.import ? dir() / step.import : fs::path();
      if (step.import && fs::exists(import)) {
        copyTableFiles(import, path);
        removeIndexFile(path);
        // Its rows are now the table itself, so the file must go, or the later step would read the
        // same rows again.
        removeTableFiles(import);
      } else {
        createTable(def, path);
      }
    }
    bar(width);
    width += 20;
  }
}

void DataSetup::rebuild(const std::string& name, bool pack, bool keepOpen) {
  const TableDef& def = schemaTable(name);
  fs::path path = def.path(dir());
  // The workspace's own cursor would otherwise stand in the way of the exclusive open.
  m_ws.close(name);
  {
    // Scoped so that the table is released before it is opened again. With `keepOpen` it comes
    // back exclusively under its own name and without an order, which the caller sets if it needs
    // one.
    auto t = openBareExclusive(path);
    rebuildHeld(*t, def, pack);
    m_progress.pump();
  }
  if (keepOpen) exclusively(path, [&](const fs::path& p, OpenMode m) -> store::Cursor& { return m_ws.use(p, name, m); });
}

void DataSetup::stepCalendar() {
  // Left open on purpose: mdiary() runs in stepContacts() with the calendar and anniversary tables
  // open, and they are closed right after it.
  rebuild("calendar", true, true);
  fs::path import = dir() / "calendara.dbf";
  if (!fs::exists(import)) return;
  store::Cursor& calendar = m_ws.cursor("calendar");
  calendar.setOrder("solar");
  auto source = store::DbfTable::open(import, OpenMode::ReadOnly);
  int ymd = source->requireField("ymd");
  store::DbfTable::Scanner scan(*source);
  store::RecordView row;
  long n = 0;
  store::ChangeSet set("달력 가져오기");  // the imported days land all together
  while (scan.next(row)) {
    std::string key(source->raw(row, ymd));
    // A day the table already has wins over the imported one; only missing days are added.
    if (!calendar.seekKey(key)) appendCopy(calendar.dbf(), *source, row);
    if (++n % 4096 == 0) m_progress.pump();
  }
  set.commit();
}

void DataSetup::stepDiary() {
  rebuild("diary", true, true);
  fs::path import = dir() / "diarya.dbf";
  if (fs::exists(import)) {
    store::Cursor& diary = m_ws.cursor("diary");
    diary.setOrder("diary");
    auto source = store::DbfTable::open(import, OpenMode::ReadOnly);
    int ymd = source->requireField("ymd");
    store::DbfTable::Scanner scan(*source);
    store::RecordView row;
    store::ChangeSet set("일기 가져오기");  // the imported days land all together
    while (scan.next(row)) {
      if (!diary.seekKey(std::string(source->raw(row, ymd)))) appendCopy(diary.dbf(), *source, row);
    }
    set.commit();
  }
  // No later step reads the diary through the workspace, so it is closed here, unlike the
  // calendar.
  m_ws.close("diary");
}

void DataSetup::stepAnniversaries() {
  rebuild("memorial", true, true);
  // Reindexed without packing, so deleted rows stay in the table.
  rebuild("mdiary", false, true);
}

void DataSetup::stepContacts() {
  const TableDef& customerDef = schemaTable("customer");
  fs::path customerPath = customerDef.path(dir());
  {
    auto t = openBareExclusive(customerPath);
    // The index goes before the rows are written, marked and packed directly in the table file;
    // buildTags() makes the new one from the final rows.
    t->deleteIndex();
    store::DbfTable& dbf = t->dbf();
    // recordCount() includes deleted rows, so only a table that holds no records at all gets the
    // first cards.
    if (dbf.recordCount() == 0) writeFirstCustomers(dbf, m_session.english());
    int code = dbf.requireField("ctcode4");
    for (store::RecNo r = 1; r <= dbf.recordCount(); ++r) {
      store::Record row = dbf.read(r);
      // Rows without a card code are only marked in this loop, which keeps the record numbers
      // steady, and the pack() after it drops them.
      if (dbf.raw(row, code).find_first_not_of(' ') == std::string_view::npos && !store::DbfTable::deleted(row))
        dbf.setDeleted(r, true);
    }
    dbf.pack();
    buildTags(*t, customerDef);
  }
  exclusively(customerPath, [&](const fs::path& p, OpenMode m) -> store::Cursor& { return m_ws.use(p, "customer", m); });
  mdiary(m_ws, m_session.dyyyy);
  for (const char* name : {"customer", "calendar", "memorial", "mdiary"}) m_ws.close(name);

  takeOverDeliveredAddresses(m_ws, dir());
  // Has to precede the quick list, which is read from posddds through its "pds" order.
  rebuild("posddds", true, false);
  if (!fs::exists(schemaTable("adposddd").path(dir()))) buildPostalQuickList();
  // buildPostalQuickList() moves the bar on a scale of its own, so it starts again from zero.
  bar(0);
  rebuild("adposddd", true, false);
  bar(40);
  struct Contact {
    const char* name;
    // Called only for a table created in this run, so an existing table never receives the sample
    // rows.
    void (*firstRows)(store::DbfTable&);
    int barAfter;
  };
  const Contact contacts[] = {{"cttel", writeSupplierTelephones, 50}, {"ctmail", writeSupplierMail, 60}, {"ctweb", writeSupplierWeb, 70}};
  for (const Contact& c : contacts) {
    const TableDef& def = schemaTable(c.name);
    fs::path path = def.path(dir());
    if (!fs::exists(path)) {
      // The new table is closed at the end of this block, before rebuild() asks for it
      // exclusively.
      auto t = store::DbfTable::create(path, def.fields);
      c.firstRows(*t);
    }
    rebuild(c.name, true, false);
    bar(c.barAfter);
  }
  // Kept out of the list above because its first rows depend on the language, which the function
  // type there has no parameter for.
  const TableDef& groups = schemaTable("cscode4");
  if (!fs::exists(groups.path(dir()))) {
    auto t = store::DbfTable::create(groups.path(dir()), groups.fields);
    writeCustomerGroups(*t, m_session.english());
  }
  rebuild("cscode4", true, false);
  bar(90);
  const TableDef& cscode4c = schemaTable("cscode4c");
  if (!fs::exists(cscode4c.path(dir()))) createTable(cscode4c, cscode4c.path(dir()));
  rebuild("cscode4c", true, false);
  bar(110);
}

void DataSetup::stepProjects() {
  // Not packed, unlike the tables below, so its record numbers and deleted rows stay as they are.
  rebuild("apjt", false, false);
  for (const char* name : {"apjt11", "apjt12", "apjt21", "apjt22", "wpjt", "wpjt11", "wpjt12", "wpjt2", "wpjt21", "wpjt22",
                           "wdpjt", "stpu", "mpjt"})
    rebuild(name, true, false);
}

void DataSetup::buildPostalQuickList() {
  m_progress.setTitle(message::data::kPostalListTitle);
  const TableDef& quick = schemaTable("adposddd");
  createTable(quick, quick.path(dir()));
  auto out = openDbfExclusive(quick.path(dir()));
  store::Cursor& pos = exclusively(schemaTable("posddds").path(dir()), [&](const fs::path& p, OpenMode m) -> store::Cursor& {
    return m_ws.use(p, "posddds", m);
  });
  pos.setOrder("pds");
  store::RecNo count = pos.dbf().recordCount();
  // Right-aligned to two places, the way the id field holds its numbers: 3 becomes " 3".
  auto two = [](int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%2d", n);
    return std::string(buf);
  };
  for (int p = 1; p <= 20; ++p) {
    // The id nests by position. Province 3 has two blanks and then " 3"; its district 12 is " 3",
    // two blanks and "12"; the places within that district start with " 312". Numbers without a
    // row are passed over, so gaps do no harm.
    if (!pos.seekKey("  " + two(p)) || pos.text("id").substr(0, 2) != "  ") continue;
    std::string province = rtrim(pos.text("adress"));
    for (int d = 1; d <= 40; ++d) {
      if (!pos.seekKey(two(p) + "  " + two(d)) || pos.text("id").substr(2, 2) != "  ") continue;
      std::string district = rtrim(pos.text("adress"));
      std::string prefix = two(p) + two(d);
      pos.seekKey(prefix, true);
      // Scales the record position to the bar's 330, so record 25000 of 50000 gives 165. The test
      // of `count` avoids a division by zero.
      if (!pos.eof() && count > 0) bar(static_cast<int>(330.0 * pos.recno() / count));
      while (!pos.eof() && pos.text("id").substr(0, 4) == prefix) {
        store::Record r = out->blank();
        out->setText(r, out->requireField("posnum"), pos.text("posnum"));
        out->setText(r, out->requireField("ddd"), pos.text("ddd"));
        // Province and district are repeated in each row, which makes a quick list entry a
        // complete address without a lookup.
        out->setText(r, out->requireField("adress"), province + " " + district + " " + rtrim(pos.text("adress")));
        out->append(r);
        pos.skip();
      }
    }
  }
  // Both tables must be let go here, because the caller rebuilds the quick list next and needs it
  // exclusively.
  m_ws.close("posddds");
  out->close();
  m_progress.setTitle(message::data::kIndexTitle);
}

void DataSetup::requireTablesFree() {
  // Collected over the whole schema instead of stopping at the first, so that one refusal names
  // all the tables in use.
  std::vector<std::string> inUse;
  for (const TableDef& def : schemaTables()) {
    // The tables whose indexes the work rebuilds; aconfig and ldefine only in
    // mode 0 (the other modes open them shared).
    if (def.perUser || def.tags.empty()) continue;
    if (def.directory.empty() && m_mode != 0) continue;
    fs::path path = def.path(dir());
    if (!fs::exists(path)) continue;
    try {
      // Only a probe: the table is released at once, and another instance may still take it before
      // its turn. work() handles that case.
      store::DbfTable::open(path, OpenMode::Exclusive)->close();
    } catch (const store::Error& e) {
      // Other faults are the work's to report, with the file they concern.
      if (e.code() == ErrorCode::FileInUse) inUse.push_back(fs::relative(path, dir()).generic_string());
    }
  }
  if (!inUse.empty()) throw SetupRefused(std::move(inUse), runningUsers(dir(), m_session.cuser));
}

void DataSetup::work() {
  // The program's own open tables would otherwise make the check below report them as in use. This
  // also closes the run marker, which close() sets up again.
  m_ws.closeAll();
  requireTablesFree();
  try {
    rebuildAll();
  } catch (const SetupRefused& refused) {
    // Taken by another instance after the check: say so with the names.
    std::vector<std::string> files;
    // The paths arrive in full from exclusively() and are shown relative to the data folder, as in
    // the refusal before the work starts.
    for (const std::string& f : refused.files()) files.push_back(fs::path(f).lexically_relative(dir()).generic_string());
    // The last argument is false because tables ahead of this one may have been rebuilt already.
    throw SetupRefused(std::move(files), runningUsers(dir(), m_session.cuser), false);
  }
}

void DataSetup::rebuildAll() {
  if (m_mode == 0) {
    for (const char* name : {"aconfig", "ldefine"}) {
      const TableDef& def = schemaTable(name);
      // Held for one round of the loop only, so both tables are free again for the shared use()
      // below.
      auto t = openBareExclusive(def.path(dir()));
      rebuildHeld(*t, def, true);
    }
  }
  m_ws.use(schemaTable("aconfig").path(dir()), "aconfig").setOrder("aconfig");
  m_ws.use(schemaTable("ldefine").path(dir()), "ldefine").setOrder("ldefine");
  // Must run before the steps, as rebuild() opens its table and does not create it.
  createMissingTables();
  using Step = void (DataSetup::*)();
  // The empty places still take their share of the bar, which moves from 33 for the first to 297
  // for the ninth.
  const std::array<Step, 9> steps{&DataSetup::stepCalendar, &DataSetup::stepDiary, &DataSetup::stepAnniversaries, nullptr,
                                  nullptr, &DataSetup::stepContacts, &DataSetup::stepProjects, nullptr, nullptr};
  for (std::size_t n = 1; n <= steps.size(); ++n) {
    bar(static_cast<int>(330 * n / 10));
    if (const Step step = steps[n - 1]) (this->*step)();
  }
}

void DataSetup::close() {
  m_ws.setDeletedHidden(true);
  std::string alias = "e" + m_session.cuser;
  // The marker has the fields of aconfig. While it is open, runningUsers() in another instance
  // reports this user as running.
  if (!m_ws.isOpen(alias)) {
    fs::path marker = m_session.runMarker();
    store::DbfTable::create(marker, schemaTable("aconfig").fields)->close();
    m_ws.use(marker, alias);
  }
  // The program goes on with its configuration and texts, also after a set-up
  // that was refused or failed half-way.
  for (const char* name : {"aconfig", "ldefine"}) {
    fs::path path = schemaTable(name).path(dir());
    // Tables still open from the work are left as they are, and a table that does not exist is
    // passed over.
    if (!m_ws.isOpen(name) && fs::exists(path)) m_ws.use(path, name).setOrder(name);
  }
}

}  // namespace zentavo::core
