// The environment settings over the fixture program directory: the own cards
// shown in the cut-down customer card, which gets its height and "<<" back
// when another entry is chosen; the spinners; the printer through its chooser.
#include <QComboBox>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QSpinBox>

#include "core/shell/config_tables.h"
#include "ui/contacts/customer_window.h"
#include "ui/settings/environment_window.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

// Drives the settings window through a harness and checks both its widgets and the data behind
// them. Environment opens the window and gives it a ScriptedPrinter that shares the fixture's
// answer list, so a test can queue replies after the window is open but before the step that asks.
// One test compares the customer card before and after another entry is chosen; the other follows
// spinner and printer input into the configuration row and the settings.
class ScriptedPrinter : public core::PrinterChooser {
 public:
  explicit ScriptedPrinter(std::vector<std::optional<std::string>>& answers) : m_answers(answers) {}
  std::optional<std::string> choose(const std::string&) override {
    // An exhausted list answers like a cancelled dialog, so an unplanned question does not read
    // past the end.
    if (m_answers.empty()) return std::nullopt;
    auto a = m_answers.front();
    m_answers.erase(m_answers.begin());
    return a;
  }

 private:
  // A reference, not a copy: answers assigned after construction are seen here, and used ones
  // vanish from the fixture's list.
  std::vector<std::optional<std::string>>& m_answers;
};

class Environment : public WindowHarness {
 public:
  Environment() {
    // The program keeps the configuration table open from its start.
    workspace.use(dir() / "aconfig.dbf", "aconfig").setOrder("aconfig");
    window = open<EnvironmentWindow>(EnvironmentWindow::kName);
    if (window) window->setPrinterChooser(std::make_unique<ScriptedPrinter>(printers));
  }
  EnvironmentWindow* window = nullptr;
  std::vector<std::optional<std::string>> printers;
};

TEST(EnvironmentWindow, OwnCardsShowInTheCutDownCardWhichIsRestoredAfterwards) {
  Environment t;
  ASSERT_NE(t.window, nullptr);
  auto* chooser = t.find<QComboBox>("cardChooser");
  ASSERT_EQ(chooser->count(), 6);
  auto* card = t.registry.windowAs<CustomerWindow>(core::window::cstmr);
  ASSERT_NE(card, nullptr);
  auto* back = card->findChild<QPushButton*>(QStringLiteral("giveBack"));
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->isVisibleTo(card));
  // Taken while the card is still cut down, as the baseline for the height check below.
  const int cutHeight = card->frame()->height();
  t.window->chooseCard(3);
  EXPECT_EQ(t.workspace.cursor("customer").trimmed("ctcode4"), "0000003");
  EXPECT_EQ(t.session.dctcode4, "0000003");

  t.window->choose(EnvironmentWindow::Entry::Decimals);
  // isVisibleTo ignores that the frame itself is now hidden; isVisible would be false here even
  // with the button restored.
  EXPECT_TRUE(back->isVisibleTo(card));
  EXPECT_FALSE(card->frame()->isVisible());
  EXPECT_GT(card->frame()->height(), cutHeight);
  EXPECT_FALSE(chooser->isVisible());
}

TEST(EnvironmentWindow, SpinnersAndThePrinterWriteTheUsersSettings) {
  Environment t;
  ASSERT_NE(t.window, nullptr);
  t.window->choose(EnvironmentWindow::Entry::Decimals);
  auto* quantity = t.find<QSpinBox>("quantityDecimals");
  EXPECT_EQ(quantity->value(), 3);
  EXPECT_EQ(quantity->maximum(), 3);
  EXPECT_EQ(t.find<QSpinBox>("amountDecimals")->maximum(), 2);
  quantity->setValue(1);
  t.find<QSpinBox>("amountDecimals")->setValue(2);
  // The lookup comes first because the next line reads itemid from the cursor's current row.
  ASSERT_TRUE(core::findConfig(t.workspace, "x", t.session.cuser, ""));
  EXPECT_EQ(t.workspace.cursor("aconfig").text("itemid").substr(0, 3), "122");

  // Choosing the printer entry uses the first answer; the key press uses the second, which empties
  // the box and the setting.
  t.printers = {std::string("창고 프린터"), std::nullopt};
  t.window->choose(EnvironmentWindow::Entry::Printer);
  auto* box = t.find<QLineEdit>("printer");
  EXPECT_EQ(box->text(), QStringLiteral("창고 프린터"));
  t.focus(box);
  QTest::keyClick(box, Qt::Key_A);  // typing asks the dialog again: cancelled
  EXPECT_EQ(box->text(), QString());
  EXPECT_EQ(t.window->settings().printer(), "");
}

}  // namespace
}  // namespace zentavo::ui::testing
