#include "store/cursor.h"

#include <algorithm>
#include <cctype>

#include "store/error.h"
#include "store/expr/expression.h"
#include "store/expr/index_key.h"

namespace zentavo::store {

namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The smallest byte string greater than every string that begins with s, or
// nullopt when there is none (s is all 0xFF).
std::optional<std::string> prefixSuccessor(std::string s) {
  while (!s.empty()) {
    auto last = static_cast<unsigned char>(s.back());
    if (last < 0xFF) {
      s.back() = static_cast<char>(last + 1);
      return s;
    }
    s.pop_back();
  }
  return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------
// Cursor: moving

Cursor::Cursor(Workspace& workspace, std::shared_ptr<Table> table, std::string alias, int slot)
    : m_workspace(workspace), m_table(std::move(table)), m_alias(std::move(alias)), m_slot(slot) {
  goTop();
}

void Cursor::loadRecord(RecNo recno) {
  dbf().readInto(recno, m_current);
  m_recno = recno;
  m_eof = false;
}

void Cursor::setEof() {
  m_eof = true;
  m_recno = dbf().recordCount() + 1;
  m_current = dbf().blank();
  m_current.recno = m_recno;
  m_pos = CdxPosition();
}

bool Cursor::visible() {
  if (m_eof) return false;
  if (m_workspace.deletedHidden() && DbfTable::deleted(m_current)) return false;
  if (m_filter && !m_filter->test(m_workspace)) return false;
  return true;
}

bool Cursor::stepPhysical(int direction) {
  RecNo count = dbf().recordCount();
  long r = static_cast<long>(m_recno);
  while (true) {
    r += direction;
    if (r < 1 || r > static_cast<long>(count)) return false;
    loadRecord(static_cast<RecNo>(r));
    if (visible()) return true;
  }
}

bool Cursor::stepOrdered(int direction) {
  bool forward = (direction > 0) != m_descending;
  if (m_pos.atEnd()) return false;
  while (true) {
    bool moved = forward ? m_tag->next(m_pos) : m_tag->prev(m_pos);
    if (!moved) return false;
    if (!dbf().exists(m_pos.recno())) continue;
    loadRecord(m_pos.recno());
    if (visible()) return true;
  }
}

void Cursor::goTop() {
  m_bof = false;
  if (m_tag) {
    m_pos = m_descending ? m_tag->last() : m_tag->first();
    if (!m_pos.atEnd() && dbf().exists(m_pos.recno())) {
      loadRecord(m_pos.recno());
      if (visible() || stepOrdered(1)) return afterMove();
    }
  } else {
    m_recno = 0;
    if (stepPhysical(1)) return afterMove();
  }
  setEof();
  m_bof = true;
  afterMove();
}

void Cursor::goBottom() {
  m_bof = false;
  if (m_tag) {
    m_pos = m_descending ? m_tag->first() : m_tag->last();
    if (!m_pos.atEnd() && dbf().exists(m_pos.recno())) {
      loadRecord(m_pos.recno());
      if (visible() || stepOrdered(-1)) return afterMove();
    }
  } else {
    m_recno = dbf().recordCount() + 1;
    if (stepPhysical(-1)) return afterMove();
  }
  setEof();
  m_bof = true;
  afterMove();
}

void Cursor::skip(int n) {
  if (n == 0) {
    refresh();
    return;
  }
  if (n > 0) {
    if (m_eof) return;
    m_bof = false;
    for (int i = 0; i < n; ++i) {
      bool ok = m_tag ? stepOrdered(1) : stepPhysical(1);
      if (!ok) {
        setEof();
        break;
      }
    }
    afterMove();
    return;
  }
  if (m_eof) {
    goBottom();
    if (m_eof) return;
    ++n;
  }
  for (int i = 0; i < -n; ++i) {
    RecNo keepRecno = m_recno;
    CdxPosition keepPos = m_pos;
    bool ok = m_tag ? stepOrdered(-1) : stepPhysical(-1);
    if (!ok) {
      // Before the first row: BOF, with the pointer back on the first row.
      m_pos = keepPos;
      loadRecord(keepRecno);
      m_bof = true;
      break;
    }
  }
  afterMove();
}

void Cursor::go(RecNo recno) {
  m_bof = false;
  if (!dbf().exists(recno)) {
    setEof();
  } else {
    loadRecord(recno);
    syncOrderPosition();
  }
  afterMove();
}

void Cursor::refresh() {
  if (m_eof) {
    m_current = dbf().blank();
    m_current.recno = m_recno;
    return;
  }
  loadRecord(m_recno);
}

void Cursor::syncOrderPosition() {
  if (!m_tag || m_eof) return;
  m_pos = m_tag->seek(m_table->keyOf(m_orderName, m_current), m_recno);
}

void Cursor::afterMove() {
  for (Relation& rel : m_relations) {
    Value key = rel.key.evaluate(m_workspace);
    Cursor& child = *rel.child;
    if (child.m_tag)
      child.seek(key, false);
    else if (key.kind() == ValueKind::Number)
      child.go(static_cast<RecNo>(std::max(0.0, key.number())));
    else
      child.setEof();
  }
}

// ---------------------------------------------------------------------------
// Orders and seeks

void Cursor::setOrder(std::string_view tag) {
  if (tag.empty()) {
    m_tag.reset();
    m_orderName.clear();
    m_descending = false;
    return;
  }
  CdxTag t = m_table->tag(tag);
  CdxTagInfo info = t.info();
  m_tag = t;
  m_orderName = info.name;
  m_descending = info.descending;
  m_keyLength = info.keyLength;
  m_keyKind = m_table->tagKey(info.name).kind();
  syncOrderPosition();
}

bool Cursor::seekKey(std::string_view keyBytes, bool near) {
  if (!m_tag) throwError(ErrorCode::Invalid, dbf().path().string() + ": seek needs an index order");
  m_bof = false;
  std::string key(keyBytes.substr(0, static_cast<std::size_t>(m_keyLength)));
  CdxPosition pos;
  if (!m_descending) {
    pos = m_tag->seek(key);
  } else {
    // Stored ascending: the first match walking backwards is the last entry with
    // the prefix, and otherwise the largest smaller key.
    auto succ = prefixSuccessor(key);
    pos = succ ? m_tag->seek(*succ) : CdxPosition();
    if (pos.atEnd())
      pos = m_tag->last();
    else if (!m_tag->prev(pos))
      pos = CdxPosition();
  }
  m_pos = pos;
  while (!m_pos.atEnd()) {
    bool match = m_pos.startsWith(key);
    if (!match && !near) break;
    if (dbf().exists(m_pos.recno())) {
      loadRecord(m_pos.recno());
      if (visible()) {
        afterMove();
        return match;
      }
    }
    bool moved = m_descending ? m_tag->prev(m_pos) : m_tag->next(m_pos);
    if (!moved) break;
  }
  setEof();
  afterMove();
  return false;
}

bool Cursor::seek(const Value& key, bool near) {
  if (!m_tag) throwError(ErrorCode::Invalid, dbf().path().string() + ": seek needs an index order");
  if (key.kind() == ValueKind::Text) return seekKey(key.text(), near);
  return seekKey(keyBytes(key, m_keyLength, &dbf().codec()), near);
}

bool Cursor::seek(std::string_view key, bool near) {
  if (!m_tag) throwError(ErrorCode::Invalid, dbf().path().string() + ": seek needs an index order");
  if (m_keyKind == ValueKind::Number) {
    Value v = Value::number(std::strtod(std::string(key).c_str(), nullptr));
    return seek(v, near);
  }
  return seekKey(dbf().codec().encode(key, "seek key"), near);
}

// ---------------------------------------------------------------------------
// Filters and relations

void Cursor::bindFilter(const Expression& expr) {
  BoundExpression bound = m_workspace.bindExpression(expr, m_alias);
  if (bound.kind() != ValueKind::Logical)
    throwError(ErrorCode::BadExpression, "filter of " + m_alias + ": the condition is not logical");
  m_filter.emplace(std::move(bound));
}

void Cursor::setFilter(std::string_view expression) {
  if (expression.find_first_not_of(' ') == std::string_view::npos) {
    m_filter.reset();
    m_filterText.clear();
    return;
  }
  Expression expr = parse(expression, dbf().codec());
  bindFilter(expr);
  m_filterText = std::string(expression);
}

void Cursor::setFilter(const ExprNode& tree) {
  std::string source = renderSource(tree, dbf().codec());
  setFilter(source);
}

void Cursor::setRelation(std::string_view keyExpression, Cursor& child) {
  m_relations.push_back(Relation{m_workspace.bindExpression(keyExpression, m_alias), &child});
  afterMove();
}

void Cursor::clearRelations() { m_relations.clear(); }

Value Cursor::evaluate(std::string_view expression) { return m_workspace.bindExpression(expression, m_alias).evaluate(m_workspace); }

// ---------------------------------------------------------------------------
// Fields and changes

std::string Cursor::text(std::string_view fieldName) const {
  int f = field(fieldName);
  FieldType t = dbf().field(f).type;
  if (t == FieldType::Character || t == FieldType::Memo || t == FieldType::Varchar) return dbf().text(m_current, f);
  return dbf().valueText(m_current, f);
}

std::string Cursor::trimmed(std::string_view fieldName) const {
  std::string t = text(fieldName);
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

double Cursor::number(std::string_view fieldName) const { return dbf().number(m_current, field(fieldName)); }

bool Cursor::logical(std::string_view fieldName) const { return dbf().logical(m_current, field(fieldName)); }

void Cursor::writeCurrent(const std::function<void(DbfTable&, Record&)>& change) {
  if (m_eof) throwError(ErrorCode::Invalid, dbf().path().string() + ": no current row to change (end of file)");
  DbfTable& t = dbf();
  bool heldBefore = t.holdsLock(m_recno);
  t.lockRecord(m_recno);
  try {
    t.readInto(m_recno, m_current);
    change(t, m_current);
    t.write(m_current);
  } catch (...) {
    if (!heldBefore) t.unlockRecord(m_recno);
    loadRecord(m_recno);
    throw;
  }
  if (!heldBefore) t.unlockRecord(m_recno);
  syncOrderPosition();
}

void Cursor::setText(std::string_view fieldName, std::string_view utf8) {
  int f = field(fieldName);
  writeCurrent([&](DbfTable& t, Record& r) { t.setText(r, f, utf8); });
}

void Cursor::setNumber(std::string_view fieldName, double value) {
  int f = field(fieldName);
  writeCurrent([&](DbfTable& t, Record& r) { t.setNumber(r, f, value); });
}

void Cursor::setLogical(std::string_view fieldName, bool value) {
  int f = field(fieldName);
  writeCurrent([&](DbfTable& t, Record& r) { t.setLogical(r, f, value); });
}

void Cursor::replace(const std::function<void(DbfTable&, Record&)>& change) { writeCurrent(change); }

RecNo Cursor::appendBlank(const std::function<void(DbfTable&, Record&)>& fill) {
  Record r = dbf().blank();
  if (fill) fill(dbf(), r);
  RecNo recno = dbf().append(r);
  m_bof = false;
  loadRecord(recno);
  syncOrderPosition();
  afterMove();
  return recno;
}

void Cursor::markDeleted() {
  writeCurrent([](DbfTable&, Record& r) { DbfTable::setDeleted(r, true); });
}

void Cursor::recall() {
  writeCurrent([](DbfTable&, Record& r) { DbfTable::setDeleted(r, false); });
}

// ---------------------------------------------------------------------------
// Views for grids

std::vector<RecNo> Cursor::viewRecords() {
  DbfTable& t = dbf();
  bool hideDeleted = m_workspace.deletedHidden();
  RecNo count = t.recordCount();
  std::vector<bool> show;
  bool everyRow = !hideDeleted && !m_filter;
  if (!everyRow) {
    show.assign(static_cast<std::size_t>(count) + 1, false);
    DbfTable::Scanner scan(t);
    RecordView row;
    while (scan.next(row)) {
      if (hideDeleted && DbfTable::deleted(row)) continue;
      if (m_filter) {
        m_workspace.overrideRow(m_slot, &row);
        bool ok = m_filter->test(m_workspace);
        m_workspace.overrideRow(-1, nullptr);
        if (!ok) continue;
      }
      show[row.recno] = true;
    }
  }
  std::vector<RecNo> view;
  if (!m_tag) {
    view.reserve(count);
    for (RecNo r = 1; r <= count; ++r)
      if (everyRow || show[r]) view.push_back(r);
    return view;
  }
  for (CdxPosition pos = m_tag->first(); !pos.atEnd();) {
    RecNo r = pos.recno();
    if (r >= 1 && r <= count && (everyRow || show[r])) view.push_back(r);
    if (!m_tag->next(pos)) break;
  }
  if (m_descending) std::reverse(view.begin(), view.end());
  return view;
}

long Cursor::positionIn(const std::vector<RecNo>& view, RecNo recno, const std::vector<long>* index) {
  if (index) return recno < index->size() ? (*index)[recno] : -1;
  auto it = std::find(view.begin(), view.end(), recno);
  return it == view.end() ? -1 : static_cast<long>(it - view.begin());
}

// ---------------------------------------------------------------------------
// Listing a view in steps

namespace {
constexpr std::uint8_t kKnown = 1;
constexpr std::uint8_t kVisible = 2;
constexpr std::uint8_t kListed = 4;

}  // namespace

ViewLister::ViewLister(Cursor& cursor, RecNo start) : m_cursor(cursor) {
  DbfTable& t = cursor.dbf();
  m_count = t.recordCount();
  m_tag = cursor.m_tag;
  m_descending = cursor.m_descending;
  m_hideDeleted = cursor.m_workspace.deletedHidden();
  if (cursor.m_filter) m_filter.emplace(cursor.m_workspace.bindExpression(cursor.m_filter->expression(), cursor.m_alias));
  m_everyRow = !m_hideDeleted && !m_filter;
  m_state.assign(static_cast<std::size_t>(m_count) + 1, 0);
  bool inside = start >= 1 && start <= m_count;
  if (!m_tag) {
    m_fwd.ascending = true;
    m_fwd.next = inside ? start : m_count + 1;
    m_fwd.done = m_fwd.next > m_count;
    m_bwd.ascending = false;
    m_bwd.next = inside ? start - 1 : m_count;
    m_bwd.done = m_bwd.next < 1;
    return;
  }
  // Walks in view order go down the tag when it is descending.
  bool up = !m_descending;
  // Sorting the keys of a sparse view stands in for the tag only when every row
  // is in it: no FOR clause, no unique keys.
  CdxTagInfo info = m_tag->info();
  m_collect = !m_everyRow && info.forExpression.empty() && !info.unique;
  if (!inside) {
    m_fwd.done = true;
    startWalk(m_bwd, !up, m_descending ? m_tag->first() : m_tag->last(), true);
    return;
  }
  t.readInto(start, m_scratch);
  m_start = start;
  m_startKey = cursor.m_table->keyOf(cursor.m_orderName, m_scratch);
  CdxPosition pos = m_tag->seek(m_startKey, start);
  bool exact = !pos.atEnd() && pos.recno() == start;
  // pos is the first entry at or above the start row in ascending tag order.
  if (!m_descending || exact) {
    startWalk(m_fwd, up, pos, true);
    startWalk(m_bwd, !up, pos, false);
  } else {
    startWalk(m_fwd, false, pos, false);
    startWalk(m_bwd, true, pos, true);
  }
}

void ViewLister::startWalk(Walk& w, bool ascending, CdxPosition pos, bool inclusive) {
  w.ascending = ascending;
  if (pos.atEnd()) {
    // Past the last entry: only a walk down has anything, from the last entry on.
    if (ascending) {
      w.done = true;
      return;
    }
    pos = m_tag->last();
    inclusive = true;
    if (pos.atEnd()) {
      w.done = true;
      return;
    }
  }
  w.pos = pos;
  w.inclusive = inclusive;
}

void ViewLister::refill(Walk& w) {
  w.batch.clear();
  w.at = 0;
  std::size_t k = w.batchSize;
  w.batchSize = std::min<std::size_t>(w.batchSize * 4, 8192);
  if (w.ascending) {
    CdxPosition p = w.pos;
    w.batch = m_tag->read(p, w.inclusive ? k : k + 1);
    // Drop the entry handed out last (unless a change removed it meanwhile).
    if (!w.inclusive && !w.batch.empty() && w.batch.front().recno == w.pos.recno() && w.batch.front().key == w.pos.key())
      w.batch.erase(w.batch.begin());
    w.pos = p;
  } else {
    CdxPosition p = w.pos;
    std::int64_t moved = -m_tag->skip(p, -static_cast<std::int64_t>(w.inclusive ? k - 1 : k));
    CdxPosition farthest = p;
    std::size_t count = static_cast<std::size_t>(moved) + (w.inclusive ? 1 : 0);
    if (count > 0) w.batch = m_tag->read(p, count);
    std::reverse(w.batch.begin(), w.batch.end());
    w.pos = farthest;
  }
  w.inclusive = false;
  if (w.batch.empty()) w.done = true;
}

bool ViewLister::nextEntry(Walk& w, RecNo& recno) {
  if (w.done) return false;
  if (w.useSorted) {
    recno = w.sorted[w.at++];
    w.done = w.at >= w.sorted.size();
    return true;
  }
  if (!m_tag) {
    recno = w.next;
    if (w.ascending)
      w.done = ++w.next > m_count;
    else
      w.done = --w.next < 1;
    return true;
  }
  if (w.at >= w.batch.size()) {
    refill(w);
    if (w.done) return false;
  }
  recno = w.batch[w.at++].recno;
  return true;
}

std::size_t ViewLister::step(Walk& w, std::vector<RecNo>& out, std::size_t n, std::size_t examine) {
  std::size_t added = 0;
  RecNo r = 0;
  for (std::size_t seen = 0; added < n && seen < examine && nextEntry(w, r); ++seen) {
    if (visible(r) && claim(r)) {
      out.push_back(r);
      ++added;
    }
  }
  return added;
}

std::size_t ViewLister::forward(std::vector<RecNo>& out, std::size_t n, std::size_t examine) {
  return step(m_fwd, out, n, examine);
}

std::size_t ViewLister::backward(std::vector<RecNo>& out, std::size_t n, std::size_t examine) {
  return step(m_bwd, out, n, examine);
}

bool ViewLister::test(const RecordView& row) {
  if (m_hideDeleted && DbfTable::deleted(row)) return false;
  if (!m_filter) return true;
  // Evaluation never throws, so the override cannot be left behind.
  m_cursor.m_workspace.overrideRow(m_cursor.m_slot, &row);
  bool ok = m_filter->test(m_cursor.m_workspace);
  m_cursor.m_workspace.overrideRow(-1, nullptr);
  return ok;
}

bool ViewLister::visible(RecNo recno) {
  if (!m_cursor.dbf().exists(recno)) return false;
  if (m_everyRow) return true;
  if (recno < m_state.size() && (m_state[recno] & kKnown)) return (m_state[recno] & kVisible) != 0;
  m_cursor.dbf().readInto(recno, m_scratch);
  bool ok = test(m_scratch);
  if (recno < m_state.size()) m_state[recno] |= static_cast<std::uint8_t>(kKnown | (ok ? kVisible : 0));
  return ok;
}

bool ViewLister::claim(RecNo recno) {
  if (recno >= m_state.size()) m_state.resize(static_cast<std::size_t>(recno) + 1, 0);
  if (m_state[recno] & kListed) return false;
  m_state[recno] |= kListed;
  return true;
}

bool ViewLister::prescan(std::size_t n) {
  if (m_everyRow || m_scanDone) return false;
  if (!m_scan) m_scan.emplace(m_cursor.dbf());
  RecordView row;
  for (std::size_t i = 0; i < n; ++i) {
    if (!m_scan->next(row) || row.recno > m_count) {
      m_scanDone = true;
      m_scan.reset();
      if (m_collect) sortSparseView();
      return false;
    }
    std::uint8_t& s = m_state[row.recno];
    if (!(s & kKnown)) s |= static_cast<std::uint8_t>(kKnown | (test(row) ? kVisible : 0));
    if (m_collect && (s & kVisible)) {
      if (m_keys.size() >= m_count / 16) {
        m_collect = false;
        std::vector<std::pair<std::string, RecNo>>().swap(m_keys);
      } else {
        m_keys.emplace_back(m_cursor.m_table->keyOf(m_cursor.m_orderName, row), row.recno);
      }
    }
  }
  return true;
}

void ViewLister::sortSparseView() {
  std::sort(m_keys.begin(), m_keys.end());
  // Rows at or past the start row's place go forward, the others backward, each
  // nearest the start first.
  // Started past the end: every row lies before the start.
  auto split = m_start ? std::lower_bound(m_keys.begin(), m_keys.end(), std::pair(m_startKey, m_start))
                       : (m_descending ? m_keys.begin() : m_keys.end());
  std::vector<RecNo> above, below;
  for (auto it = split; it != m_keys.end(); ++it) above.push_back(it->second);
  for (auto it = split; it != m_keys.begin();) below.push_back((--it)->second);
  if (m_descending) {
    // Descending: the start row itself (when in the tag) belongs forward.
    if (split != m_keys.end() && split->second == m_start && split->first == m_startKey) {
      below.insert(below.begin(), m_start);
      above.erase(above.begin());
    }
    std::swap(above, below);
  }
  m_fwd.sorted = std::move(above);
  m_bwd.sorted = std::move(below);
  m_fwd.useSorted = m_bwd.useSorted = true;
  m_fwd.at = m_bwd.at = 0;
  m_fwd.done = m_fwd.sorted.empty();
  m_bwd.done = m_bwd.sorted.empty();
  m_collect = false;
  std::vector<std::pair<std::string, RecNo>>().swap(m_keys);
}

// ---------------------------------------------------------------------------
// Workspace

Workspace::Workspace() = default;

Workspace::~Workspace() { closeAll(); }

Cursor& Workspace::use(const std::filesystem::path& path, std::string_view alias, OpenMode mode) {
  std::string name = upper(alias.empty() ? path.stem().string() : std::string(alias));
  std::error_code ec;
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
    if (table && !(table->dbf().mode() == mode || (mode == OpenMode::ReadOnly))) table.reset();
  }
  if (!table) {
    table = Table::open(path, mode);
    m_tables[key] = table;
  }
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
