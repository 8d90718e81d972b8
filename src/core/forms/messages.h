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
// %1 how many cards, %2 the first five of their names.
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

// The refusals of a box's typed text. %1 is always the box's quoted caption.
namespace input {
inline constexpr Pattern kNumberRange = "%1부터 %2까지의 수";
inline constexpr Pattern kDecimals = "(소수 %1자리)";
inline constexpr const char* kInteger = "(정수)";
inline constexpr const char* kDecimalPoint = ", 소수점 하나";
// %2 kDecimalPoint or nothing, %3 the range, %4 the decimals.
inline constexpr Pattern kNumberCharacters = "%1에는 숫자와 앞자리 부호%2만 들어갑니다: %3%4.";
// %2 the range, %3 the decimals, %4 the typed text.
inline constexpr Pattern kNumberOutOfRange = "%1에는 %2%3가 들어갑니다. %4은(는) 들어가지 않습니다.";
inline constexpr Pattern kNoSuchDate =
    "%1에는 있는 날짜(년.월.일, 예: 2026.02.28)만 들어갑니다. %2은(는) 없는 날입니다.";
// %2 the character, %3 its code point.
inline constexpr Pattern kUnstorableCharacter =
    "%1에 넣을 수 없는 문자가 있습니다: \"%2\" (%3). 한글, 영문, 숫자와 완성형(KS X 1001) 기호가 들어갑니다.";
// %2 the width in bytes, %3 half of it, %4 the bytes typed.
inline constexpr Pattern kTooLong =
    "%1에는 %2바이트(한글 %3자, 영문·숫자 %2자)까지 들어갑니다. 입력한 글은 %4바이트입니다.";
}  // namespace input

// The table browser and the set-up of the data folder.
namespace data {
inline constexpr Pattern kDateField = "%1에는 날짜를 YYYYMMDD로 넣으십시오 (예: 20260502).";
inline constexpr Pattern kDateTimeField = "%1에는 날짜와 시각을 YYYY-MM-DDTHH:MM:SS로 넣으십시오.";
inline constexpr Pattern kGeneralField = "%1은(는) 개체 필드라 여기서 고칠 수 없습니다.";
inline constexpr const char* kSeekNeedsOrder = "순서를 고르면 그 열쇠로 찾습니다.";
inline constexpr const char* kContainsNeedsCharacter = "'@'는 문자 필드에서만 찾습니다.";
inline constexpr const char* kContainsNeedsText = "찾을 글을 넣으십시오.";
inline constexpr const char* kPackOpenedOnly = "Open으로 연 표만 Pack합니다.";
inline constexpr Pattern kPacked = "%1줄을 지웠습니다.";
inline constexpr Pattern kInUse = "다른 사용자가 쓰고 있어 열 수 없습니다: %1";
inline constexpr Pattern kNotATable = "표(dbf) 파일이 아니라 열 수 없습니다: %1";
inline constexpr Pattern kCannotOpen = "표를 열 수 없습니다: %1";
inline constexpr const char* kImportNeedsOrder =
    "순서(열쇠)를 고르지 않아 가져오지 않았습니다. 순서를 먼저 고르십시오.";
inline constexpr Pattern kNotATableToImport = "표(dbf) 파일이 아니라 가져올 수 없습니다: %1";
inline constexpr Pattern kFieldCountDiffers = "필드 수가 달라(%1개, 이 표는 %2개) 가져오지 않았습니다.";
inline constexpr Pattern kImportKeyMissing = "가져올 표에 순서 '%1'의 열쇠 필드가 없어 가져오지 않았습니다.";
inline constexpr Pattern kImported = "%1줄을 가져왔습니다.";
// The refusal of a set-up that finds its files in use, line by line.
inline constexpr Pattern kFilesInUse = "Zentavo already run !\n\n다른 곳에서 쓰고 있는 파일: %1\n";
inline constexpr const char* kUsersUnknown = "실행 중인 사용자: 실행 표시 파일로는 알 수 없습니다.\n";
inline constexpr Pattern kUsers = "실행 중인 사용자: %1\n";
inline constexpr const char* kNothingChanged = "\n아무것도 바꾸지 않았습니다.";
inline constexpr const char* kLaterFilesUnchanged = "\n이 파일과 그 뒤의 파일은 바꾸지 않았습니다.";
inline constexpr const char* kRunAgainLater = " 다른 사용자가 모두 프로그램을 끝낸 뒤 다시 실행하십시오.";
inline constexpr const char* kPostalListTitle = "우편번호정리";
inline constexpr const char* kIndexTitle = "색인작성";
}  // namespace data

