// A minimal RFC 4180 reader for checking the tool's output from outside: records
// of quoted or plain values, CR LF or LF line ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zentavo::test {

using CsvRows = std::vector<std::vector<std::string>>;

inline CsvRows parseCsv(std::string_view text) {
  CsvRows rows;
  std::vector<std::string> row;
  std::string value;
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        value.push_back('"');
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        value.push_back(c);
      }
    } else if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == ',') {
      row.push_back(value);
      value.clear();
      any = true;
    } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      if (c == '\r') ++i;
      row.push_back(value);
      rows.push_back(row);
      row.clear();
      value.clear();
      any = false;
    } else {
      value.push_back(c);
      any = true;
    }
  }
  if (any) {
    row.push_back(value);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace zentavo::test
