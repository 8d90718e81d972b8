/*
 * Keeps a table's structural .cdx index in step with its rows. The DbfTable holds the rows and
 * calls back into Table, its listener, when rows are appended, changed or cut back; Table
 * evaluates its bound tags on them and inserts or removes index entries. m_tags holds the tags
 * bound to the table's fields and m_tagsVersion the index version they match, so
 * refreshTagsIfChanged has to run before m_tags is relied on. Whole tags are built by
 * pack::IndexBuild, into the open index or, under exclusive opening, into a new file renamed over
 * it. check compares the entries with keys computed afresh from the rows.
 */
#include "store/table.h"

#include <algorithm>

#include "store/ascii_text.h"
#include "store/error.h"
#include "store/expr/expression.h"
#include "store/expr/index_key.h"
#include "store/pack/index_build.h"
#include "store/pack/pack_index.h"

namespace zentavo::store {

// ---------------------------------------------------------------------------
// Opening

std::shared_ptr<Table> Table::open(const std::filesystem::path& path, OpenMode mode) {
  std::shared_ptr<Table> t(new Table(DbfTable::openToMendLater(path, mode)));
  // The index comes before the listener: the row callbacks return at once while m_cdx is null, so
  // a change reported earlier would not reach the tags.
  t->openIndex();
  t->m_dbf->setListener(t.get());
  // What the table's own open could not mend without the index: now it can.
  t->m_dbf->recoverIntent();
  return t;
}

std::shared_ptr<Table> Table::openWithoutIndex(const std::filesystem::path& path, OpenMode mode) {
  // Neither the index nor the listener is set, so row changes made through this object do not
  // reach an existing .cdx, and tags() is empty.
  std::shared_ptr<Table> t(new Table(DbfTable::open(path, mode)));
  return t;
}

Table::~Table() {
  if (!m_dbf) return;
  // The listener is still set here, so a sync asked for while detaching can reach syncIndex.
  // Exceptions stop here because one leaving a destructor would end the process. Only then is the
  // listener cleared, so that the DbfTable keeps no pointer to a destroyed Table.
  try {
    m_dbf->detachFromChangeSet();  // while the index is still there to sync
  } catch (...) {
    // The set rolls back or is recovered; nothing to add here.
  }
  m_dbf->setListener(nullptr);
}

void Table::syncIndex() {
  if (m_cdx) m_cdx->sync();
}

void Table::openIndex() {
  if (m_dbf->mode() == OpenMode::Exclusive) {
    // A rebuild that a crash cut short; the index it was to replace is whole.
    std::error_code ec;
    // The aside file is written only under exclusive opening, so whoever holds the table
    // exclusively cannot be removing one that another user is still writing. The error code is not
    // looked at: a failed removal does not stop the open.
    FileSystem::current().remove(indexPath().string() + kIndexAsideSuffix, ec);
  }
  auto cdxPath = findSibling(m_dbf->path(), ".cdx");
  // The header flag tells a table that lost its index from one that has none. Read-only, the loss
  // is just remembered for check to report; for writing, the open fails.
  if (!cdxPath) {
    // Reading needs no index; writing without it would leave the index behind.
    m_indexMissing = (m_dbf->tableFlags() & kFlagStructuralCdx) != 0;
    if (m_indexMissing && m_dbf->mode() != OpenMode::ReadOnly)
      throwError(ErrorCode::Corrupt, m_dbf->path().string() + ": the structural index " +
                                         m_dbf->path().stem().string() + ".cdx is missing");
    return;
  }
  bool writable = m_dbf->mode() != OpenMode::ReadOnly;
  m_cdx = CdxFile::open(*cdxPath, writable);
  m_tags.clear();
  for (const CdxTagInfo& info : m_cdx->tags()) {
    // Stays empty for a tag that can be used; otherwise it is the middle of the error message
    // below. Read-only, such a tag is merely left out of m_tags, so hasTag can still find it while
    // boundTag throws NotFound. For writing it stops the open, since row changes would leave its
    // entries stale.
    std::string why;
    if (!info.readable) {
      why = "uses a collation or key format";
    } else {
      try {
        m_tags.push_back(bindTag(info));
      } catch (const Error& e) {
        // Only an expression that does not parse or bind is a matter of the tag; other errors end
        // the open in either mode.
        if (e.code() != ErrorCode::BadExpression) throw;
        why = std::string("has an expression (") + e.what() + ")";
      }
    }
    if (!why.empty() && writable)
      throwError(ErrorCode::Invalid, cdxPath->string() + ": tag " + info.name + " " + why +
                                         " that cannot be kept up to date here; open the table read-only or rebuild its index");
  }
  m_tagsVersion = m_cdx->version();
}

BoundTag Table::bindTag(const CdxTagInfo& info) const {
  BoundTag tag = BoundTag::bind(info, *m_dbf);
  // The file does not record whether keys are padded with blanks or zeros; the
  // key expression's type says it.
  bool binary = tag.key.kind() != ValueKind::Text;
  if (m_cdx && m_cdx->hasTag(info.name) && binary != info.binaryKey) {
    // The open CdxFile is corrected along with the bound copy, so that both pad this tag's keys
    // the same way. The cast is needed because this method is const.
    const_cast<CdxFile&>(*m_cdx).setBinaryKey(info.name, binary);
    tag.info.binaryKey = binary;
  }
  return tag;
}

void Table::refreshTagsIfChanged() {
  if (!m_cdx) return;
  std::uint32_t v = m_cdx->version();
  if (v == m_tagsVersion) return;
  std::vector<CdxTagInfo> now = m_cdx->tags();
  // The order counts too: the lists are compared pair by pair. When nothing differs the bound tags
  // stay where they are, and so do pointers to them; only the version is noted.
  bool same = now.size() == m_tags.size() &&
              std::equal(now.begin(), now.end(), m_tags.begin(), [](const CdxTagInfo& a, const BoundTag& b) {
                return a.name == b.info.name && a.keyExpression == b.info.keyExpression &&
                       a.forExpression == b.info.forExpression;
              });
  if (!same) {
    // Bound into a separate list first, so that a tag that fails to bind leaves m_tags as it was.
    // The move then invalidates references from boundTag and pointers from allTags.
    std::vector<BoundTag> tags;
    for (const CdxTagInfo& info : now)
      if (info.readable) tags.push_back(bindTag(info));
    m_tags = std::move(tags);
  }
  m_tagsVersion = v;
}

// ---------------------------------------------------------------------------
// Tags

std::vector<CdxTagInfo> Table::tags() const { return m_cdx ? m_cdx->tags() : std::vector<CdxTagInfo>{}; }

bool Table::hasTag(std::string_view name) const { return m_cdx && m_cdx->hasTag(name); }

CdxTag Table::tag(std::string_view name) const {
  if (!m_cdx) throwError(ErrorCode::NotFound, m_dbf->path().string() + ": no index tag " + std::string(name));
  return m_cdx->tag(name);
}

const BoundTag& Table::boundTag(std::string_view name) const {
  // The cast lets a const lookup bring the tag list up to date. The reference returned leads into
  // m_tags and holds only until that list is next changed.
  const_cast<Table*>(this)->refreshTagsIfChanged();
  const std::string upper = upperAscii(name);
  for (const BoundTag& t : m_tags)
    if (t.info.name == upper) return t;
  throwError(ErrorCode::NotFound, m_dbf->path().string() + ": no index tag " + std::string(name));
}

const BoundExpression& Table::tagKey(std::string_view name) const { return boundTag(name).key; }

std::optional<std::string> Table::entryKey(const BoundTag& tag, RecordView row) const {
  // No value means that the row has no entry in this tag. m_row is a scratch adapter shared with
  // keyOf and pointed at another row by each call, so it keeps nothing between calls.
  return tag.entryKey(row, m_row, m_dbf->codec());
}

std::string Table::keyOf(std::string_view tag, RecordView row) const {
  const BoundTag& t = boundTag(tag);
  // Only the key expression is evaluated, not the tag's for condition, so a key comes back even
  // for a row that the condition leaves out.
  m_row.setRow(row);
  std::string key;
  t.key.evaluateKey(m_row, key);
  return key;
}

BoundExpression Table::bindTagKeyTo(std::string_view tag, const DbfTable& other) const {
  const BoundTag& t = boundTag(tag);
  // The key's text is parsed again with the other table's codec and bound to that table's fields,
  // so the result evaluates rows of `other`, not of this table.
  RowScope scope(other);
  return bind(parse(t.info.keyExpression, other.codec()), scope);
}

std::vector<std::pair<std::string, RecNo>> Table::collectKeys(const BoundTag& tag) {
  std::vector<std::pair<std::string, RecNo>> keys;
  // The record count is an upper bound, as rows without an entry are skipped. Keys come out in
  // scan order and unpadded; check pads and sorts them.
  keys.reserve(m_dbf->recordCount());
  TableRow adapter(*m_dbf);
  DbfTable::Scanner scan(*m_dbf);
  RecordView row;
  while (scan.next(row)) {
    if (auto key = tag.entryKey(row, adapter, m_dbf->codec())) keys.emplace_back(std::move(*key), row.recno);
  }
  return keys;
}

std::vector<const BoundTag*> Table::allTags() const {
  std::vector<const BoundTag*> tags;
  // The pointers lead into m_tags: call refreshTagsIfChanged before taking them, not while they
  // are in use.
  for (const BoundTag& t : m_tags) tags.push_back(&t);
  return tags;
}

BoundTag Table::prepareTag(const TagDef& def) const {
  const std::string name = upperAscii(def.name);
  if (name.empty() || name.size() > static_cast<std::size_t>(kCdxMaxTagName) ||
      !std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
    throwError(ErrorCode::Invalid, m_dbf->path().string() + ": bad tag name \"" + def.name + "\" (letters, digits, _; at most 10)");
  CdxTagInfo info;
  info.name = name;
  info.keyExpression = def.key;
  info.forExpression = def.forCondition;
  info.descending = def.descending;
  info.unique = def.unique;
  BoundTag bound = bindTag(info);  // throws BadExpression before anything is written
  int keyLength = bound.key.keyLength();
  if (keyLength <= 0 || keyLength > kCdxMaxKeyLength)
    throwError(ErrorCode::BadExpression, m_dbf->path().string() + ": the key \"" + def.key + "\" has no fixed length of 1 to " +
                                             std::to_string(kCdxMaxKeyLength) + " bytes");
  bound.info.keyLength = keyLength;
  // Set here because bindTag corrects the flag only for a tag the index already holds, and a new
  // one is not there yet.
  bound.info.binaryKey = bound.key.kind() != ValueKind::Text;
  return bound;
}

void Table::createTag(const TagDef& def) {
  if (m_dbf->mode() == OpenMode::ReadOnly) throwError(ErrorCode::Invalid, m_dbf->path().string() + ": opened read-only");
  BoundTag bound = prepareTag(def);
  const std::string name = bound.info.name;
  if (!m_cdx) {
    std::filesystem::path cdxPath = m_dbf->path();
    cdxPath.replace_extension(".cdx");
    m_cdx = CdxFile::create(cdxPath);
    m_dbf->setListener(this);
  }
  // Set once the index file exists: openIndex refuses to open for writing a table that carries the
  // flag but has no .cdx.
  if (!(m_dbf->tableFlags() & kFlagStructuralCdx)) m_dbf->setStructuralIndexFlag(true);
  if (m_dbf->mode() == OpenMode::Exclusive && m_cdx->hasTag(name)) {
    // Replacing a tag: a new file keeps the index at the size of a fresh build.
    refreshTagsIfChanged();
    // The other tags are carried over from m_tags and the new definition goes last, so a replaced
    // tag moves to the end. The refresh comes first because it could invalidate these pointers.
    std::vector<const BoundTag*> tags;
    for (const BoundTag& t : m_tags)
      if (t.info.name != name) tags.push_back(&t);
    tags.push_back(&bound);
    writeIndexAside(tags);
    return;
  }
  pack::IndexBuild(*m_dbf, {&bound}).buildInto(*m_cdx, *m_dbf);
  // Read back from the index, so that the bound tag carries what the file now records. An older
  // tag of the same name is erased before the new one is added, which keeps names in m_tags
  // unique.
  bound.info = m_cdx->tag(name).info();
  std::erase_if(m_tags, [&](const BoundTag& t) { return t.info.name == name; });
  m_tags.push_back(std::move(bound));
  m_tagsVersion = m_cdx->version();
}

void Table::dropTag(std::string_view name) {
  if (!m_cdx) throwError(ErrorCode::NotFound, m_dbf->path().string() + ": no index tag " + std::string(name));
  m_cdx->dropTag(name);
  const std::string upper = upperAscii(name);
  std::erase_if(m_tags, [&](const BoundTag& t) { return t.info.name == upper; });
  m_tagsVersion = m_cdx->version();
}

void Table::deleteIndex() {
  std::optional<std::filesystem::path> cdxPath;
  // The path is taken before the reset that closes the index, and the index is closed before its
  // file is removed, since some platforms refuse to delete an open file.
  if (m_cdx) cdxPath = m_cdx->path();
  else cdxPath = findSibling(m_dbf->path(), ".cdx");
  m_cdx.reset();
  m_tags.clear();
  std::error_code ec;
  if (cdxPath) FileSystem::current().remove(*cdxPath, ec);
  if (m_dbf->mode() != OpenMode::ReadOnly && (m_dbf->tableFlags() & kFlagStructuralCdx)) m_dbf->setStructuralIndexFlag(false);
}

void Table::reindex() {
  if (!m_cdx) return;
  refreshTagsIfChanged();
  if (m_dbf->mode() == OpenMode::Exclusive) {
    writeIndexAside(allTags());
    return;
  }
  // Others have the index open: each tag is rebuilt inside the file, beside its
  // old tree, and switched over in one write.
  pack::IndexBuild(*m_dbf, allTags()).buildInto(*m_cdx, *m_dbf);
  m_tagsVersion = m_cdx->version();
}

void Table::rebuildIndex(const std::vector<TagDef>& defs) {
  if (m_dbf->mode() != OpenMode::Exclusive)
    throwError(ErrorCode::Invalid, m_dbf->path().string() + ": rebuilding the index needs the table opened exclusively");
  std::vector<BoundTag> bound;
  // All definitions are bound before anything is written, so a bad one throws with the old index
  // untouched. Pointers are taken in a second loop because a growing vector moves its elements.
  // The new index holds just these tags; others are gone.
  for (const TagDef& def : defs) bound.push_back(prepareTag(def));
  std::vector<const BoundTag*> tags;
  for (const BoundTag& t : bound) tags.push_back(&t);
  writeIndexAside(tags);
}

std::filesystem::path Table::indexPath() const {
  if (m_cdx) return m_cdx->path();
  if (auto existing = findSibling(m_dbf->path(), ".cdx")) return *existing;
  std::filesystem::path p = m_dbf->path();
  p.replace_extension(".cdx");
  return p;
}

void Table::writeIndexAside(const std::vector<const BoundTag*>& tags) {
  // A whole new file, renamed over the old one: a crash leaves the old index or
  // the new one, and the new one is as small as a fresh build, however often
  // the table was reindexed before.
  const std::filesystem::path path = indexPath();
  // The suffix is added to the full path, so the new file lies in the same directory and the
  // rename stays within one file system.
  const std::filesystem::path aside = path.string() + kIndexAsideSuffix;
  std::error_code ec;
  try {
    pack::IndexBuild(*m_dbf, tags).writeFile(*m_dbf, aside);
  } catch (...) {
    // The cleanup reports through ec instead of throwing, so the build's own error is the one
    // passed on.
    FileSystem::current().remove(aside, ec);
    throw;
  }
  FileSystem::current().rename(aside, path, ec);
  if (ec) {
    FileSystem::current().remove(aside, ec);
    throwError(ErrorCode::Io, path.string() + ": the rebuilt index could not be put in place: " + ec.message());
  }
  if (m_cdx) {
    m_cdx->reopen();
  } else {
    m_cdx = CdxFile::open(path, true);
    m_dbf->setListener(this);
  }
  if (!(m_dbf->tableFlags() & kFlagStructuralCdx)) m_dbf->setStructuralIndexFlag(true);
  // From here on `tags` must not be read: reindex passes pointers into m_tags, which this clears.
  m_tags.clear();
  for (const CdxTagInfo& info : m_cdx->tags()) m_tags.push_back(bindTag(info));
  m_tagsVersion = m_cdx->version();
}

// ---------------------------------------------------------------------------
// Keeping tags right

void Table::rowAppended(RecordView row) {
  if (!m_cdx) return;
  refreshTagsIfChanged();
  for (const BoundTag& tag : m_tags) {
    if (auto key = entryKey(tag, row)) m_cdx->tag(tag.info.name).insert(*key, row.recno);
  }
  // Noted after our own inserts, so that they do not by themselves make the next call compare and
  // rebind the tags.
  m_tagsVersion = m_cdx->version();
}

void Table::rowChanged(RecordView before, RecordView after) {
  if (!m_cdx) return;
  refreshTagsIfChanged();
  for (const BoundTag& tag : m_tags) {
    auto oldKey = entryKey(tag, before);
    auto newKey = entryKey(tag, after);
    // Equal also covers a row that has no entry before or after. A key going from SMITH to JONES
    // is removed and inserted; a row that only now meets the for condition has no old key and is
    // just inserted.
    if (oldKey == newKey) continue;
    CdxTag t = m_cdx->tag(tag.info.name);
    if (oldKey) t.remove(*oldKey, before.recno);
    if (newKey) t.insert(*newKey, after.recno);
  }
  m_tagsVersion = m_cdx->version();
}

void Table::tableRewritten() { reindex(); }

void Table::rowsCutBack(RecNo count) {
  if (!m_cdx) return;
  refreshTagsIfChanged();
  CdxFile::Update update(*m_cdx);
  for (const BoundTag& tag : m_tags) {
    // Walked from the index itself: the rows cut may never have reached the disk.
    CdxTag t = m_cdx->tag(tag.info.name);
    // The entries are gathered first and removed after the walk, because a removal could change
    // the tree under the position. With a count of 100, entries for records 101 and up go and the
    // one for record 100 stays.
    std::vector<CdxEntry> cut;
    CdxPosition pos = t.first();
    while (!pos.atEnd()) {
      if (pos.recno() > count) cut.push_back({std::string(pos.key()), pos.recno()});
      if (!t.next(pos)) break;
    }
    for (const CdxEntry& e : cut) t.remove(e.key, e.recno);
  }
  m_tagsVersion = m_cdx->version();
}

std::optional<std::filesystem::path> Table::indexFile() const {
  if (!m_cdx) return std::nullopt;
  return m_cdx->path();
}

std::unique_ptr<TableListener::PackIndex> Table::beginPackIndex(const std::filesystem::path& indexPath) {
  refreshTagsIfChanged();
  // The tags passed are pointers into m_tags, so that list has to stay unchanged while the pack
  // index uses them. The record count before packing is the most rows that can be kept.
  return pack::beginPackIndex(*m_dbf, m_cdx ? &*m_cdx : nullptr, allTags(), indexPath, m_dbf->recordCount());
}

void Table::indexReplaced() {
  // An index must be open. The same CdxFile object is pointed at the new file, and the tags are
  // bound again from what that file lists.
  m_cdx->reopen();
  m_tags.clear();
  for (const CdxTagInfo& info : m_cdx->tags()) m_tags.push_back(bindTag(info));
  m_tagsVersion = m_cdx->version();
}

// ---------------------------------------------------------------------------
// Check

namespace {
std::string hexKey(std::string_view key) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that bytes from 0x80 up do not become negative subscripts. The key A1 gives 4131.
  for (unsigned char c : key) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}
}  // namespace

namespace {
// Expressions compared as the engine reads them: letter case and blanks outside
// quotes do not count.
std::string comparable(std::string_view expression) {
  std::string out;
  // The closing character being waited for, or 0 outside quotes; other quote marks inside are
  // plain text. For example, upper(name) + [ a] becomes UPPER(NAME)+[ a].
  char quote = 0;
  for (char c : expression) {
    if (quote) {
      out += c;
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'' || c == '[') {
      quote = c == '[' ? ']' : c;
      out += c;
    } else if (c != ' ') {
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return out;
}
}  // namespace

std::vector<std::string> Table::check(const std::vector<TagDef>& required) {
  std::vector<std::string> problems = m_dbf->check();
  // Taken before index problems join the list: a missing tag or a left-over intent does not stop
  // the key comparison below, unreadable rows do.
  const bool tableSound = problems.empty();
  const std::string cdxName = m_dbf->path().stem().string() + ".cdx";
  if (m_indexMissing) problems.push_back("the structural index " + cdxName + " is missing");
  if (auto intent = m_dbf->leftOverIntent())
    problems.push_back("an intent mark is left over: " + intent->describe() +
                       " did not finish; open the table for writing to mend it");
  for (std::string& set : m_dbf->leftOverChangeSets()) problems.push_back(std::move(set));
  for (const TagDef& def : required) {
    std::string name = def.name;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!hasTag(name)) {
      problems.push_back(cdxName + ": tag " + name + " of the table's layout is missing");
      continue;
    }
    CdxTagInfo info = m_cdx->tag(name).info();
    if (comparable(info.keyExpression) != comparable(def.key) || comparable(info.forExpression) != comparable(def.forCondition))
      problems.push_back(cdxName + ": tag " + name + " has the key \"" + info.keyExpression +
                         "\"" + (info.forExpression.empty() ? "" : " for \"" + info.forExpression + "\"") +
                         ", the table's layout says \"" + def.key + "\"" +
                         (def.forCondition.empty() ? "" : " for \"" + def.forCondition + "\""));
  }
  // Keys cannot be compared with rows that do not read.
  if (!tableSound || !m_cdx) return problems;
  RecNo count = m_dbf->recordCount();
  for (std::string& p : m_cdx->check(count)) problems.push_back(m_cdx->path().filename().string() + ": " + p);
  refreshTagsIfChanged();
  for (const BoundTag& tag : m_tags) {
    CdxTag t = m_cdx->tag(tag.info.name);
    auto expected = collectKeys(tag);
    // Padded before sorting, as the index holds keys at full length. The pairs then sort by key
    // bytes, compared as unsigned, and by record number among equal keys.
    for (auto& [key, recno] : expected) key = t.padKey(key);
    std::stable_sort(expected.begin(), expected.end());
    if (tag.info.unique) {
      // std::unique keeps the first of equal keys, here the lowest record number: a key shared by
      // records 3 and 7 leaves record 3 expected.
      auto last = std::unique(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first == b.first; });
      expected.erase(last, expected.end());
    }
    std::vector<CdxEntry> actual = t.entries();
    std::string label = "tag " + tag.info.name + ": ";
    int reported = 0;
    // Compared by position, so one missing entry shifts all that follow. If the second of five is
    // missing, entries 2 to 4 are reported as different and the fifth expected record as having no
    // key; the first line reported is the telling one. Ten lines per tag at most.
    std::size_t n = std::max(expected.size(), actual.size());
    for (std::size_t i = 0; i < n && reported < 10; ++i) {
      bool haveE = i < expected.size(), haveA = i < actual.size();
      if (haveE && haveA && expected[i].first == actual[i].key && expected[i].second == actual[i].recno) continue;
      ++reported;
      if (!haveA)
        problems.push_back(label + "record " + std::to_string(expected[i].second) + " has no key");
      else if (!haveE)
        problems.push_back(label + "extra key for record " + std::to_string(actual[i].recno));
      else
        problems.push_back(label + "entry " + std::to_string(i + 1) + " is record " + std::to_string(actual[i].recno) +
                           " key " + hexKey(actual[i].key) + ", expected record " + std::to_string(expected[i].second) +
                           " key " + hexKey(expected[i].first));
    }
    // Outside the limit of ten, so the full difference in number is still told when the list above
    // was cut short.
    if (expected.size() != actual.size())
      problems.push_back(label + std::to_string(actual.size()) + " keys, the rows give " + std::to_string(expected.size()));
  }
  return problems;
}

}  // namespace zentavo::store
