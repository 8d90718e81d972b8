// Code page conversion between the bytes stored in a table and UTF-8 in memory.
// The code page mark in the table header (byte 29) chooses the conversion; see
// doc/formats/dbf.md, "Code page mark". Conversion is by tables generated from
// iconv at build time; runs of ASCII are copied as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zentavo::store {

inline constexpr std::uint8_t kMarkCp949 = 0x79;       // Korean Windows, what new tables carry
inline constexpr std::uint8_t kMarkCp949Ldid = 0x4E;   // the dBase language-driver id for Korean

class Codec {
 public:
  // The codec for a header mark; unknown marks and 0x00 fall back to DOS code page 437.
  static const Codec& forMark(std::uint8_t mark);
  static const Codec& cp949();

  const char* name() const { return m_name; }
  bool doubleByte() const { return m_doubleByte; }
  // Bytes below 0x80 standing alone are the ASCII characters.
  bool asciiSame() const { return m_asciiSame; }
  // True if b is the second byte of some double-byte character.
  bool isTrailByte(unsigned char b) const { return (m_trails[b / 64] >> (b % 64)) & 1; }

  // Stored bytes to UTF-8. Bytes that do not decode become U+FFFD; never throws.
  std::string decode(std::string_view bytes) const;
  // The same, appended to out.
  void decodeAppend(std::string_view bytes, std::string& out) const;
  // The same, written at out, which has room for kMaxDecodedPerByte bytes per
  // input byte; returns the end of what was written.
  char* decodeInto(std::string_view bytes, char* out) const;
  static constexpr std::size_t kMaxDecodedPerByte = 3;
  // UTF-8 to stored bytes. Throws Encoding naming `context` when the text is not
  // valid UTF-8 or holds a character this code page cannot represent.
  std::string encode(std::string_view utf8, std::string_view context = {}) const;
  // The same into out, whose capacity is kept.
  void encodeInto(std::string_view utf8, std::string& out, std::string_view context = {}) const;

  // Length of the longest prefix of bytes of at most maxBytes that does not end in
  // the middle of a double-byte character.
  std::size_t safeCut(std::string_view bytes, std::size_t maxBytes) const;
  // True if b starts a double-byte character in this code page.
  bool isLeadByte(unsigned char b) const;

  Codec(const char* name, bool doubleByte, bool sjisLeads);

 private:
  const char* m_name;
  bool m_doubleByte;
  bool m_sjis;
  bool m_asciiSame = true;  // bytes below 0x80 are the same characters
  std::uint64_t m_trails[4] = {};
  const std::uint16_t* m_single = nullptr;
  const std::uint16_t* m_pairs = nullptr;
  const std::uint16_t* m_pages = nullptr;
  const std::uint16_t* m_codes = nullptr;
};

// Counts the bytes a UTF-8 text takes in code page 949 (throws like encode).
std::size_t cp949Width(std::string_view utf8);

}  // namespace zentavo::store
