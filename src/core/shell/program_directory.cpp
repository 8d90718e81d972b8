/*
 * Settles which folder a program works in, tells whether that folder can be written, and fills it
 * with the delivered files. chooseProgramDirectory gathers the inputs of this process and
 * resolveProgramDirectory tries them in order of precedence, reading the configuration file
 * through configValue. The later steps work from that result: its installation is the source of
 * the copies, its path their target and the value handed to child programs. Nothing is kept
 * between calls except what goes into the process environment and the umask.
 */
#include "core/shell/program_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/forms/messages.h"
#include "core/shell/session.h"
#include "store/error.h"

namespace zentavo::core {

namespace fs = std::filesystem;

namespace {

// The carriage return counts as blank, so a configuration file with CRLF line ends reads like one
// with LF.
std::string_view trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Folds only A to Z, independent of the locale; other bytes must match exactly.
bool sameWithoutCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Works on the text alone: ".." is resolved without looking at the disk, so the path need not
// exist.
fs::path absoluteFrom(const fs::path& base, const fs::path& p) {
  return (p.is_absolute() ? p : base / p).lexically_normal();
}

// A trailing separator would leave an empty last element after normalising.
fs::path withoutTrailingSeparator(fs::path p) {
  // "/srv/data/" becomes "/srv/data", while the root "/" stays whole.
  if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  return p;
}

bool sameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // Compares file identity, so a symbolic link to the folder counts as the folder. When a path
  // does not exist this gives false and the normalised texts decide.
  if (fs::equivalent(a, b, ec)) return true;
  return withoutTrailingSeparator(a.lexically_normal()) == withoutTrailingSeparator(b.lexically_normal());
}

}  // namespace

std::optional<std::string> configValue(std::string_view text, std::string_view key) {
  std::optional<std::string> found;
  std::size_t start = 0;
  // A last line without a line feed takes end = text.size(), which puts start one past the size
  // and ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trimmed(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == '#' || line.front() == ';' || line.front() == '[') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    if (!sameWithoutCase(trimmed(line.substr(0, eq)), key)) continue;
    std::string_view value = trimmed(line.substr(eq + 1));
    // A lone quote is left as it is: with fewer than two characters, size() - 2 would wrap round.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // An empty value also cancels an earlier one: "ProgramDirectory = /a" followed by
    // "ProgramDirectory =" gives nullopt.
    found = value.empty() ? std::nullopt : std::optional<std::string>(value);
  }
  return found;
}

ProgramDirectory resolveProgramDirectory(const ProgramDirectoryInputs& in) {
  ProgramDirectory out;
  out.installation = programDirectoryOf(in.executable);
  const fs::path cwd = in.currentDirectory.empty() ? fs::current_path() : in.currentDirectory;
  const auto choose = [&](const fs::path& base, const std::string& value, ProgramDirectorySource source) {
    out.path = withoutTrailingSeparator(absoluteFrom(base, value));
    out.source = source;
    return out;
  };
  if (in.commandLine && !in.commandLine->empty()) return choose(cwd, *in.commandLine, ProgramDirectorySource::CommandLine);
  if (in.environment && !in.environment->empty()) return choose(cwd, *in.environment, ProgramDirectorySource::Environment);

  std::error_code ec;
  if (!in.configFile.empty() && fs::exists(in.configFile, ec)) {
    // Linux lets a directory be opened for reading and fails only at the read, so it is turned
    // down before the stream is made.
    if (!fs::is_regular_file(in.configFile, ec))
      store::throwError(store::ErrorCode::Io, in.configFile.string() + ": cannot be read (it is not a file)");
    std::ifstream file(in.configFile, std::ios::binary);
    if (!file)
      store::throwError(store::ErrorCode::Io, in.configFile.string() + ": cannot be read (" + std::strerror(errno) + ")");
    std::ostringstream text;
    text << file.rdbuf();
    // A value "data" in /etc/zentavo/zentavo.conf therefore means /etc/zentavo/data, wherever the
    // program was started.
    const fs::path base = absoluteFrom(cwd, in.configFile).parent_path();
    const std::optional<std::string> forInstallation = configValue(text.str(), kInstallationKey);
    // Without an Installation key the file speaks for every installation. Otherwise a program from
    // another folder ignores its ProgramDirectory value and falls through to its own folder.
    const bool ours = !forInstallation || sameFolder(absoluteFrom(base, *forInstallation), absoluteFrom(cwd, out.installation));
    if (std::optional<std::string> value = configValue(text.str(), kProgramDirectoryKey); value && ours)
      return choose(base, *value, ProgramDirectorySource::ConfigFile);
  }
  out.path = withoutTrailingSeparator(absoluteFrom(cwd, out.installation));
  out.source = ProgramDirectorySource::Executable;
  return out;
}

