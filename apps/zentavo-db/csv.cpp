/*
 * Writes values as CSV and parses CSV text held in memory. On the writing side a value is appended
 * raw and then quoted in place, but only if a scan finds a character that calls for it, so plain
 * values cost one scan and no second copy. On the reading side CsvReader walks a view with a
 * position and a line counter, and each call to next() takes up where the last one stopped.
 */
#include "csv.h"

#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zentavo::cli {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// Non-zero when a byte of w equals b.
inline std::uint64_t hasByte(std::uint64_t w, unsigned char b) {
  // The XOR turns bytes equal to b into zero, and subtracting one from a zero byte sets its high
  // bit, which ~x lets through: 0x00 becomes 0xFF, then 0x80. A borrow may also mark a byte above
  // a real match, so the result only tells whether there is a match, not where or how many.
  const std::uint64_t x = w ^ (kOnes * b);
  return (x - kOnes) & ~x & kHighs;
}

// The number of quotes in `value`, or -1 when it needs no quoting. The test looks
// at sixteen bytes at a time (eight without SSE2).
long quotesIfSpecial(std::string_view value) {
  const char* p = value.data();
  const char* end = p + value.size();
  bool special = false;
#ifdef __SSE2__
  const __m128i comma = _mm_set1_epi8(','), quote = _mm_set1_epi8('"'), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (; end - p >= 16 && !special; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, quote)),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    special = _mm_movemask_epi8(hit) != 0;
  }
#endif
  // Takes the whole value without SSE2, or the up to 15 bytes the vector loop leaves; memcpy
  // allows a load from an unaligned address.
  for (; end - p >= 8 && !special; p += 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    special = (hasByte(w, ',') | hasByte(w, '"') | hasByte(w, '\r') | hasByte(w, '\n')) != 0;
  }
  for (; p < end && !special; ++p) special = *p == ',' || *p == '"' || *p == '\r' || *p == '\n';
  if (!special) return -1;
  long quotes = 0;
  for (char c : value) quotes += c == '"';
  return quotes;
}

}  // namespace

bool hasCsvSpecial(std::string_view bytes) { return quotesIfSpecial(bytes) >= 0; }

void appendCsvValue(std::string& out, std::string_view value) {
  std::size_t start = out.size();
  out.append(value);
  quoteCsvTail(out, start);
}

void quoteCsvTail(std::string& out, std::size_t start) {
  const long quotes = quotesIfSpecial(std::string_view(out).substr(start));
  if (quotes < 0) return;
  // Widen in place from the back: two enclosing quotes and one more per quote.
  const std::size_t length = out.size() - start;
  // May move the string's storage, so the base pointer is taken only afterwards.
  out.resize(out.size() + 2 + static_cast<std::size_t>(quotes));
  char* base = out.data() + start;
  if (quotes == 0) {
    std::memmove(base + 1, base, length);
    base[0] = '"';
    base[length + 1] = '"';
    return;
  }
  std::size_t to = length + 2 + static_cast<std::size_t>(quotes);
  base[--to] = '"';
  // The write index stays ahead of the read index, so no byte is overwritten before it is copied.
  // For a"b (length 3, one quote) the tail grows to 6: the closing quote goes to 5, b to 4, the
  // doubled quote to 3 and 2, a to 1, and the opening quote to 0.
  for (std::size_t from = length; from-- > 0;) {
    base[--to] = base[from];
    if (base[from] == '"') base[--to] = '"';
  }
  base[--to] = '"';
}

void appendCsvRecord(std::string& out, const std::vector<std::string>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out.push_back(',');
    appendCsvValue(out, values[i]);
  }
  out.append("\r\n");
}

// The reader keeps a view and no copy, so the text must outlive it.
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
          // The counter has moved on through the line breaks inside the quotes; going back to the
          // record's first line points the error near the unclosed quote instead of at the end of
          // the text.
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
        // A carriage return without a line feed after it doesn't end the value and is kept as a
        // character.
        if (c == ',' || c == '\n' || m_text.compare(m_pos, 2, "\r\n") == 0) break;
        if (c == '"') fail("a quote inside an unquoted value (quote the value and double the quote)");
        value.push_back(c);
        ++m_pos;
      }
    }
    // Reached for empty values as well, so "a," at the end of the text gives two values, the
    // second empty.
    record.values.push_back(value);
    if (m_pos >= m_text.size()) break;
    if (m_text[m_pos] == ',') {
      ++m_pos;
      continue;
    }
    // A '\r' found here is known to have its '\n' behind it, as both branches above stop at a
    // carriage return only for that pair.
    m_pos += m_text[m_pos] == '\r' ? 2 : 1;
    ++m_line;
    break;
  }
  return record;
}

}  // namespace zentavo::cli
