// The schedule window as the user meets it, opened by the window harness over a
// fixture program directory: the day and its calendar and weather rows, the
// diary lists with their colours and commands, the write rule in boxes and
// cells, the rename question, the condition box, and the error boundary.
#include <QCalendarWidget>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QScrollBar>
#include <QDate>
#include <QFont>
#include <QStatusBar>
#include <fstream>

#include "store/number_text.h"
#include "store/workspace.h"
#include "ui/accessible_names.h"
#include "ui/contacts/customer_window.h"
#include "ui/diary/schedule_window.h"
#include "ui/widgets/condition_panel.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/cursor_grid_model.h"
#include "ui/widgets/date_box.h"
#include "ui/widgets/option_group.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

std::string dayAfter(int days) {
  return QDate::currentDate().addDays(days).toString(QStringLiteral("yyyy.MM.dd")).toStdString();
}
std::string today() { return dayAfter(0); }

struct DiaryRow {
  std::string ctcode4, ctname1, ymd, item, id1, id2;
};

// The calendar covers 40 days either side of today, today with its lunar date
// and sunrise; the year diary holds the rows given; the project memos three.
class Schedule : public WindowHarness {
 public:
  explicit Schedule(std::vector<DiaryRow> rows = {})
      : WindowHarness([rows](store::Workspace& ws, const fs::path& dir) {
          store::Cursor& calendar = ws.use(dir / "diary" / "calendar.dbf");
          for (int d = -40; d <= 40; ++d)
            calendar.appendBlank([d](store::DbfTable& t, store::Record& r) {
              t.setText(r, t.requireField("ymd"), dayAfter(d));
              if (d == 0) {
                t.setText(r, t.requireField("lymd"), "2026.11.03");
                t.setText(r, t.requireField("sun1"), "07:45");
              }
            });
          store::Cursor& mdiary = ws.use(dir / "diary" / "mdiary.dbf");
          for (const DiaryRow& row : rows)
            mdiary.appendBlank([&](store::DbfTable& t, store::Record& r) {
              for (auto [f, v] : {std::pair{"ctcode4", &row.ctcode4}, {"ctname1", &row.ctname1}, {"ymd", &row.ymd},
                                  {"item", &row.item}, {"id1", &row.id1}, {"id2", &row.id2}})
                t.setText(r, t.requireField(f), *v);
            });
          // A second contact beside the delivered 견본상사, placed after it.
          store::Cursor& customer = ws.use(dir / "basedata" / "customer.dbf");
          customer.appendBlank([](store::DbfTable& t, store::Record& r) {
            t.setText(r, t.requireField("ctcode4"), "CB00002");
            t.setText(r, t.requireField("ctname1"), "둘째상사");
          });
          store::Cursor& mpjt = ws.use(dir / "project" / "mpjt.dbf");
          for (int offset : {-2, 3, 9})
            mpjt.appendBlank([&](store::DbfTable& t, store::Record& r) {
              t.setText(r, t.requireField("ymd"), dayAfter(offset));
              t.setText(r, t.requireField("pname"), "교량_2026_001");
              t.setText(r, t.requireField("note"), "memo " + std::to_string(offset));
            });
        }) {
    window = open<ScheduleWindow>("oscd");
  }

  // The rows of a table with this day, counted in a workspace of their own.
  int rowsOn(const char* table, const std::string& ymd) {
    store::Workspace ws;
    store::Cursor& c = ws.use(dir() / "diary" / table);
    int n = 0;
    for (c.goTop(); !c.eof(); c.skip()) n += c.trimmed("ymd") == ymd;
    return n;
  }
  QString text(const QString& box) { return find<QLineEdit>(box)->text(); }
  store::Cursor& cursor(const char* alias) { return workspace.cursor(alias); }

  ScheduleWindow* window = nullptr;
};

QStringList column(CursorGridModel* model, int c) {
  model->listAll();
  QStringList out;
  for (int r = 0; r < model->rowCount(); ++r) out << model->data(model->index(r, c)).toString().trimmed();
  return out;
}

