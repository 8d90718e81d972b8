// The template window and the steps editor opened from it, through the window
// harness: both fit a 1024×768 screen.
#include <QAbstractButton>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTreeWidget>

#include "ui/templates/steps_window.h"
#include "ui/templates/template_window.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

TEST(StepsEditor, ItAndTheTemplateWindowFitA1024x768Screen) {
  WindowHarness h;
  h.main.resize(1024, 768);
  h.settle();
  auto* templates = h.open<TemplateWindow>(core::window::oapt);
  ASSERT_NE(templates, nullptr);
  h.press(QStringLiteral("addType"));
  h.press(QStringLiteral("steps"));
  h.settle();
  auto* steps = h.registry.windowAs<StepsWindow>(core::window::otpe);
  ASSERT_NE(steps, nullptr);
  const QRect area(QPoint(0, 0), h.main.mdiArea()->viewport()->size());
  for (WindowBase* w : {static_cast<WindowBase*>(templates), static_cast<WindowBase*>(steps)}) {
    const QRect frame = w->frame()->geometry();
    EXPECT_TRUE(area.contains(frame)) << w->objectName().toStdString() << ": " << frame.width() << "x"
                                      << frame.height() << " at " << frame.x() << "," << frame.y() << " in "
                                      << area.width() << "x" << area.height();
  }
}

// Opens the template window, adds a template and opens its steps editor.
StepsWindow* openEditor(WindowHarness& h) {
  if (!h.open<TemplateWindow>(core::window::oapt)) return nullptr;
  h.press(QStringLiteral("addType"));
  h.press(QStringLiteral("steps"));
  h.settle();
  return h.registry.windowAs<StepsWindow>(core::window::otpe);
}

// Opens a cell of the grid's current row with a click and a double click,
// types into it and ends it with Enter, as a user does.
void typeInto(WindowHarness& h, CursorGrid* grid, int column, const QString& text) {
  const QModelIndex at = grid->model()->index(grid->currentIndex().row(), column);
  const QPoint p = grid->visualRect(at).center();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, p);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, p);
  h.settle();
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  typeKeys(QApplication::focusWidget(), text);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QTest::qWait(50);
  h.settle();
}

// The resource "추가" and Enter on a unit price leave the focus in the
// resource grid; after "추가" on the resource's name.
TEST(StepsEditor, TheFocusStaysInTheResourceGrid) {
  WindowHarness h;
  StepsWindow* steps = openEditor(h);
  ASSERT_NE(steps, nullptr);
  CursorGrid* resources = steps->resourceGrid();
  const auto focused = [] {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("none");
  };
  const auto inResources = [&] {
    return QApplication::focusWidget() == resources || resources->isAncestorOf(QApplication::focusWidget());
  };
  h.press(QStringLiteral("resourceAdd"));
  typeInto(h, resources, 0, QStringLiteral("레미콘"));
  typeInto(h, resources, 2, QStringLiteral("70000"));
  EXPECT_TRUE(inResources()) << "after Enter on the unit price: " << focused();
  resources->setCurrentIndex(resources->model()->index(0, 2));
  h.press(QStringLiteral("resourceAdd"));
  QTest::qWait(50);
  h.settle();
  EXPECT_TRUE(inResources()) << "after the add: " << focused();
  EXPECT_EQ(resources->currentIndex().column(), 0);
  EXPECT_EQ(resources->gridModel().rowCount(), 2);
}

// A new step named in its grid shows at once as the selected one, minor and
// major.
TEST(StepsEditor, TheSelectedStepLineShowsARenameAtOnce) {
  WindowHarness h;
  StepsWindow* steps = openEditor(h);
  ASSERT_NE(steps, nullptr);
  for (const char* grid : {"minors", "majors"}) {
    auto* view = h.find<CursorGrid>(QString::fromLatin1(grid));
    ASSERT_NE(view, nullptr);
    // A new step, named in its row.
    h.press(std::string(grid) == "minors" ? QStringLiteral("minorAdd") : QStringLiteral("majorAdd"));
    ASSERT_GE(view->currentIndex().row(), 0);
    typeInto(h, view, 1, QStringLiteral("방수공사"));
    h.settle();
    auto* selected = h.find<QLabel>(std::string(grid) == "minors" ? QStringLiteral("selectedMinor")
                                                                  : QStringLiteral("selectedMajor"));
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(selected->text().contains(QStringLiteral("방수공사"))) << grid << ": " << selected->text().toStdString();
  }
}

