/*
 * Parses an INI file into lines that keep their stored bytes beside the decoded names and values,
 * so lookups work on UTF-8 while a save writes untouched lines back unchanged. A read goes through
 * load(), the search for section and key, and the cut to the buffer. A write checks its texts,
 * takes the directory lock, loads, changes or inserts lines and replaces the file. The load must
 * come after the lock, or a change saved by another writer in between would be lost. No parsed
 * file is kept between calls.
 */
#include "core/shell/ini_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "core/forms/messages.h"
#include "store/codepage.h"
#include "store/error.h"
#include "store/file.h"

namespace zentavo::core {

using store::ErrorCode;
using store::throwError;

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Takes the length from the lead byte; 0 marks a byte that cannot start a character, such as a
// continuation byte. A caller that walks unchecked text has to turn the 0 into a step of 1, or it
// would never advance.
std::size_t utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// Decides how a whole file is read, so it is strict: overlong forms, surrogates, values above
// U+10FFFF and a character cut off at the end all fail. Pure ASCII passes, so such a file counts
// as UTF-8 and a later write puts UTF-8 text into it.
bool validUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = utf8Length(c);
    if (n == 0 || i + n > s.size()) return false;
    if (n == 2 && c < 0xC2) return false;  // overlong
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    if (n == 3) {
      auto c1 = static_cast<unsigned char>(s[i + 1]);
      if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) return false;  // overlong, surrogate
    }
    if (n == 4) {
      auto c1 = static_cast<unsigned char>(s[i + 1]);
      // F4 90 would begin U+110000, just past the last code point, and F0 with a second byte below
      // 90 would be an overlong form.
      if (c > 0xF4 || (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90)) return false;
    }
    i += n;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Folds only A to Z, by hand and so independent of the locale; the bytes of Korean characters must
// match exactly.
bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

enum class LineKind { Other, Section, Key };

// One line of the file: its bytes as stored (without the line end) and what it
// says, decoded to UTF-8.
struct Line {
  std::string raw;
  std::string eol;
  LineKind kind = LineKind::Other;
  std::string name;   // section name or key, trimmed
  std::string value;  // key lines: the value, trimmed
  std::size_t equalsAt = 0;  // key lines: offset of "=" in raw
};

// The parsed file. Lines keep their bytes so that a write changes only the line
// it must.
struct Document {
  bool exists = false;
  IniEncoding encoding = IniEncoding::Utf8;
  bool bom = false;
  // Taken from the first line end of the file; lines added by a write use it, even where the file
  // mixes both kinds.
  std::string newline = "\n";
  std::vector<Line> lines;

  std::string decode(std::string_view raw) const {
    return encoding == IniEncoding::Utf8 ? std::string(raw) : store::Codec::cp949().decode(raw);
  }

  // Finds the first section of that name: [header index, end index).
  std::optional<std::pair<std::size_t, std::size_t>> section(std::string_view name) const {
    std::string_view wanted = trim(name);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].kind != LineKind::Section || !equalsNoCase(lines[i].name, wanted)) continue;
      // The range runs to the next header or the end of the file. A key missing here is not looked
      // for in a later section of the same name.
      std::size_t end = i + 1;
      while (end < lines.size() && lines[end].kind != LineKind::Section) ++end;
      return std::make_pair(i, end);
    }
    return std::nullopt;
  }

  std::optional<std::size_t> key(std::pair<std::size_t, std::size_t> range, std::string_view name) const {
    std::string_view wanted = trim(name);
    for (std::size_t i = range.first + 1; i < range.second; ++i)
      if (lines[i].kind == LineKind::Key && equalsNoCase(lines[i].name, wanted)) return i;
    return std::nullopt;
  }
};

