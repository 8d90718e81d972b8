// A table with its structural compound index: the .dbf and .fpt of DbfTable plus
// the .cdx of the same name, whose tags are kept right at every append, change,
// deletion mark and recall. One Table is shared by every cursor of this process
// that opens the same file; cursors (cursor.h) keep their own pointer and order.
//
// Tag keys are xBase expressions over the table's own fields, bound once when the
// index opens. Changes to the index are made while the table's record or header
// lock is held (DbfTable calls this object as its TableListener), and under the
// index's own lock, so other processes see them at their next read.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/bound_tag.h"
#include "store/cdx/cdx_file.h"
#include "store/dbf_table.h"

namespace zentavo::store {

struct TagDef {
  std::string name;
  std::string key;
  std::string forCondition{};  // empty: every row
  bool descending = false;
  bool unique = false;
};

class Table : public TableListener {
 public:
  // Opens the table and its structural index when there is one. A damaged index
  // throws Corrupt; openWithoutIndex() lets the data set-up open such a table to
  // delete and rebuild the index.
  static std::shared_ptr<Table> open(const std::filesystem::path& path, OpenMode mode);
  static std::shared_ptr<Table> openWithoutIndex(const std::filesystem::path& path, OpenMode mode);
  ~Table() override;

  DbfTable& dbf() { return *m_dbf; }
  const DbfTable& dbf() const { return *m_dbf; }
  const std::filesystem::path& path() const { return m_dbf->path(); }

  bool hasIndex() const { return m_cdx.has_value(); }
  std::vector<CdxTagInfo> tags() const;
  bool hasTag(std::string_view name) const;
  CdxTag tag(std::string_view name) const;
  // The bound key expression of a tag (for seeks and relations).
  const BoundExpression& tagKey(std::string_view name) const;

  // Adds a tag (building it from the rows at once) to the structural index,
  // creating the .cdx and setting the table's index flag when needed. Replaces a
  // tag of the same name. Throws BadExpression for a key or FOR that does not
  // parse or bind.
  void createTag(const TagDef& def);
  void dropTag(std::string_view name);
  // Removes the structural index file and clears the table's index flag.
  void deleteIndex();
  // Builds every tag from scratch by a bulk load (collect keys, sort, write).
  // Opened exclusively, the new index is written to a file of its own and
  // renamed over the old one; shared, each tag is rebuilt beside its old tree
  // and switched over in one write. Either way a crash leaves every tag whole.
  void reindex();
  // Writes a new structural index with exactly these tags (for an index that is
  // missing or damaged), beside the old one and renamed into place; sets the
  // table's index flag. Needs the table opened exclusively.
  void rebuildIndex(const std::vector<TagDef>& tags);

  // The key of a row under a tag's key expression, in the tag's key bytes.
  std::string keyOf(std::string_view tag, RecordView row) const;
  // Binds a tag's key expression to the fields of another table of the same field
  // names, to evaluate it on that table's rows (importing rows by key).
  BoundExpression bindTagKeyTo(std::string_view tag, const DbfTable& other) const;

  // Table and index problems, one line each: the table's own check, a missing
  // structural index, each tag's structure, and each tag's keys against its key
  // expression over the rows its FOR admits, in order, with the right record
  // numbers. `required` are the tags the table's layout needs: each one absent
  // from the index, or there with another key or condition, is a problem too.
  std::vector<std::string> check(const std::vector<TagDef>& required = {});
  // Whether the header says there is a structural index that is not there (a
  // read-only open goes on without it).
  bool indexMissing() const { return m_indexMissing; }

  // TableListener
  void rowAppended(RecordView row) override;
  void rowChanged(RecordView before, RecordView after) override;
  void tableRewritten() override;
  void rowsCutBack(RecNo count) override;
  std::unique_ptr<PackIndex> beginPackIndex(const std::filesystem::path& indexPath) override;
  std::optional<std::filesystem::path> indexFile() const override;
  void indexReplaced() override;
  void syncIndex() override;

 private:
  explicit Table(std::unique_ptr<DbfTable> dbf) : m_dbf(std::move(dbf)) {}
  // The new index is built under the index's own name plus this suffix.
  static constexpr const char* kIndexAsideSuffix = ".reindex";
  void openIndex();
  std::filesystem::path indexPath() const;
  // Checks a tag description and binds its expressions; writes nothing.
  BoundTag prepareTag(const TagDef& def) const;
  // A new index file of these tags over the rows, renamed over the old one.
  void writeIndexAside(const std::vector<const BoundTag*>& tags);
  BoundTag bindTag(const CdxTagInfo& info) const;
  const BoundTag& boundTag(std::string_view name) const;
  // The tag's key for a row, or nullopt when its FOR excludes the row.
  std::optional<std::string> entryKey(const BoundTag& tag, RecordView row) const;
  std::vector<std::pair<std::string, RecNo>> collectKeys(const BoundTag& tag);
  std::vector<const BoundTag*> allTags() const;
  void refreshTagsIfChanged();

  std::unique_ptr<DbfTable> m_dbf;
  std::optional<CdxFile> m_cdx;
  std::vector<BoundTag> m_tags;
  std::uint32_t m_tagsVersion = 0;
  bool m_indexMissing = false;
  mutable TableRow m_row{*m_dbf};
};

}  // namespace zentavo::store
