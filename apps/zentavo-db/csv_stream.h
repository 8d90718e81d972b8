// CSV read from a stream one record at a time, for appends of any size in flat
// memory: the same grammar as CsvReader (RFC 4180, LF or CR LF line ends, a
// leading UTF-8 byte order mark, empty lines skipped), the same errors.
#pragma once

#include <istream>
#include <optional>
#include <string>

#include "csv.h"

namespace zentavo::cli {

class CsvStream {
 public:
  explicit CsvStream(std::istream& in);
  // The next record, or nullopt at the end. Throws CsvError naming the line, and
  // Refused when the stream cannot be read.
  std::optional<CsvRecord> next();

 private:
  int peek();
  int get();
  // An unquoted value up to its comma or line end; lineEnd when a CR LF ended it.
  void readUnquoted(std::string& value, bool& lineEnd);

  std::streambuf* m_buf;
  std::istream& m_in;
  std::size_t m_line = 1;
};

}  // namespace zentavo::cli
