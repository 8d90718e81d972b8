/*
 * Parses CSV straight from a stream buffer, holding just the current record in memory. The parser
 * looks one character ahead and never puts one back, so a carriage return has to be taken before
 * it is known whether a line feed follows. Two flags carry the outcome: one for a carriage return
 * that turned out to start a value, one for a line end whose first half is already consumed.
 */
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

int CsvStream::peek() {
  int c = m_buf->sgetc();
  if (c == kEnd && m_in.bad()) throw Refused("read error");
  return c == kEnd ? kEnd : static_cast<unsigned char>(c);
}

int CsvStream::get() {
  int c = m_buf->sbumpc();
  return c == kEnd ? kEnd : static_cast<unsigned char>(c);
}

// Leaves the comma, line feed or end of input unread for next() to take. At CR LF the '\r' is
// consumed and the '\n' left, while a lone '\r' joins the value.
void CsvStream::readUnquoted(std::string& value, bool& lineEnd) {
  for (;;) {
    int c = peek();
    if (c == ',' || c == '\n' || c == kEnd) return;
    if (c == '"')
      throw CsvError("line " + std::to_string(m_line) + ": a quote inside an unquoted value (quote the value and double the quote)");
    get();
    if (c == '\r' && peek() == '\n') {
      lineEnd = true;
      return;
    }
    value.push_back(static_cast<char>(c));
  }
}

std::optional<CsvRecord> CsvStream::next() {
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
  // A pending '\r' is data even at the end of the input, so it still makes a record.
  if (!carriage && peek() == kEnd) return std::nullopt;

  CsvRecord record;
  record.line = m_line;
  auto fail = [&](const std::string& what) { throw CsvError("line " + std::to_string(m_line) + ": " + what); };
  std::string value;
  for (;;) {
    value.clear();
    bool lineEnd = false;
    // The '\r' was taken while looking for empty lines and is put in front here: a record starting
    // "\rab," has the first value "\rab".
    if (carriage) {
      value.push_back('\r');
      carriage = false;
      readUnquoted(value, lineEnd);
    } else if (peek() == '"') {
      get();
      for (;;) {
        int c = get();
        if (c == kEnd) {
          // Names the line the record starts on, not the last line reached.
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
    record.values.push_back(value);
    // Takes the one character that ended the value; a comma leads to another value, even an empty
    // one at the end of the input.
    int c = get();
    if (c == ',' && !lineEnd) continue;
    if (c != kEnd) ++m_line;  // the '\n' that ends the record
    break;
  }
  return record;
}

}  // namespace zentavo::cli
