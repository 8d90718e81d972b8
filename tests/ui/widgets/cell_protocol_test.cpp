// A grid's cells driven through a window's cell protocol: the old value a
// cell's handling gets is the edited row's, taken when the edit starts,
// whatever moved the focus to the cell.
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "core/schema/schema.h"
#include "core/forms/edit_protocol.h"
#include "store/workspace.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/grid_columns.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

class ProtocolWindow : public WindowBase {
 public:
  explicit ProtocolWindow(const WindowContext& context) : WindowBase(context, WindowDef{"ocel", "cells", ""}) {}
  CursorGrid* grid = nullptr;
  core::EditProtocol protocol;
  std::vector<std::string> handled;  // "old>new" of each handling

 protected:
  bool opening() override {
    store::Cursor& c = workspace().use(core::schemaTable("mdiary").path(session().programDir), "mdiary");
    for (const char* item : {"생일", "회의"})
      c.appendBlank([item](store::DbfTable& t, store::Record& r) {
        t.setText(r, t.requireField("ymd"), "2026.02.27");
        t.setText(r, t.requireField("item"), item);
      });
    protocol.addCell("item", {[this, &c]() -> core::EditProtocol::Handling {
                                return [this, &c, before = c.trimmed("item")] {
                                  handled.push_back(before + ">" + c.trimmed("item"));
                                };
                              },
                              {}});
    auto* layout = new QVBoxLayout(this);
    grid = listGrid(*this, "mdiary", QStringLiteral("rows"), QStringLiteral("기념일"),
                    {{ColumnKind::Date, "ymd", "년월일"}, {ColumnKind::Text, "item", "기념일 명"}}, this);
    driveCellProtocol(*this, grid, protocol, {"", "item"}, [] {});
    layout->addWidget(grid);
    layout->addWidget(new QLineEdit(this));
    return true;
  }
};

TEST(CellProtocol, TheOldValueIsTheEditedRowsWhateverMovedTheFocus) {
  WindowHarness h;
  h.registry.registerFactory(
      "ocel", [](const WindowContext& c, const std::string&) { return std::make_unique<ProtocolWindow>(c); });
  auto* w = static_cast<ProtocolWindow*>(h.open("ocel"));
  ASSERT_NE(w, nullptr);
  CursorGrid* grid = w->grid;
  store::Cursor& c = grid->cursor();
  auto rowOf = [&](const char* item) {
    for (int r = 0; r < grid->gridModel().rowCount(); ++r)
      if (grid->gridModel().data(grid->gridModel().index(r, 1)).toString().trimmed() == QString::fromUtf8(item)) return r;
    return -1;
  };
  // The user enters 생일's cell; then code moves the grid to 회의's row, which
  // enters no cell, and the user edits there.
  h.focus(grid);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->gridModel().index(rowOf("생일"), 1)).center());
  h.settle();
  c.goTop();
  while (!c.eof() && c.trimmed("item") != "회의") c.skip();
  grid->syncToCursor();
  QTest::keyClick(grid, Qt::Key_F2);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  typeKeys(editor, QStringLiteral("약속"));
  QTest::keyClick(editor, Qt::Key_Return);
  h.settle();
  h.key(Qt::Key_Tab);  // the cell is left: its handling runs
  h.settle();
  EXPECT_EQ(w->handled, (std::vector<std::string>{"회의>약속"}));
}

}  // namespace
}  // namespace zentavo::ui::testing
