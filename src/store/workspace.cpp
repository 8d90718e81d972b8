/*
 * Opens tables as cursors under upper-cased aliases, and serves both as the scope in which
 * expressions are bound and as the row source on which they are evaluated. Opening a cursor gives
 * it a slot number; resolveField and resolveCursor put that number into bound expressions, and
 * field, deleted and recno later turn it back into a cursor. An override can stand in for one
 * cursor's current row during those reads. Cursors keep their tables alive, while the table map
 * holds weak references for sharing them.
 */
#include "store/workspace.h"

#include <algorithm>
#include <cctype>

#include "store/error.h"
#include "store/expr/expression.h"

namespace zentavo::store {

namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Workspace

Workspace::Workspace() = default;

Workspace::~Workspace() { closeAll(); }

Cursor& Workspace::use(const std::filesystem::path& path, std::string_view alias, OpenMode mode) {
  std::string name = upper(alias.empty() ? path.stem().string() : std::string(alias));
  std::error_code ec;
  // The canonical path is the table's key, so different spellings of one path reach the same
  // Table.
  std::filesystem::path key = std::filesystem::weakly_canonical(path, ec);
  if (ec) key = path;
  if (auto it = m_cursors.find(name); it != m_cursors.end()) {
    std::filesystem::path open = std::filesystem::weakly_canonical(it->second->dbf().path(), ec);
    if (open != key) throwError(ErrorCode::Invalid, "alias " + name + " is in use for " + it->second->dbf().path().string());
    return *it->second;
  }
  std::shared_ptr<Table> table;
  if (auto it = m_tables.find(key); it != m_tables.end()) {
    table = it->second.lock();
    // An open table serves a request for its own mode or for read-only use. Any other request
    // opens the file again, and the new Table takes over the map entry while older cursors keep
    // theirs.
    if (table && !(table->dbf().mode() == mode || (mode == OpenMode::ReadOnly))) table.reset();
  }
  if (!table) {
    table = Table::open(path, mode);
    m_tables[key] = table;
  }
  // Slots are only appended and, on closing, set to null, so a number held by a bound expression
  // never comes to mean another cursor.
  int slotIndex = static_cast<int>(m_slots.size());
  auto cursor = std::make_unique<Cursor>(*this, table, name, slotIndex);
  Cursor& ref = *cursor;
  m_slots.push_back(cursor.get());
  m_cursors.emplace(name, std::move(cursor));
  return ref;
}

Cursor* Workspace::find(std::string_view alias) {
  auto it = m_cursors.find(upper(alias));
  return it == m_cursors.end() ? nullptr : it->second.get();
}

Cursor& Workspace::cursor(std::string_view alias) {
  Cursor* c = find(alias);
  if (!c) throwError(ErrorCode::NotFound, "alias " + std::string(alias) + " is not open");
  return *c;
}

bool Workspace::isOpen(std::string_view alias) const { return m_cursors.count(upper(alias)) != 0; }

void Workspace::close(std::string_view alias) {
  auto it = m_cursors.find(upper(alias));
  if (it == m_cursors.end()) return;
  Cursor* c = it->second.get();
  // Relations hold plain pointers to their child, so those leading to this cursor must go before
  // it is destroyed.
  for (auto& [name, other] : m_cursors)
    std::erase_if(other->m_relations, [&](const Cursor::Relation& r) { return r.child == c; });
  m_slots[static_cast<std::size_t>(c->m_slot)] = nullptr;
  m_cursors.erase(it);
}

void Workspace::closeAll() {
  for (auto& [name, c] : m_cursors) c->m_relations.clear();
  m_cursors.clear();
  std::fill(m_slots.begin(), m_slots.end(), nullptr);
  m_tables.clear();
}

std::vector<std::string> Workspace::aliases() const {
  std::vector<std::string> out;
  for (auto& [name, c] : m_cursors) out.push_back(name);
  return out;
}

BoundExpression Workspace::bindExpression(std::string_view source, std::string_view defaultAlias) {
  Cursor* def = find(defaultAlias);
  const Codec& codec = def ? def->dbf().codec() : Codec::cp949();
  return bindExpression(parse(source, codec), defaultAlias);
}

BoundExpression Workspace::bindExpression(const Expression& expr, std::string_view defaultAlias) {
  // Binding calls back into resolveField and resolveCursor, which read m_defaultAlias for names
  // without an alias, so it must be set first.
  m_defaultAlias = upper(defaultAlias);
  return bind(expr, *this);
}

Cursor* Workspace::slot(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_slots.size()) return nullptr;
  return m_slots[static_cast<std::size_t>(index)];
}

std::optional<FieldRef> Workspace::resolveField(std::string_view alias, std::string_view name) const {
  auto it = m_cursors.find(alias.empty() ? m_defaultAlias : upper(alias));
  if (it == m_cursors.end()) return std::nullopt;
  const DbfTable& t = it->second->dbf();
  int i = t.fieldIndex(name);
  // The null-flags column is reported as not found, so expressions cannot name it.
  if (i < 0 || t.field(i).type == FieldType::NullFlags) return std::nullopt;
  return FieldRef{it->second->m_slot, i, t.field(i)};
}

std::optional<int> Workspace::resolveCursor(std::string_view alias) const {
  auto it = m_cursors.find(alias.empty() ? m_defaultAlias : upper(alias));
  if (it == m_cursors.end()) return std::nullopt;
  return it->second->m_slot;
}

FieldBytes Workspace::field(const FieldRef& ref) const {
  Cursor* c = slot(ref.cursor);
  // A cursor closed since the expression was bound reads as null with no bytes.
  if (!c) return FieldBytes{{}, true};
  RecordView row = (m_override.first == ref.cursor && m_override.second) ? *m_override.second : RecordView(c->m_current);
  const DbfTable& t = c->dbf();
  FieldBytes out;
  out.null = t.isNull(row, ref.index);
  const Field& f = ref.field;
  if (isMemoType(f.type)) {
    m_memo = t.memo(row, ref.index);
    out.bytes = m_memo;
  } else if (f.type == FieldType::Varchar || f.type == FieldType::Varbinary) {
    m_memo = t.text(row, ref.index);
    // Varchar text is put back into the table's own encoding, to match the raw bytes returned for
    // plain fields; Varbinary and binary Varchar values are passed on as they come.
    if (f.type == FieldType::Varchar && !(f.flags & kFieldBinary)) m_memo = t.codec().encode(m_memo);
    out.bytes = m_memo;
  } else {
    out.bytes = t.raw(row, ref.index);
  }
  return out;
}

bool Workspace::deleted(int cursor) const {
  Cursor* c = slot(cursor);
  if (!c) return false;
  if (m_override.first == cursor && m_override.second) return DbfTable::deleted(*m_override.second);
  return c->deleted();
}

RecNo Workspace::recno(int cursor) const {
  Cursor* c = slot(cursor);
  if (!c) return 0;
  if (m_override.first == cursor && m_override.second) return m_override.second->recno;
  return c->recno();
}

}  // namespace zentavo::store
