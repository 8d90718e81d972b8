/*
 * Turns the settings kept in two ini files into typed values and back. Reads go through choiceList
 * or readShort, which both pass an empty default so that a count of 0 stands for nothing stored;
 * choiceList then writes and returns its default list, while readShort yields nullopt. Date keys
 * and the daily report choice are fixed-position texts: the writers refuse numbers that would not
 * fit their slot, because the readers find each value by its offset alone. Reading stored text is
 * lenient in turn, and a missing or non-numeric slice becomes 0.
 */
#include "core/shell/settings.h"

#include "store/codepage.h"
#include "store/error.h"

namespace zentavo::core {

using store::ErrorCode;
using store::throwError;

namespace {

constexpr std::string_view kDiarySection = "Diary";
constexpr std::string_view kProjectSection = "Project";
constexpr std::string_view kPrinterSection = "PrivatePrinter";

constexpr std::string_view kWeatherDefault = "맑음;흐림;개임;비;눈;";
constexpr std::string_view kWindDefault = "동;서;남;북;남동;남서;북동;북서;";
constexpr std::string_view kSightDefault = "안개;운무;황사;";
constexpr std::string_view kTypeProcessUtilityDefault = "All;Type;Process;Utility;";

// The numeric value of a slice as the windows take it: leading blanks skipped,
// an optional sign, then the digits up to the first other character; 0 when
// there are none.
int sliceValue(std::string_view text, std::size_t from, std::size_t length) {
  // A text that ends before the slice counts as 0; without this test substr would throw for a
  // start past the end.
  if (from >= text.size()) return 0;
  std::string_view s = text.substr(from, length);
  std::size_t i = s.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  bool negative = false;
  if (s[i] == '-' || s[i] == '+') {
    negative = s[i] == '-';
    ++i;
  }
  int value = 0;
  // The callers ask for at most four characters, so the value stays below 10000 and cannot
  // overflow an int.
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) value = value * 10 + (s[i] - '0');
  return negative ? -value : value;
}

// 7 in width 2 gives " 7". A longer number is not cut, so formatDateKey checks its ranges before
// relying on the width.
std::string rightAligned(int value, std::size_t width) {
  std::string s = std::to_string(value);
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

std::string_view trimmed(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

std::vector<std::string> splitChoiceList(std::string_view text) {
  std::vector<std::string> items;
  std::size_t pos = 0;
  // Empty pieces between two semicolons are kept: "a;;b;" gives a, an empty item and b.
  for (std::size_t semi = text.find(';'); semi != std::string_view::npos; semi = text.find(';', pos)) {
    items.emplace_back(text.substr(pos, semi - pos));
    pos = semi + 1;
  }
  return items;
}

std::string DateKey::ymd() const {
  auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  std::string y = std::to_string(year);
  if (y.size() < 4) y.insert(0, 4 - y.size(), '0');
  return y + "." + two(month) + "." + two(day);
}

std::string formatDateKey(const DateKey& key, bool withProjectName) {
  // One character too many would shift the slices behind it, and parseDateKey would misread them.
  // The year limit also keeps 4 - y.size() below from wrapping around.
  if (key.year < 0 || key.year > 9999 || key.month < 0 || key.month > 99 || key.day < 0 || key.day > 99 ||
      key.option < 0 || key.option > 9)
    throwError(ErrorCode::Invalid, "date setting out of range: " + key.ymd() + " option " + std::to_string(key.option));
  std::string y = std::to_string(key.year);
  y.insert(0, 4 - y.size(), '0');
  // 7 March 2024 with option 1 becomes "2024 3 71".
  std::string out = y + rightAligned(key.month, 2) + rightAligned(key.day, 2) + std::to_string(key.option);
  if (withProjectName) {
    // The name as the 19-byte field holds it: cut at a character boundary, padded.
    std::string bytes = store::Codec::cp949().encode(key.pname, "project name");
    std::size_t keep = store::Codec::cp949().safeCut(bytes, kProjectNameWidth);
    out += store::Codec::cp949().decode(bytes.substr(0, keep));
    // The padding is counted in code page 949 bytes, not in characters of the decoded text: a name
    // of five Hangul syllables takes 10 bytes and gets 9 blanks.
    out += std::string(static_cast<std::size_t>(kProjectNameWidth) - keep, ' ');
  }
  return out;
}

DateKey parseDateKey(std::string_view text, bool withProjectName) {
  DateKey key;
  key.year = sliceValue(text, 0, 4);
  key.month = sliceValue(text, 4, 2);
  key.day = sliceValue(text, 6, 2);
  key.option = sliceValue(text, 8, 1);
  // The first nine characters are year, month, day and option, so a text of nine or fewer has no
  // name and pname stays empty.
  if (withProjectName && text.size() > 9) {
    std::string_view name = text.substr(9);
    std::size_t e = name.find_last_not_of(' ');
    key.pname = std::string(e == std::string_view::npos ? std::string_view() : name.substr(0, e + 1));
  }
  return key;
}

DateKey dateKeyFromYmd(std::string_view ymd, int option, std::string pname) {
  bool ok = ymd.size() == 10 && ymd[4] == '.' && ymd[7] == '.';
  // ok is tested before each index, so a text of the wrong length is not read past its end. Only
  // the shape counts: "2024.99.99" passes.
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) ok = ok && ymd[i] >= '0' && ymd[i] <= '9';
  if (!ok) throwError(ErrorCode::Invalid, "not a date: \"" + std::string(ymd) + "\"");
  DateKey key;
  key.year = sliceValue(ymd, 0, 4);
  key.month = sliceValue(ymd, 5, 2);
  key.day = sliceValue(ymd, 8, 2);
  key.option = option;
  key.pname = std::move(pname);
  return key;
}

std::string templatePath(std::string_view type, std::string_view item1, std::string_view item2,
                         std::string_view item3) {
  std::string path;
  for (std::string_view level : {type, item1, item2, item3}) {
    std::string_view t = trimmed(level);
    // A blank level is left out rather than ending the path, so "A", "", "B" gives "A/B".
    if (t.empty()) continue;
    if (!path.empty()) path += '/';
    path += t;
  }
  return path;
}

Settings::Settings(const std::filesystem::path& programDir)
    : m_project(programDir / "project" / "project.ini"), m_diary(programDir / "diary" / "diary.ini") {}

std::vector<std::string> Settings::choiceList(IniFile& file, std::string_view section, std::string_view key,
                                              std::string_view defaultList) {
  ProfileText read = file.readString(section, key, "", kChoiceBuffer);
  // The count, not the split result, decides on the default: a stored "abc" without a semicolon
  // gives an empty list and stays in the file as it is.
  if (read.count == 0) {
    file.writeString(section, key, defaultList);
    return splitChoiceList(defaultList);
  }
  return splitChoiceList(read.text);
}

std::vector<std::string> Settings::weather() { return choiceList(m_diary, kDiarySection, "Weather", kWeatherDefault); }
std::vector<std::string> Settings::wind() { return choiceList(m_diary, kDiarySection, "Wind", kWindDefault); }
std::vector<std::string> Settings::sight() { return choiceList(m_diary, kDiarySection, "Sight", kSightDefault); }
std::vector<std::string> Settings::typeProcessUtility() {
  return choiceList(m_project, kProjectSection, "TypeProcessUtility", kTypeProcessUtilityDefault);
}

std::optional<std::string> Settings::readShort(const IniFile& file, std::string_view section,
                                               std::string_view key) const {
  ProfileText read = file.readString(section, key, "", kShortBuffer);
  if (read.count == 0) return std::nullopt;
  return read.text;
}

std::optional<DateKey> Settings::dateKey(std::string_view key, bool withProjectName) const {
  auto text = readShort(m_project, kProjectSection, key);
  if (!text) return std::nullopt;
  return parseDateKey(*text, withProjectName);
}

void Settings::setDateKey(std::string_view key, const DateKey& value, bool withProjectName) {
  m_project.writeString(kProjectSection, key, formatDateKey(value, withProjectName));
}

// The flag must be the same in the getter and the setter of a key; with false the name is neither
// written nor read back.
std::optional<DateKey> Settings::owptymd() const { return dateKey("owptymd", true); }
void Settings::setOwptymd(const DateKey& key) { setDateKey("owptymd", key, true); }
std::optional<DateKey> Settings::obmdymd() const { return dateKey("obmdymd", true); }
void Settings::setObmdymd(const DateKey& key) { setDateKey("obmdymd", key, true); }
std::optional<DateKey> Settings::obtdymd() const { return dateKey("obtdymd", true); }
void Settings::setObtdymd(const DateKey& key) { setDateKey("obtdymd", key, true); }
std::optional<DateKey> Settings::obdrymd() const { return dateKey("obdrymd", false); }
void Settings::setObdrymd(const DateKey& key) { setDateKey("obdrymd", key, false); }

std::optional<DailyReportChoice> Settings::opdrymd() const {
  auto text = readShort(m_project, kProjectSection, "opdrymd");
  if (!text) return std::nullopt;
  DailyReportChoice choice;
  choice.printout = sliceValue(*text, 0, 1);
  // "21010" gives printout 2 and the first and third boxes on. Slices beyond a short text read as
  // 0 and so leave their box off.
  for (std::size_t i = 0; i < choice.checks.size(); ++i) choice.checks[i] = sliceValue(*text, i + 1, 1) != 0;
  return choice;
}

void Settings::setOpdrymd(const DailyReportChoice& choice) {
  // Two digits here would push the four box states one place to the right.
  if (choice.printout < 0 || choice.printout > 9)
    throwError(ErrorCode::Invalid, "daily report printout out of range: " + std::to_string(choice.printout));
  std::string text = std::to_string(choice.printout);
  for (bool on : choice.checks) text += on ? '1' : '0';
  m_project.writeString(kProjectSection, "opdrymd", text);
}

std::optional<std::string> Settings::apjtitem() const { return readShort(m_project, kProjectSection, "apjtitem"); }
void Settings::setApjtitem(std::string_view path) { m_project.writeString(kProjectSection, "apjtitem", path); }

std::optional<std::string> Settings::privatePrinter(std::string_view user) const {
  return readShort(m_project, kPrinterSection, user);
}
void Settings::setPrivatePrinter(std::string_view user, std::string_view printer) {
  m_project.writeString(kPrinterSection, user, printer);
}

}  // namespace zentavo::core