TEST(ScheduleWindow, OpensOnTodayWithItsCalendarAndWeatherRows) {
  Schedule s;
  ASSERT_NE(s.window, nullptr);
  EXPECT_EQ(s.window->frame()->windowTitle(), QStringLiteral("스케줄(Schedule)"));
  EXPECT_EQ(s.find<DateBox>(QStringLiteral("lunar"))->date(), QStringLiteral("2026.11.03"));
  EXPECT_EQ(s.text(QStringLiteral("sun1")), QStringLiteral("07:45"));
  EXPECT_EQ(s.rowsOn("diary.dbf", today()), 1);
  // The month calendar offers the days the delivered calendar covers.
  auto* calendar = s.find<QCalendarWidget>(QStringLiteral("calendar"));
  EXPECT_EQ(calendar->minimumDate(), QDate::currentDate().addDays(-40));
  EXPECT_EQ(calendar->maximumDate(), QDate::currentDate().addDays(40));

  // Picking another day is a day change: that day has no lunar date here.
  calendar->setSelectedDate(QDate::currentDate().addDays(1));
  EXPECT_EQ(s.window->schedule().chosenDay(), dayAfter(1));
  EXPECT_TRUE(s.find<DateBox>(QStringLiteral("lunar"))->isEmptyDate());
  EXPECT_TRUE(s.text(QStringLiteral("sun1")).isEmpty());
  EXPECT_EQ(s.rowsOn("diary.dbf", dayAfter(1)), 1);

  // A day beyond the calendar (a lunar date past its end leads there) shows
  // empty calendar values and is visited once, not also at the calendar's end.
  s.window->showDay(2101, 1, 5);
  EXPECT_EQ(s.window->schedule().chosenDay(), "2101.01.05");
  EXPECT_EQ(s.rowsOn("diary.dbf", "2101.01.05"), 1);
  EXPECT_EQ(s.rowsOn("diary.dbf", dayAfter(40)), 0);

  // Opened again, today gets no second weather row.
  ASSERT_TRUE(s.window->closeWindow());
  QApplication::processEvents();
  s.window = s.open<ScheduleWindow>("oscd");
  EXPECT_EQ(s.rowsOn("diary.dbf", today()), 1);
}

