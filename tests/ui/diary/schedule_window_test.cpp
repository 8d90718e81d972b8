// The schedule window in the running program: opened by an ordinary start on
// today, its lists over the year diary with their colours, the list commands
// through the scripted message boxes, and the condition box.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDate>
#include <QFont>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "store/workspace.h"
#include "ui/diary/schedule_window.h"
#include "ui/program_fixture.h"
#include "ui/system_windows.h"
#include "ui/widgets/condition_panel.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/cursor_grid_model.h"
#include "ui/widgets/date_box.h"

namespace zentavo::ui::testing {
namespace {

std::string today() { return QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")).toStdString(); }
std::string dayAfter(int days) {
  return QDate::currentDate().addDays(days).toString(QStringLiteral("yyyy.MM.dd")).toStdString();
}

struct DiaryRow {
  std::string ctcode4, ctname1, ymd, item, id1, id2;
};

// A program directory after its first start, with a calendar row for today and
// the given rows in the year diary.
void prepare(const fs::path& dir, const std::vector<DiaryRow>& rows) {
  {
    Program first(dir, "tester");
    first.run([&] { first.action("padExit")->trigger(); });
  }
  store::Workspace ws;
  store::Cursor& calendar = ws.use(dir / "diary" / "calendar.dbf");
  // The month calendar offers the days the calendar table covers.
  for (int d : {-40, 40})
    calendar.appendBlank([d](store::DbfTable& t, store::Record& r) { t.setText(r, t.requireField("ymd"), dayAfter(d)); });
  calendar.appendBlank([](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("ymd"), today());
    t.setText(r, t.requireField("lymd"), "2026.11.03");
    t.setText(r, t.requireField("sun1"), "07:45");
  });
  store::Cursor& mdiary = ws.use(dir / "diary" / "mdiary.dbf");
  for (const DiaryRow& row : rows) {
    mdiary.appendBlank([&](store::DbfTable& t, store::Record& r) {
      t.setText(r, t.requireField("ctcode4"), row.ctcode4);
      t.setText(r, t.requireField("ctname1"), row.ctname1);
      t.setText(r, t.requireField("ymd"), row.ymd);
      t.setText(r, t.requireField("item"), row.item);
      t.setText(r, t.requireField("id1"), row.id1);
      t.setText(r, t.requireField("id2"), row.id2);
    });
  }
  ws.closeAll();
}

int diaryRowsOf(const fs::path& dir, const std::string& ymd) {
  store::Workspace ws;
  store::Cursor& diary = ws.use(dir / "diary" / "diary.dbf");
  int n = 0;
  for (diary.goTop(); !diary.eof(); diary.skip()) n += diary.trimmed("ymd") == ymd;
  return n;
}

ScheduleWindow* schedule(Program& p) { return p.shell.windows().windowAs<ScheduleWindow>("oscd"); }

// Starts the program over `dir` with its schedule window, runs `body` in the
// event loop with the window, and ends the program.
void inSchedule(const fs::path& dir, const std::function<void(Program&, ScheduleWindow*)>& body) {
  Program p(dir, "tester");
  registerSystemWindows(p.shell.windows());
  p.run([&] {
    if (ScheduleWindow* w = schedule(p))
      body(p, w);
    else
      ADD_FAILURE() << "the start showed no schedule window";
    p.action("padExit")->trigger();
  });
}

QStringList column(CursorGridModel* model, int c) {
  QStringList out;
  for (int r = 0; r < model->rowCount(); ++r) out << model->data(model->index(r, c)).toString().trimmed();
  return out;
}

TEST(ScheduleWindow, OpensOnTodayWithOneWeatherRowAndTheDaysCalendarData) {
  ProgramDir dir;
  ScriptedAnswers answers;
  prepare(dir.path(), {});
  for (int start = 0; start < 2; ++start) {
    Program p(dir.path(), "tester");
    registerSystemWindows(p.shell.windows());
    bool shown = false;
    QString lunar, sunrise, caption;
    p.run([&] {
      ScheduleWindow* w = schedule(p);
      shown = w != nullptr && w->isVisible();
      if (w) {
        lunar = w->findChild<DateBox*>(QStringLiteral("lunar"))->date();
        sunrise = w->findChild<QLineEdit*>(QStringLiteral("sun1"))->text();
        caption = w->frame()->windowTitle();
        auto* calendar = w->findChild<QCalendarWidget*>(QStringLiteral("calendar"));
        EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
        if (start == 1) {
          // Picking another day in the month calendar is a day change; a day the
          // calendar table lacks shows an empty lunar date.
          calendar->setSelectedDate(QDate::currentDate().addDays(1));
          EXPECT_EQ(w->schedule().chosenDay(), dayAfter(1));
          EXPECT_TRUE(w->findChild<DateBox*>(QStringLiteral("lunar"))->isEmptyDate());
          EXPECT_TRUE(w->findChild<QLineEdit*>(QStringLiteral("sun1"))->text().isEmpty());
          calendar->setSelectedDate(QDate::currentDate());
        }
      }
      p.action("padExit")->trigger();
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(caption, QStringLiteral("스케줄(Schedule)"));
    EXPECT_EQ(lunar, QStringLiteral("2026.11.03"));
    EXPECT_EQ(sunrise, QStringLiteral("07:45"));
    // The first visit appended today's weather row; the second start none.
    EXPECT_EQ(diaryRowsOf(dir.path(), today()), 1) << "start " << start;
  }
  EXPECT_EQ(diaryRowsOf(dir.path(), dayAfter(1)), 1);
}

TEST(ScheduleWindow, ListsShowTheirRowsWithTheColoursOfTheirKind) {
  ProgramDir dir;
  ScriptedAnswers answers;
  prepare(dir.path(), {{"", "", dayAfter(1), "생일", "1", "1"},
                       {"", "", dayAfter(2), "결혼기념", "2", "2"},
                       {"", "", dayAfter(3), "회의", "", ""},
                       {"CA00001", "견본상사", dayAfter(-1), "납품", "", ""},
                       {"CA00001", "견본상사", dayAfter(4), "수금", "", ""}});
  inSchedule(dir.path(), [&](Program& p, ScheduleWindow* w) {
    CursorGridModel* personal = w->personalModel();
    personal->listAll();
    EXPECT_EQ(column(personal, 1), (QStringList{QStringLiteral("생일"), QStringLiteral("결혼기념"),
                                                 QStringLiteral("회의")}));
    // Lunar yearly: light yellow, italic date; leap monthly: brown text, underlined.
    EXPECT_EQ(personal->data(personal->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 196));
    EXPECT_TRUE(personal->data(personal->index(0, 0), Qt::FontRole).value<QFont>().italic());
    EXPECT_FALSE(personal->data(personal->index(0, 0), Qt::FontRole).value<QFont>().underline());
    EXPECT_EQ(personal->data(personal->index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(128, 0, 0));
    EXPECT_TRUE(personal->data(personal->index(1, 0), Qt::FontRole).value<QFont>().underline());
    EXPECT_EQ(personal->data(personal->index(2, 0), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 255));

    CursorGridModel* agreements = w->agreementModel();
    agreements->listAll();
    EXPECT_EQ(column(agreements, 2), (QStringList{QStringLiteral("납품"), QStringLiteral("수금")}));
    // The current row is the first one dated today or later.
    EXPECT_EQ(w->agreementView()->currentIndex().row(), 1);
    // Notes not done: earlier days red, later days blue.
    EXPECT_EQ(agreements->data(agreements->index(0, 3), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(agreements->data(agreements->index(1, 3), Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));

    // Another window moved the current contact; when the window gets the focus
    // again, the agreement row's contact becomes current and the group shows it.
    store::Cursor& customer = p.workspace.cursor("customer");
    for (customer.goTop(); !customer.eof() && customer.trimmed("ctcode4") == "CA00001";) customer.skip();
    ASSERT_FALSE(customer.eof());
    p.session.dctcode4 = customer.text("ctcode4");
    w->focusReceived();
    EXPECT_EQ(customer.trimmed("ctcode4"), "CA00001");
    EXPECT_EQ(p.session.dctcode4, "CA00001");
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("ctname1"))->text(), QStringLiteral("견본상사"));

    // The same when the agreement list gets the focus.
    p.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.window));
    w->personalView()->setFocus();
    customer.skip();
    ASSERT_NE(customer.trimmed("ctcode4"), "CA00001");
    w->agreementView()->setFocus();
    EXPECT_EQ(customer.trimmed("ctcode4"), "CA00001");
  });
}

TEST(ScheduleWindow, AddAndDeleteGoThroughTheMessageBoxes) {
  ProgramDir dir;
  ScriptedAnswers answers;
  prepare(dir.path(), {{"", "", dayAfter(5), "생일", "", ""}});
  inSchedule(dir.path(), [&](Program& p, ScheduleWindow* w) {
    CursorGridModel* personal = w->personalModel();
    auto* add = w->findChild<QPushButton*>(QStringLiteral("personalAdd"));
    auto* del = w->findChild<QPushButton*>(QStringLiteral("personalDelete"));
    add->click();
    personal->listAll();
    ASSERT_EQ(personal->rowCount(), 2);
    const int added = w->personalView()->currentIndex().row();
    EXPECT_EQ(personal->data(personal->index(added, 0)).toString().toStdString(), today());
    EXPECT_EQ(w->personalView()->currentIndex().column(), 1);  // the name is typed next

    // Cancel leaves the row; OK hides it.
    answers.replies = {false, true};
    del->click();
    personal->listAll();
    EXPECT_EQ(personal->rowCount(), 2);
    del->click();
    personal->listAll();
    EXPECT_EQ(column(personal, 1), QStringList{QStringLiteral("생일")});
    ASSERT_EQ(answers.seen.size(), 2u);
    const QString question = QString::fromStdString("(" + today() + " " + std::string(10, ' ') + ") 항목을 삭제할까요?");
    EXPECT_EQ(answers.seen[0].text, question);
    EXPECT_EQ(answers.seen[1].text, question);

    // A date cell takes only a real day: the row keeps its date.
    const QModelIndex date = personal->index(0, 0);
    const QString before = personal->data(date).toString();
    EXPECT_FALSE(personal->setData(date, QStringLiteral("    .  .  ")));
    EXPECT_FALSE(personal->setData(date, QStringLiteral("2026.02.30")));
    EXPECT_EQ(personal->data(date).toString(), before);
    EXPECT_EQ(answers.seen.size(), 4u);

    // The agreement list without a current contact adds nothing.
    p.workspace.cursor("customer").go(0);
    w->redrawContactAndAgreements();
    w->findChild<QPushButton*>(QStringLiteral("agreementAdd"))->click();
    w->agreementModel()->listAll();
    EXPECT_EQ(w->agreementModel()->rowCount(), 0);
  });
}

TEST(ScheduleWindow, TypedValuesAreWrittenWhenTheBoxIsLeft) {
  ProgramDir dir;
  ScriptedAnswers answers;
  prepare(dir.path(), {});
  inSchedule(dir.path(), [&](Program& p, ScheduleWindow* w) {
    p.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.window));
    auto* rain = w->findChild<QLineEdit*>(QStringLiteral("rain"));
    auto* sunrise = w->findChild<QLineEdit*>(QStringLiteral("sun1"));
    rain->setFocus();
    QTest::keyClicks(rain, QStringLiteral("12.5"));
    sunrise->setFocus();
    QTest::keyClicks(sunrise, QStringLiteral("x"));  // 07:45 + x: more than the field holds
    rain->setFocus();
    store::Cursor& diary = p.workspace.cursor("diary");
    EXPECT_EQ(diary.trimmed("ymd"), today());
    EXPECT_DOUBLE_EQ(diary.number("rain"), 12.5);
    // The calendar row took nothing, and the box shows what is stored.
    EXPECT_EQ(p.workspace.cursor("calendar").trimmed("sun1"), "07:45");
    EXPECT_EQ(sunrise->text(), QStringLiteral("07:45"));

    // Typing stops at the field's width; a number the field cannot hold is
    // refused with a message, the row keeps its value and the box the typing.
    rain->selectAll();
    QTest::keyClicks(rain, QStringLiteral("123456"));
    sunrise->setFocus();
    EXPECT_DOUBLE_EQ(diary.number("rain"), 12.5);
    EXPECT_EQ(rain->text(), QStringLiteral("12345"));
    EXPECT_EQ(answers.seen.size(), 1u);
    // The message box took the keyboard; the window gets it back.
    QApplication::setActiveWindow(w->window());

    // The diary note is a memo: typed text goes into the memo file.
    auto* note = w->findChild<QPlainTextEdit*>(QStringLiteral("diary_note"));
    ASSERT_NE(note, nullptr);
    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("fog in the morning"));
    sunrise->setFocus();
    EXPECT_EQ(diary.text("note"), "fog in the morning");
  });
}

