// A window opened from another (an editor, a lookup, a picker) gives the
// keyboard back to the window it was opened from when it closes, to the
// control that had it, whatever other windows are open; and a window that gets
// its focus back does not run that control's entering rule again.
#include <QMdiArea>
#include <QMdiSubWindow>

#include "ui/contacts/customer_window.h"
#include "ui/contacts/group_picker_window.h"
#include "ui/contacts/postal_lookup_window.h"
#include "ui/lookup/unit_price_window.h"
#include "ui/templates/steps_window.h"
#include "ui/templates/template_window.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

// The window whose sub-window is active, and where the keyboard is.
WindowBase* active(const WindowHarness& h) { return h.registry.activeWindow(); }
QWidget* focused() { return QApplication::focusWidget(); }
std::string nameOf(const QWidget* w) { return w ? w->objectName().toStdString() : "(none)"; }

// Opens the schedule window first, so that it stands next in the area's order
// of windows, then the template window with one template and its steps editor.
struct TemplatesAndSteps {
  explicit TemplatesAndSteps(WindowHarness& h) {
    if (!h.open(core::window::oscd)) return;
    templates = h.open<TemplateWindow>(core::window::oapt);
    if (!templates) return;
    h.press(QStringLiteral("addType"));
    box = h.in<QLineEdit>(templates, "pname");
    if (!box) return;
    h.focus(box);
    // As a shortcut does: the box keeps the keyboard until the editor opens.
    h.in<QPushButton>(templates, "steps")->click();
    h.settle();
    steps = h.registry.windowAs<StepsWindow>(StepsWindow::kName);
  }
  TemplateWindow* templates = nullptr;
  QLineEdit* box = nullptr;
  StepsWindow* steps = nullptr;
};

TEST(FocusReturn, ACancelledLookupAndAClosedEditorEachGiveTheKeyboardBackToTheirCaller) {
  WindowHarness h;
  TemplatesAndSteps t(h);
  ASSERT_NE(t.steps, nullptr);
  ASSERT_EQ(active(h), t.steps);
  h.press(QStringLiteral("resourceAdd"));
  CursorGrid* grid = t.steps->resourceGrid();
  h.focus(grid);
  h.in<QPushButton>(t.steps, "resourceLookup")->click();
  h.settle();
  auto* lookup = h.registry.windowAs<UnitPriceWindow>(UnitPriceWindow::kName);
  ASSERT_NE(lookup, nullptr);
  ASSERT_EQ(active(h), lookup);
  h.key(Qt::Key_Escape);
  h.settle();
  ASSERT_FALSE(h.registry.isOpen(UnitPriceWindow::kName));
  EXPECT_EQ(active(h), t.steps) << "active: " << (active(h) ? active(h)->name() : "(none)");
  EXPECT_TRUE(focused() && (focused() == grid || grid->isAncestorOf(focused()))) << "focus in " << nameOf(focused());

  t.steps->closeWindow();
  h.settle();
  EXPECT_EQ(active(h), t.templates) << "active: " << (active(h) ? active(h)->name() : "(none)");
  EXPECT_EQ(focused(), t.box) << "focus in " << nameOf(focused());
}

TEST(FocusReturn, APickedLookupGivesTheKeyboardBackToTheGridItWasOpenedFrom) {
  WindowHarness h([](store::Workspace& ws, const fs::path& dir) {
    store::Cursor& stpu = ws.use(dir / "project" / "stpu.dbf");
    stpu.appendBlank([](store::DbfTable& t, store::Record& r) {
      t.setText(r, t.requireField("sort"), "utility");
      t.setText(r, t.requireField("item"), "시멘트");
      t.setNumber(r, t.requireField("uqtty"), 0.5);
      t.setNumber(r, t.requireField("uprice"), 30);
    });
  });
  TemplatesAndSteps t(h);
  ASSERT_NE(t.steps, nullptr);
  h.press(QStringLiteral("resourceAdd"));
  CursorGrid* grid = t.steps->resourceGrid();
  h.focus(grid);
  h.in<QPushButton>(t.steps, "resourceLookup")->click();
  h.settle();
  auto* lookup = h.registry.windowAs<UnitPriceWindow>(UnitPriceWindow::kName);
  ASSERT_NE(lookup, nullptr);
  ASSERT_EQ(active(h), lookup);
  h.pressIn(lookup, "pick");
  QTRY_VERIFY(!h.registry.isOpen(UnitPriceWindow::kName));
  h.settle();
  EXPECT_EQ(grid->model()->index(0, 0).data().toString().trimmed(), QStringLiteral("시멘트"));
  EXPECT_EQ(active(h), t.steps) << "active: " << (active(h) ? active(h)->name() : "(none)");
  ASSERT_NE(focused(), nullptr);
  EXPECT_TRUE(focused() == grid || grid->isAncestorOf(focused())) << "focus in " << nameOf(focused());
}

