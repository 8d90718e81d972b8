// The choice of the program directory (--dir, ZENTAVO_DIR, the configuration
// file, the executable's folder), the check that the folder can be used, and
// the copies of the delivered files into a chosen folder.
#include "core/shell/program_directory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include "store/error.h"
#include "store/test_dir.h"

namespace zentavo::core {
namespace {

namespace fs = std::filesystem;

// Parent folders are made first, so a test can name a nested file straight away. Opening the
// stream truncates, so a second write to the same path replaces the text, and binary mode keeps
// "\r\n" as given.
void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so a missing copy fails the comparison
// with its expected text rather than stopping the test.
std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The optionals keep "not given" apart from "given but empty"; EmptyValuesPassOn needs that
// difference, as both must lead to the next source.
struct ChoiceCase {
  const char* name;
  std::optional<std::string> commandLine;
  std::optional<std::string> environment;
  std::optional<std::string> config;  // the text of etc/zentavo.conf; none: no file
  const char* executable;             // relative to the test folder
  const char* expected;               // relative to the test folder
  ProgramDirectorySource source;
};

class ProgramDirectoryChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ProgramDirectoryChoice, FirstNamedFolderWins) {
  const ChoiceCase& c = GetParam();
  test::TestDir root;
  ProgramDirectoryInputs in;
  in.commandLine = c.commandLine;
  in.environment = c.environment;
  // The path is set even when the case has no file, so NoConfigFile covers a configuration path
  // with nothing behind it.
  in.configFile = root.path() / "etc" / "zentavo.conf";
  if (c.config) write(in.configFile, *c.config);
  in.executable = root.path() / c.executable;
  // Relative values from the command line and the environment count from here ("a" gives cwd/a),
  // while those of the configuration count from its own folder ("c" gives etc/c). The folder cwd
  // is not created, so the choice must not depend on its existence.
  in.currentDirectory = root.path() / "cwd";
  const ProgramDirectory dir = resolveProgramDirectory(in);
  // Paths compare element by element and a trailing slash adds an empty element, so "b/" has to
  // come out as cwd/b.
  EXPECT_EQ(dir.path, (root.path() / c.expected).lexically_normal());
  EXPECT_EQ(dir.source, c.source);
  // The installation follows from the executable whichever source wins; a last folder "progs" is
  // stepped over, so share/progs/zentavo gives share.
  EXPECT_EQ(dir.installation, in.executable.parent_path().filename() == "progs"
                                  ? in.executable.parent_path().parent_path()
                                  : in.executable.parent_path());
}

const std::string kConfig = "# shared folder\nProgramDirectory = /srv/none\n";

// When a key is repeated the last one counts: "../common", trimmed of tab, space and carriage
// return and taken from etc, gives common. An Installation line ties the file to one installation:
// "../opt/zentavo/" matches the executable's folder, "/opt/zentavo" does not match unpacked, so
// the executable decides there. That line may follow ProgramDirectory, so the value can't be
// accepted before the whole file is read.
INSTANTIATE_TEST_SUITE_P(
    Sources, ProgramDirectoryChoice,
    ::testing::Values(
        ChoiceCase{"CommandLineBeforeAll", "a", "b", "ProgramDirectory=c", "opt/zentavo", "cwd/a",
                   ProgramDirectorySource::CommandLine},
        ChoiceCase{"EnvironmentBeforeConfig", std::nullopt, "b/", "ProgramDirectory=c", "opt/zentavo", "cwd/b",
                   ProgramDirectorySource::Environment},
        ChoiceCase{"EmptyValuesPassOn", "", "", "ProgramDirectory=c", "opt/zentavo", "etc/c",
                   ProgramDirectorySource::ConfigFile},
        ChoiceCase{"ConfigKeyWithoutCaseLastWins", std::nullopt, std::nullopt,
                   "; note\n[Zentavo]\n programdirectory = \"old\"\r\nPROGRAMDIRECTORY\t=\t../common \r\n",
                   "opt/zentavo", "common", ProgramDirectorySource::ConfigFile},
        ChoiceCase{"ConfigWithoutKey", std::nullopt, std::nullopt, "# ProgramDirectory = /x\nOther = y\n",
                   "opt/zentavo/zentavo", "opt/zentavo", ProgramDirectorySource::Executable},
        ChoiceCase{"ConfigWithEmptyValue", std::nullopt, std::nullopt, "ProgramDirectory =\n", "opt/z/zentavo",
                   "opt/z", ProgramDirectorySource::Executable},
        ChoiceCase{"ConfigForThisInstallation", std::nullopt, std::nullopt,
                   "Installation = ../opt/zentavo/\nProgramDirectory = ../common\n", "opt/zentavo/zentavo",
                   "common", ProgramDirectorySource::ConfigFile},
        ChoiceCase{"ConfigForAnotherInstallation", std::nullopt, std::nullopt,
                   "ProgramDirectory = /srv/shared\nInstallation = /opt/zentavo\n", "unpacked/zentavo",
                   "unpacked", ProgramDirectorySource::Executable},
        ChoiceCase{"NoConfigFile", std::nullopt, std::nullopt, std::nullopt, "share/progs/zentavo", "share",
                   ProgramDirectorySource::Executable}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramDirectoryConfig, AbsoluteValuesStayAndAnUnreadableConfigIsNamed) {
  test::TestDir root;
  ProgramDirectoryInputs in;
  in.executable = root.path() / "zentavo";
  in.configFile = root.path() / "zentavo.conf";
  write(in.configFile, kConfig);
  EXPECT_EQ(resolveProgramDirectory(in).path, fs::path("/srv/none"));
  // The configuration file is still in place, so the environment has to win over it. Removing "."
  // and "x/.." leaves "/srv/env/", whose trailing slash must go too for the paths to be equal.
  in.environment = "/srv/env/./x/..";
  EXPECT_EQ(resolveProgramDirectory(in).path, fs::path("/srv/env"));

  // With the environment still set the configuration would not decide, and the error expected
  // below would not come up.
  in.environment.reset();
  // The file has to go first, because a folder cannot be created under a name that a regular file
  // holds.
  fs::remove(in.configFile);
  fs::create_directories(in.configFile);  // a folder where the file should be
  try {
    resolveProgramDirectory(in);
    FAIL() << "a configuration that cannot be read is not passed over";
  } catch (const store::Error& e) {
    // The message must hold the path of the configuration; its other wording is left open.
    EXPECT_NE(std::string(e.what()).find(in.configFile.string()), std::string::npos) << e.what();
  }
  in.commandLine = "/srv/cli";  // a named folder needs no configuration
  EXPECT_EQ(resolveProgramDirectory(in).path, fs::path("/srv/cli"));
}

// The check as an ordinary user meets it: run as a user without rights to the
// folder (root drops to "nobody" in a child, since root may write anywhere).
std::string problemAsOutsider(const fs::path& dir) {
  if (::geteuid() != 0) {
    // The user running the test owns the folder, so the owner's own write right has to be taken
    // away for the check to fail.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    std::string problem = programDirectoryProblem(dir);
    fs::permissions(dir, fs::perms::owner_all);
    return problem;
  }
  // The child has its own copy of the memory, so its answer has to come back through a pipe.
  int out[2];
  // This text lacks the prefix that the caller looks for, so the test fails and shows it.
  if (::pipe(out) != 0) return "pipe failed";
  // Root's rights cannot be regained after setuid, so they are given up in a child and the test
  // process keeps them for later tests.
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    // The status starts as failure, so a refused change of user or group reaches the parent as
    // exit code 1.
    int status = 1;
    // The group comes first: once the user is no longer root, the process may not change its
    // group.
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
      const std::string problem = programDirectoryProblem(dir);
      status = ::write(out[1], problem.data(), problem.size()) == ssize_t(problem.size()) ? 0 : 1;
    }
    ::_exit(status);
  }
  ::close(out[1]);
  std::string problem;
  char buffer[512];
  // The loop ends when read returns 0, which needs every write end closed: the parent's just
  // above, the child's by its exit. Reading before waitpid keeps the child from blocking on a full
  // pipe.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) problem.append(buffer, std::size_t(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not become nobody";
  return problem;
}

