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


// The anniversary editor.
inline constexpr const char* kAnniversaryEditor = "기초자료 입력-기념일";
inline constexpr const char* kEditorSearch = "찾기";
inline constexpr const char* kEditorRows = "기념일 자료";
inline constexpr const char* kCode = "Code";
inline constexpr const char* kName = "Name";
inline constexpr const char* kKindChoice = "양/음";
inline constexpr const char* kYear = "년";
inline constexpr const char* kMonth = "월";
inline constexpr const char* kDay = "일";
inline constexpr const char* kRepeatChoice = "년/월";
inline constexpr const char* kSolarShort = "양";
inline constexpr const char* kLunarShort = "음";
inline constexpr const char* kLeapShort = "윤";
inline constexpr const char* kYearly = "년간";
inline constexpr const char* kMonthly = "월간";
inline constexpr const char* kOneOff = "수시";
inline constexpr const char* kFind = "...";
inline constexpr const char* kAndButton = "And";
inline constexpr const char* kOrButton = "Or";
inline constexpr const char* kAtOrAfterButton = ">=";
inline constexpr const char* kAtOrBeforeButton = "<=";
inline constexpr const char* kClearButton = "Cl";
inline constexpr const char* kNewButton = "New";
inline constexpr const char* kDelButton = "Del";
inline constexpr const char* kToSchedule = "<<";
inline constexpr const char* kFilterBox = "조건";
inline constexpr const char* kNewRowContact = "새 기념일의 거래처 기호";
inline constexpr const char* kRowKind = "양/음/윤";
inline constexpr const char* kRowRepetition = "년간/월간/수시";
inline constexpr const char* kNoContactNamed = "이 이름이 든 거래처가 없습니다: ";
inline constexpr const char* kExpanded = "기념일을 펼쳤습니다: ";
inline constexpr const char* kNoScheduleWindow = "스케줄 창이 없어 펼치지 않았습니다.";

// The past-data search.
inline constexpr const char* kPastPersonal = "지난 자료 찾기-기념일";
inline constexpr const char* kPastAgreements = "지난 자료 찾기-약정일";
inline constexpr const char* kPastSearch = "찾기";
inline constexpr const char* kPastList = "지난 자료";
inline constexpr const char* kDateRangeChoice = "날짜  ><=";
inline constexpr const char* kMonthDayChoice = "날짜   =";
inline constexpr const char* kPastTip = "이태릭:정기,노랑바탕:음력기준,파랑글씨:윤달";
inline constexpr const char* kCopiedIntoSchedule = "스케줄의 고른 날에 옮겼습니다: ";


