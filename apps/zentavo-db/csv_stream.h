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
  // The same into `record`, whose values' buffers are reused; false at the end.
  bool next(CsvRecord& record);

 private:
  int peek();
  int get();
  // Reads on when every byte read so far is taken; false at the end.
  bool fill();
  // An unquoted value up to its comma or line end; lineEnd when a CR LF ended it.
  void readUnquoted(std::string& value, bool& lineEnd);

  std::streambuf* m_buf;
  std::istream& m_in;
  // Bytes read from the stream in large pieces: [m_at, m_end) not yet taken.
  std::string m_chunk;
  std::size_t m_at = 0, m_end = 0;
  std::size_t m_line = 1;
};

}  // namespace zentavo::cli
