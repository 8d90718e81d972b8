// The public variables every window shares (`cuser`, `cdec`, `clanguage`,
// `dyyyy`, `dctcode4`, `dctname1`, `tpara`, `lymd`, `tymd`, `pdata`,
// `lcontinue`) and the program directory, with the rules that derive them at
// start-up: the user name from the machine and login names, the program
// directory from the running executable, and the display formats from the
// digits of `cdec`. The window objects themselves live in the ui layer.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zentavo::core {

// A hand-over slot: false until a window puts a text or a number there.
using Slot = std::variant<bool, double, std::string>;

// `pdata(3,1)`, `pdata(3,2)` and `pdata(3,3)`: the pictures of quantities, unit
// prices and amounts; unset when the digit of `cdec` is outside the listed ones.
struct DisplayFormats {
  std::optional<std::string> quantity;
  std::optional<std::string> unitPrice;
  std::optional<std::string> amount;
  bool operator==(const DisplayFormats&) const = default;
};

// The formats chosen by characters 1 to 3 of `cdec`: quantities 0 to 3
// decimals, unit prices and amounts 0 to 2 ("320" gives "9,999,999.999",
// "999,999,999.99" and "999,999,999,999").
DisplayFormats displayFormats(std::string_view cdec);

// `cuser` from the network identification "machine#user": the text after the
// first "#" without surrounding blanks, reduced to its ASCII letters and digits
// in order; "cuser" when nothing is left (or there is no "#").
std::string userNameFrom(std::string_view networkId);

// The host name, "#" and the login name of this process.
std::string networkIdentification();

// The running executable, from /proc/self/exe; throws Io when it cannot be read.
std::filesystem::path executablePath();
// The program directory for an executable: the folder that holds it, or the
// parent of that folder when it is the `progs` folder of loose program modules.
std::filesystem::path programDirectoryOf(const std::filesystem::path& executable);

struct Session {
  Session();  // the initial values; `dyyyy` is the current year

  std::filesystem::path programDir;
  std::string cuser = "cuser";
  std::string cdec = "320";
  std::string clanguage = "english";  // "english" or "local"
  std::string dyyyy;
  std::string dctcode4 = std::string(7, ' ');
  std::string dctname1 = std::string(20, ' ');
  std::array<Slot, 5> tpara{};
  std::array<Slot, 8> lymd{};
  std::array<Slot, 8> tymd{};
  DisplayFormats pdata;
  bool lcontinue = true;

  // Sets `cdec` and computes `pdata` from it (done once, after the user's
  // configuration record has been read).
  void applyCdec(std::string_view digits);

  bool english() const { return clanguage == "english"; }

  // Per-user files of the program directory.
  std::filesystem::path runMarker() const;      // e<user>.dbf
  std::filesystem::path printJobText() const;   // pd<user>.txt
  std::filesystem::path printJobTable() const;  // pd<user>.dbf
  std::filesystem::path printWorkTable() const; // tpd<user>.dbf
  std::filesystem::path printSelection() const; // u<user>.dbf
};

}  // namespace zentavo::core
