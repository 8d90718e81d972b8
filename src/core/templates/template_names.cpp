/*
 * Checks and converts level names, turning four levels into a path and back and deriving the
 * header's initials. Code page 949 decides which names are accepted and where the initials are
 * cut.
 */
#include "core/templates/template_names.h"

#include "core/forms/messages.h"
#include "store/codepage.h"
#include "store/error.h"

namespace zentavo::core {

std::optional<std::string> levelNameProblem(std::string_view name) {
  try {
    // The encoded bytes are not used; the call is made for the store::Error it throws on
    // unsuitable text.
    store::Codec::cp949().encode(name);
  } catch (const store::Error&) {
    return message::templates::kItemNameBadCharacter;
  }
  if (name.find('/') != std::string_view::npos) return message::templates::kItemNameSlash;
  return std::nullopt;
}

int levelOf(const Levels& levels) {
  int level = 0;
  // A blank level above a filled one does not stop the count: "A", blank, "C" gives 3.
  for (int i = 0; i < kLevelCount; ++i)
    if (!trimBlanks(levels[static_cast<std::size_t>(i)]).empty()) level = i + 1;
  return level;
}

std::string pathOf(const Levels& levels) {
  std::string path;
  for (const std::string& level : levels) {
    std::string t = trimBlanks(level);
    if (t.empty()) continue;
    if (!path.empty()) path += '/';
    path += t;
  }
  return path;
}

Levels levelsOf(std::string_view path) {
  Levels levels;
  std::size_t i = 0;
  // Text after the fourth level is dropped, so "a/b/c/d/e" fills a to d.
  while (i < levels.size() && !path.empty()) {
    auto slash = path.find('/');
    levels[i++] = trimBlanks(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return levels;
}

std::string initialsOf(const Levels& levels) {
  const store::Codec& codec = store::Codec::cp949();
  std::string joined;
  for (const std::string& level : levels) {
    std::string bytes = codec.encode(level, "name");
    // Padding first gives short and blank levels two bytes to contribute.
    bytes.resize(static_cast<std::size_t>(kLevelWidth), ' ');
    joined += bytes.substr(0, codec.safeCut(bytes, 2));
  }
  return trimBlanks(codec.decode(joined));
}

bool beginsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace zentavo::core
