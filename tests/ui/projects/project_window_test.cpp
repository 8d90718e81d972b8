// The working project window in the program: a project made from a template
// through the template window, seen in its tabs and grids; the plan period
// editor widening the parents; a blank tab that cannot be shown.
#include <QClipboard>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QStatusBar>

#include "core/schema/schema.h"
#include "store/cursor.h"
#include "ui/lookup/project_search_window.h"
#include "ui/printing/daily_report_window.h"
#include "ui/widgets/colour_tab_bar.h"
#include "ui/widgets/period_popup.h"
#include "ui/projects/project_window.h"
#include "ui/shell/main_window.h"
#include "ui/templates/template_window.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/cursor_grid_model.h"
#include "ui/table_rows.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

// The template 건축 (header 건00): major steps 골조 and 마감, 골조 with the minor
// step 기초 of 철근 at 0.5 per unit and 30 each.
void templateRows(store::Workspace& ws, const fs::path& dir) {
  append(ws, dir, "apjt", {{"type", "건축"}, {"pname", "건00"}, {"unit", "평"}});
  // Dates are day offsets: with the base date 2026.03.01, date 5 starts the step on 03.06 and day2
  // 9 ends it on 03.15. For 마감, 20 and 4 give 03.21 to 03.25.
  append(ws, dir, "apjt11", {{"pname", "건00"}, {"order1", " 1"}, {"process1", "골조"}, {"date", "5"}, {"day2", "9"}});
  append(ws, dir, "apjt11", {{"pname", "건00"}, {"order1", " 2"}, {"process1", "마감"}, {"date", "20"}, {"day2", "4"}});
  append(ws, dir, "apjt12", {{"pname", "건00"}, {"order1", " 1"}, {"process1", "골조"}, {"order2", " 1"},
                             {"process2", "기초"}, {"date", "2"}, {"day1", "1"}, {"day2", "3"}});
  // The quantity is per unit of capacity: a project of capacity 2 needs 0.5 x 2 = 1.000, which at
  // 30 each makes a planned amount of 30.
  append(ws, dir, "apjt22", {{"pname", "건00"}, {"process1", "골조"}, {"process2", "기초"}, {"utility", "철근"},
                             {"uqtty", "0.5"}, {"uprice", "30"}});
}

// The template's rows and project P made from it, active, of capacity 1.
void projectP(store::Workspace& ws, const fs::path& dir) {
  templateRows(ws, dir);
  append(ws, dir, "wpjt", {{"act", "1"}, {"pname", "P"}, {"type", "건축"}, {"ymd", "2026.03.01"}, {"capacity", "1"}});
}

QStringList column(CursorGrid* grid, int c) {
  QStringList out;
  // Reads the model and not the painted view, so rows scrolled out of sight count too; an empty
  // grid gives an empty list.
  CursorGridModel& m = grid->gridModel();
  for (int r = 0; r < m.rowCount(); ++r) out << m.data(m.index(r, c)).toString().trimmed();
  return out;
}

// Values come in the order the scanner meets the records, so an expectation with several rows also
// fixes their order.
std::vector<std::string> liveRows(const fs::path& dir, const char* table, const char* field) {
  auto t = store::DbfTable::open(core::schemaTable(table).path(dir), store::OpenMode::ReadOnly);
  std::vector<std::string> out;
  store::DbfTable::Scanner scan(*t);
  store::RecordView row;
  while (scan.next(row))
    if (!store::DbfTable::deleted(row)) out.push_back(t->valueText(row, t->requireField(field)));
  return out;
}

