// The captions, tooltips and headers of the windows, in one place. The texts
// are the system's own; a window names them from here so that the same
// control carries the same text wherever it appears.
#pragma once

namespace zentavo::ui::caption {

// Commands of the lists and windows.
inline constexpr const char* kAdd = "추가";
inline constexpr const char* kDelete = "삭제";
inline constexpr const char* kRegister = "등록";
inline constexpr const char* kPastData = "전날 자료";
inline constexpr const char* kProject = "프로젝트";
inline constexpr const char* kChooseContact = "...";
inline constexpr const char* kTelephone = "전화";
inline constexpr const char* kAll = "전체";
inline constexpr const char* kDone = "All";

// The schedule window.
inline constexpr const char* kSchedule = "스케줄(Schedule)";
inline constexpr const char* kDayGroup = "날짜";
inline constexpr const char* kSkyGroup = "해·달·물때";
inline constexpr const char* kWeatherGroup = "날씨";
inline constexpr const char* kContactGroup = "거래처";
inline constexpr const char* kAnniversaries = "기념일";
inline constexpr const char* kAgreements = "약정일";
inline constexpr const char* kMemos = "메모";
inline constexpr const char* kLunar = "음력";
inline constexpr const char* kLunarTip = "음력-(년)";
inline constexpr const char* kLeap = "윤달";
inline constexpr const char* kMonthCalendar = "달력";
inline constexpr const char* kWeekday = "요일";
inline constexpr const char* kDate = "년월일";
inline constexpr const char* kAnniversaryName = "기념일 명";
inline constexpr const char* kAgreementName = "약정일 명";
inline constexpr const char* kPartyName = "대상자 명";
inline constexpr const char* kNote = "비고";
inline constexpr const char* kProjectName = "프로젝트 명";
inline constexpr const char* kMajorStep = "대일정";
inline constexpr const char* kMinorStep = "소일정";
inline constexpr const char* kContent = "내용";
inline constexpr const char* kPersonalTip = "이태릭:정기,노랑:음력(갈색:윤달)표시";
inline constexpr const char* kAgreementTip = "이태릭:정기,노랑바탕:음력(갈색:윤달)표시";
inline constexpr const char* kSingle = "개별";
inline constexpr const char* kRepeating = "정기";
inline constexpr const char* kOnce = "수시";
inline constexpr const char* kSolar = "양력";
inline constexpr const char* kLunarOption = "음력";

// The schedule window's boxes: the captions (tooltips, accessible names and the
// names refusals give) and the short labels before them.
inline constexpr const char* kAddress = "주소";
inline constexpr const char* kAreaCode = "지역번호";
inline constexpr const char* kContactCode = "거래처 코드";
inline constexpr const char* kContactMemo = "메모";
inline constexpr const char* kContactName = "명칭";
inline constexpr const char* kDiaryNote = "일기";
inline constexpr const char* kHumidity = "습도";
inline constexpr const char* kMoonLabel = "달";
inline constexpr const char* kMoonrise = "달뜨는-시";
inline constexpr const char* kMoonset = "달지는-시";
inline constexpr const char* kRain = "강수량";
inline constexpr const char* kRainLabel = "강수";
inline constexpr const char* kSight = "시계";
inline constexpr const char* kSmog = "부유물질";
inline constexpr const char* kSmogLabel = "부유";
inline constexpr const char* kSunLabel = "해";
inline constexpr const char* kSunrise = "해뜨는-시";
inline constexpr const char* kSunset = "해지는-시";
inline constexpr const char* kTelephoneNumber = "전화번호";
inline constexpr const char* kTempHigh = "최고기온";
inline constexpr const char* kTempHighLabel = "최고";
inline constexpr const char* kTempLow = "최저기온";
inline constexpr const char* kTempLowLabel = "최저";
inline constexpr const char* kTide = "물때";
inline constexpr const char* kTideHeight = "조고";
inline constexpr const char* kTideLabel = "조석";
inline constexpr const char* kTideTime = "조석-시";
inline constexpr const char* kWave = "파고";
inline constexpr const char* kWeather = "날씨";
inline constexpr const char* kWindDirection = "풍향";
inline constexpr const char* kWindSpeed = "풍속";

// Status lines and messages of the schedule window.
inline constexpr const char* kNoContactToAdd =
    "약정일을 추가할 거래처가 없습니다. 거래처를 먼저 고르십시오(약정일 목록은 '개별'로 바뀌었습니다).";
inline constexpr const char* kNothingToRegister = "등록할 줄이 없습니다. 목록에서 줄을 먼저 고르십시오.";
inline constexpr const char* kRegistered = "기념일로 등록했습니다: ";
inline constexpr const char* kAlreadyRegistered = "이미 기념일에 있습니다: ";

// The kit's own texts.
namespace kit {
inline constexpr const char* kCondition = "조건";
inline constexpr const char* kUnknownError = "알 수 없는 오류가 생겼습니다.";
inline constexpr const char* kUnreadableRow = "읽을 수 없는 행";
}  // namespace kit

// The customer card.
namespace card {
inline constexpr const char* kWindow = "개별정보";
inline constexpr const char* kCardGroup = "개별정보";
inline constexpr const char* kListGroup = "거래처 목록";
inline constexpr const char* kSearchGroup = "찾기";
inline constexpr const char* kPrintGroup = "인쇄";
inline constexpr const char* kName = "명칭";
inline constexpr const char* kShortName = "약칭";
inline constexpr const char* kAreaCode = "지역번호";
inline constexpr const char* kPostalLabel = "우편";
inline constexpr const char* kTelephoneNumber = "전화번호";
inline constexpr const char* kPostalCode = "우편번호";
inline constexpr const char* kGroup = "분류";
inline constexpr const char* kHead = "대표";
inline constexpr const char* kRegistrationNumber = "사업/주민번호";
inline constexpr const char* kBusiness = "업태";
inline constexpr const char* kTrade = "업종";
inline constexpr const char* kAddress = "주소";
inline constexpr const char* kRemarks = "비고";
inline constexpr const char* kCodeColumn = "Code";
inline constexpr const char* kNameColumn = "거래처명";
inline constexpr const char* kAreaColumn = "DDD";
inline constexpr const char* kTelephoneColumn = "Tel";
inline constexpr const char* kTelephoneButton = "☎";
inline constexpr const char* kNewCard = "신규등록";
inline constexpr const char* kRegisterCard = "등록";
inline constexpr const char* kListPrint = "List인쇄";
inline constexpr const char* kGiveBack = "<<";
inline constexpr const char* kGiveBackTip = "고른 거래처를 넘기기";
inline constexpr const char* kSearchOptions[] = {"명칭", "전화", "분류@", "주소@", "메모@"};
inline constexpr const char* kFind = "...";
inline constexpr const char* kFindTip = "찾기";
inline constexpr const char* kAnd = "And";
inline constexpr const char* kOr = "Or";
inline constexpr const char* kClear = "Cl";
inline constexpr const char* kCondition = "조건";
inline constexpr const char* kPrintChoice = "인쇄 양식";
inline constexpr const char* kPrintChoices[] = {"세금계산서", "DM봉투1", "DM봉투2", "DM봉투3", "DM봉투4", "사용자주소"};
inline constexpr const char* kFreeText1 = "자유 문구 1";
inline constexpr const char* kFreeText2 = "자유 문구 2";
inline constexpr const char* kPrint = "인쇄";
inline constexpr const char* kLabelStart = "라벨 시작 위치 ";
inline constexpr const char* kNoCompanion = "인쇄 프로그램(zentavop)을 시작하지 못했습니다. 인쇄 자료는 ";
inline constexpr const char* kNoCompanionEnd = "에 있습니다.";
}  // namespace card

// The group picker (texts its configuration may replace).
namespace picker {
inline constexpr const char* kWindow = "분류항목선택";
inline constexpr const char* kItem = "항목";
inline constexpr const char* kCode = "기호";
}  // namespace picker

// The postal lookup.
namespace postal {
inline constexpr const char* kLists[] = {"시도", "시군구", "읍면동"};
inline constexpr const char* kPostalCode = "우편번호";
inline constexpr const char* kAreaCode = "DDD";
inline constexpr const char* kQuickSearch = "간략찾기 @";
inline constexpr const char* kQuickList = "간략찾기";
inline constexpr const char* kCopy = "복사";
inline constexpr const char* kAddToQuick = "간략찾기에";
inline constexpr const char* kOk = "확인";
inline constexpr const char* kCancel = "취소";
}  // namespace postal

// The template window.
namespace templates {
inline constexpr const char* kWindow = "프로젝트 유형 선택";
inline constexpr const char* kTreeGroup = "프로젝트 유형";
inline constexpr const char* kTemplateGroup = "프로젝트 유형 등록및 편집";
inline constexpr const char* kTemplateGroupTip = "기초 자료";
inline constexpr const char* kPath = "경로";
inline constexpr const char* kPathTip = "선택된 항목의 경로명(Full Name)";
inline constexpr const char* kName = "항목명";
inline constexpr const char* kNameLabel = "항목명:";
inline constexpr const char* kNameTip = "분류 항목명 (수정)";
inline constexpr const char* kLookup = "...";
inline constexpr const char* kLookupTip = "찾아보기";
inline constexpr const char* kAddType = "주 항목 등록";
inline constexpr const char* kAddTypeTip = "새로운 최상위 유형(Type):건설,영농,제조";
inline constexpr const char* kAddItem = "부 항목 등록";
inline constexpr const char* kHeader = "프로젝트 헤더 명";
inline constexpr const char* kHeaderLabel = "프로젝트 헤더 명:";
inline constexpr const char* kHeaderTip = "새로운 프로젝트 명: 헤더명+년도+일련번호";
inline constexpr const char* kHeaderLabelTip = "프로젝트 명의 앞에 붙습니다.";
inline constexpr const char* kProcess = "기준 일정";
inline constexpr const char* kProcessLabel = "기준 일정:";
inline constexpr const char* kProcessTip = "기본 공정";
inline constexpr const char* kProcessLabelTip = "프로젝트의 기준 대일정";
inline constexpr const char* kSteps = ">>";
inline constexpr const char* kUnit = "규모단위";
inline constexpr const char* kUnitTip = "규모단위:평,M^2,톤,명,마리,식. 등.";
inline constexpr const char* kMemo = "비고";
inline constexpr const char* kMemoTip = "비고 (프로젝트 유형별)";
inline constexpr const char* kProjectGroup = "새로운 프로젝트 규격";
inline constexpr const char* kDate = "날짜";
inline constexpr const char* kDateLabel = "날짜:";
inline constexpr const char* kDateTip = "프로젝트(기준공정)의 기준 날짜";
inline constexpr const char* kNewName = "명칭";
inline constexpr const char* kNewNameLabel = "명칭:";
inline constexpr const char* kNewNameTip = "프로젝트 Header (수정)=>New Project 명=Header명+년도+일련번호";
inline constexpr const char* kScale = "규모";
inline constexpr const char* kScaleLabel = "규모:";
inline constexpr const char* kScaleRange = "에는 0부터 9,999,999.9까지의 수가 들어갑니다.";
inline constexpr const char* kCreate = "<< 새 프로젝트 등록";
inline constexpr const char* kCreateTip = "새로운 프로젝트를 만듭니다.";
}  // namespace templates

// The steps and resources editor.
namespace steps {
inline constexpr const char* kWindow = "일정및 자원 기초자료 등록";
inline constexpr const char* kHeaderGroup = "프로젝트 유형";
inline constexpr const char* kHeader = "프로젝트 유형 명";
inline constexpr const char* kHeaderLabel = "프로젝트 유형 명:";
inline constexpr const char* kBase = "기본 공정";
inline constexpr const char* kUnit = "프로젝트 규모 표시 단위";
inline constexpr const char* kUnitLabel = " 프로젝트 규모 표시 단위:";
inline constexpr const char* kUnitTip = "예) 평,M^2,톤,명,마리,식. 등.";
inline constexpr const char* kNumber = "No";
inline constexpr const char* kDate = "날짜";
inline constexpr const char* kBefore = "전";
inline constexpr const char* kAfter = "후";
inline constexpr const char* kDays = "일간";
inline constexpr const char* kBeforeAfter = "일 전후";
inline constexpr const char* kBaseColumn = "bP";
inline constexpr const char* kBaseMark = "√";
inline constexpr const char* kMajors = "대일정";
inline constexpr const char* kMajorTip = "대공정";
inline constexpr const char* kSelectedMajor = "선택 대일정";
inline constexpr const char* kMajorDate = "대일정 날짜";
inline constexpr const char* kMajorDays = "대일정 일간";
inline constexpr const char* kMinors = "소일정";
inline constexpr const char* kMinorTip = "소공정";
inline constexpr const char* kSelectedMinor = "선택 소일정";
inline constexpr const char* kMinorDate = "소일정 날짜";
inline constexpr const char* kMinorDays = "소일정 일간";
inline constexpr const char* kResourceGroup = "자원(Utility)";
inline constexpr const char* kResources = "자원";
inline constexpr const char* kResource = "자원(Utility)";
inline constexpr const char* kQuantity = "소요량/";
inline constexpr const char* kUnitPrice = "단가";
inline constexpr const char* kTotals = "대일정 자원 합계";
inline constexpr const char* kLookup = "...";
inline constexpr const char* kLookupTip = "찾아보기";
inline constexpr const char* kInsert = "삽입";
inline constexpr const char* kBaseProcess = "기준일정";
inline constexpr const char* kBaseProcessTip = "Base Process";
}  // namespace steps

// The unit price lookup.
namespace lookup {
inline constexpr const char* kWindow = "찾아보기(프로젝트 유형,일정,자원 명)";
inline constexpr const char* kCategory = "분류";
inline constexpr const char* kSearch = "찾기";
inline constexpr const char* kSort = "분류";
inline constexpr const char* kItem = "항목명";
inline constexpr const char* kUnitQuantity = "단위량";
inline constexpr const char* kUnitPrice = "단가";
inline constexpr const char* kPick = "<<";
inline constexpr const char* kPickTip = "고른 항목을 넣기";
}  // namespace lookup

}  // namespace zentavo::ui::caption