void parseLine(const Document& doc, Line& line) {
  std::string text = doc.decode(line.raw);
  std::string_view t = trim(text);
  if (t.empty() || t[0] == ';') return;
  if (t[0] == '[') {
    // Text after "]" is ignored, and a header without "]" takes the rest of the line as its name.
    std::size_t close = t.find(']');
    line.kind = LineKind::Section;
    line.name = std::string(trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
    return;
  }
  std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return;
  line.kind = LineKind::Key;
  line.name = std::string(trim(t.substr(0, eq)));
  std::string_view v = trim(t.substr(eq + 1));
  // One pair of quotes is removed at most, and the size check keeps a lone quote as the value.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  line.value = std::string(v);
  // "=" is ASCII and never a trail byte of code page 949 or UTF-8, so the first
  // "=" byte of the stored line is the one found in the decoded text.
  line.equalsAt = line.raw.find('=');
}

Document load(const std::filesystem::path& path) {
  Document doc;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return doc;
  if (std::filesystem::is_directory(path, ec))
    throwError(ErrorCode::Io, message::fill(message::shell::kSettingsFileIsFolder, {path.string()}));
  const std::string unreadable = message::fill(message::shell::kSettingsFileUnreadable, {path.string()});
  std::ifstream in(path, std::ios::binary);
  if (!in) throwError(ErrorCode::Io, unreadable);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throwError(ErrorCode::Io, unreadable);
  doc.exists = true;
  std::string_view body = bytes;
  if (body.substr(0, kBom.size()) == kBom) {
    doc.bom = true;
    body.remove_prefix(kBom.size());
  }
  doc.encoding = validUtf8(body) ? IniEncoding::Utf8 : IniEncoding::Cp949;
  bool newlineSeen = false;
  std::size_t pos = 0;
  while (pos < body.size()) {
    std::size_t nl = body.find('\n', pos);
    Line line;
    // A last line without a line end keeps an empty `eol`, so saving does not add one unless a new
    // line has to follow it.
    if (nl == std::string_view::npos) {
      line.raw = std::string(body.substr(pos));
      pos = body.size();
    } else {
      bool cr = nl > pos && body[nl - 1] == '\r';
      line.raw = std::string(body.substr(pos, nl - pos - (cr ? 1 : 0)));
      line.eol = cr ? "\r\n" : "\n";
      if (!newlineSeen) {
        doc.newline = line.eol;
        newlineSeen = true;
      }
      pos = nl + 1;
    }
    parseLine(doc, line);
    doc.lines.push_back(std::move(line));
  }
  return doc;
}

std::string serialize(const Document& doc) {
  std::string out;
  if (doc.bom) out += kBom;
  for (const Line& line : doc.lines) {
    out += line.raw;
    out += line.eol;
  }
  return out;
}

// A line break inside a text would be read back as a further line, possibly as another key or
// section.
void requireOneLine(std::string_view text, std::string_view what, const std::filesystem::path& path) {
  if (text.find_first_of("\r\n") != std::string_view::npos)
    throwError(ErrorCode::Invalid, path.string() + ": a settings " + std::string(what) + " cannot hold a line break");
}

// Serialises the read-modify-write of writes to files of one directory, across
// threads and processes: an flock on the directory itself, so no lock file is
// left behind. Readers need no lock, as a save replaces the file by rename.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::filesystem::path& file) {
    std::filesystem::path dir = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    // Each open gets a lock owner of its own, so threads of one process exclude each other too.
    // O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor and holding the
    // lock.
    m_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A missing directory fails later, when the save names the file.
    if (m_fd < 0) return;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls, because flock has no timeout of its own. A held lock or a signal leads to another try
    // until the deadline; other errors give up at once.
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline) {
        // The destructor does not run when the constructor throws, so the descriptor is closed
        // here; errno is saved first because close may change it.
        int err = errno;
        ::close(m_fd);
        throwError(ErrorCode::FileInUse, file.string() + ": the settings file is being written by another program (" +
                                             std::strerror(err) + ")");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  ~DirectoryLock() {
    if (m_fd >= 0) ::close(m_fd);  // closing releases the flock
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  int m_fd = -1;
};

}  // namespace

std::size_t profileWidth(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    std::size_t n = utf8Length(c);
    // A byte that cannot start a character is stepped over alone and counts 2, like other
    // non-ASCII text.
    if (n == 0) n = 1;
    units += c < 0x80 ? 1 : 2;
    i += n;
  }
  return units;
}

// Returns a view into the argument. With maxUnits 4, one ASCII letter and two Korean syllables add
// up as 1, 3, 5, so the cut falls after the first syllable. A character whose bytes are incomplete
// at the end is dropped.
std::string_view cutToProfileWidth(std::string_view utf8, std::size_t maxUnits) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    auto c = static_cast<unsigned char>(utf8[i]);
    std::size_t n = utf8Length(c);
    if (n == 0) n = 1;
    std::size_t w = c < 0x80 ? 1 : 2;
    if (units + w > maxUnits || i + n > utf8.size()) break;
    units += w;
    i += n;
  }
  return utf8.substr(0, i);
}

