#include "store/cursor.h"

#include <time.h>

#include <algorithm>
#include <cctype>

#include "store/error.h"
#include "store/expr/expression.h"
#include "store/expr/index_key.h"
#include "store/workspace.h"

namespace zentavo::store {

namespace {

// The smallest byte string greater than every string that begins with s, or
// nullopt when there is none (s is all 0xFF).
std::optional<std::string> prefixSuccessor(std::string s) {
  // A trailing 0xFF cannot be raised, so it is dropped and the byte before it is raised instead:
  // "AB" gives "AC", and the bytes 41 FF give 42.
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

// A walk reads its rows one at a time for this many steps before it reads
// ahead, so that a short walk reads no rows it does not reach.
constexpr std::size_t kStepsAlone = 8;
constexpr std::size_t kMostStepsAlone = 1u << 16;
// Rows read ahead at first; each read that is used up doubles the next, up to
// kMaxReadAheadBytes of rows.
constexpr std::size_t kFirstReadAhead = 32;
constexpr std::size_t kCloseReadAheadBytes = 256u << 10;
constexpr std::size_t kMaxReadAheadBytes = 16u << 20;
// A read ahead whose reads took fewer rows each than this, or read more than
// this many times its rows' bytes, was spread thin.
constexpr std::size_t kRowsPerRead = 64;
constexpr std::size_t kBytesPerRow = 4;
// Row buffers larger than this are given back when a walk ends.
constexpr std::size_t kKeptReadAheadBytes = 256u << 10;

// A clock of a few milliseconds' grain that costs no system call.
std::int64_t coarseMilliseconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

// ---------------------------------------------------------------------------
// Cursor: moving

Cursor::Cursor(Workspace& workspace, std::shared_ptr<Table> table, std::string alias, int slot)
    : m_workspace(workspace), m_table(std::move(table)), m_alias(std::move(alias)), m_slot(slot) {
  // No tag or filter is set yet, so this walks the physical order.
  goTop();
}

void Cursor::loadRecord(RecNo recno) {
  // Read aside first: a failed read leaves the current row as it was.
  dbf().readInto(recno, m_spare);
  std::swap(m_current, m_spare);
  m_recno = recno;
  m_eof = false;
  m_nearStart = 0;
}

// ---------------------------------------------------------------------------
// Reading a walk's rows ahead

void Cursor::loadStep(RecNo recno, int direction) {
  if (!takeReadAhead(recno, direction)) readStep(recno, direction);
}

bool Cursor::takeReadAhead(RecNo recno, int direction) {
  ReadAhead& a = m_ahead;
  if (a.direction != direction) {
    dropReadAhead();
    a.direction = direction;
  }
  if (a.at >= a.recnos.size()) return false;
  if (a.recnos[a.at] == recno && a.stamp == dbf().changeStamp() && coarseMilliseconds() - a.readAtMs <= kReadAheadMs) {
    // Straight into the current row: a copy out of memory cannot fail.
    const std::size_t length = dbf().recordLength();
    m_current.recno = recno;
    m_current.bytes.assign(a.rows.data() + a.at * length, length);
    ++a.at;
    m_recno = recno;
    m_eof = false;
    m_nearStart = 0;
    return true;
  }
  // Too old, written or locked since, or the index changed under the walk:
  // rows alone again for a while, then a read ahead of about what was used.
  // A walk that writes as it goes or moves slowly uses little of what it
  // reads ahead, so it waits twice as long each time before the next.
  const std::size_t used = a.at, alone = a.alone;
  dropReadAhead();
  a.direction = direction;
  a.size = std::clamp<std::size_t>(2 * used, kStepsAlone, kFirstReadAhead);
  if (used < alone) a.alone = std::min<std::size_t>(2 * alone, kMostStepsAlone);
  return false;
}

void Cursor::readStep(RecNo recno, int direction) {
  ReadAhead& a = m_ahead;
  if (!a.recnos.empty()) {
    // All taken: the next read ahead is longer. Rows that lie close together
    // take few reads at a modest length already; rows spread over the file
    // take a read each, or many bytes between them, until the read ahead is
    // long enough for its reads to pass over the gaps between them.
    const std::size_t length = dbf().recordLength();
    const std::size_t n = a.recnos.size();
    if (a.buffers.reads * kRowsPerRead > n || a.buffers.bytesRead > kBytesPerRow * n * length)
      a.size = std::min(2 * a.size, std::max<std::size_t>(kFirstReadAhead, kMaxReadAheadBytes / length));
    else
      a.size = std::max(a.size, std::min(2 * a.size, std::max<std::size_t>(kFirstReadAhead, kCloseReadAheadBytes / length)));
    a.recnos.clear();
  }
  if (++a.steps > a.alone && fillReadAhead(recno, direction) && takeReadAhead(recno, direction)) return;
  loadRecord(recno);
}

bool Cursor::fillReadAhead(RecNo recno, int direction) {
  ReadAhead& a = m_ahead;
  a.recnos.clear();
  a.at = 0;
  if (a.size == 0) a.size = kFirstReadAhead;
  try {
    const RecNo count = dbf().recordCount();
    if (m_tag) {
      m_tag->recnosFrom(m_pos, (direction > 0) != m_descending, m_scope, a.size, a.recnos);
      // Entries past the record count (an append in flight) are stepped over.
      std::erase_if(a.recnos, [count](RecNo r) { return r == 0 || r > count; });
    } else {
      for (RecNo r = recno; r >= 1 && r <= count && a.recnos.size() < a.size; r += direction) a.recnos.push_back(r);
    }
    if (a.recnos.empty() || a.recnos.front() != recno) {
      a.recnos.clear();
      return false;
    }
    dbf().readRecords(a.recnos, a.rows, a.buffers);
    // Taken after the read: reading may first write out the rows an exclusive
    // open gathered.
    a.stamp = dbf().changeStamp();
    a.readAtMs = coarseMilliseconds();
  } catch (const Error&) {
    // The step reads its row alone, and that read reports what fails.
    a.recnos.clear();
    return false;
  }
  return true;
}

void Cursor::dropReadAhead() {
  ReadAhead& a = m_ahead;
  a.recnos.clear();
  a.at = 0;
  a.direction = 0;
  a.steps = 0;
  a.alone = kStepsAlone;
  a.size = 0;
  if (a.rows.capacity() > kKeptReadAheadBytes) {
    std::string().swap(a.rows);
    std::vector<RecNo>().swap(a.recnos);
    a.buffers = {};
  }
}

void Cursor::setEof() {
  dropReadAhead();
  m_eof = true;
  m_nearStart = 0;
  m_recno = dbf().recordCount() + 1;
  m_current = dbf().blank();
  m_current.recno = m_recno;
  m_pos = CdxPosition();
}

bool Cursor::deletedHidden() const { return !m_deletedShown && m_workspace.deletedHidden(); }

bool Cursor::visible() {
  if (m_eof) return false;
  if (m_tag && !inScope(m_pos)) return false;
  if (deletedHidden() && DbfTable::deleted(m_current)) return false;
  if (m_filter && !m_filter->test(m_workspace)) return false;
  return true;
}

bool Cursor::stepPhysical(int direction) {
  long r = static_cast<long>(m_recno);
  while (true) {
    r += direction;
    if (r < 1) return false;
    // A row read ahead was in the table when it was read; any other is looked
    // for in the count as it stands.
    if (!takeReadAhead(static_cast<RecNo>(r), direction)) {
      if (r > static_cast<long>(dbf().recordCount())) return false;
      readStep(static_cast<RecNo>(r), direction);
    }
    if (visible()) return true;
  }
}

bool Cursor::stepOrdered(int direction) {
  bool forward = (direction > 0) != m_descending;
  if (m_pos.atEnd()) return false;
  while (true) {
    // A step out of the scope comes back; without a scope there is none to leave.
    if (!m_scope.empty()) m_keptPos = m_pos;
    bool moved = forward ? m_tag->next(m_pos) : m_tag->prev(m_pos);
    if (moved && !inScope(m_pos)) {
      m_pos = m_keptPos;
      moved = false;
    }
    if (!moved) return false;
    if (!dbf().exists(m_pos.recno())) continue;
    loadStep(m_pos.recno(), direction);
    if (visible()) return true;
  }
}

void Cursor::goTop() {
  dropReadAhead();
  m_bof = false;
  if (m_tag) {
    m_pos = m_descending ? scopeLast() : scopeFirst();
    if (!m_pos.atEnd()) {
      if (dbf().exists(m_pos.recno())) {
        loadRecord(m_pos.recno());
        if (visible()) return afterMove();
      }
      if (stepOrdered(1)) return afterMove();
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
  dropReadAhead();
  m_bof = false;
  if (m_tag) {
    m_pos = m_descending ? scopeFirst() : scopeLast();
    if (!m_pos.atEnd()) {
      if (dbf().exists(m_pos.recno())) {
        loadRecord(m_pos.recno());
        if (visible()) return afterMove();
      }
      if (stepOrdered(-1)) return afterMove();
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
  // Re-reads the row only; the children are not moved.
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
    // Going from EOF to the last row uses up one step: skip(-3) goes to the bottom and then takes
    // two more.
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
  dropReadAhead();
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
  dropReadAhead();
  if (m_eof) {
    m_current = dbf().blank();
    m_current.recno = m_recno;
    return;
  }
  loadRecord(m_recno);
}

void Cursor::syncOrderPosition() {
  if (!m_tag || m_eof) return;
  // The record number is part of the seek because several rows may share a key.
  m_pos = m_tag->seek(m_table->keyOf(m_orderName, m_current), m_recno);
}

void Cursor::afterMove() {
  for (Relation& rel : m_relations) {
    // A child with an order seeks the key exactly. Without one, a number is taken as a record
    // number, with negatives raised to 0, and any other kind sends the child to EOF. Since seek
    // and go run the child's own afterMove, relations must not form a circle.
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
  dropReadAhead();
  m_scope.clear();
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
  std::string key = placeSeek(keyBytes);
  bool stopped = false;
  return walkFromSeek(key, near, SIZE_MAX, stopped);
}

std::string Cursor::placeSeek(std::string_view keyBytes) {
  if (!m_tag) throwError(ErrorCode::Invalid, dbf().path().string() + ": seek needs an index order");
  dropReadAhead();
  m_bof = false;
  std::string key(keyBytes.substr(0, static_cast<std::size_t>(m_keyLength)));
  CdxPosition pos;
  if (!m_descending) {
    pos = m_tag->seek(key);
    // A key before the scope: the scope's first entry is the next higher.
    if (!m_scope.empty() && !pos.atEnd() && !inScope(pos) && pos.key() < std::string_view(m_scope)) pos = scopeFirst();
  } else {
    // Stored ascending: the first match walking backwards is the last entry with
    // the prefix, and otherwise the largest smaller key.
    auto succ = prefixSuccessor(key);
    pos = succ ? m_tag->seek(*succ) : CdxPosition();
    if (pos.atEnd())
      pos = m_tag->last();
    else if (!m_tag->prev(pos))
      pos = CdxPosition();
    // A key after the scope: the scope's last entry is the next lower.
    if (!m_scope.empty() && !pos.atEnd() && !inScope(pos) && pos.key() > std::string_view(m_scope)) pos = scopeLast();
  }
  m_pos = pos;
  return key;
}

bool Cursor::walkFromSeek(std::string_view key, bool near, std::size_t examine, bool& stopped) {
  stopped = false;
  for (std::size_t seen = 0; !m_pos.atEnd() && inScope(m_pos); ++seen) {
    if (seen == examine) {
      stopped = true;
      break;
    }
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

bool Cursor::seekNearWithin(std::string_view keyBytes, std::size_t examine) {
  std::string key = placeSeek(keyBytes);
  const RecNo start = !m_pos.atEnd() && inScope(m_pos) ? m_pos.recno() : 0;
  bool stopped = false;
  bool found = walkFromSeek(key, true, examine, stopped);
  if (stopped) m_nearStart = start;
  return found;
}

void Cursor::setScope(std::string_view prefix) {
  if (!m_tag) throwError(ErrorCode::Invalid, dbf().path().string() + ": a scope needs an index order");
  // Text keys are compared in the table's code page, so the prefix is encoded first; for other
  // kinds it is taken as raw key bytes.
  setScopeKey(m_keyKind == ValueKind::Text ? dbf().codec().encode(prefix, "scope") : std::string(prefix));
}

void Cursor::setScopeKey(std::string_view keyBytes) {
  if (!m_tag) throwError(ErrorCode::Invalid, dbf().path().string() + ": a scope needs an index order");
  dropReadAhead();
  m_scope = std::string(keyBytes.substr(0, static_cast<std::size_t>(m_keyLength)));
}

CdxPosition Cursor::firstWith(const CdxTag& tag, const std::string& prefix) {
  if (prefix.empty()) return tag.first();
  CdxPosition pos = tag.seek(prefix);
  // The seek stops at the first entry not below the prefix, so this one test shows whether any
  // entry begins with it.
  return pos.startsWith(prefix) ? pos : CdxPosition();
}

CdxPosition Cursor::lastWith(const CdxTag& tag, const std::string& prefix) {
  if (prefix.empty()) return tag.last();
  // The last entry with the prefix comes just before the first one at or above its successor. A
  // prefix of 0xFF bytes has no successor, so the tag's last entry is tried.
  auto succ = prefixSuccessor(prefix);
  CdxPosition pos = succ ? tag.seek(*succ) : CdxPosition();
  if (pos.atEnd())
    pos = tag.last();
  else if (!tag.prev(pos))
    return CdxPosition();
  return pos.startsWith(prefix) ? pos : CdxPosition();
}

bool Cursor::seek(const Value& key, bool near) {
  if (!m_tag) throwError(ErrorCode::Invalid, dbf().path().string() + ": seek needs an index order");
  // Text in a Value is passed on without conversion, unlike the string overload, which encodes
  // from UTF-8.
  if (key.kind() == ValueKind::Text) return seekKey(key.text(), near);
  return seekKey(keyBytes(key, m_keyLength, &dbf().codec()), near);
}

bool Cursor::seek(std::string_view key, bool near) {
  if (!m_tag) throwError(ErrorCode::Invalid, dbf().path().string() + ": seek needs an index order");
  if (m_keyKind == ValueKind::Number) {
    // strtod reads the leading number and gives 0 when there is none, so "12" seeks the number 12.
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
  // Replaced only after the new condition is bound and known to be logical, so a rejected one
  // leaves the old filter working.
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
  // Set last, so that a failed parse or bind keeps the old text beside the old filter.
  m_filterText = std::string(expression);
}

void Cursor::setFilter(const ExprNode& tree) {
  // Going through source text gives filter() a text to return for a tree as well.
  std::string source = renderSource(tree, dbf().codec());
  setFilter(source);
}

void Cursor::setRelation(std::string_view keyExpression, Cursor& child) {
  // Only a pointer to the child is kept, so the child must outlive the relation.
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
  // For an all-blank text find_last_not_of gives npos, and npos + 1 wraps to 0, so everything is
  // erased.
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

double Cursor::number(std::string_view fieldName) const { return dbf().number(m_current, field(fieldName)); }

bool Cursor::logical(std::string_view fieldName) const { return dbf().logical(m_current, field(fieldName)); }

void Cursor::writeCurrent(const std::function<void(DbfTable&, Record&)>& change) {
  if (m_eof) throwError(ErrorCode::Invalid, dbf().path().string() + ": no current row to change (end of file)");
  try {
    // Read again under the locks, so the change applies to the row as it stands.
    m_current = dbf().update(m_recno, change);
  } catch (...) {
    loadRecord(m_recno);
    throw;
  }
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

void Cursor::addToNumber(std::string_view fieldName, double delta) { addToNumbers({{fieldName, delta}}); }

void Cursor::addToNumbers(const std::vector<std::pair<std::string_view, double>>& deltas) {
  std::vector<std::pair<int, double>> fields;
  for (const auto& [name, delta] : deltas) fields.emplace_back(field(name), delta);
  if (m_eof) throwError(ErrorCode::Invalid, dbf().path().string() + ": no current row to change (end of file)");
  try {
    m_current = dbf().addToNumbers(m_recno, fields);
  } catch (...) {
    loadRecord(m_recno);
    throw;
  }
  syncOrderPosition();
}

RecNo Cursor::appendBlank(const std::function<void(DbfTable&, Record&)>& fill) {
  Record r = dbf().blank();
  // Runs before anything is appended, so a throwing fill adds no row.
  if (fill) fill(dbf(), r);
  RecNo recno = dbf().append(r);
  m_bof = false;
  // The new row becomes current even if the filter would hide it.
  loadRecord(recno);
  syncOrderPosition();
  afterMove();
  return recno;
}

void Cursor::markDeleted() {
  // The row stays current even when deleted rows are hidden; a later skip goes on from it.
  writeCurrent([](DbfTable&, Record& r) { DbfTable::setDeleted(r, true); });
}

void Cursor::recall() {
  writeCurrent([](DbfTable&, Record& r) { DbfTable::setDeleted(r, false); });
}

// ---------------------------------------------------------------------------
// The whole view

std::vector<RecNo> Cursor::viewRecords() {
  std::vector<RecNo> view;
  RecNo keepRecno = m_recno;
  bool keepEof = m_eof, keepBof = m_bof;
  CdxPosition keepPos = m_pos;
  // Walked without relations, so that no child moves; the row comes back after.
  std::vector<Relation> relations;
  relations.swap(m_relations);
  try {
    for (goTop(); !m_eof; skip(1)) view.push_back(m_recno);
  } catch (...) {
    m_relations.swap(relations);
    throw;
  }
  // The relations can return before the row does, because setEof and loadRecord do not call
  // afterMove.
  m_relations.swap(relations);
  if (keepEof) {
    setEof();
  } else {
    loadRecord(keepRecno);
    m_pos = keepPos;
  }
  // The walk changes m_bof through goTop and skip, so it is restored last.
  m_bof = keepBof;
  return view;
}

long Cursor::positionIn(const std::vector<RecNo>& view, RecNo recno) {
  auto it = std::find(view.begin(), view.end(), recno);
  return it == view.end() ? -1 : static_cast<long>(it - view.begin());
}

}  // namespace zentavo::store
