// The grid over a shared cursor: the view it lists, the shared position in both
// directions, writes through the engine with refusals reported, check boxes,
// colours and fonts from the row, refreshes, the cell protocol, rows that cannot
// be read, the end of the view with no current row, and long views listed as
// they are scrolled.
#include "ui/widgets/cursor_grid.h"

#include <QAbstractItemModelTester>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "store/test_dir.h"
#include "ui/message_answers.h"

namespace zentavo::ui {
namespace {

using store::Cursor;
using store::RecNo;
using test::TestDir;

struct DiaryRow {
  const char* ctcode4;
  const char* ymd;
  const char* item;
  const char* id1;
  const char* id2;
  int check;
};

// The year diary layout with its tag, plus a number field for overflow cases.
void makeDiary(const std::filesystem::path& path, const std::vector<DiaryRow>& rows) {
  store::DbfTable::create(path, store::parseFieldList("ctcode4 C(7), ctname1 C(20), ymd C(10), item C(10), note C(40), "
                                                      "id1 C(1), id2 C(1), check N(1), qty N(5,1)"))
      ->close();
  auto t = store::Table::open(path, store::OpenMode::Exclusive);
  store::DbfTable& d = t->dbf();
  for (const DiaryRow& r : rows) {
    store::Record rec = d.blank();
    d.setText(rec, 0, r.ctcode4);
    d.setText(rec, 2, r.ymd);
    d.setText(rec, 3, r.item);
    d.setText(rec, 5, r.id1);
    d.setText(rec, 6, r.id2);
    d.setNumber(rec, 7, r.check);
    d.append(rec);
  }
  t->createTag({"mdiary", "ymd+ctcode4+item", "", false, false});
}

const std::vector<DiaryRow> kRows = {
    {"", "2024.03.05", "생일", "1", "1", 0},       // 1
    {"AB00001", "2024.03.01", "계약", "", "", 0},  // 2
    {"", "2024.03.01", "기념", "", "", 1},         // 3
    {"", "2024.02.10", "설날", "2", "2", 0},       // 4
    {"AB00002", "2024.03.03", "납기", "1", "", 0}, // 5
    {"", "2024.03.09", "여행", "", "1", 0},        // 6
};

std::vector<GridColumn> diaryColumns() {
  std::vector<GridColumn> cols;
  GridColumn ymd = GridColumn::bound("ymd", QStringLiteral("년월일"));
  ymd.inputMask = QStringLiteral("9999.99.99");
  ymd.headerBackground = QColor(255, 255, 128);
  cols.push_back(ymd);
  cols.push_back(GridColumn::bound("item", QStringLiteral("기념일 명")));
  cols.push_back(GridColumn::bound("note", QStringLiteral("비고")));
  cols.push_back(GridColumn::check("check", QStringLiteral("All")));
  cols.push_back(GridColumn::bound("qty", QStringLiteral("qty")));
  cols.push_back(GridColumn::computed(QStringLiteral("recno"),
                                      [](const GridRow& r) { return QString::number(r.recno()); }));
  return cols;
}
constexpr int kYmd = 0, kItem = 1, kNote = 2, kCheck = 3, kQty = 4, kRecno = 5;

std::vector<RecNo> modelRows(CursorGridModel& m) {
  std::vector<RecNo> out;
  for (int r = 0; r < m.rowCount(); ++r) out.push_back(m.recnoAt(r));
  return out;
}

class CursorGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    makeDiary(m_dir / "mdiary.dbf", kRows);
    m_cursor = &m_ws.use(m_dir / "mdiary.dbf", "diary1");
    m_cursor->setOrder("mdiary");
    m_cursor->setFilter("EMPTY(ctcode4)");
    m_cursor->goTop();
  }
  std::unique_ptr<CursorGrid> makeGrid() {
    auto g = std::make_unique<CursorGrid>(m_ws, "diary1");
    g->setColumns(diaryColumns());
    m_tester = std::make_unique<QAbstractItemModelTester>(&g->gridModel(),
                                                          QAbstractItemModelTester::FailureReportingMode::Warning);
    return g;
  }
  QString cell(CursorGrid& g, int row, int col, int role = Qt::DisplayRole) {
    return g.gridModel().data(g.gridModel().index(row, col), role).toString();
  }