TEST(ProjectWindow, AProjectMadeThroughTheTemplateWindowShowsItsTabsAndGrids) {
  WindowHarness h(templateRows);
  auto* w = h.open<ProjectWindow>(core::window::owpt);
  ASSERT_NE(w, nullptr);
  h.press("addProject");
  auto* templates = h.registry.windowAs<TemplateWindow>(core::window::oapt);
  ASSERT_NE(templates, nullptr);
  // Without a stored place it opens below and right of the project window.
  EXPECT_EQ(templates->frame()->pos(), w->frame()->pos() + QPoint(40, 30));
  auto* date = templates->findChild<QDateEdit*>(QStringLiteral("baseDate"));
  ASSERT_TRUE(date && date->isEnabled());
  // The base date starts out as the project window's work date; the fixed date set next makes the
  // periods expected below independent of it.
  EXPECT_EQ(date->date().toString("yyyy.MM.dd").toStdString(), w->project().workDate());
  date->setDate(QDate(2026, 3, 1));
  auto* scale = templates->findChild<QLineEdit*>(QStringLiteral("capacity"));
  ASSERT_NE(scale, nullptr);
  scale->setText("2");
  h.press("createProject");

  ASSERT_TRUE(w->project().hasProject());
  const std::string name = w->project().projectName();
  // The name starts with the template's header. Five is a count of bytes: 건 takes three in UTF-8
  // and the two zeros one each.
  EXPECT_EQ(name.substr(0, 5), "건00");
  EXPECT_EQ(column(h.find<CursorGrid>("projects"), 0), QStringList{QString::fromStdString(name)});
  ColourTabBar* tabs = w->tabBar();
  // The bar has 11 tabs however few steps there are; here only two carry major steps, which leaves
  // blank ones such as tab 5.
  ASSERT_EQ(tabs->count(), 11);
  EXPECT_EQ(tabs->tabText(1), "골조");
  EXPECT_EQ(tabs->tabText(2), "마감");
  EXPECT_EQ(column(w->stepGrid(), 1), (QStringList{"골조", "마감"}));
  EXPECT_EQ(column(w->stepGrid(), 2), (QStringList{"2026.03.06~2026.03.15", "2026.03.21~2026.03.25"}));
  EXPECT_EQ(column(w->resourceGrid(), 0), QStringList{"철근"});
  EXPECT_EQ(column(w->resourceGrid(), 1), QStringList{"1.000"});

  tabs->setCurrentIndex(1);
  h.settle();
  EXPECT_EQ(w->project().shownTab(), 1);
  EXPECT_EQ(column(w->stepGrid(), 1), QStringList{"기초"});
  EXPECT_EQ(h.find<QLineEdit>("stepPlanAmount")->text().trimmed(), "30");
  // A blank tab leaves the shown one.
  tabs->setCurrentIndex(5);
  h.settle();
  // Both are checked because the project's shown tab and the bar's current tab are separate states
  // that must agree after the refusal.
  EXPECT_EQ(w->project().shownTab(), 1);
  EXPECT_EQ(tabs->currentIndex(), 1);
}

// Keys that break the form 9,999,999.9 are not taken; a pasted text that is no
// such number is refused with a message when the project is made.
TEST(ProjectWindow, TheScaleOfANewProjectTakesSevenDigitsAndOneDecimal) {
  WindowHarness h(templateRows);
  auto* w = h.open<ProjectWindow>(core::window::owpt);
  ASSERT_NE(w, nullptr);
  h.press("addProject");
  auto* templates = h.registry.windowAs<TemplateWindow>(core::window::oapt);
  ASSERT_NE(templates, nullptr);
  // The project window has a box of that name too.
  auto* scale = templates->findChild<QLineEdit*>(QStringLiteral("capacity"));
  ASSERT_NE(scale, nullptr);
  // Selecting everything first makes the new text replace the old. With keys set, the text arrives
  // as key presses and meets the check made on each key; insert() puts it in whole, as a paste
  // does, and goes round that check.
  auto put = [&](const char* text, bool keys) {
    h.focus(scale);
    scale->selectAll();
    if (keys)
      typeKeys(scale, QString::fromUtf8(text));
    else
      scale->insert(QString::fromUtf8(text));
  };
  // A letter is dropped from the middle, the eighth digit is not taken, and the second decimal is
  // cut off, not rounded.
  const std::pair<const char*, const char*> keys[] = {{"12a3", "123"}, {"12345678", "1234567"}, {"1.25", "1.2"}};
  for (const auto& [typed, kept] : keys) {
    put(typed, true);
    EXPECT_EQ(scale->text(), kept) << typed;
  }
  h.answers.fallback = true;
  for (const char* pasted : {"12평", "-3"}) {
    // Emptied for each text, or the message about the first would also satisfy the check for the
    // second.
    h.answers.seen.clear();
    put(pasted, false);
    h.press("createProject");
    EXPECT_TRUE(h.answers.sawText("'규모'")) << pasted;
    EXPECT_FALSE(w->project().hasProject()) << pasted;
  }
  put("1,234,567.5", false);
  h.press("createProject");
  ASSERT_TRUE(w->project().hasProject());
  // The commas are accepted and are not part of the stored number. The value ends in .5, which a
  // double holds exactly, so comparing for equality works.
  EXPECT_EQ(std::stod(liveRows(h.dir(), "wpjt", "capacity").at(0)), 1234567.5);
}

