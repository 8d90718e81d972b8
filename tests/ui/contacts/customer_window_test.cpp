// The customer card in the running program: a card registered end to end (the
// name, the group picker, the code) and its address chosen through the three
// lists of the postal lookup, over the delivered province and district data.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "store/workspace.h"
#include "ui/contacts/channels_window.h"
#include "ui/contacts/customer_window.h"
#include "ui/contacts/group_picker_window.h"
#include "ui/contacts/postal_lookup_window.h"
#include "ui/program_fixture.h"
#include "ui/system_windows.h"
#include "ui/diary/schedule_window.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/cursor_grid_model.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

// A program directory after its first start, which took over the delivered
// address data.
void prepare(const fs::path& dir) {
  // The data file has to be in place before the program starts, since the first start is what
  // takes it over. copy_file refuses an existing target, so a directory can be prepared only once.
  fs::copy_file(fs::path(ZENTAVO_PROGRAM_DIR) / "posdddsa.dbf", dir / "posdddsa.dbf");
  Program first(dir, "tester");
  // Exit is triggered as soon as the event loop runs; this start exists only for what it leaves on
  // disk.
  first.run([&] { first.action("padExit")->trigger(); });
}

// A card as read back from the table, with its padding trimmed. A default Card has four empty
// strings and stands for "not found".
struct Card {
  std::string code, name, area, address;
};

// Reads the table through a workspace of its own, so it shows what was stored and not what a
// window displays. The tests call it after the program has ended. It scans from the top and
// returns the first card whose trimmed name matches, or an empty Card, which then fails the
// caller's comparison of codes.
Card cardNamed(const fs::path& dir, const std::string& name) {
  store::Workspace ws;
  store::Cursor& c = ws.use(dir / "basedata" / "customer.dbf");
  for (c.goTop(); !c.eof(); c.skip())
    if (c.trimmed("ctname1") == name) return {c.trimmed("ctcode4"), name, c.trimmed("cttel1"), c.trimmed("ctadress")};
  return {};
}

// Waits up to five seconds for the window called `name` to open as a W. On a timeout the result is
// null, so callers test it before use.
template <class W>
W* waitFor(Program& p, const char* name) {
  (void)QTest::qWaitFor([&] { return p.shell.windows().windowAs<W>(name) != nullptr; }, 5000);  // the caller checks
  return p.shell.windows().windowAs<W>(name);
}

// Runs the program over `dir` with the system's windows and `body` in its
// event loop; the program ends afterwards, also when an assertion returned early.
void inProgram(const fs::path& dir, const std::function<void(Program&)>& body) {
  Program p(dir, "tester");
  registerSystemWindows(p.shell.windows());
  p.run([&] {
    // The exit hangs on a destructor because an ASSERT in `body` leaves by a plain return and an
    // exception would skip any later statement. Without the trigger the event loop would go on
    // running and the test would hang.
    struct Exit {
      Program& p;
      ~Exit() { p.action("padExit")->trigger(); }
    } exit{p};
    body(p);
  });
}