  TestDir m_dir;
  store::Workspace m_ws;
  store::Cursor* m_cursor = nullptr;
  std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(CursorGridTest, ShowsTheViewInOrderUnderTheFilterWithDeletedRowsHidden) {
  m_cursor->go(6);
  m_cursor->markDeleted();
  m_cursor->goTop();
  auto g = makeGrid();
  EXPECT_EQ(modelRows(g->gridModel()), (std::vector<RecNo>{4, 3, 1}));
  EXPECT_EQ(cell(*g, 0, kYmd), "2024.02.10");
  EXPECT_EQ(cell(*g, 1, kItem), "기념");
  EXPECT_EQ(cell(*g, 2, kRecno), "1");
  EXPECT_EQ(g->gridModel().data(g->gridModel().index(1, kCheck), Qt::CheckStateRole), Qt::Checked);
  EXPECT_EQ(g->gridModel().headerData(kYmd, Qt::Horizontal).toString(), "년월일");
  // Deleted rows shown by the workspace are listed after a refresh.
  m_ws.setDeletedHidden(false);
  g->refresh();
  EXPECT_EQ(modelRows(g->gridModel()), (std::vector<RecNo>{4, 3, 1, 6}));
}

TEST_F(CursorGridTest, MovingTheGridMovesTheCursorAndTheCursorMovesTheGrid) {
  auto g = makeGrid();
  EXPECT_EQ(g->currentIndex().row(), 0);  // the cursor was on the first row
  g->setCurrentIndex(g->gridModel().index(2, kItem));
  EXPECT_EQ(m_cursor->recno(), 1u);
  m_cursor->seek("2024.03.01");
  EXPECT_EQ(m_cursor->recno(), 3u);
  g->syncToCursor();
  EXPECT_EQ(g->currentIndex().row(), 1);
  EXPECT_EQ(g->currentIndex().column(), kItem);
  // A cursor on a row the view does not hold: the nearest following row.
  m_cursor->go(5);
  g->syncToCursor();
  EXPECT_EQ(g->gridModel().recnoAt(g->currentIndex().row()), 1u);
  EXPECT_EQ(m_cursor->recno(), 1u);
}

TEST_F(CursorGridTest, RefreshAfterAFilterChangeKeepsTheCurrentRowWhenStillListed) {
  auto g = makeGrid();
  m_cursor->go(1);
  g->syncToCursor();
  m_cursor->setFilter("EMPTY(ctcode4) AND id1 = ' '");
  // Row 1 is lunar: hidden now; the grid moves on to the next row in date order.
  g->refresh();
  EXPECT_EQ(modelRows(g->gridModel()), (std::vector<RecNo>{3, 6}));
  EXPECT_EQ(g->gridModel().recnoAt(g->currentIndex().row()), 6u);
  EXPECT_EQ(m_cursor->recno(), 6u);
  m_cursor->setFilter("");
  g->refresh();
  EXPECT_EQ(modelRows(g->gridModel()), (std::vector<RecNo>{4, 3, 2, 5, 1, 6}));
  EXPECT_EQ(g->currentIndex().row(), 5);
  EXPECT_EQ(m_cursor->recno(), 6u);
  // Past the last row: the last row becomes current.
  m_cursor->setFilter("ymd < '2024.03.04'");
  g->refresh();
  EXPECT_EQ(g->gridModel().recnoAt(g->currentIndex().row()), 5u);
  // An empty view leaves the cursor where it is.
  m_cursor->setFilter(".F.");
  g->refresh();
  EXPECT_EQ(g->gridModel().rowCount(), 0);
  EXPECT_FALSE(g->currentIndex().isValid());
  EXPECT_EQ(m_cursor->recno(), 5u);
  // A view the caller knows to be empty is shown without listing, and a sync
  // at EOF keeps it so; the next refresh lists again.
  m_cursor->setFilter("");
  m_cursor->go(0);
  g->showNone();
  g->syncToCursor();
  EXPECT_EQ(g->gridModel().rowCount(), 0);
  EXPECT_FALSE(g->currentIndex().isValid());
  EXPECT_TRUE(m_cursor->eof());
  g->refresh();
  EXPECT_EQ(g->gridModel().rowCount(), 6);
}

TEST_F(CursorGridTest, EditsWriteTheFieldAndRefusalsAreReported) {
  auto g = makeGrid();
  CursorGridModel& m = g->gridModel();
  QSignalSpy edited(g.get(), &CursorGrid::cellEdited);
  QSignalSpy refused(g.get(), &CursorGrid::editRefused);
  EXPECT_TRUE(m.setData(m.index(2, kItem), QStringLiteral("환갑")));
  EXPECT_EQ(m_cursor->recno(), 1u);
  EXPECT_EQ(m_cursor->trimmed("item"), "환갑");
  EXPECT_EQ(cell(*g, 2, kItem), "환갑");
  EXPECT_TRUE(m.setData(m.index(2, kQty), QStringLiteral("12.5")));
  EXPECT_DOUBLE_EQ(m_cursor->number("qty"), 12.5);
  EXPECT_EQ(edited.count(), 2);
  // Unchanged text is no edit.
  EXPECT_TRUE(m.setData(m.index(2, kQty), QStringLiteral("12.5")));
  EXPECT_EQ(edited.count(), 2);

  struct Refusal {
    int column;
    QString text;
  };
  const Refusal refusals[] = {
      {kQty, QStringLiteral("123456")},               // does not fit N(5,1)
      {kQty, QStringLiteral("many")},                 // not a number
      {kItem, QStringLiteral("여섯글자이름")},          // 12 bytes in a C(10)
      {kItem, QStringLiteral("smile \U0001F600")},  // not in code page 949
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.text.toStdString());
    int before = refused.count();
    EXPECT_FALSE(m.setData(m.index(0, r.column), r.text));
    ASSERT_EQ(refused.count(), before + 1);
    EXPECT_EQ(refused.last().at(0).toInt(), 0);
    EXPECT_FALSE(refused.last().at(2).toString().isEmpty());
    // A text cell says the write rule's sentence, naming the column as boxes do.
    if (r.column == kItem) {
      EXPECT_TRUE(refused.last().at(2).toString().contains(QStringLiteral("'기념일 명'")));
    }
  }
  m_cursor->go(4);
  EXPECT_EQ(m_cursor->trimmed("item"), "설날");
  EXPECT_DOUBLE_EQ(m_cursor->number("qty"), 0);
  EXPECT_EQ(cell(*g, 0, kItem), "설날");
  EXPECT_EQ(edited.count(), 2);
  // Computed columns take no edit.
  EXPECT_FALSE(m.flags(m.index(0, kRecno)) & Qt::ItemIsEditable);
  EXPECT_FALSE(m.setData(m.index(0, kRecno), QStringLiteral("9")));
}

