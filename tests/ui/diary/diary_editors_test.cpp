// The anniversary editor and the past-data search opened from the schedule
// window, as the user reaches them: registering a row and expanding it, the
// cells and filter of the editor, and a found row copied into the chosen day.
#include <QDate>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

#include "core/diary/anniversary_editor.h"
#include "core/diary/past_data_search.h"
#include "store/workspace.h"
#include "ui/contacts/group_picker_window.h"
#include "ui/diary/anniversary_editor_window.h"
#include "ui/diary/past_data_window.h"
#include "ui/diary/schedule_window.h"
#include "ui/shell/main_window.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/option_group.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

std::string dayAfter(int days) {
  return QDate::currentDate().addDays(days).toString(QStringLiteral("yyyy.MM.dd")).toStdString();
}

// A calendar of 40 days either side of today, two personal rows (a yearly
// birthday three days on and a one-off visit a year ago) and an agreement
// with the fixture's contact CA00001 a year ago.
class Diary : public WindowHarness {
 public:
  Diary()
      : WindowHarness([](store::Workspace& ws, const fs::path& dir) {
          store::Cursor& calendar = ws.use(dir / "diary" / "calendar.dbf");
          for (int d = -40; d <= 40; ++d)
            calendar.appendBlank(
                [d](store::DbfTable& t, store::Record& r) { t.setText(r, t.requireField("ymd"), dayAfter(d)); });
          store::Cursor& mdiary = ws.use(dir / "diary" / "mdiary.dbf");
          const std::pair<std::string, const char*> rows[] = {{dayAfter(3), "생일"}, {dayAfter(-365), "방문"}};
          for (const auto& [ymd, item] : rows)
            mdiary.appendBlank([&](store::DbfTable& t, store::Record& r) {
              t.setText(r, t.requireField("ymd"), ymd);
              t.setText(r, t.requireField("item"), item);
              t.setText(r, t.requireField("id2"), std::string(item) == "생일" ? "1" : "");
            });
          mdiary.appendBlank([](store::DbfTable& t, store::Record& r) {
            t.setText(r, t.requireField("ymd"), dayAfter(-360));
            t.setText(r, t.requireField("item"), "납품");
            t.setText(r, t.requireField("ctcode4"), "CA00001");
            t.setText(r, t.requireField("ctname1"), "견본상사");
          });
        }) {
    schedule = open<ScheduleWindow>("oscd");
  }

  // The texts of one column of a grid, top to bottom.
  QStringList column(CursorGrid* grid, int c) {
    QStringList out;
    CursorGridModel& m = grid->gridModel();
    for (int r = 0; r < m.rowCount(); ++r) out << m.data(m.index(r, c)).toString().trimmed();
    return out;
  }

  ScheduleWindow* schedule = nullptr;
};

TEST(DiaryEditors, ARegisteredRowOpensTheEditorOnItAndExpandsIntoTheSchedule) {
  Diary s;
  CursorGrid* personal = s.schedule->personalView();
  // Every date, standing on the first from today.
  ASSERT_EQ(s.column(personal, 1), (QStringList{QStringLiteral("방문"), QStringLiteral("생일")}));
  s.focus(personal);
  personal->setCurrentIndex(personal->gridModel().index(1, 1));
  s.press(QStringLiteral("personalRegister"));
  auto* editor = qobject_cast<AnniversaryEditorWindow*>(s.registry.window(core::window::ombs));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->mode(), "oscd1");
  // The editor stands on the new anniversary, dated the chosen day.
  store::Cursor& row = editor->editor().list();
  EXPECT_EQ(row.trimmed("item"), "생일");
  const std::string today = dayAfter(0);
  EXPECT_EQ(row.text("yyyy") + "." + row.text("mm") + "." + row.text("dd"), today);
  EXPECT_EQ(s.find<OptionGroup>(QStringLiteral("rowRepetition"))->value(), 1);  // 년간

  // A month typed as one digit is stored as two.
  const int month = 4;  // the grid's 월 column (after Code and Name)
  s.typeInCell(QStringLiteral("anniversaries"), editor->list()->currentIndex().row(), month, QStringLiteral("3"));
  s.settle();
  EXPECT_EQ(row.text("mm"), "03");
  s.typeInCell(QStringLiteral("anniversaries"), editor->list()->currentIndex().row(), month,
               QString::fromStdString(today.substr(5, 2)));
  s.settle();

  // "<<": this year's occurrence, on today, in the schedule's list.
  s.session.dyyyy = today.substr(0, 4);
  s.pressIn(editor, "expand");
  EXPECT_TRUE(s.main.statusBar()->currentMessage().startsWith(QStringLiteral("기념일을 펼쳤습니다")));
  EXPECT_EQ(s.column(personal, 1),
            (QStringList{QStringLiteral("방문"), QStringLiteral("생일"), QStringLiteral("생일")}));
  EXPECT_EQ(personal->cursor().text("ymd"), today);
}

