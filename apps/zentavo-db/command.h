// The frame every subcommand of zentavo-db runs in: the arguments after the
// subcommand's name split into positionals and options, the output written to
// standard output, and the errors that decide the exit status. A subcommand is one
// entry in the table of commands.cpp: its name, its usage line and a function.
#pragma once

#include <cstdio>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zentavo::cli {

// Exit status of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;  // bad usage or a refused operation
inline constexpr int kExitDamaged = 2;  // a damaged file

// Bad usage of a subcommand; the message says what is wrong.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A refused operation on a table (not a damaged file), reported as exit status 1.
class Refused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a subcommand accepts besides positionals: a flag, or an option with a value
// given as "--name value" or "--name=value".
struct OptionDef {
  std::string_view name;  // with the dashes: "--fields"
  bool takesValue = false;
};

struct Arguments {
  std::vector<std::string> positionals;
  std::map<std::string, std::string, std::less<>> options;  // flags map to ""

  bool has(std::string_view option) const { return options.find(option) != options.end(); }
  std::optional<std::string> option(std::string_view name) const;
};

// Splits arguments into positionals and the options in `defs`; "--" ends the
// options. Throws UsageError for an unknown option or a missing value.
Arguments parseArguments(std::span<const std::string> args, std::span<const OptionDef> defs);

// Standard output through a buffer of its own; write errors throw Refused.
class Output {
 public:
  Output() = default;
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  std::string& buffer() { return m_buffer; }
  void write(std::string_view text) { m_buffer.append(text); flushIfFull(); }
  void flushIfFull() {
    if (m_buffer.size() >= kFlushAt) flush();
  }
  void flush();

 private:
  static constexpr std::size_t kFlushAt = 256 * 1024;
  std::string m_buffer;
};

struct Invocation {
  std::string_view command;
  std::vector<std::string> args;  // after the subcommand's name
  Output& out;
  // The table the subcommand works on, for error messages ("" before it is known).
  std::string table;
};

struct Command {
  std::string_view name;
  std::string_view usage;    // the arguments after the name
  std::string_view summary;  // one line for --help
  std::span<const OptionDef> options;
  // Returns the exit status; throws store::Error, UsageError or Refused.
  int (*run)(Invocation& call, const Arguments& args);
};

// The table of subcommands, in the order --help lists them.
std::span<const Command> commands();

}  // namespace zentavo::cli