// A window names a column anew (the steps editor's "소요량/" and its unit); the
// header shows it, and the view hears of it.
TEST_F(CursorGridTest, AColumnNamedAnewShowsItsNewHeader) {
  auto g = makeGrid();
  CursorGridModel& m = g->gridModel();
  QSignalSpy changed(&m, &QAbstractItemModel::headerDataChanged);
  EXPECT_TRUE(m.setHeaderData(kQty, Qt::Horizontal, QStringLiteral("소요량/평")));
  EXPECT_EQ(m.headerData(kQty, Qt::Horizontal).toString(), QStringLiteral("소요량/평"));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_FALSE(m.setHeaderData(0, Qt::Vertical, QStringLiteral("x")));
}

TEST_F(CursorGridTest, CheckBoxColumnTogglesTheNumber) {
  auto g = makeGrid();
  CursorGridModel& m = g->gridModel();
  QModelIndex idx = m.index(0, kCheck);
  EXPECT_TRUE(m.flags(idx) & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(m.flags(idx) & Qt::ItemIsEditable);
  EXPECT_EQ(m.data(idx, Qt::CheckStateRole), Qt::Unchecked);
  EXPECT_TRUE(m.setData(idx, Qt::Checked, Qt::CheckStateRole));
  m_cursor->go(4);
  EXPECT_EQ(m_cursor->number("check"), 1);
  EXPECT_EQ(m.data(idx, Qt::CheckStateRole), Qt::Checked);
  // The keyboard toggles it back, as a user does.
  g->show();
  g->setCurrentIndex(idx);
  QTest::keyClick(g->viewport(), Qt::Key_Space);
  EXPECT_EQ(m_cursor->number("check"), 0);
  EXPECT_EQ(m.data(idx, Qt::CheckStateRole), Qt::Unchecked);
}

TEST_F(CursorGridTest, ColoursAndFontsComeFromTheRowAndTheCell) {
  auto g = makeGrid();
  g->setGridToolTip(QStringLiteral("이태릭:정기,노랑:음력(갈색:윤달)표시"));
  std::vector<GridColumn> cols = diaryColumns();
  // The note cell's own colours: red before the chosen day, blue after, cyan on it.
  cols[kNote].style = [](const GridRow& r) {
    CellStyle s;
    std::string ymd = r.trimmed("ymd");
    if (r.number("check") != 0) return s;
    if (ymd == "2024.03.05")
      s.background = QColor(128, 255, 255);
    else
      s.foreground = ymd < "2024.03.05" ? QColor(255, 0, 0) : QColor(0, 0, 255);
    return s;
  };
  g->setColumns(cols);
  g->setRowStyle([](const GridRow& r) {
    CellStyle s;
    s.background = r.number("id1") > 0 ? QColor(255, 255, 196) : QColor(Qt::white);
    s.foreground = r.trimmed("id1") == "2" ? QColor(128, 0, 0) : QColor(Qt::black);
    s.italic = r.number("id2") > 0;
    s.underline = r.number("id2") > 1;
    return s;
  });
  CursorGridModel& m = g->gridModel();
  auto color = [&](int row, int col, int role) { return m.data(m.index(row, col), role).value<QBrush>().color(); };
  auto font = [&](int row, int col) { return m.data(m.index(row, col), Qt::FontRole).value<QFont>(); };
  // Rows: 4 (lunar leap, monthly), 3 (solar, once, done), 1 (lunar, yearly).
  EXPECT_EQ(color(0, kYmd, Qt::BackgroundRole), QColor(255, 255, 196));
  EXPECT_EQ(color(0, kYmd, Qt::ForegroundRole), QColor(128, 0, 0));
  EXPECT_TRUE(font(0, kYmd).italic());
  EXPECT_TRUE(font(0, kYmd).underline());
  EXPECT_EQ(color(1, kItem, Qt::BackgroundRole), QColor(Qt::white));
  EXPECT_FALSE(m.data(m.index(1, kYmd), Qt::FontRole).isValid());
  EXPECT_EQ(color(2, kYmd, Qt::BackgroundRole), QColor(255, 255, 196));
  EXPECT_EQ(color(2, kYmd, Qt::ForegroundRole), QColor(Qt::black));
  EXPECT_TRUE(font(2, kYmd).italic());
  EXPECT_FALSE(font(2, kYmd).underline());
  // The note cell follows its own rule; the check column takes no row style.
  EXPECT_EQ(color(0, kNote, Qt::ForegroundRole), QColor(255, 0, 0));
  EXPECT_FALSE(m.data(m.index(1, kNote), Qt::ForegroundRole).isValid());  // done
  EXPECT_EQ(color(2, kNote, Qt::BackgroundRole), QColor(128, 255, 255));
  EXPECT_FALSE(m.data(m.index(0, kCheck), Qt::BackgroundRole).isValid());
  // Header colour and tooltips.
  EXPECT_EQ(m.headerData(kYmd, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 128));
  EXPECT_FALSE(m.headerData(kItem, Qt::Horizontal, Qt::BackgroundRole).isValid());
  EXPECT_EQ(m.data(m.index(0, kItem), Qt::ToolTipRole).toString(), "이태릭:정기,노랑:음력(갈색:윤달)표시");
  // A change by other code shows after a redraw.
  m_cursor->go(3);
  m_cursor->setText("id1", "1");
  g->redraw();
  EXPECT_EQ(color(1, kItem, Qt::BackgroundRole), QColor(255, 255, 196));
  EXPECT_EQ(g->currentIndex().row(), 1);
}

// The columns reach the view's right edge: the widest text column (not the
// wider number column) takes what the others leave, never less than its own
// width, and gives or takes what a column dragged by the user changes.
TEST_F(CursorGridTest, TheWidestTextColumnFillsTheViewAndAColumnMarkedFillTakesItsPlace) {
  std::vector<GridColumn> cols = diaryColumns();
  for (auto [column, width] : {std::pair{kYmd, 80}, {kItem, 60}, {kNote, 120}, {kCheck, 40}, {kQty, 200}, {kRecno, 40}})
    cols[static_cast<std::size_t>(column)].width = width;
  CursorGrid g(m_ws, "diary1");
  g.setColumns(cols);
  g.resize(900, 200);
  g.show();
  QCoreApplication::processEvents();
  auto total = [&] {
    int sum = 0;
    for (int i = 0; i < g.gridModel().columnCount(); ++i) sum += g.columnWidth(i);
    return sum;
  };
  const int view = g.viewport()->width();
  ASSERT_GT(view, 600);
  EXPECT_EQ(g.fillColumn(), kNote);
  EXPECT_EQ(total(), view);
  EXPECT_EQ(g.columnWidth(kNote), view - (80 + 60 + 40 + 200 + 40));
  EXPECT_EQ(g.columnWidth(kQty), 200);

  g.setColumnWidth(kItem, 100);  // the user widens a column
  EXPECT_EQ(total(), view);
  EXPECT_EQ(g.columnWidth(kItem), 100);

  g.resize(300, 200);  // too narrow for all: the fill column keeps its own width
  QCoreApplication::processEvents();
  EXPECT_EQ(g.columnWidth(kNote), 120);
  EXPECT_EQ(g.columnWidth(kYmd), 80);

  cols[kItem].fill = true;
  g.setColumns(cols);
  g.resize(900, 200);
  QCoreApplication::processEvents();
  EXPECT_EQ(g.fillColumn(), kItem);
  EXPECT_EQ(g.columnWidth(kNote), 120);
  EXPECT_EQ(total(), g.viewport()->width());
}

TEST(CursorGridMask, XbaseMasksBecomeQtMasksWithBlankPositions) {
  EXPECT_EQ(qtInputMask("9999.99.99"), "0000.00.00; ");
  EXPECT_EQ(qtInputMask("XX-A!"), "xx-a\\!; ");
}

// A window with the grid and another control, shown and active, for focus.
class CursorGridWindowTest : public CursorGridTest {
 protected:
  void SetUp() override {
    CursorGridTest::SetUp();
    m_grid = makeGrid().release();
    auto* layout = new QVBoxLayout(&m_window);
    layout->addWidget(m_grid);
    m_other = new QLineEdit(&m_window);
    m_other->setObjectName("other");
    layout->addWidget(m_other);
    m_window.show();
    m_window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
  }
  QLineEdit* editor() { return m_grid->viewport()->findChild<QLineEdit*>("cursor_grid_editor"); }

  QWidget m_window;
  CursorGrid* m_grid = nullptr;
  QLineEdit* m_other = nullptr;
};

TEST_F(CursorGridWindowTest, CellsAreEnteredAndLeftWithTheCursorStillOnTheRowLeft) {
  m_other->setFocus(Qt::TabFocusReason);
  std::vector<std::string> events;
  QObject::connect(m_grid, &CursorGrid::cellEntered, [&](int row, int col) {
    events.push_back("enter " + std::to_string(row) + "," + std::to_string(col) + " @" +
                     std::to_string(m_cursor->recno()));
  });
  QObject::connect(m_grid, &CursorGrid::cellLeft, [&](int row, int col) {
    events.push_back("leave " + std::to_string(row) + "," + std::to_string(col) + " @" +
                     std::to_string(m_cursor->recno()));
  });
  QObject::connect(m_grid, &CursorGrid::cellEdited, [&](int row, int col) {
    events.push_back("edited " + std::to_string(row) + "," + std::to_string(col));
  });
  m_grid->setFocus(Qt::TabFocusReason);
  QTest::keyClick(m_grid, Qt::Key_Right);
  QTest::keyClick(m_grid, Qt::Key_Down);
  // Typing opens the editor; leaving the grid for another control commits and leaves.
  QTest::keyClicks(m_grid, "A");
  ASSERT_NE(editor(), nullptr);
  m_other->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(events, (std::vector<std::string>{"enter 0,0 @4", "leave 0,0 @4", "enter 0,1 @4", "leave 0,1 @4",
                                              "enter 1,1 @3", "edited 1,1", "leave 1,1 @3"}));
  m_cursor->go(3);
  EXPECT_EQ(m_cursor->trimmed("item"), "A");
  // Code moving the grid enters and leaves nothing.
  events.clear();
  m_cursor->go(1);
  m_grid->syncToCursor();
  m_grid->refresh();
  EXPECT_TRUE(events.empty());
}

// A Korean input method composes each syllable in a pre-edit and commits it
// later, sending its events to the focus object, a syllable's commit apart
// from the next one's pre-edit; when the focus moves while it holds a
// pre-edit it commits that and starts afresh (as the platform's commit()
// does). A cell not yet editing opens its editor on the first event, and
// every syllable arrives whole; the keys that follow reach the editor.
TEST_F(CursorGridWindowTest, KoreanComposedThroughAnInputMethodReachesACellNotYetEditing) {
  m_grid->setFocus(Qt::TabFocusReason);
  m_grid->setCurrentIndex(m_grid->gridModel().index(0, kItem));
  ASSERT_EQ(editor(), nullptr);
  QString pending;  // the input method's pre-edit
  int broken = 0;   // compositions cut short by a focus move
  auto send = [&](const QString& commit, const QString& preedit) {
    QInputMethodEvent e(preedit, {});
    e.setCommitString(commit);
    pending = preedit;  // what the input method holds once this event is out
    QApplication::sendEvent(QGuiApplication::focusObject(), &e);
  };
  auto cut = QObject::connect(qApp, &QGuiApplication::focusObjectChanged, [&](QObject* now) {
    if (pending.isEmpty() || !now) return;
    ++broken;
    const QString held = std::exchange(pending, QString());
    QInputMethodEvent e;
    e.setCommitString(held);
    QApplication::sendEvent(now, &e);
  });
  for (auto [commit, preedit] : std::initializer_list<std::pair<const char*, const char*>>{
           {"", "ㄱ"}, {"", "계"}, {"계", ""}, {"", "ㅇ"}, {"", "야"}, {"", "약"}, {"약", ""}})
    send(QString::fromUtf8(commit), QString::fromUtf8(preedit));
  QObject::disconnect(cut);
  EXPECT_EQ(broken, 0);
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(editor()->text(), QStringLiteral("계약"));
  // Keys go on in the editor: Latin typed after, then Enter stores the cell.
  QTest::keyClicks(QApplication::focusWidget(), "A");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor() == nullptr; }));
  EXPECT_EQ(m_cursor->trimmed("item"), "계약A");
}

