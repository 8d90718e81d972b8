// A small in-memory table for the expression tests: a field list, one current
// record per alias, and the ExprScope/ExprRow the engine binds and evaluates on.
#pragma once

#include <cctype>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/codepage.h"
#include "store/dbf_types.h"
#include "store/expr/bound_expression.h"

namespace zentavo::store::test {

// Each cursor has a single record, which the setters overwrite in place. A cursor is known by its
// alias while names are resolved and by its slot number afterwards, when values are read through a
// FieldRef.
class ExprTestTable : public ExprScope, public ExprRow {
 public:
  // Adds a cursor under alias ("" = the default cursor) with fields such as
  // "ymd C(10), pname C(19), qty N(8,2)".
  void addCursor(const std::string& alias, std::string_view fieldList) {
    Cursor c;
    // Byte 0 of the record holds the deletion mark, so fields start at 1. With "ymd C(10), pname
    // C(19)" they lie at 1 and 11, and offset ends at 30, the full record length used below.
    std::uint32_t offset = 1;
    for (const FieldDef& def : parseFieldList(fieldList)) {
      Field f;
      static_cast<FieldDef&>(f) = def;
      // Names are stored in upper case because resolveField compares them exactly, without folding
      // the name it is given.
      for (char& ch : f.name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      f.offset = offset;
      offset += static_cast<std::uint32_t>(f.length);
      c.fields.push_back(f);
    }
    c.record.assign(offset, ' ');
    c.nulls.assign(c.fields.size(), false);
    c.memos.resize(c.fields.size());
    m_cursors[alias] = std::move(c);
    // The size is read before the new entry is inserted, so the first alias gets slot 0 and the
    // next one 1.
    m_slots[alias] = static_cast<int>(m_slots.size());
  }

  // Stores raw bytes into a field, blank-padded like a record.
  void setRaw(const std::string& alias, std::string_view field, std::string_view bytes) {
    Cursor& c = m_cursors.at(alias);
    const Field& f = c.fields[indexOf(c, field)];
    std::string padded(bytes.substr(0, static_cast<std::size_t>(f.length)));
    padded.resize(static_cast<std::size_t>(f.length), ' ');
    c.record.replace(f.offset, static_cast<std::size_t>(f.length), padded);
    c.nulls[indexOf(c, field)] = false;
  }
  // Stores UTF-8 text in code page 949.
  void set(std::string_view field, std::string_view utf8, const std::string& alias = "") {
    setRaw(alias, field, Codec::cp949().encode(utf8));
  }
  // Works on the default cursor, like the setters below, and throws if no cursor with an empty
  // alias was added. The null mark stays as it was.
  void setMemo(std::string_view field, std::string_view utf8) {
    Cursor& c = m_cursors.at("");
    c.memos[indexOf(c, field)] = Codec::cp949().encode(utf8);
  }
  // Only the mark changes; the stored bytes stay and can be read again once it is cleared.
  void setNull(std::string_view field, bool null = true) {
    Cursor& c = m_cursors.at("");
    c.nulls[indexOf(c, field)] = null;
  }
  void setDeleted(bool d) { m_cursors.at("").record[0] = d ? '*' : ' '; }
  void setRecno(RecNo r) { m_cursors.at("").recno = r; }

  // An unknown alias or field gives nullopt and no exception, leaving the caller to decide what
  // that means. Aliases are matched exactly as they were passed to addCursor.
  std::optional<FieldRef> resolveField(std::string_view alias, std::string_view name) const override {
    auto it = m_cursors.find(std::string(alias));
    if (it == m_cursors.end()) return std::nullopt;
    for (std::size_t i = 0; i < it->second.fields.size(); ++i)
      if (it->second.fields[i].name == name) return FieldRef{m_slots.at(it->first), static_cast<int>(i), it->second.fields[i]};
    return std::nullopt;
  }
  std::optional<int> resolveCursor(std::string_view alias) const override {
    auto it = m_slots.find(std::string(alias));
    if (it == m_slots.end()) return std::nullopt;
    return it->second;
  }

  FieldBytes field(const FieldRef& ref) const override {
    const Cursor& c = bySlot(ref.cursor);
    std::size_t i = static_cast<std::size_t>(ref.index);
    // Null is tested first, so a null field yields no bytes even if its record or memo still holds
    // some.
    if (c.nulls[i]) return {{}, true};
    if (isMemoType(ref.field.type)) return {c.memos[i], false};
    return {std::string_view(c.record).substr(ref.field.offset, static_cast<std::size_t>(ref.field.length)), false};
  }
  bool deleted(int cursor) const override { return bySlot(cursor).record[0] == '*'; }
  RecNo recno(int cursor) const override { return bySlot(cursor).recno; }

 private:
  struct Cursor {
    // nulls and memos run parallel to fields, with one entry per field whatever its type, so one
    // index serves all three.
    std::vector<Field> fields;
    std::string record;
    std::vector<bool> nulls;
    std::vector<std::string> memos;
    RecNo recno = 1;
  };

  // Accepts a name in either case and throws when there is no such field, so a misspelled name in
  // a test fails at the setter.
  static std::size_t indexOf(const Cursor& c, std::string_view name) {
    std::string up(name);
    for (char& ch : up) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (std::size_t i = 0; i < c.fields.size(); ++i)
      if (c.fields[i].name == up) return i;
    throw std::out_of_range("no field " + up);
  }
  const Cursor& bySlot(int slot) const {
    for (const auto& [alias, s] : m_slots)
      if (s == slot) return m_cursors.at(alias);
    throw std::out_of_range("no cursor slot");
  }

  std::map<std::string, Cursor> m_cursors;
  std::map<std::string, int> m_slots;
};

}  // namespace zentavo::store::test