ProfileText IniFile::readString(std::string_view section, std::string_view key, std::string_view defaultText,
                                std::size_t bufferSize) const {
  Document doc = load(m_path);
  std::string value;
  bool found = false;
  if (auto range = doc.section(section)) {
    if (auto at = doc.key(*range, key)) {
      value = doc.lines[*at].value;
      found = true;
    }
  }
  // A key that exists with an empty value counts as found, so the default does not replace it.
  if (!found) {
    std::string_view d = defaultText;
    std::size_t e = d.find_last_not_of(' ');
    value = std::string(e == std::string_view::npos ? std::string_view() : d.substr(0, e + 1));
  }
  ProfileText out;
  // Leaving here also keeps bufferSize - 1 from wrapping round to a huge limit.
  if (bufferSize == 0) return out;
  out.text = std::string(cutToProfileWidth(value, bufferSize - 1));
  out.count = profileWidth(out.text);
  return out;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  requireOneLine(section, "section", m_path);
  requireOneLine(key, "key", m_path);
  requireOneLine(value, "value", m_path);
  std::string_view sectionName = trim(section);
  std::string_view keyName = trim(key);
  // A "]" inside the name would end it early at the next read, and the section would not be found
  // again.
  if (sectionName.empty() || sectionName.find(']') != std::string_view::npos)
    throwError(ErrorCode::Invalid, m_path.string() + ": bad settings section name \"" + std::string(section) + "\"");
  // Such a key would be split at the wrong "=" or read back as a comment or a section header.
  if (keyName.empty() || keyName.find('=') != std::string_view::npos || keyName[0] == ';' || keyName[0] == '[')
    throwError(ErrorCode::Invalid, m_path.string() + ": bad settings key \"" + std::string(key) + "\"");

  DirectoryLock lock(m_path);
  Document doc = load(m_path);
  auto encode = [&](std::string_view utf8) {
    if (doc.encoding == IniEncoding::Cp949) return store::Codec::cp949().encode(utf8, m_path.string());
    // A single invalid byte would make the next load take the whole file for code page 949.
    if (!validUtf8(utf8)) throwError(ErrorCode::Encoding, m_path.string() + ": the text is not valid UTF-8");
    return std::string(utf8);
  };
  std::string rawValue = encode(value);

  // Name, value and `equalsAt` stay unset, as the document is only serialised after this.
  auto makeLine = [&](std::string raw, LineKind kind) {
    Line line;
    line.raw = std::move(raw);
    line.eol = doc.newline;
    line.kind = kind;
    return line;
  };
  auto range = doc.section(sectionName);
  if (range) {
    if (auto at = doc.key(*range, keyName)) {
      Line& line = doc.lines[*at];
      // Keeps the key's spelling and the blanks before "=", but not those after it: "Width = 5"
      // set to 7 becomes "Width =7".
      line.raw = line.raw.substr(0, line.equalsAt + 1) + rawValue;
    } else {
      // After the section's last key, so comments and blank lines that lead
      // into the next section stay with it.
      std::size_t insertAt = range->first + 1;
      // With the header at 0, a key at 1 and a comment at 2, the new line goes in at 2; in a
      // section without keys it goes right below the header.
      for (std::size_t i = range->first + 1; i < range->second; ++i)
        if (doc.lines[i].kind == LineKind::Key) insertAt = i + 1;
      // Without a line end here the new key would run on from the file's unterminated last line.
      if (doc.lines[insertAt - 1].eol.empty()) doc.lines[insertAt - 1].eol = doc.newline;
      doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                       makeLine(encode(keyName) + "=" + rawValue, LineKind::Key));
    }
  } else {
    if (!doc.lines.empty() && doc.lines.back().eol.empty()) doc.lines.back().eol = doc.newline;
    std::string header(1, '[');
    header += encode(sectionName);
    header += ']';
    doc.lines.push_back(makeLine(std::move(header), LineKind::Section));
    doc.lines.push_back(makeLine(encode(keyName) + "=" + rawValue, LineKind::Key));
  }
  store::replaceFileAtomically(m_path, store::asBytes(serialize(doc)));
}

IniEncoding IniFile::encoding() const { return load(m_path).encoding; }

}  // namespace zentavo::core
