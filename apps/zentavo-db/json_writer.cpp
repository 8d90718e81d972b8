/*
 * Builds indented JSON text by appending to one string. A stack of open levels remembers whether
 * each has had a member yet, which decides commas and line breaks, and a flag set by key() keeps
 * the value that follows on the same line. Calls must nest properly: each end call needs its
 * matching begin, since it reads the top of the stack unchecked.
 */
#include "json_writer.h"

#include <cstdio>

namespace zentavo::cli {

void JsonWriter::newline() {
  m_out.push_back('\n');
  m_out.append(2 * m_levels.size(), ' ');
}

void JsonWriter::beforeValue() {
  if (m_afterKey) {
    m_afterKey = false;
    return;
  }
  if (m_levels.empty()) return;
  if (!m_levels.back().empty) m_out.push_back(',');
  m_levels.back().empty = false;
  newline();
}

void JsonWriter::key(std::string_view name) {
  beforeValue();
  // Uses string() and not value(), which would run beforeValue() a second time.
  string(name);
  m_out.append(": ");
  m_afterKey = true;
}

void JsonWriter::beginObject() {
  beforeValue();
  m_out.push_back('{');
  m_levels.push_back({false, true});
}

void JsonWriter::beginArray() {
  beforeValue();
  m_out.push_back('[');
  m_levels.push_back({true, true});
}

void JsonWriter::endObject() {
  bool empty = m_levels.back().empty;
  m_levels.pop_back();
  // The level is popped first, so the closing bracket lines up with the parent's indentation; an
  // empty object stays "{}".
  if (!empty) newline();
  m_out.push_back('}');
  if (m_levels.empty()) m_out.push_back('\n');
}

void JsonWriter::endArray() {
  bool empty = m_levels.back().empty;
  m_levels.pop_back();
  if (!empty) newline();
  m_out.push_back(']');
  if (m_levels.empty()) m_out.push_back('\n');
}

void JsonWriter::string(std::string_view text) {
  m_out.push_back('"');
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': m_out.append("\\\""); break;
      case '\\': m_out.append("\\\\"); break;
      case '\n': m_out.append("\\n"); break;
      case '\r': m_out.append("\\r"); break;
      case '\t': m_out.append("\\t"); break;
      default:
        // The unsigned copy matters: with a signed char, UTF-8 bytes from 0x80 up would be
        // negative and count as control characters.
        if (u < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", u);
          m_out.append(buf);
        } else {
          m_out.push_back(c);
        }
    }
  }
  m_out.push_back('"');
}

void JsonWriter::value(std::string_view text) {
  beforeValue();
  string(text);
}

void JsonWriter::value(std::int64_t number) {
  beforeValue();
  m_out.append(std::to_string(number));
}

void JsonWriter::value(bool flag) {
  beforeValue();
  m_out.append(flag ? "true" : "false");
}

void JsonWriter::null() {
  beforeValue();
  m_out.append("null");
}

}  // namespace zentavo::cli