// On a screen with the room, the editor opens beside the template window, not
// over it.
TEST(StepsEditor, OpensBesideTheTemplateWindow) {
  WindowHarness h;
  h.main.resize(1600, 1200);
  h.settle();
  StepsWindow* steps = openEditor(h);
  ASSERT_NE(steps, nullptr);
  auto* templates = h.registry.windowAs<TemplateWindow>(core::window::oapt);
  ASSERT_NE(templates, nullptr);
  const QRect editor = steps->frame()->geometry(), caller = templates->frame()->geometry();
  EXPECT_FALSE(editor.intersects(caller)) << editor.x() << "," << editor.y() << " " << editor.width() << "x"
                                          << editor.height() << " over " << caller.x() << "," << caller.y() << " "
                                          << caller.width() << "x" << caller.height();
  EXPECT_TRUE(QRect(QPoint(0, 0), h.main.mdiArea()->viewport()->size()).contains(editor));
}

// A major step reaching further than its minor steps allow is warned of on
// the status line, and the line cleared once it fits them.
TEST(StepsEditor, WarnsWhenAMajorStepIsWiderThanItsMinorSteps) {
  WindowHarness h;
  StepsWindow* steps = openEditor(h);
  ASSERT_NE(steps, nullptr);
  // The new template's major step has the one minor step 공통 at 0 / 0 / 0.
  ASSERT_EQ(steps->minorGrid()->gridModel().rowCount(), 1);
  h.typeInCell(QStringLiteral("majors"), 0, 2, QStringLiteral("8"));
  h.typeInCell(QStringLiteral("majors"), 0, 3, QStringLiteral("-2"));
  h.typeInCell(QStringLiteral("majors"), 0, 4, QStringLiteral("9"));
  h.settle();
  const QString said = h.main.statusBar()->currentMessage();
  EXPECT_TRUE(said.contains(QStringLiteral("-2~9")) && said.contains(QStringLiteral("0~0"))) << said.toStdString();
  h.typeInCell(QStringLiteral("majors"), 0, 3, QStringLiteral("0"));
  h.typeInCell(QStringLiteral("majors"), 0, 4, QStringLiteral("0"));
  h.settle();
  EXPECT_TRUE(h.main.statusBar()->currentMessage().isEmpty()) << h.main.statusBar()->currentMessage().toStdString();
}

// A name pasted into the name box over its 10 bytes is refused with the write
// rule's message; the tree and the box keep the name that stands.
TEST(TemplateWindow, ANamePastedPastTheWidthIsRefusedNotCut) {
  WindowHarness h;
  auto* w = h.open<TemplateWindow>(core::window::oapt);
  ASSERT_NE(w, nullptr);
  h.press(QStringLiteral("addType"));
  const QString before = w->tree()->currentItem() ? w->tree()->currentItem()->text(0) : QString();
  ASSERT_FALSE(before.isEmpty());
  h.paste(QStringLiteral("name"), QStringLiteral("건설공사중단"));
  h.leave();
  ASSERT_EQ(h.answers.seen.size(), 1u);
  EXPECT_TRUE(h.answers.seen[0].text.contains(QStringLiteral("10바이트"))) << h.answers.seen[0].text.toStdString();
  EXPECT_EQ(w->tree()->currentItem()->text(0), before);
  EXPECT_EQ(h.find<QLineEdit>(QStringLiteral("name"))->text(), before);
  // What fits is taken.
  h.paste(QStringLiteral("name"), QStringLiteral("건설공사중"));
  h.leave();
  EXPECT_EQ(h.answers.seen.size(), 1u);
  EXPECT_EQ(w->tree()->currentItem()->text(0), QStringLiteral("건설공사중"));
}

}  // namespace
}  // namespace zentavo::ui::testing