TEST(ScheduleWindow, ListsShowTheirRowsWithTheColoursOfTheirKind) {
  Schedule s({{"", "", dayAfter(1), "생일", "1", "1"},
              {"", "", dayAfter(2), "결혼기념", "2", "2"},
              {"", "", dayAfter(3), "회의", "", ""},
              {"CA00001", "견본상사", dayAfter(-1), "납품", "", ""},
              {"CA00001", "견본상사", dayAfter(4), "수금", "", ""}});
  CursorGridModel* personal = &s.window->personalView()->gridModel();
  EXPECT_EQ(column(personal, 1), (QStringList{QStringLiteral("생일"), QStringLiteral("결혼기념"), QStringLiteral("회의")}));
  // Lunar yearly: light yellow, italic date; leap monthly: brown text, underlined.
  EXPECT_EQ(personal->data(personal->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 196));
  EXPECT_TRUE(personal->data(personal->index(0, 0), Qt::FontRole).value<QFont>().italic());
  EXPECT_FALSE(personal->data(personal->index(0, 0), Qt::FontRole).value<QFont>().underline());
  EXPECT_EQ(personal->data(personal->index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(128, 0, 0));
  EXPECT_TRUE(personal->data(personal->index(1, 0), Qt::FontRole).value<QFont>().underline());
  EXPECT_EQ(personal->data(personal->index(2, 0), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 255));

  CursorGridModel* agreements = &s.window->agreementView()->gridModel();
  EXPECT_EQ(column(agreements, 2), (QStringList{QStringLiteral("납품"), QStringLiteral("수금")}));
  EXPECT_EQ(s.window->agreementView()->currentIndex().row(), 1);  // the first row dated today or later
  EXPECT_EQ(agreements->data(agreements->index(0, 3), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_EQ(agreements->data(agreements->index(1, 3), Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));

  // Another window moved the current contact; the window getting the focus
  // makes the agreement row's contact current again, and the group shows it.
  store::Cursor& customer = s.cursor("customer");
  customer.go(0);
  s.window->focusReceived();
  EXPECT_EQ(customer.trimmed("ctcode4"), "CA00001");
  EXPECT_EQ(s.session.dctcode4, "CA00001");
  EXPECT_EQ(s.text(QStringLiteral("ctname1")), QStringLiteral("견본상사"));
  // The same when the agreement list gets the focus.
  customer.go(0);
  s.focus(s.window->personalView());
  s.focus(s.window->agreementView());
  EXPECT_EQ(customer.trimmed("ctcode4"), "CA00001");
}

// The contact group shows the contact that goes with the agreement list's row
// before the window shows: the list taking the focus (which makes its first
// row current when none is) and the window's activation change nothing then,
// so a screen reader is not told of six boxes changing as the window appears.
struct FirstContactCase {
  int days;  // of the agreements, from today; more of them than the list shows
  bool lastRowsInSight;
};

class FirstContact : public ::testing::TestWithParam<FirstContactCase> {};

TEST_P(FirstContact, IsShownBeforeTheWindowShowsAndStays) {
  // What the name box shows when it shows, and every change after.
  struct Watch : QObject {
    QStringList texts;
    bool eventFilter(QObject* o, QEvent* e) override {
      auto* box = qobject_cast<QLineEdit*>(o);
      if (e->type() == QEvent::Show && box && box->objectName() == QStringLiteral("ctname1") && texts.isEmpty()) {
        texts << box->text();
        connect(box, &QLineEdit::textChanged, this, [this](const QString& t) { texts << t; });
      }
      return false;
    }
  } watch;
  qApp->installEventFilter(&watch);
  std::vector<DiaryRow> rows;
  for (int i = 0; i < 30; ++i) rows.push_back({"CB00002", "둘째상사", dayAfter(GetParam().days), "납품", "", ""});
  Schedule s(rows);
  s.settle();
  qApp->removeEventFilter(&watch);

  EXPECT_EQ(watch.texts, QStringList{QStringLiteral("둘째상사")});
  // Where the list and the contact end up is what the focus made of them before.
  CursorGrid* agreements = s.window->agreementView();
  EXPECT_TRUE(agreements->hasFocus());
  EXPECT_EQ(agreements->currentIndex().row(), 0);
  EXPECT_EQ(s.cursor("diary2").recno(), agreements->gridModel().recnoAt(0));
  // The rows in sight are those the opening showed: past the end of the view
  // its last rows, though the first is current.
  QScrollBar* bar = agreements->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value() > 0, GetParam().lastRowsInSight) << bar->value();
  EXPECT_EQ(s.session.dctcode4, "CB00002");
}

// Agreements to come: the first is the list's row. Only past ones: the cursor
// is past the end, the list shows its last rows and the focus makes the first
// row listed current.
INSTANTIATE_TEST_SUITE_P(ScheduleWindow, FirstContact,
                         ::testing::Values(FirstContactCase{1, false}, FirstContactCase{-1, true}));

// "<<" on the customer card opened for a contact hands the chosen card to the
// schedule through the pick target it was opened with: the card closes and the
// contact group shows the card.
TEST(ScheduleWindow, AContactPickedOnTheCustomerCardBecomesTheScheduleContact) {
  Schedule s({{"ZZ99999", "없는 거래처", dayAfter(1), "납품", "", ""}});
  s.focus(s.window->agreementView());
  s.press(QStringLiteral("agreementAdd"));
  auto* card = s.registry.windowAs<CustomerWindow>(core::window::cstmr);
  ASSERT_NE(card, nullptr);
  EXPECT_NE(s.text(QStringLiteral("ctname1")), QStringLiteral("견본상사"));
  store::Cursor& cards = card->list()->cursor();
  cards.setOrder("ctc4");
  ASSERT_TRUE(cards.seek("CA00001"));
  card->list()->syncToCursor();
  card->findChild<QPushButton*>(QStringLiteral("giveBack"))->click();
  s.settle();
  EXPECT_FALSE(s.registry.isOpen(core::window::cstmr));
  EXPECT_EQ(s.cursor("customer").trimmed("ctcode4"), "CA00001");
  EXPECT_EQ(s.window->findChild<QLineEdit*>(QStringLiteral("ctname1"))->text(), QStringLiteral("견본상사"));
}

// The lists' columns end at the right edge of their grids: the remarks or
// content column takes the width the others leave.
TEST(ScheduleWindow, ListColumnsReachTheRightEdgeWithTheRemarksColumnWidest) {
  Schedule s;
  s.settle();
  for (auto [name, note] : {std::pair{"personal", 2}, {"agreements", 3}, {"memos", 4}}) {
    auto* grid = s.find<CursorGrid>(QString::fromUtf8(name));
    ASSERT_NE(grid, nullptr);
    int sum = 0;
    for (int i = 0; i < grid->model()->columnCount(); ++i) sum += grid->columnWidth(i);
    EXPECT_EQ(sum, grid->viewport()->width()) << name;
    EXPECT_EQ(grid->fillColumn(), note) << name;
  }
}

TEST(ScheduleWindow, AddAndDeleteGoThroughTheMessageBoxes) {
  Schedule s({{"", "", dayAfter(5), "생일", "", ""}});
  CursorGridModel* personal = &s.window->personalView()->gridModel();
  s.press(QStringLiteral("personalAdd"));
  ASSERT_EQ(column(personal, 0), (QStringList{QString::fromStdString(today()), QString::fromStdString(dayAfter(5))}));
  EXPECT_EQ(s.window->personalView()->currentIndex(), personal->index(0, 1));  // the name is typed next

  // Cancel leaves the row; OK hides it.
  s.answers.replies = {false, true};
  s.press(QStringLiteral("personalDelete"));
  EXPECT_EQ(column(personal, 1).size(), 2);
  s.press(QStringLiteral("personalDelete"));
  EXPECT_EQ(column(personal, 1), QStringList{QStringLiteral("생일")});
  ASSERT_EQ(s.answers.seen.size(), 2u);
  const QString question = QString::fromStdString("(" + today() + " " + std::string(10, ' ') + ") 항목을 삭제할까요?");
  EXPECT_EQ(s.answers.seen[0].text, question);
  EXPECT_EQ(s.answers.seen[1].text, question);
}

TEST(ScheduleWindow, AnAgreementWithoutAContactOpensTheCustomerCardAndTheListShowsItsScope) {
  // The agreement row's contact code names no contact: no current contact.
  Schedule s({{"ZZ99999", "없는 거래처", dayAfter(1), "납품", "", ""}});
  ASSERT_EQ(column(&s.window->agreementView()->gridModel(), 2).size(), 1);
  s.focus(s.window->agreementView());
  ASSERT_TRUE(s.cursor("customer").eof());
  s.press(QStringLiteral("agreementAdd"));
  // The user is sent to the customer card, opened for the schedule window, to choose the contact.
  EXPECT_TRUE(s.answers.seen.empty());
  WindowBase* card = s.registry.window(core::window::cstmr);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->mode(), "schedule");
  card->closeWindow();
  // The scope is "개별" now and the list shows it: no contact, no rows; nothing added.
  EXPECT_EQ(s.find<OptionGroup>(QStringLiteral("scope"))->value(), 2);
  EXPECT_EQ(s.window->agreementView()->gridModel().rowCount(), 0);
  EXPECT_EQ(s.rowsOn("mdiary.dbf", today()), 0);

  // "등록" says what it did in the status line.
  s.press(QStringLiteral("agreementRegister"));
  EXPECT_EQ(s.main.statusBar()->currentMessage(), QStringLiteral("등록할 줄이 없습니다. 목록에서 줄을 먼저 고르십시오."));
  s.press(QStringLiteral("personalAdd"));
  s.press(QStringLiteral("personalRegister"));
  EXPECT_TRUE(s.main.statusBar()->currentMessage().startsWith(QStringLiteral("기념일로 등록했습니다")));
}

TEST(ScheduleWindow, TypingIntoANewAgreementUnderAConditionNeverReachesAnotherRow) {
  Schedule s({{"CA00001", "견본상사", today(), "납품", "", ""}, {"CA00001", "견본상사", today(), "수금", "", ""}});
  s.type(QStringLiteral("name"), QStringLiteral("수금"));
  s.press(QStringLiteral("and"));
  ASSERT_EQ(column(&s.window->agreementView()->gridModel(), 2), QStringList{QStringLiteral("수금")});
  auto rows = [&] {
    std::vector<std::string> out;
    store::Workspace ws;
    store::Cursor& c = ws.use(s.dir() / "diary" / "mdiary.dbf");
    for (c.goTop(); !c.eof(); c.skip()) out.push_back(c.text("item") + c.text("note") + c.text("ctcode4"));
    return out;
  };
  const std::vector<std::string> before = rows();

  s.press(QStringLiteral("agreementAdd"));
  typeKeys(s.window->agreementView(), QStringLiteral("방문"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();
  const std::vector<std::string> after = rows();
  ASSERT_EQ(after.size(), before.size() + 1);
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << "row " << i + 1;
  EXPECT_EQ(after.back().substr(0, 6), "방문");
}

TEST(ScheduleWindow, BoxesAreWrittenWhenLeftOrOnEnterAndMoveOnWhenFull) {
  Schedule s;
  store::Cursor& diary = s.cursor("diary");
  s.type(QStringLiteral("rain"), QStringLiteral("12.5"));
  s.key(Qt::Key_Return);  // commits and moves on
  EXPECT_DOUBLE_EQ(diary.number("rain"), 12.5);
  EXPECT_EQ(QApplication::focusWidget(), s.find(QStringLiteral("temp1")));
  // Typed full: "-12.5" fills N(5,1), and the focus moves on by itself.
  typeKeys(QApplication::focusWidget(), QStringLiteral("-12.5"));
  QApplication::processEvents();
  EXPECT_NE(QApplication::focusWidget(), s.find(QStringLiteral("temp1")));
  EXPECT_DOUBLE_EQ(diary.number("temp1"), -12.5);

  // The diary note is a memo: typed text goes into the memo file.
  s.type(QStringLiteral("diary_note"), QStringLiteral("fog in the morning"));
  s.focus(s.find(QStringLiteral("sun1")));
  EXPECT_EQ(diary.text("note"), "fog in the morning");
  EXPECT_TRUE(s.answers.seen.empty());
}

// Enter in an editable weather list and in a condition value box takes the
// text and moves on, as in the other boxes.
TEST(ScheduleWindow, EnterInTheWeatherListsAndTheConditionBoxesMovesOn) {
  Schedule s;
  for (const char* field : {"weath", "wind1", "smog"}) {
    QWidget* box = s.find(QString::fromLatin1(field));
    ASSERT_NE(box, nullptr) << field;
    s.focus(box);
    typeKeys(QApplication::focusWidget(), QStringLiteral("안개"));
    s.key(Qt::Key_Return);
    EXPECT_EQ(s.cursor("diary").trimmed(field), "안개") << field;
    EXPECT_FALSE(box->hasFocus() || box->isAncestorOf(QApplication::focusWidget())) << field;
  }
  QWidget* value = s.window->conditionPanel()->box(1);
  ASSERT_NE(value, nullptr);
  s.focus(value);
  typeKeys(value, QStringLiteral("수금"));
  s.key(Qt::Key_Return);
  EXPECT_FALSE(value->hasFocus());
  EXPECT_EQ(qobject_cast<QLineEdit*>(value)->text(), QStringLiteral("수금"));
}

// The write rule, the same through a box and through a grid cell.
struct RuleCase {
  const char* name;
  bool paste;          // the text goes in at once, not key by key
  const char* typed;
  const char* stored;  // what the field holds afterwards (trimmed)
  const char* said;    // a part of the message, or "" for none
};

// The case as the test log names it.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class WriteRuleInABox : public ::testing::TestWithParam<RuleCase> {};

// The tide box `tide` is C(6), the rainfall box `rain` N(5,1).
TEST_P(WriteRuleInABox, TakesWhatFitsAndRefusesTheRestWithOneMessage) {
  const RuleCase& c = GetParam();
  Schedule s;
  const bool number = std::string(c.name).rfind("Number", 0) == 0;
  const QString box = number ? QStringLiteral("rain") : QStringLiteral("tide");
  const char* field = number ? "rain" : "tide";
  store::Cursor& row = number ? s.cursor("diary") : s.cursor("calendar");
  if (c.paste)
    s.paste(box, QString::fromUtf8(c.typed));
  else
    s.type(box, QString::fromUtf8(c.typed));
  if (s.find(box)->hasFocus()) s.leave();
  QApplication::processEvents();
  EXPECT_EQ(number ? store::roundedDecimal(row.number(field), 1) : row.trimmed(field), c.stored);
  if (*c.said) {
    ASSERT_EQ(s.answers.seen.size(), 1u);
    EXPECT_TRUE(s.answers.seen[0].text.contains(QString::fromUtf8(c.said))) << s.answers.seen[0].text.toStdString();
    // The typed text stays for correction, in the box that has the focus again;
    // Escape gives it up, and leaving then says nothing more.
    EXPECT_EQ(s.text(box), QString::fromUtf8(c.typed));
    EXPECT_TRUE(s.find(box)->hasFocus());
    s.key(Qt::Key_Escape);
    EXPECT_TRUE(s.text(box).isEmpty());  // nothing was stored in the row
    s.leave();
    EXPECT_EQ(s.answers.seen.size(), 1u);
  } else {
    EXPECT_TRUE(s.answers.seen.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteRuleInABox,
    ::testing::Values(RuleCase{"AsciiAtTheWidth", false, "abcdef", "abcdef", ""},
                      RuleCase{"AsciiOneOverStops", false, "abcdefg", "abcdef", ""},
                      RuleCase{"KoreanNeverStraddlesTheLastByte", false, "abc가나", "abc가", ""},
                      RuleCase{"OutsideTheCodePage", false, "물😀", "", "'물때'에 넣을 수 없는 문자"},
                      RuleCase{"PastedTooLong", true, "가나다라마", "", "6바이트(한글 3자"},
                      RuleCase{"NumberLettersAreNotTaken", false, "12a", "12.0", ""},
                      RuleCase{"NumberStopsAtTheWholeDigitsTheFieldHolds", false, "1234", "123.0", ""},
                      RuleCase{"NumberTheSignTakesAPosition", false, "-999", "-99.0", ""},
                      RuleCase{"NumberPastedWithLetters", true, "12a", "0.0", "'강수량'에는 숫자와"},
                      RuleCase{"NumberTwoPoints", true, "1.2.3", "0.0", "소수점 하나"},
                      RuleCase{"NumberSignInside", true, "12-3", "0.0", "-99.9부터 999.9까지"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteRuleInACell, RefusesWhatTheBoxRefusesNamingTheColumn) {
  Schedule s({{"", "", today(), "생일", "", ""}});
  CursorGridModel* personal = &s.window->personalView()->gridModel();
  auto stored = [&] { return column(personal, 1).value(0); };
  // item is C(10): typing stops at 10 bytes without splitting a syllable.
  s.typeInCell(QStringLiteral("personal"), 0, 1, QStringLiteral("가나다라마바"));
  EXPECT_EQ(stored(), QStringLiteral("가나다라마"));
  s.typeInCell(QStringLiteral("personal"), 0, 1, QStringLiteral("생일😀"));
  EXPECT_EQ(stored(), QStringLiteral("가나다라마"));
  EXPECT_TRUE(s.answers.sawText(QStringLiteral("'기념일 명'에 넣을 수 없는 문자가 있습니다: \"😀\"")));
  // A paste that does not fit is refused when the cell is committed, not dropped.
  s.focus(s.window->personalView());
  s.window->personalView()->setCurrentIndex(personal->index(0, 2));
  QTest::keyClick(s.window->personalView(), Qt::Key_F2);
  ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
  qobject_cast<QLineEdit*>(QApplication::focusWidget())->insert(QString(41, QLatin1Char('x')));
  s.key(Qt::Key_Return);
  s.settle();
  EXPECT_TRUE(s.answers.sawText(QStringLiteral("'비고'에는 40바이트"))) << s.answers.seen.back().text.toStdString();
  EXPECT_EQ(column(personal, 2).value(0), QString());
  // The date cell takes real days only.
  s.typeInCell(QStringLiteral("personal"), 0, 0, QStringLiteral("20260230"));
  EXPECT_EQ(column(personal, 0).value(0), QString::fromStdString(today()));
  EXPECT_TRUE(s.answers.sawText(QStringLiteral("'년월일'에는 있는 날짜")));
  EXPECT_EQ(s.answers.seen.size(), 3u);
}

TEST(ScheduleWindow, RenamingTheContactAsksAndTheMemoListStartsOnTheDay) {
  Schedule s;
  CursorGridModel* memos = &s.window->memoView()->gridModel();
  ASSERT_EQ(column(memos, 4).size(), 3);
  EXPECT_EQ(s.window->memoView()->currentIndex().row(), 1);  // the first memo dated today or later
  EXPECT_EQ(memos->data(memos->index(1, 4)).toString(), QStringLiteral("memo 3"));

  const QString old = s.text(QStringLiteral("ctname1"));
  ASSERT_FALSE(old.isEmpty());
  s.answers.replies = {false};  // Cancel
  s.type(QStringLiteral("ctname1"), QStringLiteral("New Co"));
  s.focus(s.window->agreementView());
  ASSERT_EQ(s.answers.seen.size(), 1u);
  EXPECT_EQ(s.answers.seen[0].text, QStringLiteral("명칭") + old + QStringLiteral("을New Co로 변경합니다."));
  EXPECT_EQ(s.text(QStringLiteral("ctname1")), old);
  store::Cursor& customer = s.cursor("customer");
  EXPECT_EQ(QString::fromStdString(customer.trimmed("ctname1")), old);
  EXPECT_EQ(QString::fromStdString(customer.trimmed("ctname2")), old.left(8).trimmed());
}

TEST(ScheduleWindow, TheTelephoneOpensForTheContactShown) {
  Schedule s;
  // Nothing has chosen a contact yet; the window shows one.
  ASSERT_FALSE(s.cursor("customer").eof());
  const std::string code = s.cursor("customer").text("ctcode4");
  const std::string name = s.cursor("customer").trimmed("ctname1");
  ASSERT_NE(s.session.dctcode4, code);
  s.press(QStringLiteral("telephone"));
  EXPECT_EQ(s.session.dctcode4, code);
  WindowBase* dialog = s.registry.window("ltmw");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Telephone,e-Mail,Web.." + name);
  dialog->closeWindow();
}

TEST(ScheduleWindow, AConditionThatDoesNotReadLeavesTheListAsItWas) {
  Schedule s({{"CA00001", "견본상사", dayAfter(1), "납품", "", ""}, {"CA00001", "견본상사", dayAfter(2), "수금", "", ""}});
  ConditionPanel* panel = s.window->conditionPanel();
  CursorGridModel* agreements = &s.window->agreementView()->gridModel();
  s.type(QStringLiteral("name"), QStringLiteral("수금"));
  s.press(QStringLiteral("and"));
  EXPECT_EQ(column(agreements, 2), QStringList{QStringLiteral("수금")});
  const QString inForce = panel->conditionBox()->text();

  // A hand-edited text outside the grammar is not applied, and nothing is said.
  s.focus(panel->conditionBox());
  typeKeys(panel->conditionBox(), QStringLiteral(" OR DELETED()"));
  s.key(Qt::Key_Return);
  EXPECT_EQ(column(agreements, 2), QStringList{QStringLiteral("수금")});
  EXPECT_EQ(panel->conditionBox()->text(), inForce);
  EXPECT_TRUE(s.answers.seen.empty());
  s.press(QStringLiteral("cl"));
  EXPECT_EQ(column(agreements, 2).size(), 2);
}

// The error boundary: a write the store refuses shows the stop message naming
// the table and field, writes nothing, and the window goes on.
TEST(ScheduleWindow, AStoreErrorShowsTheStopMessageAndTheWindowGoesOn) {
  Schedule s;
  const fs::path path = s.dir() / "diary" / "diary.dbf";
  auto fileBytes = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };

  // A record locked by another user while the user types.
  {
    store::Workspace other;
    store::Cursor& theirs = other.use(path);
    for (theirs.goTop(); !theirs.eof() && theirs.trimmed("ymd") != today();) theirs.skip();
    ASSERT_FALSE(theirs.eof());
    theirs.dbf().lockRecord(theirs.recno());
    s.cursor("diary").dbf().setLockTimeout(50);
    const std::string before = fileBytes();
    s.type(QStringLiteral("rain"), QStringLiteral("3.5"));
    s.leave();
    ASSERT_EQ(s.answers.seen.size(), 1u);
    const QString said = s.answers.seen[0].text;
    EXPECT_TRUE(said.contains(QStringLiteral("표: diary (diary/diary.dbf), 항목: '강수량'(rain)"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("다른 사용자가 이 자료를 쓰고 있습니다"))) << said.toStdString();
    EXPECT_EQ(fileBytes(), before);
  }

  // The lock has gone: the same box writes again.
  s.type(QStringLiteral("rain"), QStringLiteral("3.5"));
  s.leave();
  EXPECT_DOUBLE_EQ(s.cursor("diary").number("rain"), 3.5);

  // The table becomes read-only under the open window.
  s.workspace.close("diary");
  s.workspace.use(path, "diary", store::OpenMode::ReadOnly).setOrder("diary");
  s.cursor("diary").seek(today());
  const std::string before = fileBytes();
  s.type(QStringLiteral("temp1"), QStringLiteral("7"));
  s.leave();
  ASSERT_EQ(s.answers.seen.size(), 2u);
  EXPECT_TRUE(s.answers.seen[1].text.contains(QStringLiteral("항목: '최저기온'(temp1)"))) << s.answers.seen[1].text.toStdString();
  EXPECT_EQ(fileBytes(), before);
  // Still usable: the day changes and the lists answer.
  s.find<QCalendarWidget>(QStringLiteral("calendar"))->setSelectedDate(QDate::currentDate().addDays(3));
  EXPECT_EQ(s.window->schedule().chosenDay(), dayAfter(3));
  s.press(QStringLiteral("personalAdd"));
  EXPECT_EQ(s.rowsOn("mdiary.dbf", dayAfter(3)), 1);
}

// Every control a user reaches carries an object name and an accessible name
// (its caption, or for a box its label), which tests and screen readers use.
TEST(ScheduleWindow, EveryControlHasAnObjectNameAndAnAccessibleName) {
  Schedule s;
  EXPECT_GT(expectEveryControlNamed(s.window), 40);
}

// A list row that can no longer be read (the table cut short beneath the
// window) reaches the same stop message, naming the list's work area.
TEST(ScheduleWindow, AListRowThatCannotBeReadShowsTheStopMessage) {
  Schedule s({{"", "", dayAfter(1), "생일", "", ""}, {"", "", dayAfter(2), "회의", "", ""}});
  ASSERT_EQ(column(&s.window->personalView()->gridModel(), 1).size(), 2);
  const store::DbfTable& t = s.cursor("diary1").dbf();
  fs::resize_file(s.dir() / "diary" / "mdiary.dbf", t.headerLength() + t.recordLength());
  s.window->personalView()->redraw();
  s.window->personalView()->viewport()->repaint();
  QTest::qWait(50);
  s.settle();
  ASSERT_FALSE(s.answers.seen.empty());
  EXPECT_TRUE(s.answers.seen[0].text.contains(QStringLiteral("표: diary1"))) << s.answers.seen[0].text.toStdString();
}

}  // namespace
}  // namespace zentavo::ui::testing
