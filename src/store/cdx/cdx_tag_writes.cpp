// CdxTag's changes, key by key, each under the index lock, and the Update scope
// that holds the lock over several.
#include "store/cdx/cdx_file.h"

#include <string>

#include "store/cdx/cdx_state.h"

namespace zentavo::store {

using cdx::FileState;
using cdx::Place;
using cdx::TagState;

// Returns false when nothing was added. All checks run before the tree is touched, so a rejected
// key leaves it as it was.
bool CdxTag::insert(std::string_view key, RecNo recno) {
  return m_file->writeOp([&] {
    TagState& t = m_file->usable(m_tag);
    if (!t.info.readable)
      throwError(ErrorCode::Invalid, m_file->name + ": tag " + t.info.name + " has collation " + t.info.collation +
                                         "; its keys cannot be written");
    if (recno == 0) throwError(ErrorCode::Invalid, m_file->name + ": record number 0 in tag " + t.info.name);
    const std::string full = padKey(key);
    if (t.info.unique || t.info.candidate) {
      // Record number 0 is refused above, so (key, 0) sorts before every entry of that key and the
      // search lands on the first of them, if any. An existing key is skipped silently by a unique
      // tag but is an error in a candidate tag.
      const Place p = cdx::lowerBound(*m_file, t.tree, full, 0, false);
      if (p.valid && m_file->node(t.tree, p.leaf).key(p.index, t.tree.keyLength) == full) {
        if (t.info.unique) return false;
        throwError(ErrorCode::Invalid, m_file->name + ": uniqueness of index " + t.info.name + " is violated");
      }
    }
    return cdx::insertEntry(*m_file, t.tree, full, recno);
  });
}

bool CdxTag::remove(std::string_view key, RecNo recno) {
  return m_file->writeOp([&] {
    TagState& t = m_file->usable(m_tag);
    if (!t.info.readable)
      throwError(ErrorCode::Invalid, m_file->name + ": tag " + t.info.name + " has collation " + t.info.collation +
                                         "; its keys cannot be written");
    // The key is padded as in insert(), so the short form finds its entry. A missing entry gives
    // false.
    return cdx::removeEntry(*m_file, t.tree, padKey(key), recno);
  });
}

// Keeps a plain pointer to the file's state, so the scope must end before the CdxFile does.
CdxFile::Update::Update(CdxFile& file) : m_state(file.m_state.get()) { m_state->beginUpdate(); }
CdxFile::Update::~Update() { m_state->endUpdate(); }

}  // namespace zentavo::store