// The program's start, end and settings files. A %N that follows "(" on its
// own line is the system's own account of the fault.
namespace shell {
inline constexpr Pattern kStartingWithDefaults = "%1\n지금은 기본 설정으로 시작합니다.";
inline constexpr Pattern kRunMarkerRemade =
    "실행 표시 파일 %1 이(가) 손상되어 새로 만들었습니다.\n(%2)\n지난번 실행이 제대로 끝나지 않은 것으로 봅니다.";
inline constexpr Pattern kRunMarkerNotRemade =
    "실행 표시 파일 %1 을(를) 새로 만들 수 없습니다.\n(%2)\n이 파일을 지우고 다시 시작하십시오.";
inline constexpr Pattern kRunMarkerUnopened =
    "실행 표시 파일 %1 을(를) 열 수 없습니다.\n(%2)\n파일의 권한을 확인하거나 이 파일을 지우고 다시 시작하십시오.";
inline constexpr const char* kNoCalendarButDelivered =
    "달력 자료 파일 diary/calendar.dbf 이(가) 없어 스케줄 창을 열 수 없습니다.\n"
    "자료정리 > 색인작성을 실행하면 프로그램 폴더의 calendara.dbf 로 새로 만들어집니다.";
inline constexpr const char* kNoCalendar =
    "달력 자료 파일 diary/calendar.dbf 이(가) 없어 스케줄 창을 열 수 없습니다.\n"
    "배달된 달력 자료 calendara.dbf 를 프로그램 폴더에 넣고 자료정리 > 색인작성을 실행하십시오.";
// %1 the fault, %2 the earlier backup's folder.
inline constexpr Pattern kBackupFailed =
    "BackUp 을 하지 못했습니다.\n(%1)\n이전 BackUp 자료 %2 은(는) 그대로 남아 있습니다. 디스크의 빈 공간을 확인한 뒤 "
    "다시 BackUp 하십시오.";
inline constexpr Pattern kConfigCopyFailed =
    "설정 표 %1 의 사본을 bitmaps 폴더에 만들지 못했습니다.\n(%2)\n이전 사본은 그대로 남아 있습니다.";
inline constexpr const char* kBackupQuestion = "작업중인 자료를 BackUp(별도보관) 할까요?";
inline constexpr Pattern kAddressUnopened =
    "주소 %1 을(를) 열 수 없습니다.\n웹 브라우저가 설치되어 있고 기본 브라우저로 정해져 있는지 확인하십시오. 주소는 "
    "프로그램 폴더의 zentavo.ini, [Maker] 부분에서 바꿀 수 있습니다.";
inline constexpr Pattern kWindowPositionTooWide =
    "창 위치 %1 은(는) 4자리(-999부터 9999까지)에 들어가지 않아 저장하지 않았습니다. 창을 화면 안으로 옮긴 뒤 "
    "닫으십시오.";
inline constexpr Pattern kSettingsFileIsFolder =
    "설정 파일 %1 이(가) 파일이 아니라 폴더입니다. 그 폴더를 지우거나 다른 이름으로 바꾼 뒤 다시 시작하십시오.";
inline constexpr Pattern kSettingsFileUnreadable =
    "설정 파일 %1 을(를) 읽을 수 없습니다. 파일의 권한을 확인하거나 파일을 지운 뒤 다시 시작하십시오.";
// %1 the folder, %2 the system's reason.
inline constexpr Pattern kProgramFolderUnwritable =
    "프로그램 폴더 %1 에 쓸 수 없습니다 (%2).\n이 폴더에 쓰기 권한을 주거나, 쓸 수 있는 폴더에 프로그램을 두고 다시 "
    "시작하십시오.";
}  // namespace shell

// The labels of the printed pages and the print job's reports.
namespace printing {
// The card print choices, in the order of CardLayout.
inline constexpr const char* kCardLayouts[] = {"세금계산서", "DM봉투1", "DM봉투2", "DM봉투3", "DM봉투4", "사용자주소"};
inline constexpr const char* kNote = "비고";
// The column labels of the project printout's heading.
inline constexpr const char* kSteps = "대/소 일정";
inline constexpr const char* kResource = "자원(Utility)";
inline constexpr const char* kPeriod = "기간";
inline constexpr const char* kQuantityTimesPrice = "사용량*단가";
inline constexpr const char* kAmount = "금액";
// The column labels of the daily report's and the work list's headings.
inline constexpr const char* kProjectName = "프로젝트명";
inline constexpr const char* kMajorMinor = "대/소";
inline constexpr const char* kStep = "일정";
inline constexpr const char* kResourceAndWork = "자원(Utility),작업내용";
inline constexpr const char* kQuantity = "사용량";
inline constexpr const char* kUnitPrice = "단가";
inline constexpr const char* kDate = "날짜";
inline constexpr const char* kProjectMajorMinor = "프로젝트/대/소";
// The labels of the daily report's sky and sea lines; the values follow in brackets.
inline constexpr const char* kSunriseSunset = "일출/몰";
inline constexpr const char* kWind = "풍향/속/습도";
inline constexpr const char* kSight = "부유물질/시계";
inline constexpr const char* kMoonriseMoonset = "월출/몰";
inline constexpr const char* kTide = "물때/파고/조석시_고";
// The first lines of the daily report and the work list.
inline constexpr const char* kDailyReport = "일일보고서";
inline constexpr const char* kLunarDate = "음:";
inline constexpr const char* kLeapMonth = "(윤)";
inline constexpr const char* kTemperature = "기온:";
inline constexpr const char* kWorkList = "작업리스트";
inline constexpr const char* kCompanionLeft =
    "인쇄 프로그램(zentavop)이 인쇄 자료를 가져가지 않고 끝났습니다. 남은 인쇄 자료를 지웠습니다.";
inline constexpr const char* kCompanionNotStarted =
    "인쇄 프로그램(zentavop)을 시작하지 못했습니다. 인쇄 자료를 지웠습니다.";
}  // namespace printing

}  // namespace zentavo::core::message