ProgramDirectory chooseProgramDirectory(const std::optional<std::string>& commandLine) {
  ProgramDirectoryInputs in;
  in.commandLine = commandLine;
  if (const char* env = std::getenv(kProgramDirectoryVariable)) in.environment = env;
  in.executable = executablePath();
  return resolveProgramDirectory(in);
}

std::string programDirectoryProblem(const fs::path& dir) {
  int err = 0;
  struct stat st {};
  // The first failing test supplies the reason. Search permission is asked for along with write
  // permission, because files in a folder cannot be reached without it.
  if (::stat(dir.c_str(), &st) != 0)
    err = errno;
  else if (!S_ISDIR(st.st_mode))
    err = ENOTDIR;
  else if (::access(dir.c_str(), W_OK | X_OK) != 0)
    err = errno;
  if (err == 0) return {};
  return message::fill(message::shell::kProgramFolderUnwritable, {dir.string(), std::strerror(err)});
}

int provideDeliveredFiles(const fs::path& installation, const fs::path& dir) {
  std::error_code ec;
  if (fs::equivalent(installation, dir, ec)) return 0;
  std::vector<fs::path> delivered;  // relative to the installation
  // The data set-up moves calendara.dbf into diary/calendar.dbf: it is
  // delivered again only to a folder that has neither.
  if (fs::is_regular_file(installation / "calendara.dbf", ec) && !fs::exists(dir / "calendara.dbf", ec) &&
      !fs::exists(dir / "diary" / "calendar.dbf", ec))
    delivered.emplace_back("calendara.dbf");
  if (fs::is_regular_file(installation / "posdddsa.dbf", ec)) delivered.emplace_back("posdddsa.dbf");
  for (const char* sub : {"help", "bitmaps"}) {
    if (!fs::is_directory(installation / sub, ec)) continue;
    // Only the files directly in the folder are taken; subfolders are not entered. A folder that
    // cannot be opened gives an empty walk.
    for (const fs::directory_entry& entry : fs::directory_iterator(installation / sub, ec)) {
      const std::string ext = entry.path().extension().string();
      const bool table = ext == ".dbf" || ext == ".DBF" || ext == ".cdx" || ext == ".fpt";
      if (entry.is_regular_file(ec) && !(std::string_view(sub) == "bitmaps" && table))
        delivered.push_back(fs::path(sub) / entry.path().filename());
    }
  }
  int copied = 0;
  for (const fs::path& rel : delivered) {
    const fs::path from = installation / rel;
    const fs::path to = dir / rel;
    std::error_code missing;
    const bool present = fs::is_regular_file(to, missing);
    // An equal time counts as current because a copy is given the time of its source; with ">"
    // each start would copy everything again.
    if (present && fs::file_size(to, ec) == fs::file_size(from, ec) &&
        fs::last_write_time(to, ec) >= fs::last_write_time(from, ec))
      continue;
    // The temporary file lies beside its target so that the rename stays within one file system.
    // The process id keeps two starts on one machine from writing the same temporary file.
    const fs::path temporary = to.parent_path() / (to.filename().string() + ".new" + std::to_string(::getpid()));
    std::error_code failed;
    fs::create_directories(to.parent_path(), failed);
    if (!failed) fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, failed);
    // The copy carries the installation's time, so the next start sees it current.
    if (!failed) fs::last_write_time(temporary, fs::last_write_time(from, ec), failed);
    if (!failed) fs::rename(temporary, to, failed);
    if (failed) {
      // Cleans up with ec, not failed, so that the message below still holds the original error.
      fs::remove(temporary, ec);
      store::throwError(store::ErrorCode::Io, to.string() + ": the delivered file " + from.string() +
                                                  " cannot be copied here (" + failed.message() + ")");
    }
    ++copied;
  }
  return copied;
}

// The path handed on is absolute, so a child started in another working directory still resolves
// it to the same folder. An existing value is overwritten.
void passOnProgramDirectory(const ProgramDirectory& dir) {
  std::error_code ec;
  if (fs::equivalent(dir.installation, dir.path, ec)) return;
  ::setenv(kProgramDirectoryVariable, dir.path.c_str(), 1);
}

fs::path installedProgram(std::string_view name) { return programDirectoryOf(executablePath()) / name; }

void shareWritesInGroupFolder(const fs::path& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !(st.st_mode & S_ISGID)) return;
  // umask can be read only by setting it, hence the two calls. A mask of 022 becomes 002, and 077
  // becomes 057.
  const mode_t mask = ::umask(0);
  ::umask(mask & ~mode_t(S_IWGRP));
}

}  // namespace zentavo::core
