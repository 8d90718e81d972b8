// The bulk build of an index's tags from the rows of a table, for reindex, a
// rebuilt index and pack: every tag's entries from one scan of the rows (split
// by record ranges over the cores), each tag's entries sorted and packed into
// leaf pages on its share of the cores, and the tags written one after another,
// each as soon as it is ready.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/bound_tag.h"
#include "store/cdx/cdx_file.h"
#include "store/dbf_table.h"

namespace zentavo::store::pack {

class IndexBuild {
 public:
  // `tags` are bound to the fields of `layout`; the rows they are built from
  // are those of `layout` or of another table of its layout.
  IndexBuild(const DbfTable& layout, std::vector<const BoundTag*> tags);

  // Per tag, the entries of the rows of `rows`, in parts: each entry the row's
  // key padded to the tag's key length and followed by its big-endian record
  // number, none for a row the tag's FOR excludes. Throws Invalid for a key
  // too long.
  std::vector<std::vector<std::string>> collect(DbfTable& rows) const;
  // A new index file at `path` of the tags over the rows of `rows`, synced.
  void writeFile(DbfTable& rows, const std::filesystem::path& path) const;
  // Each tag rebuilt inside `cdx` beside its old tree (CdxFile::buildTag).
  void buildInto(CdxFile& cdx, DbfTable& rows) const;

 private:
  // The entries of the next `count` rows of `scan` (over `rows`), per tag.
  void collectRange(DbfTable::Scanner& scan, DbfTable& rows, RecNo count, std::vector<std::string>& entries) const;

  const DbfTable& m_layout;
  std::vector<const BoundTag*> m_tags;
};

// Appends the row's entry for the tag to `entries` (nothing when its FOR
// excludes the row); `key` is scratch, `layout` the table the tag is bound to
// (its code page, its name in errors). Throws Invalid for a key too long.
void appendEntry(const BoundTag& tag, RecordView row, TableRow& adapter, const DbfTable& layout, std::string& key,
                 std::string& entries);

// Sorted keys packed into leaf pages (on up to `threads` threads), ready for
// CdxFile::buildTag.
CdxFile::SortedKeys withLeaves(CdxFile::SortedKeys keys, const std::string& fileName, unsigned threads);

// The threads tag `i` may use when all of `tags` are sorted at once: its share
// of the cores by the length of its entries, which a sort takes time by.
unsigned sortThreads(const std::vector<const BoundTag*>& tags, std::size_t i);

// Writes a new index file of the sorted tags, in their order, and syncs it.
// Each tag is written as soon as ready(i) returns, which waits until sorted[i]
// holds its keys (or throws why they never will), so that a tag sorted early
// is written while later ones are still being sorted.
void writeIndexFile(const std::filesystem::path& path, std::vector<CdxFile::SortedKeys>& sorted,
                    const std::function<void(std::size_t)>& ready);

}  // namespace zentavo::store::pack
