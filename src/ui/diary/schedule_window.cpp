#include "ui/diary/schedule_window.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTextCharFormat>
#include <QTimer>
#include <QVBoxLayout>

#include "core/forms/condition_terms.h"
#include "store/codepage.h"
#include "store/date_text.h"
#include "store/error.h"
#include "ui/shell/main_window.h"
#include "ui/shell/message_service.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/condition_panel.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/cursor_grid_model.h"
#include "ui/widgets/date_box.h"
#include "ui/widgets/edit_protocol_binder.h"
#include "ui/widgets/grow_text_edit.h"
#include "ui/widgets/korean_input.h"
#include "ui/widgets/option_group.h"

namespace zentavo::ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
QColor qcolor(core::Rgb c) { return QColor(c.r, c.g, c.b); }

// The look of the date, name and contact cells of both diary lists.
CellStyle rowColours(const GridRow& row, bool fonts) {
  const core::RowStyle s = core::diaryRowStyle(row.text("id1"), row.text("id2"));
  CellStyle style;
  style.background = qcolor(s.background);
  style.foreground = qcolor(s.text);
  if (fonts) {
    style.italic = s.italic;
    style.underline = s.underline;
  }
  return style;
}

GridColumn styled(GridColumn column, bool fonts) {
  column.style = [fonts](const GridRow& row) { return rowColours(row, fonts); };
  return column;
}

GridColumn plain(GridColumn column) {
  column.rowStyled = false;
  return column;
}

QLabel* label(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

QPushButton* button(const QString& caption, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}

// A grid over a work area, laid out for the window's lists.
CursorGrid* gridView(store::Workspace& ws, const std::string& alias, const QString& name, QWidget* parent) {
  auto* view = new CursorGrid(ws, alias, parent);
  view->setObjectName(name);
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
  view->verticalHeader()->hide();
  view->horizontalHeader()->setHighlightSections(false);
  view->setTabKeyNavigation(false);
  return view;
}

void setWidths(CursorGrid* view) {
  CursorGridModel& model = view->gridModel();
  for (int c = 0; c < model.columnCount(); ++c)
    if (int w = model.gridColumn(c).width; w > 0) view->setColumnWidth(c, w);
}

// The date column of a diary list holds a real day.
QString realDate(const QString& text) {
  if (store::isValidDate(text.toStdString())) return {};
  return QStringLiteral("올바른 날짜(년.월.일)가 아닙니다: ") + text.trimmed();
}

// Makes a column of the current row current and gives the grid the focus.
void focusColumn(CursorGrid* view, int column) {
  const QModelIndex at = view->currentIndex();
  if (at.isValid()) view->setCurrentIndex(view->gridModel().index(at.row(), column));
  view->setFocus(Qt::OtherFocusReason);
}

// The date column of the diary lists: masked, a real day, italic and underlined
// as the row repeats.
GridColumn diaryDateColumn(const QFontMetrics& fm) {
  GridColumn ymd = styled(GridColumn::bound("ymd", QStringLiteral("년월일")), true);
  ymd.inputMask = QStringLiteral("9999.99.99");
  ymd.validate = realDate;
  ymd.width = fm.horizontalAdvance(QStringLiteral("0000.00.000"));
  return ymd;
}

// The "All" check-box column over `check`.
GridColumn doneColumn(const QFontMetrics& fm) {
  GridColumn check = GridColumn::check("check", QStringLiteral("All"));
  check.width = fm.horizontalAdvance(QStringLiteral("All")) + 18;
  return check;
}

// Re-lists a grid's view and makes the cursor's row current in it.
void relist(CursorGrid* view) { view->refresh(); }

}  // namespace

ScheduleWindow::ScheduleWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context, WindowDef{kName, QStringLiteral("스케줄(Schedule)"), "y", "", false, false}, mode) {
  setObjectName(QStringLiteral("schedule"));
  m_schedule = std::make_unique<core::Schedule>(
      workspace(), session(), [this](const std::string& text, const std::string& title) {
        return MessageService::ask(this, qs(text), qs(title));
      });
}

ScheduleWindow::~ScheduleWindow() {
  disconnect(m_activation);
  // The binder follows the focus, which moves while the child widgets go; it
  // must go before the protocol it drives.
  delete m_binder;
}