// A new card registered through the group picker: the picked group moves the
// keyboard to the area code box, whose entering rule opens the postal lookup
// for the blank address.
struct CardWithLookup {
  explicit CardWithLookup(WindowHarness& h) {
    if (!h.open(core::window::oscd)) return;
    card = h.open<CustomerWindow>(CustomerWindow::kName);
    if (!card) return;
    h.in<QLineEdit>(card, "searchName")->setText(QStringLiteral("새 거래처"));
    h.pressIn(card, "newCard");
    h.pressIn(card, "newCard");
    QTest::qWait(20);
    h.settle();
    auto* picker = h.registry.windowAs<GroupPickerWindow>(GroupPickerWindow::kName);
    if (!picker) return;
    h.focus(picker->list());
    h.key(Qt::Key_Return);
    QTest::qWait(20);
    h.settle();
    area = h.in<QLineEdit>(card, "cttel1");
    lookup = h.registry.windowAs<PostalLookupWindow>(PostalLookupWindow::kName);
  }
  CustomerWindow* card = nullptr;
  QLineEdit* area = nullptr;
  PostalLookupWindow* lookup = nullptr;
};

TEST(FocusReturn, ACancelledLookupGivesTheBoxBackWithoutRunningItsEnteringRuleAgain) {
  WindowHarness h;
  h.session.tpara[3] = core::Slot(std::string("customer"));
  CardWithLookup c(h);
  ASSERT_NE(c.lookup, nullptr) << "the area code box opened no postal lookup";
  ASSERT_EQ(active(h), c.lookup);
  h.pressIn(c.lookup, "cancel");
  QTest::qWait(50);
  h.settle();
  EXPECT_EQ(active(h), c.card) << "active: " << (active(h) ? active(h)->name() : "(none)");
  EXPECT_EQ(focused(), c.area) << "focus in " << nameOf(focused());
  EXPECT_FALSE(h.registry.isOpen(PostalLookupWindow::kName)) << "the lookup opened again";
}

TEST(FocusReturn, AWindowReactivatedRunsNoEnteringRuleAndAnEnteringDoes) {
  WindowHarness h;
  h.session.tpara[3] = core::Slot(std::string("customer"));
  CardWithLookup c(h);
  ASSERT_NE(c.lookup, nullptr);
  h.pressIn(c.lookup, "cancel");
  QTest::qWait(50);
  h.settle();
  ASSERT_EQ(focused(), c.area);
  // Another window is worked in, then the card comes forward again, as a click
  // on its title bar brings it.
  WindowBase* schedule = h.registry.window(core::window::oscd);
  ASSERT_NE(schedule, nullptr);
  schedule->bringForward();
  h.settle();
  ASSERT_EQ(active(h), schedule);
  h.main.mdiArea()->setActiveSubWindow(c.card->frame());
  QTest::qWait(50);
  h.settle();
  EXPECT_EQ(focused(), c.area) << "focus in " << nameOf(focused());
  EXPECT_FALSE(h.registry.isOpen(PostalLookupWindow::kName)) << "reactivating opened the lookup";
  // Entering the box (from another box, by a click) still runs the rule.
  h.focus(h.in<QLineEdit>(c.card, "ctname1"));
  h.focus(c.area);
  QTest::qWait(50);
  h.settle();
  EXPECT_TRUE(h.registry.isOpen(PostalLookupWindow::kName));
}

}  // namespace
}  // namespace zentavo::ui::testing
