/*
 * Lets a user browse and edit one table at a time through a cursor of its own. Either open()
 * attaches a table of the program directory in shared mode, or openFile() attaches a chosen file
 * exclusively; the row operations reach the cursor through cursor(), which throws while none is
 * attached. Editing and moving methods return the BrowseChange values that name what changed, and
 * refusals and results are left as text in m_message. The remembered row and the accumulated "@"
 * condition live between calls and are reset when another table is opened.
 */
#include "core/data/table_browser.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "core/forms/condition_terms.h"
#include "core/forms/field_input.h"
#include "core/forms/messages.h"
#include "core/schema/schema.h"
#include "store/error.h"

namespace zentavo::core {

namespace {

namespace fs = std::filesystem;
using store::FieldType;

// The helper cursors: the key look-up of "From" and the table imported from.
constexpr char kKeyAlias[] = "lbrowsekey";
constexpr char kFromAlias[] = "lbrowsefrom";

// Lower-cased so that a comparison such as the one with "ldefine" in columns() holds however the
// file name is written. The unsigned char parameter matters: std::tolower is undefined for
// negative char values.
std::string stemOf(const fs::path& path) {
  std::string s = path.stem().string();
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool memoLike(FieldType type) { return type == FieldType::Memo || type == FieldType::Blob; }

// Copies the values of `from` into `to` field by field of the same name: the
// stored bytes where the two fields are alike, memos by their content, the
// text form otherwise; a value that does not fit, or a field the other table
// lacks, is left out. General fields stay empty.
void copyFields(const store::DbfTable& src, store::RecordView from, store::DbfTable& dst, store::Record& to) {
  // Driven by the target's fields, so a source field the target lacks is never looked at.
  for (int f = 0; f < dst.fieldCount(); ++f) {
    const store::Field& d = dst.field(f);
    if (d.type == FieldType::NullFlags || d.type == FieldType::General) continue;
    const int s = src.fieldIndex(d.name);
    if (s < 0) continue;
    const store::Field& sf = src.field(s);
    try {
      if (memoLike(d.type) && memoLike(sf.type)) {
        std::string bytes = src.memo(from, s);
        if (!bytes.empty()) dst.setMemo(to, f, bytes);
      } else if (sf.type == d.type && sf.length == d.length && sf.decimals == d.decimals && !memoLike(d.type)) {
        // The equal lengths tested above are what make this safe for the row layout: the bytes are
        // exchanged in place, and a value of another size would shift the fields behind it.
        to.bytes.replace(d.offset, static_cast<std::size_t>(d.length), src.raw(from, s));
      } else if (!memoLike(sf.type) && sf.type != FieldType::General) {
        // Reached also when plain text goes into a memo; the opposite case, a memo into a plain
        // field, is left out.
        dst.setValueText(to, f, src.valueText(from, s));
      }
    } catch (const store::Error&) {
      // left out, as the import leaves out what does not fit
    }
  }
}

}  // namespace

// Returns the message to show, or nullopt when the text is acceptable. Dates are judged by the
// table's own validation, whose error is replaced by a message naming the field; other types
// follow the input rules the forms use.
std::optional<std::string> browseRefusal(const store::DbfTable& table, int field, std::string_view text) {
  const store::Field& f = table.field(field);
  if (f.type == FieldType::Date || f.type == FieldType::DateTime) {
    try {
      table.validateValueText(field, text);
      return std::nullopt;
    } catch (const store::Error&) {
      return message::fill(f.type == FieldType::Date ? message::data::kDateField : message::data::kDateTimeField,
                           {core::quoted(f.name)});
    }
  }
  if (f.type == FieldType::General) return message::fill(message::data::kGeneralField, {core::quoted(f.name)});
  return refusal(FieldInput::of(f, f.name), text);
}

TableBrowser::TableBrowser(store::Workspace& ws, const Session& session) : m_ws(ws), m_session(session) {}

TableBrowser::~TableBrowser() = default;

// An empty name attaches nothing and reports just the Table change. A given name is taken relative
// to the program directory and sets m_named, which later decides the caption, the column widths
// and the result of close().
BrowseChanges TableBrowser::open(std::string_view table) {
  m_condition.reset();
  m_remembered = 0;
  m_argument = std::string(table);
  m_named = !table.empty();
  if (!m_named) return BrowseChange::Table;
  attach(m_session.programDir / fs::path(std::string(table)), store::OpenMode::Shared);
  return {BrowseChange::Table, BrowseChange::Rows, BrowseChange::Row};
}

void TableBrowser::attach(const fs::path& path, store::OpenMode mode) {
  // A cursor of the browser's own, beside any the program holds on the table.
  m_cursor = &m_ws.use(path, kBrowseAlias, mode);
  m_cursor->setDeletedShown(true);
  m_path = path;
  m_alias = stemOf(path);
  // tags() reads m_cursor, so this has to follow its assignment. The first tag becomes the order;
  // a table without tags is shown with an empty order.
  std::vector<std::string> t = tags();
  m_cursor->setOrder(t.empty() ? "" : t.front());
  m_cursor->goTop();
}

// True when the closed table came from openFile() rather than by name. The answer is worked out
// first, because closeTable() clears the state it depends on.
bool TableBrowser::close() {
  const bool opened = hasTable() && !m_named;
  if (hasTable()) closeTable(false);
  return opened;
}

// Packing needs the cursor, so it comes before the closing. The helper cursors are there just
// during an import, hence the isOpen test. The condition and m_named are left as they are;
// openFile() resets them itself.
void TableBrowser::closeTable(bool packFirst) {
  if (packFirst && m_cursor) m_cursor->dbf().pack();
  for (const char* alias : {kKeyAlias, kFromAlias, kBrowseAlias})
    if (m_ws.isOpen(alias)) m_ws.close(alias);
  m_cursor = nullptr;
  m_path.clear();
  m_alias.clear();
  m_remembered = 0;
}

std::string TableBrowser::caption() const {
  if (!hasTable()) return "Browse";
  return m_named ? m_argument : m_path.string();
}

// Turns a call without a table into a store error instead of a null dereference. Methods that can
// answer without a table, such as columns() and tags(), test m_cursor themselves.
store::Cursor& TableBrowser::cursor() const {
  if (!m_cursor) store::throwError(store::ErrorCode::Invalid, "the browser has no table open");
  return *m_cursor;
}

std::vector<BrowseColumn> TableBrowser::columns() const {
  std::vector<BrowseColumn> out;
  if (!m_cursor) return out;
  for (const store::Field& f : m_cursor->dbf().fields()) {
    if (f.type == FieldType::NullFlags) continue;
    // The width grows with the field length: a field of length 10 gets 7 * 10 + 10 = 80.
    out.push_back({f.name, f.type, 7 * f.length + 10, f.type == FieldType::General});
  }
  // The localized-text table opened by "Define" keeps its four columns readable.
  if (m_named && m_alias == "ldefine" && out.size() == 4) {
    const int widths[] = {70, 210, 230, 230};
    for (std::size_t i = 0; i < 4; ++i) out[i].width = widths[i];
  }
  return out;
}

std::vector<std::string> TableBrowser::tags() const {
  std::vector<std::string> out;
  if (!m_cursor) return out;
  for (const store::CdxTagInfo& t : m_cursor->table().tags()) out.push_back(t.name);
  return out;
}

BrowseChanges TableBrowser::setOrder(std::string_view tag) {
  m_message.clear();
  cursor().setOrder(tag);
  cursor().goTop();
  return {BrowseChange::Rows, BrowseChange::Row};
}

BrowseChanges TableBrowser::first() {
  cursor().goTop();
  return BrowseChange::Row;
}

BrowseChanges TableBrowser::last() {
  cursor().goBottom();
  return BrowseChange::Row;
}

// Marks or recalls the current row and steps to the next, so repeated calls work down the table.
// On the last row the step runs past the end, and the cursor returns to the row just handled.
BrowseChanges TableBrowser::markCurrent(bool deleted) {
  store::Cursor& c = cursor();
  if (c.eof()) return {};
  if (deleted)
    c.markDeleted();
  else
    c.recall();
  const store::RecNo here = c.recno();
  c.skip();
  if (c.eof()) c.go(here);
  return BrowseChange::Row;
}

// Leaves the cursor on the given row; callers that need another position must restore it.
void TableBrowser::toggle(store::RecNo recno) {
  store::Cursor& c = cursor();
  c.go(recno);
  if (c.eof()) return;
  if (c.deleted())
    c.recall();
  else
    c.markDeleted();
}

// The rows strictly between two rows in the current order and filter, both ends excluded. With
// rows shown as 4, 7, 2, 9 and a call for 9 and 7, the walk from 9 meets the end, then the walk
// from 7 collects 2 and stops at 9. The result is empty when neither walk reaches the other row.
std::vector<store::RecNo> TableBrowser::between(store::RecNo from, store::RecNo to) {
  store::Cursor& c = cursor();
  // Walk down from the one row to the other; when the end comes first, the
  // other row lies above, and the walk goes down from it instead.
  for (auto [start, end] : {std::pair{from, to}, std::pair{to, from}}) {
    // Declared inside the loop so that rows gathered by a walk that missed its target are dropped.
    std::vector<store::RecNo> rows;
    c.go(start);
    if (c.eof() || !c.visible()) continue;
    for (c.skip(); !c.eof(); c.skip()) {
      if (c.recno() == end) return rows;
      rows.push_back(c.recno());
    }
  }
  return {};
}

// A plain click sets the anchor; a shift click toggles the rows between anchor and clicked row and
// keeps the anchor, so repeating it toggles them back. The clicked row itself changes only when
// its mark was hit.
BrowseChanges TableBrowser::click(store::RecNo recno, bool shift, bool onMark) {
  store::Cursor& c = cursor();
  if (shift && m_remembered && m_remembered != recno)
    for (store::RecNo r : between(m_remembered, recno)) toggle(r);
  if (!shift) m_remembered = recno;
  if (onMark) toggle(recno);
  // between() and toggle() move the cursor, so it is put on the clicked row last.
  c.go(recno);
  return BrowseChange::Row;
}

BrowseChanges TableBrowser::copyRow() {
  store::Cursor& c = cursor();
  if (c.eof()) return {};
  // Held as a record of its own, so the callback reads the old row whatever the append does to the
  // cursor.
  const store::Record source = c.record();
  c.appendBlank([&](store::DbfTable& t, store::Record& r) {
    copyFields(t, source, t, r);
    store::DbfTable::setDeleted(r, false);
  });
  return {BrowseChange::Rows, BrowseChange::Row};
}

BrowseChanges TableBrowser::add() {
  cursor().appendBlank();
  return {BrowseChange::Rows, BrowseChange::Row};
}

// "@abc" becomes a contains() condition on the field; other text is sought as a key in the current
// order, where `field` plays no part. Blank text changes nothing.
BrowseChanges TableBrowser::search(std::string_view field, std::string_view text) {
  m_message.clear();
  std::string_view t = trimTermValue(text);
  if (t.empty()) return {};
  if (t.front() == '@') return contains(field, t.substr(1));
  store::Cursor& c = cursor();
  if (c.order().empty()) {
    m_message = message::data::kSeekNeedsOrder;
    return {};
  }
  // The filter is lifted first, so the seek can also land on rows a condition was hiding.
  c.setFilter(std::string_view{});
  c.seek(t, true);
  // A seek that ends past the last row shows the last row instead, so there is a current row
  // unless the table is empty.
  if (c.eof()) c.goBottom();
  return {BrowseChange::Rows, BrowseChange::Row};
}

BrowseChanges TableBrowser::contains(std::string_view field, std::string_view text) {
  m_message.clear();
  store::Cursor& c = cursor();
  const int f = c.dbf().fieldIndex(field);
  if (f < 0 || c.dbf().field(f).type != FieldType::Character) {
    m_message = message::data::kContainsNeedsCharacter;
    return {};
  }
  if (text.empty()) {
    m_message = message::data::kContainsNeedsText;
    return {};
  }
  store::ConditionBuilder build(c.dbf().codec());
  store::Condition term = build.contains(field, text);
  // Conditions add up: after "ab" and then "cd", a row has to satisfy both to stay visible.
  m_condition = m_condition ? *m_condition && term : term;
  applyCondition();
  return {BrowseChange::Rows, BrowseChange::Row};
}

void TableBrowser::applyCondition() {
  store::Cursor& c = cursor();
  if (m_condition)
    c.setFilter(*m_condition->tree());
  else
    c.setFilter(std::string_view{});
  c.goTop();
}

std::string TableBrowser::conditionText() const { return m_condition ? store::renderSource(*m_condition) : ""; }

// Scans the table itself rather than the cursor, so rows hidden by a condition are counted and the
// current row does not move.
long TableBrowser::markedCount() const {
  store::DbfTable& t = cursor().dbf();
  long n = 0;
  store::DbfTable::Scanner scan(t);
  for (store::RecordView row; scan.next(row);)
    if (store::DbfTable::deleted(row)) ++n;
  return n;
}

BrowseChanges TableBrowser::pack() {
  m_message.clear();
  if (!packable()) {
    m_message = message::data::kPackOpenedOnly;
    return {};
  }
  // Counted beforehand, since packing removes the marked rows.
  const long marked = markedCount();
  cursor().dbf().pack();
  // Packing renumbers records: once record 3 is removed, the former record 4 is number 3, so a
  // remembered number would point at another row.
  m_remembered = 0;
  cursor().goTop();
  m_message = message::fill(message::data::kPacked, {std::to_string(marked)});
  return {BrowseChange::Rows, BrowseChange::Row};
}

// The previous table is closed before the new file is tried, so a failure leaves the browser
// without a table and a message giving the reason.
BrowseChanges TableBrowser::openFile(const fs::path& file, bool packPrevious) {
  m_message.clear();
  if (hasTable()) closeTable(packPrevious && packable());
  // Cursors this workspace still holds on the file would stand in the way of the exclusive opening
  // below.
  m_ws.closeAll();
  m_condition.reset();
  m_named = false;
  m_argument.clear();
  try {
    // Read first as a bare table: a file that is none is told apart from a
    // table that cannot be opened now.
    store::DbfTable::open(file, store::OpenMode::ReadOnly)->close();
  } catch (const store::Error& e) {
    m_message =
        message::fill(e.code() == store::ErrorCode::FileInUse ? message::data::kInUse : message::data::kNotATable,
                      {file.filename().string()});
    return BrowseChange::Table;
  }
  try {
    attach(file, store::OpenMode::Exclusive);
  } catch (const store::Error& e) {
    // attach() can fail after its cursor was opened, for instance while setting the order, so the
    // alias is closed and the pointer to it dropped.
    if (m_ws.isOpen(kBrowseAlias)) m_ws.close(kBrowseAlias);
    m_cursor = nullptr;
    m_message =
        message::fill(e.code() == store::ErrorCode::FileInUse ? message::data::kInUse : message::data::kCannotOpen,
                      {file.filename().string()});
    return BrowseChange::Table;
  }
  return {BrowseChange::Table, BrowseChange::Rows, BrowseChange::Row};
}

// Appends the rows of `file` whose key in the current order is not yet present. Returns nullopt
// when the import is refused, with the reason in m_message, otherwise the number of rows added,
// also when `stop` ended it early.
std::optional<long> TableBrowser::importFrom(const fs::path& file, const std::function<bool()>& stop) {
  m_message.clear();
  store::Cursor& c = cursor();
  if (c.order().empty()) {
    m_message = message::data::kImportNeedsOrder;
    return std::nullopt;
  }
  store::Cursor* from = nullptr;
  try {
    from = &m_ws.use(file, kFromAlias, store::OpenMode::ReadOnly);
  } catch (const store::Error&) {
    m_message = message::fill(message::data::kNotATableToImport, {file.filename().string()});
    return std::nullopt;
  }
  // Closes the helper cursors on every way out, exceptions included. It is declared before the
  // key, row and scanner, which are therefore destroyed while the source table is still open.
  struct Closer {
    store::Workspace& ws;
    ~Closer() {
      for (const char* a : {kFromAlias, kKeyAlias})
        if (ws.isOpen(a)) ws.close(a);
    }
  } closer{m_ws};
  store::DbfTable& src = from->dbf();
  // Only the number of fields has to agree; copyFields() then pairs them by name.
  if (src.fieldCount() != c.dbf().fieldCount()) {
    m_message = message::fill(message::data::kFieldCountDiffers,
                              {std::to_string(src.fieldCount()), std::to_string(c.dbf().fieldCount())});
    return std::nullopt;
  }
  std::optional<store::BoundExpression> key;
  try {
    // The order's key expression is bound to the source's fields, which fails when the source
    // lacks one the key uses.
    key.emplace(c.table().bindTagKeyTo(c.order(), src));
  } catch (const store::Error&) {
    m_message = message::fill(message::data::kImportKeyMissing, {c.order()});
    return std::nullopt;
  }
  // Keys are looked up on a cursor of their own: every row of the table
  // counts, whatever the "@" condition shows.
  store::Cursor& keys = m_ws.use(m_path, kKeyAlias, c.dbf().mode());
  // A row marked as deleted still counts as present, so its key is not imported a second time.
  keys.setDeletedShown(true);
  keys.setOrder(c.order());
  store::TableRow row(src);
  std::string k;
  long imported = 0;
  store::DbfTable::Scanner scan(src);
  for (store::RecordView v; scan.next(v);) {
    // Asked before each row; rows appended so far stay in the table.
    if (stop && stop()) break;
    if (store::DbfTable::deleted(v)) continue;
    row.setRow(v);
    try {
      key->evaluateKey(row, k);
    } catch (const store::Error&) {
      continue;
    }
    if (keys.seekKey(k)) continue;
    c.appendBlank([&](store::DbfTable& t, store::Record& r) { copyFields(src, v, t, r); });
    ++imported;
  }
  c.goTop();
  m_message = message::fill(message::data::kImported, {std::to_string(imported)});
  return imported;
}

}  // namespace zentavo::core