// The memo search and the daily work search.
inline constexpr const char* kProjectSearch = "지난 자료 찾기";
inline constexpr const char* kProjectNameHeader = "프로젝트 명";
inline constexpr const char* kMemoProjectOnly = "해당 프로젝트만 보기";
inline constexpr const char* kWorkProjectOnly = "선택된 프로젝트만 보기";
inline constexpr const char* kProjectMemoBox = "프로젝트 메모";
inline constexpr const char* kDatePicker = "찾아갈 날짜";
inline constexpr const char* kFieldChoice = "조건 항목";
inline constexpr const char* kMajorStepChoice = "대일정";
inline constexpr const char* kMinorStepChoice = "소일정";
inline constexpr const char* kResourceChoice = "자원(Utility)";
inline constexpr const char* kSearchResults = "찾은 자료";
inline constexpr const char* kProjectColumn = "프로젝트";
inline constexpr const char* kQuantityColumn = "사용량";
inline constexpr const char* kUnitPriceColumn = "단가";
inline constexpr const char* kAmountColumn = "금액";
inline constexpr const char* kContentColumn = "내용";
inline constexpr const char* kNoStepShown = "작업 프로젝트 창에 소일정 탭이 열려 있지 않아 옮기지 않았습니다.";
inline constexpr const char* kCopiedIntoProject = "작업 프로젝트에 옮겼습니다: ";
inline constexpr const char* kMemoAppended = "작업 프로젝트의 메모 끝에 붙였습니다.";
// The daily report window and the project print.
inline constexpr const char* kDailyReports = "인쇄하기-작업일지";
inline constexpr const char* kReportKind = "인쇄 종류";
inline constexpr const char* kDailyReport = "작업일지";
inline constexpr const char* kWorkList = "리스트(List)";
inline constexpr const char* kReportResources = "자원(Utility)";
inline constexpr const char* kResourcesTip = "자원(Utility) 항목을 인쇄할지 여부를 지정합니다.";
inline constexpr const char* kWorkContent = "작업내용";
inline constexpr const char* kWorkContentTip = "작업내용을 인쇄할지 여부를 지정합니다.";
inline constexpr const char* kNoteBox = "비고";
inline constexpr const char* kNoteTip = "비고 항목을 인쇄할지 여부를 지정합니다.";
inline constexpr const char* kWeatherDetails = "날씨 추가 정보";
inline constexpr const char* kWeatherDetailsTip = "부가적인 상세날씨 정보를 인쇄할지 여부를 지정합니다.";
inline constexpr const char* kStartDate = "시작일";
inline constexpr const char* kEndDate = "종료일";
inline constexpr const char* kPeriodMark = "~";
inline constexpr const char* kDayBack = "<";
inline constexpr const char* kDayForward = ">";
inline constexpr const char* kUtility = "자원(Utility)";
inline constexpr const char* kPreview = "미리보기";
inline constexpr const char* kPrint = "인쇄";
inline constexpr const char* kProjectStatus = "프로젝트 현황";
inline constexpr const char* kStatusWithResources = "현황+자원(Utility)";
inline constexpr const char* kPrintChoice = "인쇄 내용";
// The table browser.
inline constexpr const char* kBrowseOrder = "순서";
inline constexpr const char* kBrowseField = "필드";
inline constexpr const char* kBrowseSearch = "찾을 글";
inline constexpr const char* kBrowseSearchTip = "Enter: 순서의 열쇠로 찾기, @글: 고른 필드에 글이 든 줄만";
inline constexpr const char* kBrowseDeleted = "삭제됨";
inline constexpr const char* kBrowseFirst = "처음 줄";
inline constexpr const char* kBrowseLast = "끝 줄";
inline constexpr const char* kBrowseContainsTip = "고른 필드에 찾을 글이 든 줄만 (앞의 조건에 and로 더함)";
inline constexpr const char* kBrowseFromTip = "같은 구조의 다른 표에서 없는 열쇠의 줄을 가져오기";
inline constexpr const char* kBrowsePackTip = "삭제 표시된 줄을 지우기";
inline constexpr const char* kBrowseOpenTip = "다른 표 열기";
inline constexpr const char* kBrowseRecall = "복구";
inline constexpr const char* kBrowseCopy = "복사";
inline constexpr const char* kBrowseMarkTip = "누르면 삭제 표시를 바꿉니다. Shift+누르기: 앞서 누른 줄과의 사이 줄도";
inline constexpr const char* kBrowseFileFilter = "표 (*.dbf *.DBF);;모든 파일 (*)";
inline constexpr const char* kBrowsePackQuestion = "(%1) 표에서 삭제 표시된 %2줄을 지울까요(Pack)?";
inline constexpr const char* kBrowseNothingMarked = "삭제 표시된 줄이 없습니다.";

// The environment settings.
inline constexpr const char* kEnvironment = "환경설정";
inline constexpr const char* kEnvRegistration = "사용자등록정보";
inline constexpr const char* kEnvDecimals = "소숫자리수";
inline constexpr const char* kEnvPrinter = "전용 Printer";
inline constexpr const char* kEnvPrinterTip = "프린터 선택 창에서 고릅니다 (두 번 누르기, 오른쪽 누르기, 글쇠)";
inline constexpr const char* kEnvQuantity = "수량";
inline constexpr const char* kEnvUnitPrice = "단가";
inline constexpr const char* kEnvAmount = "금액";

// Registering a running project as a template.
inline constexpr const char* kRegCaption = "실행중인 프로젝트를 기초자료에 등록하기";
inline constexpr const char* kRegNoProject = "등록할 프로젝트가 없습니다. 프로젝트 창에서 프로젝트를 먼저 고르십시오.";
inline constexpr const char* kRegNoTemplate =
    "등록할 기초자료(프로젝트 유형)가 없습니다. '주 항목 등록'으로 유형을 먼저 만드십시오.";
