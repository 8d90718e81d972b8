/*
 * Converts between a table's stored bytes and UTF-8 through lookup tables held as 16-bit entries.
 * A header mark selects a codec from a map built once; each codec keeps pointers into the tables
 * plus facts worked out at construction, such as whether ASCII maps to itself. Decoding tries a
 * single byte, then a pair, then substitutes U+FFFD, so it has no failure path. Encoding is
 * strict: it validates the UTF-8 and throws at the first character without a stored code. Both
 * directions copy ASCII runs whole when the codec allows it.
 */
#include "store/codepage.h"

#include <cstring>
#include <map>

#include "store/codepage_tables.h"
#include "store/error.h"

namespace zentavo::store {

namespace {

using cptables::kNone;

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// The length of the run of bytes below 0x80 at the start of [p, end).
std::size_t asciiRun(const unsigned char* p, const unsigned char* end) {
  const unsigned char* start = p;
  while (end - p >= 8) {
    std::uint64_t w;
    // Copied rather than read through a cast, because p may have any alignment.
    std::memcpy(&w, p, 8);
    // Some byte of the eight is 0x80 or above; the byte loop below finds which one.
    if (w & kHighBits) break;
    p += 8;
  }
  while (p < end && *p < 0x80) ++p;
  return static_cast<std::size_t>(p - start);
}

// Writes at most three bytes, which covers the 16-bit values decoding passes in: 0xAC00 becomes EA
// B0 80.
char* putUtf8(char* out, std::uint32_t c) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// One UTF-8 character at p (p < end): its code point and length, or length 0 when
// the bytes are not UTF-8 (bad lead, missing or bad continuation, overlong, surrogate).
std::uint32_t nextUtf8(const unsigned char* p, const unsigned char* end, std::size_t& length) {
  // Length, not the returned value, signals failure: a NUL byte returns 0 with length 1.
  length = 0;
  unsigned char c = p[0];
  std::size_t n;
  std::uint32_t cp;
  std::uint32_t min;
  if (c < 0x80) {
    length = 1;
    return c;
  } else if (c >= 0xC2 && c <= 0xDF) {
    n = 2, cp = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3, cp = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(end - p) < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (p[i] & 0x3F);
  }
  // The lead byte alone does not exclude these: E0 80 80 gives 0, below the minimum 0x800, and F4
  // 90 80 80 gives 0x110000.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  length = n;
  return cp;
}

const cptables::Table& tableFor(const char* name) {
  for (std::size_t i = 0; i < cptables::kTableCount; ++i)
    if (std::strcmp(cptables::kTables[i].name, name) == 0) return cptables::kTables[i];
  throwError(ErrorCode::Invalid, std::string("no table for code page ") + name);
}

}  // namespace

Codec::Codec(const char* name, bool doubleByte, bool sjisLeads) : m_name(name), m_doubleByte(doubleByte), m_sjis(sjisLeads) {
  const cptables::Table& t = tableFor(name);
  m_single = t.single;
  m_pairs = t.pairs;
  m_pages = t.pages;
  m_codes = t.codes;
  for (unsigned b = 0; b < 0x80; ++b) {
    // Both directions must map the byte to itself, since one flag lets decoding and encoding alike
    // skip the tables. The kNone test comes first so that kNone is never used as a page number.
    if (m_single[b] != b || m_pages[0] == kNone || m_codes[m_pages[0] * 256u + b] != b) m_asciiSame = false;
  }
  if (m_pairs) {
    // The low byte of a pair's index is its trail byte. Trail 0x41 (65) sets bit 1 of word 1.
    for (unsigned i = 0; i < 128u * 256u; ++i)
      if (m_pairs[i] != kNone) m_trails[(i & 0xFF) / 64] |= std::uint64_t{1} << ((i & 0xFF) % 64);
  }
}

const Codec& Codec::forMark(std::uint8_t mark) {
  // Built on the first call and kept, so returned references stay valid. The entry for 0x01 must
  // remain: it is the fallback for unknown marks.
  static const std::map<std::uint8_t, Codec> codecs = {
      {0x01, Codec("CP437", false, false)},  {0x02, Codec("CP850", false, false)},
      {0x03, Codec("CP1252", false, false)}, {0x04, Codec("MACINTOSH", false, false)},
      {0x64, Codec("CP852", false, false)},  {0x65, Codec("CP866", false, false)},
      {0x66, Codec("CP865", false, false)},  {0x67, Codec("CP861", false, false)},
      {0x6A, Codec("CP737", false, false)},  {0x6B, Codec("CP857", false, false)},
      {0x78, Codec("CP950", true, false)},   {0x79, Codec("CP949", true, false)},
      {0x7A, Codec("CP936", true, false)},   {0x7B, Codec("CP932", true, true)},
      {0x7C, Codec("CP874", false, false)},  {0x7D, Codec("CP1255", false, false)},
      {0x7E, Codec("CP1256", false, false)}, {0x4E, Codec("CP949", true, false)},
      {0xC8, Codec("CP1250", false, false)}, {0xC9, Codec("CP1251", false, false)},
      {0xCA, Codec("CP1254", false, false)}, {0xCB, Codec("CP1253", false, false)},
  };
  auto it = codecs.find(mark);
  return it != codecs.end() ? it->second : codecs.at(0x01);
}

const Codec& Codec::cp949() { return forMark(kMarkCp949); }

bool Codec::isLeadByte(unsigned char b) const {
  if (!m_doubleByte) return false;
  if (m_sjis) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  return b >= 0x81 && b <= 0xFE;
}

// Walks from the start because a byte's value alone may not tell a lead from a trail. With B0 A1
// B0 A1 in code page 949 and a limit of 3, the second pair would end at 4, so the result is 2.
std::size_t Codec::safeCut(std::string_view bytes, std::size_t maxBytes) const {
  if (bytes.size() <= maxBytes) return bytes.size();
  if (!m_doubleByte) return maxBytes;
  std::size_t i = 0;
  while (i < maxBytes) {
    std::size_t step = isLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
    if (i + step > maxBytes) break;
    i += step;
  }
  return i;
}

char* Codec::decodeInto(std::string_view bytes, char* out) const {
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto end = p + bytes.size();
  while (p < end) {
    if (*p < 0x80 && m_asciiSame) {
      std::size_t n = asciiRun(p, end);
      std::memcpy(out, p, n);
      out += n;
      p += n;
      continue;
    }
    std::uint16_t c = m_single[*p];
    if (c != kNone) {
      out = putUtf8(out, c);
      ++p;
      continue;
    }
    // A lead byte takes its trail when the pair is a character; anything else is
    // one undecodable byte, and decoding goes on at the next.
    if (m_pairs && *p >= 0x80 && end - p >= 2) {
      // Each lead byte from 0x80 up has a row of 256 trails: B0 A1 reads entry 0x30 * 256 + 0xA1 =
      // 12449.
      c = m_pairs[(*p - 0x80u) * 256u + p[1]];
      if (c != kNone) {
        out = putUtf8(out, c);
        p += 2;
        continue;
      }
    }
    out = putUtf8(out, 0xFFFD);
    ++p;
  }
  return out;
}

void Codec::decodeAppend(std::string_view bytes, std::string& out) const {
  std::size_t at = out.size();
  // Sized for the worst case, one byte becoming three, then trimmed. The input must not point into
  // out, which may be reallocated here.
  out.resize(at + bytes.size() * kMaxDecodedPerByte);
  char* end = decodeInto(bytes, out.data() + at);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string Codec::decode(std::string_view bytes) const {
  std::string out;
  decodeAppend(bytes, out);
  return out;
}

std::string Codec::encode(std::string_view utf8, std::string_view context) const {
  std::string out;
  encodeInto(utf8, out, context);
  return out;
}

// The text must not be a view of out, which is resized before the text is read. After a throw, out
// holds unfinished output.
void Codec::encodeInto(std::string_view utf8, std::string& out, std::string_view context) const {
  out.resize(utf8.size());  // no character takes more bytes stored than in UTF-8
  char* o = out.data();
  auto p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto end = p + utf8.size();
  while (p < end) {
    if (*p < 0x80 && m_asciiSame) {
      std::size_t n = asciiRun(p, end);
      std::memcpy(o, p, n);
      o += n;
      p += n;
      continue;
    }
    std::size_t length = 0;
    std::uint32_t c = nextUtf8(p, end, length);
    auto where = [&] { return context.empty() ? std::string() : std::string(context) + ": "; };
    if (length == 0) throwError(ErrorCode::Encoding, where() + "the text is not valid UTF-8");
    std::uint16_t code = kNone;
    // The high byte picks a page and the low byte an entry in it. Code points from 0x10000 up have
    // no page, so they stay kNone and are refused.
    if (c < 0x10000 && m_pages[c >> 8] != kNone) code = m_codes[m_pages[c >> 8] * 256u + (c & 0xFF)];
    if (code == kNone)
      throwError(ErrorCode::Encoding, where() + "the character \"" + std::string(reinterpret_cast<const char*>(p), length) +
                                          "\" cannot be stored in code page " + m_name);
    // A double-byte code is stored high byte first: 0xB0A1 becomes B0 A1.
    if (code > 0xFF) *o++ = static_cast<char>(code >> 8);
    *o++ = static_cast<char>(code & 0xFF);
    p += length;
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

std::size_t cp949Width(std::string_view utf8) { return Codec::cp949().encode(utf8).size(); }

}  // namespace zentavo::store