bool ScheduleWindow::opening() {
  m_schedule->open();
  m_choices = core::loadWeatherChoices(session());
  buildControls();
  m_opened = true;
  const QDate today = QDate::currentDate();
  showDay(today.year(), today.month(), today.day());
  if (QMdiArea* area = mainWindow().mdiArea()) {
    m_activation = connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
      if (w && w == frame()) focusReceived();
    });
  }
  QTimer::singleShot(0, this, [this] {
    if (m_agreementView) m_agreementView->setFocus(Qt::OtherFocusReason);
  });
  return true;
}

void ScheduleWindow::closing() {
  // Pending typing is written before the work areas go.
  if (!m_binder->focusedCell().empty()) m_protocol.lostFocus(m_binder->focusedCell());
  const QPoint p = storedPosition();
  m_schedule->close(p.x(), p.y());
  m_opened = false;
}

void ScheduleWindow::showError(const QString& message) { MessageService::error(this, message); }

bool ScheduleWindow::eventFilter(QObject* watched, QEvent* event) {
  // The agreement list getting the focus makes its row's contact current.
  if (m_opened && watched == m_agreementView && event->type() == QEvent::FocusIn &&
      m_schedule->lists().followAgreementContact())
    redrawContactGroup();
  return WindowBase::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Controls

void ScheduleWindow::buildControls() {
  m_binder = new EditProtocolBinder(m_protocol, this);
  connect(m_binder, &EditProtocolBinder::handlingFailed, this,
          [this](const QString&, const QString& message) { showError(message); });

  auto* left = new QVBoxLayout;
  left->addWidget(buildDayGroup());
  left->addWidget(buildCalendarGroup());
  left->addWidget(buildWeatherGroup());
  left->addStretch(1);

  auto* right = new QVBoxLayout;
  right->addWidget(buildContactGroup());
  right->addWidget(buildPersonalList(), 2);
  right->addWidget(buildAgreementList(), 3);

  auto* top = new QHBoxLayout;
  top->addLayout(left, 0);
  top->addLayout(right, 1);

  auto* all = new QVBoxLayout(this);
  all->addLayout(top, 3);
  all->addWidget(buildMemoList(), 1);
  resize(1000, 760);
}

QWidget* ScheduleWindow::buildDayGroup() {
  auto* group = new QGroupBox(QStringLiteral("날짜"), this);
  group->setObjectName(QStringLiteral("dayGroup"));
  auto* layout = new QGridLayout(group);
  m_calendar = new QCalendarWidget(group);
  m_calendar->setObjectName(QStringLiteral("calendar"));
  m_calendar->setGridVisible(true);
  m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  m_calendar->setDateRange(QDate(1900, 1, 1), QDate(2100, 12, 31));
  m_calendar->setLocale(QLocale(QLocale::Korean, QLocale::SouthKorea));
  m_calendar->setFirstDayOfWeek(Qt::Sunday);
  QTextCharFormat saturday = m_calendar->weekdayTextFormat(Qt::Saturday);
  saturday.setForeground(QColor(0, 0, 255));
  m_calendar->setWeekdayTextFormat(Qt::Saturday, saturday);
  connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] {
    if (!m_settingDay) dayChanged();
  });
  layout->addWidget(m_calendar, 0, 0, 1, 4);

  m_weekday = new QLabel(group);
  m_weekday->setObjectName(QStringLiteral("weekday"));
  m_weekday->setMinimumWidth(m_weekday->fontMetrics().horizontalAdvance(QStringLiteral("MMMM")));
  m_lunar = new DateBox(group);
  m_lunar->setObjectName(QStringLiteral("lunar"));
  m_lunar->setToolTip(QStringLiteral("음력-(년)"));
  setKoreanInput(m_lunar, KoreanInput::Off);
  m_lunar->setMaximumWidth(m_lunar->fontMetrics().horizontalAdvance(QStringLiteral("0000.00.00")) + 16);
  m_leap = new QCheckBox(group);
  m_leap->setObjectName(QStringLiteral("leap"));
  m_leap->setToolTip(QStringLiteral("윤달"));
  connect(m_leap, &QCheckBox::clicked, this, &ScheduleWindow::leapFlipped);

  m_protocol.addCell("lunar", {{}, [this](const core::RememberedValues&) { lunarDateLeft(); }});
  m_binder->bind(m_lunar, "lunar");

  layout->addWidget(label(QStringLiteral("음력"), group), 1, 0);
  layout->addWidget(m_lunar, 1, 1);
  layout->addWidget(m_leap, 1, 2);
  layout->addWidget(m_weekday, 1, 3, Qt::AlignRight);
  return group;
}