TEST_F(CursorGridWindowTest, TheDateMaskEditsTheStoredText) {
  m_grid->setFocus(Qt::TabFocusReason);
  m_grid->setCurrentIndex(m_grid->gridModel().index(1, kYmd));
  m_grid->edit(m_grid->currentIndex());
  QLineEdit* e = editor();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->inputMask(), "0000.00.00");
  e->selectAll();
  QTest::keyClicks(e, "202404");
  EXPECT_EQ(e->displayText(), "2024.04.  ");
  QTest::keyClick(e, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor() == nullptr; }));  // the commit is queued
  m_cursor->go(3);
  EXPECT_EQ(m_cursor->text("ymd"), "2024.04.  ");
  // A text field's editor takes no more than the field's width in stored bytes.
  m_grid->setCurrentIndex(m_grid->gridModel().index(0, kItem));
  m_grid->edit(m_grid->currentIndex());
  e = editor();
  ASSERT_NE(e, nullptr);
  e->clear();
  for (QChar ch : QStringLiteral("가나다라마바")) e->insert(ch);
  EXPECT_EQ(e->text(), QStringLiteral("가나다라마"));
}

TEST_F(CursorGridWindowTest, AtTheEndOfTheViewNoRowIsCurrentAndTheFocusChoosesNone) {
  // A day after the last row: the seek leaves the cursor at EOF.
  m_cursor->seek("2099.01.01", true);
  ASSERT_TRUE(m_cursor->eof());
  m_grid->refresh();
  EXPECT_FALSE(m_grid->currentIndex().isValid());
  EXPECT_EQ(modelRows(m_grid->gridModel()), (std::vector<RecNo>{4, 3, 1, 6}));  // the rows still show
  m_grid->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  m_grid->syncToCursor();
  EXPECT_TRUE(m_cursor->eof());
  EXPECT_FALSE(m_grid->currentIndex().isValid());
  // A day with a row makes it current again.
  m_cursor->seek("2024.03.05", true);
  m_grid->syncToCursor();
  EXPECT_EQ(m_grid->gridModel().recnoAt(m_grid->currentIndex().row()), 1u);
}

