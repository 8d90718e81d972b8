// The customer card in the running program: a card registered end to end (the
// name, the group picker, the code) and its address chosen through the three
// lists of the postal lookup, over the delivered province and district data.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "store/workspace.h"
#include "ui/contacts/customer_window.h"
#include "ui/contacts/group_picker_window.h"
#include "ui/contacts/postal_lookup_window.h"
#include "ui/program_fixture.h"
#include "ui/system_windows.h"
#include "ui/widgets/cursor_grid.h"

namespace zentavo::ui::testing {
namespace {

// A program directory after its first start, which took over the delivered
// address data.
void prepare(const fs::path& dir) {
  fs::copy_file(fs::path(ZENTAVO_PROGRAM_DIR) / "posdddsa.dbf", dir / "posdddsa.dbf");
  Program first(dir, "tester");
  first.run([&] { first.action("padExit")->trigger(); });
}

struct Card {
  std::string code, name, area, address;
};

Card cardNamed(const fs::path& dir, const std::string& name) {
  store::Workspace ws;
  store::Cursor& c = ws.use(dir / "basedata" / "customer.dbf");
  for (c.goTop(); !c.eof(); c.skip())
    if (c.trimmed("ctname1") == name) return {c.trimmed("ctcode4"), name, c.trimmed("cttel1"), c.trimmed("ctadress")};
  return {};
}

template <class W>
W* waitFor(Program& p, const char* name) {
  QTest::qWaitFor([&] { return p.shell.windows().windowAs<W>(name) != nullptr; }, 5000);
  return p.shell.windows().windowAs<W>(name);
}

TEST(CustomerWindow, RegistersACardThroughTheGroupPickerAndChoosesItsAddress) {
  ProgramDir dir;
  ScriptedAnswers answers;
  prepare(dir.path());
  Program p(dir.path(), "tester");
  registerSystemWindows(p.shell.windows());
  std::string codeShown;
  p.run([&] {
    struct Exit {
      Program& p;
      ~Exit() { p.action("padExit")->trigger(); }
    } exit{p};
    auto* card = dynamic_cast<CustomerWindow*>(p.shell.windows().show(CustomerWindow::kName));
    ASSERT_TRUE(card);
    auto* search = card->findChild<QLineEdit*>(QStringLiteral("searchName"));
    search->setText(QStringLiteral("새 거래처"));
    auto* newCard = card->findChild<QPushButton*>(QStringLiteral("newCard"));
    newCard->click();
    EXPECT_EQ(newCard->text(), QStringLiteral("등록"));
    EXPECT_EQ(card->findChild<QLineEdit*>(QStringLiteral("ctname1"))->text().trimmed(), QStringLiteral("새 거래처"));
    newCard->click();  // "등록": the code box registers the card

    auto* picker = waitFor<GroupPickerWindow>(p, GroupPickerWindow::kName);
    ASSERT_TRUE(picker);
    CursorGrid* groups = picker->list();
    groups->setFocus();
    // The third group, "지원업체" (CA), whose counter stands at 1.
    groups->setCurrentIndex(groups->model()->index(2, 0));
    QTest::keyClick(groups, Qt::Key_Escape);  // Esc picks as well
    QTest::qWaitFor([&] { return !p.shell.windows().isOpen(GroupPickerWindow::kName); }, 5000);
    QTest::qWaitFor([&] { return card->findChild<QLineEdit*>(QStringLiteral("ctcode4"))->text() == "CA00002"; }, 5000);
    codeShown = card->findChild<QLineEdit*>(QStringLiteral("ctcode4"))->text().toStdString();

    // The area code box got the focus, and with no address yet the lookup opens.
    auto* lookup = waitFor<PostalLookupWindow>(p, PostalLookupWindow::kName);
    ASSERT_TRUE(lookup);
    lookup->provinces()->setFocus();
    auto pick = [](QComboBox* list, const QString& name) {
      int i = list->findText(name);
      ASSERT_GE(i, 0) << name.toStdString();
      list->setCurrentIndex(i);
      emit list->textActivated(name);
    };
    pick(lookup->provinces(), QStringLiteral("부산광역시"));
    pick(lookup->districts(), QStringLiteral("해운대구"));
    EXPECT_EQ(lookup->findChild<QLineEdit*>(QStringLiteral("ddd"))->text(), QStringLiteral("051"));
    lookup->findChild<QPushButton*>(QStringLiteral("ok"))->click();
    QTest::qWaitFor([&] { return !p.shell.windows().isOpen(PostalLookupWindow::kName); }, 5000);
    EXPECT_EQ(card->findChild<QLineEdit*>(QStringLiteral("ctadress"))->text().trimmed(), QStringLiteral("부산광역시 해운대구"));
    EXPECT_EQ(card->findChild<QLineEdit*>(QStringLiteral("cttel1"))->text().trimmed(), QStringLiteral("051"));
  });
  for (const auto& m : answers.seen) ADD_FAILURE() << "message: " << m.text.toStdString();
  EXPECT_EQ(codeShown, "CA00002");
  Card stored = cardNamed(dir.path(), "새 거래처");
  EXPECT_EQ(stored.code, "CA00002");
  EXPECT_EQ(stored.area, "051");
  EXPECT_EQ(stored.address, "부산광역시 해운대구");
}

}  // namespace
}  // namespace zentavo::ui::testing