// A template window the menu opened stays as it is: "추가" brings it forward
// and says why it makes no project.
TEST(ProjectWindow, AddWithTheTemplateWindowOpenFromTheMenuSaysWhy) {
  WindowHarness h(templateRows);
  auto* templates = h.open<TemplateWindow>(core::window::oapt);
  auto* w = h.open<ProjectWindow>(core::window::owpt);
  ASSERT_TRUE(templates && w);
  // The button stays off although a project window is now open, because the template window was
  // not opened from it.
  EXPECT_FALSE(h.find<QPushButton>("createProject")->isEnabled());
  QTest::mouseClick(h.find<QPushButton>("addProject"), Qt::LeftButton);
  h.settle();
  // The same object is still registered, so the window was neither closed nor replaced.
  EXPECT_EQ(h.registry.window(core::window::oapt), templates);
  EXPECT_FALSE(h.find<QPushButton>("createProject")->isEnabled());
  EXPECT_TRUE(h.main.statusBar()->currentMessage().contains("메뉴에서 열려"));
}

// The template window lets go of a project window that closes, and takes it
// back when it opens again.
TEST(ProjectWindow, TheTemplateWindowFollowsTheProjectWindowClosingAndOpening) {
  WindowHarness h(templateRows);
  auto* w = h.open<ProjectWindow>(core::window::owpt);
  ASSERT_NE(w, nullptr);
  h.press("addProject");
  auto* templates = h.registry.windowAs<TemplateWindow>(core::window::oapt);
  ASSERT_NE(templates, nullptr);
  auto* create = templates->findChild<QPushButton*>(QStringLiteral("createProject"));
  auto* name = templates->findChild<QLineEdit*>(QStringLiteral("newName"));
  // Opened through addProject, the template window is tied to the project window, and so it can
  // create at once.
  ASSERT_TRUE(create && name && create->isEnabled());
  EXPECT_TRUE(name->text().endsWith("_001"));

  ASSERT_TRUE(w->closeWindow());
  h.settle();
  EXPECT_FALSE(create->isEnabled());
  // The ending of the proposed name shows the tie: _001 while a project window is there, _0000
  // once it has gone.
  EXPECT_TRUE(name->text().endsWith("_0000"));
  // Calls the library directly, past the disabled button, to show that it refuses by itself when
  // there is no project window.
  EXPECT_EQ(templates->library().createProject("2026.03.01", "건00_2026_001", "1"),
            core::NewProjectResult::NoProjectWindow);

  // The earlier pointer belonged to the closed window, so w is taken anew; create and name stay
  // usable because the template window was never closed.
  w = h.open<ProjectWindow>(core::window::owpt);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(create->isEnabled());
  h.press("createProject");
  EXPECT_TRUE(w->project().hasProject());
}

TEST(ProjectWindow, ThePlanPeriodEditorWidensTheMajorStepAndTheProject) {
  WindowHarness h(projectP);
  auto* w = h.open<ProjectWindow>(core::window::owpt);
  ASSERT_NE(w, nullptr);
  w->tabBar()->setCurrentIndex(1);
  h.settle();
  ASSERT_EQ(column(w->stepGrid(), 1), QStringList{"기초"});
  w->openPlanEditor(w->mapToGlobal(QPoint(200, 200)));
  PeriodPopup* editor = w->planEditor();
  ASSERT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->startPicker()->date(), QDate(2026, 3, 9));
  editor->endPicker()->setDate(QDate(2026, 3, 31));
  editor->hide();
  h.settle();
  EXPECT_EQ(liveRows(h.dir(), "wpjt12", "bymd2"), std::vector<std::string>{"2026.03.31"});
  EXPECT_EQ(liveRows(h.dir(), "wpjt11", "bymd2"), (std::vector<std::string>{"2026.03.31", "2026.03.25"}));
  EXPECT_EQ(liveRows(h.dir(), "wpjt", "bymd2"), std::vector<std::string>{"2026.03.31"});
  EXPECT_EQ(h.find<QLineEdit>("stepPlan")->text(), "2026.03.06~2026.03.31");
  EXPECT_EQ(column(w->stepGrid(), 2), QStringList{"2026.03.09~2026.03.31"});
}