QWidget* ScheduleWindow::buildCalendarGroup() {
  auto* group = new QGroupBox(QStringLiteral("해·달·물때"), this);
  group->setObjectName(QStringLiteral("calendarGroup"));
  auto* layout = new QGridLayout(group);
  const int timeWidth = fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 14;
  const struct {
    const char* field;
    const char* tip;
    const char* caption;
  } sky[] = {{"sun1", "해뜨는-시", "해"}, {"sun2", "해지는-시", nullptr}, {"moon1", "달뜨는-시", "달"},
             {"moon2", "달지는-시", nullptr}};
  int column = 0;
  for (const auto& s : sky) {
    if (s.caption) layout->addWidget(label(QString::fromUtf8(s.caption), group), 0, column++);
    layout->addWidget(lineBox("calendar", s.field, QString::fromUtf8(s.tip), timeWidth), 0, column++);
  }
  layout->addWidget(label(QStringLiteral("물때"), group), 1, 0);
  layout->addWidget(label(QStringLiteral("조석"), group), 2, 0);
  QLineEdit* tide = lineBox("calendar", "tide", QStringLiteral("물때"), timeWidth + 20);
  setKoreanInput(tide, KoreanInput::On);
  layout->addWidget(tide, 1, 1, 1, 2);
  for (int i = 1; i <= 4; ++i) {
    const std::string n = std::to_string(i);
    const int row = 2 + (i - 1) / 2;
    const int col = 1 + 2 * ((i - 1) % 2);
    layout->addWidget(lineBox("calendar", "tide" + n + "1", QStringLiteral("조석-시"), timeWidth), row, col);
    layout->addWidget(lineBox("calendar", "tide" + n + "2", QStringLiteral("조고"), timeWidth), row, col + 1);
  }
  return group;
}

QWidget* ScheduleWindow::buildWeatherGroup() {
  auto* group = new QGroupBox(QStringLiteral("날씨"), this);
  group->setObjectName(QStringLiteral("weatherGroup"));
  auto* layout = new QGridLayout(group);
  const int numberWidth = fontMetrics().horizontalAdvance(QStringLiteral("-000.0")) + 14;
  // Each box with a short caption before it; the tooltips carry the full names.
  auto place = [&](QWidget* box, const QString& caption, int row, int column) {
    layout->addWidget(label(caption, group), row, column);
    layout->addWidget(box, row, column + 1);
  };
  place(choiceBox("weath", QStringLiteral("날씨"), m_choices.weather), QStringLiteral("날씨"), 0, 0);
  place(lineBox("diary", "rain", QStringLiteral("강수량"), numberWidth), QStringLiteral("강수"), 0, 2);
  place(lineBox("diary", "temp1", QStringLiteral("최저기온"), numberWidth), QStringLiteral("최저"), 0, 4);
  place(choiceBox("wind1", QStringLiteral("풍향"), m_choices.wind), QStringLiteral("풍향"), 1, 0);
  place(lineBox("diary", "wind2", QStringLiteral("풍속"), numberWidth), QStringLiteral("풍속"), 1, 2);
  place(lineBox("diary", "temp2", QStringLiteral("최고기온"), numberWidth), QStringLiteral("최고"), 1, 4);
  place(choiceBox("smog", QStringLiteral("부유물질"), m_choices.sight), QStringLiteral("부유"), 2, 0);
  place(lineBox("diary", "sight", QStringLiteral("시계"), numberWidth), QStringLiteral("시계"), 2, 2);
  place(lineBox("diary", "hum", QStringLiteral("습도"), numberWidth), QStringLiteral("습도"), 2, 4);
  place(lineBox("diary", "wave", QStringLiteral("파고"), numberWidth), QStringLiteral("파고"), 3, 4);
  GrowTextEdit* note = memoBox("diary", "note", QSize(0, 75), QSize(0, 20));
  note->setToolTip(QStringLiteral("일기"));
  layout->addWidget(label(QStringLiteral("일기"), group), 4, 0, Qt::AlignTop);
  layout->addWidget(note, 4, 1, 1, 5, Qt::AlignTop);
  return group;
}

