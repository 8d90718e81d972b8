/*
 * Lists rows outward from a start row with two independent walks, one each way through either a
 * tag or plain record numbers. The constructor fixes the order, scope, filter and deleted setting
 * and places both walks; each later step pulls entries through nextEntry(), which calls refill()
 * when a batch runs out, and passes them through visible(). Both walks share the set of listed
 * records, the counters and one scratch record. The scroll bar methods work apart from the walks,
 * mapping tag fractions between the ends of the scope, which are looked up once and then kept.
 */
#include "store/view_lister.h"

#include <algorithm>

#include "store/error.h"
#include "store/workspace.h"

namespace zentavo::store {

ViewLister::ViewLister(Cursor& cursor, RecNo start) : m_cursor(cursor) {
  DbfTable& t = cursor.dbf();
  m_count = t.recordCount();
  m_tag = cursor.m_tag;
  m_descending = cursor.m_descending;
  if (m_tag) m_scope = cursor.m_scope;
  m_hideDeleted = cursor.deletedHidden();
  if (cursor.m_filter) m_filter.emplace(cursor.m_workspace.bindExpression(cursor.m_filter->expression(), cursor.m_alias));
  m_everyRow = !m_hideDeleted && !m_filter && m_scope.empty();
  bool inside = start >= 1 && start <= m_count;
  if (!m_tag) {
    m_fwd.ascending = true;
    // With 10 records and start 4, forward hands out 4 to 10 and backward 3 down to 1. A start
    // outside the table gives next = 11, so forward is done at once and backward begins at 10.
    m_fwd.next = inside ? start : m_count + 1;
    m_fwd.done = m_fwd.next > m_count;
    m_bwd.ascending = false;
    m_bwd.next = inside ? start - 1 : m_count;
    m_bwd.done = m_bwd.next < 1;
    return;
  }
  // Walks in view order go down the tag when it is descending.
  const bool up = !m_descending;
  CdxPosition pos;
  if (inside) {
    t.readInto(start, m_scratch);
    pos = m_tag->seek(cursor.m_table->keyOf(cursor.m_orderName, m_scratch), start);
  }
  const bool pastScope = !m_scope.empty() && (pos.atEnd() || (!pos.startsWith(m_scope) && pos.key() > std::string_view(m_scope)));
  if (!inside || pastScope) {
    // The end of the view: every row lies before the start.
    m_fwd.done = true;
    // In a descending view the last row is the scope's lowest entry, so the walk back from it
    // climbs the tag.
    CdxPosition end = m_descending ? Cursor::firstWith(*m_tag, m_scope) : Cursor::lastWith(*m_tag, m_scope);
    if (end.atEnd())
      m_bwd.done = true;
    else
      startWalk(m_bwd, !up, end, true);
    return;
  }
  if (!m_scope.empty() && !pos.atEnd() && !pos.startsWith(m_scope)) {
    // Before the scope: every row lies after the start.
    m_bwd.done = true;
    CdxPosition first = m_descending ? Cursor::lastWith(*m_tag, m_scope) : Cursor::firstWith(*m_tag, m_scope);
    if (first.atEnd())
      m_fwd.done = true;
    else
      startWalk(m_fwd, up, first, true);
    return;
  }
  // pos is the first entry at or above the start row in ascending tag order.
  const bool exact = !pos.atEnd() && pos.recno() == start;
  // A start row the tag does not hold leaves pos on its upper neighbour. With entries 10, 20, 30
  // and a start at 25, pos is 30: ascending, forward begins with 30 and backward with 20;
  // descending, forward begins with 20 and backward with 30. Exactly one walk includes pos, so it
  // is neither lost nor handed out twice.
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
    // The last entry has not been handed out by the other walk, which is done at once here, so
    // this one must include it.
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

bool ViewLister::inScope(const CdxEntry& e) const {
  return m_scope.empty() ||
         (e.key.size() >= m_scope.size() && std::string_view(e.key).substr(0, m_scope.size()) == m_scope);
}

void ViewLister::refill(Walk& w) {
  w.batch.clear();
  w.at = 0;
  std::size_t k = w.batchSize;
  // Batches grow 32, 128, 512, 2048 and then stay at 4096, so a short listing reads little and a
  // long one needs few index operations.
  w.batchSize = std::min<std::size_t>(w.batchSize * 4, 4096);
  if (w.ascending) {
    CdxPosition p = w.pos;
    // An exclusive walk reads one entry more, because the first one read is normally the entry it
    // already handed out.
    w.batch = m_tag->read(p, w.inclusive ? k : k + 1);
    // Drop the entry handed out last (unless a change removed it meanwhile).
    if (!w.inclusive && !w.batch.empty() && w.batch.front().recno == w.pos.recno() && w.batch.front().key == w.pos.key())
      w.batch.erase(w.batch.begin());
    w.pos = p;
  } else {
    CdxPosition p = w.pos;
    // Going down, the walk jumps back and then reads upward. From the 100th entry with k = 32, an
    // exclusive walk skips to the 68th and reads 68 to 99; an inclusive one skips to the 69th and
    // reads 69 to 100. At the first entry an exclusive walk moves 0, reads nothing and ends.
    std::int64_t moved = -m_tag->skip(p, -static_cast<std::int64_t>(w.inclusive ? k - 1 : k));
    CdxPosition farthest = p;
    std::size_t count = static_cast<std::size_t>(moved) + (w.inclusive ? 1 : 0);
    if (count > 0) w.batch = m_tag->read(p, count);
    std::reverse(w.batch.begin(), w.batch.end());
    w.pos = farthest;
  }
  w.inclusive = false;
  // The walk ends at the scope's edge: entries beyond it are not in the view.
  if (!m_scope.empty()) {
    // Keys sharing a prefix lie together in the tag, so everything after the first entry outside
    // the scope is outside too. A batchSize of 0 marks that no refill may follow, while the
    // entries kept are still to be handed out.
    auto out = std::find_if(w.batch.begin(), w.batch.end(), [&](const CdxEntry& e) { return !inScope(e); });
    if (out != w.batch.end()) {
      w.batch.erase(out, w.batch.end());
      if (w.batch.empty()) w.done = true;
      w.batchSize = 0;  // nothing more after these
      return;
    }
  }
  if (w.batch.empty()) w.done = true;
}

bool ViewLister::nextEntry(Walk& w, RecNo& recno) {
  if (w.done) return false;
  if (!m_tag) {
    recno = w.next;
    if (w.ascending)
      w.done = ++w.next > m_count;
    else
      w.done = --w.next < 1;
    return true;
  }
  if (w.at >= w.batch.size()) {
    if (w.batchSize == 0) {
      w.done = true;
      return false;
    }
    refill(w);
    if (w.done) return false;
  }
  recno = w.batch[w.at++].recno;
  return true;
}

std::size_t ViewLister::step(Walk& w, std::vector<RecNo>& out, std::size_t n, std::size_t examine) {
  std::size_t added = 0;
  RecNo r = 0;
  // nextEntry() must stay the last condition: it consumes an entry, which would be lost if a limit
  // were tested after it.
  for (std::size_t seen = 0; added < n && seen < examine && nextEntry(w, r); ++seen) {
    ++m_examined;
    // Only visible rows enter m_listed, so a row hidden now can still be listed if it is met again
    // later. Both walks share the set.
    if (visible(r) && m_listed.insert(r).second) {
      out.push_back(r);
      ++added;
      ++m_shown;
    }
  }
  // A scope's last batch handed out: nothing follows it.
  if (m_tag && w.batchSize == 0 && w.at >= w.batch.size()) w.done = true;
  return added;
}

std::size_t ViewLister::forward(std::vector<RecNo>& out, std::size_t n, std::size_t examine) {
  return step(m_fwd, out, n, examine);
}

std::size_t ViewLister::backward(std::vector<RecNo>& out, std::size_t n, std::size_t examine) {
  return step(m_bwd, out, n, examine);
}

bool ViewLister::visible(RecNo recno) {
  // The record count and the batches are older than this call, so a number may no longer exist in
  // the table.
  if (!m_cursor.dbf().exists(recno)) return false;
  if (!m_hideDeleted && !m_filter) return true;
  try {
    m_cursor.dbf().readInto(recno, m_scratch);
  } catch (const Error&) {
    // Listed all the same, so that a grid shows it as unreadable, not hidden.
    return true;
  }
  if (m_hideDeleted && DbfTable::deleted(m_scratch)) return false;
  if (!m_filter) return true;
  // Evaluation never throws, so the override cannot be left behind.
  Workspace& ws = m_cursor.m_workspace;
  RecordView row(m_scratch);
  // For the test, fields of this cursor come from the scratch record, while other cursors' fields
  // come from their current rows. The slot -1 lifts the override.
  ws.overrideRow(m_cursor.m_slot, &row);
  bool ok = m_filter->test(ws);
  ws.overrideRow(-1, nullptr);
  return ok;
}

// ---------------------------------------------------------------------------
// Places for scroll bars

void ViewLister::scopeEnds() {
  if (m_endsKnown || !m_tag) return;
  m_endsKnown = true;
  CdxPosition first = Cursor::firstWith(*m_tag, m_scope);
  CdxPosition last = Cursor::lastWith(*m_tag, m_scope);
  if (first.atEnd() || last.atEnd()) {
    m_emptyScope = true;
    return;
  }
  m_low = m_tag->fraction(first);
  m_high = m_tag->fraction(last);
}

double ViewLister::tagPlace(const CdxPosition& pos) {
  scopeEnds();
  if (m_emptyScope || pos.atEnd()) return 0;
  double span = m_high - m_low;
  // With ends at 0.2 and 0.6, a fraction of 0.3 gives 0.25, or 0.75 in a descending view. The
  // clamp catches positions outside the remembered ends.
  double f = span > 0 ? (m_tag->fraction(pos) - m_low) / span : 0;
  f = std::clamp(f, 0.0, 1.0);
  return m_descending ? 1 - f : f;
}

double ViewLister::placeOf(RecNo recno) {
  DbfTable& t = m_cursor.dbf();
  RecNo count = t.recordCount();
  if (!m_tag) return count > 1 ? std::clamp(static_cast<double>(recno - 1) / static_cast<double>(count - 1), 0.0, 1.0) : 0;
  if (recno < 1 || recno > count) return m_descending ? 0 : 1;
  t.readInto(recno, m_scratch);
  return tagPlace(m_tag->seek(m_cursor.m_table->keyOf(m_cursor.m_orderName, m_scratch), recno));
}

RecNo ViewLister::recordAt(double place) {
  place = std::clamp(place, 0.0, 1.0);
  RecNo count = m_cursor.dbf().recordCount();
  // Rounds to the nearest record: place 0.25 of 10 records gives 1 + int(2.25 + 0.5) = 3.
  if (!m_tag) return count == 0 ? 0 : std::min<RecNo>(count, 1 + static_cast<RecNo>(place * static_cast<double>(count - 1) + 0.5));
  scopeEnds();
  if (m_emptyScope) return 0;
  double f = m_descending ? 1 - place : place;
  CdxPosition pos = m_tag->atFraction(m_low + f * (m_high - m_low));
  if (pos.atEnd()) return 0;
  if (!m_scope.empty() && !pos.startsWith(m_scope)) {
    // Just outside the scope's edge: take that end of the scope.
    pos = pos.key() < std::string_view(m_scope) ? Cursor::firstWith(*m_tag, m_scope) : Cursor::lastWith(*m_tag, m_scope);
    if (pos.atEnd()) return 0;
  }
  return pos.recno();
}

double ViewLister::orderSize() {
  double count = static_cast<double>(m_cursor.dbf().recordCount());
  if (!m_tag || m_scope.empty()) return count;
  scopeEnds();
  if (m_emptyScope) return 0;
  // Ends at 0.2 and 0.6 in a table of 1000 records give 401; the 1 added counts both end entries.
  return std::max(1.0, (m_high - m_low) * count + 1);
}

double ViewLister::density() const {
  return m_examined == 0 ? 1.0 : static_cast<double>(m_shown) / static_cast<double>(m_examined);
}

}  // namespace zentavo::store
