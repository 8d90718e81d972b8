// The window objects by name inside the running program: made once and shown
// again, cleared when they close, their positions restored from and stored in
// the user's configuration records, "always on top" kept above, and the close
// of every window at the end and before the whole-table commands.
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <map>

#include "core/shell/config_tables.h"
#include "ui/program_fixture.h"
#include "ui/shell/window_base.h"
#include "ui/shell/window_registry.h"

namespace zentavo::ui::testing {
namespace {

// What happened to the windows of one name.
struct Probe {
  int made = 0;
  int opening = 0;
  int closing = 0;
  int asked = 0;
  bool allowOpen = true;
  bool allowClose = true;
  std::string mode;
};

class ProbeWindow : public WindowBase {
 public:
  ProbeWindow(const WindowContext& context, WindowDef def, std::string mode, Probe& probe)
      : WindowBase(context, std::move(def), std::move(mode)), m_probe(probe) {
    new QLabel(QStringLiteral("probe"), this);
    resize(220, 140);
  }
  bool canClose() override {
    ++m_probe.asked;
    return m_probe.allowClose;
  }

 protected:
  bool opening() override {
    ++m_probe.opening;
    return m_probe.allowOpen;
  }
  void closing() override { ++m_probe.closing; }

 private:
  Probe& m_probe;
};

// Registers a probe window under def.name.
void registerProbe(WindowRegistry& registry, WindowDef def, Probe& probe) {
  registry.registerFactory(def.name, [def, &probe](const WindowContext& context, const std::string& mode) {
    ++probe.made;
    probe.mode = mode;
    return std::make_unique<ProbeWindow>(context, def, mode, probe);
  });
}

WindowDef plain(const std::string& name, bool onTop = false) {
  WindowDef def;
  def.name = name;
  def.caption = QString::fromStdString(name);
  def.alwaysOnTop = onTop;
  return def;
}

// The stored left and top of a position record, as the 4-character texts.
std::pair<std::string, std::string> storedTexts(store::Workspace& ws, const std::string& kind,
                                                const std::string& window) {
  if (!core::findConfig(ws, kind, "tester", window)) return {};
  store::Cursor& c = ws.cursor("aconfig");
  return {c.text("itemdct").substr(0, 4), c.text("itemid").substr(0, 4)};
}

// Runs `body` inside the event loop of a first start (which made the tables),
// then ends the program.
void inProgram(const std::function<void(Program&)>& body, const std::function<void(Program&)>& before = {}) {
  ProgramDir dir;
  ScriptedAnswers answers;
  Program p(dir.path(), "tester");
  if (before) before(p);
  p.run([&] {
    body(p);
    p.app->exitCommand();
  });
}

TEST(WindowRegistry, MakesAWindowOnceAndLaterOnlyBringsItForward) {
  inProgram([](Program& p) {
    WindowRegistry& reg = p.shell.windows();
    Probe probe;
    registerProbe(reg, plain("owpt"), probe);
    EXPECT_EQ(reg.window("owpt"), nullptr);

    WindowBase* first = reg.show("owpt", "oscd1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), QStringLiteral("owpt"));
    EXPECT_EQ(first->frame()->objectName(), QStringLiteral("owptSubWindow"));
    EXPECT_EQ(first->frame()->windowTitle(), QStringLiteral("owpt"));
    EXPECT_TRUE(first->frame()->isVisible());
    EXPECT_EQ(p.window.mdiArea()->activeSubWindow(), first->frame());
    EXPECT_EQ(first->mode(), "oscd1");

    first->frame()->showMinimized();
    WindowBase* again = reg.show("owpt", "other");
    EXPECT_EQ(again, first);
    EXPECT_FALSE(first->frame()->isMinimized());
    EXPECT_EQ(p.window.mdiArea()->activeSubWindow(), first->frame());
    EXPECT_EQ(first->mode(), "oscd1");  // the mode is the one it was made with
    EXPECT_EQ(probe.made, 1);
    EXPECT_EQ(probe.opening, 1);
    EXPECT_EQ(p.subWindows().size(), 1);
    // The window keeps the size it chose.
    EXPECT_EQ(first->size(), QSize(220, 140));

    EXPECT_EQ(reg.show("nobody"), nullptr);  // no factory: nothing is made
    // The probes live in this scope: the windows still open close here.
    EXPECT_TRUE(reg.closeAll());
  });
}

TEST(WindowRegistry, ClosingClearsTheNameAndTheNextRequestMakesANewWindow) {
  inProgram([](Program& p) {
    WindowRegistry& reg = p.shell.windows();
    Probe probe;
    registerProbe(reg, plain("obmd"), probe);
    std::vector<std::string> closedNames;
    QObject listener;
    QObject::connect(&reg, &WindowRegistry::windowClosed, &listener,
                     [&](const std::string& n) { closedNames.push_back(n); });

    WindowBase* first = reg.show("obmd");
    ASSERT_NE(first, nullptr);
    QPointer<QMdiSubWindow> frame = first->frame();
    // The user's close of the sub-window.
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(reg.window("obmd"), nullptr);
    EXPECT_TRUE(reg.openNames().empty());
    EXPECT_EQ(closedNames, std::vector<std::string>{"obmd"});
    EXPECT_EQ(probe.closing, 1);
    EXPECT_TRUE(p.subWindows().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.isNull(); }));  // the sub-window and the window are gone

    // A close of the window itself closes its sub-window too.
    WindowBase* second = reg.show("obmd");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(probe.made, 2);
    EXPECT_TRUE(second->close());
    EXPECT_EQ(reg.window("obmd"), nullptr);
    EXPECT_TRUE(p.subWindows().isEmpty());
    EXPECT_EQ(probe.closing, 2);

    // A refused close keeps the window and its name.
    WindowBase* third = reg.show("obmd");
    probe.allowClose = false;
    EXPECT_FALSE(third->frame()->close());
    EXPECT_EQ(reg.window("obmd"), third);
    EXPECT_EQ(probe.closing, 2);
    probe.allowClose = true;

    // A window that refuses to open is not kept.
    Probe refusing;
    refusing.allowOpen = false;
    registerProbe(reg, plain("obtd"), refusing);
    EXPECT_EQ(reg.show("obtd"), nullptr);
    EXPECT_EQ(reg.window("obtd"), nullptr);
    EXPECT_EQ(p.subWindows().size(), 1);
    // The probes live in this scope: the window still open closes here.
    EXPECT_TRUE(reg.closeAll());
  });
}

TEST(WindowRegistry, PositionIsRestoredFromTheUsersRecordAndStoredWhenTheWindowCloses) {
  inProgram([](Program& p) {
    WindowRegistry& reg = p.shell.windows();
    store::Workspace& ws = p.workspace;
    Probe probe, editor, unsaved;
    registerProbe(reg, plain("opdr"), probe);
    WindowDef anniversary = plain("editor");
    anniversary.positionKind = "y2";
    anniversary.positionName = "ombs";
    registerProbe(reg, anniversary, editor);
    WindowDef none = plain("ltmw");
    none.positionKind.clear();
    registerProbe(reg, none, unsaved);

    // No record yet: opening appends none.
    WindowBase* w = reg.show("opdr");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(core::findConfig(ws, "y", "tester", "opdr"));
    w->frame()->move(50, 60);
    ASSERT_TRUE(w->closeWindow());
    EXPECT_EQ(storedTexts(ws, "y", "opdr"), std::make_pair(std::string("  50"), std::string("  60")));

    // The next opening stands where the last one was left; a minimised window
    // stores where it stands when restored.
    w = reg.show("opdr");
    EXPECT_EQ(w->frame()->pos(), QPoint(50, 60));
    w->frame()->move(7, 123);
    w->frame()->showMinimized();
    ASSERT_TRUE(w->closeWindow());
    EXPECT_EQ(storedTexts(ws, "y", "opdr"), std::make_pair(std::string("   7"), std::string(" 123")));

    // A record written beforehand, of another kind and window name.
    core::saveWindowPosition(ws, "y2", "tester", "ombs", 31, 17);
    w = reg.show("editor");
    EXPECT_EQ(w->frame()->pos(), QPoint(31, 17));
    w->frame()->move(90, 5);
    ASSERT_TRUE(w->closeWindow());
    EXPECT_EQ(storedTexts(ws, "y2", "ombs"), std::make_pair(std::string("  90"), std::string("   5")));
    EXPECT_FALSE(core::findConfig(ws, "y", "tester", "editor"));
    EXPECT_FALSE(core::findConfig(ws, "y1", "tester", "ombs"));

    // Another user's record is not this user's.
    core::saveWindowPosition(ws, "y", "other", "opdr", 200, 200);
    w = reg.show("opdr");
    EXPECT_EQ(w->frame()->pos(), QPoint(7, 123));
    w->closeWindow();

    // A position left of or above the area (stored while it was scrolled)
    // comes back at its edge, so the window's title bar can be reached.
    core::saveWindowPosition(ws, "y", "tester", "opdr", -190, -20);
    w = reg.show("opdr");
    EXPECT_EQ(w->frame()->pos(), QPoint(0, 0));
    w->closeWindow();
    // One beyond the right or bottom edge (stored on a larger screen) comes
    // back wholly inside the area.
    core::saveWindowPosition(ws, "y", "tester", "opdr", 9000, 5000);
    w = reg.show("opdr");
    EXPECT_TRUE(p.window.mdiArea()->viewport()->rect().contains(w->frame()->geometry())) << w->frame()->x();
    EXPECT_GT(w->frame()->x(), 0);
    w->closeWindow();

    // Without a record, a centred window opens in the middle of the area.
    Probe middle;
    WindowDef centred = plain("otpe");
    centred.centred = true;
    registerProbe(reg, centred, middle);
    w = reg.show("otpe");
    QRect area = p.window.mdiArea()->viewport()->rect();
    EXPECT_LE(std::abs(w->frame()->geometry().center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(w->frame()->geometry().center().y() - area.center().y()), 1);
    w->closeWindow();

    // A window without a position kind keeps none.
    w = reg.show("ltmw");
    w->frame()->move(11, 12);
    w->closeWindow();
    EXPECT_FALSE(core::findConfig(ws, "y", "tester", "ltmw"));
    // The probes live in this scope: the windows still open close here.
    EXPECT_TRUE(reg.closeAll());
  });
}

TEST(WindowRegistry, AlwaysOnTopStaysAboveOrdinaryWindowsButNotAboveANewerOneOrTheHelp) {
  inProgram([](Program& p) {
    WindowRegistry& reg = p.shell.windows();
    Probe a, b, c, d;
    registerProbe(reg, plain("otpu", true), a);
    registerProbe(reg, plain("oept"), b);
    registerProbe(reg, plain("obtp"), c);
    registerProbe(reg, plain("otpe", true), d);
    QMdiArea* area = p.window.mdiArea();
    auto top = [&] { return area->subWindowList(QMdiArea::StackingOrder).last(); };

    WindowBase* onTop = reg.show("otpu");
    QCoreApplication::processEvents();
    WindowBase* first = reg.show("oept");
    QCoreApplication::processEvents();
    EXPECT_EQ(top(), onTop->frame());
    WindowBase* second = reg.show("obtp");
    QCoreApplication::processEvents();
    EXPECT_EQ(top(), onTop->frame());

    // Activating an ordinary window raises it above the other ordinary one,
    // but not above the window kept on top.
    area->setActiveSubWindow(first->frame());
    QCoreApplication::processEvents();
    EXPECT_EQ(area->activeSubWindow(), first->frame());
    auto order = area->subWindowList(QMdiArea::StackingOrder);
    EXPECT_GT(order.indexOf(first->frame()), order.indexOf(second->frame()));
    EXPECT_EQ(top(), onTop->frame());
    // And a window brought forward by a later request.
    reg.show("obtp");
    QCoreApplication::processEvents();
    EXPECT_EQ(area->activeSubWindow(), second->frame());
    EXPECT_EQ(top(), onTop->frame());

    // A newer window kept on top opens over the older one, and the older one,
    // activated again, comes over it; an ordinary window then goes under both,
    // which keep their order.
    WindowBase* newer = reg.show("otpe");
    QCoreApplication::processEvents();
    EXPECT_EQ(top(), newer->frame());
    area->setActiveSubWindow(onTop->frame());
    QCoreApplication::processEvents();
    EXPECT_EQ(top(), onTop->frame());
    area->setActiveSubWindow(first->frame());
    QCoreApplication::processEvents();
    order = area->subWindowList(QMdiArea::StackingOrder);
    EXPECT_EQ(order.last(), onTop->frame());
    EXPECT_EQ(order[order.size() - 2], newer->frame());

    // The help window is in front of them all until an ordinary window is
    // activated.
    p.shell.showHelp(0);
    QCoreApplication::processEvents();
    EXPECT_NE(top(), onTop->frame());
    EXPECT_EQ(top(), area->activeSubWindow());
    area->setActiveSubWindow(second->frame());
    QCoreApplication::processEvents();
    EXPECT_EQ(top(), onTop->frame());
    // The probes live in this scope: the windows still open close here.
    EXPECT_TRUE(reg.closeAll());
  });
}

TEST(WindowRegistry, CloseAllAsksEveryWindowStoresThePositionsAndStopsAtARefusal) {
  inProgram([](Program& p) {
    WindowRegistry& reg = p.shell.windows();
    Probe a, b;
    registerProbe(reg, plain("obdr"), a);
    registerProbe(reg, plain("cstmr"), b);
    reg.show("obdr")->frame()->move(10, 20);
    reg.show("cstmr")->frame()->move(30, 40);
    p.shell.showHelp(0);

    // The whole-table commands close every window first; a refusal stops them.
    b.allowClose = false;
    EXPECT_FALSE(p.app->cleanup());
    EXPECT_EQ(reg.window("obdr"), nullptr);
    EXPECT_NE(reg.window("cstmr"), nullptr);
    EXPECT_EQ(p.subWindows().size(), 2);  // the card and the help window stay

    b.allowClose = true;
    EXPECT_TRUE(p.app->cleanup());
    EXPECT_TRUE(reg.openNames().empty());
    EXPECT_TRUE(p.subWindows().isEmpty());
    EXPECT_EQ(a.closing, 1);
    EXPECT_EQ(b.closing, 1);
    EXPECT_EQ(b.asked, 2);
    EXPECT_EQ(storedTexts(p.workspace, "y", "obdr"), std::make_pair(std::string("  10"), std::string("  20")));
    EXPECT_EQ(storedTexts(p.workspace, "y", "cstmr"), std::make_pair(std::string("  30"), std::string("  40")));
  });
}

// The schedule window of the start and of the menu pad "스케줄", with a probe in
// its place.
TEST(WindowRegistry, ScheduleWindowComesFromTheRegistryAtTheStartAndFromItsMenuPad) {
  ProgramDir dir;
  ScriptedAnswers answers;
  Probe probe;
  {
    Program first(dir.path(), "tester");
    EXPECT_FALSE(first.window.commandAvailable(Command::Schedule));
    registerProbe(first.shell.windows(), plain("oscd"), probe);
    EXPECT_TRUE(first.window.commandAvailable(Command::Schedule));
    first.run([&] {
      // After the set-up of the first start no schedule window is shown.
      EXPECT_EQ(probe.made, 0);
      QAction* pad = first.action("padSchedule");
      ASSERT_NE(pad, nullptr);
      EXPECT_TRUE(pad->isEnabled());
      pad->trigger();
      pad->trigger();
      EXPECT_EQ(probe.made, 1);
      EXPECT_EQ(first.subWindows().size(), 1);
      first.shell.windows().window("oscd")->frame()->move(40, 30);
      // "BackUp" closes it; "스케줄" then makes it again.
      answers.replies = {true};
      first.action("actionBackup")->trigger();
      EXPECT_EQ(first.shell.windows().window("oscd"), nullptr);
      pad->trigger();
      EXPECT_EQ(probe.made, 2);
      EXPECT_EQ(first.shell.windows().window("oscd")->frame()->pos(), QPoint(40, 30));
      first.shell.windows().window("oscd")->frame()->move(60, 70);
      first.action("padExit")->trigger();
    });
    // The end closed it and stored where it stood.
    EXPECT_EQ(probe.closing, 2);
  }
  Probe second;
  Program p(dir.path(), "tester");
  registerProbe(p.shell.windows(), plain("oscd"), second);
  QPoint shownAt;
  p.run([&] {
    // An ordinary start shows it, where the last run left it.
    if (WindowBase* w = p.shell.windows().window("oscd")) shownAt = w->frame()->pos();
    p.action("padExit")->trigger();
  });
  EXPECT_EQ(second.made, 1);
  EXPECT_EQ(shownAt, QPoint(60, 70));
  EXPECT_EQ(second.closing, 1);
}

}  // namespace
}  // namespace zentavo::ui::testing
