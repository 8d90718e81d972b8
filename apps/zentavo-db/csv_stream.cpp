#include "csv_stream.h"

#include "command.h"

namespace zentavo::cli {

namespace {
constexpr int kEnd = std::char_traits<char>::eof();
}

CsvStream::CsvStream(std::istream& in) : m_buf(in.rdbuf()), m_in(in) {
  // A byte order mark is only ever the first three bytes.
  if (peek() == 0xEF) {
    get();
    if (get() != 0xBB || get() != 0xBF) throw CsvError("line 1: a broken byte order mark");
  }
}

bool CsvStream::fill() {
  if (m_at < m_end) return true;
  m_chunk.resize(1 << 16);
  const std::streamsize n = m_buf->sgetn(m_chunk.data(), static_cast<std::streamsize>(m_chunk.size()));
  m_at = 0;
  m_end = n > 0 ? static_cast<std::size_t>(n) : 0;
  if (m_end == 0 && m_in.bad()) throw Refused("read error");
  return m_end > 0;
}

int CsvStream::peek() {
  if (m_at == m_end && !fill()) return kEnd;
  return static_cast<unsigned char>(m_chunk[m_at]);
}

int CsvStream::get() {
  if (m_at == m_end && !fill()) return kEnd;
  return static_cast<unsigned char>(m_chunk[m_at++]);
}

void CsvStream::readUnquoted(std::string& value, bool& lineEnd) {
  for (;;) {
    // The plain bytes up to the next one that matters, taken at once.
    std::size_t i = m_at;
    while (i < m_end && m_chunk[i] != ',' && m_chunk[i] != '\n' && m_chunk[i] != '\r' && m_chunk[i] != '"') ++i;
    value.append(m_chunk, m_at, i - m_at);
    m_at = i;
    int c = peek();
    if (c == ',' || c == '\n' || c == kEnd) return;
    if (c == '"')
      throw CsvError("line " + std::to_string(m_line) + ": a quote inside an unquoted value (quote the value and double the quote)");
    if (c != '\r') continue;  // the next piece, read just now
    get();
    if (peek() == '\n') {
      lineEnd = true;
      return;
    }
    value.push_back('\r');
  }
}

std::optional<CsvRecord> CsvStream::next() {
  CsvRecord record;
  if (!next(record)) return std::nullopt;
  return record;
}

bool CsvStream::next(CsvRecord& record) {
  // Skip empty lines. A carriage return ends a line only before a line feed;
  // alone it is a character of the value it stands in.
  bool carriage = false;  // a '\r' taken that turned out to start a value
  for (;;) {
    int c = peek();
    if (c == '\n') {
      get();
      ++m_line;
    } else if (c == '\r') {
      get();
      if (peek() != '\n') {
        carriage = true;
        break;
      }
      get();
      ++m_line;
    } else {
      break;
    }
  }
  if (!carriage && peek() == kEnd) return false;

  record.line = m_line;
  auto fail = [&](const std::string& what) { throw CsvError("line " + std::to_string(m_line) + ": " + what); };
  std::size_t count = 0;
  for (;;) {
    if (record.values.size() == count) record.values.emplace_back();
    std::string& value = record.values[count++];
    value.clear();
    bool lineEnd = false;
    if (carriage) {
      value.push_back('\r');
      carriage = false;
      readUnquoted(value, lineEnd);
    } else if (peek() == '"') {
      get();
      for (;;) {
        int c = get();
        if (c == kEnd) {
          m_line = record.line;
          fail("a quoted value is not closed");
        }
        if (c == '"') {
          if (peek() == '"') {
            get();
            value.push_back('"');
            continue;
          }
          break;
        }
        if (c == '\n') ++m_line;
        value.push_back(static_cast<char>(c));
      }
      int after = peek();
      if (after == '\r') {
        get();
        if (peek() != '\n') fail("text after the closing quote of a value");
        lineEnd = true;
      } else if (after != ',' && after != '\n' && after != kEnd) {
        fail("text after the closing quote of a value");
      }
    } else {
      readUnquoted(value, lineEnd);
    }
    int c = get();
    if (c == ',' && !lineEnd) continue;
    if (c != kEnd) ++m_line;  // the '\n' that ends the record
    break;
  }
  record.values.resize(count);
  return true;
}

}  // namespace zentavo::cli