// Follows one card through the whole chain: search name, new card, group picker, code, postal
// lookup, and finally the table on disk. Each step waits for the window that the step before it
// opens, so the order can't be changed.
TEST(CustomerWindow, RegistersACardThroughTheGroupPickerAndChoosesItsAddress) {
  ProgramDir dir;
  ScriptedAnswers answers;
  prepare(dir.path());
  std::string codeShown;
  inProgram(dir.path(), [&](Program& p) {
    auto* card = dynamic_cast<CustomerWindow*>(p.shell.windows().show(CustomerWindow::kName));
    ASSERT_TRUE(card);
    auto* search = card->findChild<QLineEdit*>(QStringLiteral("searchName"));
    search->setText(QStringLiteral("새 거래처"));
    auto* newCard = card->findChild<QPushButton*>(QStringLiteral("newCard"));
    // The first click only starts a new card, taking its name from the search box, and turns the
    // button into "등록". The second click is the one that registers.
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return !p.shell.windows().isOpen(GroupPickerWindow::kName); }, 5000));
    // The code is the group's letters and a five-digit number, one past the counter: CA at 1 gives
    // CA00002. It is waited for separately because the picker may be gone before the box is
    // filled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->findChild<QLineEdit*>(QStringLiteral("ctcode4"))->text() == "CA00002"; }, 5000));
    // Copied out as a plain string, to be compared with the stored code once the program and its
    // windows are gone.
    codeShown = card->findChild<QLineEdit*>(QStringLiteral("ctcode4"))->text().toStdString();

    // The area code box got the focus, and with no address yet the lookup opens.
    auto* lookup = waitFor<PostalLookupWindow>(p, PostalLookupWindow::kName);
    ASSERT_TRUE(lookup);
    lookup->provinces()->setFocus();
    // Chooses an entry as a user would. Setting the index in code does not make a QComboBox emit
    // textActivated, so the signal is sent by hand.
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return !p.shell.windows().isOpen(PostalLookupWindow::kName); }, 5000));
    // The two chosen names are joined by a space to form the address, and the area code lands in
    // the first telephone box.
    EXPECT_EQ(card->findChild<QLineEdit*>(QStringLiteral("ctadress"))->text().trimmed(), QStringLiteral("부산광역시 해운대구"));
    EXPECT_EQ(card->findChild<QLineEdit*>(QStringLiteral("cttel1"))->text().trimmed(), QStringLiteral("051"));
  });
  // No message is expected on this path, so each one the program raised is reported with its text.
  for (const auto& m : answers.seen) ADD_FAILURE() << "message: " << m.text.toStdString();
  EXPECT_EQ(codeShown, "CA00002");
  Card stored = cardNamed(dir.path(), "새 거래처");
  EXPECT_EQ(stored.code, "CA00002");
  EXPECT_EQ(stored.area, "051");
  EXPECT_EQ(stored.address, "부산광역시 해운대구");
}

// Runs `body` with the customer card open in the running program.
void withCard(const fs::path& dir, const std::function<void(Program&, CustomerWindow*)>& body) {
  // If the card doesn't open, the ASSERT leaves only this lambda: `body` is skipped and the
  // program still ends normally.
  inProgram(dir, [&](Program& p) {
    auto* card = dynamic_cast<CustomerWindow*>(p.shell.windows().show(CustomerWindow::kName));
    ASSERT_TRUE(card);
    body(p, card);
  });
}

// Registers a new card named `name` in the group at `groupRow` of the picker.
void registerThroughWindow(Program& p, CustomerWindow* card, const QString& name, int groupRow) {
  // Leaves the program with the picker and the lookup closed, so calls can follow one another on
  // the same card window. The lookup is cancelled, which leaves the address empty.
  card->findChild<QLineEdit*>(QStringLiteral("searchName"))->setText(name);
  auto* newCard = card->findChild<QPushButton*>(QStringLiteral("newCard"));
  newCard->click();
  newCard->click();
  auto* picker = waitFor<GroupPickerWindow>(p, GroupPickerWindow::kName);
  ASSERT_TRUE(picker);
  picker->list()->setCurrentIndex(picker->list()->model()->index(groupRow, 0));
  QTest::keyClick(picker->list(), Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !p.shell.windows().isOpen(GroupPickerWindow::kName); }, 5000));
  // The area code box took the focus and opened the lookup for the empty address.
  if (auto* lookup = waitFor<PostalLookupWindow>(p, PostalLookupWindow::kName))
    lookup->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !p.shell.windows().isOpen(PostalLookupWindow::kName); }, 5000));
}

// The list fills while the event loop runs, so a row count taken before listingDone could be too
// small. A timeout is recorded as a failure and the count reached so far is returned.
int listedRows(CustomerWindow* card) {
  CursorGridModel& m = card->list()->gridModel();
  EXPECT_TRUE(QTest::qWaitFor([&] { return m.listingDone(); }, 5000));
  return m.rowCount();
}