TEST(DiaryEditors, RegisteringWhileTheEditorIsOpenMovesItToTheNewAnniversary) {
  Diary s;
  CursorGrid* personal = s.schedule->personalView();
  for (int row : {0, 1}) {
    s.focus(personal);
    personal->setCurrentIndex(personal->gridModel().index(row, 1));
    s.press(QStringLiteral("personalRegister"));
  }
  auto* editor = qobject_cast<AnniversaryEditorWindow*>(s.registry.window(core::window::ombs));
  ASSERT_NE(editor, nullptr);
  s.settle();
  EXPECT_EQ(editor->editor().list().trimmed("item"), "생일");
  EXPECT_EQ(editor->list()->gridModel().data(editor->list()->currentIndex().siblingAtColumn(7)).toString().trimmed(),
            QStringLiteral("생일"));
  // The row group writes the row the user sees.
  QTest::mouseClick(s.in<OptionGroup>(editor, "rowRepetition")->button(2), Qt::LeftButton);
  s.settle();
  EXPECT_EQ(editor->editor().list().trimmed("item"), "생일");
  EXPECT_EQ(editor->editor().list().trimmed("id2"), "2");
}

// The empty code box asks the group picker; by a double-click or by a search,
// the group picked comes back into the box.
TEST(DiaryEditors, TheGroupPickedComesBackIntoTheCodeBox) {
  Diary s;
  s.focus(s.schedule->personalView());
  s.press(QStringLiteral("personalRegister"));
  auto* editor = qobject_cast<AnniversaryEditorWindow*>(s.registry.window(core::window::ombs));
  ASSERT_NE(editor, nullptr);
  auto* code = s.in<QLineEdit>(editor, "code");
  for (bool byDoubleClick : {true, false}) {
    code->clear();
    if (byDoubleClick) {
      QTest::mouseDClick(code, Qt::LeftButton);
    } else {
      code->setFocus();
      QTest::keyClick(code, Qt::Key_Return);
    }
    auto* picker = qobject_cast<GroupPickerWindow*>(s.registry.window(GroupPickerWindow::kName));
    ASSERT_NE(picker, nullptr) << byDoubleClick;
    picker->list()->setCurrentIndex(picker->list()->model()->index(1, 0));
    const QString chosen = picker->list()->model()->index(1, 1).data().toString().trimmed();
    ASSERT_FALSE(chosen.isEmpty());
    QTest::keyClick(picker->list(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return code->text() == chosen; }, 5000)) << byDoubleClick;
    EXPECT_FALSE(s.registry.isOpen(GroupPickerWindow::kName));
  }
}

TEST(DiaryEditors, TheEditorsFilterStaysItsOwnAndReadsBack) {
  Diary s;
  s.focus(s.schedule->personalView());
  s.schedule->personalView()->setCurrentIndex(s.schedule->personalView()->gridModel().index(1, 1));
  s.press(QStringLiteral("personalRegister"));
  auto* editor = qobject_cast<AnniversaryEditorWindow*>(s.registry.window(core::window::ombs));
  ASSERT_NE(editor, nullptr);
  s.typeIn(editor, "item", QStringLiteral("없음"));
  s.pressIn(editor, "and");
  EXPECT_EQ(editor->list()->gridModel().rowCount(), 0);
  EXPECT_EQ(s.in<QLineEdit>(editor, "filter")->text(), QStringLiteral("\"없음\" $ ITEM"));
  // The shared cursor keeps every row: registering again finds the anniversary.
  EXPECT_EQ(s.workspace.cursor("memorial").filter(), "");
  s.pressIn(editor, "cl");
  EXPECT_EQ(editor->list()->gridModel().rowCount(), 1);
  // Typed by hand, the box's text is read back when it is left.
  s.typeIn(editor, "filter", QStringLiteral("\"생\" $ ITEM"));
  s.leave();
  EXPECT_EQ(editor->list()->gridModel().rowCount(), 1);
  s.typeIn(editor, "filter", QStringLiteral("NOT DELETED()"));
  s.leave();
  // Not applied: the box shows the condition in force again.
  EXPECT_EQ(s.in<QLineEdit>(editor, "filter")->text(), QStringLiteral("\"생\" $ ITEM"));
  EXPECT_EQ(editor->list()->gridModel().rowCount(), 1);
}

TEST(DiaryEditors, AFoundRowIsCopiedIntoTheChosenDay) {
  Diary s;
  s.press(QStringLiteral("personalPast"));
  auto* search = qobject_cast<PastDataWindow*>(s.registry.window(core::window::obdr));
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->windowTitle(), QStringLiteral("지난 자료 찾기-기념일"));
  s.typeIn(search, "name", QStringLiteral("방"));
  s.pressIn(search, "and");
  ASSERT_EQ(s.column(search->list(), 2), QStringList{QStringLiteral("방문")});
  s.pressIn(search, "copy");
  // A year ago, today and three days on.
  EXPECT_EQ(s.column(s.schedule->personalView(), 1),
            (QStringList{QStringLiteral("방문"), QStringLiteral("방문"), QStringLiteral("생일")}));
  EXPECT_EQ(s.schedule->personalView()->cursor().text("ymd"), dayAfter(0));
  // The search filtered its own cursor only.
  EXPECT_EQ(s.workspace.cursor("mdiary").filter(), "");
  // The date choice relabels the compose buttons.
  s.focus(s.in<QLineEdit>(search, "date"));
  EXPECT_EQ(s.in<QPushButton>(search, "and")->text(), QStringLiteral(">="));
  EXPECT_EQ(s.in<QPushButton>(search, "or")->accessibleName(), QStringLiteral("<="));
}

