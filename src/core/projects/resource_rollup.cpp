/*
 * Keeps index-ordered cursors on a project's tables and finds, appends and adjusts single rows
 * through them. Every find goes through seekRow(), which seeks one key field and tests the
 * remaining keys on the rows that share it. Record number 0 stands for "no row": the finds return
 * it and add() ignores it. A successful find or append leaves its cursor on the row, so a caller
 * can read or write it at once, until the next find on that cursor moves it.
 */
#include "core/projects/resource_rollup.h"

#include "core/schema/schema.h"
#include "core/lookup/unit_price_lookup.h"
#include "core/shell/blank_trim.h"

namespace zentavo::core {

namespace {

store::Cursor& keyed(store::Workspace& ws, const std::filesystem::path& dir, const char* table, const char* alias,
                     const char* tag) {
  store::Cursor& c = ws.use(schemaTable(table).path(dir), alias);
  // The alias may already be in the right order, so the tag is set only when it differs.
  if (c.order() != tag) c.setOrder(tag);
  return c;
}

// The key bytes of a text field's tag: the text in the table's code page,
// blank padded to the field's width, so that a seek finds the name exactly.
std::string fieldKey(store::Cursor& c, std::string_view field, std::string_view text) {
  const store::Field& f = c.dbf().field(c.field(field));
  std::string key = c.dbf().codec().encode(text, "key");
  // The key comes out exactly f.length bytes long: for a width of 10, a 4-byte name gains 6 blanks
  // and a 12-byte name is cut.
  if (key.size() > static_cast<std::size_t>(f.length)) key.resize(static_cast<std::size_t>(f.length));
  key.resize(static_cast<std::size_t>(f.length), ' ');
  return key;
}

}  // namespace

KeyedTables::KeyedTables(store::Workspace& ws, const std::filesystem::path& dir)
    : m_header(keyed(ws, dir, "wpjt", "pjkwpjt", "pname")),
      m_majors(keyed(ws, dir, "wpjt11", "pjkwpjt11", "process1")),
      m_minors(keyed(ws, dir, "wpjt12", "pjkwpjt12", "process2")),
      m_total(keyed(ws, dir, "wpjt2", "pjkwpjt2", "utility")),
      m_perMajor(keyed(ws, dir, "wpjt21", "pjkwpjt21", "utility")),
      m_perMinor(keyed(ws, dir, "wpjt22", "pjkwpjt22", "utility")),
      m_work(keyed(ws, dir, "wdpjt", "pjkwdpjt", "wdpjt")),
      m_memos(keyed(ws, dir, "mpjt", "pjkmpjt", "mpjt")),
      m_stpu(keyed(ws, dir, "stpu", "pjkstpu", "stpu")) {}

store::Cursor& KeyedTables::resources(RollupLevel level) {
  switch (level) {
    case RollupLevel::Minor:
      return m_perMinor;
    case RollupLevel::Major:
      return m_perMajor;
    case RollupLevel::Project:
      break;
  }
  return m_total;
}

// Rows with the same key field lie together in the tag's order, so the walk starts at the first of
// them and stops when the field changes; admit() checks the keys that the seek doesn't cover. The
// result is 0 when the seek fails or no row is admitted.
store::RecNo KeyedTables::seekRow(store::Cursor& c, std::string_view keyField, std::string_view keyValue,
                                  const std::function<bool(store::Cursor&)>& admit) {
  // Fields are read trimmed, so the sought text is trimmed too; the other keys are compared as
  // given and must arrive without padding.
  const std::string value = trimBlanks(keyValue);
  if (!c.seekKey(fieldKey(c, keyField, value))) return 0;
  for (; !c.eof(); c.skip(1)) {
    if (c.trimmed(keyField) != value) break;
    if (admit(c)) return c.recno();
  }
  return 0;
}

store::RecNo KeyedTables::findResource(RollupLevel level, const ResourceKey& key) {
  return seekRow(resources(level), "utility", key.utility, [&](store::Cursor& c) {
    if (c.trimmed("pname") != key.pname) return false;
    // A row at the project level carries no step names, so the resource and the project alone
    // identify it.
    if (level == RollupLevel::Project) return true;
    if (c.trimmed("process1") != key.process1) return false;
    return level == RollupLevel::Major || c.trimmed("process2") == key.process2;
  });
}

store::RecNo KeyedTables::resourceOrAppend(RollupLevel level, const ResourceKey& key) {
  if (store::RecNo found = findResource(level, key)) return found;
  store::Cursor& c = resources(level);
  const store::RecNo recno = c.appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("pname"), key.pname);
    if (level != RollupLevel::Project) t.setText(r, t.requireField("process1"), key.process1);
    if (level == RollupLevel::Minor) t.setText(r, t.requireField("process2"), key.process2);
    t.setText(r, t.requireField("utility"), key.utility);
    for (const char* f : {"bqtty", "buprice", "bprice", "qtty", "price"}) t.setNumber(r, t.requireField(f), 0);
  });
  c.go(recno);
  return recno;
}

// Passing a lower row's own number as except answers whether the resource would still be used once
// that row is gone. The search moves the lower level's cursor.
bool KeyedTables::lowerRowsExist(RollupLevel level, const ResourceKey& key, store::RecNo except) {
  if (level == RollupLevel::Minor) return false;
  const RollupLevel lower = level == RollupLevel::Project ? RollupLevel::Major : RollupLevel::Minor;
  return seekRow(resources(lower), "utility", key.utility, [&](store::Cursor& c) {
           if (c.recno() == except || c.trimmed("pname") != key.pname) return false;
           return level == RollupLevel::Project || c.trimmed("process1") == key.process1;
         }) != 0;
}

store::RecNo KeyedTables::findMinor(std::string_view pname, std::string_view process1, std::string_view process2) {
  return seekRow(m_minors, "process2", process2, [&](store::Cursor& c) {
    return c.trimmed("pname") == pname && c.trimmed("process1") == process1;
  });
}

store::RecNo KeyedTables::findMajor(std::string_view pname, std::string_view process1) {
  return seekRow(m_majors, "process1", process1, [&](store::Cursor& c) { return c.trimmed("pname") == pname; });
}

store::RecNo KeyedTables::findHeader(std::string_view pname) {
  return seekRow(m_header, "pname", pname, [](store::Cursor&) { return true; });
}

void KeyedTables::add(store::Cursor& c, store::RecNo recno, std::string_view field, double delta) {
  // A zero delta writes nothing, and accepting a zero recno lets a caller pass on the result of a
  // find unchecked.
  if (recno == 0 || delta == 0) return;
  c.go(recno);
  c.addToNumber(field, delta);
}

store::RecNo KeyedTables::standardOrAppend(std::string_view utility) {
  const std::string name = trimBlanks(utility);
  // Another kind of standard may bear the same item name, so a row counts only when its sort
  // matches too.
  if (store::RecNo found =
          seekRow(m_stpu, "item", name, [](store::Cursor& c) { return c.trimmed("sort") == kKindUtility; }))
    return found;
  const store::RecNo recno = m_stpu.appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("sort"), kKindUtility);
    t.setText(r, t.requireField("item"), name);
    t.setNumber(r, t.requireField("uqtty"), 0);
    t.setNumber(r, t.requireField("uprice"), 0);
  });
  m_stpu.go(recno);
  return recno;
}

ResourceNumbers readNumbers(store::Cursor& row) {
  // The values are placed by position and must follow the member order of ResourceNumbers; a swap
  // would still compile.
  return {row.number("bqtty"), row.number("buprice"), row.number("bprice"), row.number("qtty"), row.number("price")};
}

}  // namespace zentavo::core
