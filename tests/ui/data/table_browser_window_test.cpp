// The table browser as the user meets it: from the menu's "Define" on the
// localized-text table, and from "Browse" on a table file the user opens, with
// marks clicked in the grid and the pack question.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <fstream>

#include "ui/data/table_browser_window.h"
#include "ui/program_fixture.h"
#include "ui/system_windows.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

std::vector<int> columnWidths(CursorGrid* grid) {
  std::vector<int> out;
  for (int c = 0; c < grid->model()->columnCount(); ++c) out.push_back(grid->columnWidth(c));
  return out;
}

void clickCell(CursorGrid* grid, int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QRect cell = grid->visualRect(grid->model()->index(row, column));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
  QApplication::processEvents();
}

TEST(TableBrowserWindow, DefineShowsTheTextTableInItsFourWidthsAndClosesWithoutTheSetup) {
  ProgramDir dir;
  ScriptedAnswers answers;
  {
    Program first(dir.path(), "tester");
    first.run([&] { first.action("padExit")->trigger(); });
  }
  Program p(dir.path(), "tester");
  registerSystemWindows(p.shell.windows());
  bool setupSeen = false;
  p.run([&] {
    QAction* define = p.action("actionDefine");
    ASSERT_TRUE(define && define->isEnabled());
    define->trigger();
    auto* w = p.shell.windows().windowAs<TableBrowserWindow>(TableBrowserWindow::kName);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ldefine.dbf"));
    ASSERT_NE(w->grid(), nullptr);
    // The mark column, then the four fields.
    // The last one reaches the window's right edge.
    std::vector<int> widths = columnWidths(w->grid());
    ASSERT_EQ(widths.size(), 5u);
    EXPECT_GE(widths.back(), 230);
    widths.back() = 230;
    EXPECT_EQ(widths, (std::vector<int>{24, 70, 210, 230, 230}));
    EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("order"))->currentText().toLower(), QStringLiteral("ldefine"));
    EXPECT_GT(w->grid()->model()->rowCount(), 0);
    auto* timer = new QTimer(&p.window);
    QObject::connect(timer, &QTimer::timeout, [&] {
      if (p.window.findChild<QWidget*>(QStringLiteral("reindex"))) setupSeen = true;
    });
    timer->start(5);
    w->closeWindow();
    QTest::qWait(50);
    EXPECT_TRUE(p.workspace.isOpen("ldefine"));
    p.action("padExit")->trigger();
  });
  EXPECT_FALSE(setupSeen);
}

// "Browse" opens no table; a table opened with "Open" is closed into the data
// set-up, which reopens the program's tables.
TEST(TableBrowserWindow, ClosingAfterOpenRunsTheSetupInModeTwo) {
  ProgramDir dir;
  ScriptedAnswers answers;
  {
    Program first(dir.path(), "tester");
    first.run([&] { first.action("padExit")->trigger(); });
  }
  Program p(dir.path(), "tester");
  registerSystemWindows(p.shell.windows());
  bool setupSeen = false;
  p.run([&] {
    p.action("actionBrowse")->trigger();
    auto* w = p.shell.windows().windowAs<TableBrowserWindow>(TableBrowserWindow::kName);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->grid(), nullptr);
    const QString customer = QString::fromStdString((dir.path() / "basedata" / "customer.dbf").string());
    w->setFileChooser([&](QWidget*, const QString&) { return customer; });
    w->openTable();
    EXPECT_FALSE(p.workspace.isOpen("aconfig"));
    ASSERT_NE(w->grid(), nullptr);
    auto* timer = new QTimer(&p.window);
    QObject::connect(timer, &QTimer::timeout, [&] {
      if (p.window.findChild<QWidget*>(QStringLiteral("reindex"))) setupSeen = true;
    });
    timer->start(5);
    w->closeWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return setupSeen && p.workspace.isOpen("aconfig"); }, 20000));
    EXPECT_TRUE(p.workspace.isOpen("ldefine"));
    p.action("padExit")->trigger();
  });
  EXPECT_TRUE(setupSeen);
}

class Browsing : public WindowHarness {
 public:
  Browsing() {
    window = open<TableBrowserWindow>(TableBrowserWindow::kName);
    if (window) window->setFileChooser([this](QWidget*, const QString&) { return chosen; });
  }
  TableBrowserWindow* window = nullptr;
  QString chosen;
};