QWidget* ScheduleWindow::buildContactGroup() {
  auto* group = new QGroupBox(QStringLiteral("거래처"), this);
  group->setObjectName(QStringLiteral("contactGroup"));
  auto* layout = new QGridLayout(group);
  const QFontMetrics fm = fontMetrics();

  m_contactName = new QLineEdit(group);
  m_contactName->setObjectName(QStringLiteral("ctname1"));
  m_contactName->setMaxLength(20);
  m_contactName->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("가나다라마바사아")) + 14);
  setKoreanInput(m_contactName, KoreanInput::On);
  m_boxes.push_back({m_contactName, "customer", "ctname1"});
  m_protocol.addCell("customer.ctname1",
                     {[this] { return core::RememberedValues{{"name", m_schedule->contactName()}}; },
                      [this](const core::RememberedValues& r) { contactNameLeft(r); }});
  m_binder->bind(m_contactName, "customer.ctname1");

  QLineEdit* area = lineBox("customer", "cttel1", QString(), fm.horizontalAdvance(QStringLiteral("00000")) + 14);
  QLineEdit* tel = lineBox("customer", "cttel2", QString(), fm.horizontalAdvance(QStringLiteral("000-0000-0000")) + 14);
  setKoreanInput(area, KoreanInput::Off);
  setKoreanInput(tel, KoreanInput::Off);
  QLineEdit* code = lineBox("customer", "ctcode4", QString(), fm.horizontalAdvance(QStringLiteral("MM00000")) + 14);
  code->setReadOnly(true);
  code->setFocusPolicy(Qt::ClickFocus);
  QLineEdit* address = lineBox("customer", "ctadress", QString(), 0);
  setKoreanInput(address, KoreanInput::On);

  auto* phone = button(QString(), QStringLiteral("telephone"), group);
  phone->setIcon(QIcon::fromTheme(QStringLiteral("call-start"), QIcon::fromTheme(QStringLiteral("phone"))));
  if (phone->icon().isNull()) phone->setText(QStringLiteral("☎"));
  phone->setToolTip(QStringLiteral("전화"));
  phone->setEnabled(false);  // the telephone dialog comes with the contact windows
  auto* choose = button(QStringLiteral("..."), QStringLiteral("chooseContact"), group);
  choose->setEnabled(false);  // the customer card comes with the contact windows
  auto* project = button(QStringLiteral("프로젝트"), QStringLiteral("project"), group);
  project->setEnabled(registry().hasFactory("owpt"));
  connect(project, &QPushButton::clicked, this, [this] { registry().show("owpt"); });

  layout->addWidget(m_contactName, 0, 0);
  layout->addWidget(area, 0, 1);
  layout->addWidget(tel, 0, 2);
  layout->addWidget(phone, 0, 3);
  layout->addWidget(code, 0, 4);
  layout->addWidget(choose, 0, 5);
  layout->addWidget(project, 0, 6);
  layout->addWidget(address, 1, 0, 1, 7);
  GrowTextEdit* memo = memoBox("customer", "ctmemo", QSize(523, 75), QSize(378, 20));
  layout->addWidget(memo, 2, 0, 1, 7, Qt::AlignLeft | Qt::AlignTop);
  return group;
}

QWidget* ScheduleWindow::buildPersonalList() {
  auto* group = new QGroupBox(QStringLiteral("기념일"), this);
  group->setObjectName(QStringLiteral("personalGroup"));
  const QFontMetrics fm = fontMetrics();
  m_personalView = listGrid("diary1", QStringLiteral("personal"), group);
  m_personalModel = &m_personalView->gridModel();
  GridColumn ymd = diaryDateColumn(fm);
  GridColumn item = styled(GridColumn::bound("item", QStringLiteral("기념일 명")), false);
  item.width = fm.horizontalAdvance(QStringLiteral("기념일기념일")) + 12;
  GridColumn note = plain(GridColumn::bound("note", QStringLiteral("비고")));
  note.width = fm.horizontalAdvance(QString(28, QLatin1Char('M')));
  GridColumn check = doneColumn(fm);
  m_personalView->setColumns({ymd, item, note, check});
  m_personalView->setGridToolTip(QStringLiteral("이태릭:정기,노랑:음력(갈색:윤달)표시"));
  setWidths(m_personalView);

  auto* layout = new QVBoxLayout(group);
  layout->addWidget(m_personalView, 1);
  layout->addLayout(listButtons(core::DiaryList::Personal, QStringLiteral("personal"), group));
  return group;
}