TEST(ProjectWindow, TheSearchesCopyAFoundRecordAndMemoIntoTheShownStep) {
  WindowHarness h([](store::Workspace& ws, const fs::path& dir) {
    templateRows(ws, dir);
    append(ws, dir, "wpjt", {{"act", "1"}, {"pname", "P"}, {"type", "건축"}, {"ymd", "2026.03.01"}, {"capacity", "1"}});
    // A record and a memo of an older project.
    append(ws, dir, "wdpjt", {{"ymd", "2025.06.02"}, {"pname", "OLD"}, {"process1", "골조"}, {"process2", "기초"},
                              {"utility", "시멘트"}, {"qtty", "3"}, {"uprice", "50"}, {"price", "150"}});
    append(ws, dir, "mpjt", {{"ymd", "2025.06.02"}, {"pname", "OLD"}, {"process1", "골조"}, {"process2", "기초"},
                             {"note", "거푸집 점검"}});
  });
  auto* w = h.open<ProjectWindow>(core::window::owpt);
  ASSERT_NE(w, nullptr);
  w->tabBar()->setCurrentIndex(1);
  h.settle();
  for (const char* button : {"workPrevious", "memoPrevious"}) {
    h.press(QString::fromUtf8(button));
    const char* name = std::string(button) == "workPrevious" ? core::window::obtd : core::window::obmd;
    auto* search = qobject_cast<ProjectSearchWindow*>(h.registry.window(name));
    ASSERT_NE(search, nullptr) << button;
    search->results()->setFocus();
    search->search().results().goTop();
    search->results()->syncToCursor();
    QTest::mouseClick(search->findChild<QPushButton*>(QStringLiteral("copy")), Qt::LeftButton);
    h.settle();
  }
  EXPECT_EQ(liveRows(h.dir(), "wdpjt", "utility"), (std::vector<std::string>{"시멘트", "시멘트"}));
  EXPECT_EQ(liveRows(h.dir(), "wdpjt", "price"), (std::vector<std::string>{"150.00", "150.00"}));
  EXPECT_EQ(liveRows(h.dir(), "wpjt22", "utility").back(), "시멘트");
  EXPECT_EQ(liveRows(h.dir(), "mpjt", "note"), (std::vector<std::string>{"거푸집 점검", "거푸집 점검"}));
  EXPECT_EQ(column(w->workGrid(), 3), QStringList{"시멘트"});
}

// A typed quantity and its roll-up are one change set: the roll-up is there
// as soon as Enter writes the cell, while the user is still on it.
TEST(ProjectWindow, ATypedQuantityIsRolledUpWhenItIsWrittenNotWhenTheCellIsLeft) {
  WindowHarness h(projectP);
  auto* w = h.open<ProjectWindow>(core::window::owpt);
  ASSERT_NE(w, nullptr);
  w->tabBar()->setCurrentIndex(1);
  h.settle();
  w->run([&] { return w->project().setWorkDate("2026.03.07"); });
  h.press(QStringLiteral("workAdd"));
  h.typeInCell(QStringLiteral("dailyWork"), 0, 3, QStringLiteral("시멘트"));
  h.settle();
  h.typeInCell(QStringLiteral("dailyWork"), 0, 4, QStringLiteral("7"));
  h.settle();
  EXPECT_EQ(w->workGrid()->currentIndex().column(), 4);  // still on the quantity
  EXPECT_EQ(liveRows(h.dir(), "wpjt22", "utility").back(), "시멘트");
  EXPECT_EQ(liveRows(h.dir(), "wpjt22", "qtty").back(), "7.000");
  EXPECT_EQ(liveRows(h.dir(), "wpjt2", "qtty").back(), "7.000");
}