// The search opened from the schedule starts on the schedule's day; "<<" dates
// the copy with the day and contact the schedule has when it is pressed, the
// schedule's list shows it, and the schedule comes forward with that list
// focused.
TEST(DiaryEditors, AnAgreementIsCopiedOnTheSchedulesDayForItsContactAndTheListTakesTheFocus) {
  Diary s;
  s.schedule->showDay(QDate::currentDate().addDays(2).year(), QDate::currentDate().addDays(2).month(),
                      QDate::currentDate().addDays(2).day());
  // The agreement row's contact becomes the schedule's contact.
  s.focus(s.schedule->agreementView());
  s.settle();
  ASSERT_EQ(s.schedule->schedule().contactCode(), "CA00001");
  s.press(QStringLiteral("agreementPast"));
  auto* search = qobject_cast<PastDataWindow*>(s.registry.window(core::window::obdr));
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->search().day(), dayAfter(2));
  const QDate later = QDate::currentDate().addDays(3);
  s.schedule->showDay(later.year(), later.month(), later.day());
  search->list()->setCurrentIndex(search->list()->gridModel().index(0, 2));
  ASSERT_EQ(search->search().list().trimmed("item"), "납품");
  s.pressIn(search, "copy");
  CursorGrid* agreements = s.schedule->agreementView();
  EXPECT_EQ(s.column(agreements, 2), (QStringList{QStringLiteral("납품"), QStringLiteral("납품")}));
  EXPECT_EQ(agreements->cursor().text("ymd"), dayAfter(3));
  EXPECT_EQ(agreements->cursor().trimmed("ctcode4"), "CA00001");
  EXPECT_TRUE(s.main.statusBar()->currentMessage().startsWith(QStringLiteral("스케줄의 고른 날에 옮겼습니다")));
  EXPECT_EQ(s.main.mdiArea()->activeSubWindow(), s.schedule->frame());
  EXPECT_TRUE(agreements->hasFocus());
}

// Once the schedule window that opened them is gone, "<<" writes nothing: the
// editor says why, the search does nothing.
TEST(DiaryEditors, WithoutTheirScheduleWindowTheEditorsWriteNothing) {
  Diary s;
  s.focus(s.schedule->personalView());
  s.press(QStringLiteral("personalRegister"));
  s.press(QStringLiteral("personalPast"));
  auto* editor = qobject_cast<AnniversaryEditorWindow*>(s.registry.window(core::window::ombs));
  auto* search = qobject_cast<PastDataWindow*>(s.registry.window(core::window::obdr));
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(search, nullptr);
  ASSERT_TRUE(s.schedule->closeWindow());
  s.settle();
  const auto rows = [&] {
    store::Workspace ws;
    return ws.use(s.dir() / "diary" / "mdiary.dbf").dbf().recordCount();
  };
  const auto before = rows();
  s.session.dyyyy = dayAfter(0).substr(0, 4);
  s.pressIn(editor, "expand");
  EXPECT_EQ(s.main.statusBar()->currentMessage(), QStringLiteral("스케줄 창이 없어 펼치지 않았습니다."));
  search->list()->setCurrentIndex(search->list()->gridModel().index(0, 2));
  s.pressIn(search, "copy");
  EXPECT_EQ(rows(), before);
}

}  // namespace
}  // namespace zentavo::ui::testing

namespace zentavo::ui::testing {
namespace {

TEST(DiaryEditors, TheScheduleWindowAndTheSearchesFitA1024x768Screen) {
  Diary s;
  s.main.resize(1024, 768);
  s.settle();
  s.schedule->closeWindow();
  s.settle();
  for (auto [name, mode] : {std::pair{core::window::oscd, ""}, {core::window::ombs, "oscd1"},
                            {core::window::obdr, "obdr2"}, {core::window::obmd, ""}, {core::window::obtd, ""}}) {
    WindowBase* w = s.open(name, mode);
    ASSERT_NE(w, nullptr) << name;
    s.settle();
    // The area as it is with no scroll bars: a window inside it needs none.
    const QSize room = s.main.mdiArea()->size();
    const QRect frame = w->frame()->geometry();
    EXPECT_TRUE(QRect(QPoint(0, 0), room).contains(frame))
        << name << ": " << frame.width() << "x" << frame.height() << " at " << frame.x() << "," << frame.y()
        << " in " << room.width() << "x" << room.height();
  }
}

}  // namespace
}  // namespace zentavo::ui::testing