QWidget* ScheduleWindow::buildAgreementList() {
  auto* group = new QGroupBox(QStringLiteral("약정일"), this);
  group->setObjectName(QStringLiteral("agreementGroup"));
  const QFontMetrics fm = fontMetrics();
  // Created before the grid, so that Tab goes through them in the order they stand.
  m_scope = new OptionGroup({QStringLiteral("전체"), QStringLiteral("개별")}, Qt::Horizontal, group);
  m_scope->setObjectName(QStringLiteral("scope"));
  m_repetition =
      new OptionGroup({QStringLiteral("전체"), QStringLiteral("정기"), QStringLiteral("수시")}, Qt::Horizontal, group);
  m_repetition->setObjectName(QStringLiteral("repetition"));
  m_calendarKind =
      new OptionGroup({QStringLiteral("전체"), QStringLiteral("양력"), QStringLiteral("음력")}, Qt::Horizontal, group);
  m_calendarKind->setObjectName(QStringLiteral("calendarKind"));
  for (OptionGroup* g : {m_scope, m_repetition, m_calendarKind}) {
    g->setValue(1);
    connect(g, &OptionGroup::activated, this, [this](int) { optionChosen(); });
  }

  const store::Codec& codec = workspace().cursor("diary2").dbf().codec();
  core::TermGrammar grammar(codec, {{"item", core::TermKind::Contains}, {"note", core::TermKind::Contains}});
  m_condition = new ConditionPanel(std::move(grammar),
                                   {ConditionPanel::termBox(QStringLiteral("기념일"), QStringLiteral("name"), "item"),
                                    ConditionPanel::termBox(QStringLiteral("비고"), QStringLiteral("note"), "note")},
                                   group);
  m_condition->setObjectName(QStringLiteral("condition"));
  connect(m_condition, &ConditionPanel::conditionChanged, this, [this](const core::UserCondition& condition) {
    m_schedule->lists().setUserCondition(condition.tree());
    redrawAgreements();
  });
  connect(m_condition, &ConditionPanel::termRefused, this,
          [this](int, const QString& message) { showError(message); });

  m_agreementView = listGrid("diary2", QStringLiteral("agreements"), group);
  m_agreementModel = &m_agreementView->gridModel();
  GridColumn ymd = diaryDateColumn(fm);
  GridColumn who = styled(GridColumn::bound("ctname1", QStringLiteral("대상자 명")), false);
  who.width = fm.horizontalAdvance(QStringLiteral("대상자대상자")) + 12;
  GridColumn item = styled(GridColumn::bound("item", QStringLiteral("약정일 명")), false);
  item.width = fm.horizontalAdvance(QStringLiteral("약정일약정일")) + 12;
  GridColumn note = GridColumn::bound("note", QStringLiteral("비고"));
  note.width = fm.horizontalAdvance(QString(24, QLatin1Char('M')));
  note.style = [this](const GridRow& row) {
    const core::CellStyle s = core::agreementNoteStyle(row.text("ymd"), row.number("check"), m_schedule->chosenDay());
    CellStyle style;
    style.background = qcolor(s.background);
    style.foreground = qcolor(s.text);
    return style;
  };
  GridColumn check = doneColumn(fm);
  m_agreementView->setColumns({ymd, who, item, note, check});
  m_agreementView->setGridToolTip(QStringLiteral("이태릭:정기,노랑바탕:음력(갈색:윤달)표시"));
  setWidths(m_agreementView);
  // The agreement row's contact becomes the current contact whenever the row
  // changes (the grid has moved the shared cursor to it by then).
  connect(m_agreementView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid() && m_schedule->lists().followAgreementContact()) redrawContactGroup();
          });
  m_agreementView->installEventFilter(this);

  auto* options = new QHBoxLayout;
  options->addWidget(m_scope);
  options->addWidget(m_repetition);
  options->addWidget(m_calendarKind);
  options->addStretch(1);
  auto* layout = new QVBoxLayout(group);
  layout->addLayout(options);
  layout->addWidget(m_condition);
  layout->addWidget(m_agreementView, 1);
  layout->addLayout(listButtons(core::DiaryList::Agreement, QStringLiteral("agreement"), group));
  return group;
}

CursorGrid* ScheduleWindow::listGrid(const std::string& alias, const QString& name, QWidget* parent) {
  CursorGrid* view = gridView(workspace(), alias, name, parent);
  connect(view, &CursorGrid::editRefused, this, [this](int, int, const QString& message) { showError(message); });
  return view;
}