TEST(ProjectWindow, AMemoAppendedFromTheMemoSearchShowsWhenTheWindowIsBack) {
  WindowHarness h([](store::Workspace& ws, const fs::path& dir) {
    templateRows(ws, dir);
    append(ws, dir, "wpjt", {{"act", "1"}, {"pname", "P"}, {"type", "건축"}, {"ymd", "2026.03.01"}, {"memo", "현장 1"}});
    append(ws, dir, "wpjt", {{"act", "0"}, {"pname", "OLD"}, {"type", "건축"}, {"memo", "지난 현장"}});
  });
  auto* w = h.open<ProjectWindow>(core::window::owpt);
  ASSERT_NE(w, nullptr);
  h.press(QStringLiteral("memoPrevious"));
  auto* search = qobject_cast<ProjectSearchWindow*>(h.registry.window(core::window::obmd));
  ASSERT_NE(search, nullptr);
  // OLD stands first by name; its memo goes to the end of P's.
  search->search().projects().goTop();
  ASSERT_EQ(search->search().selectedProject(), "OLD");
  QWidget* memoBox = search->findChild<QWidget*>(QStringLiteral("projectMemo"));
  ASSERT_NE(memoBox, nullptr);
  QTest::mouseDClick(memoBox->focusProxy() ? memoBox->focusProxy() : memoBox, Qt::LeftButton);
  h.settle();
  w->bringForward();
  h.settle();
  auto* box = w->findChild<QPlainTextEdit*>(QStringLiteral("memo"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->toPlainText(), QStringLiteral("현장 1\n지난 현장"));
}

TEST(ProjectWindow, TheDailyReportOpensOnTheWorkDate) {
  WindowHarness h(projectP);
  auto* w = h.open<ProjectWindow>(core::window::owpt);
  ASSERT_NE(w, nullptr);
  w->run([&] { return w->project().setWorkDate("2026.03.07"); });
  h.press(QStringLiteral("dailyReport"));
  auto* report = qobject_cast<DailyReportWindow*>(h.registry.window(core::window::opdr));
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->view().start(), "2026.03.07");
  // Shown again from a later work date, it follows.
  w->run([&] { return w->project().setWorkDate("2026.03.09"); });
  h.press(QStringLiteral("dailyReport"));
  EXPECT_EQ(report->view().start(), "2026.03.09");
}

TEST(ProjectWindow, AStepNameTypedInTheGridIsCarriedIntoTheProjectsRows) {
  WindowHarness h(projectP);
  auto* w = h.open<ProjectWindow>(core::window::owpt);
  ASSERT_NE(w, nullptr);
  h.typeInCell("majors", 0, 1, "구조");
  // Leaving the cell for the next row runs the rename.
  auto* grid = h.find<CursorGrid>("majors");
  grid->setCurrentIndex(grid->model()->index(1, 1));
  h.settle();
  EXPECT_EQ(liveRows(h.dir(), "wpjt11", "process1"), (std::vector<std::string>{"구조", "마감"}));
  EXPECT_EQ(liveRows(h.dir(), "wpjt12", "process1"), std::vector<std::string>{"구조"});
  EXPECT_EQ(liveRows(h.dir(), "wpjt22", "process1"), std::vector<std::string>{"구조"});
  EXPECT_EQ(w->tabBar()->tabText(1), "구조");

  // A pick of the name lookup into the first step, as the lookup drives it:
  // through the cell protocol.
  grid->setCurrentIndex(grid->model()->index(0, 0));
  h.settle();
  core::PickCell cell = w->project().pickCell("owpt2");
  ASSERT_EQ(cell.row, &grid->cursor());
  w->project().editProtocol().gotFocus(cell.cell);
  cell.row->setText(cell.field, "골조");
  w->project().editProtocol().markTyped();
  w->project().editProtocol().lostFocus(cell.cell);
  h.settle();
  EXPECT_EQ(w->tabBar()->tabText(1), "골조");
  EXPECT_EQ(liveRows(h.dir(), "wpjt12", "process1"), std::vector<std::string>{"골조"});

  // A sibling's name is refused and the old name comes back.
  h.answers.fallback = true;
  h.typeInCell("majors", 1, 1, "골조");
  grid->setCurrentIndex(grid->model()->index(0, 1));
  h.settle();
  EXPECT_TRUE(h.answers.sawText("같은 이름의 일정이 이미 있습니다."));
  EXPECT_EQ(liveRows(h.dir(), "wpjt11", "process1"), (std::vector<std::string>{"골조", "마감"}));
}

