/*
 * Turns a subcommand's raw arguments into positionals and options checked against its option
 * table, and moves buffered text to standard output. Flags and valued options share one map, so a
 * flag is simply a key with an empty value. Text gathers in the Output buffer until the threshold,
 * an explicit flush or destruction sends it on.
 */
#include "command.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace zentavo::cli {

std::optional<std::string> Arguments::option(std::string_view name) const {
  auto it = options.find(name);
  if (it == options.end()) return std::nullopt;
  return it->second;
}

Arguments parseArguments(std::span<const std::string> args, std::span<const OptionDef> defs) {
  Arguments out;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (optionsEnded || a.size() < 2 || a[0] != '-' || a == "-") {
      out.positionals.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = a;
    std::optional<std::string> inlineValue;
    // The first '=' separates name and value, so "--for=A=B" gives the name --for and the value
    // A=B.
    if (auto eq = a.find('='); eq != std::string::npos) {
      name = a.substr(0, eq);
      inlineValue = a.substr(eq + 1);
    }
    const OptionDef* def = nullptr;
    for (const OptionDef& s : defs)
      if (s.name == name) def = &s;
    if (!def) throw UsageError("unknown option " + name);
    if (def->takesValue) {
      if (!inlineValue) {
        if (i + 1 >= args.size()) throw UsageError("option " + name + " needs a value");
        // The next argument is taken as it stands, even with a leading dash; the increment keeps
        // the loop from reading it twice.
        inlineValue = args[++i];
      }
      out.options[name] = *inlineValue;
    } else {
      if (inlineValue) throw UsageError("option " + name + " takes no value");
      out.options[name] = "";
    }
  }
  return out;
}

Output::~Output() {
  try {
    flush();
  } catch (...) {
    // Reported by the explicit flush at the end of main; nothing more to do here.
  }
}

void Output::flush() {
  std::size_t done = 0;
  while (done < m_buffer.size()) {
    ssize_t n = ::write(STDOUT_FILENO, m_buffer.data() + done, m_buffer.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      // Dropping the unwritten rest keeps the destructor's flush from failing on the same bytes
      // again.
      m_buffer.clear();
      throw Refused(std::string("standard output: ") + std::strerror(err));
    }
    done += static_cast<std::size_t>(n);
  }
  m_buffer.clear();
}

}  // namespace zentavo::cli