TEST(ScheduleWindow, RenamingTheContactAsksAndTheMemoListStartsOnTheDay) {
  ProgramDir dir;
  ScriptedAnswers answers;
  prepare(dir.path(), {});
  {
    store::Workspace ws;
    store::Cursor& mpjt = ws.use(dir.path() / "project" / "mpjt.dbf");
    for (int offset : {-2, 3, 9}) {
      mpjt.appendBlank([&](store::DbfTable& t, store::Record& r) {
        t.setText(r, t.requireField("ymd"), dayAfter(offset));
        t.setText(r, t.requireField("pname"), "교량_2026_001");
        t.setText(r, t.requireField("note"), "memo " + std::to_string(offset));
      });
    }
  }
  inSchedule(dir.path(), [&](Program& p, ScheduleWindow* w) {
    CursorGridModel* memos = w->memoModel();
    memos->listAll();
    ASSERT_EQ(memos->rowCount(), 3);
    EXPECT_EQ(w->memoView()->currentIndex().row(), 1);  // the first memo dated today or later
    EXPECT_EQ(memos->data(memos->index(1, 4)).toString(), QStringLiteral("memo 3"));

    p.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.window));
    auto* name = w->findChild<QLineEdit*>(QStringLiteral("ctname1"));
    const QString old = name->text();
    ASSERT_FALSE(old.isEmpty());
    answers.replies = {false};  // Cancel
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("New Co"));
    w->agreementView()->setFocus();
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(answers.seen[0].text, QStringLiteral("명칭") + old + QStringLiteral("을New Co로 변경합니다."));
    EXPECT_EQ(name->text(), old);
    store::Cursor& customer = p.workspace.cursor("customer");
    EXPECT_EQ(QString::fromStdString(customer.trimmed("ctname1")), old);
    EXPECT_EQ(QString::fromStdString(customer.trimmed("ctname2")), old.left(8).trimmed());
  });
}

