// The template window and the steps editor opened from it, through the window
// harness: both fit a 1024×768 screen.
#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>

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
  // A cell opened with a double click, typed and ended with Enter.
  const auto typeInto = [&](int column, const QString& text) {
    const QModelIndex at = resources->model()->index(resources->currentIndex().row(), column);
    const QPoint p = resources->visualRect(at).center();
    QTest::mouseClick(resources->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(resources->viewport(), Qt::LeftButton, {}, p);
    h.settle();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    typeKeys(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::qWait(50);
    h.settle();
  };
  h.press(QStringLiteral("resourceAdd"));
  typeInto(0, QStringLiteral("레미콘"));
  typeInto(2, QStringLiteral("70000"));
  EXPECT_TRUE(inResources()) << "after Enter on the unit price: " << focused();
  resources->setCurrentIndex(resources->model()->index(0, 2));
  h.press(QStringLiteral("resourceAdd"));
  QTest::qWait(50);
  h.settle();
  EXPECT_TRUE(inResources()) << "after the add: " << focused();
  EXPECT_EQ(resources->currentIndex().column(), 0);
  EXPECT_EQ(resources->gridModel().rowCount(), 2);
}

}  // namespace
}  // namespace zentavo::ui::testing
