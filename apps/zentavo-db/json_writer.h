// A small JSON writer for the tool's machine-readable output (info): objects,
// arrays, strings (UTF-8 passed through, control characters escaped), integers,
// booleans and null, with two-space indentation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zentavo::cli {

class JsonWriter {
 public:
  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  // The name of the next member of the current object.
  void key(std::string_view name);
  void value(std::string_view text);
  void value(const char* text) { value(std::string_view(text)); }
  void value(std::int64_t number);
  void value(bool flag);
  void null();

  // The text written so far, ended by a line break once the outermost value is closed.
  const std::string& text() const { return m_out; }

 private:
  void beforeValue();
  void newline();
  void string(std::string_view text);

  struct Level {
    bool array = false;
    bool empty = true;
  };
  std::string m_out;
  std::vector<Level> m_levels;
  bool m_afterKey = false;
};

}  // namespace zentavo::cli