// Uses two separate program runs, so the picker's remembered group in the second must come from
// what the first one stored, not from memory.
TEST(CustomerWindow, CardsRegisteredInTwoGroupsKeepTheirCodesAndThePickerItsGroup) {
  ProgramDir dir;
  ScriptedAnswers answers;
  prepare(dir.path());
  withCard(dir.path(), [&](Program& p, CustomerWindow* card) {
    registerThroughWindow(p, card, QStringLiteral("첫째 상사"), 0);   // AA
    registerThroughWindow(p, card, QStringLiteral("둘째 상사"), 0);   // AA again
    registerThroughWindow(p, card, QStringLiteral("셋째 비품"), 1);   // BA
  });
  int remembered = -1;
  withCard(dir.path(), [&](Program& p, CustomerWindow* card) {
    // The seven delivered cards and the three just registered.
    EXPECT_EQ(listedRows(card), 10);
    card->findChild<QLineEdit*>(QStringLiteral("searchName"))->setText(QStringLiteral("넷째"));
    card->findChild<QPushButton*>(QStringLiteral("newCard"))->click();
    card->findChild<QPushButton*>(QStringLiteral("newCard"))->click();
    auto* picker = waitFor<GroupPickerWindow>(p, GroupPickerWindow::kName);
    ASSERT_TRUE(picker);
    // Read before the picker closes, while its list still exists.
    remembered = picker->list()->currentIndex().row();
    picker->closeWindow();  // closing picks: the fourth card goes to BA as well
    if (auto* lookup = waitFor<PostalLookupWindow>(p, PostalLookupWindow::kName)) lookup->closeWindow();
  });
  // The counters run per group: BA had issued 00001 to the third card, so the fourth gets 00002,
  // while AA stands at 00002 by itself.
  EXPECT_EQ(cardNamed(dir.path(), "넷째").code, "BA00002");
  EXPECT_EQ(remembered, 1);  // the group last picked by this user
  EXPECT_EQ(cardNamed(dir.path(), "첫째 상사").code, "AA00001");
  EXPECT_EQ(cardNamed(dir.path(), "둘째 상사").code, "AA00002");
  EXPECT_EQ(cardNamed(dir.path(), "셋째 비품").code, "BA00001");
  EXPECT_TRUE(answers.seen.empty());
}

TEST(CustomerWindow, SearchBoxesButtonsAndTheHandEditedConditionFilterTheList) {
  ProgramDir dir;
  ScriptedAnswers answers;
  prepare(dir.path());
  withCard(dir.path(), [&](Program&, CustomerWindow* card) {
    EXPECT_EQ(listedRows(card), 7);
    auto* name = card->findChild<QLineEdit*>(QStringLiteral("searchName"));
    QTest::mouseClick(name, Qt::LeftButton);
    name->setFocus();
    name->setText(QStringLiteral("@견본"));
    emit name->returnPressed();
    auto* condition = card->findChild<QLineEdit*>(QStringLiteral("condition"));
    EXPECT_TRUE(condition->text().contains(QStringLiteral("견본"))) << condition->text().toStdString();
    EXPECT_EQ(listedRows(card), 1);

    auto* address = card->findChild<QLineEdit*>(QStringLiteral("searchAddress"));
    address->setFocus();
    address->setText(QStringLiteral("부산"));
    card->findChild<QPushButton*>(QStringLiteral("and"))->click();
    // The terms joined as composed, in lower case.
    EXPECT_TRUE(condition->text().contains(QStringLiteral(") and \""))) << condition->text().toStdString();
    EXPECT_FALSE(condition->text().contains(QStringLiteral("AND"))) << condition->text().toStdString();
    EXPECT_EQ(listedRows(card), 0);

    // A hand-edited text that does not read changes nothing; one that reads applies.
    QString before = condition->text();
    condition->setFocus();
    condition->setText(QStringLiteral("\"x\" $ NOSUCHFIELD"));
    condition->setModified(true);
    emit condition->editingFinished();
    EXPECT_EQ(card->card().conditionText(), before.toStdString());
    condition->setText(QStringLiteral("\"00000\" $ UPPER(CTCODE4)"));
    condition->setModified(true);
    emit condition->editingFinished();
    EXPECT_EQ(listedRows(card), 6);

    card->findChild<QPushButton*>(QStringLiteral("cl"))->click();
    EXPECT_TRUE(condition->text().isEmpty());
    EXPECT_EQ(listedRows(card), 7);
  });
  EXPECT_TRUE(answers.seen.empty());
}

