// Field types, field descriptions and record handles shared by the table engine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zentavo::store {

using RecNo = std::uint32_t;  // record numbers count from 1; 0 means "no record"

enum class FieldType : char {
  Character = 'C',
  Numeric = 'N',
  Float = 'F',
  Logical = 'L',
  Date = 'D',
  Memo = 'M',
  General = 'G',
  Integer = 'I',
  Currency = 'Y',
  DateTime = 'T',
  Double = 'B',
  Varchar = 'V',
  Varbinary = 'Q',
  Blob = 'W',
  NullFlags = '0',
};

// What each field type is, in one table: its letter, how it is stored, its width
// and decimals when the type fixes them, and whether a layout can create it.
enum class FieldStorage : std::uint8_t {
  Text,      // code page text (C, V) or raw bytes (Q)
  Digits,    // a number as text (N, F)
  Binary,    // a fixed binary form (I, Y, T, B), or a flag byte (L), or digits (D)
  MemoRef,   // a memo block reference (M, G, W)
  NullFlags  // the hidden _NullFlags field
};

struct FieldTypeTraits {
  FieldType type;
  FieldStorage storage;
  int fixedLength;    // the width the type always has, or 0 when the layout gives it
  int maxLength;      // for sized types: the widest a layout may make
  int fixedDecimals;  // the decimals the type always has, or -1 when the layout gives them
  bool sized;         // a field list gives the width: C(n), N(w,d)
  bool withDecimals;  // ... and decimals: N(w,d)
  bool storedBinary;  // created with the binary (no code page) flag
  bool creatable;     // a new table may have it
};

// The traits of a type letter, or nullptr for a letter that is no field type.
const FieldTypeTraits* fieldTypeTraits(char letter);
const FieldTypeTraits& traitsOf(FieldType type);

bool isKnownFieldType(char letter);
bool isMemoType(FieldType type);  // M, G, W: the record holds a memo block reference
bool isNumberType(FieldType type);  // N, F, I, Y, B: the field holds a number

inline constexpr std::uint8_t kFieldSystem = 0x01;
inline constexpr std::uint8_t kFieldNullable = 0x02;
inline constexpr std::uint8_t kFieldBinary = 0x04;
inline constexpr std::uint8_t kFieldAutoIncrement = 0x08;

struct FieldDef {
  std::string name;  // at most 10 ASCII characters; stored in upper case
  FieldType type = FieldType::Character;
  int length = 0;
  int decimals = 0;
  std::uint8_t flags = 0;
};

struct Field : FieldDef {
  std::uint32_t offset = 0;  // position in the record; the deletion byte is at 0
  int nullBit = -1;          // bit in _NullFlags that marks the value NULL, or -1
  int varLengthBit = -1;     // V and Q: bit that says the last byte holds the length
};

// Parses a field list such as "name C(20), qty N(11,3), flag L, day D, note M".
// Throws Invalid with the position of the fault.
std::vector<FieldDef> parseFieldList(std::string_view text);
std::string formatFieldList(const std::vector<FieldDef>& fields);

// The bytes of one record, as stored. A view does not own them.
struct RecordView {
  RecNo recno = 0;
  std::string_view bytes;
};

class Record {
 public:
  RecNo recno = 0;
  std::string bytes;
  operator RecordView() const { return RecordView{recno, bytes}; }
};

}  // namespace zentavo::store
