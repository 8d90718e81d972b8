// CSV as RFC 4180 describes it, for dump and append: values separated by commas,
// a value quoted when it holds a comma, a quote or a line break, quotes inside a
// quoted value doubled, lines ended by CR LF. The reader also takes LF line ends
// and a leading UTF-8 byte order mark, and reports the line each record starts on
// so that errors can point at it.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zentavo::cli {

// Appends one record to `out`: the values joined with commas and quoted where
// needed, ended by CR LF.
void appendCsvRecord(std::string& out, const std::vector<std::string>& values);
void appendCsvValue(std::string& out, std::string_view value);
// Quotes, where needed, the value that `out` holds from `start` on (a value just
// appended in place).
void quoteCsvTail(std::string& out, std::size_t start);
// True when `bytes` hold a comma, a quote, CR or LF: a value made of them needs quoting.
bool hasCsvSpecial(std::string_view bytes);

// A CSV text that does not parse; the message names the line.
class CsvError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CsvRecord {
  std::size_t line = 0;  // the line (from 1) the record starts on
  std::vector<std::string> values;
};

class CsvReader {
 public:
  explicit CsvReader(std::string_view text);
  // The next record, or nullopt at the end. Empty lines are skipped. Throws CsvError.
  std::optional<CsvRecord> next();

 private:
  std::string_view m_text;
  std::size_t m_pos = 0;
  std::size_t m_line = 1;
};

}  // namespace zentavo::cli