QHBoxLayout* ScheduleWindow::listButtons(core::DiaryList list, const QString& prefix, QWidget* group) {
  auto* add = button(QStringLiteral("추가"), prefix + QStringLiteral("Add"), group);
  auto* del = button(QStringLiteral("삭제"), prefix + QStringLiteral("Delete"), group);
  auto* reg = button(QStringLiteral("등록"), prefix + QStringLiteral("Register"), group);
  auto* past = button(QStringLiteral("전날 자료"), prefix + QStringLiteral("Past"), group);
  past->setEnabled(false);  // the past-data search comes with its own window
  connect(add, &QPushButton::clicked, this, [this, list] { this->add(list); });
  connect(del, &QPushButton::clicked, this, [this, list] { remove(list); });
  connect(reg, &QPushButton::clicked, this, [this, list] { registerRow(list); });
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {add, del, reg, past}) buttons->addWidget(b);
  buttons->addStretch(1);
  return buttons;
}

QWidget* ScheduleWindow::buildMemoList() {
  auto* group = new QGroupBox(QStringLiteral("메모"), this);
  group->setObjectName(QStringLiteral("memoGroup"));
  const QFontMetrics fm = fontMetrics();
  m_memoView = listGrid("mpjt", QStringLiteral("memos"), group);
  m_memoModel = &m_memoView->gridModel();
  GridColumn ymd = GridColumn::bound("ymd", QStringLiteral("년월일"));
  ymd.readOnly = true;
  ymd.headerBackground = QColor(255, 255, 128);
  ymd.width = fm.horizontalAdvance(QStringLiteral("0000.00.000"));
  GridColumn pname = GridColumn::bound("pname", QStringLiteral("프로젝트 명"));
  pname.width = fm.horizontalAdvance(QString(16, QLatin1Char('M')));
  GridColumn p1 = GridColumn::bound("process1", QStringLiteral("대일정"));
  p1.width = fm.horizontalAdvance(QStringLiteral("대일정대일정")) + 12;
  GridColumn p2 = GridColumn::bound("process2", QStringLiteral("소일정"));
  p2.width = p1.width;
  GridColumn note = GridColumn::bound("note", QStringLiteral("내용"));
  note.width = fm.horizontalAdvance(QString(40, QLatin1Char('M')));
  GridColumn check = doneColumn(fm);
  m_memoView->setColumns({ymd, pname, p1, p2, note, check});
  setWidths(m_memoView);
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(m_memoView);
  return group;
}

QLineEdit* ScheduleWindow::lineBox(const std::string& alias, const std::string& field, const QString& toolTip,
                                   int width) {
  auto* box = new QLineEdit(this);
  box->setObjectName(qs(field));
  box->setToolTip(toolTip);
  if (width > 0) box->setFixedWidth(width);
  const store::DbfTable& table = workspace().cursor(alias).dbf();
  const int f = table.requireField(field);
  const store::Field& info = table.field(f);
  if (!store::isMemoType(info.type)) box->setMaxLength(info.length);
  if (info.type == store::FieldType::Numeric) {
    box->setAlignment(Qt::AlignRight);
    setKoreanInput(box, KoreanInput::Off);
  }
  bindBox(box, alias, field);
  return box;
}

QComboBox* ScheduleWindow::choiceBox(const std::string& field, const QString& toolTip,
                                     const std::vector<std::string>& items) {
  auto* box = new QComboBox(this);
  box->setObjectName(qs(field));
  box->setToolTip(toolTip);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("가나다라")) + 30);
  for (const std::string& item : items) box->addItem(qs(item));
  setKoreanInput(box, KoreanInput::On);
  bindBox(box, "diary", field);
  return box;
}

GrowTextEdit* ScheduleWindow::memoBox(const std::string& alias, const std::string& field, QSize focused,
                                      QSize unfocused) {
  auto* box = new GrowTextEdit(this);
  box->setObjectName(qs(alias + "_" + field));
  box->setSizes(focused, unfocused);
  setKoreanInput(box, KoreanInput::On);
  bindBox(box, alias, field);
  return box;
}

void ScheduleWindow::bindBox(QWidget* box, const std::string& alias, const std::string& field) {
  m_boxes.push_back({box, alias, field});
  const std::string cell = alias + "." + field;
  const std::size_t index = m_boxes.size() - 1;
  m_protocol.addCell(cell, {{}, [this, index](const core::RememberedValues&) { writeBox(m_boxes[index]); }});
  m_binder->bind(box, cell);
}

store::RecNo ScheduleWindow::rowOf(const std::string& alias) const {
  if (alias == "calendar") return m_rows.calendar;
  if (alias == "diary") return m_rows.diary;
  if (alias == "customer") return m_rows.contact;
  return 0;
}