// "색인작성" removes the cards never registered: it names them first, and
// Cancel keeps them with the card file shown; OK goes on, as told.
TEST(CustomerWindow, TheSetUpNamesTheUnregisteredCardsItWouldRemoveAndCancelKeepsThem) {
  ProgramDir dir;
  ScriptedAnswers answers;
  prepare(dir.path());
  withCard(dir.path(), [&](Program& p, CustomerWindow* card) {
    // A new card whose name is still being typed when the command comes.
    card->findChild<QPushButton*>(QStringLiteral("newCard"))->click();
    auto* name = card->findChild<QLineEdit*>(QStringLiteral("ctname1"));
    QApplication::processEvents();
    QApplication::setActiveWindow(&p.window);
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("New Partner"));
    ASSERT_EQ(name->text().trimmed(), QStringLiteral("New Partner"));
    ASSERT_TRUE(name->hasFocus());
    answers.replies = {false};
    p.action("actionSetup")->trigger();
    QApplication::processEvents();
    ASSERT_EQ(answers.seen.size(), 1u);
    const std::string asked = answers.seen[0].text.toStdString();
    EXPECT_NE(asked.find("(New Partner)"), std::string::npos) << asked;
    EXPECT_NE(asked.find("지워집니다"), std::string::npos) << asked;
    EXPECT_TRUE(p.shell.windows().isOpen(CustomerWindow::kName));
    EXPECT_EQ(p.window.findChild<QWidget*>(QStringLiteral("reindex")), nullptr);
    EXPECT_EQ(cardNamed(dir.path(), "New Partner").name, "New Partner");

    answers.replies = {true};
    continueSetupWhenItWaits(p.window);
    p.action("actionSetup")->trigger();
    EXPECT_EQ(answers.seen.size(), 2u);
  });
  EXPECT_EQ(cardNamed(dir.path(), "New Partner").name, "");
}

TEST(CustomerWindow, TheTelephoneDialogDialsAfterOkAndMarksTheNumberAfterCancelToo) {
  ProgramDir dir;
  ScriptedAnswers answers;
  prepare(dir.path());
  std::vector<std::string> sent;
  withCard(dir.path(), [&](Program& p, CustomerWindow* card) {
    // The order has to be set first, as seek looks the key up in the active index.
    card->list()->cursor().setOrder("ctc4");
    ASSERT_TRUE(card->list()->cursor().seek("CA00001"));
    // The cursor was moved behind the grid's back, so the grid is brought to its row and the card
    // is then told of the change.
    card->list()->syncToCursor();
    card->card().rowChanged();
    card->findChild<QPushButton*>(QStringLiteral("telephone"))->click();
    auto* dialog = waitFor<ChannelsWindow>(p, ChannelsWindow::kName);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Telephone,e-Mail,Web..견본상사");
    // Stands in for the modem: it records the bytes and reports success, so nothing is really
    // dialled.
    dialog->setDialler([&](const core::ModemPort&, const std::string& bytes) {
      sent.push_back(bytes);
      return core::DialOutcome::Dialled;
    });
    store::Cursor& tel = dialog->list(core::ChannelPage::Telephone)->cursor();
    tel.goBottom();  // the fax number, not marked
    dialog->list(core::ChannelPage::Telephone)->syncToCursor();
    // One reply for each click below: the first refuses the question, the second accepts it.
    answers.replies = {false, true};
    auto* action = dialog->findChild<QPushButton*>(QStringLiteral("action"));
    action->click();
    EXPECT_TRUE(sent.empty());
    // The mark is written although the call was refused and nothing was sent.
    EXPECT_EQ(tel.text("id"), "@");
    action->click();
    ASSERT_EQ(sent.size(), 1u);
    // The modem's tone-dial command, the number with its dashes kept, and the closing carriage
    // return.
    EXPECT_EQ(sent[0], "atdt02-000-0009\r");
    // Another window taking the focus closes the dialog.
    card->bringForward();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !p.shell.windows().isOpen(ChannelsWindow::kName); }, 5000));
  });
  // One question per click. The size is asserted first because the next line indexes the list.
  ASSERT_EQ(answers.seen.size(), 2u);
  EXPECT_EQ(answers.seen[0].text.toStdString(), "견본상사에 전화를 겁니다. ..수화기를 들으세요.");
}

