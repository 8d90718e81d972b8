// The program directory: the folder where the data directories (basedata,
// diary, project), the INI files, the run markers and the backups live. One
// rule chooses it for every program of the installation (zentavo, zentavo-db,
// zentavop), first match wins:
//
//   1. the command line: `--dir PATH`;
//   2. the environment variable ZENTAVO_DIR (an empty value counts as unset);
//   3. the system's configuration file /etc/zentavo/zentavo.conf, key
//      `ProgramDirectory` ("ProgramDirectory = /var/lib/zentavo"); when the
//      file also has the key `Installation`, only for the programs in that
//      folder (the Debian package writes "Installation = /opt/zentavo", so an
//      unpacked archive or a build tree on the same PC keeps its own folder);
//   4. the folder of the running executable (its parent when that folder is
//      the `progs` folder of loose program modules).
//
// Relative paths from 1 and 2 are taken from the current directory, those in
// the configuration file from the file's own folder. The installation (the
// executable's folder) keeps the delivered files (calendara.dbf, posdddsa.dbf,
// help/, bitmaps/); a chosen folder receives copies of them at its start
// (provideDeliveredFiles), so that it is complete by itself when several PCs
// with different installations share it.
//
// Typical use in a program's main():
//
//   core::ProgramDirectory dir = core::chooseProgramDirectory(dirOption);
//   if (std::string problem = core::programDirectoryProblem(dir.path); !problem.empty()) { show it; exit 1 }
//   core::provideDeliveredFiles(dir.installation, dir.path);
//   core::passOnProgramDirectory(dir);  // zentavop started later follows
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zentavo::core {

inline constexpr const char* kProgramDirectoryVariable = "ZENTAVO_DIR";
inline constexpr const char* kSystemConfigFile = "/etc/zentavo/zentavo.conf";
inline constexpr const char* kProgramDirectoryKey = "ProgramDirectory";
inline constexpr const char* kInstallationKey = "Installation";

enum class ProgramDirectorySource { CommandLine, Environment, ConfigFile, Executable };

struct ProgramDirectory {
  std::filesystem::path path;          // absolute and lexically normal
  ProgramDirectorySource source = ProgramDirectorySource::Executable;
  std::filesystem::path installation;  // the folder of the executables and delivered files
};

// What the choice is made from; chooseProgramDirectory fills it from this process.
struct ProgramDirectoryInputs {
  std::optional<std::string> commandLine;  // the value of --dir
  std::optional<std::string> environment;  // the value of ZENTAVO_DIR
  std::filesystem::path configFile = kSystemConfigFile;
  std::filesystem::path executable;        // the running program
  std::filesystem::path currentDirectory;  // for relative paths; empty: the process's own
};

// The choice by the rule above. A configuration file that does not exist, or
// that has no ProgramDirectory value, passes the choice on; one that exists
// but cannot be read throws store::Error (Io) naming it. Whether the folder
// exists is not checked here (programDirectoryProblem does).
ProgramDirectory resolveProgramDirectory(const ProgramDirectoryInputs& inputs);

// The same for this process: ZENTAVO_DIR from its environment, the system's
// configuration file and /proc/self/exe.
ProgramDirectory chooseProgramDirectory(const std::optional<std::string>& commandLine = std::nullopt);

// The value of `key` in a configuration file's text: "key = value" lines, the
// key without regard to case, blanks around both and surrounding double quotes
// cut, lines starting with "#" or ";" and section headers skipped, the last
// one winning. nullopt when there is none or it is empty.
std::optional<std::string> configValue(std::string_view text, std::string_view key);

// "" when `dir` is a folder this process may write; otherwise the message that
// names the folder and says what to do (also for a folder that does not exist).
std::string programDirectoryProblem(const std::filesystem::path& dir);

// Copies the delivered files of the installation into `dir`: posdddsa.dbf and
// the files of help/ and bitmaps/ (tables in bitmaps/ are the exit copies of
// a program directory, not delivered, and stay) when they are missing in `dir`
// or differ in size or are older than the installation's (a package upgrade
// brings its new help); calendara.dbf, which the data set-up moves into
// diary/calendar.dbf, only when `dir` has neither of the two. Each copy is made
// under a temporary name and renamed into place, so another PC starting at the
// same moment never reads half a file. Nothing happens when `dir` is the
// installation. Returns the number of files copied; throws store::Error (Io)
// naming the file that could not be copied.
int provideDeliveredFiles(const std::filesystem::path& installation, const std::filesystem::path& dir);

// Sets ZENTAVO_DIR of this process to the chosen folder when it is not the
// installation, so that the programs it starts (zentavop, started without
// arguments) choose the same folder.
void passOnProgramDirectory(const ProgramDirectory& dir);

// A program of this installation (zentavop), in the folder of the running
// executable: with a chosen program directory it is not in that directory.
// Start it with the program directory as its working directory; it finds
// the same folder through passOnProgramDirectory.
std::filesystem::path installedProgram(std::string_view name);

// In a folder with the set-group-id bit (a program directory shared by the
// members of a group), files are made group-writable: the group-write bit is
// cleared from this process's umask, so every member can go on writing the
// tables another member created. Elsewhere the umask stays as it is.
void shareWritesInGroupFolder(const std::filesystem::path& dir);

}  // namespace zentavo::core
