#include "store/dbf_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

#include "store/date_text.h"
#include "store/error.h"
#include "store/number_text.h"

namespace zentavo::store {

namespace {

// Lock offsets (doc/formats/dbf.md, "Locks"): one scheme for every table, so that
// creating the first index tag never changes where processes lock.
constexpr std::uint64_t kLockBase = 0x7FFFFFFE;      // header and append lock
constexpr std::uint64_t kOpenLockOffset = 0x7FFFFFFF;  // held shared by every open
constexpr std::size_t kDescriptorSize = 32;
constexpr std::size_t kBacklinkSize = 263;
constexpr std::size_t kMaxPending = 256 * 1024;

std::uint32_t le32(const char* p) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(p[0])) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) << 8) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(p[3])) << 24);
}
void putLe32(char* p, std::uint32_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>((v >> 8) & 0xFF);
  p[2] = static_cast<char>((v >> 16) & 0xFF);
  p[3] = static_cast<char>((v >> 24) & 0xFF);
}
std::uint32_t le32(std::span<const std::byte> b, std::size_t at) {
  return le32(reinterpret_cast<const char*>(b.data() + at));
}
std::uint16_t le16(std::span<const std::byte> b, std::size_t at) {
  return static_cast<std::uint16_t>(std::to_integer<unsigned>(b[at]) | (std::to_integer<unsigned>(b[at + 1]) << 8));
}

bool isVfpType(std::uint8_t type) { return type == 0x30 || type == 0x31 || type == 0x32; }

bool isSupportedType(std::uint8_t type) {
  switch (type) {
    case 0x02: case 0x03: case 0x30: case 0x31: case 0x32: case 0x83: case 0x8B: case 0xF5: case 0xFB:
      return true;
    default:
      return false;
  }
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string hexByte(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", v & 0xFF);
  return buf;
}

std::string rtrim(std::string_view s) {
  std::size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

void headerDate(char* p) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  p[0] = static_cast<char>(local.tm_year % 100);  // Visual FoxPro writes the year modulo 100
  p[1] = static_cast<char>(local.tm_mon + 1);
  p[2] = static_cast<char>(local.tm_mday);
}

std::string pathPlus(const std::filesystem::path& p, const char* suffix) { return p.string() + suffix; }

// Finishes or discards a pack interrupted by a crash: the commit marker says the
// new files are complete and must replace the old ones.
void recoverInterruptedPack(const std::filesystem::path& path, const std::optional<std::filesystem::path>& memo) {
  std::error_code ec;
  std::filesystem::path marker = pathPlus(path, ".packed");
  std::filesystem::path newDbf = pathPlus(path, ".pack");
  bool committed = std::filesystem::exists(marker, ec);
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moves = {{newDbf, path}};
  if (memo) moves.emplace_back(pathPlus(*memo, ".pack"), *memo);
  for (auto& [from, to] : moves) {
    if (!std::filesystem::exists(from, ec)) continue;
    if (committed)
      std::filesystem::rename(from, to, ec);
    else
      std::filesystem::remove(from, ec);
  }
  if (committed) std::filesystem::remove(marker, ec);
}

}  // namespace

std::optional<std::filesystem::path> findSibling(const std::filesystem::path& path, std::string_view extension) {
  std::filesystem::path exact = path;
  exact.replace_extension(std::string(extension));
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) return exact;
  std::string wantStem = path.stem().string();
  std::string wantExt = upper(extension);
  std::filesystem::path dir = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const auto& p = entry.path();
    if (upper(p.extension().string()) == wantExt && upper(p.stem().string()) == upper(wantStem)) return p;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Creating and opening

