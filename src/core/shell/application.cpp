#include "core/shell/application.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "core/forms/messages.h"
#include "core/schema/schema.h"
#include "core/shell/config_tables.h"
#include "core/shell/ini_file.h"
#include "core/shell/program_directory.h"
#include "store/error.h"
#include "store/file.h"

namespace zentavo::core {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAlreadyRun = "Zentavo already run !";

// An absent key is written back with its default, so the settings file then shows an entry that
// can be edited. The fallback is returned whether or not that write succeeded.
std::string profileValue(IniFile& ini, const char* key, const std::string& fallback) {
  ProfileText t = ini.readString("Maker", key, "", 200);
  if (t.count == 0) {
    try {
      ini.writeString("Maker", key, fallback);
    } catch (const store::Error&) {
      // A program directory that cannot be written still starts with the defaults.
    }
    return fallback;
  }
  return t.text;
}

// The calendar day of a moment in local time, as a count of days.
long localDay(std::chrono::system_clock::time_point t) {
  const std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  using namespace std::chrono;
  // tm_year counts from 1900 and tm_mon from 0, so tm_year 125 with tm_mon 0 becomes January 2025.
  const year_month_day day{year{tm.tm_year + 1900}, month{static_cast<unsigned>(tm.tm_mon + 1)},
                           std::chrono::day{static_cast<unsigned>(tm.tm_mday)}};
  // The local date is counted as if it were a UTC day, so subtracting two results gives whole
  // calendar days, whatever the hour or a daylight-saving change.
  return sys_days(day).time_since_epoch().count();
}

struct Stamp {
  bool exists = false;
  std::uint64_t size = 0;
  struct timespec modified {};
  struct timespec changed {};  // of the inode: for a copy, when it was put in place
};

Stamp stampOf(const fs::path& path) {
  struct stat st {};
  Stamp s;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
  s.exists = true;
  s.size = static_cast<std::uint64_t>(st.st_size);
  s.modified = st.st_mtim;
  s.changed = st.st_ctim;
  return s;
}

bool operator==(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool sameBytes(const fs::path& a, const fs::path& b) {
  store::File one = store::File::open(a, store::File::Access::ReadOnly);
  store::File two = store::File::open(b, store::File::Access::ReadOnly);
  std::vector<std::byte> x(1 << 20), y(1 << 20);
  for (std::uint64_t offset = 0;;) {
    const std::size_t n = one.readAt(offset, x);
    if (two.readAt(offset, std::span(y.data(), x.size())) != n) return false;
    if (n == 0) return true;
    if (std::memcmp(x.data(), y.data(), n) != 0) return false;
    offset += n;
  }
}

// Whether `copy` still holds what `source` holds. Size and modification time
// settle it, except for a source modified within two seconds before the copy was
// put in place: a file system whose clock ticks coarsely can give a later change
// the same time, so the bytes are compared.
bool copyIsCurrent(const fs::path& source, const Stamp& from, const fs::path& copy) {
  const Stamp to = stampOf(copy);
  if (!to.exists || to.size != from.size || !(to.modified == from.modified)) return false;
  if (from.modified.tv_sec + 2 < to.changed.tv_sec) return true;
  if (!sameBytes(source, copy)) return false;
  // Equal now, and a later change could no longer get the same time: the copy is
  // stamped again (its inode time moves on), so the next backup trusts the times.
  if (from.modified.tv_sec + 2 < std::time(nullptr)) {
    try {
      store::File again = store::File::open(copy, store::File::Access::ReadWrite);
      again.setModified(from.modified);
    } catch (const store::Error&) {
      // Not stamped (a copy that cannot be opened for writing): compared again next time.
    }
  }
  return true;
}

// Writes a complete copy of a file, synced, carrying the source's modification
// time as it was before the copy began (a change made during the copy leaves the
// times apart, so the next backup copies the file again). A short or failed
// write throws, naming the file.
void copyComplete(const fs::path& from, const Stamp& stamp, const fs::path& to) {
  store::File in = store::File::open(from, store::File::Access::ReadOnly);
  store::File out = store::File::create(to, true);
  const std::uint64_t copied = out.copyFrom(in);
  out.setModified(stamp.modified);
  out.sync();
  if (out.size() != copied) store::throwError(store::ErrorCode::Io, to.string() + ": the copy is incomplete");
}

void renameFile(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  store::FileSystem::current().rename(from, to, ec);
  if (ec) store::throwError(store::ErrorCode::Io, to.string() + ": cannot replace: " + ec.message());
}

// Makes `to` a complete copy of `from`, unless it already is one: written beside
// it, then renamed.
void replaceByCopy(const fs::path& from, const fs::path& to) {
  const Stamp stamp = stampOf(from);
  if (copyIsCurrent(from, stamp, to)) return;
  fs::path part = to;
  part += ".new";
  try {
    copyComplete(from, stamp, part);
    renameFile(part, to);
  } catch (...) {
    std::error_code ec;
    fs::remove(part, ec);
    throw;
  }
}

}  // namespace

MakerSettings loadMakerSettings(const fs::path& programDir, std::string* problem) {
  MakerSettings defaults;
  try {
    IniFile ini(programDir / "zentavo.ini");
    MakerSettings m;
    m.webAddress = profileValue(ini, "WebAddress", defaults.webAddress);
    m.telephone = profileValue(ini, "Telephone", defaults.telephone);
    m.homePage = profileValue(ini, "HomePage", defaults.homePage);
    m.upgradeUrl = profileValue(ini, "UpgradeUrl", defaults.upgradeUrl);
    return m;
  } catch (const std::exception& e) {
    // The settings file says what is wrong and what to do.
    if (problem) *problem = message::fill(message::shell::kStartingWithDefaults, {e.what()});
    return defaults;
  }
}

std::string mainCaption(const MakerSettings& maker) { return "Zentavo [" + maker.webAddress + "]" + maker.telephone; }

StartMode startMode(const fs::path& programDir) {
  // Tested before aconfiga.dbf, so a full set-up wins when both aconfigb.dbf and aconfiga.dbf are
  // present.
  if (!fs::exists(programDir / "aconfig.dbf") || !fs::exists(programDir / "ldefine.dbf") ||
      fs::exists(programDir / "aconfigb.dbf"))
    return StartMode::SetupFull;
  if (fs::exists(programDir / "aconfiga.dbf")) return StartMode::SetupImport;
  return StartMode::Ordinary;
}

UpdateReason updateReason(bool markerExists, std::chrono::system_clock::time_point programModified,
                          std::chrono::system_clock::time_point now) {
  if (markerExists) return UpdateReason::AfterError;
  // The limit itself does not count: a program modified on 1 January 2025 gives 182 on 2 July and
  // no question, and 183 on 3 July, which asks.
  return localDay(now) - localDay(programModified) > 182 ? UpdateReason::SixMonths : UpdateReason::None;
}

void backupDataDirectories(const fs::path& programDir, const fs::path& target) {
  // Files that changed since the last backup are copied into target/.new first;
  // only once every one of them is complete do they replace their old copies, so
  // a failure (a full disk) leaves the earlier backup as it was.
  const fs::path staging = target / ".new";
  const fs::path old = target / ".old";
  std::error_code ec;
  fs::create_directories(target);
  // A swap of whole folders cut short by an earlier version: those folders come back first.
  for (std::string_view d : kDataDirectories)
    if (!fs::exists(target / d) && fs::exists(old / d)) fs::rename(old / d, target / d);
  fs::remove_all(staging, ec);
  fs::remove_all(old, ec);
  struct Copied {
    fs::path part, to;
  };
  std::vector<Copied> copied;
  try {
    for (std::string_view d : kDataDirectories) {
      const fs::path from = programDir / d;
      const fs::path to = target / d;
      for (const auto& entry : fs::directory_iterator(from)) {
        if (!entry.is_regular_file()) continue;
        const fs::path name = entry.path().filename();
        const Stamp stamp = stampOf(entry.path());
        if (copyIsCurrent(entry.path(), stamp, to / name)) continue;
        fs::create_directories(staging / d);
        copied.push_back({staging / d / name, to / name});
        copyComplete(entry.path(), stamp, copied.back().part);
      }
    }
  } catch (...) {
    fs::remove_all(staging, ec);
    throw;
  }
  for (std::string_view d : kDataDirectories) fs::create_directories(target / d);
  for (const Copied& c : copied) renameFile(c.part, c.to);
  // Files gone from the data folders go from the backup too.
  std::vector<fs::path> gone;
  for (std::string_view d : kDataDirectories)
    for (const auto& entry : fs::directory_iterator(target / d))
      if (entry.is_regular_file() && !fs::exists(programDir / d / entry.path().filename())) gone.push_back(entry.path());
  for (const fs::path& p : gone) store::FileSystem::current().remove(p, ec);
  fs::remove_all(staging, ec);
}

// The Shell is not called during construction; a settings problem is kept as text until init()
// reports it.
Application::Application(Session& session, store::Workspace& workspace, Shell& shell)
    : m_session(session), m_ws(workspace), m_shell(shell),
      m_maker(loadMakerSettings(session.programDir, &m_settingsProblem)) {}

Application::~Application() = default;

bool Application::init() {
  if (!m_settingsProblem.empty()) m_shell.report(m_settingsProblem, "Zentavo");
  const fs::path& dir = m_session.programDir;
  if (std::string problem = programDirectoryProblem(dir); !problem.empty()) {
    m_session.lcontinue = false;
    m_shell.report(problem, "Zentavo");
    return false;
  }
  fs::path marker = m_session.runMarker();
  if (fs::exists(marker)) {
    try {
      store::DbfTable::open(marker, store::OpenMode::Exclusive)->close();
    } catch (const store::Error& e) {
      if (e.code() == store::ErrorCode::FileInUse) {
        m_session.lcontinue = false;
        m_shell.refuse(kAlreadyRun, "Zentavo");
      } else if (e.code() == store::ErrorCode::Corrupt) {
        // The exclusive open held the marker's lock before it read the file, so
        // no instance runs with it: a stale marker, made afresh. The question
        // after an abnormal end follows as for any stale marker.
        try {
          fs::remove(marker);
          createRunMarker();
          m_shell.report(message::fill(message::shell::kRunMarkerRemade, {marker.filename().string(), e.what()}),
                         "Zentavo");
        } catch (const std::exception& again) {
          m_session.lcontinue = false;
          m_shell.report(message::fill(message::shell::kRunMarkerNotRemade, {marker.string(), again.what()}),
                         "Zentavo");
        }
      } else {
        m_session.lcontinue = false;
        m_shell.report(message::fill(message::shell::kRunMarkerUnopened, {marker.string(), e.what()}), "Zentavo");
      }
    }
  }
  return m_session.lcontinue;
}

void Application::openConfigurationTables() {
  m_ws.use(schemaTable("aconfig").path(m_session.programDir), "aconfig").setOrder("aconfig");
  m_ws.use(schemaTable("ldefine").path(m_session.programDir), "ldefine").setOrder("ldefine");
}

void Application::createRunMarker() {
  // Closed straight after creation, so that openRunMarker() can open it through the workspace.
  store::DbfTable::create(m_session.runMarker(), schemaTable("aconfig").fields)->close();
}

void Application::openRunMarker() {
  std::string alias = "e" + m_session.cuser;
  if (!fs::exists(m_session.runMarker())) createRunMarker();
  // Safe to call repeatedly: an alias that is already open is left alone.
  if (!m_ws.isOpen(alias)) m_ws.use(m_session.runMarker(), alias);
}

void Application::readUserRecord() {
  std::string values = changeconfig(m_ws, "x", m_session.cuser, "", "", "320");
  // The value used is the second block of twenty characters, offsets 20 to 39. A result shorter
  // than 40 characters cannot hold it whole, so "320" stands in.
  std::string itemid = values.size() >= 40 ? values.substr(20, 20) : std::string("320");
  m_session.applyCdec(itemid);
}

void Application::run() {
  StartMode mode = startMode(m_session.programDir);
  if (mode == StartMode::SetupFull) {
    m_shell.runSetup(1);
    std::error_code ec;
    fs::remove(m_session.programDir / "aconfigb.dbf", ec);
    m_setupRan = true;
  } else if (mode == StartMode::SetupImport) {
    m_shell.runSetup(2);
    m_setupRan = true;
  } else {
    openConfigurationTables();
    m_session.clanguage = clanguageFromConfig(m_ws);
    const std::string question = changedefine(m_ws, *builtinText("update", "mess1"), m_session.clanguage);
    bool markerExists = fs::exists(m_session.runMarker());
    std::error_code ec;
    // The running program's file: with a chosen program directory it is not there.
    auto modified = fs::last_write_time(fs::read_symlink("/proc/self/exe", ec), ec);
    auto modifiedSys = ec ? std::chrono::system_clock::now()
                          : std::chrono::file_clock::to_sys(modified);
    UpdateReason reason = updateReason(markerExists, modifiedSys, std::chrono::system_clock::now());
    if (reason == UpdateReason::AfterError) {
      if (m_shell.ask(question + " (After Error)", "Zentavo")) upgrade();
    } else if (reason == UpdateReason::SixMonths) {
      if (m_shell.ask(question + " (Upgrade/6Months)", "Zentavo"))
        upgrade();
      else
        createRunMarker();
    } else {
      createRunMarker();
    }
  }
  if (!m_session.lcontinue) return;
  if (!m_ws.isOpen("aconfig")) openConfigurationTables();
  readUserRecord();
  if (!m_setupRan) {
    m_shell.installMainMenu();
    // The schedule window lives on the calendar; without it the start says
    // what to do instead of showing a window that cannot open.
    if (fs::exists(schemaTable("calendar").path(m_session.programDir)))
      m_shell.showSchedule();
    else if (fs::exists(m_session.programDir / "calendara.dbf"))
      m_shell.report(message::shell::kNoCalendarButDelivered, "Zentavo");
    else
      m_shell.report(message::shell::kNoCalendar, "Zentavo");
    openRunMarker();
  }
  m_shell.runEventLoop();
  if (m_ended) return;
  if (cleanup()) cleanup2();
}

bool Application::cleanup() { return m_shell.closeAllWindows(); }

// An exclusive open also fails on this program's own open table, so both callers close the
// workspace first.
bool Application::aconfigFree() {
  try {
    store::DbfTable::open(m_session.programDir / "aconfig.dbf", store::OpenMode::Exclusive)->close();
    return true;
  } catch (const store::Error&) {
    return false;
  }
}

bool Application::backup(const fs::path& target) {
  try {
    backupDataDirectories(m_session.programDir, target);
    return true;
  } catch (const std::exception& e) {
    endMessage(message::fill(message::shell::kBackupFailed, {e.what(), target.string()}));
    return false;
  }
}

void Application::cleanup2() {
  if (m_ended) return;
  m_ended = true;
  try {
    m_ws.closeAll();
    std::error_code ec;
    fs::remove(m_session.runMarker(), ec);
    if (!m_browserUsed && aconfigFree() && backup(m_session.programDir / "tbackup")) {
      fs::create_directories(m_session.programDir / "bitmaps");
      for (const char* t : {"aconfig.dbf", "ldefine.dbf"}) {
        try {
          replaceByCopy(m_session.programDir / t, m_session.programDir / "bitmaps" / t);
        } catch (const std::exception& e) {
          endMessage(message::fill(message::shell::kConfigCopyFailed, {t, e.what()}));
        }
      }
    }
  } catch (const std::exception&) {
    // Other errors at the end are ignored: the program must always end.
  }
}

void Application::onshutdown() {
  std::string text = changedefine(m_ws, *builtinText("shutdown", "mess1"), m_session.clanguage);
  if (m_shell.ask(text, "Zentavo")) m_shell.quit();
}

void Application::endWithoutQuestion() {
  // Set before anything closes, so that messages from cleanup2() go to the error output. A
  // window's refusal to close is ignored here.
  m_unattended = true;
  m_shell.closeAllWindows();
  cleanup2();
}

void Application::endMessage(const std::string& text) {
  // Nobody is there to answer at a desktop log-out or SIGTERM: the message
  // goes to the error output instead of a box that would hold up the end.
  if (m_unattended)
    std::fprintf(stderr, "Zentavo: %s\n", text.c_str());
  else
    m_shell.report(text, "Zentavo");
}

void Application::backupCommand() {
  if (!m_shell.ask(message::shell::kBackupQuestion, "Zentavo")) return;
  if (!cleanup()) return;
  m_ws.closeAll();
  if (aconfigFree()) backup(m_session.programDir / "backup");
  openConfigurationTables();
  openRunMarker();
}

void Application::reportUrl(const std::string& url) {
  m_shell.report(message::fill(message::shell::kAddressUnopened, {url}), "Zentavo");
}

// Only an address that opened counts as a browser used (no exit backup then).
void Application::homePage() {
  if (m_shell.openUrl(m_maker.homePage))
    m_browserUsed = true;
  else
    reportUrl(m_maker.homePage);
}

// Used both from the menu and from run() before the loop starts. If the address does not open,
// lcontinue is untouched and the full menu returns, so work goes on.
void Application::upgrade() {
  m_shell.installReducedMenu();
  if (m_shell.openUrl(m_maker.upgradeUrl)) {
    m_browserUsed = true;
    m_session.lcontinue = false;
    m_shell.quit();
    return;
  }
  reportUrl(m_maker.upgradeUrl);
  m_shell.installMainMenu();
}

void Application::exitCommand() {
  m_session.lcontinue = false;
  // This only ends the event loop; closing windows and the exit backup follow in run().
  m_shell.quit();
}

}  // namespace zentavo::core