inline constexpr const char* kRegDone = "기초자료에 성공적으로 등록하였습니다.";
inline constexpr const char* kRegPlan = "계획자료";
inline constexpr const char* kRegActual = "실시자료";
inline constexpr const char* kRegSchedule = "대소일정";
inline constexpr const char* kRegResources = "자원(Utility)";
inline constexpr const char* kRegOf = "의";
inline constexpr const char* kRegUse = "를 사용";
inline constexpr const char* kRegBelow = "아래  프로젝트 유형의 대소일정및 자원(Utility)";
inline constexpr const char* kRegAsTemplate = "기초자료로 등록합니다.";
inline constexpr const char* kRegDate = "날짜";
inline constexpr const char* kRegBefore = "전";
inline constexpr const char* kRegAfter = "후";
inline constexpr const char* kRegDays = "일간";
inline constexpr const char* kRegPerUnit = "소요량/";
inline constexpr const char* kRegUnitPrice = "단가";
inline constexpr const char* kRegCancel = "취소";
// The working project window.
inline constexpr const char* kProjectWindow = "프로젝트 작업";
inline constexpr const char* kProjectList = "프로젝트 목록";
inline constexpr const char* kAddProjectTip = "새로운 프로젝트 만들기";
inline constexpr const char* kProjectTemplatesBusy =
    "기초자료 창이 메뉴에서 열려 있어 새 프로젝트를 만들 수 없습니다. 창을 닫고 \"추가\"로 다시 여십시오.";
inline constexpr const char* kProjectContent = "프로젝트 내용";
inline constexpr const char* kCapacity = "프로젝트 규모";
inline constexpr const char* kCapacityLabel = "프로젝트 규모:";
inline constexpr const char* kCapacityUnit = "규모단위";
inline constexpr const char* kCapacityUnitTip = "규모단위:평,M^2,톤,명,마리,식. 등.";
inline constexpr const char* kBaseStepTip = "프로젝트의 기준 대일정";
inline constexpr const char* kMajorStepLabel = "대일정:";
inline constexpr const char* kBaseDate = "기준일";
inline constexpr const char* kBaseDateLabel = "기준일:";
inline constexpr const char* kBaseDateTip = "프로젝트(기준공정)의 기준 날짜";
inline constexpr const char* kWorkDate = "작업일";
inline constexpr const char* kFromBaseDate = "기준일로 부터";
inline constexpr const char* kDaysFromBase = "기준일로 부터 일수";
inline constexpr const char* kSteps = "일정";
inline constexpr const char* kInsert = "삽입";
inline constexpr const char* kPlan = "계획";
inline constexpr const char* kActual = "실시";
inline constexpr const char* kUsed = "사용";
inline constexpr const char* kRemark = "비고";
inline constexpr const char* kPlanPeriod = "계획 기간";
inline constexpr const char* kActualPeriod = "실시 기간";
inline constexpr const char* kDayDifference = "일수 차이";
inline constexpr const char* kPlanAmount = "계획 금액";
inline constexpr const char* kActualAmount = "사용 금액";
inline constexpr const char* kDifference = "차액";
inline constexpr const char* kPlanPerUnit = "단위당 계획";
inline constexpr const char* kActualPerUnit = "단위당 사용";
inline constexpr const char* kDifferencePerUnit = "단위당 차액";
inline constexpr const char* kResources = "자원";
inline constexpr const char* kResourceName = "자원(Utility)";
inline constexpr const char* kByStep = "공정별";
inline constexpr const char* kQuantity = "사용량";
inline constexpr const char* kUnitPrice = "단가";
inline constexpr const char* kAmount = "금액";
inline constexpr const char* kDailyWork = "작업 내용";
inline constexpr const char* kFindAndAdd = "찾아 추가";
inline constexpr const char* kMemoText = "내용";
inline constexpr const char* kChart = "스케줄";
inline constexpr const char* kRecalculate = "다시계산";
inline constexpr const char* kRebuild = "새로작성";
inline constexpr const char* kStepTabs = "공정 탭";
inline constexpr const char* kPlanPeriodEditor = "계획 일정 기간 입력";
inline constexpr const char* kPlanStart = "계획 시작";
inline constexpr const char* kPlanEnd = "계획 끝";
inline constexpr const char* kMovable = "이동 가능";
inline constexpr const char* kSpanSpinnerTip = "% 이용 이동가능";

}  // namespace zentavo::ui::caption