std::unique_ptr<DbfTable> DbfTable::create(const std::filesystem::path& path, const std::vector<FieldDef>& defs,
                                           const CreateOptions& options) {
  const std::string name = path.string();
  if (defs.empty()) throwError(ErrorCode::Invalid, name + ": a table needs at least one field");
  if (defs.size() > 254) throwError(ErrorCode::Invalid, name + ": more than 254 fields");
  std::vector<FieldDef> fields;
  std::set<std::string> names;
  bool hasMemo = false;
  std::size_t recordLength = 1;
  for (FieldDef f : defs) {
    f.name = upper(f.name);
    if (f.name.empty() || f.name.size() > 10 || !std::isalpha(static_cast<unsigned char>(f.name[0])) ||
        !std::all_of(f.name.begin(), f.name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
      throwError(ErrorCode::Invalid, name + ": bad field name \"" + f.name + "\" (a letter, then letters, digits or _, at most 10)");
    if (!names.insert(f.name).second) throwError(ErrorCode::Invalid, name + ": field " + f.name + " appears twice");
    switch (f.type) {
      case FieldType::Character:
        if (f.length < 1 || f.length > 254) throwError(ErrorCode::Invalid, name + ": " + f.name + " C needs a width of 1 to 254");
        f.decimals = 0;
        break;
      case FieldType::Numeric:
      case FieldType::Float:
        if (f.length < 1 || f.length > 20) throwError(ErrorCode::Invalid, name + ": " + f.name + " N needs a width of 1 to 20");
        if (f.decimals < 0 || (f.decimals > 0 && f.decimals > f.length - 2))
          throwError(ErrorCode::Invalid, name + ": " + f.name + " has too many decimals for its width");
        break;
      case FieldType::Logical: f.length = 1; f.decimals = 0; break;
      case FieldType::Date: f.length = 8; f.decimals = 0; break;
      case FieldType::Memo: case FieldType::General:
        f.length = 4; f.decimals = 0; hasMemo = true;
        if (f.type == FieldType::General) f.flags |= kFieldBinary;
        break;
      case FieldType::Integer: f.length = 4; f.decimals = 0; f.flags |= kFieldBinary; break;
      case FieldType::Currency: f.length = 8; f.decimals = 4; f.flags |= kFieldBinary; break;
      case FieldType::DateTime: f.length = 8; f.decimals = 0; f.flags |= kFieldBinary; break;
      case FieldType::Double: f.length = 8; f.flags |= kFieldBinary; break;
      default:
        throwError(ErrorCode::Invalid, name + ": field type " + std::string(1, static_cast<char>(f.type)) + " cannot be created");
    }
    f.flags &= static_cast<std::uint8_t>(~kFieldNullable);  // nullable fields would need _NullFlags; not made here
    recordLength += static_cast<std::size_t>(f.length);
    fields.push_back(f);
  }
  if (recordLength > 65500) throwError(ErrorCode::Invalid, name + ": records longer than 65500 bytes");

  const std::size_t headerLength = 32 + kDescriptorSize * fields.size() + 1 + kBacklinkSize;
  std::string header(headerLength + 1, '\0');
  header[0] = static_cast<char>(kTypeVfp);
  headerDate(&header[1]);
  header[8] = static_cast<char>(headerLength & 0xFF);
  header[9] = static_cast<char>(headerLength >> 8);
  header[10] = static_cast<char>(recordLength & 0xFF);
  header[11] = static_cast<char>(recordLength >> 8);
  header[28] = static_cast<char>(hasMemo ? kFlagMemo : 0);
  header[29] = static_cast<char>(options.codePageMark);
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
  if (auto cdx = findSibling(path, ".cdx")) std::filesystem::remove(*cdx, ec);
  {
    std::filesystem::path memoPath = path;
    memoPath.replace_extension(".fpt");
    if (auto old = findSibling(path, ".fpt")) std::filesystem::remove(*old, ec);
    if (hasMemo) MemoFile::create(memoPath, options.memoBlockSize);
    File f = File::create(path, true);
    f.writeAt(0, asBytes(header));
  }
  return open(path, OpenMode::Exclusive);
}

void DbfTable::copyStructure(const std::filesystem::path& from, const std::filesystem::path& to) {
  auto source = open(from, OpenMode::ReadOnly);
  std::string header(source->m_headerLength, '\0');
  source->m_file.readExact(0, std::as_writable_bytes(std::span(header.data(), header.size())), "table header");
  bool hasMemo = source->m_memo.isOpen();
  std::uint32_t blockSize = hasMemo ? source->m_memo.blockSize() : kDefaultBlockSize;
  source->close();
  putLe32(&header[4], 0);
  header[28] = static_cast<char>(header[28] & ~kFlagStructuralCdx);
  headerDate(&header[1]);
  header.push_back(0x1A);
  std::error_code ec;
  if (auto cdx = findSibling(to, ".cdx")) std::filesystem::remove(*cdx, ec);
  if (hasMemo) {
    std::filesystem::path memoPath = to;
    memoPath.replace_extension(".fpt");
    MemoFile::create(memoPath, static_cast<std::uint16_t>(std::min<std::uint32_t>(blockSize, 0xFFFF)));
  }
  File f = File::create(to, true);
  f.writeAt(0, asBytes(header));
}

std::unique_ptr<DbfTable> DbfTable::open(const std::filesystem::path& path, OpenMode mode) {
  std::unique_ptr<DbfTable> t(new DbfTable());
  t->m_path = path;
  t->m_mode = mode;
  const std::string name = path.string();
  bool writable = mode != OpenMode::ReadOnly;
  if (writable) {
    std::error_code ec;
    if (std::filesystem::exists(pathPlus(path, ".packed"), ec) || std::filesystem::exists(pathPlus(path, ".pack"), ec))
      recoverInterruptedPack(path, findSibling(path, ".fpt"));
  }
  t->m_file = File::open(path, writable ? File::Access::ReadWrite : File::Access::ReadOnly);
  LockKind openLock = mode == OpenMode::Exclusive ? LockKind::Exclusive : LockKind::Shared;
  if (!t->m_file.tryLock(kOpenLockOffset, 1, openLock))
    throwError(ErrorCode::FileInUse, name + ": file in use");

  std::uint64_t size = t->m_file.size();
  if (size < 32) throwError(ErrorCode::Corrupt, name + ": file too short for a table header");
  std::array<std::byte, 32> head{};
  t->m_file.readExact(0, head, "table header");
  std::uint16_t headerLength = le16(head, 8);
  if (headerLength < 32 + 1 || headerLength > size)
    throwError(ErrorCode::Corrupt, name + ": header length " + std::to_string(headerLength) + " beyond the file");
  std::vector<std::byte> header(headerLength);
  t->m_file.readExact(0, header, "table header");
  // The size again, now that the count has been read: another process may have
  // appended since the first look, and it writes its record before the count.
  t->loadHeader(header, t->m_file.size());
  t->openMemo();
  return t;
}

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
  for (std::size_t at = 32; at + kDescriptorSize <= header.size(); at += kDescriptorSize) {
    auto lead = std::to_integer<unsigned char>(header[at]);
    if (lead == 0x0D || lead == 0x0A) break;
    const char* d = reinterpret_cast<const char*>(header.data() + at);
    Field f;
    std::size_t len = 0;
    while (len < 11 && d[len] != '\0') ++len;
    f.name = upper(std::string_view(d, len));
    std::string label = "field " + std::to_string(m_fields.size() + 1);
    if (f.name.empty() || !std::all_of(f.name.begin(), f.name.end(), [](char c) {
          return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F;
        }))
      throwError(ErrorCode::Corrupt, name + ": bad field descriptor (" + label + " has no readable name)");
    if (!isKnownFieldType(d[11]))
      throwError(ErrorCode::Corrupt, name + ": bad field descriptor (" + f.name + " has unknown type " +
                                         hexByte(static_cast<unsigned char>(d[11])) + ")");
    f.type = static_cast<FieldType>(d[11]);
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
  if (offset > m_recordLength)
    throwError(ErrorCode::Corrupt, name + ": bad field descriptor (fields take " + std::to_string(offset) +
                                       " bytes, the record length is " + std::to_string(m_recordLength) + ")");
  // _NullFlags bits: V and Q take a length bit, nullable fields a null bit, in field order.
  for (Field& f : m_fields) {
    if (f.type == FieldType::NullFlags) continue;
    if (f.type == FieldType::Varchar || f.type == FieldType::Varbinary) f.varLengthBit = nullBits++;
    if (f.flags & kFieldNullable) f.nullBit = nullBits++;
  }
  if (nullBits > 0 && (m_nullFlagsField < 0 || m_fields[static_cast<std::size_t>(m_nullFlagsField)].length * 8 < nullBits)) {
    for (Field& f : m_fields) f.nullBit = f.varLengthBit = -1;
  }
  for (std::size_t i = 0; i < m_fields.size(); ++i) m_fieldByName.emplace(m_fields[i].name, static_cast<int>(i));
  std::uint64_t need = m_headerLength + static_cast<std::uint64_t>(m_count) * m_recordLength;
  if (need > fileSize)
    throwError(ErrorCode::Corrupt, name + ": record count " + std::to_string(m_count) + " runs beyond the end of the file");
}

void DbfTable::openMemo() {
  bool hasMemoField = std::any_of(m_fields.begin(), m_fields.end(), [](const Field& f) { return isMemoType(f.type); });
  if (!hasMemoField) return;
  MemoFile::Kind kind = MemoFile::Kind::Fpt;
  std::string_view ext = ".fpt";
  if (m_type == 0x83) kind = MemoFile::Kind::Dbt3, ext = ".dbt";
  if (m_type == 0x8B) kind = MemoFile::Kind::Dbt4, ext = ".dbt";
  auto memoPath = findSibling(m_path, ext);
  if (!memoPath) {
    if (m_flags & kFlagMemo || m_type == 0xF5 || m_type == 0x83 || m_type == 0x8B || m_type == 0xFB)
      throwError(ErrorCode::Corrupt, m_path.string() + ": memo file " + m_path.stem().string() + std::string(ext) + " is missing");
    return;
  }
  m_memo = MemoFile::open(*memoPath, kind, m_mode != OpenMode::ReadOnly);
}

DbfTable::~DbfTable() {
  try {
    close();
  } catch (...) {
    // Destructors must not throw; close() already reported what it could.
  }
}

void DbfTable::close() {
  if (!m_file.isOpen()) return;
  flushPending();
  unlockAll();
  m_file.close();
  m_memo.close();
}

// ---------------------------------------------------------------------------
// Fields

int DbfTable::fieldIndex(std::string_view name) const {
  auto it = m_fieldByName.find(upper(name));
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
  std::string_view flags = raw(row, m_nullFlagsField);
  auto byte = static_cast<unsigned char>(flags[static_cast<std::size_t>(f.nullBit / 8)]);
  return (byte >> (f.nullBit % 8)) & 1;
}

std::uint32_t DbfTable::memoBlock(RecordView row, int field) const {
  std::string_view r = raw(row, field);
  if (r.size() == 4) return le32(r.data());
  std::uint32_t v = 0;
  for (char c : r) {
    if (c >= '0' && c <= '9') v = v * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return v;
}

std::string DbfTable::memo(RecordView row, int field) const {
  requireType(field, {FieldType::Memo, FieldType::General, FieldType::Blob}, "a memo field");
  std::uint32_t block = memoBlock(row, field);
  if (block == 0) return {};
  if (!m_memo.isOpen()) throwError(ErrorCode::Corrupt, m_path.string() + ": memo reference without a memo file");
  return m_memo.read(block).data;
}

std::string DbfTable::text(RecordView row, int field) const {
  const Field& f = this->field(field);
  switch (f.type) {
    case FieldType::Character: {
      std::string_view r = raw(row, field);
      return (f.flags & kFieldBinary) ? std::string(r) : m_codec->decode(r);
    }
    case FieldType::Varchar:
    case FieldType::Varbinary: {
      std::string_view r = raw(row, field);
      if (f.varLengthBit >= 0) {
        std::string_view flags = raw(row, m_nullFlagsField);
        if ((static_cast<unsigned char>(flags[static_cast<std::size_t>(f.varLengthBit / 8)]) >> (f.varLengthBit % 8)) & 1)
          r = r.substr(0, std::min<std::size_t>(static_cast<unsigned char>(r.back()), r.size() - 1));
      }
      bool binary = (f.flags & kFieldBinary) || f.type == FieldType::Varbinary;
      return binary ? std::string(r) : m_codec->decode(r);
    }
    case FieldType::Memo: {
      std::string m = memo(row, field);
      return (f.flags & kFieldBinary) ? m : m_codec->decode(m);
    }
    default:
      requireType(field, {FieldType::Character}, "a text field");
      return {};
  }
}

double DbfTable::number(RecordView row, int field) const {
  const Field& f = this->field(field);
  std::string_view r = raw(row, field);
  switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float:
      return parseNumber(r).value_or(0.0);
    case FieldType::Integer:
      return static_cast<std::int32_t>(le32(r.data()));
    case FieldType::Currency: {
      std::int64_t v = 0;
      std::memcpy(&v, r.data(), 8);
      return static_cast<double>(v) / 10000.0;
    }
    case FieldType::Double: {
      double v = 0;
      std::memcpy(&v, r.data(), 8);
      return v;
    }
    default:
      requireType(field, {FieldType::Numeric}, "a number field");
      return 0;
  }
}

bool DbfTable::logical(RecordView row, int field) const {
  requireType(field, {FieldType::Logical}, "a logical field");
  char c = raw(row, field)[0];
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

std::string DbfTable::date(RecordView row, int field) const {
  const Field& f = this->field(field);
  if (f.type == FieldType::Character) return text(row, field);
  requireType(field, {FieldType::Date}, "a date field");
  std::string_view r = raw(row, field);
  if (r.find_first_not_of(' ') == std::string_view::npos || r.find_first_not_of('0') == std::string_view::npos)
    return std::string(kEmptyDate);
  return std::string(r.substr(0, 4)) + "." + std::string(r.substr(4, 2)) + "." + std::string(r.substr(6, 2));
}

Record DbfTable::blank() const {
  Record r;
  r.bytes.assign(m_recordLength, ' ');
  for (int i = 0; i < fieldCount(); ++i) setBlank(r, i);
  return r;
}

void DbfTable::setBlank(Record& row, int field) const {
  const Field& f = this->field(field);
  char* p = row.bytes.data() + f.offset;
  switch (f.type) {
    case FieldType::Integer: case FieldType::Currency: case FieldType::DateTime: case FieldType::Double:
    case FieldType::NullFlags:
      std::memset(p, 0, static_cast<std::size_t>(f.length));
      break;
    case FieldType::Memo: case FieldType::General: case FieldType::Blob:
      std::memset(p, f.length == 4 ? 0 : ' ', static_cast<std::size_t>(f.length));
      break;
    default:
      std::memset(p, ' ', static_cast<std::size_t>(f.length));
  }
}

std::string DbfTable::encodeFor(int field, std::string_view utf8) const {
  try {
    return m_codec->encode(utf8);
  } catch (const Error& e) {
    throwError(e.code(), fieldLabel(field) + ": " + e.what());
  }
}

void DbfTable::setText(Record& row, int field, std::string_view utf8) {
  const Field& f = this->field(field);
  if (f.type == FieldType::Memo || f.type == FieldType::General) {
    std::string bytes = (f.flags & kFieldBinary) ? std::string(utf8) : encodeFor(field, utf8);
    setMemo(row, field, bytes);
    return;
  }
  requireType(field, {FieldType::Character}, "a text field");
  std::string bytes = (f.flags & kFieldBinary) ? std::string(utf8) : encodeFor(field, utf8);
  std::size_t keep = m_codec->safeCut(bytes, static_cast<std::size_t>(f.length));
  char* p = row.bytes.data() + f.offset;
  std::memcpy(p, bytes.data(), keep);
  std::memset(p + keep, ' ', static_cast<std::size_t>(f.length) - keep);
}

void DbfTable::setNumber(Record& row, int field, double value) const {
  const Field& f = this->field(field);
  char* p = row.bytes.data() + f.offset;
  auto overflow = [&]() {
    throwError(ErrorCode::Overflow, fieldLabel(field) + ": " + roundedDecimal(value, std::max(f.decimals, 0)) +
                                        " does not fit " + std::string(1, static_cast<char>(f.type)) + "(" +
                                        std::to_string(f.length) + "," + std::to_string(f.decimals) + ")");
  };
  switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float: {
      auto text = formatNumberField(value, f.length, f.decimals);
      if (!text) overflow();
      std::memcpy(p, text->data(), text->size());
      return;
    }
    case FieldType::Integer: {
      double r = roundHalfAway(value, 0);
      if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0) overflow();
      putLe32(p, static_cast<std::uint32_t>(static_cast<std::int32_t>(r)));
      return;
    }
    case FieldType::Currency: {
      double r = roundHalfAway(value * 10000.0, 0);
      if (!std::isfinite(r) || std::fabs(r) >= 9.2e18) overflow();
      auto v = static_cast<std::int64_t>(r);
      std::memcpy(p, &v, 8);
      return;
    }
    case FieldType::Double:
      std::memcpy(p, &value, 8);
      return;
    default:
      requireType(field, {FieldType::Numeric}, "a number field");
  }
}

void DbfTable::setLogical(Record& row, int field, bool value) const {
  requireType(field, {FieldType::Logical}, "a logical field");
  row.bytes[this->field(field).offset] = value ? 'T' : 'F';
}

void DbfTable::setDate(Record& row, int field, std::string_view date) const {
  const Field& f = this->field(field);
  if (f.type == FieldType::Character) {
    std::string bytes(date.substr(0, static_cast<std::size_t>(f.length)));
    bytes.resize(static_cast<std::size_t>(f.length), ' ');
    std::memcpy(row.bytes.data() + f.offset, bytes.data(), bytes.size());
    return;
  }
  requireType(field, {FieldType::Date}, "a date field");
  char* p = row.bytes.data() + f.offset;
  if (isEmptyDate(date)) {
    std::memset(p, ' ', 8);
    return;
  }
  auto d = parseDate(date);
  if (!d) throwError(ErrorCode::Invalid, fieldLabel(field) + ": \"" + std::string(date) + "\" is not a date (yyyy.mm.dd)");
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", d->year, d->month, d->day);
  std::memcpy(p, buf, 8);
}

void DbfTable::putMemoPointer(Record& row, int field, std::uint32_t block) const {
  const Field& f = this->field(field);
  char* p = row.bytes.data() + f.offset;
  if (f.length == 4) {
    putLe32(p, block);
    return;
  }
  std::string digits = block == 0 ? std::string() : std::to_string(block);
  std::string cell(static_cast<std::size_t>(f.length) - digits.size(), ' ');
  cell += digits;
  std::memcpy(p, cell.data(), cell.size());
}

void DbfTable::setMemo(Record& row, int field, std::string_view bytes, std::uint32_t type) {
  requireType(field, {FieldType::Memo, FieldType::General, FieldType::Blob}, "a memo field");
  requireWritable("write a memo");
  if (!m_memo.isOpen()) throwError(ErrorCode::Invalid, m_path.string() + ": the table has no memo file");
  std::uint32_t block = 0;
  if (!bytes.empty()) {
    if (m_mode == OpenMode::Shared) lockHeader();
    try {
      block = m_memo.append(bytes, type);
    } catch (...) {
      if (m_mode == OpenMode::Shared) unlockHeader();
      throw;
    }
    if (m_mode == OpenMode::Shared) unlockHeader();
  }
  putMemoPointer(row, field, block);
}

// ---------------------------------------------------------------------------
// The text form of dump and append

std::string DbfTable::valueText(RecordView row, int field) const {
  const Field& f = this->field(field);
  if (isNull(row, field)) return {};
  std::string_view r = raw(row, field);
  switch (f.type) {
    case FieldType::Character:
    case FieldType::Varchar:
    case FieldType::Varbinary:
      return rtrim(text(row, field));
    case FieldType::Numeric:
    case FieldType::Float: {
      std::size_t b = r.find_first_not_of(' ');
      if (b == std::string_view::npos) return {};
      return rtrim(r.substr(b));
    }
    case FieldType::Logical: {
      char c = r[0];
      if (c == 'T' || c == 't' || c == 'Y' || c == 'y') return "T";
      if (c == 'F' || c == 'f' || c == 'N' || c == 'n') return "F";
      return {};
    }
    case FieldType::Date: {
      if (r.find_first_not_of(' ') == std::string_view::npos || r.find_first_not_of('0') == std::string_view::npos) return {};
      return std::string(r);
    }
    case FieldType::Memo:
      return text(row, field);
    case FieldType::General:
    case FieldType::Blob:
      return std::to_string(memo(row, field).size());
    case FieldType::Integer:
      return std::to_string(static_cast<std::int32_t>(le32(r.data())));
    case FieldType::Currency: {
      std::int64_t v = 0;
      std::memcpy(&v, r.data(), 8);
      bool negative = v < 0;
      std::uint64_t a = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
      char buf[40];
      std::snprintf(buf, sizeof buf, "%s%llu.%04llu", negative ? "-" : "", static_cast<unsigned long long>(a / 10000),
                    static_cast<unsigned long long>(a % 10000));
      return buf;
    }
    case FieldType::DateTime: {
      std::uint32_t jdn = le32(r.data());
      std::uint32_t ms = le32(r.data() + 4);
      if (jdn == 0 && ms == 0) return {};
      std::uint32_t seconds = (ms + 500) / 1000;  // VFP may store a time 1 ms short
      if (seconds >= 86400) {
        seconds -= 86400;
        ++jdn;
      }
      Ymd d = fromJulianDay(jdn);
      char buf[40];
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02u:%02u:%02u", d.year, d.month, d.day, seconds / 3600,
                    (seconds / 60) % 60, seconds % 60);
      return buf;
    }
    case FieldType::Double: {
      double v = 0;
      std::memcpy(&v, r.data(), 8);
      char buf[64];
      auto res = std::to_chars(buf, buf + sizeof buf, v);
      return std::string(buf, res.ptr);
    }
    case FieldType::NullFlags:
      return {};
  }
  return {};
}