namespace {

QString boxText(QWidget* box) {
  if (auto* line = qobject_cast<QLineEdit*>(box)) return line->text();
  if (auto* combo = qobject_cast<QComboBox*>(box)) return combo->currentText();
  if (auto* text = qobject_cast<QPlainTextEdit*>(box)) return text->toPlainText();
  return {};
}

void setBoxText(QWidget* box, const QString& text) {
  const QSignalBlocker blocker(box);
  if (auto* line = qobject_cast<QLineEdit*>(box)) {
    line->setText(text);
    line->setCursorPosition(0);
  } else if (auto* combo = qobject_cast<QComboBox*>(box)) {
    combo->setEditText(text);
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(box)) {
    edit->setPlainText(text);
  }
}

}  // namespace

void ScheduleWindow::writeBox(const BoundBox& bound) {
  const store::RecNo recno = rowOf(bound.alias);
  store::Cursor& cursor = workspace().cursor(bound.alias);
  try {
    if (recno == 0) {
      redrawBoxes(bound.alias);
      return;
    }
    if (cursor.recno() != recno) cursor.go(recno);
    const std::string text = boxText(bound.box).toStdString();
    if (text != cursor.trimmed(bound.field)) {
      // Each field takes the text in its own form (numbers as typed, texts as they are).
      // A value the field cannot hold throws before anything is written.
      const int field = cursor.field(bound.field);
      cursor.replace([&](store::DbfTable& t, store::Record& r) { t.setValueText(r, field, text); });
    }
  } catch (const store::Error& e) {
    showError(QString::fromUtf8(e.what()));
  }
  // The box shows what was stored (numbers as the field formats them).
  redrawBoxes(bound.alias);
}

// ---------------------------------------------------------------------------
// The day and its redraws

void ScheduleWindow::showDay(int year, int month, int day) {
  {
    const QSignalBlocker blocker(m_calendar);
    m_settingDay = true;
    m_calendar->setSelectedDate(QDate(year, month, day));
    m_settingDay = false;
  }
  dayChanged();
}

void ScheduleWindow::dayChanged() {
  const QDate d = m_calendar->selectedDate();
  try {
    m_schedule->setDay(d.year(), d.month(), d.day());
  } catch (const store::Error& e) {
    showError(QString::fromUtf8(e.what()));
  }
  redrawDay();
  redrawPersonal();
  redrawAgreements();
  redrawMemos();
}

void ScheduleWindow::moveToScheduleDay() {
  const QDate d(m_schedule->year(), m_schedule->month(), m_schedule->day());
  showDay(d.year(), d.month(), d.day());
}

void ScheduleWindow::redrawDay() {
  m_rows = m_schedule->currentRows();
  const core::Rgb c = m_schedule->weekdayColour();
  m_weekday->setText(qs(m_schedule->weekdayName()).trimmed());
  QPalette p = m_weekday->palette();
  p.setColor(QPalette::WindowText, qcolor(c));
  m_weekday->setPalette(p);
  m_lunar->setDate(qs(m_schedule->lunarDate()));
  {
    const QSignalBlocker blocker(m_leap);
    m_leap->setChecked(m_schedule->leapMonth());
    m_leap->setText(m_schedule->leapMonth() ? QStringLiteral("윤달") : QString());
  }
  redrawBoxes("calendar");
  redrawBoxes("diary");
  redrawContactGroup();
}

void ScheduleWindow::redrawBoxes(const std::string& alias) {
  const store::RecNo recno = rowOf(alias);
  store::Cursor& cursor = workspace().cursor(alias);
  if (recno != 0 && cursor.recno() != recno) cursor.go(recno);
  for (const BoundBox& b : m_boxes) {
    if (b.alias != alias) continue;
    const bool present = recno != 0 && !cursor.eof();
    setBoxText(b.box, present ? qs(cursor.trimmed(b.field)).trimmed() : QString());
    if (auto* line = qobject_cast<QLineEdit*>(b.box)) {
      if (b.field != "ctcode4") line->setReadOnly(!present);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(b.box)) {
      text->setReadOnly(!present);
    } else {
      b.box->setEnabled(present);
    }
  }
}

void ScheduleWindow::redrawContactGroup() {
  m_rows.contact = m_schedule->currentRows().contact;
  redrawBoxes("customer");
}

void ScheduleWindow::redrawPersonal() { relist(m_personalView); }

void ScheduleWindow::redrawAgreements() {
  m_schedule->lists().redrawAgreements();
  relist(m_agreementView);
}

