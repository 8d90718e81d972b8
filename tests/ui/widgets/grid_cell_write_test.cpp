// A grid cell whose write the store refuses, in a small window over the year
// diary: the window's stop message names the table and the column by its
// header and says why in Korean, nothing is written, and the editor opens again
// with the typed text for correction.
#include <QLineEdit>
#include <QVBoxLayout>
#include <fstream>
#include <iterator>

#include "core/schema/schema.h"
#include "store/error.h"
#include "store/workspace.h"
#include "ui/widgets/grid_columns.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

class DiaryListWindow : public WindowBase {
 public:
  explicit DiaryListWindow(const WindowContext& context) : WindowBase(context, WindowDef{"ogrd", "list", ""}) {}
  CursorGrid* grid = nullptr;

 protected:
  bool opening() override {
    store::Cursor& c = workspace().use(core::schemaTable("mdiary").path(session().programDir), "mdiary");
    c.appendBlank([](store::DbfTable& t, store::Record& r) {
      t.setText(r, t.requireField("ymd"), "2026.02.27");
      t.setText(r, t.requireField("item"), "생일");
    });
    auto* layout = new QVBoxLayout(this);
    grid = listGrid(*this, "mdiary", QStringLiteral("rows"), QStringLiteral("기념일"),
                    {{ColumnKind::Date, "ymd", "년월일"}, {ColumnKind::Text, "item", "기념일 명"}}, this);
    layout->addWidget(grid);
    return true;
  }
};

class DiaryList : public WindowHarness {
 public:
  DiaryList() {
    registry.registerFactory(
        "ogrd", [](const WindowContext& c, const std::string&) { return std::make_unique<DiaryListWindow>(c); });
    window = static_cast<DiaryListWindow*>(open("ogrd"));
    path = workspace.cursor("mdiary").dbf().path();
  }
  std::string fileBytes() const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string stored() {
    store::Cursor& c = workspace.cursor("mdiary");
    c.goTop();
    return c.trimmed("item");
  }
  // The editor open on the item cell, or nullptr.
  QLineEdit* editor() const {
    return qobject_cast<QLineEdit*>(window->grid->indexWidget(window->grid->gridModel().index(0, 1)));
  }
  DiaryListWindow* window = nullptr;
  std::filesystem::path path;
};

const QString kPlace = QStringLiteral("표: mdiary (diary/mdiary.dbf), 항목: '기념일 명'(item)");

TEST(GridCellWrite, ARecordLockedByAnotherUserIsSaidInKoreanAndTheTypingStays) {
  DiaryList d;
  ASSERT_NE(d.window, nullptr);
  {
    store::Workspace other;
    store::Cursor& theirs = other.use(d.path);
    theirs.goTop();
    theirs.dbf().lockRecord(theirs.recno());
    d.workspace.cursor("mdiary").dbf().setLockTimeout(50);
    const std::string before = d.fileBytes();
    d.typeInCell(QStringLiteral("rows"), 0, 1, QStringLiteral("환갑"));
    d.settle();
    ASSERT_EQ(d.answers.seen.size(), 1u);
    const QString said = d.answers.seen[0].text;
    EXPECT_TRUE(said.contains(kPlace)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("다른 사용자가 이 자료를 쓰고 있습니다"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("locked"))) << said.toStdString();
    EXPECT_EQ(d.fileBytes(), before);
    EXPECT_EQ(d.window->grid->gridModel().index(0, 1).data().toString(), QStringLiteral("생일"));
    // The editor is open again with what was typed.
    ASSERT_NE(d.editor(), nullptr);
    EXPECT_EQ(d.editor()->text(), QStringLiteral("환갑"));
    EXPECT_TRUE(d.editor()->hasFocus());
  }
  // The lock has gone: Enter writes the text kept in the editor.
  d.key(Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return d.editor() == nullptr; }));
  EXPECT_EQ(d.stored(), "환갑");
  EXPECT_EQ(d.answers.seen.size(), 1u);
}

TEST(GridCellWrite, ATableReadOnlyUnderTheWindowIsSaidInKoreanAndNothingIsWritten) {
  DiaryList d;
  ASSERT_NE(d.window, nullptr);
  d.workspace.close("mdiary");
  d.workspace.use(d.path, "mdiary", store::OpenMode::ReadOnly);
  d.window->grid->refresh();
  const std::string before = d.fileBytes();
  d.typeInCell(QStringLiteral("rows"), 0, 1, QStringLiteral("환갑"));
  d.settle();
  ASSERT_EQ(d.answers.seen.size(), 1u);
  const QString said = d.answers.seen[0].text;
  EXPECT_TRUE(said.contains(kPlace)) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("읽기 전용으로 열려 있어"))) << said.toStdString();
  EXPECT_FALSE(said.contains(QStringLiteral("read-only"))) << said.toStdString();
  EXPECT_EQ(d.fileBytes(), before);
  // Escape gives the typing up; the window goes on and the row reads as stored.
  ASSERT_NE(d.editor(), nullptr);
  d.key(Qt::Key_Escape);
  d.settle();
  EXPECT_EQ(d.editor(), nullptr);
  EXPECT_EQ(d.stored(), "생일");
  EXPECT_EQ(d.answers.seen.size(), 1u);
}

// The reason in Korean stands in place of the store's text where it says it
// all; a damaged file keeps the store's account of what is wrong.
TEST(GridCellWrite, TheStopMessageGivesTheStoreTextOnlyWhereTheReasonDoesNotSayItAll) {
  DiaryList d;
  ASSERT_NE(d.window, nullptr);
  struct Case {
    store::ErrorCode code;
    const char* reason;
    bool storeText;
  };
  const Case cases[] = {
      {store::ErrorCode::FileInUse, "다른 사용자가 이 자료를 쓰고 있습니다", false},
      {store::ErrorCode::Encoding, "한글 코드(완성형)에 없는 문자", false},
      {store::ErrorCode::Overflow, "이 항목에는 10바이트(한글 5자)까지 들어갑니다.", false},
      {store::ErrorCode::Invalid, "할 수 없는 일입니다", true},
      {store::ErrorCode::Corrupt, "파일이 손상되었습니다", true},
  };
  for (const Case& c : cases) {
    const QString said =
        d.window->stopMessage(store::Error(c.code, "the store's text"), {"mdiary", "item", QStringLiteral("기념일 명")});
    SCOPED_TRACE(said.toStdString());
    EXPECT_TRUE(said.contains(kPlace));
    EXPECT_TRUE(said.contains(QString::fromUtf8(c.reason)));
    EXPECT_EQ(said.contains(QStringLiteral("the store's text")), c.storeText);
  }
}

}  // namespace
}  // namespace zentavo::ui::testing
