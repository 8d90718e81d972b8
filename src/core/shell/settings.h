// The keys of the two settings files below the program directory,
// `project/project.ini` and `diary/diary.ini`, with their value formats and the
// defaults written when a key is missing. Windows read and write their settings
// only through these accessors, so each key's section, buffer size and format
// is stated once here.
//
// - Choice lists ("Weather", "Wind", "Sight", "TypeProcessUtility"): items each
//   followed by ";", read through a 200-character buffer; a read that gives 0
//   characters writes the default list to the key and uses it.
// - Date keys ("owptymd", "obmdymd", "obtdymd", "obdrymd"): the year in 4
//   characters, month and day each right-aligned in 2, one option digit, and for
//   the project windows the 19-character project name; read through a
//   50-character buffer, each slice taken by its numeric value.
// - "opdrymd": five digits, the printout chosen and four check box states.
// - "apjtitem": the path of the selected template classification.
// - "PrivatePrinter": one key per user name, the printer that user chose.
//
// All keys except "PrivatePrinter" are shared by the users of the program
// directory; the last window to close wins.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/shell/ini_file.h"

namespace zentavo::core {

inline constexpr std::size_t kShortBuffer = 50;   // date keys, template path, printer
inline constexpr std::size_t kChoiceBuffer = 200;  // choice lists
inline constexpr int kProjectNameWidth = 19;       // `pname` of `wpjt`

// The pieces of a choice list: every piece before a ";", in order; whatever
// follows the last ";" is ignored ("a;b;c" gives a and b).
std::vector<std::string> splitChoiceList(std::string_view text);

// A date key as the windows store it. Fields hold the numeric value of each
// slice of the text (0 where a slice is not a number), unchecked: the window
// decides what an impossible date means to it.
struct DateKey {
  int year = 0;
  int month = 0;
  int day = 0;
  int option = 0;     // the window's option digit
  std::string pname;  // from the 10th character on, trailing blanks dropped

  // "yyyy.mm.dd" of year, month and day.
  std::string ymd() const;
  bool operator==(const DateKey&) const = default;
};

// "yyyy" + month and day right-aligned in 2 + option digit [+ project name
// padded to 19 code page 949 bytes]. Throws Invalid for a year outside 0..9999,
// a month or day outside 0..99 or an option outside 0..9.
std::string formatDateKey(const DateKey& key, bool withProjectName);
// Reads the slices of a date key's text (see DateKey).
DateKey parseDateKey(std::string_view text, bool withProjectName);
// A DateKey from a "yyyy.mm.dd" date text; Invalid when the text is not one.
DateKey dateKeyFromYmd(std::string_view ymd, int option, std::string pname = {});

// The daily report window's choices: the printout (1 digit) and four check boxes.
struct DailyReportChoice {
  int printout = 1;
  std::array<bool, 4> checks{};
  bool operator==(const DailyReportChoice&) const = default;
};

// A template classification path: the non-blank levels, trimmed, joined by "/".
std::string templatePath(std::string_view type, std::string_view item1, std::string_view item2,
                         std::string_view item3);

class Settings {
 public:
  // programDir is the program directory; the files are project/project.ini and
  // diary/diary.ini below it.
  explicit Settings(const std::filesystem::path& programDir);

  IniFile& projectIni() { return m_project; }
  IniFile& diaryIni() { return m_diary; }

  // Choice lists; each writes its default when the key reads as 0 characters.
  std::vector<std::string> weather();             // diary.ini [Diary] Weather
  std::vector<std::string> wind();                // diary.ini [Diary] Wind
  std::vector<std::string> sight();               // diary.ini [Diary] Sight
  std::vector<std::string> typeProcessUtility();  // project.ini [Project] TypeProcessUtility

  // Date keys of project.ini [Project]; nullopt when the key reads as 0 characters.
  std::optional<DateKey> owptymd() const;  // working project window: option 1 or 2, project
  void setOwptymd(const DateKey& key);
  std::optional<DateKey> obmdymd() const;  // memo search: option 1 to 5, project
  void setObmdymd(const DateKey& key);
  std::optional<DateKey> obtdymd() const;  // daily work search: option 1 to 5, project
  void setObtdymd(const DateKey& key);
  std::optional<DateKey> obdrymd() const;  // diary search: option 1 to 5, no project
  void setObdrymd(const DateKey& key);

  // project.ini [Project] opdrymd; nullopt when the key reads as 0 characters.
  std::optional<DailyReportChoice> opdrymd() const;
  void setOpdrymd(const DailyReportChoice& choice);

  // project.ini [Project] apjtitem; nullopt when the key reads as 0 characters.
  std::optional<std::string> apjtitem() const;
  void setApjtitem(std::string_view path);

  // project.ini [PrivatePrinter] <user>; nullopt when the key reads as 0 characters.
  std::optional<std::string> privatePrinter(std::string_view user) const;
  void setPrivatePrinter(std::string_view user, std::string_view printer);

 private:
  std::vector<std::string> choiceList(IniFile& file, std::string_view section, std::string_view key,
                                      std::string_view defaultList);
  std::optional<std::string> readShort(const IniFile& file, std::string_view section, std::string_view key) const;
  std::optional<DateKey> dateKey(std::string_view key, bool withProjectName) const;
  void setDateKey(std::string_view key, const DateKey& value, bool withProjectName);

  IniFile m_project;
  IniFile m_diary;
};

}  // namespace zentavo::core