TEST_F(CursorGridTest, RowsThatCannotBeReadAreMarkedAndReportedOnce) {
  auto g = makeGrid();
  CursorGridModel& m = g->gridModel();
  std::vector<std::string> errors;
  g->setErrorSink([&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const store::Error& x) {
      errors.push_back(x.what());
    }
  });
  m_cursor->go(1);
  g->syncToCursor();
  // Another program cuts the file after record 2: records 3, 4 and 6 are gone.
  const store::DbfTable& t = m_cursor->dbf();
  std::filesystem::resize_file(m_dir / "mdiary.dbf", t.headerLength() + 2u * t.recordLength());
  g->redraw();
  for (int pass = 0; pass < 3; ++pass)
    for (int r = 0; r < m.rowCount(); ++r) cell(*g, r, kItem);
  QApplication::processEvents();
  EXPECT_EQ(errors.size(), 1u);  // one message for the damage, not one per row or paint
  EXPECT_TRUE(m.unreadable(0));
  EXPECT_EQ(cell(*g, 0, kYmd), QStringLiteral("읽을 수 없는 행"));
  EXPECT_EQ(cell(*g, 0, kItem), QString());
  EXPECT_FALSE(m.flags(m.index(0, kItem)) & Qt::ItemIsEditable);
  EXPECT_EQ(m.data(m.index(0, kItem), Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 204, 204));
  EXPECT_FALSE(m.unreadable(2));
  EXPECT_EQ(cell(*g, 2, kItem), QStringLiteral("생일"));
  // Moving onto a row that cannot be read: reported, and the cursor and the
  // grid stay on the row they were on.
  g->setCurrentIndex(m.index(0, kItem));
  QApplication::processEvents();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[1].find("mdiary.dbf"), std::string::npos);
  EXPECT_EQ(m_cursor->recno(), 1u);
  EXPECT_EQ(m.recnoAt(g->currentIndex().row()), 1u);

  // Without a sink the message service shows the error.
  testing::MessageAnswers answers;
  auto plain = std::make_unique<CursorGrid>(m_ws, "diary1");
  plain->setColumns(diaryColumns());
  for (int r = 0; r < plain->gridModel().rowCount(); ++r) cell(*plain, r, kItem);
  QTest::qWait(100);
  ASSERT_EQ(answers.seen.size(), 1u);
  EXPECT_EQ(answers.seen[0].kind, Message::Kind::Error);
  EXPECT_TRUE(answers.sawText(QStringLiteral("mdiary.dbf")));
}

