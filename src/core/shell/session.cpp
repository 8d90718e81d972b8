/*
 * Works out who runs the program, where its files lie and how numbers are shown. The user name
 * takes two steps: networkIdentification joins host and login as "host#login", and userNameFrom
 * reduces the part after the first "#" to letters and digits. In the same way executablePath feeds
 * programDirectoryOf. Session calls none of these itself: programDir and cuser have to be filled
 * in before its file paths mean anything, and pdata stays unset until applyCdec runs.
 */
#include "core/shell/session.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "store/error.h"

namespace zentavo::core {

namespace {

constexpr std::array<const char*, 4> kQuantity = {"9,999,999", "9,999,999.9", "9,999,999.99", "9,999,999.999"};
constexpr std::array<const char*, 3> kUnitPrice = {"999,999,999", "999,999,999.9", "999,999,999.99"};
constexpr std::array<const char*, 3> kAmount = {"999,999,999,999", "999,999,999,999.9", "999,999,999,999.99"};

// The digit itself is the index into the table: with "320", position 0 holds "3" and picks the
// fourth quantity picture. A "3" at position 1 has no entry in the three-element price table and
// gives nullopt, as do a missing or non-digit character.
template <std::size_t N>
std::optional<std::string> formatFor(std::string_view cdec, std::size_t position,
                                     const std::array<const char*, N>& table) {
  if (position >= cdec.size()) return std::nullopt;
  char c = cdec[position];
  if (c < '0' || c > '9') return std::nullopt;
  auto digit = static_cast<std::size_t>(c - '0');
  if (digit >= N) return std::nullopt;
  return std::string(table[digit]);
}

// The login session's user name (USER, as the desktop and the login set it),
// else the account's name.
std::string loginName() {
  if (const char* user = std::getenv("USER"); user && *user) return user;
  if (struct passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
  return {};
}

}  // namespace

DisplayFormats displayFormats(std::string_view cdec) {
  DisplayFormats formats;
  formats.quantity = formatFor(cdec, 0, kQuantity);
  formats.unitPrice = formatFor(cdec, 1, kUnitPrice);
  formats.amount = formatFor(cdec, 2, kAmount);
  return formats;
}

std::string userNameFrom(std::string_view networkId) {
  std::size_t hash = networkId.find('#');
  std::string name;
  if (hash != std::string_view::npos) {
    // Dropping everything but letters and digits also drops the surrounding blanks.
    for (char c : networkId.substr(hash + 1)) {
      // "pc# user-1 " gives "user1"; a second "#" is dropped like any other sign.
      bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      if (keep) name += c;
    }
  }
  return name.empty() ? std::string("cuser") : name;
}

std::string networkIdentification() {
  std::array<char, 256> host{};
  // One byte is held back so the zeroed buffer still ends in a null when the name fills it. A
  // failed call leaves an empty host, giving "#login".
  if (gethostname(host.data(), host.size() - 1) != 0) host[0] = '\0';
  return std::string(host.data()) + "#" + loginName();
}

std::filesystem::path executablePath() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) store::throwError(store::ErrorCode::Io, "/proc/self/exe: cannot find the running program: " + ec.message());
  return path;
}

std::filesystem::path programDirectoryOf(const std::filesystem::path& executable) {
  std::filesystem::path dir = executable.parent_path();
  // "/opt/app/progs/main" and "/opt/app/main" both give "/opt/app".
  if (dir.filename() == "progs") return dir.parent_path();
  return dir;
}

Session::Session() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  dyyyy = std::to_string(local.tm_year + 1900);
}

void Session::applyCdec(std::string_view digits) {
  cdec = std::string(digits);
  pdata = displayFormats(cdec);
}

std::filesystem::path Session::runMarker() const { return programDir / ("e" + cuser + ".dbf"); }
std::filesystem::path Session::printJobText() const { return programDir / ("pd" + cuser + ".txt"); }
std::filesystem::path Session::printJobTable() const { return programDir / ("pd" + cuser + ".dbf"); }
std::filesystem::path Session::printWorkTable() const { return programDir / ("tpd" + cuser + ".dbf"); }
std::filesystem::path Session::printSelection() const { return programDir / ("u" + cuser + ".dbf"); }

}  // namespace zentavo::core
