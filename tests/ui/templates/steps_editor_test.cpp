// The template window and the steps editor opened from it, through the window
// harness: both fit a 1024×768 screen.
#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "ui/templates/steps_window.h"
#include "ui/templates/template_window.h"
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

}  // namespace
}  // namespace zentavo::ui::testing