TEST(ProgramDirectoryProblem, NamesAFolderThatIsMissingNotAFolderOrNotWritable) {
  test::TestDir root;
  // An empty string means that the folder can be used.
  EXPECT_EQ(programDirectoryProblem(root.path()), "");
  const auto expectNamed = [](const std::string& problem, const fs::path& dir) {
    // rfind from position 0 matches at the start of the text alone, so this is a prefix test. The
    // reason after the bracket is not compared.
    EXPECT_EQ(problem.rfind("프로그램 폴더 " + dir.string() + " 에 쓸 수 없습니다 (", 0), 0u) << problem;
  };
  expectNamed(programDirectoryProblem(root.path() / "missing"), root.path() / "missing");
  write(root.path() / "file", "x");
  expectNamed(programDirectoryProblem(root.path() / "file"), root.path() / "file");

  const fs::path locked = root.path() / "locked";
  fs::create_directories(locked);
  // Others may list and enter the folder but not write, so the refusal concerns writing and not
  // access.
  fs::permissions(locked, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  // The outsider has to pass through the test folder to reach the locked one; without these rights
  // the check would fail on the way there. The add option keeps the owner's rights.
  fs::permissions(root.path(), fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add);
  expectNamed(problemAsOutsider(locked), locked);
}

TEST(DeliveredFiles, ChosenFolderGetsMissingAndNewerCopiesButKeepsItsTables) {
  test::TestDir root;
  const fs::path install = root.path() / "opt";
  const fs::path dir = root.path() / "data";
  write(install / "calendara.dbf", "calendar");
  write(install / "posdddsa.dbf", "addresses");
  write(install / "help" / "index.html", "contents");
  write(install / "bitmaps" / "zentavo.ico", "icon");
  write(install / "bitmaps" / "aconfig.dbf", "exit copy of the installation's own data");
  write(install / "zentavo.ini", "settings of the installation folder");
  fs::create_directories(dir);
  write(dir / "bitmaps" / "aconfig.dbf", "exit copy of this folder");

  // The four are calendara.dbf, posdddsa.dbf, help/index.html and bitmaps/zentavo.ico. The
  // existing aconfig.dbf and the zentavo.ini of the installation are not among them.
  EXPECT_EQ(provideDeliveredFiles(install, dir), 4);
  EXPECT_EQ(read(dir / "calendara.dbf"), "calendar");
  EXPECT_EQ(read(dir / "help" / "index.html"), "contents");
  EXPECT_EQ(read(dir / "bitmaps" / "zentavo.ico"), "icon");
  EXPECT_EQ(read(dir / "bitmaps" / "aconfig.dbf"), "exit copy of this folder");
  EXPECT_FALSE(fs::exists(dir / "zentavo.ini"));
  EXPECT_EQ(provideDeliveredFiles(install, dir), 0) << "current copies are left alone";

  // An upgrade of the installation brings its new page; a page lost is copied again.
  write(install / "help" / "index.html", "new contents");
  // The time is set by hand, five seconds past the copy's, because two quick writes may get the
  // same time stamp and the page would not count as newer.
  fs::last_write_time(install / "help" / "index.html",
                      fs::last_write_time(dir / "help" / "index.html") + std::chrono::seconds(5));
  fs::remove(dir / "posdddsa.dbf");
  // A diary/calendar.dbf marks calendara.dbf as already taken over, so its absence from the folder
  // must not bring a new copy.
  write(dir / "diary" / "calendar.dbf", "the set-up took calendara.dbf over");
  fs::remove(dir / "calendara.dbf");
  // The two are the newer index.html and the lost posdddsa.dbf.
  EXPECT_EQ(provideDeliveredFiles(install, dir), 2);
  EXPECT_FALSE(fs::exists(dir / "calendara.dbf"));
  EXPECT_EQ(read(dir / "help" / "index.html"), "new contents");
  EXPECT_EQ(read(dir / "posdddsa.dbf"), "addresses");
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    EXPECT_EQ(entry.path().string().find(".new"), std::string::npos) << entry.path();

  EXPECT_EQ(provideDeliveredFiles(install, install), 0);
  // The folder has to go before a plain file can take its name; the copy then has nowhere to put
  // help/index.html and must throw.
  fs::remove_all(dir / "help");
  write(dir / "help", "a file where the folder belongs");
  EXPECT_THROW(provideDeliveredFiles(install, dir), store::Error);
}

TEST(SharedFolder, SetGroupIdFolderMakesFilesGroupWritable) {
  test::TestDir root;
  // The mask belongs to the whole process, so the old one is kept and put back in the last line,
  // or later tests would inherit 022.
  const mode_t before = ::umask(022);
  shareWritesInGroupFolder(root.path());
  // The mask can be read just by setting it: this call returns the current one and leaves 022 for
  // the next step.
  EXPECT_EQ(::umask(022), mode_t(022)) << "an ordinary folder keeps the umask";
  fs::permissions(root.path(), fs::perms::set_gid, fs::perm_options::add);
  shareWritesInGroupFolder(root.path());
  // The set-group-ID bit makes the function clear the group's write bit: 022 without 020 is 002,
  // so a file created with 0666 gets 0664.
  EXPECT_EQ(::umask(before), mode_t(002));
}

}  // namespace
}  // namespace zentavo::core
