// The resource grid of the steps editor sorts its rows by the resource's
// name: a name typed into a row must not leave the screen showing one row
// while the next edit lands on another.
#include <QApplication>
#include <QMdiSubWindow>

#include "ui/templates/steps_window.h"
#include "ui/templates/template_window.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

QString shown(CursorGrid* grid, int row, int column) {
  return grid->model()->index(row, column).data().toString().trimmed();
}

int rowShowing(CursorGrid* grid, const QString& name) {
  for (int r = 0; r < grid->model()->rowCount(); ++r)
    if (shown(grid, r, 0) == name) return r;
  return -1;
}

// Three resources typed in as a user does (each "추가" puts the new row on
// top); then a quantity typed into each row seen on the screen belongs to the
// resource that row shows, also after the list re-sorted under a rename.
TEST(StepsEditor, AQuantityTypedIntoTheRowOnTheScreenBelongsToThatRow) {
  WindowHarness h;
  ASSERT_NE(h.open<TemplateWindow>(core::window::oapt), nullptr);
  h.press(QStringLiteral("addType"));
  h.press(QStringLiteral("steps"));
  h.settle();
  auto* steps = h.registry.windowAs<StepsWindow>(core::window::otpe);
  ASSERT_NE(steps, nullptr);
  CursorGrid* resources = steps->resourceGrid();
  for (const QString& name : {QStringLiteral("레미콘"), QStringLiteral("인부"), QStringLiteral("철근")}) {
    h.press(QStringLiteral("resourceAdd"));
    h.settle();
    h.typeInCell(QStringLiteral("resources"), resources->currentIndex().row(), 0, name);
    h.settle();
  }
  ASSERT_EQ(resources->gridModel().rowCount(), 3);
  // Each name is on the screen once, and a quantity typed into its row is its own.
  const QList<QPair<QString, QString>> typed = {
      {QStringLiteral("철근"), QStringLiteral("4")},
      {QStringLiteral("레미콘"), QStringLiteral("2")},
      {QStringLiteral("인부"), QStringLiteral("0.3")}};
  for (const auto& [name, quantity] : typed) {
    const int row = rowShowing(resources, name);
    ASSERT_GE(row, 0) << name.toStdString() << " is not on the screen";
    h.typeInCell(QStringLiteral("resources"), row, 1, quantity);
    h.settle();
  }
  for (const auto& [name, quantity] : typed) {
    const int row = rowShowing(resources, name);
    ASSERT_GE(row, 0) << name.toStdString();
    EXPECT_DOUBLE_EQ(shown(resources, row, 1).toDouble(), quantity.toDouble()) << name.toStdString();
  }
  // A rename that moves a row in the order: the screen follows at once, and
  // the next quantity still lands on the row it shows.
  const int first = rowShowing(resources, QStringLiteral("레미콘"));
  h.typeInCell(QStringLiteral("resources"), first, 0, QStringLiteral("합판"));
  h.settle();
  const int moved = rowShowing(resources, QStringLiteral("합판"));
  ASSERT_GE(moved, 0);
  h.typeInCell(QStringLiteral("resources"), moved, 1, QStringLiteral("7"));
  h.settle();
  EXPECT_DOUBLE_EQ(shown(resources, rowShowing(resources, QStringLiteral("합판")), 1).toDouble(), 7.0);
  EXPECT_DOUBLE_EQ(shown(resources, rowShowing(resources, QStringLiteral("철근")), 1).toDouble(), 4.0);
  EXPECT_DOUBLE_EQ(shown(resources, rowShowing(resources, QStringLiteral("인부")), 1).toDouble(), 0.3);
}

}  // namespace
}  // namespace zentavo::ui::testing
