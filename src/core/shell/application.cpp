#include "core/shell/application.h"

#include <filesystem>

#include "core/data/schema.h"
#include "core/shell/config_tables.h"
#include "core/shell/ini_file.h"
#include "store/error.h"

namespace zentavo::core {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAlreadyRun = "Zentavo already run !";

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

}  // namespace

MakerSettings loadMakerSettings(const fs::path& programDir) {
  IniFile ini(programDir / "zentavo.ini");
  MakerSettings defaults;
  MakerSettings m;
  m.webAddress = profileValue(ini, "WebAddress", defaults.webAddress);
  m.telephone = profileValue(ini, "Telephone", defaults.telephone);
  m.homePage = profileValue(ini, "HomePage", defaults.homePage);
  m.upgradeUrl = profileValue(ini, "UpgradeUrl", defaults.upgradeUrl);
  return m;
}

std::string mainCaption(const MakerSettings& maker) { return "Zentavo [" + maker.webAddress + "]" + maker.telephone; }

StartMode startMode(const fs::path& programDir) {
  if (!fs::exists(programDir / "aconfig.dbf") || !fs::exists(programDir / "ldefine.dbf") ||
      fs::exists(programDir / "aconfigb.dbf"))
    return StartMode::SetupFull;
  if (fs::exists(programDir / "aconfiga.dbf")) return StartMode::SetupImport;
  return StartMode::Ordinary;
}

UpdateReason updateReason(bool markerExists, std::chrono::system_clock::time_point programModified,
                          std::chrono::system_clock::time_point now) {
  if (markerExists) return UpdateReason::AfterError;
  using Days = std::chrono::duration<long, std::ratio<86400>>;
  auto age = std::chrono::floor<Days>(now) - std::chrono::floor<Days>(programModified);
  return age.count() > 182 ? UpdateReason::SixMonths : UpdateReason::None;
}

Application::Application(Session& session, store::Workspace& workspace, Shell& shell)
    : m_session(session), m_ws(workspace), m_shell(shell), m_maker(loadMakerSettings(session.programDir)) {}

Application::~Application() = default;

bool Application::init() {
  fs::path marker = m_session.runMarker();
  if (fs::exists(marker)) {
    try {
      store::DbfTable::open(marker, store::OpenMode::Exclusive)->close();
    } catch (const store::Error& e) {
      if (e.code() == store::ErrorCode::FileInUse) {
        m_session.lcontinue = false;
        m_shell.refuse(kAlreadyRun, "Zentavo");
      }
      // Any other fault with the marker: it is made afresh at start-up.
    }
  }
  return m_session.lcontinue;
}

void Application::openConfigurationTables() {
  m_ws.use(schemaTable("aconfig").path(m_session.programDir), "aconfig").setOrder("aconfig");
  m_ws.use(schemaTable("ldefine").path(m_session.programDir), "ldefine").setOrder("ldefine");
}

void Application::createRunMarker() {
  store::DbfTable::create(m_session.runMarker(), schemaTable("aconfig").fields)->close();
}

void Application::openRunMarker() {
  std::string alias = "e" + m_session.cuser;
  if (!fs::exists(m_session.runMarker())) createRunMarker();
  if (!m_ws.isOpen(alias)) m_ws.use(m_session.runMarker(), alias);
}

void Application::readUserRecord() {
  std::string values = changeconfig(m_ws, "x", m_session.cuser, "", "", "320");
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
    const std::string question = changedefine(m_ws, "update", "mess1",
                                              "This programe is recommended to Update.\nNow,Try to Update?",
                                              "프로그램을 업그레이드하시길 권장합니다.\n지금 업그레이드 할까요?",
                                              m_session.clanguage);
    bool markerExists = fs::exists(m_session.runMarker());
    std::error_code ec;
    auto modified = fs::last_write_time(m_session.programDir / "zentavo", ec);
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
    m_shell.showSchedule();
    openRunMarker();
  }
  m_shell.runEventLoop();
  if (m_ended) return;
  if (cleanup()) cleanup2();
}

bool Application::cleanup() { return m_shell.closeAllWindows(); }

bool Application::aconfigFree() {
  try {
    store::DbfTable::open(m_session.programDir / "aconfig.dbf", store::OpenMode::Exclusive)->close();
    return true;
  } catch (const store::Error&) {
    return false;
  }
}

void Application::copyDataDirectories(const fs::path& target) {
  for (std::string_view d : kDataDirectories) {
    fs::path from = m_session.programDir / d;
    fs::path to = target / d;
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
      if (entry.is_regular_file())
        fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
  }
}

void Application::cleanup2() {
  if (m_ended) return;
  m_ended = true;
  try {
    m_ws.closeAll();
    std::error_code ec;
    fs::remove(m_session.runMarker(), ec);
    if (!m_browserUsed && aconfigFree()) {
      copyDataDirectories(m_session.programDir / "tbackup");
      fs::create_directories(m_session.programDir / "bitmaps");
      for (const char* t : {"aconfig.dbf", "ldefine.dbf"})
        fs::copy_file(m_session.programDir / t, m_session.programDir / "bitmaps" / t, fs::copy_options::overwrite_existing);
    }
  } catch (const std::exception&) {
    // Errors at the end are ignored: the program must always end.
  }
}

void Application::onshutdown() {
  std::string text = changedefine(m_ws, "shutdown", "mess1", "This programe will be shutdown.", "프로그램을 종료합니다.",
                                  m_session.clanguage);
  if (m_shell.ask(text, "Zentavo")) m_shell.quit();
}

void Application::endWithoutQuestion() {
  m_shell.closeAllWindows();
  cleanup2();
}

void Application::backupCommand() {
  if (!m_shell.ask("작업중인 자료를 BackUp(별도보관) 할까요?", "Zentavo")) return;
  if (!cleanup()) return;
  m_ws.closeAll();
  if (aconfigFree()) copyDataDirectories(m_session.programDir / "backup");
  openConfigurationTables();
  openRunMarker();
}

void Application::homePage() {
  m_browserUsed = true;
  m_shell.openUrl(m_maker.homePage);
}

void Application::upgrade() {
  m_shell.installReducedMenu();
  m_browserUsed = true;
  if (m_shell.openUrl(m_maker.upgradeUrl)) {
    m_session.lcontinue = false;
    m_shell.quit();
  }
}

void Application::exitCommand() {
  m_session.lcontinue = false;
  m_shell.quit();
}

}  // namespace zentavo::core