namespace {

struct DateTimeParts {
  Ymd date;
  int h = 0, m = 0, s = 0;
};

std::optional<DateTimeParts> parseIsoDateTime(std::string_view t) {
  if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':') return std::nullopt;
  std::string dotted = std::string(t.substr(0, 4)) + "." + std::string(t.substr(5, 2)) + "." + std::string(t.substr(8, 2));
  auto d = parseDate(dotted);
  if (!d) return std::nullopt;
  auto two = [&](std::size_t at) {
    if (!std::isdigit(static_cast<unsigned char>(t[at])) || !std::isdigit(static_cast<unsigned char>(t[at + 1]))) return -1;
    return (t[at] - '0') * 10 + (t[at + 1] - '0');
  };
  DateTimeParts p{*d, two(11), two(14), two(17)};
  if (p.h < 0 || p.h > 23 || p.m < 0 || p.m > 59 || p.s < 0 || p.s > 59) return std::nullopt;
  return p;
}

enum class CurrencyText { Exact, NotPlain, TooLarge };

// A plain decimal ("-12.3456", " 7 ") as the ten-thousandths a Y field stores,
// rounded half away from zero, without passing through a double: Y carries more
// digits than a double does. NotPlain for any other form (exponents and such).
CurrencyText currencyUnits(std::string_view text, std::int64_t& units) {
  std::size_t b = text.find_first_not_of(' ');
  std::size_t e = text.find_last_not_of(' ');
  if (b == std::string_view::npos) return CurrencyText::NotPlain;
  std::string_view t = text.substr(b, e - b + 1);
  bool negative = false;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  std::uint64_t value = 0;
  int decimals = -1;  // digits after the point so far, -1 before it
  bool digits = false, roundUp = false;
  for (char c : t) {
    if (c == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (c < '0' || c > '9') return CurrencyText::NotPlain;
    digits = true;
    if (decimals >= 4) {
      if (decimals == 4) roundUp = c >= '5';
      ++decimals;
      continue;
    }
    if (__builtin_mul_overflow(value, 10u, &value) || __builtin_add_overflow(value, static_cast<unsigned>(c - '0'), &value))
      return CurrencyText::TooLarge;
    if (decimals >= 0) ++decimals;
  }
  if (!digits) return CurrencyText::NotPlain;
  for (int d = std::max(decimals, 0); d < 4; ++d)
    if (__builtin_mul_overflow(value, 10u, &value)) return CurrencyText::TooLarge;
  if (roundUp && __builtin_add_overflow(value, 1u, &value)) return CurrencyText::TooLarge;
  const std::uint64_t limit = static_cast<std::uint64_t>(INT64_MAX) + (negative ? 1 : 0);
  if (value > limit) return CurrencyText::TooLarge;
  units = negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
  return CurrencyText::Exact;
}

std::optional<Ymd> parseCompactDate(std::string_view t) {
  if (t.size() != 8 || !std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  return parseDate(std::string(t.substr(0, 4)) + "." + std::string(t.substr(4, 2)) + "." + std::string(t.substr(6, 2)));
}

}  // namespace

void DbfTable::validateValueText(int field, std::string_view text) const {
  const Field& f = this->field(field);
  auto bad = [&](const char* what) {
    throwError(ErrorCode::Invalid, "field " + f.name + ": \"" + std::string(text) + "\" is not " + what);
  };
  switch (f.type) {
    case FieldType::Character:
      if (!(f.flags & kFieldBinary)) m_codec->encode(text, "field " + f.name);
      return;
    case FieldType::Memo:
      if (!(f.flags & kFieldBinary)) m_codec->encode(text, "field " + f.name);
      if (!text.empty() && !m_memo.isOpen()) bad("storable: the table has no memo file");
      return;
    case FieldType::Numeric:
    case FieldType::Float: {
      if (text.empty()) return;
      auto v = parseNumber(text);
      if (!v) bad("a number");
      if (!formatNumberField(*v, f.length, f.decimals))
        throwError(ErrorCode::Overflow, "field " + f.name + ": " + std::string(text) + " does not fit N(" +
                                            std::to_string(f.length) + "," + std::to_string(f.decimals) + ")");
      return;
    }
    case FieldType::Integer: {
      if (text.empty()) return;
      auto v = parseNumber(text);
      if (!v || *v != std::floor(*v)) bad("an integer");
      if (*v < -2147483648.0 || *v > 2147483647.0) throwError(ErrorCode::Overflow, "field " + f.name + ": " + std::string(text) + " does not fit I");
      return;
    }
    case FieldType::Currency:
    case FieldType::Double: {
      if (text.empty()) return;
      std::int64_t units = 0;
      CurrencyText plain = f.type == FieldType::Currency ? currencyUnits(text, units) : CurrencyText::NotPlain;
      if (plain == CurrencyText::Exact) return;
      double v = 0;
      if (plain == CurrencyText::NotPlain) {
        auto res = std::from_chars(text.data(), text.data() + text.size(), v);
        if (res.ec != std::errc() || res.ptr != text.data() + text.size()) {
          if (!parseNumber(text)) bad("a number");
          v = *parseNumber(text);
        }
      }
      if (f.type == FieldType::Currency && (plain == CurrencyText::TooLarge || !(std::fabs(v) * 10000.0 < 9.2e18)))
        throwError(ErrorCode::Overflow, "field " + f.name + ": " + std::string(text) + " does not fit Y");
      return;
    }
    case FieldType::Logical:
      if (text.empty() || text == "T" || text == "F" || text == "t" || text == "f" || text == "Y" || text == "N" ||
          text == "y" || text == "n")
        return;
      bad("a logical (T or F)");
      return;
    case FieldType::Date:
      if (!text.empty() && !parseCompactDate(text)) bad("a date (YYYYMMDD)");
      return;
    case FieldType::DateTime:
      if (!text.empty() && !parseIsoDateTime(text)) bad("a date and time (YYYY-MM-DDTHH:MM:SS)");
      return;
    case FieldType::General:
    case FieldType::Blob:
      if (!text.empty()) bad("writable here (object fields are kept as they are)");
      return;
    default:
      bad("writable here");
  }
}

void DbfTable::setValueText(Record& row, int field, std::string_view text) {
  validateValueText(field, text);
  const Field& f = this->field(field);
  switch (f.type) {
    case FieldType::Character:
    case FieldType::Memo:
      if (text.empty() && f.type == FieldType::Memo)
        putMemoPointer(row, field, 0);
      else
        setText(row, field, text);
      return;
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer:
      if (text.empty()) {
        setBlank(row, field);
        return;
      }
      setNumber(row, field, *parseNumber(text));
      return;
    case FieldType::Currency: {
      std::int64_t units = 0;
      if (text.empty()) {
        setBlank(row, field);
      } else if (currencyUnits(text, units) == CurrencyText::Exact) {
        std::memcpy(row.bytes.data() + f.offset, &units, 8);
      } else {
        double v = 0;
        auto res = std::from_chars(text.data(), text.data() + text.size(), v);
        setNumber(row, field, res.ec == std::errc() && res.ptr == text.data() + text.size() ? v : *parseNumber(text));
      }
      return;
    }
    case FieldType::Double: {
      if (text.empty()) {
        setBlank(row, field);
        return;
      }
      double v = 0;
      auto res = std::from_chars(text.data(), text.data() + text.size(), v);
      setNumber(row, field, res.ec == std::errc() && res.ptr == text.data() + text.size() ? v : *parseNumber(text));
      return;
    }
    case FieldType::Logical:
      if (text.empty())
        setBlank(row, field);
      else
        setLogical(row, field, text == "T" || text == "t" || text == "Y" || text == "y");
      return;
    case FieldType::Date:
      if (text.empty())
        setBlank(row, field);
      else
        setDate(row, field, formatDate(*parseCompactDate(text)));
      return;
    case FieldType::DateTime: {
      char* p = row.bytes.data() + f.offset;
      if (text.empty()) {
        std::memset(p, 0, 8);
        return;
      }
      auto dt = parseIsoDateTime(text);
      putLe32(p, static_cast<std::uint32_t>(julianDay(dt->date)));
      putLe32(p + 4, static_cast<std::uint32_t>(((dt->h * 60 + dt->m) * 60 + dt->s) * 1000));
      return;
    }
    default:
      return;  // G and W: kept as they are
  }
}

// ---------------------------------------------------------------------------
// Records

void DbfTable::requireWritable(const char* what) const {
  if (m_mode == OpenMode::ReadOnly) throwError(ErrorCode::Invalid, m_path.string() + ": opened read-only, cannot " + what);
  if (!m_file.isOpen()) throwError(ErrorCode::Invalid, m_path.string() + ": the table is closed");
}

void DbfTable::requireExclusive(const char* what) const {
  requireWritable(what);
  if (m_mode != OpenMode::Exclusive)
    throwError(ErrorCode::Invalid, m_path.string() + ": " + what + " needs the table opened exclusively");
}

RecNo DbfTable::recordCount() {
  if (m_mode == OpenMode::Exclusive) return m_count;
  std::array<std::byte, 4> b{};
  m_file.readExact(4, b, "record count");
  m_count = le32(b, 0);
  return m_count;
}

void DbfTable::readInto(RecNo recno, Record& out) {
  if (m_pendingFirst != 0 && recno >= m_pendingFirst) flushPending();
  if (recno == 0 || (recno > m_count && recno > recordCount()))
    throwError(ErrorCode::NotFound, m_path.string() + ": record " + std::to_string(recno) + " does not exist");
  out.recno = recno;
  out.bytes.resize(m_recordLength);
  m_file.readExact(recordOffset(recno), std::as_writable_bytes(std::span(out.bytes.data(), out.bytes.size())), "record");
}

Record DbfTable::read(RecNo recno) {
  Record r;
  readInto(recno, r);
  return r;
}

void DbfTable::write(const Record& record) {
  requireWritable("write");
  if (record.bytes.size() != m_recordLength)
    throwError(ErrorCode::Invalid, m_path.string() + ": record buffer of the wrong length");
  if (m_pendingFirst != 0 && record.recno >= m_pendingFirst) flushPending();
  if (record.recno == 0 || (record.recno > m_count && record.recno > recordCount()))
    throwError(ErrorCode::NotFound, m_path.string() + ": record " + std::to_string(record.recno) + " does not exist");
  bool autoLock = m_mode == OpenMode::Shared && !holdsRecordLock(record.recno);
  if (autoLock) lockRecord(record.recno);
  try {
    Record before;
    if (m_listener) readInto(record.recno, before);
    m_file.writeAt(recordOffset(record.recno), asBytes(record.bytes));
    if (m_listener) m_listener->rowChanged(before, record);
  } catch (...) {
    if (autoLock) unlockRecord(record.recno);
    throw;
  }
  if (autoLock) unlockRecord(record.recno);
}

void DbfTable::setDeleted(RecNo recno, bool deleted) {
  Record r = read(recno);
  setDeleted(r, deleted);
  write(r);
}

void DbfTable::writeHeaderCount(RecNo count) {
  std::array<char, 7> b{};
  headerDate(b.data());
  putLe32(b.data() + 3, count);
  m_file.writeAt(1, std::as_bytes(std::span(b)));
}

RecNo DbfTable::append(const Record& record) {
  requireWritable("append");
  if (record.bytes.size() != m_recordLength)
    throwError(ErrorCode::Invalid, m_path.string() + ": record buffer of the wrong length");
  if (m_mode == OpenMode::Exclusive) {
    if (m_pendingFirst == 0) {
      m_pendingFirst = m_count + 1;
      // One buffer for every block: growing a fresh one each time costs more than the writes.
      m_pending.reserve(kMaxPending + m_recordLength + 1);
    }
    m_pending.append(record.bytes);
    RecNo recno = ++m_count;
    if (m_listener) m_listener->rowAppended(RecordView{recno, record.bytes});
    if (m_pending.size() >= kMaxPending) flushPending();
    return recno;
  }
  lockHeader();
  RecNo recno = 0;
  try {
    RecNo count = recordCount();
    recno = count + 1;
    std::string bytes = record.bytes;
    bytes.push_back('\x1A');
    // Record and end mark first, count after: a crash in between loses only this row.
    m_file.writeAt(recordOffset(recno), asBytes(bytes));
    writeHeaderCount(recno);
    m_count = recno;
    if (m_listener) m_listener->rowAppended(RecordView{recno, record.bytes});
  } catch (...) {
    unlockHeader();
    throw;
  }
  unlockHeader();
  return recno;
}

RecNo DbfTable::appendBlank() { return append(blank()); }

void DbfTable::flushPending() {
  if (m_pendingFirst == 0) return;
  m_pending.push_back('\x1A');
  RecNo last = m_pendingFirst + static_cast<RecNo>((m_pending.size() - 1) / m_recordLength) - 1;
  RecNo first = m_pendingFirst;
  m_pendingFirst = 0;
  try {
    m_file.writeAt(recordOffset(first), asBytes(m_pending));
  } catch (...) {
    m_pending.clear();
    throw;
  }
  m_pending.clear();  // keeps its capacity for the next block
  writeHeaderCount(last);
}

void DbfTable::flush() {
  if (!m_file.isOpen()) return;
  flushPending();
  if (m_mode != OpenMode::ReadOnly) {
    m_file.sync();
    if (m_memo.isOpen()) m_memo.sync();
  }
}

// ---------------------------------------------------------------------------
// Locks

void DbfTable::lockHeader() {
  if (!m_file.lock(kLockBase, 1, LockKind::Exclusive, m_lockTimeoutMs))
    throwError(ErrorCode::FileInUse, m_path.string() + ": the table header is locked by another user");
}

void DbfTable::unlockHeader() { m_file.unlock(kLockBase, 1); }

bool DbfTable::tryLockRecord(RecNo recno) {
  if (m_mode != OpenMode::Shared) return true;
  if (holdsRecordLock(recno)) return true;
  if (recno == 0 || recno >= kLockBase) throwError(ErrorCode::Invalid, m_path.string() + ": no record " + std::to_string(recno));
  if (!m_file.tryLock(kLockBase - recno, 1, LockKind::Exclusive)) return false;
  m_heldLocks.insert(recno);
  return true;
}

void DbfTable::lockRecord(RecNo recno) {
  if (m_mode != OpenMode::Shared || holdsRecordLock(recno)) return;
  if (recno == 0 || recno >= kLockBase) throwError(ErrorCode::Invalid, m_path.string() + ": no record " + std::to_string(recno));
  if (!m_file.lock(kLockBase - recno, 1, LockKind::Exclusive, m_lockTimeoutMs))
    throwError(ErrorCode::FileInUse, m_path.string() + ": record " + std::to_string(recno) + " is locked by another user");
  m_heldLocks.insert(recno);
}

void DbfTable::unlockRecord(RecNo recno) {
  if (m_heldLocks.erase(recno)) m_file.unlock(kLockBase - recno, 1);
}

void DbfTable::unlockAll() {
  for (RecNo r : m_heldLocks) m_file.unlock(kLockBase - r, 1);
  m_heldLocks.clear();
}

void DbfTable::setStructuralIndexFlag(bool on) {
  requireWritable("change the index flag");
  std::array<std::byte, 1> b{};
  m_file.readExact(28, b, "table flags");
  std::uint8_t flags = std::to_integer<std::uint8_t>(b[0]);
  flags = on ? (flags | kFlagStructuralCdx) : (flags & ~kFlagStructuralCdx);
  b[0] = std::byte(flags);
  m_file.writeAt(28, b);
  m_flags = flags;
}

// ---------------------------------------------------------------------------
// Pack and zap

void DbfTable::pack() {
  requireExclusive("pack");
  flushPending();
  std::filesystem::path newDbf = pathPlus(m_path, ".pack");
  std::optional<std::filesystem::path> memoPath;
  if (m_memo.isOpen()) memoPath = m_memo.path();
  std::filesystem::path newMemo = memoPath ? std::filesystem::path(pathPlus(*memoPath, ".pack")) : std::filesystem::path();
  std::vector<int> memoFields;
  for (int i = 0; i < fieldCount(); ++i)
    if (isMemoType(field(i).type)) memoFields.push_back(i);
  bool rewriteMemos = memoPath && m_memo.kind() == MemoFile::Kind::Fpt && !memoFields.empty();

  RecNo kept = 0;
  {
    std::vector<std::byte> header(m_headerLength);
    m_file.readExact(0, header, "table header");
    File out = File::create(newDbf, true);
    out.writeAt(0, header);
    MemoFile memoOut;
    if (rewriteMemos) memoOut = MemoFile::create(newMemo, static_cast<std::uint16_t>(m_memo.blockSize()));
    std::string buffer;
    std::uint64_t writeAt = m_headerLength;
    Scanner scan(*this);
    RecordView row;
    while (scan.next(row)) {
      if (deleted(row)) continue;
      Record copy{++kept, std::string(row.bytes)};
      if (rewriteMemos) {
        for (int f : memoFields) {
          std::uint32_t block = memoBlock(row, f);
          if (block == 0) continue;
          MemoFile::Block b = m_memo.read(block);
          putMemoPointer(copy, f, memoOut.append(b.data, b.type));
        }
      }
      buffer.append(copy.bytes);
      if (buffer.size() >= kMaxPending) {
        out.writeAt(writeAt, asBytes(buffer));
        writeAt += buffer.size();
        buffer.clear();
      }
    }
    buffer.push_back('\x1A');
    out.writeAt(writeAt, asBytes(buffer));
    std::array<char, 7> b{};
    headerDate(b.data());
    putLe32(b.data() + 3, kept);
    out.writeAt(1, std::as_bytes(std::span(b)));
    out.sync();
    if (rewriteMemos) memoOut.sync();
  }
  // Commit point: once the marker exists the new files replace the old ones, even
  // if this process dies before the renames are done (see recoverInterruptedPack).
  std::filesystem::path marker = pathPlus(m_path, ".packed");
  { File::create(marker, true).sync(); }
  m_file.close();
  m_memo.close();
  std::error_code ec;
  if (rewriteMemos) std::filesystem::rename(newMemo, *memoPath, ec);
  if (!ec) std::filesystem::rename(newDbf, m_path, ec);
  if (ec) throwError(ErrorCode::Io, m_path.string() + ": pack could not replace the table: " + ec.message());
  std::filesystem::remove(marker, ec);

  m_file = File::open(m_path, File::Access::ReadWrite);
  if (!m_file.tryLock(kOpenLockOffset, 1, LockKind::Exclusive)) throwError(ErrorCode::FileInUse, m_path.string() + ": file in use");
  std::vector<std::byte> header(m_headerLength);
  m_file.readExact(0, header, "table header");
  loadHeader(header, m_file.size());
  openMemo();
  if (m_listener) m_listener->tableRewritten();
}

void DbfTable::zap() {
  requireExclusive("zap");
  m_pending.clear();
  m_pendingFirst = 0;
  writeHeaderCount(0);
  m_file.truncate(m_headerLength);
  std::array<std::byte, 1> eof{std::byte{0x1A}};
  m_file.writeAt(m_headerLength, eof);
  m_count = 0;
  if (m_memo.isOpen() && m_memo.kind() == MemoFile::Kind::Fpt) m_memo.clear();
  if (m_listener) m_listener->tableRewritten();
}

// ---------------------------------------------------------------------------
// Check

std::vector<std::string> DbfTable::check() {
  std::vector<std::string> problems;
  flushPending();
  std::uint64_t size = m_file.size();
  RecNo count = recordCount();
  std::uint64_t need = m_headerLength + static_cast<std::uint64_t>(count) * m_recordLength;
  if (need > size) {
    problems.push_back("record count " + std::to_string(count) + " needs " + std::to_string(need) +
                       " bytes, the file has " + std::to_string(size));
    return problems;
  }
  std::uint32_t sum = 1;
  for (const Field& f : m_fields) sum += static_cast<std::uint32_t>(f.length);
  if (sum != m_recordLength)
    problems.push_back("the fields take " + std::to_string(sum) + " bytes, the record length is " + std::to_string(m_recordLength));
  std::size_t expectedHeader = 32 + kDescriptorSize * m_fields.size() + 1 + (isVfpType(m_type) ? kBacklinkSize : 0);
  if (m_headerLength < expectedHeader)
    problems.push_back("header length " + std::to_string(m_headerLength) + " is shorter than the " +
                       std::to_string(expectedHeader) + " bytes its fields need");
  std::vector<int> memoFields;
  for (int i = 0; i < fieldCount(); ++i)
    if (isMemoType(field(i).type)) memoFields.push_back(i);
  if (!memoFields.empty() && m_memo.isOpen()) {
    std::uint64_t memoSize = m_memo.fileSize();
    Scanner scan(*this);
    RecordView row;
    while (scan.next(row)) {
      for (int f : memoFields) {
        std::uint32_t block = memoBlock(row, f);
        if (block == 0) continue;
        std::string where = "record " + std::to_string(row.recno) + " field " + field(f).name + ": memo block " + std::to_string(block);
        if (static_cast<std::uint64_t>(block) * m_memo.blockSize() >= memoSize) {
          problems.push_back(where + " is beyond the end of the memo file");
          continue;
        }
        try {
          m_memo.read(block);
        } catch (const Error& e) {
          problems.push_back(where + ": " + e.what());
        }
      }
      if (problems.size() > 1000) {
        problems.push_back("too many problems; stopped");
        break;
      }
    }
  }
  return problems;
}

// ---------------------------------------------------------------------------
// Scanner

DbfTable::Scanner::Scanner(DbfTable& table, RecNo first, std::size_t bufferBytes)
    : m_table(table), m_next(std::max<RecNo>(first, 1)), m_capacity(std::max<std::size_t>(1, bufferBytes / table.recordLength())) {
  m_table.flushPending();
  m_end = m_table.recordCount();
}

bool DbfTable::Scanner::next(RecordView& row) {
  if (m_next > m_end) return false;
  if (m_bufferFirst == 0 || m_next >= m_bufferFirst + m_bufferRecords) {
    std::size_t n = std::min<std::size_t>(m_capacity, m_end - m_next + 1);
    m_buffer.resize(n * m_table.recordLength());
    m_table.m_file.readExact(m_table.recordOffset(m_next), std::as_writable_bytes(std::span(m_buffer.data(), m_buffer.size())),
                             "records");
    m_bufferFirst = m_next;
    m_bufferRecords = n;
  }
  std::size_t at = static_cast<std::size_t>(m_next - m_bufferFirst) * m_table.recordLength();
  row.recno = m_next;
  row.bytes = std::string_view(m_buffer).substr(at, m_table.recordLength());
  ++m_next;
  return true;
}

}  // namespace zentavo::store
