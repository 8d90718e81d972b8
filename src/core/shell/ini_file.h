// INI settings files read and written with the semantics of the Windows
// profile-string functions, which the settings of the diary and project windows
// were written for: sections and keys are found without regard to ASCII letter
// case, a read copies the value into a buffer of a given size and returns how
// much it copied, a write replaces the whole value of a key and creates the file
// (and the section) when missing. Every call reads the file afresh, so several
// running instances see each other's writes; the last writer wins.
//
// Details kept from the Windows functions:
// - blanks and tabs around section names, keys and values are dropped; a value
//   enclosed in a matching pair of double or single quotes loses the quotes;
// - a line whose first non-blank character is ";" is a comment; a ";" inside a
//   value belongs to the value (the choice lists rely on that);
// - the first of two sections or keys of the same name is the one used;
// - a read of a missing key copies the default (trailing blanks dropped) and
//   returns its length, so the usual empty default gives 0 characters; an empty
//   value reads as 0 characters as well.
//
// Buffer cuts count bytes of code page 949, as the ANSI functions on a Korean
// Windows did: an ASCII character counts 1, any other character 2 (every
// non-ASCII character of code page 949 takes two bytes, and a character it
// cannot hold is counted the same way). A cut never splits a character, so a
// 50-character buffer holds 49 ASCII characters or 24 Korean syllables.
//
// Encoding: a file that is valid UTF-8 (with or without a byte order mark) is
// read as UTF-8; any other file is read as code page 949, the encoding of files
// carried over from an existing installation. A write keeps the file's encoding
// and line endings and leaves every other line byte for byte as it was; a new
// file is written in UTF-8 with "\n" line ends. Writing text that code page 949
// cannot hold into a code page 949 file is refused with an Encoding error before
// anything is written. Saves are atomic: a temporary file beside it, then rename.
// Writers to one directory take turns (a lock on the directory), so two
// instances that write different keys at once both keep their change.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace zentavo::core {

// The result of a read: the text copied (UTF-8) and its length in buffer units.
struct ProfileText {
  std::string text;
  std::size_t count = 0;
};

enum class IniEncoding { Utf8, Cp949 };

class IniFile {
 public:
  explicit IniFile(std::filesystem::path path) : m_path(std::move(path)) {}

  const std::filesystem::path& path() const { return m_path; }

  // Reads a value cut to bufferSize - 1 units (see above). A missing file behaves
  // like a missing key; a file that exists but cannot be read throws Io.
  ProfileText readString(std::string_view section, std::string_view key, std::string_view defaultText,
                         std::size_t bufferSize) const;

  // Replaces the key's value, adding the key at the end of its section and the
  // section at the end of the file when missing. Throws Invalid for a section,
  // key or value that cannot be written on one line, Encoding (see above),
  // FileInUse when another writer holds the directory for more than 5 seconds,
  // or Io when the file cannot be written (its directory is not created).
  void writeString(std::string_view section, std::string_view key, std::string_view value);

  // The encoding a write would use: that of the existing file, UTF-8 when none.
  IniEncoding encoding() const;

 private:
  std::filesystem::path m_path;
};

// Buffer units of a UTF-8 text: 1 per ASCII character, 2 per other character.
std::size_t profileWidth(std::string_view utf8);
// The longest prefix of a UTF-8 text that takes at most maxUnits buffer units.
std::string_view cutToProfileWidth(std::string_view utf8, std::size_t maxUnits);

}  // namespace zentavo::core