// Covers the round trip between two windows: the schedule opens the card, the card notes who
// called it, and the arrows button returns the contact and closes the card.
TEST(CustomerWindow, TheScheduleWindowsContactIsChosenOnTheCardAndHandedBackWithTheArrows) {
  ProgramDir dir;
  ScriptedAnswers answers;
  prepare(dir.path());
  QString shown;
  bool closed = false;
  inProgram(dir.path(), [&](Program& p) {
    // The schedule window is looked up, not shown, so it has to be open already when the program
    // starts.
    auto* schedule = p.shell.windows().windowAs<ScheduleWindow>(core::window::oscd);
    ASSERT_TRUE(schedule);
    schedule->findChild<QPushButton*>(QStringLiteral("chooseContact"))->click();
    auto* card = waitFor<CustomerWindow>(p, CustomerWindow::kName);
    ASSERT_TRUE(card);
    // The mark records that the schedule asked for a contact, which makes it the window to hand
    // one back to.
    EXPECT_EQ(card->card().callerMark(), core::CallerMark::Schedule);
    CursorGrid* list = card->list();
    list->cursor().setOrder("ctc4");
    ASSERT_TRUE(list->cursor().seek("CA00001"));
    list->syncToCursor();
    card->card().rowChanged();
    card->findChild<QPushButton*>(QStringLiteral("giveBack"))->click();
    // The contact's name is read from the schedule only after this wait, when the card has had
    // time to hand it over and close.
    closed = QTest::qWaitFor([&] { return !p.shell.windows().isOpen(CustomerWindow::kName); }, 5000);
    shown = schedule->findChild<QLineEdit*>(QStringLiteral("ctname1"))->text().trimmed();
  });
  EXPECT_TRUE(closed);
  EXPECT_EQ(shown, QStringLiteral("견본상사"));
}

// The boxes show what will be stored: the short name follows the name typed
// in the field's 8 bytes, and the list shows a telephone number once its box
// is written, without waiting for another redraw.
TEST(CustomerWindow, BoxesAndTheListShowWhatIsStored) {
  WindowHarness h;
  auto* card = h.open<CustomerWindow>(CustomerWindow::kName);
  ASSERT_NE(card, nullptr);
  h.press(QStringLiteral("newCard"));
  h.type(QStringLiteral("ctname1"), QStringLiteral("한국건설공사주식"));
  EXPECT_EQ(h.find<QLineEdit>(QStringLiteral("ctname2"))->text(), QStringLiteral("한국건설"));
  h.leave();
  EXPECT_EQ(card->card().cards().trimmed("ctname2"), "한국건설");
  h.type(QStringLiteral("cttel2"), QStringLiteral("123-4567"));
  h.leave();
  CursorGridModel& list = card->list()->gridModel();
  const store::RecNo current = card->card().cards().recno();
  int row = -1;
  for (int r = 0; r < list.rowCount(); ++r)
    if (list.recnoAt(r) == current) row = r;
  ASSERT_GE(row, 0);
  EXPECT_EQ(list.data(list.index(row, 3)).toString().trimmed(), QStringLiteral("123-4567"));
}

// Choosing a page of the telephone dialog shows that page's entries and names
// its action after it.
TEST(ChannelsWindow, APageChosenShowsItsEntriesAndItsAction) {
  WindowHarness h;
  h.session.dctcode4 = "CA00001";
  auto* dialog = h.open<ChannelsWindow>(ChannelsWindow::kName);
  ASSERT_NE(dialog, nullptr);
  auto* action = h.find<QPushButton>(QStringLiteral("action"));
  EXPECT_EQ(action->text(), QStringLiteral("Telephone"));
  h.find<QTabBar>(QStringLiteral("pages"))->setCurrentIndex(1);
  QApplication::processEvents();
  EXPECT_EQ(dialog->channels().page(), core::ChannelPage::Mail);
  EXPECT_EQ(action->text(), QStringLiteral("eMail"));
  CursorGrid* mail = dialog->list(core::ChannelPage::Mail);
  ASSERT_NE(mail, nullptr);
  EXPECT_TRUE(mail->isVisible());
  EXPECT_FALSE(dialog->list(core::ChannelPage::Telephone)->isVisible());
  // "추가" adds an entry to the page shown, and its list shows it.
  const int before = mail->gridModel().rowCount();
  h.press(QStringLiteral("add"));
  EXPECT_EQ(mail->gridModel().rowCount(), before + 1);
}

}  // namespace
}  // namespace zentavo::ui::testing
