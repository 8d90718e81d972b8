// Every window's controls are named for tests and screen readers, and a
// button is announced by the caption it shows, its tooltip the description.
#include <gtest/gtest.h>

#include <QPushButton>

#include "core/shell/window_ids.h"
#include "ui/accessible_names.h"
#include "ui/contacts/group_picker_window.h"
#include "ui/contacts/postal_lookup_window.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

struct Opened {
  const char* name;
  const char* mode;
};

TEST(AccessibleNames, EveryWindowNamesEveryControl) {
  const Opened windows[] = {{core::window::oscd, ""},          {core::window::oapt, ""},
                            {core::window::otpe, ""},          {core::window::otpu, "oapt"},
                            {core::window::cstmr, ""},         {GroupPickerWindow::kName, "찾기"},
                            {PostalLookupWindow::kName, ""},   {core::window::ltmw, ""},
                            {core::window::owpt, ""}};
  for (const Opened& o : windows) {
    SCOPED_TRACE(o.name);
    WindowHarness h;
    h.session.dctcode4 = "MM00001";  // the telephone dialog opens for a contact
    WindowBase* w = h.open(o.name, o.mode);
    ASSERT_NE(w, nullptr);
    EXPECT_GT(expectEveryControlNamed(w), 0);
  }
}

TEST(AccessibleNames, AButtonIsAnnouncedByTheCaptionItShowsNow) {
  WindowHarness h;
  h.open(core::window::cstmr);
  auto* button = h.find<QPushButton>(QStringLiteral("newCard"));
  EXPECT_EQ(announcedName(button), QStringLiteral("신규등록"));
  h.press(QStringLiteral("newCard"));
  ASSERT_EQ(button->text(), QStringLiteral("등록"));
  EXPECT_EQ(announcedName(button), QStringLiteral("등록"));
  // A tooltip describes the button; it does not stand for its name.
  auto* telephone = h.find<QPushButton>(QStringLiteral("telephone"));
  EXPECT_EQ(announcedName(telephone), telephone->text());
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(telephone);
  EXPECT_EQ(face->text(QAccessible::Description), telephone->toolTip());
}

}  // namespace
}  // namespace zentavo::ui::testing
