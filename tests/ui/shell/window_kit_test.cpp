// What the window base does for the windows that ask for it, seen in the
// windows themselves: Escape closes a lookup once no editor wants it, a window
// without a title bar shows neither caption nor close box, and a title bar is
// wide enough for its caption.
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include "ui/contacts/channels_window.h"
#include "ui/contacts/postal_lookup_window.h"
#include "ui/lookup/unit_price_window.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

QLineEdit* cellEditor(QAbstractItemView* grid) { return grid->viewport()->findChild<QLineEdit*>(); }

TEST(WindowKit, EscapeClosesALookupOnceNoEditorTakesIt) {
  WindowHarness h;
  auto* lookup = h.open<UnitPriceWindow>(UnitPriceWindow::kName, "otpe4");
  ASSERT_NE(lookup, nullptr);
  h.press(QStringLiteral("add"));
  CursorGrid* grid = lookup->grid();
  h.focus(grid);
  grid->setCurrentIndex(grid->model()->index(grid->currentIndex().row(), 1));
  QTest::keyClick(grid, Qt::Key_F2);
  ASSERT_NE(cellEditor(grid), nullptr);
  typeKeys(QApplication::focusWidget(), QStringLiteral("모래"));
  ASSERT_EQ(QApplication::focusWidget(), cellEditor(grid));
  // The first Escape gives up the typing in the cell; the lookup stays.
  h.key(Qt::Key_Escape);
  h.settle();
  EXPECT_TRUE(grid->indexWidget(grid->currentIndex()) == nullptr);
  ASSERT_TRUE(h.registry.isOpen(UnitPriceWindow::kName));
  EXPECT_EQ(lookup->lookup().entries().trimmed("item"), "");
  // The next closes it, from the grid as from the search box.
  h.focus(grid);
  h.key(Qt::Key_Escape);
  h.settle();
  EXPECT_FALSE(h.registry.isOpen(UnitPriceWindow::kName));

  lookup = h.open<UnitPriceWindow>(UnitPriceWindow::kName, "otpe4");
  ASSERT_NE(lookup, nullptr);
  h.focus(lookup->findChild<QLineEdit*>(QStringLiteral("search")));
  h.key(Qt::Key_Escape);
  h.settle();
  EXPECT_FALSE(h.registry.isOpen(UnitPriceWindow::kName));

  // The postal lookup: Escape is its "취소".
  h.session.tpara[3] = core::Slot(std::string("customer"));
  auto* postal = h.open<PostalLookupWindow>(PostalLookupWindow::kName);
  ASSERT_NE(postal, nullptr);
  h.focus(postal->findChild<CursorGrid*>(QStringLiteral("quickList")));
  h.key(Qt::Key_Escape);
  h.settle();
  EXPECT_FALSE(h.registry.isOpen(PostalLookupWindow::kName));
}

TEST(WindowKit, ThePostalLookupShowsNoTitleBarNoCloseBoxAndNoListHeader) {
  WindowHarness h;
  h.session.tpara[3] = core::Slot(std::string("customer"));
  auto* postal = h.open<PostalLookupWindow>(PostalLookupWindow::kName);
  ASSERT_NE(postal, nullptr);
  QMdiSubWindow* frame = postal->frame();
  ASSERT_NE(frame, nullptr);
  // The window's controls start right below the frame's border, where a
  // title bar would stand.
  const int titleBar = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
  EXPECT_LT(postal->geometry().top(), titleBar);
  auto* quick = h.find<CursorGrid>(QStringLiteral("quickList"));
  ASSERT_NE(quick, nullptr);
  EXPECT_TRUE(quick->horizontalHeader()->isHidden());
  // It still opens in the middle of the area.
  const QRect area = h.main.mdiArea()->viewport()->rect();
  EXPECT_LE(std::abs(frame->geometry().center().x() - area.center().x()), 1);
  // A window with a caption keeps its title bar and its column headers.
  auto* lookup = h.open<UnitPriceWindow>(UnitPriceWindow::kName, "otpe4");
  ASSERT_NE(lookup, nullptr);
  EXPECT_GE(lookup->geometry().top(), titleBar);
  EXPECT_FALSE(lookup->grid()->horizontalHeader()->isHidden());
}

TEST(WindowKit, TheTelephoneDialogsTitleBarShowsItsWholeCaption) {
  WindowHarness h;
  h.session.dctcode4 = "0000000";
  h.session.dctname1 = "한국건설산업 주식회사 서울본사 영업부";
  auto* dialog = h.open<ChannelsWindow>(ChannelsWindow::kName);
  ASSERT_NE(dialog, nullptr);
  QMdiSubWindow* frame = dialog->frame();
  ASSERT_NE(frame, nullptr);
  const QString caption = QStringLiteral("Telephone,e-Mail,Web..한국건설산업 주식회사 서울본사 영업부");
  EXPECT_EQ(dialog->windowTitle(), caption);
  QStyleOptionTitleBar option;
  option.initFrom(frame);
  option.subControls = QStyle::SC_All;
  option.titleBarFlags = frame->windowFlags();
  option.rect = QRect(0, 0, frame->width(), frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, frame));
  const QRect label = frame->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, frame);
  QFont bold = frame->font();
  bold.setBold(true);
  EXPECT_GE(label.width(), QFontMetrics(bold).horizontalAdvance(caption));
}

}  // namespace
}  // namespace zentavo::ui::testing
