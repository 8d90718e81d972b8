#include "store/intent_mark.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "store/byte_order.h"
#include "store/error.h"

namespace zentavo::store {

namespace {

// Layout (little-endian): 0 "ZIM1"; 4 kind; 5 flags (bit 0: index stale);
// 8 count; 12 memo next free; 16 recno; 20 pid; 24 before-image length;
// 32 the before-image.
constexpr std::size_t kFixed = 32;
constexpr char kMagic[4] = {'Z', 'I', 'M', '1'};

std::function<void(const std::string&)>& recoveryLog() {
  static std::function<void(const std::string&)> log = [](const std::string& m) {
    std::fprintf(stderr, "zentavo: %s\n", m.c_str());
  };
  return log;
}

}  // namespace

std::string Intent::describe() const {
  std::string who = pid ? " by process " + std::to_string(pid) : std::string();
  switch (kind) {
    case Kind::Append: return "an append" + who + " after record " + std::to_string(count);
    case Kind::Write: return "a change of record " + std::to_string(recno) + who;
    case Kind::Session: return "an exclusive session" + who;
    case Kind::None: break;
  }
  return "an index left out of step";
}

std::filesystem::path IntentFile::pathFor(const std::filesystem::path& table) { return table.string() + ".intent"; }

void IntentFile::bind(const std::filesystem::path& table, bool writable) {
  m_file.close();
  m_capacity = 0;
  m_path = pathFor(table);
  m_writable = writable;
}

bool IntentFile::openIfThere() {
  if (m_file.isOpen()) return true;
  std::error_code ec;
  if (!std::filesystem::exists(m_path, ec)) return false;
  m_file = File::open(m_path, m_writable ? File::Access::ReadWrite : File::Access::ReadOnly);
  return true;
}

std::optional<Intent> IntentFile::read() {
  if (!openIfThere()) return std::nullopt;
  std::array<char, kFixed> head{};
  std::size_t n = m_file.readAt(0, std::as_writable_bytes(std::span(head)));
  // Cut short, the file was being made when its writer stopped, before the kind
  // byte that starts a change was written: nothing is in flight.
  if (n < kFixed) return std::nullopt;
  if (std::memcmp(head.data(), kMagic, 4) != 0) throwError(ErrorCode::Corrupt, m_path.string() + ": not an intent mark");
  Intent intent;
  intent.kind = static_cast<Intent::Kind>(head[4]);
  if (static_cast<unsigned>(intent.kind) > 3) throwError(ErrorCode::Corrupt, m_path.string() + ": unknown intent kind");
  intent.indexStale = (head[5] & 1) != 0;
  m_stale = intent.indexStale;
  if (!intent.pending()) return std::nullopt;
  intent.count = le32(&head[8]);
  intent.memoNext = le32(&head[12]);
  intent.recno = le32(&head[16]);
  intent.pid = le32(&head[20]);
  std::uint32_t imageLength = le32(&head[24]);
  if (intent.kind == Intent::Kind::Write) {
    if (imageLength == 0 || imageLength > 65535) throwError(ErrorCode::Corrupt, m_path.string() + ": bad record image");
    intent.before.resize(imageLength);
    m_file.readExact(kFixed, std::as_writable_bytes(std::span(intent.before.data(), intent.before.size())), "record image");
  }
  return intent;
}

void IntentFile::set(const Intent& intent) {
  if (!m_writable) throwError(ErrorCode::Invalid, m_path.string() + ": opened read-only");
  if (!openIfThere()) {
    m_file = File::create(m_path, true);
    syncFolder(m_path);
  }
  // The body first with no change in it, then the kind byte alone: a write cut
  // short leaves a mark that says nothing is in flight, never a torn one.
  std::string bytes(kFixed + intent.before.size(), '\0');
  std::memcpy(bytes.data(), kMagic, 4);
  bytes[4] = 0;
  m_stale = m_stale || intent.indexStale;
  bytes[5] = static_cast<char>(m_stale ? 1 : 0);
  putLe32(&bytes[8], intent.count);
  putLe32(&bytes[12], intent.memoNext);
  putLe32(&bytes[16], intent.recno);
  putLe32(&bytes[20], static_cast<std::uint32_t>(::getpid()));
  putLe32(&bytes[24], static_cast<std::uint32_t>(intent.before.size()));
  std::memcpy(bytes.data() + kFixed, intent.before.data(), intent.before.size());
  if (m_capacity == 0) m_capacity = m_file.size();
  if (m_capacity >= bytes.size() && bytes.size() <= 4096) {
    // Over bytes the file already has, within its first page, one write is
    // whole: it needs no new space on the disk, and a kill cannot stop it half way.
    bytes[4] = static_cast<char>(intent.kind);
    m_file.writeAt(0, asBytes(bytes));
  } else {
    m_file.writeAt(0, asBytes(bytes));
    m_capacity = bytes.size();
    std::array<char, 1> kind{static_cast<char>(intent.kind)};
    m_file.writeAt(4, std::as_bytes(std::span(kind)));
  }
  // On the disk before the change it covers: a power cut may keep any of the
  // change's writes, so it must keep the mark too. (Clearing needs no sync: a
  // mark that comes back after a power cut only makes the next open mend a
  // change that may have finished, which undoes nothing the disk was sure to hold.)
  m_file.sync();
}

void IntentFile::clear(std::optional<bool> indexStale) {
  if (!openIfThere()) return;
  if (indexStale) m_stale = *indexStale;
  std::array<char, 2> b{0, static_cast<char>(m_stale ? 1 : 0)};
  m_file.writeAt(4, std::as_bytes(std::span(b)));
}

void IntentFile::remove() {
  m_file.close();
  m_capacity = 0;
  std::error_code ec;
  std::filesystem::remove(m_path, ec);
}

void setRecoveryLog(std::function<void(const std::string&)> log) { recoveryLog() = std::move(log); }
void logRecovery(const std::string& message) {
  if (recoveryLog()) recoveryLog()(message);
}

}  // namespace zentavo::store
