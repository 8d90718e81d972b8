// The questions, refusals, notices, tooltips and labels the documents compose
// for the windows, in one place. A text with parts to fill in carries "%1",
// "%2", ... and is filled with `fill`: only a text written here can be a
// pattern (the constructor runs at compile time), and the parts go in as plain
// text, so a "%1" typed by the user stays "%1".
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zentavo::core::message {

// A message with numbered places "%1" to "%9" to fill in.
class Pattern {
 public:
  consteval Pattern(const char* text) : m_text(text) {
    for (std::size_t i = 0; text[i] != '\0'; ++i)
      if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') {
        const int n = text[i + 1] - '0';
        if (n > m_places) m_places = n;
      }
  }
  const char* text() const { return m_text; }
  int places() const { return m_places; }

 private:
  const char* m_text;
  int m_places = 0;
};

// The pattern with its places replaced by `parts` in one pass: a part is never
// read again, so what it holds cannot become a place. The number of parts must
// match the pattern's places.
inline std::string fill(const Pattern& pattern, std::initializer_list<std::string_view> parts) {
  if (static_cast<int>(parts.size()) != pattern.places())
    throw std::logic_error(std::string("message parts do not match: ") + pattern.text());
  std::string out;
  const std::string_view text = pattern.text();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      out += *(parts.begin() + (text[i + 1] - '1'));
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Texts shared by several documents.
namespace common {
inline constexpr Pattern kDeleteItemQuestion = "(%1) 항목을 삭제할까요?";
inline constexpr const char* kHasActual = "실시 란에 자료가 있습니다.\n\n삭제할 수 없습니다.";
inline constexpr const char* kAll = "전체";  // the widest scope option
}  // namespace common

// The project window and its grids.
namespace projects {
inline constexpr Pattern kDeactivateQuestion = "프로젝트(%1)를 비활성화 시킬까요?";
inline constexpr Pattern kDeleteQuestion = "프로젝트(%1)의 모든 내용을 삭제할까요?";
inline constexpr Pattern kDeleteTip = "프로젝트(%1)의 모든 내용을 삭제합니다.";
inline constexpr Pattern kRegisterTip = "프로젝트(%1) 유형을 기초자료에 등록합니다.";
inline constexpr const char* kOverviewTab = "종합";
inline constexpr Pattern kOverviewTip = "프로젝트(%1)의 전반적 내용을 보여줍니다.";
inline constexpr Pattern kStepTabTip = "공정(%1)의 자원사용 및 작업내용을 기록합니다.";
inline constexpr const char* kByStep = "공정별";
inline constexpr const char* kMajorStepsFull = "대일정은 99개까지 만들 수 있습니다.";
inline constexpr const char* kMinorStepsFull = "소일정은 99개까지 만들 수 있습니다.";
inline constexpr Pattern kPlanCaption = "계획(%1)";
inline constexpr Pattern kRecalculateQuestion = "프로젝트(%1)를 모두 재 계산할까요?";
inline constexpr Pattern kNarrowedNotice = "계획 기간이 소일정에 맞추어 줄었습니다: %1";
inline constexpr Pattern kRebuildQuestion = "프로젝트(%1) 자료를 모두 지우고  다시작성할까요?";
inline constexpr const char* kListAll = "모두";
inline constexpr const char* kListActive = "진행중";
inline constexpr const char* kListAllTip = "모든 프로젝트 표시";
inline constexpr const char* kListActiveTip = "사용중인 프로젝트만 표시";
inline constexpr const char* kMajorStep = "대일정";
inline constexpr const char* kMinorStep = "소일정";
// %1 is the major step's name, with "." and the minor step's when there is one.
inline constexpr Pattern kStepGone =
    "일정 '%1'이(가) 없습니다. 다른 사용자가 이름을 바꾸었거나 지웠습니다. 일정을 다시 고르십시오.";
inline constexpr const char* kStepNameBadCharacter = "일정 이름에 쓸 수 없는 문자가 있습니다.";
inline constexpr const char* kStepNameEmpty = "일정 이름을 입력하세요.";
inline constexpr Pattern kStepNameTaken = "(%1) 같은 이름의 일정이 이미 있습니다.";
inline constexpr Pattern kAddResourceWorkTip = "%1 항목 작업을 아래에 추가합니다.";
inline constexpr const char* kAddFromResourceTip = "위의 Utility 항목을 아래 작업에 추가합니다.";
inline constexpr const char* kPlanBar = "계획";
inline constexpr const char* kActualBar = "실시";
}  // namespace projects

// The project types, their steps and resources, and registering a project as one.
namespace templates {
inline constexpr Pattern kQuantityColumn = "소요량/%1";
inline constexpr Pattern kBaseDateLine = "기준일정 \"%1\"일 로부터";
inline constexpr Pattern kMajorDateLine = "대일정 \"%1\"일 로부터";
// %1 the major step, %2~%3 its days, %4~%5 the days its minor steps cover.
inline constexpr Pattern kWiderThanMinors =
    "대일정 %1의 기간(%2~%3)이 소일정의 기간(%4~%5)보다 넓습니다: 다시계산하면 소일정에 맞추어 줄어듭니다.";
inline constexpr const char* kMajorNumbersFull = "대일정 번호는 99까지입니다. 더 추가할 수 없습니다.";
inline constexpr const char* kMinorNumbersFull = "소일정 번호는 99까지입니다. 더 추가할 수 없습니다.";
inline constexpr const char* kMajorNumberRange = "대일정 번호는 1에서 99까지입니다.";
inline constexpr const char* kMinorNumberRange = "소일정 번호는 1에서 99까지입니다.";
inline constexpr const char* kStepsCaption = "일정및 자원 기초자료 등록";
inline constexpr Pattern kRegisterQuestion = "프로젝트(%1)내용을 %2의 기초자료로 등록시킬까요?";
inline constexpr const char* kHeaderBadCharacter = "프로젝트 헤더 명에 쓸 수 없는 문자가 있습니다.";
inline constexpr const char* kHeaderEmpty = "프로젝트 헤더 명을 입력하세요.";
inline constexpr Pattern kSubItemTip = "큰 분류 \"%1\" 밑에 작은 분류를 생성";
inline constexpr Pattern kDeleteTip = "선택된 항목 \"%1\" 를 삭제합니다.";
inline constexpr Pattern kStepsTip = "선택된 \"%1\" 의 소요 일정,자원내역(기초자료)";
inline constexpr const char* kStepsTipBeforeSelection = "각 유형별 대소공정,필요자원 입력";
inline constexpr const char* kItemName = "항목명";
inline constexpr const char* kTopNameEmpty = "최상위 유형의 이름을 입력하세요.";
inline constexpr const char* kNameBadCharacter = "명칭에 쓸 수 없는 문자가 있습니다.";
inline constexpr const char* kBadBaseDate = "프로젝트의 기준 날짜가 올바르지 않습니다.";
inline constexpr const char* kItemNameBadCharacter = "항목명에 쓸 수 없는 문자가 있습니다.";
inline constexpr const char* kItemNameSlash = "항목명에 \"/\" 는 쓸 수 없습니다.";
}  // namespace templates

// The contact cards, their groups, addresses and telephones.
namespace contacts {
inline constexpr Pattern kRenameQuestion = "명칭%1을%2로 변경합니다.";
inline constexpr const char* kNoName = "(명칭 없음)";
inline constexpr Pattern kMoreCards = " 외 %1장";
// %1 how many cards, %2 the first of their names.
inline constexpr Pattern kUnfiledCardsQuestion =
    "분류를 정해 등록하지 않은 거래처 카드가 %1장 있습니다.\n(%2)\n색인작성을 하면 이 카드들은 지워집니다. 남기려면 "
    "색인작성을 그만두고 개별정보에서 분류를 정해 등록하십시요.\n\n색인작성을 계속할까요?";
inline constexpr const char* kBlankName = "'명칭' 항목을 기록하십시요.";
inline constexpr const char* kDuplicateQuestion = "'주의!!' 동일한 항목이 있습니다.\n    저장할까요?";
inline constexpr Pattern kSerialExhausted =
    "분류 '%1' (%2)의 일련번호가 99999에 이르러 더 등록할 수 없습니다. 다른 분류를 고르십시요.";
inline constexpr const char* kNoGroups = "분류 항목이 없습니다.";
inline constexpr const char* kNoCardToRegister = "등록할 카드가 없습니다.";
inline constexpr Pattern kAddQuickTip = "위의 %1 항목을 간략찾기에 추가합니다.";
inline constexpr Pattern kCopyQuickTip = "간략찾기 %1 항목을 하나 더 만듭니다.";
inline constexpr Pattern kDeleteQuickTip = "간략찾기 %1 항목을 삭제합니다.";
inline constexpr Pattern kDialQuestion = "%1에 전화를 겁니다. ..수화기를 들으세요.";
inline constexpr Pattern kSearchingModem = "모뎀을 찾습니다. (com%1)";
inline constexpr const char* kNoModem = "모뎀을 찾지 못했습니다. com1에서 com8까지 응답하는 포트가 없습니다.";
}  // namespace contacts

}  // namespace zentavo::core::message