TEST(ScheduleWindow, AConditionThatDoesNotReadLeavesTheListAsItWas) {
  ProgramDir dir;
  ScriptedAnswers answers;
  prepare(dir.path(), {{"CA00001", "견본상사", dayAfter(1), "납품", "", ""},
                       {"CA00001", "견본상사", dayAfter(2), "수금", "", ""}});
  inSchedule(dir.path(), [&](Program&, ScheduleWindow* w) {
    ConditionPanel* panel = w->conditionPanel();
    CursorGridModel* agreements = w->agreementModel();

    // A term from the name box narrows the list.
    panel->box(1)->setText(QStringLiteral("수금"));
    panel->andButton()->click();
    agreements->listAll();
    EXPECT_EQ(column(agreements, 2), QStringList{QStringLiteral("수금")});
    const QString inForce = panel->conditionBox()->text();

    // A hand-edited text outside the grammar is not applied.
    QLineEdit* box = panel->conditionBox();
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral(" OR DELETED()"));
    QTest::keyClick(box, Qt::Key_Return);
    agreements->listAll();
    EXPECT_EQ(column(agreements, 2), QStringList{QStringLiteral("수금")});
    EXPECT_EQ(box->text(), inForce);
    EXPECT_TRUE(answers.seen.empty());

    panel->clearButton()->click();
    agreements->listAll();
    EXPECT_EQ(agreements->rowCount(), 2);
  });
}

}  // namespace
}  // namespace zentavo::ui::testing