// A grid in a window of its own (400x300) under a text box that can hold the
// focus; `prepare` runs on the grid before it is laid out and shown.
struct ShownGrid {
  ShownGrid(store::Workspace& ws, const char* alias, const std::function<void(CursorGrid&)>& prepare = {})
      : box(new QLineEdit(&window)), grid(new CursorGrid(ws, alias, &window)) {
    grid->setColumns(diaryColumns());
    if (prepare) prepare(*grid);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(box);
    layout->addWidget(grid);
    box->setFocus();
    window.resize(400, 300);
  }
  bool show() {
    window.show();
    return QTest::qWaitForWindowExposed(&window);
  }
  QWidget window;
  QLineEdit* box;
  CursorGrid* grid;
};

// A view long enough to be listed in pieces: 2,000 rows of 3,000.
class CursorGridLongTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<DiaryRow> rows;
    for (int i = 0; i < 3000; ++i) {
      char ymd[16];
      std::snprintf(ymd, sizeof ymd, "%04d.%02d.%02d", 2000 + i % 20, 1 + i % 12, 1 + i % 28);
      m_days.emplace_back(ymd);
    }
    for (int i = 0; i < 3000; ++i) rows.push_back({i % 3 ? "" : "AB00001", m_days[i].c_str(), "x", "", "", 0});
    makeDiary(m_dir / "mdiary.dbf", rows);
    m_cursor = &m_ws.use(m_dir / "mdiary.dbf", "diary1");
    m_cursor->setOrder("mdiary");
    m_cursor->setFilter("EMPTY(ctcode4)");
    m_view = m_cursor->viewRecords();
    ASSERT_EQ(m_view.size(), 2000u);
  }
  // The model's rows are one unbroken run of the view.
  void expectRunOfTheView(CursorGridModel& m) {
    std::vector<RecNo> rows = modelRows(m);
    ASSERT_FALSE(rows.empty());
    auto at = std::find(m_view.begin(), m_view.end(), rows.front());
    ASSERT_NE(at, m_view.end());
    ASSERT_LE(static_cast<std::size_t>(m_view.end() - at), m_view.size());
    ASSERT_GE(static_cast<std::size_t>(m_view.end() - at), rows.size());
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), at));
  }
  bool currentOnScreen(CursorGrid& g) {
    return g.currentIndex().isValid() && g.viewport()->rect().intersects(g.visualRect(g.currentIndex()));
  }

  TestDir m_dir;
  std::vector<std::string> m_days;
  store::Workspace m_ws;
  store::Cursor* m_cursor = nullptr;
  std::vector<RecNo> m_view;
};