// A click on the list's mode shows every project, inactive ones too, and a
// second click the active ones again; the focus goes back to the list.
TEST(ProjectWindow, AClickOnTheListModeSwitchesBetweenActiveAndAllProjects) {
  WindowHarness h([](store::Workspace& ws, const fs::path& dir) {
    projectP(ws, dir);
    append(ws, dir, "wpjt", {{"act", "0"}, {"pname", "Q"}, {"type", "건축"}});
  });
  auto* w = h.open<ProjectWindow>(core::window::owpt);
  ASSERT_NE(w, nullptr);
  QWidget* mode = h.find<QWidget>("listMode");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(column(w->projectList(), 0), QStringList{"P"});
  QTest::mouseClick(mode, Qt::LeftButton);
  h.settle();
  EXPECT_EQ(column(w->projectList(), 0), (QStringList{"P", "Q"}));
  EXPECT_TRUE(w->projectList()->hasFocus());
  QTest::mouseClick(mode, Qt::LeftButton);
  h.settle();
  EXPECT_EQ(column(w->projectList(), 0), QStringList{"P"});
}

TEST(ProjectWindow, TheNotesBoxGrowsWhileItHasTheFocus) {
  WindowHarness h([](store::Workspace& ws, const fs::path& dir) {
    // This project has no type and so no template, since the notes box needs no steps.
    append(ws, dir, "wpjt", {{"act", "1"}, {"pname", "P"}, {"ymd", "2026.03.01"}});
  });
  auto* w = h.open<ProjectWindow>(core::window::owpt);
  ASSERT_NE(w, nullptr);
  QWidget* notes = h.find<QWidget>("memo");
  QWidget* workDate = h.find<QWidget>("workDate");
  ASSERT_TRUE(notes && workDate);
  EXPECT_EQ(notes->size(), QSize(180, 60));
  h.focus(notes);
  h.settle();
  EXPECT_EQ(notes->width(), 500);
  // The work date box is hidden while the notes box is wide, and must come back with the old size.
  EXPECT_FALSE(workDate->isVisible());
  // Any other widget that takes the focus would do; the projects grid is still visible at this
  // point.
  h.focus(h.find<QWidget>("projects"));
  h.settle();
  EXPECT_EQ(notes->size(), QSize(180, 60));
  EXPECT_TRUE(workDate->isVisible());
}


// The work date picker takes a date typed as eight digits or with dashes, as
// well as in the form it shows.
TEST(ProjectWindow, TheWorkDatePickerTakesDigitsAndDashes) {
  WindowHarness h([](store::Workspace& ws, const fs::path& dir) {
    append(ws, dir, "wpjt", {{"act", "1"}, {"pname", "P"}, {"ymd", "2026.03.01"}});
  });
  auto* w = h.open<ProjectWindow>(core::window::owpt);
  ASSERT_NE(w, nullptr);
  auto* picker = h.find<QDateEdit>("workDate");
  ASSERT_NE(picker, nullptr);
  const std::pair<const char*, const char*> cases[] = {
      {"20270301", "2027.03.01"}, {"2027-03-05", "2027.03.05"}, {"2027.03.09", "2027.03.09"}};
  for (const auto& [typed, shown] : cases) {
    h.focus(picker);
    picker->selectAll();
    QTest::keyClicks(picker, QString::fromLatin1(typed));
    QTest::keyClick(picker, Qt::Key_Return);
    h.settle();
    EXPECT_EQ(picker->date().toString("yyyy.MM.dd").toStdString(), shown) << typed;
    EXPECT_EQ(w->project().workDateText(), shown) << typed;
  }
  // Pasted over the whole date.
  for (const auto& [pasted, shown] : {std::pair{"20270402", "2027.04.02"}, std::pair{"2027-04-07", "2027.04.07"}}) {
    h.focus(picker);
    picker->selectAll();
    QApplication::clipboard()->setText(QString::fromLatin1(pasted));
    QTest::keyClick(picker, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(picker, Qt::Key_Return);
    h.settle();
    EXPECT_EQ(w->project().workDateText(), shown) << pasted;
  }
}

}  // namespace
}  // namespace zentavo::ui::testing
