#include "core/shell/texts.h"

#include <algorithm>

#include "store/codepage.h"

namespace zentavo::core {

namespace {

constexpr BuiltinText kTexts[] = {
    {"shutdown", "mess1", "This programe will be shutdown.", "프로그램을 종료합니다."},
    {"update", "mess1", "This programe is recommended to Update.\nNow,Try to Update?",
     "프로그램을 업그레이드하시길 권장합니다.\n지금 업그레이드 할까요?"},
    {"common", "weekday1", "Sun", "일"},
    {"common", "weekday2", "Mon", "월"},
    {"common", "weekday3", "Tue", "화"},
    {"common", "weekday4", "Wed", "수"},
    {"common", "weekday5", "Thu", "목"},
    {"common", "weekday6", "Fri", "금"},
    {"common", "weekday7", "Sat", "토"},
    {"config", "dialmodem", "DialModem", "다이알모뎀"},
    {"reindex", "form-caption", "Reindex", "색인작성"},
    {"reindex", "label1-caption", "Reindex", "색인작성"},
    {"reindex", "label2-caption", "It will be made index-files for all database-files again",
     "각종 데이타 파일의 색인을 재 작성합니다."},
    {"reindex", "label3-caption0", "Reindexing ", "색인 재작성"},
    {"reindex", "command1-caption", "Continue", "진행"},
    {"reindex", "command2-caption", "Exit", "취소"},
    {"grouping", "form-caption", "Gruping Selection", "분류항목선택"},
    {"grouping", "col1-caption", "Item", "항목"},
    {"grouping", "col2-caption", "code", "기호"},
};

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The index key of a row or a seek: screen in 20 bytes, then the keyword.
std::string seekKey(std::string_view screen, std::string_view keyword) {
  return fieldText(screen, kScreenWidth) + std::string(keyword);
}

}  // namespace

std::span<const BuiltinText> builtinTexts() { return kTexts; }

const BuiltinText* builtinText(std::string_view screen, std::string_view keyword) {
  for (const BuiltinText& t : builtinTexts())
    if (t.screen == screen && t.keyword == keyword) return &t;
  return nullptr;
}

std::string_view rightTrimmed(std::string_view text) {
  std::size_t e = text.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string_view() : text.substr(0, e + 1);
}

std::string fieldText(std::string_view utf8, int width) {
  const store::Codec& cp = store::Codec::cp949();
  std::string bytes = cp.encode(utf8, "text");
  std::size_t keep = cp.safeCut(bytes, static_cast<std::size_t>(width));
  std::string out = cp.decode(bytes.substr(0, keep));
  out.append(static_cast<std::size_t>(width) - keep, ' ');
  return out;
}

std::optional<DefineRow> MemoryDefineTable::find(std::string_view screen, std::string_view keyword) {
  std::string key = seekKey(screen, keyword);
  const DefineRow* best = nullptr;
  std::string bestKey;
  for (const DefineRow& row : m_rows) {
    std::string rowKey = row.screen + row.keyword;
    if (rowKey.compare(0, key.size(), key) != 0) continue;
    if (!best || rowKey < bestKey) {
      best = &row;
      bestKey = std::move(rowKey);
    }
  }
  if (!best) return std::nullopt;
  return *best;
}

DefineRow MemoryDefineTable::append(const DefineRow& row) {
  DefineRow stored{fieldText(row.screen, kScreenWidth), fieldText(row.keyword, kScreenWidth),
                   fieldText(row.english, kDefineWidth), fieldText(row.local, kDefineWidth)};
  m_rows.push_back(stored);
  return stored;
}

std::string changedefine(DefineTable* table, std::string_view screen, std::string_view keyword,
                         std::string_view english, std::string_view korean, std::string_view language) {
  if (!table) return std::string(rightTrimmed(english));
  std::optional<DefineRow> row = table->find(screen, keyword);
  if (!row) {
    row = table->append(DefineRow{std::string(screen), std::string(keyword), std::string(english),
                                  std::string(korean)});
  }
  if (language != "english" && !blank(row->local)) return std::string(rightTrimmed(row->local));
  if (!blank(row->english)) return std::string(rightTrimmed(row->english));
  return std::string(rightTrimmed(english));
}

std::string changedefine(DefineTable* table, const BuiltinText& text, std::string_view language) {
  return changedefine(table, text.screen, text.keyword, text.english, text.korean, language);
}

std::string clanguageFor(const std::optional<std::string>& itemid) {
  if (!itemid) return "english";
  return itemid->rfind("english", 0) == 0 ? "english" : "local";
}

}  // namespace zentavo::core
