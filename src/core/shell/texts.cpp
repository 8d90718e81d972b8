/*
 * Holds a fixed table of screen texts, each in English and Korean, and finds an entry by its
 * screen and keyword. A lookup walks the table from the top and stops at the first match, so a
 * repeated pair would hide the later one. Entries are views of string literals, so the pointers
 * and spans handed out stay valid for the whole run.
 */
#include "core/shell/texts.h"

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

}  // namespace

std::span<const BuiltinText> builtinTexts() { return kTexts; }

const BuiltinText* builtinText(std::string_view screen, std::string_view keyword) {
  for (const BuiltinText& t : builtinTexts())
    if (t.screen == screen && t.keyword == keyword) return &t;
  return nullptr;
}

// The result is a view into the caller's text and must not outlive it. Only blanks are cut, not
// tabs.
std::string_view rightTrimmed(std::string_view text) {
  std::size_t e = text.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string_view() : text.substr(0, e + 1);
}

}  // namespace zentavo::core