void ScheduleWindow::redrawMemos() {
  m_schedule->positionMemos();
  relist(m_memoView);
}

void ScheduleWindow::redrawContactAndAgreements() {
  redrawContactGroup();
  redrawAgreements();
}

void ScheduleWindow::positionListsOnDay() {
  m_schedule->lists().positionOnDay();
  relist(m_personalView);
  relist(m_agreementView);
}

void ScheduleWindow::focusReceived() {
  if (!m_opened) return;
  if (m_schedule->focusGained()) redrawContactGroup();
  m_memoView->redraw();
}

// ---------------------------------------------------------------------------
// Lunar date and leap box

void ScheduleWindow::lunarDateLeft() {
  if (m_schedule->enterLunarDate(m_lunar->date().toStdString(), m_leap->isChecked()))
    moveToScheduleDay();
  else
    m_lunar->setDate(qs(m_schedule->lunarDate()));
}

void ScheduleWindow::leapFlipped(bool ticked) {
  if (m_schedule->setLeap(ticked)) {
    moveToScheduleDay();
  } else {
    const QSignalBlocker blocker(m_leap);
    m_leap->setChecked(m_schedule->leapMonth());
  }
  m_leap->setText(m_leap->isChecked() ? QStringLiteral("윤달") : QString());
}

void ScheduleWindow::contactNameLeft(const core::RememberedValues& remembered) {
  auto it = remembered.find("name");
  const std::string old = it == remembered.end() ? std::string() : it->second;
  if (m_rows.contact == 0) return;
  store::Cursor& customer = workspace().cursor("customer");
  if (customer.recno() != m_rows.contact) customer.go(m_rows.contact);
  try {
    m_schedule->renameContact(old, m_contactName->text().toStdString());
  } catch (const store::Error& e) {
    showError(QString::fromUtf8(e.what()));
  }
  redrawContactGroup();
  m_agreementModel->redraw();
}

// ---------------------------------------------------------------------------
// The list commands

void ScheduleWindow::showOptions() {
  const core::DiaryLists& lists = m_schedule->lists();
  m_scope->setValue(lists.contactScope() == core::ContactScope::All ? 1 : 2);
  m_repetition->setValue(static_cast<int>(lists.repetition()) + 1);
  m_calendarKind->setValue(static_cast<int>(lists.calendarKind()) + 1);
}

void ScheduleWindow::optionChosen() {
  m_schedule->lists().setOptions(m_scope->value() == 2 ? core::ContactScope::Single : core::ContactScope::All,
                                 static_cast<core::RepetitionOption>(std::max(0, m_repetition->value() - 1)),
                                 static_cast<core::CalendarOption>(std::max(0, m_calendarKind->value() - 1)));
  redrawAgreements();
}

void ScheduleWindow::add(core::DiaryList list) {
  try {
    const core::AddResult result = m_schedule->lists().add(list);
    if (list == core::DiaryList::Personal) {
      relist(m_personalView);
      focusColumn(m_personalView, 1);  // the user types the name next
      return;
    }
    showOptions();
    // Without a contact the user would choose one on the customer card, which
    // comes with the contact windows; the list shows the new options.
    if (result == core::AddResult::ChooseContact && registry().hasFactory("cstmr")) registry().show("cstmr", "schedule");
    relist(m_agreementView);
    if (result == core::AddResult::Added) focusColumn(m_agreementView, 2);
  } catch (const store::Error& e) {
    showError(QString::fromUtf8(e.what()));
  }
}

void ScheduleWindow::remove(core::DiaryList list) {
  CursorGrid* view = list == core::DiaryList::Personal ? m_personalView : m_agreementView;
  try {
    if (m_schedule->lists().remove(list)) {
      // The marked row is hidden: the list shows its neighbour.
      relist(view);
      view->setFocus(Qt::OtherFocusReason);
    }
  } catch (const store::Error& e) {
    showError(QString::fromUtf8(e.what()));
  }
}

void ScheduleWindow::registerRow(core::DiaryList list) {
  try {
    const auto registration = m_schedule->lists().registerRow(list);
    if (!registration) return;
    // The anniversary editor opens on it when that window exists.
    if (registry().hasFactory("ombs")) registry().show("ombs", registration->mode);
  } catch (const store::Error& e) {
    showError(QString::fromUtf8(e.what()));
  }
}

void registerScheduleWindow(WindowRegistry& registry) {
  registry.registerFactory(ScheduleWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<ScheduleWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
