/*
 * Passes each window operation on to PostalLookup, then tells the views which parts to redraw and
 * returns the same set to the caller. Where the focus has to move, the request goes out after the
 * changes are told, so the views have heard of new rows before the quick list is focused. The
 * document keeps no state besides the lookup.
 */
#include "core/contacts/postal_document.h"

#include <utility>

namespace zentavo::core {

using P = PostalChange;

PostalDocument::PostalDocument(store::Workspace& ws, Session& session, Question ask)
    : m_lookup(ws, session, std::move(ask)) {}

PostalChanges PostalDocument::open() {
  m_lookup.open();
  return tell({P::Lists, P::Codes, P::Quick, P::Search});
}

PostalChanges PostalDocument::pick(int level, std::string_view name) {
  if (level == 0)
    m_lookup.pickProvince(name);
  else if (level == 1)
    m_lookup.pickDistrict(name);
  else
    m_lookup.pickTown(name);
  // Makes the lists the source of the codes, so a later correction goes to `posddds`. This runs
  // even when the name matched no entry.
  m_lookup.listsFocused();
  return tell({P::Lists, P::Codes});
}

PostalChanges PostalDocument::listsFocused() {
  m_lookup.listsFocused();
  return tell(P::Codes);
}

PostalChanges PostalDocument::quickRowChanged() {
  m_lookup.quickRowChanged();
  return tell(P::Codes);
}

PostalChanges PostalDocument::quickListFocused() {
  m_lookup.quickListFocused();
  return tell(P::Codes);
}

PostalChanges PostalDocument::quickSearch(std::string_view text) {
  // The result is held until the changes are told; it only decides where the focus goes.
  const bool shown = m_lookup.quickSearch(text);
  const PostalChanges changes = tell({P::Quick, P::Codes});
  ask(shown ? PostalFocus::QuickList : PostalFocus::Towns);
  return changes;
}

PostalChanges PostalDocument::leaveCode(CodeBox box) {
  m_lookup.leaveCode(box);
  // The quick list is told too, since the correction may have been written to its current row.
  return tell({P::Quick, P::Codes});
}

PostalChanges PostalDocument::copyRow() {
  m_lookup.copyRow();
  const PostalChanges changes = tell(P::Quick);
  ask(PostalFocus::QuickList);
  return changes;
}

PostalChanges PostalDocument::deleteRow() {
  // A declined or impossible deletion tells the views nothing, yet the focus still returns to the
  // quick list.
  const PostalChanges changes = m_lookup.deleteRow() ? tell(P::Quick) : PostalChanges{};
  ask(PostalFocus::QuickList);
  return changes;
}

PostalChanges PostalDocument::addToQuickList() {
  m_lookup.addToQuickList();
  const PostalChanges changes = tell(P::Quick);
  ask(PostalFocus::QuickList);
  return changes;
}

}  // namespace zentavo::core
