// DbfTable: creating and opening a table, its header and field descriptors, and
// looking up fields.
#include "store/dbf_table.h"

#include <chrono>
#include <thread>

#include <algorithm>
#include <cstring>
#include <set>

#include "store/date_text.h"
#include "store/dbf_internal.h"
#include "store/error.h"
#include "store/number_text.h"

namespace zentavo::store {

using namespace dbf_internal;

// Tries the extension as given, then scans the directory ignoring letter case, so "a.dbf" with
// ".fpt" also finds "A.FPT". The extension must come with its dot, since the scan compares it with
// p.extension(), which includes one.
std::optional<std::filesystem::path> findSibling(const std::filesystem::path& path, std::string_view extension) {
  std::filesystem::path exact = path;
  exact.replace_extension(std::string(extension));
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) return exact;
  std::string wantStem = path.stem().string();
  std::string wantExt = upperAscii(extension);
  // A bare file name has an empty parent path, which cannot be iterated, so the current directory
  // stands in for it.
  std::filesystem::path dir = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  // A directory that cannot be opened sets ec and gives an empty loop, so the caller gets nullopt
  // rather than an exception. With several matches the first in directory order wins.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const auto& p = entry.path();
    if (upperAscii(p.extension().string()) == wantExt && upperAscii(p.stem().string()) == upperAscii(wantStem)) return p;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Creating and opening

std::unique_ptr<DbfTable> DbfTable::create(const std::filesystem::path& path, const std::vector<FieldDef>& defs,
                                           const CreateOptions& options) {
  // All checks on the definitions come before the first file is removed or written, so a rejected
  // definition leaves an existing table at this path untouched.
  const std::string name = path.string();
  if (defs.empty()) throwError(ErrorCode::Invalid, name + ": a table needs at least one field");
  if (defs.size() > 254) throwError(ErrorCode::Invalid, name + ": more than 254 fields");
  std::vector<FieldDef> fields;
  std::set<std::string> names;
  bool hasMemo = false;
  // Starts at 1 for the deletion mark that precedes the fields: C(10) and N(8,2) make records of 1
  // + 10 + 8 = 19 bytes.
  std::size_t recordLength = 1;
  // Taken by value: the name, length and flags are normalised below without changing the caller's
  // definitions.
  for (FieldDef f : defs) {
    f.name = upperAscii(f.name);
    if (f.name.empty() || f.name.size() > 10 || !std::isalpha(static_cast<unsigned char>(f.name[0])) ||
        !std::all_of(f.name.begin(), f.name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
      throwError(ErrorCode::Invalid, name + ": bad field name \"" + f.name + "\" (a letter, then letters, digits or _, at most 10)");
    // Checked after upper-casing, so "Name" and "NAME" count as the same field, just as
    // fieldIndex() will see them.
    if (!names.insert(f.name).second) throwError(ErrorCode::Invalid, name + ": field " + f.name + " appears twice");
    const FieldTypeTraits* traits = fieldTypeTraits(static_cast<char>(f.type));
    if (!traits || !traits->creatable)
      throwError(ErrorCode::Invalid, name + ": field type " + std::string(1, static_cast<char>(f.type)) + " cannot be created");
    if (traits->sized && (f.length < 1 || f.length > traits->maxLength))
      throwError(ErrorCode::Invalid, name + ": " + f.name + " " + static_cast<char>(traits->withDecimals ? 'N' : 'C') +
                                         " needs a width of 1 to " + std::to_string(traits->maxLength));
    // Decimals need room for the point and one digit before it: a width of 5 allows up to 3. Zero
    // decimals pass at any width, so a width of 1 is still valid.
    if (traits->withDecimals && (f.decimals < 0 || (f.decimals > 0 && f.decimals > f.length - 2)))
      throwError(ErrorCode::Invalid, name + ": " + f.name + " has too many decimals for its width");
    // A type with a fixed width or fixed decimals overrides what the caller gave. The decimals
    // test is >= 0 because 0 is itself a fixed value, while a negative one leaves the caller's
    // number alone.
    if (traits->fixedLength > 0) f.length = traits->fixedLength;
    if (traits->fixedDecimals >= 0) f.decimals = traits->fixedDecimals;
    if (traits->storedBinary) f.flags |= kFieldBinary;
    if (traits->storage == FieldStorage::MemoRef) hasMemo = true;
    f.flags &= static_cast<std::uint8_t>(~kFieldNullable);  // nullable fields would need _NullFlags; not made here
    recordLength += static_cast<std::size_t>(f.length);
    fields.push_back(f);
  }
  // The header stores this length in 16 bits, so an unbounded sum would be cut when its two bytes
  // are written below.
  if (recordLength > 65500) throwError(ErrorCode::Invalid, name + ": records longer than 65500 bytes");

  const std::size_t headerLength = 32 + kDescriptorSize * fields.size() + 1 + kBacklinkSize;
  // Zero-filled, which already sets the record count in bytes 4 to 7 to 0 and pads the field
  // names. The extra byte holds the end-of-file mark right after the header.
  std::string header(headerLength + 1, '\0');
  header[0] = static_cast<char>(kTypeVfp);
  headerDate(&header[1]);
  // Both lengths are stored low byte first: a record length of 300 (0x012C) becomes 2C 01.
  header[8] = static_cast<char>(headerLength & 0xFF);
  header[9] = static_cast<char>(headerLength >> 8);
  header[10] = static_cast<char>(recordLength & 0xFF);
  header[11] = static_cast<char>(recordLength >> 8);
  header[28] = static_cast<char>(hasMemo ? kFlagMemo : 0);
  header[29] = static_cast<char>(options.codePageMark);
  // Offsets count from the start of the record, past the deletion mark: C(10) followed by N(8,2)
  // gives 1 and 11.
  std::uint32_t offset = 1;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    char* d = &header[32 + i * kDescriptorSize];
    std::memcpy(d, fields[i].name.data(), fields[i].name.size());
    d[11] = static_cast<char>(fields[i].type);
    putLe32(d + 12, offset);
    d[16] = static_cast<char>(fields[i].length);
    d[17] = static_cast<char>(fields[i].decimals);
    d[18] = static_cast<char>(fields[i].flags);
    offset += static_cast<std::uint32_t>(fields[i].length);
  }
  header[32 + kDescriptorSize * fields.size()] = 0x0D;
  header[headerLength] = 0x1A;

  std::error_code ec;
  // The old index describes rows that are about to vanish. Errors from these removals land in ec
  // and do not stop the creation.
  if (auto cdx = findSibling(path, ".cdx")) FileSystem::current().remove(*cdx, ec);
  // A mark left by the table this one replaces must not be applied to it.
  FileSystem::current().remove(IntentFile::pathFor(path), ec);
  {
    std::filesystem::path memoPath = path;
    memoPath.replace_extension(".fpt");
    // Looked up in any letter case, because an old "T.FPT" could otherwise stay beside the new
    // "t.fpt" and be taken for this table's memo file. It goes even when the new table has no memo
    // fields.
    if (auto old = findSibling(path, ".fpt")) FileSystem::current().remove(*old, ec);
    if (hasMemo) MemoFile::create(memoPath, options.memoBlockSize);
    // f lives only in this block, so its handle is gone before open() below asks for the exclusive
    // lock.
    File f = File::create(path, true);
    f.writeAt(0, asBytes(header));
  }
  // Reading the new file back through open() fills the members from the header on disk, by the
  // same path as for an existing table.
  return open(path, OpenMode::Exclusive);
}

void DbfTable::copyStructure(const std::filesystem::path& from, const std::filesystem::path& to) {
  auto source = open(from, OpenMode::ReadOnly);
  // The header is copied as bytes instead of being rebuilt from the fields, so flags, code page
  // mark and any bytes after the descriptors carry over. Only the count, the date and the index
  // flag are changed.
  std::string header(source->m_headerLength, '\0');
  source->m_file.readExact(0, std::as_writable_bytes(std::span(header.data(), header.size())), "table header");
  bool hasMemo = source->m_memo.isOpen();
  std::uint32_t blockSize = hasMemo ? source->m_memo.blockSize() : kDefaultBlockSize;
  source->close();
  putLe32(&header[4], 0);
  // The index is not copied, so the flag that announces one must not be either.
  header[28] = static_cast<char>(header[28] & ~kFlagStructuralCdx);
  headerDate(&header[1]);
  header.push_back(0x1A);
  std::error_code ec;
  if (auto cdx = findSibling(to, ".cdx")) FileSystem::current().remove(*cdx, ec);
  FileSystem::current().remove(IntentFile::pathFor(to), ec);
  if (hasMemo) {
    std::filesystem::path memoPath = to;
    memoPath.replace_extension(".fpt");
    // Capped because create() takes 16 bits: a plain cast would turn 70000 into 4464, the cap
    // gives 65535.
    MemoFile::create(memoPath, static_cast<std::uint16_t>(std::min<std::uint32_t>(blockSize, 0xFFFF)));
  }
  File f = File::create(to, true);
  f.writeAt(0, asBytes(header));
}

// If the recovery throws, t is destroyed on the way out and its destructor closes the files, so no
// half-mended table reaches the caller.
std::unique_ptr<DbfTable> DbfTable::open(const std::filesystem::path& path, OpenMode mode) {
  auto t = openToMendLater(path, mode);
  t->recoverIntent();
  return t;
}

std::unique_ptr<DbfTable> DbfTable::openToMendLater(const std::filesystem::path& path, OpenMode mode) {
  std::unique_ptr<DbfTable> t(new DbfTable());
  t->m_path = path;
  t->m_mode = mode;
  const std::string name = path.string();
  bool writable = mode != OpenMode::ReadOnly;
  LockKind openLock = mode == OpenMode::Exclusive ? LockKind::Exclusive : LockKind::Shared;
  // The open lock comes first: only a holder of the table may act on what a
  // pack left behind, and only one that holds it exclusively.
  for (int attempt = 0;; ++attempt) {
    // Passes that wait sleep 0, 5, 10 ... 95 ms, so the twenty attempts add up to at most 950 ms
    // of sleep before giving up.
    if (attempt == 20) throwError(ErrorCode::FileInUse, name + ": file in use (an interrupted pack waits to be finished)");
    t->m_file = File::open(path, writable ? File::Access::ReadWrite : File::Access::ReadOnly);
    // A refused open lock is reported at once; only an unfinished pack or a replaced file is worth
    // another pass.
    if (!t->m_file.tryLock(kOpenLockOffset, 1, openLock)) throwError(ErrorCode::FileInUse, name + ": file in use");
    // A pack renames a new file into place: the lock taken may be the old one's.
    if (!t->m_file.isAt(path)) {
      t->m_file.close();
      continue;
    }
    std::error_code ec;
    const bool committed = std::filesystem::exists(pathPlus(path, ".packed"), ec);
    const bool workFiles = std::filesystem::exists(pathPlus(path, ".pack"), ec);
    if (!committed && !workFiles) break;
    if (mode == OpenMode::Exclusive) {
      t->recoverPackLeftovers();
      // Lets go of the handle and its lock, so that the next pass opens whatever file now stands
      // at the path.
      t->m_file.close();
      continue;  // the table may be a new file now
    }
    // A pack was cut short: mend it when nobody else holds the table. Others
    // holding it means the old files are in use and whole (no marker), or that
    // one of them is finishing the pack (marker): then wait for it.
    t->m_file.close();
    bool mended = false;
    try {
      // Opened for writing even when the caller asked for read-only, since mending renames or
      // removes files. The lock ends with this local at the end of the try block.
      File lock = File::open(path, File::Access::ReadWrite);
      // Another process may have finished the pack between the open and the lock, so the path is
      // checked again with the lock held.
      if (lock.tryLock(kOpenLockOffset, 1, LockKind::Exclusive) && lock.isAt(path)) {
        t->recoverPackLeftovers();
        mended = true;
      }
    } catch (const Error&) {
      if (committed) throw;  // cannot be finished here (a read-only file, say)
    }
    // Without the marker the old files are still the table, so they are used as they stand and the
    // work files are left alone. If the file was replaced meanwhile, the loop starts over.
    if (!mended && !committed) {
      t->m_file = File::open(path, writable ? File::Access::ReadWrite : File::Access::ReadOnly);
      if (!t->m_file.tryLock(kOpenLockOffset, 1, openLock)) throwError(ErrorCode::FileInUse, name + ": file in use");
      if (t->m_file.isAt(path)) break;
      t->m_file.close();
    }
    if (!mended) std::this_thread::sleep_for(std::chrono::milliseconds(5 * attempt));
  }

  std::uint64_t size = t->m_file.size();
  if (size < 32) throwError(ErrorCode::Corrupt, name + ": file too short for a table header");
  std::array<std::byte, 32> head{};
  t->m_file.readExact(0, head, "table header");
  std::uint16_t headerLength = le16(head, 8);
  // The smallest header is the 32-byte prefix plus the byte that ends the descriptors. The upper
  // bound keeps the full read below within the file.
  if (headerLength < 32 + 1 || headerLength > size)
    throwError(ErrorCode::Corrupt, name + ": header length " + std::to_string(headerLength) + " beyond the file");
  std::vector<std::byte> header(headerLength);
  t->m_file.readExact(0, header, "table header");
  // The size again, now that the count has been read: another process may have
  // appended since the first look, and it writes its record before the count.
  t->loadHeader(header, t->m_file.size());
  t->openMemo();
  t->m_intent.bind(path, writable);
  return t;
}

// Fills the members from the raw header and throws Corrupt on the first thing that does not add
// up. The span must hold at least the 32-byte prefix, which the caller has checked.
void DbfTable::loadHeader(std::span<const std::byte> header, std::uint64_t fileSize) {
  const std::string name = m_path.string();
  m_type = std::to_integer<std::uint8_t>(header[0]);
  if (!isSupportedType(m_type)) throwError(ErrorCode::Corrupt, name + ": not a FoxPro table (type byte " + hexByte(m_type) + ")");
  m_count = le32(header, 4);
  m_headerLength = le16(header, 8);
  m_recordLength = le16(header, 10);
  m_flags = std::to_integer<std::uint8_t>(header[28]);
  m_codePage = std::to_integer<std::uint8_t>(header[29]);
  m_codec = &Codec::forMark(m_codePage);
  if (m_recordLength < 1) throwError(ErrorCode::Corrupt, name + ": record length 0");

  m_fields.clear();
  m_fieldByName.clear();
  std::uint32_t offset = 1;
  int nullBits = 0;
  // Ends at the terminator byte or where a whole descriptor no longer fits, so the bytes after the
  // terminator are not read as fields.
  for (std::size_t at = 32; at + kDescriptorSize <= header.size(); at += kDescriptorSize) {
    auto lead = std::to_integer<unsigned char>(header[at]);
    if (lead == 0x0D || lead == 0x0A) break;
    const char* d = reinterpret_cast<const char*>(header.data() + at);
    Field f;
    // The name slot is 11 bytes and may lack a closing zero; bytes after the first zero are
    // ignored.
    std::size_t len = 0;
    while (len < 11 && d[len] != '\0') ++len;
    f.name = upperAscii(std::string_view(d, len));
    std::string label = "field " + std::to_string(m_fields.size() + 1);
    // Looser than create(): any printable ASCII except the space will do, so tables made elsewhere
    // with unusual names still open.
    if (f.name.empty() || !std::all_of(f.name.begin(), f.name.end(), [](char c) {
          return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F;
        }))
      throwError(ErrorCode::Corrupt, name + ": bad field descriptor (" + label + " has no readable name)");
    if (!isKnownFieldType(d[11]))
      throwError(ErrorCode::Corrupt, name + ": bad field descriptor (" + f.name + " has unknown type " +
                                         hexByte(static_cast<unsigned char>(d[11])) + ")");
    f.type = static_cast<FieldType>(d[11]);
    // The unsigned cast matters for wide fields: where char is signed, a width of 200 would read
    // as -56.
    f.length = static_cast<unsigned char>(d[16]);
    f.decimals = static_cast<unsigned char>(d[17]);
    f.flags = static_cast<std::uint8_t>(d[18]);
    if (f.length == 0) throwError(ErrorCode::Corrupt, name + ": bad field descriptor (" + f.name + " has length 0)");
    auto fixed = [&](int want) {
      if (f.length != want)
        throwError(ErrorCode::Corrupt, name + ": bad field descriptor (" + f.name + " " + std::string(1, d[11]) +
                                           " has length " + std::to_string(f.length) + ")");
    };
    switch (f.type) {
      case FieldType::Logical: fixed(1); break;
      case FieldType::Integer: fixed(4); break;
      case FieldType::Currency: case FieldType::DateTime: case FieldType::Double: fixed(8); break;
      case FieldType::Date: fixed(8); break;
      // Memo pointers come as 4 binary bytes or as 10 digits, the two forms memoPointer() reads.
      case FieldType::Memo: case FieldType::General: case FieldType::Blob:
        if (f.length != 4 && f.length != 10)
          throwError(ErrorCode::Corrupt, name + ": bad field descriptor (memo " + f.name + " has length " + std::to_string(f.length) + ")");
        break;
      default: break;
    }
    f.offset = offset;  // running sums: some producers leave garbage in the displacement
    offset += static_cast<std::uint32_t>(f.length);
    if (f.type == FieldType::NullFlags) m_nullFlagsField = static_cast<int>(m_fields.size());
    m_fields.push_back(f);
  }
  if (m_fields.empty()) throwError(ErrorCode::Corrupt, name + ": bad field descriptor (no fields)");
  // offset already includes the deletion mark, so it may equal the record length. A longer record
  // is accepted; its spare bytes belong to no field.
  if (offset > m_recordLength)
    throwError(ErrorCode::Corrupt, name + ": bad field descriptor (fields take " + std::to_string(offset) +
                                       " bytes, the record length is " + std::to_string(m_recordLength) + ")");
  // _NullFlags bits: V and Q take a length bit, nullable fields a null bit, in field order.
  for (Field& f : m_fields) {
    if (f.type == FieldType::NullFlags) continue;
    // The length bit must be taken before the null bit of the same field. A nullable V at the
    // front gets bits 0 and 1, and a nullable C after it gets bit 2.
    if (f.type == FieldType::Varchar || f.type == FieldType::Varbinary) f.varLengthBit = nullBits++;
    if (f.flags & kFieldNullable) f.nullBit = nullBits++;
  }
  // When the flags field is absent or too small (9 bits need 2 bytes), no bit can be relied on, so
  // all are switched off and isNull() answers false instead of reading outside the field.
  if (nullBits > 0 && (m_nullFlagsField < 0 || m_fields[static_cast<std::size_t>(m_nullFlagsField)].length * 8 < nullBits)) {
    for (Field& f : m_fields) f.nullBit = f.varLengthBit = -1;
  }
  // emplace keeps the first entry, so of two fields with one name the lookup finds the earlier;
  // the later is reachable by index only.
  for (std::size_t i = 0; i < m_fields.size(); ++i) m_fieldByName.emplace(m_fields[i].name, static_cast<int>(i));
  // Widened before multiplying: 70000 records of 65500 bytes are 4,585,000,000, more than 32 bits
  // hold.
  std::uint64_t need = m_headerLength + static_cast<std::uint64_t>(m_count) * m_recordLength;
  // Only a file that is too short is refused. Extra bytes are normal, since an append writes its
  // record before raising the count.
  if (need > fileSize)
    throwError(ErrorCode::Corrupt, name + ": record count " + std::to_string(m_count) + " runs beyond the end of the file");
}

DbfTable::~DbfTable() {
  try {
    close();
  } catch (...) {
    // Destructors must not throw; close() already reported what it could.
  }
}

void DbfTable::close() {
  // Makes a second close harmless, including the one the destructor makes after an explicit
  // close().
  if (!m_file.isOpen()) return;
  // Must precede the clearing of the session mark: if writing the gathered rows throws, the mark
  // stays for the next open to act on.
  flushPending();
  detachFromChangeSet();
  // An open change set may have kept the file, and with it the row locks, until it ends. Then only
  // this table's other files are closed here, and the locks are left alone.
  if (!m_file.isOpen()) {
    m_memo.close();
    m_intent.close();
    m_setsFile.close();
    return;
  }
  // With a batch still open the mark is kept, so that the next open can cut the uncommitted rows
  // back.
  if (m_sessionMarked && m_batchDepth == 0) {
    m_intent.clear();
    m_sessionMarked = false;
  }
  // A change of this process failed and could not be undone then: try again now.
  if (m_changeFailed && m_mode == OpenMode::Shared) recoverIntent();
  while (m_headerDepth > 0) unlockHeader();  // a batch left open: its lock goes with the file
  unlockAll();
  m_file.close();
  m_memo.close();
  m_intent.close();
  m_setsFile.close();
}

// ---------------------------------------------------------------------------
// Fields

int DbfTable::fieldIndex(std::string_view name) const {
  // loadHeader() stores the names upper-cased, so one lookup of the upper-cased name is enough to
  // ignore case.
  auto it = m_fieldByName.find(upperAscii(name));
  return it == m_fieldByName.end() ? -1 : it->second;
}

int DbfTable::requireField(std::string_view name) const {
  int i = fieldIndex(name);
  if (i < 0) throwError(ErrorCode::NotFound, m_path.string() + ": no field " + std::string(name));
  return i;
}

std::string DbfTable::fieldLabel(int field) const { return m_path.filename().string() + " field " + this->field(field).name; }

void DbfTable::requireType(int field, std::initializer_list<FieldType> types, const char* what) const {
  FieldType t = this->field(field).type;
  if (std::find(types.begin(), types.end(), t) == types.end())
    throwError(ErrorCode::Invalid, fieldLabel(field) + " (" + std::string(1, static_cast<char>(t)) + ") is not " + what);
}

bool DbfTable::isNull(RecordView row, int field) const {
  const Field& f = this->field(field);
  if (f.nullBit < 0) return false;
  // m_nullFlagsField is valid here: loadHeader() leaves nullBit at -1 when there is no flags
  // field, and the test above has returned by then.
  std::string_view flags = raw(row, m_nullFlagsField);
  // Bits count from the low end of each byte: nullBit 10 is bit 2 of byte 1.
  auto byte = static_cast<unsigned char>(flags[static_cast<std::size_t>(f.nullBit / 8)]);
  return (byte >> (f.nullBit % 8)) & 1;
}

}  // namespace zentavo::store
