// The captions, tooltips and headers of the windows, in one place. The texts
// are the system's own; a window names them from here so that the same
// control carries the same text wherever it appears.
#pragma once

namespace zentavo::ui::caption {

// Commands of the lists and windows.
inline constexpr const char* kAdd = "추가";
// kAdd above is quoted inside kProjectTemplatesBusy, which tells the user to reopen a window with
// that button. When the button's text changes, the message must change with it.
inline constexpr const char* kDelete = "삭제";
inline constexpr const char* kRegister = "등록";
inline constexpr const char* kPastData = "전날 자료";
inline constexpr const char* kProject = "프로젝트";
// The three dots recur in kFind, card::kFind, templates::kLookup and steps::kLookup. The text
// alone does not tell these controls apart, so a tooltip or accessible name has to say what a
// control does.
inline constexpr const char* kChooseContact = "...";
inline constexpr const char* kTelephone = "전화";
inline constexpr const char* kAll = "전체";
// The value is the English word All, while kAll holds the Korean word for the same; neither is
// derived from the other.
inline constexpr const char* kDone = "All";

// The schedule window.
inline constexpr const char* kSchedule = "스케줄(Schedule)";
inline constexpr const char* kDayGroup = "날짜";
// Names sun, moon and tide in one heading, in that order.
inline constexpr const char* kSkyGroup = "해·달·물때";
inline constexpr const char* kWeatherGroup = "날씨";
inline constexpr const char* kContactGroup = "거래처";
inline constexpr const char* kAnniversaries = "기념일";
inline constexpr const char* kAgreements = "약정일";
inline constexpr const char* kMemos = "메모";
inline constexpr const char* kLunar = "음력";
// Adds the year in brackets to the word for the lunar calendar, so it is not interchangeable with
// kLunar or kLunarOption, which share one text.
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
// A legend: italics for repeating entries, yellow for lunar dates, brown for leap months. The
// colours are written out in words, so a change in how the list is painted has to be repeated
// here.
inline constexpr const char* kPersonalTip = "이태릭:정기,노랑:음력(갈색:윤달)표시";
// Differs from kPersonalTip in one point: yellow is said to be the background here. The two
// legends cannot be merged without losing that.
inline constexpr const char* kAgreementTip = "이태릭:정기,노랑바탕:음력(갈색:윤달)표시";
// kNoContactToAdd quotes this word when it says that the list has been switched to it. Changing it
// here alone would make that message name a choice the user cannot find.
inline constexpr const char* kSingle = "개별";
inline constexpr const char* kRepeating = "정기";
// The same word as kOneOff in the anniversary editor: an entry that comes once rather than at
// intervals.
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
// One short word covers the moon, while rising and setting have a caption each; kSunLabel stands
// to its two captions in the same way.
inline constexpr const char* kMoonLabel = "달";
// The ending after the hyphen means a time of day. kMoonset, kSunrise, kSunset and kTideTime end
// the same way.
inline constexpr const char* kMoonrise = "달뜨는-시";
inline constexpr const char* kMoonset = "달지는-시";
inline constexpr const char* kRain = "강수량";
inline constexpr const char* kRainLabel = "강수";
// Means visibility here, among the weather values. The same Korean word also means a clock, which
// is easy to mistake when translating.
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
// Shares its word with kTideTime, not with kTide, whose text is another Korean term for the tide.
// Replacing one term throughout would not reach the other.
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
// Ends in a colon and a space, so that a name can be appended directly. Without the space the two
// would run together; kAlreadyRegistered follows the same form.
inline constexpr const char* kRegistered = "기념일로 등록했습니다: ";
inline constexpr const char* kAlreadyRegistered = "이미 기념일에 있습니다: ";


// The anniversary editor.
inline constexpr const char* kAnniversaryEditor = "기초자료 입력-기념일";
inline constexpr const char* kEditorSearch = "찾기";
inline constexpr const char* kEditorRows = "기념일 자료";
inline constexpr const char* kCode = "Code";
inline constexpr const char* kName = "Name";
// Offers solar and lunar only, while kRowKind also lists the leap month. The two texts are not
// interchangeable.
inline constexpr const char* kKindChoice = "양/음";
inline constexpr const char* kYear = "년";
inline constexpr const char* kMonth = "월";
inline constexpr const char* kDay = "일";
inline constexpr const char* kRepeatChoice = "년/월";
// These three one-syllable forms appear in the same order in kRowKind. If one changes, that
// heading has to change too, since it is written out and not built from them.
inline constexpr const char* kSolarShort = "양";
inline constexpr const char* kLunarShort = "음";
inline constexpr const char* kLeapShort = "윤";
// Yearly, monthly and one-off are the three words that kRowRepetition joins with slashes, while
// kRepeatChoice shortens the first two and leaves out the third.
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
// The same two arrows stand in card::kGiveBack and lookup::kPick, and begin templates::kCreate.
// They show a direction only; the words that explain it are separate constants.
inline constexpr const char* kToSchedule = "<<";
inline constexpr const char* kFilterBox = "조건";
inline constexpr const char* kNewRowContact = "새 기념일의 거래처 기호";
inline constexpr const char* kRowKind = "양/음/윤";
inline constexpr const char* kRowRepetition = "년간/월간/수시";
// Awaits the name that was searched for, after the colon and space. kExpanded below has the same
// open end, while kNoScheduleWindow is a complete sentence.
inline constexpr const char* kNoContactNamed = "이 이름이 든 거래처가 없습니다: ";
inline constexpr const char* kExpanded = "기념일을 펼쳤습니다: ";
inline constexpr const char* kNoScheduleWindow = "스케줄 창이 없어 펼치지 않았습니다.";

// The past-data search.
inline constexpr const char* kPastPersonal = "지난 자료 찾기-기념일";
inline constexpr const char* kPastAgreements = "지난 자료 찾기-약정일";
inline constexpr const char* kPastSearch = "찾기";
inline constexpr const char* kPastList = "지난 자료";
// The spaces belong to the text: two before the signs here and three before the equals sign in
// kMonthDayChoice. Collapsing them changes what is shown.
inline constexpr const char* kDateRangeChoice = "날짜  ><=";
inline constexpr const char* kMonthDayChoice = "날짜   =";
// Blue lettering stands for the leap month in this legend, whereas the schedule window's legends
// say brown. Copying a legend from one window to the other would describe the wrong colour.
inline constexpr const char* kPastTip = "이태릭:정기,노랑바탕:음력기준,파랑글씨:윤달";
inline constexpr const char* kCopiedIntoSchedule = "스케줄의 고른 날에 옮겼습니다: ";


// The memo search and the daily work search.
inline constexpr const char* kProjectSearch = "지난 자료 찾기";
inline constexpr const char* kProjectNameHeader = "프로젝트 명";
// Speaks of the project concerned, while kWorkProjectOnly speaks of the selected project. The
// difference in wording is real, so one cannot stand in for the other.
inline constexpr const char* kMemoProjectOnly = "해당 프로젝트만 보기";
inline constexpr const char* kWorkProjectOnly = "선택된 프로젝트만 보기";
inline constexpr const char* kProjectMemoBox = "프로젝트 메모";
inline constexpr const char* kDatePicker = "찾아갈 날짜";
inline constexpr const char* kFieldChoice = "조건 항목";
inline constexpr const char* kMajorStepChoice = "대일정";
inline constexpr const char* kMinorStepChoice = "소일정";
// This text recurs under several names, among them kReportResources, kUtility, kRegResources and
// kResourceName. Each is a literal of its own, so a new wording has to be entered at every one.
inline constexpr const char* kResourceChoice = "자원(Utility)";
inline constexpr const char* kSearchResults = "찾은 자료";
inline constexpr const char* kProjectColumn = "프로젝트";
inline constexpr const char* kQuantityColumn = "사용량";
inline constexpr const char* kUnitPriceColumn = "단가";
inline constexpr const char* kAmountColumn = "금액";
inline constexpr const char* kContentColumn = "내용";
// Says both why nothing was copied and what is needed: a minor step's tab open in the working
// project window. If that condition changes, the sentence becomes misleading.
inline constexpr const char* kNoStepShown = "작업 프로젝트 창에 소일정 탭이 열려 있지 않아 옮기지 않았습니다.";
inline constexpr const char* kCopiedIntoProject = "작업 프로젝트에 옮겼습니다: ";
// A complete sentence with its full stop, unlike kCopiedIntoProject, which ends open for something
// to be appended.
inline constexpr const char* kMemoAppended = "작업 프로젝트의 메모 끝에 붙였습니다.";
// The daily report window and the project print.
inline constexpr const char* kDailyReports = "인쇄하기-작업일지";
inline constexpr const char* kReportKind = "인쇄 종류";
inline constexpr const char* kDailyReport = "작업일지";
inline constexpr const char* kWorkList = "리스트(List)";
inline constexpr const char* kReportResources = "자원(Utility)";
// This tip and those for the work content, the note and the weather details share one sentence
// pattern: each says that the control sets whether its part is printed. Keep the pattern when
// adding another.
inline constexpr const char* kResourcesTip = "자원(Utility) 항목을 인쇄할지 여부를 지정합니다.";
inline constexpr const char* kWorkContent = "작업내용";
inline constexpr const char* kWorkContentTip = "작업내용을 인쇄할지 여부를 지정합니다.";
inline constexpr const char* kNoteBox = "비고";
inline constexpr const char* kNoteTip = "비고 항목을 인쇄할지 여부를 지정합니다.";
inline constexpr const char* kWeatherDetails = "날씨 추가 정보";
inline constexpr const char* kWeatherDetailsTip = "부가적인 상세날씨 정보를 인쇄할지 여부를 지정합니다.";
inline constexpr const char* kStartDate = "시작일";
inline constexpr const char* kEndDate = "종료일";
// Reads as "to" between a start date and an end date, and has no spaces of its own.
inline constexpr const char* kPeriodMark = "~";
inline constexpr const char* kDayBack = "<";
inline constexpr const char* kDayForward = ">";
inline constexpr const char* kUtility = "자원(Utility)";
inline constexpr const char* kPreview = "미리보기";
inline constexpr const char* kPrint = "인쇄";
inline constexpr const char* kProjectStatus = "프로젝트 현황";
// Joins the project status and the resources with a plus sign, so it names the fuller of the two
// choices; kProjectStatus is the status alone.
inline constexpr const char* kStatusWithResources = "현황+자원(Utility)";
inline constexpr const char* kPrintChoice = "인쇄 내용";
// The table browser.
inline constexpr const char* kBrowseOrder = "순서";
inline constexpr const char* kBrowseField = "필드";
inline constexpr const char* kBrowseSearch = "찾을 글";
// Describes two searches in one box: Enter looks up the key of the chosen order, while text after
// an @ keeps only rows whose chosen field contains it. The tip must follow the input's rules if
// they change.
inline constexpr const char* kBrowseSearchTip = "Enter: 순서의 열쇠로 찾기, @글: 고른 필드에 글이 든 줄만";
inline constexpr const char* kBrowseDeleted = "삭제됨";
inline constexpr const char* kBrowseFirst = "처음 줄";
inline constexpr const char* kBrowseLast = "끝 줄";
// Says that the new condition is joined to the earlier ones with "and", so repeated use narrows
// the rows and never widens them.
inline constexpr const char* kBrowseContainsTip = "고른 필드에 찾을 글이 든 줄만 (앞의 조건에 and로 더함)";
// Promises two limits: the other table has the same structure, and only rows whose key is absent
// here are brought in.
inline constexpr const char* kBrowseFromTip = "같은 구조의 다른 표에서 없는 열쇠의 줄을 가져오기";
// Packing erases the marked rows, whereas the mark itself can still be taken back, which is what
// kBrowseRecall names.
inline constexpr const char* kBrowsePackTip = "삭제 표시된 줄을 지우기";
inline constexpr const char* kBrowseOpenTip = "다른 표 열기";
inline constexpr const char* kBrowseRecall = "복구";
inline constexpr const char* kBrowseCopy = "복사";
// A click toggles the deletion mark, and with Shift it also covers the rows between this one and
// the row clicked before. Both halves describe behaviour, so they have to change along with it.
inline constexpr const char* kBrowseMarkTip = "누르면 삭제 표시를 바꿉니다. Shift+누르기: 앞서 누른 줄과의 사이 줄도";
// Two filters separated by a double semicolon, each with its patterns in brackets. That
// punctuation is syntax: only the words before the brackets can be translated. Both cases of the
// extension are listed for systems that tell them apart.
inline constexpr const char* kBrowseFileFilter = "표 (*.dbf *.DBF);;모든 파일 (*)";
// %1 takes the table and %2 the number of marked rows, as in "(table) 12줄". The counter word
// follows %2 without a space, and both places must survive a rewording.
inline constexpr const char* kBrowsePackQuestion = "(%1) 표에서 삭제 표시된 %2줄을 지울까요(Pack)?";
inline constexpr const char* kBrowseNothingMarked = "삭제 표시된 줄이 없습니다.";

// The environment settings.
inline constexpr const char* kEnvironment = "환경설정";
inline constexpr const char* kEnvRegistration = "사용자등록정보";
inline constexpr const char* kEnvDecimals = "소숫자리수";
inline constexpr const char* kEnvPrinter = "전용 Printer";
// Names three ways to open the printer choice: a double click, a right click and a key. Dropping
// one of them makes the tip wrong.
inline constexpr const char* kEnvPrinterTip = "프린터 선택 창에서 고릅니다 (두 번 누르기, 오른쪽 누르기, 글쇠)";
inline constexpr const char* kEnvQuantity = "수량";
inline constexpr const char* kEnvUnitPrice = "단가";
inline constexpr const char* kEnvAmount = "금액";

// Registering a running project as a template.
inline constexpr const char* kRegCaption = "실행중인 프로젝트를 기초자료에 등록하기";
inline constexpr const char* kRegNoProject = "등록할 프로젝트가 없습니다. 프로젝트 창에서 프로젝트를 먼저 고르십시오.";
// Quotes the text of templates::kAddType as the button to press first. The quotation is typed in,
// so the two must be changed together.
inline constexpr const char* kRegNoTemplate =
    "등록할 기초자료(프로젝트 유형)가 없습니다. '주 항목 등록'으로 유형을 먼저 만드십시오.";
inline constexpr const char* kRegDone = "기초자료에 성공적으로 등록하였습니다.";
inline constexpr const char* kRegPlan = "계획자료";
inline constexpr const char* kRegActual = "실시자료";
inline constexpr const char* kRegSchedule = "대소일정";
inline constexpr const char* kRegResources = "자원(Utility)";
// A possessive particle that means nothing alone: it needs a noun before it and another after it.
// It cannot be translated on its own, only with the captions around it.
inline constexpr const char* kRegOf = "의";
// Begins with an object particle in the form used after a vowel. Put after a word ending in a
// consonant it would be ungrammatical, so check the ending when the word before it changes.
inline constexpr const char* kRegUse = "를 사용";
inline constexpr const char* kRegBelow = "아래  프로젝트 유형의 대소일정및 자원(Utility)";
inline constexpr const char* kRegAsTemplate = "기초자료로 등록합니다.";
inline constexpr const char* kRegDate = "날짜";
inline constexpr const char* kRegBefore = "전";
inline constexpr const char* kRegAfter = "후";
inline constexpr const char* kRegDays = "일간";
// Ends in an open slash, so it reads as "quantity needed per" and stays unfinished until a unit
// follows. steps::kQuantity has the same text.
inline constexpr const char* kRegPerUnit = "소요량/";
inline constexpr const char* kRegUnitPrice = "단가";
inline constexpr const char* kRegCancel = "취소";
// The working project window.
inline constexpr const char* kProjectWindow = "프로젝트 작업";
inline constexpr const char* kProjectList = "프로젝트 목록";
inline constexpr const char* kAddProjectTip = "새로운 프로젝트 만들기";
// The text contains escaped quotation marks around the word of kAdd. It tells the user to close
// the window and open it again with that button, so it depends on that wording.
inline constexpr const char* kProjectTemplatesBusy =
    "기초자료 창이 메뉴에서 열려 있어 새 프로젝트를 만들 수 없습니다. 창을 닫고 \"추가\"로 다시 여십시오.";
inline constexpr const char* kProjectContent = "프로젝트 내용";
// The colon marks the label form of the caption; kCapacityLabel is the same text with it. Using
// the label as an accessible name or in a refusal would bring the colon along.
inline constexpr const char* kCapacity = "프로젝트 규모";
inline constexpr const char* kCapacityLabel = "프로젝트 규모:";
inline constexpr const char* kCapacityUnit = "규모단위";
// Lists sample units only, from floor area and weight to people, animals and sets.
// templates::kUnitTip repeats the text exactly, and steps::kUnitTip gives the same samples after
// another opening.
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
// Two Korean words stand for what really happened: this one for steps and periods, and that of
// kUsed for amounts, as in kActualAmount and kActualPerUnit. Choose by what is measured, not by
// the constant's name.
inline constexpr const char* kActual = "실시";
inline constexpr const char* kUsed = "사용";
inline constexpr const char* kRemark = "비고";
// The figures come in sets of planned, actual and difference: first for the period, then for the
// amount, then per unit. A new figure reads consistently if it brings all three.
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
// Uses another Korean word for a step than kSteps does; kStepTabs shares it. A search for one term
// misses the other.
inline constexpr const char* kByStep = "공정별";
inline constexpr const char* kQuantity = "사용량";
inline constexpr const char* kUnitPrice = "단가";
inline constexpr const char* kAmount = "금액";
inline constexpr const char* kDailyWork = "작업 내용";
inline constexpr const char* kFindAndAdd = "찾아 추가";
inline constexpr const char* kMemoText = "내용";
// Has the same text as menu::kSchedule although it belongs to the project window, so a test or
// search by visible text can match either.
inline constexpr const char* kChart = "스케줄";
inline constexpr const char* kRecalculate = "다시계산";
inline constexpr const char* kDailyReportButton = "작업일지";
inline constexpr const char* kDailyReportTip = "작업일지 인쇄";
inline constexpr const char* kRebuild = "새로작성";
inline constexpr const char* kStepTabs = "공정 탭";
inline constexpr const char* kPlanPeriodEditor = "계획 일정 기간 입력";
inline constexpr const char* kPlanStart = "계획 시작";
inline constexpr const char* kPlanEnd = "계획 끝";
inline constexpr const char* kMovable = "이동 가능";
inline constexpr const char* kSpanSpinnerTip = "% 이용 이동가능";
// The kit's own texts.
namespace kit {
inline constexpr const char* kCondition = "조건";
inline constexpr const char* kUnknownError = "알 수 없는 오류가 생겼습니다.";
// ViewLister lists a record it cannot read instead of hiding it, so a grid needs words for such a
// row. An empty row would look like a record without data.
inline constexpr const char* kUnreadableRow = "읽을 수 없는 행";
}  // namespace kit

// The customer card.
namespace card {
// Nested namespaces reuse outer names with other texts: card::kName is Korean while the outer
// kName is the English word. Qualify them, since using-directives for both namespaces can make
// such a name ambiguous.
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
// Name, telephone, group, address and memo, in this order; the last three end in an @. Code that
// picks an option by position depends on the order, so reordering or inserting shifts the meaning
// of every later index.
inline constexpr const char* kSearchOptions[] = {"명칭", "전화", "분류@", "주소@", "메모@"};
inline constexpr const char* kFind = "...";
inline constexpr const char* kFindTip = "찾기";
inline constexpr const char* kAnd = "And";
inline constexpr const char* kOr = "Or";
inline constexpr const char* kClear = "Cl";
inline constexpr const char* kCondition = "조건";
inline constexpr const char* kPrintChoice = "인쇄 양식";
inline constexpr const char* kFreeText1 = "자유 문구 1";
inline constexpr const char* kFreeText2 = "자유 문구 2";
inline constexpr const char* kPrint = "인쇄";
// The trailing space separates the words from a position written after them.
inline constexpr const char* kLabelStart = "라벨 시작 위치 ";
// The first half of a message whose end is kNoCompanionEnd, with the place of the print data
// between them. The second half begins with a particle that attaches directly to that place, so it
// has no leading space.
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
// From the widest area to the narrowest: province or large city, then city, county or district,
// then town or neighbourhood. An index into this array is a level, so the order has to stay.
inline constexpr const char* kLists[] = {"시도", "시군구", "읍면동"};
inline constexpr const char* kPostalCode = "우편번호";
inline constexpr const char* kAreaCode = "DDD";
// Ends in an @, while kQuickList is the same word without it. kAddToQuick adds a particle meaning
// "to" and is no complete phrase by itself.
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
// Registers a main item, while kAddItem registers a sub-item below one. kRegNoTemplate quotes this
// text to send the user here.
inline constexpr const char* kAddType = "주 항목 등록";
inline constexpr const char* kAddTypeTip = "새로운 최상위 유형(Type):건설,영농,제조";
inline constexpr const char* kAddItem = "부 항목 등록";
inline constexpr const char* kHeader = "프로젝트 헤더 명";
inline constexpr const char* kHeaderLabel = "프로젝트 헤더 명:";
// Gives the naming rule: header, then year, then serial number. kNewNameTip states the same rule
// again, so a change in how names are formed has to reach both.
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
// Begins with a particle and so goes directly after a box's name. It states the range as 0 to
// 9,999,999.9, both ends included, which has to agree with the check that refuses a number.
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
// Has a leading space as well as the colon, so it is not simply kUnit with a colon added.
inline constexpr const char* kUnitLabel = " 프로젝트 규모 표시 단위:";
inline constexpr const char* kUnitTip = "예) 평,M^2,톤,명,마리,식. 등.";
inline constexpr const char* kNumber = "No";
inline constexpr const char* kDate = "날짜";
inline constexpr const char* kBefore = "전";
inline constexpr const char* kAfter = "후";
inline constexpr const char* kDays = "일간";
inline constexpr const char* kBeforeAfter = "일 전후";
inline constexpr const char* kBaseColumn = "bP";
// This is the square root sign, not a check mark character, although it looks like one. Code that
// compares cells with a typed check mark would not match it.
inline constexpr const char* kBaseMark = "√";
inline constexpr const char* kMajors = "대일정";
// The tip uses another Korean term for a major step than kMajors does; kMinorTip and kMinors
// differ in the same way.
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
// Written without the space that templates::kProcess has between its two words, so the two texts
// do not compare equal.
inline constexpr const char* kBaseProcess = "기준일정";
inline constexpr const char* kBaseProcessTip = "Base Process";
}  // namespace steps

// The unit price lookup.
namespace lookup {
inline constexpr const char* kWindow = "찾아보기(프로젝트 유형,일정,자원 명)";
// kSort below has the same text, so only the constant's name tells the two apart.
inline constexpr const char* kCategory = "분류";
inline constexpr const char* kSearch = "찾기";
inline constexpr const char* kSort = "분류";
inline constexpr const char* kItem = "항목명";
inline constexpr const char* kUnitQuantity = "단위량";
inline constexpr const char* kUnitPrice = "단가";
inline constexpr const char* kPick = "<<";
inline constexpr const char* kPickTip = "고른 항목을 넣기";
}  // namespace lookup

// The kit's error boundary: why a store error happened, in the user's words.
namespace failure {
inline constexpr const char* kReadOnlyTable = "이 표는 읽기 전용으로 열려 있어 고칠 수 없습니다.";
inline constexpr const char* kInUse = "다른 사용자가 이 자료를 쓰고 있습니다(잠겨 있음). 잠시 뒤에 다시 하십시오.";
inline constexpr const char* kNotFound = "파일이나 항목을 찾을 수 없습니다.";
// Sends the user to a menu command by name, quoting the texts of menu::kData and menu::kSetup. If
// either is renamed, this advice points nowhere.
inline constexpr const char* kCorrupt = "파일이 손상되었습니다. 자료정리의 색인작성으로 고칠 수 있는지 보십시오.";
inline constexpr const char* kIo = "파일을 읽거나 쓸 수 없습니다(읽기 전용이거나 디스크가 가득 찼을 수 있습니다).";
inline constexpr const char* kEncoding = "한글 코드(완성형)에 없는 문자가 들어 있습니다.";
// The two room texts below start with a space, so they can follow this sentence. A field of 20
// bytes gives 20 and 10, as a syllable takes two bytes in the Korean code named in kEncoding. A
// number of width 8 with 2 decimals has room for 99999.99 but only for -9999.99 below zero, since
// the sign takes a place.
inline constexpr const char* kOverflow = "값이 항목의 자리에 들어가지 않습니다.";
inline constexpr const char* kBadExpression = "조건을 읽을 수 없습니다.";
inline constexpr const char* kInvalid = "이 자료에는 할 수 없는 일입니다(읽기 전용일 수 있습니다).";
// %1 the field's width in bytes, %2 in Korean syllables.
inline constexpr const char* kTextRoom = " 이 항목에는 %1바이트(한글 %2자)까지 들어갑니다.";
// %1 the number's width with sign and point, %2 its decimals.
inline constexpr const char* kNumberRoom = " 이 항목은 부호와 소수점을 합쳐 %1자리(소수 %2자리)입니다.";
// Ends with a line break, and kTable and kWhy begin with one, so either of them placed directly
// after it leaves an empty line between.
inline constexpr const char* kNotDone = "작업을 마치지 못했습니다. 실패한 쓰기는 반영되지 않았습니다.\n";
inline constexpr const char* kTable = "\n표: ";
// Begins with a comma because it continues the line that kTable starts, as in "표: A, 항목: B".
// Without a table before it, the comma would stand at the start.
inline constexpr const char* kField = ", 항목: ";
inline constexpr const char* kWhy = "\n까닭: ";
}  // namespace failure

// The help window.
namespace help {
inline constexpr const char* kBack = "◀ 뒤로";
inline constexpr const char* kContents = "목차";
// The missing page's name follows the colon and space.
inline constexpr const char* kNoPage = "도움말 페이지가 없습니다: ";
}  // namespace help

// The print jobs' waits and refusals.
namespace print_wait {
inline constexpr const char* kBusy = "인쇄 작업이 진행 중입니다. 끝난 뒤에 다시 인쇄하십시요.";
// Tells the user that a print is waiting for earlier data to be collected, whereas kBusy refuses
// and asks for another try later. Swapping them would make the user repeat a print that is still
// pending.
inline constexpr const char* kWaiting = "이전 인쇄 자료를 인쇄 프로그램이 가져가기를 기다립니다.";
inline constexpr const char* kCancel = "취소";
}  // namespace print_wait

// The main window's menu bar.
namespace menu {
inline constexpr const char* kSchedule = "스케줄";
// The same word as kProjects, so the visible text does not tell these two menu entries apart.
inline constexpr const char* kProjectPad = "프로젝트";
inline constexpr const char* kTemplates = "기초자료";
inline constexpr const char* kProjects = "프로젝트";
inline constexpr const char* kData = "자료정리";
inline constexpr const char* kBrowse = "Browse";
inline constexpr const char* kSetup = "색인작성";
inline constexpr const char* kBackup = "BackUp";
inline constexpr const char* kSettings = "환경설정";
inline constexpr const char* kConfig = "Config";
inline constexpr const char* kConfigAll = "전체";
inline constexpr const char* kConfigItems = "항목별";
inline constexpr const char* kDefine = "Define";
// The ampersand marks the following letter as the keyboard access key and is not shown in a menu.
// kHelp has none, so the two are not interchangeable where the raw text is displayed or compared.
inline constexpr const char* kHelpPad = "&Help";
inline constexpr const char* kHelp = "Help";
inline constexpr const char* kHomePage = "미르벨홈";
inline constexpr const char* kUpgrade = "업그레이드";
inline constexpr const char* kExit = "종료";
// An English exit text with its own access key, separate from kExit, which is Korean and has none.
inline constexpr const char* kReducedExit = "&Exit";
}  // namespace menu

}  // namespace zentavo::ui::caption