TEST_F(CursorGridLongTest, ListsWhatIsShownAndMoreAsTheUserScrolls) {
  m_cursor->go(m_view[1500]);
  // Made and told its current row before it has a size, as a window being
  // opened does: the row is scrolled into view once the grid is shown.
  ShownGrid shown(m_ws, "diary1", [](CursorGrid& g) { g.syncToCursor(); });
  CursorGrid* g = shown.grid;
  QAbstractItemModelTester tester(&g->gridModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
  CursorGridModel& m = g->gridModel();
  ASSERT_TRUE(shown.show());
  QTest::qWait(20);
  EXPECT_TRUE(currentOnScreen(*g));
  EXPECT_EQ(m.recnoAt(g->currentIndex().row()), m_view[1500]);
  // Nothing more is listed while the user does nothing.
  const int listed = m.rowCount();
  EXPECT_LT(listed, 400);
  QTest::qWait(50);
  EXPECT_EQ(m.rowCount(), listed);
  expectRunOfTheView(m);
  // The scroll bar shows the place in the whole view, not in the rows listed.
  KeyScrollBar* bar = g->keyScrollBar();
  EXPECT_TRUE(bar->estimating());
  EXPECT_NEAR(bar->shownPlace(), 1500.0 / 2000, 0.1);
  EXPECT_NEAR(bar->shownShare(), static_cast<double>(g->viewport()->height() / g->rowHeight(0)) / 2000, 0.01);

  // Paging down past the rows listed lists more, in order, up to the view's end.
  g->setFocus();
  for (int i = 0; i < 60; ++i) QTest::keyClick(g, Qt::Key_PageDown);
  EXPECT_EQ(m_cursor->recno(), m_view.back());
  EXPECT_TRUE(m.forwardDone());
  expectRunOfTheView(m);
  // Ctrl+Home: the first row of the view, listed anew from the start.
  QTest::keyClick(g, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(m_cursor->recno(), m_view.front());
  EXPECT_EQ(m.recnoAt(g->currentIndex().row()), m_view.front());
  EXPECT_LT(m.rowCount(), 400);
  QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(m_cursor->recno(), m_view.back());
  EXPECT_LT(m.rowCount(), 400);

  // Dragging the bar halfway lists anew from the middle; the cursor stays.
  g->showPlace(0.5);
  QApplication::processEvents();
  EXPECT_EQ(m_cursor->recno(), m_view.back());
  long top = Cursor::positionIn(m_view, m.recnoAt(g->rowAt(0)));
  EXPECT_NEAR(top / 2000.0, 0.5, 0.1);
  expectRunOfTheView(m);
  // A cursor moved to a row not listed: the grid lists anew around it.
  m_cursor->go(m_view[100]);
  g->syncToCursor();
  EXPECT_EQ(m.recnoAt(g->currentIndex().row()), m_view[100]);
  EXPECT_TRUE(currentOnScreen(*g));
  m.listAll();
  EXPECT_EQ(modelRows(m), m_view);
  EXPECT_EQ(g->currentIndex().row(), 100);
  EXPECT_FALSE(bar->estimating());
}

TEST_F(CursorGridLongTest, PagingThroughTheViewHoldsOnlyTheRowsNearTheScreen) {
  m_cursor->go(m_view.front());
  ShownGrid shown(m_ws, "diary1", [](CursorGrid& g) { g.setListLimit(300); });
  CursorGrid* g = shown.grid;
  QAbstractItemModelTester tester(&g->gridModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
  CursorGridModel& m = g->gridModel();
  ASSERT_TRUE(shown.show());
  g->setFocus();
  // Row by row to the end and back: every row of the view in turn, in order,
  // the current row always on screen, never more than a limit's worth listed.
  int most = 0;
  std::vector<RecNo> visited{m_cursor->recno()};
  // Each key is its own event, the event loop running in between as for a user.
  for (std::size_t i = 1; i < m_view.size(); ++i) {
    QTest::keyClick(g, Qt::Key_Down);
    QApplication::processEvents();
    visited.push_back(m_cursor->recno());
    most = std::max(most, m.rowCount());
  }
  for (std::size_t i = 0; i < std::min(visited.size(), m_view.size()); ++i) {
    ASSERT_EQ(visited[i], m_view[i]) << "step " << i << ", " << m.rowCount() << " rows listed";
  }
  EXPECT_EQ(visited.size(), m_view.size());
  EXPECT_TRUE(currentOnScreen(*g));
  for (int i = 0; i < 200; ++i) {
    QTest::keyClick(g, Qt::Key_PageUp);
    QApplication::processEvents();
    most = std::max(most, m.rowCount());
  }
  EXPECT_EQ(m_cursor->recno(), m_view.front());
  EXPECT_EQ(m.recnoAt(g->currentIndex().row()), m_view.front());
  EXPECT_LE(most, 300 + 2 * 64);
  expectRunOfTheView(m);
}

// A filter few rows meet over a long table: a bounded near seek stops short of
// the row, and the grid goes on looking from where it began, a step at a time,
// until that row is listed and made current.
TEST(CursorGridNearSeek, TheRowABoundedNearSeekDidNotReachBecomesCurrentWhenListed) {
  TestDir dir;
  std::vector<std::string> days;
  for (int i = 0; i < 24000; ++i) {
    char ymd[16];
    std::snprintf(ymd, sizeof ymd, "%04d.%02d.%02d", 1900 + i / 336, 1 + i / 28 % 12, 1 + i % 28);
    days.emplace_back(ymd);
  }
  std::vector<DiaryRow> rows;
  for (int i = 0; i < 24000; ++i) rows.push_back({"", days[i].c_str(), i == 10 || i == 23000 ? "z" : "x", "", "", 0});
  makeDiary(dir / "mdiary.dbf", rows);
  store::Workspace ws;
  Cursor& c = ws.use(dir / "mdiary.dbf", "diary2");
  c.setOrder("mdiary");
  c.setFilter("item = \"z\"");
  c.seekNearWithin(days[2000], 100);
  ASSERT_TRUE(c.eof());
  ASSERT_EQ(c.nearStart(), 2001u);

  ShownGrid shown(ws, "diary2");  // the focus is in the box, as at a day change
  CursorGrid* g = shown.grid;
  QSignalSpy rowChanged(g->selectionModel(), &QItemSelectionModel::currentRowChanged);
  ASSERT_TRUE(shown.show());
  CursorGridModel& m = g->gridModel();
  // Found in later steps, not inside the refresh: the row before the day is listed at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !c.eof(); }, 5000));
  EXPECT_EQ(c.recno(), 23001u);
  EXPECT_EQ(m.recnoAt(g->currentIndex().row()), 23001u);
  EXPECT_EQ(modelRows(m), (std::vector<RecNo>{11, 23001}));
  EXPECT_GE(rowChanged.count(), 1);
  EXPECT_FALSE(m.nearPending());

  // Nothing from the place on: the cursor stays at EOF with the earlier row shown.
  c.setFilter("item = \"z\" AND ymd < \"1910\"");
  c.seekNearWithin(days[2000], 100);
  g->refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !m.nearPending(); }, 5000));
  EXPECT_TRUE(c.eof());
  EXPECT_FALSE(g->currentIndex().isValid());
  EXPECT_EQ(modelRows(m), (std::vector<RecNo>{11}));

  // A user who moves meanwhile is not pulled to the row found later.
  c.setFilter("item = \"z\"");
  c.seekNearWithin(days[2000], 100);
  g->refresh();
  ASSERT_TRUE(m.nearPending());
  g->setFocus();
  g->setCurrentIndex(m.index(0, 0));
  EXPECT_EQ(c.recno(), 11u);
  QTest::qWait(100);
  EXPECT_EQ(c.recno(), 11u);
  EXPECT_FALSE(m.nearPending());
}

}  // namespace
}  // namespace zentavo::ui
