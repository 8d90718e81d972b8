// Listing a cursor's view in steps, for grids over long views.
//
// A lister walks the cursor's view outward from one row, forward and backward,
// a few rows at a time, so that a grid lists the rows it shows and those the
// user scrolls to, never the whole view. The order, its scope, the filter (bound
// anew here, so a later setFilter on the cursor leaves a listing in progress
// alone) and the deleted setting are those in force when the lister is made; a
// filter that reads other cursors' rows reads them as they are at each step.
//
// Every step can be bounded by the number of records it examines, so a sparse
// filter cannot hold the caller up: the caller asks again later. A record is
// listed at most once, even when a change moves it in the order during the
// listing; the lister remembers the records it listed, so its memory grows with
// what it listed, not with the table. A record that cannot be read is listed
// (its filter cannot be judged), so that a grid shows it marked as unreadable
// rather than hiding it. The cursor is never moved and must outlive the lister.
//
// For scroll bars the lister also tells a record's place in the order as a
// fraction, from its key's place in the tag (one descent of the tree), and the
// record at a given place: a view of a million rows is placed without counting
// its rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "store/cursor.h"

namespace zentavo::store {

class ViewLister {
 public:
  // Starts at the row `start` in the cursor's order; a number outside the table
  // (or a row outside the scope, past its end) starts at the end of the view.
  ViewLister(Cursor& cursor, RecNo start);

  // Appends up to n rows of the view from the start row on, in view order (the
  // start row first when it is visible); returns how many it added. It stops
  // early after examining `examine` records.
  std::size_t forward(std::vector<RecNo>& out, std::size_t n, std::size_t examine = SIZE_MAX);
  // Appends up to n rows before the start row, nearest first.
  std::size_t backward(std::vector<RecNo>& out, std::size_t n, std::size_t examine = SIZE_MAX);
  bool forwardDone() const { return m_fwd.done; }
  bool backwardDone() const { return m_bwd.done; }
  bool done() const { return m_fwd.done && m_bwd.done; }

  // A record's place in the view's order, 0 at the first entry and 1 at the
  // last: its key's place in the tag between the ends of the scope, or its
  // record number's in physical order. An estimate (exact for an evenly filled
  // tree), found in a few index reads.
  double placeOf(RecNo recno);
  // The record at about that place of the order (the inverse of placeOf), in or
  // out of the filter; 0 when the order is empty.
  RecNo recordAt(double place);
  // The entries of the order: the table's records, or the scope's share of the
  // tag. With density(), an estimate of the view's length.
  double orderSize();
  // The share of the records examined so far that were in the view (1 before
  // any was examined).
  double density() const;

 private:
  // A walk through the tag in one direction, reading entries in growing batches
  // (one index operation each), or through record numbers in physical order.
  struct Walk {
    bool ascending = true;
    bool done = false;
    CdxPosition pos;         // the last entry handed out, or the first to hand out
    bool inclusive = false;  // pos itself is still to hand out
    std::vector<CdxEntry> batch;
    std::size_t at = 0;
    std::size_t batchSize = 32;
    RecNo next = 0;          // physical order: the next record number
  };
  void startWalk(Walk& w, bool ascending, CdxPosition pos, bool inclusive);
  bool nextEntry(Walk& w, RecNo& recno);
  void refill(Walk& w);
  std::size_t step(Walk& w, std::vector<RecNo>& out, std::size_t n, std::size_t examine);
  bool visible(RecNo recno);
  bool inScope(const CdxEntry& e) const;
  // The place of an ascending tag position between the scope's ends.
  double tagPlace(const CdxPosition& pos);
  void scopeEnds();

  Cursor& m_cursor;
  std::optional<CdxTag> m_tag;
  bool m_descending = false;
  std::string m_scope;
  std::optional<BoundExpression> m_filter;
  bool m_hideDeleted = true;
  bool m_everyRow = false;
  RecNo m_count = 0;
  Walk m_fwd, m_bwd;
  std::unordered_set<RecNo> m_listed;
  std::uint64_t m_examined = 0;
  std::uint64_t m_shown = 0;
  Record m_scratch;
  // The tag fractions of the scope's first and last entries, once asked for.
  bool m_endsKnown = false;
  bool m_emptyScope = false;
  double m_low = 0, m_high = 1;
};

}  // namespace zentavo::store