// Browse customer.dbf: two rows marked by their marks (one with Shift over the
// row between), "Pack" asks with the count; Cancel keeps them, OK removes them.
TEST(TableBrowserWindow, MarksClickedInTheGridArePackedAfterTheQuestion) {
  Browsing t;
  ASSERT_NE(t.window, nullptr);
  EXPECT_EQ(t.window->windowTitle(), QStringLiteral("Browse"));
  EXPECT_FALSE(t.find<QPushButton>("delete")->isEnabled());
  t.chosen = QString::fromStdString((t.dir() / "basedata" / "customer.dbf").string());
  t.press("open");
  CursorGrid* grid = t.window->grid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(t.window->windowTitle(), t.chosen);
  const int rows = grid->model()->rowCount();
  ASSERT_GE(rows, 4);
  clickCell(grid, 0, 0);
  clickCell(grid, 2, 0, Qt::ShiftModifier);  // the row between is marked too
  EXPECT_EQ(t.window->browser().markedCount(), 3);
  clickCell(grid, 1, 0);  // unmarked again
  EXPECT_EQ(t.window->browser().markedCount(), 2);
  clickCell(grid, 0, 1);
  EXPECT_TRUE(t.find<QLabel>("deletedLabel")->isVisible());

  t.answers.replies = {false};
  t.press("pack");
  ASSERT_EQ(t.answers.seen.size(), 1u);
  EXPECT_TRUE(t.answers.sawText("2줄을 지울까요"));
  EXPECT_EQ(grid->model()->rowCount(), rows);
  t.answers.replies = {true};
  t.press("pack");
  EXPECT_EQ(t.window->grid()->model()->rowCount(), rows - 2);
  EXPECT_EQ(t.window->browser().markedCount(), 0);

  // "Open" asks before it packs the table it leaves; Cancel keeps the mark.
  clickCell(t.window->grid(), 0, 0);
  t.chosen = QString::fromStdString((t.dir() / "aconfig.dbf").string());
  t.answers.replies = {false};
  t.press("open");
  ASSERT_EQ(t.answers.seen.size(), 3u);
  EXPECT_TRUE(t.answers.seen[2].text.contains(QStringLiteral("(customer) 표에서 삭제 표시된 1줄")));
  EXPECT_EQ(t.window->windowTitle(), t.chosen);
  store::Workspace check;
  EXPECT_EQ(check.use(t.dir() / "basedata" / "customer.dbf").viewRecords().size(), std::size_t(rows - 3));
}

// A cell takes what its field holds and refuses the rest with the write rule's
// sentence; a file that is no table is refused in Korean and opens nothing.
TEST(TableBrowserWindow, CellsKeepTheWriteRuleAndAFileThatIsNoTableIsRefused) {
  Browsing t;
  ASSERT_NE(t.window, nullptr);
  t.chosen = QString::fromStdString((t.dir() / "basedata" / "customer.dbf").string());
  t.press("open");
  CursorGrid* grid = t.window->grid();
  ASSERT_NE(grid, nullptr);
  const int ctcode4 = 1 + t.window->browser().cursor().dbf().requireField("ctcode4");
  // As a paste hands it over: longer than the field.
  t.answers.replies = {true};
  const QModelIndex cell = grid->model()->index(0, ctcode4);
  EXPECT_FALSE(grid->model()->setData(cell, QStringLiteral("AB12345678"), Qt::EditRole));
  QApplication::processEvents();
  EXPECT_TRUE(t.answers.sawText("CTCODE4"));
  EXPECT_TRUE(grid->model()->setData(cell, QStringLiteral("AB00009"), Qt::EditRole));
  EXPECT_EQ(t.window->browser().cursor().trimmed("ctcode4"), "AB00009");

  const fs::path text = t.dir() / "notes.dbf";
  std::ofstream(text) << "no table at all";
  t.chosen = QString::fromStdString(text.string());
  t.answers.replies = {true};
  t.press("open");
  EXPECT_TRUE(t.answers.sawText("표(dbf) 파일이 아니라"));
  EXPECT_EQ(t.window->grid(), nullptr);
  EXPECT_EQ(t.window->windowTitle(), QStringLiteral("Browse"));
}

}  // namespace
}  // namespace zentavo::ui::testing
