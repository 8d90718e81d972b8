#include "csv.h"

namespace zentavo::cli {

void appendCsvValue(std::string& out, std::string_view value) {
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(value);
    return;
  }
  out.push_back('"');
  for (char c : value) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void appendCsvRecord(std::string& out, const std::vector<std::string>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out.push_back(',');
    appendCsvValue(out, values[i]);
  }
  out.append("\r\n");
}

CsvReader::CsvReader(std::string_view text) : m_text(text) {
  if (m_text.substr(0, 3) == "\xEF\xBB\xBF") m_pos = 3;
}

std::optional<CsvRecord> CsvReader::next() {
  // Skip empty lines.
  while (m_pos < m_text.size()) {
    if (m_text[m_pos] == '\n') {
      ++m_pos;
      ++m_line;
    } else if (m_text.compare(m_pos, 2, "\r\n") == 0) {
      m_pos += 2;
      ++m_line;
    } else {
      break;
    }
  }
  if (m_pos >= m_text.size()) return std::nullopt;

  CsvRecord record;
  record.line = m_line;
  auto fail = [&](const std::string& what) { throw CsvError("line " + std::to_string(m_line) + ": " + what); };
  std::string value;
  while (true) {
    value.clear();
    if (m_pos < m_text.size() && m_text[m_pos] == '"') {
      ++m_pos;
      while (true) {
        if (m_pos >= m_text.size()) {
          m_line = record.line;
          fail("a quoted value is not closed");
        }
        char c = m_text[m_pos++];
        if (c == '"') {
          if (m_pos < m_text.size() && m_text[m_pos] == '"') {
            value.push_back('"');
            ++m_pos;
            continue;
          }
          break;
        }
        if (c == '\n') ++m_line;
        value.push_back(c);
      }
      if (m_pos < m_text.size() && m_text[m_pos] != ',' && m_text[m_pos] != '\n' &&
          m_text.compare(m_pos, 2, "\r\n") != 0)
        fail("text after the closing quote of a value");
    } else {
      while (m_pos < m_text.size()) {
        char c = m_text[m_pos];
        if (c == ',' || c == '\n' || m_text.compare(m_pos, 2, "\r\n") == 0) break;
        if (c == '"') fail("a quote inside an unquoted value (quote the value and double the quote)");
        value.push_back(c);
        ++m_pos;
      }
    }
    record.values.push_back(value);
    if (m_pos >= m_text.size()) break;
    if (m_text[m_pos] == ',') {
      ++m_pos;
      continue;
    }
    m_pos += m_text[m_pos] == '\r' ? 2 : 1;
    ++m_line;
    break;
  }
  return record;
}

}  // namespace zentavo::cli
