// The template window, the steps editor and the unit price lookup in the
// running program: the tree built by adding, renaming (label edit and name box)
// and deleting, kept over a restart; and a pick from the lookup into the steps
// editor, which runs the follow-up that typing runs.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include "store/cursor.h"
#include "ui/lookup/unit_price_window.h"
#include "ui/program_fixture.h"
#include "ui/shell/help_window.h"
#include "ui/system_windows.h"
#include "ui/templates/steps_window.h"
#include "ui/templates/template_window.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/cursor_grid_model.h"
#include "ui/widgets/widget_focus.h"

namespace zentavo::ui::testing {
namespace {

void firstStart(const fs::path& dir) {
  Program first(dir, "tester");
  first.run([&] { first.action("padExit")->trigger(); });
}

// Starts the program, opens the template window from its menu and runs `body`.
void inTemplates(const fs::path& dir, const std::function<void(Program&, TemplateWindow*)>& body) {
  Program p(dir, "tester");
  registerSystemWindows(p.shell.windows());
  p.run([&] {
    QAction* command = p.action("actionTemplates");
    EXPECT_TRUE(command && command->isEnabled());
    if (command) command->trigger();
    auto* w = p.shell.windows().windowAs<TemplateWindow>(core::window::oapt);
    if (w) {
      p.window.activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&p.window));
      body(p, w);
    } else {
      ADD_FAILURE() << "the menu command showed no template window";
    }
    p.action("padExit")->trigger();
  });
}

template <class W>
W* child(QWidget* w, const char* name) {
  W* found = w->findChild<W*>(QString::fromUtf8(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

QStringList treeTexts(QTreeWidget* tree) {
  QStringList out;
  std::function<void(QTreeWidgetItem*, const QString&)> walk = [&](QTreeWidgetItem* item, const QString& path) {
    for (int i = 0; i < item->childCount(); ++i) {
      QString p = path.isEmpty() ? item->child(i)->text(0) : path + "/" + item->child(i)->text(0);
      out << p;
      walk(item->child(i), p);
    }
  };
  walk(tree->invisibleRootItem(), {});
  return out;
}

QStringList column(CursorGridModel& model, int c) {
  QStringList out;
  for (int r = 0; r < model.rowCount(); ++r) out << model.data(model.index(r, c)).toString().trimmed();
  return out;
}

TEST(TemplateWindow, TheTreeIsBuiltByAddingRenamingAndDeletingAndKeptOverARestart) {
  ProgramDir dir;
  ScriptedAnswers answers;
  firstStart(dir.path());
  inTemplates(dir.path(), [&](Program&, TemplateWindow* w) {
    QTreeWidget* tree = w->tree();
    child<QPushButton>(w, "addType")->click();
    ASSERT_EQ(treeTexts(tree), QStringList{"Type1_"});
    EXPECT_EQ(child<QLineEdit>(w, "pname")->text(), QStringLiteral("Ty00"));

    // A label edit renames the type and remakes its header.
    tree->topLevelItem(0)->setText(0, QStringLiteral("건설"));
    EXPECT_EQ(child<QLineEdit>(w, "path")->text(), QStringLiteral("건설"));
    EXPECT_EQ(child<QLineEdit>(w, "pname")->text(), QStringLiteral("건00"));

    // Two sub-items; the second is renamed by typing in the name box.
    child<QPushButton>(w, "addItem")->click();
    tree->setCurrentItem(tree->topLevelItem(0));
    child<QPushButton>(w, "addItem")->click();
    ASSERT_EQ(treeTexts(tree), (QStringList{"건설", "건설/Item2_", "건설/Item3_"}));
    auto* name = child<QLineEdit>(w, "name");
    focus(name);
    name->selectAll();
    type(name, QStringLiteral("상가"));
    focus(tree);
    EXPECT_EQ(treeTexts(tree), (QStringList{"건설", "건설/Item2_", "건설/상가"}));
    EXPECT_EQ(child<QLineEdit>(w, "pname")->text(), QStringLiteral("건상00"));

    // The first sub-item may not take its sibling's name: refused, text kept.
    tree->topLevelItem(0)->child(0)->setText(0, QStringLiteral("상가"));
    ASSERT_FALSE(answers.seen.empty());
    EXPECT_EQ(answers.seen.back().text, QStringLiteral("There's Same-Item already!"));
    EXPECT_EQ(answers.seen.back().title, QStringLiteral("Brelind"));
    EXPECT_EQ(treeTexts(tree), (QStringList{"건설", "건설/Item2_", "건설/상가"}));

    // Deleting asks; Cancel keeps the node, OK removes it.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    answers.replies = {false, true};
    child<QPushButton>(w, "delete")->click();
    EXPECT_EQ(answers.seen.back().text, QStringLiteral("(건설/Item2_) 항목을 삭제할까요?"));
    EXPECT_EQ(treeTexts(tree).size(), 3);
    child<QPushButton>(w, "delete")->click();
    EXPECT_EQ(treeTexts(tree), (QStringList{"건설", "건설/상가"}));
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
  });
  inTemplates(dir.path(), [&](Program&, TemplateWindow* w) {
    EXPECT_EQ(treeTexts(w->tree()), (QStringList{"건설", "건설/상가"}));
    EXPECT_EQ(child<QLineEdit>(w, "path")->text(), QStringLiteral("건설/상가"));  // the saved selection
  });
}

// The name box follows the write rule and shows the name that stands: typing
// stops at the level's 10 bytes, and a rename refused for a sibling's name
// leaves the box with the name kept, as the tree has it.
TEST(TemplateWindow, TheNameBoxTakesWhatFitsAndShowsTheNameThatStands) {
  ProgramDir dir;
  ScriptedAnswers answers;
  firstStart(dir.path());
  inTemplates(dir.path(), [&](Program&, TemplateWindow* w) {
    child<QPushButton>(w, "addType")->click();
    child<QPushButton>(w, "addItem")->click();
    w->tree()->setCurrentItem(w->tree()->topLevelItem(0));
    child<QPushButton>(w, "addItem")->click();
    ASSERT_EQ(treeTexts(w->tree()), (QStringList{"Type1_", "Type1_/Item2_", "Type1_/Item3_"}));
    auto* name = child<QLineEdit>(w, "name");
    focus(name);
    name->selectAll();
    type(name, QStringLiteral("건설공사중단"));
    EXPECT_EQ(name->text(), QStringLiteral("건설공사중"));
    name->selectAll();
    type(name, QStringLiteral("Item2_"));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_FALSE(answers.seen.empty());
    EXPECT_EQ(answers.seen.back().text, QStringLiteral("There's Same-Item already!"));
    EXPECT_EQ(treeTexts(w->tree()), (QStringList{"Type1_", "Type1_/Item2_", "Type1_/Item3_"}));
    EXPECT_EQ(name->text(), QStringLiteral("Item3_"));
  });
}

// Opened from the menu the new-project part is disabled; F1 in the tree opens
// the window's help page.
TEST(TemplateWindow, FromTheMenuItOnlyEditsTemplatesAndF1OpensItsHelpPage) {
  ProgramDir dir;
  ScriptedAnswers answers;
  firstStart(dir.path());
  inTemplates(dir.path(), [&](Program& p, TemplateWindow* w) {
    EXPECT_FALSE(w->makesProjects());
    for (const char* name : {"baseDate", "newName", "capacity", "createProject"})
      EXPECT_FALSE(child<QWidget>(w, name)->isEnabled()) << name;
    EXPECT_TRUE(child<QLineEdit>(w, "newName")->text().endsWith("_0000"));

    w->tree()->setFocus();
    QTest::keyClick(w->tree(), Qt::Key_F1);
    HelpWindow* help = p.shell.helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->browser()->source().fileName(), HelpWindow::pageName(TemplateWindow::kHelpTopic));
    EXPECT_EQ(help->browser()->documentTitle(), "프로젝트 유형 선택 (기초자료)");
  });
}

// Tab goes through the boxes in the order they stand on screen, and the memo
// box is left with Tab and Shift+Tab like every other box (typed tabs would
// hold the keyboard there).
TEST(TemplateWindow, TabMovesInScreenOrderAndLeavesTheMemoBox) {
  ProgramDir dir;
  ScriptedAnswers answers;
  firstStart(dir.path());
  inTemplates(dir.path(), [&](Program&, TemplateWindow* w) {
    child<QPushButton>(w, "addType")->click();
    auto* steps = child<QPushButton>(w, "steps");
    auto* memo = child<QPlainTextEdit>(w, "memo");
    ASSERT_TRUE(steps && memo);
    ASSERT_FALSE(memo->isReadOnly());
    focus(steps);
    QTest::keyClick(steps, Qt::Key_Tab);
    EXPECT_TRUE(memo->hasFocus()) << "after >>: " << QApplication::focusWidget()->objectName().toStdString();
    focus(memo);
    QTest::keyClick(memo, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(steps->hasFocus());
    focus(memo);
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_FALSE(memo->hasFocus());
    EXPECT_EQ(memo->toPlainText(), QString());
    // The unit box stands after the scale box, in the new project's box.
    EXPECT_EQ(child<QLineEdit>(w, "capacity")->nextInFocusChain(), child<QLineEdit>(w, "unit"));
  });
}

TEST(TemplateWindow, ALookupPickIntoTheStepsEditorRunsTheFollowUpOfTyping) {
  ProgramDir dir;
  ScriptedAnswers answers;
  firstStart(dir.path());
  {
    store::Workspace ws;
    store::Cursor& stpu = ws.use(dir.path() / "project" / "stpu.dbf");
    stpu.appendBlank([](store::DbfTable& t, store::Record& r) {
      t.setText(r, t.requireField("sort"), "utility");
      t.setText(r, t.requireField("item"), "시멘트");
      t.setNumber(r, t.requireField("uqtty"), 0.5);
      t.setNumber(r, t.requireField("uprice"), 30);
    });
  }
  inTemplates(dir.path(), [&](Program& p, TemplateWindow* w) {
    child<QPushButton>(w, "addType")->click();
    // A click in the blank base process box opens the steps editor as ">>" does.
    QTest::mouseClick(child<QLineEdit>(w, "process"), Qt::LeftButton);
    auto* steps = p.shell.windows().windowAs<StepsWindow>(core::window::otpe);
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(column(steps->majorGrid()->gridModel(), 1), QStringList{"공통"});
    EXPECT_EQ(column(steps->minorGrid()->gridModel(), 1), QStringList{"공통"});

    child<QPushButton>(steps, "resourceAdd")->click();
    child<QPushButton>(steps, "resourceLookup")->click();
    auto* lookup = p.shell.windows().windowAs<UnitPriceWindow>(core::window::otpu);
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->lookup().mode(), "otpe4");
    EXPECT_EQ(child<QComboBox>(lookup, "category")->currentIndex(), 3);  // opened on the utilities
    EXPECT_EQ(column(lookup->grid()->gridModel(), 1), QStringList{"시멘트"});  // the utilities only
    child<QPushButton>(lookup, "pick")->click();
    QApplication::processEvents();
    EXPECT_EQ(column(steps->resourceGrid()->gridModel(), 0), QStringList{"시멘트"});
    EXPECT_EQ(column(steps->resourceGrid()->gridModel(), 2), QStringList{"30.00"});
    // The roll-up that leaving the typed cell runs has made the total.
    EXPECT_EQ(column(steps->totalGrid()->gridModel(), 0), QStringList{"시멘트"});
    EXPECT_EQ(column(steps->totalGrid()->gridModel(), 1), QStringList{"0.500"});
    QTRY_VERIFY(!p.shell.windows().isOpen(core::window::otpu));
  });
}

// The steps editor hears the template document: choosing another template in
// the tree shows that template's steps, and choosing the first again its own.
TEST(StepsWindow, FollowsTheTemplateChosenInTheTemplateWindow) {
  ProgramDir dir;
  ScriptedAnswers answers;
  firstStart(dir.path());
  inTemplates(dir.path(), [&](Program& p, TemplateWindow* w) {
    child<QPushButton>(w, "addType")->click();
    const int first = w->library().selected();
    child<QPushButton>(w, "steps")->click();
    auto* steps = p.shell.windows().windowAs<StepsWindow>(core::window::otpe);
    ASSERT_NE(steps, nullptr);
    child<QPushButton>(steps, "majorAdd")->click();
    ASSERT_EQ(steps->majorGrid()->gridModel().rowCount(), 2);
    child<QPushButton>(w, "addType")->click();
    const int second = w->library().selected();
    ASSERT_NE(second, first);
    w->tree()->setCurrentItem(w->item(second));
    QApplication::processEvents();
    EXPECT_NE(steps->majorGrid()->gridModel().rowCount(), 2);
    w->tree()->setCurrentItem(w->item(first));
    QApplication::processEvents();
    EXPECT_EQ(steps->majorGrid()->gridModel().rowCount(), 2);
    // Closed, the editor gives the work back to the template window.
    steps->closeWindow();
    QTest::qWait(50);
    EXPECT_EQ(p.window.mdiArea()->activeSubWindow(), w->frame());
  });
}

TEST(StepsWindow, DownOnTheLastRowAppliesTheTypedNameBeforeItAddsAStep) {
  ProgramDir dir;
  ScriptedAnswers answers;
  firstStart(dir.path());
  inTemplates(dir.path(), [&](Program& p, TemplateWindow* w) {
    child<QPushButton>(w, "addType")->click();
    child<QPushButton>(w, "steps")->click();
    auto* steps = p.shell.windows().windowAs<StepsWindow>(core::window::otpe);
    ASSERT_NE(steps, nullptr);
    CursorGrid* majors = steps->majorGrid();
    focus(majors);
    majors->setCurrentIndex(majors->gridModel().index(0, 1));
    majors->edit(majors->currentIndex());
    auto* editor = majors->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    type(editor, QStringLiteral("기초"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return majors->findChild<QLineEdit*>() == nullptr; }));
    QTest::keyClick(majors, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(column(majors->gridModel(), 1), (QStringList{"기초", ""}));
    store::Workspace ws;
    store::Cursor& minors = ws.use(dir.path() / "project" / "apjt12.dbf");
    minors.goTop();
    EXPECT_EQ(minors.trimmed("process1"), "기초");  // the rename reached its minor step
  });
}

TEST(UnitPriceWindow, EnterThatEndsAnEditStoresTheEntryAndTheNextEnterPicksIt) {
  ProgramDir dir;
  ScriptedAnswers answers;
  firstStart(dir.path());
  inTemplates(dir.path(), [&](Program& p, TemplateWindow* w) {
    child<QPushButton>(w, "addType")->click();
    child<QPushButton>(w, "steps")->click();
    auto* steps = p.shell.windows().windowAs<StepsWindow>(core::window::otpe);
    ASSERT_NE(steps, nullptr);
    child<QPushButton>(steps, "resourceAdd")->click();
    child<QPushButton>(steps, "resourceLookup")->click();
    auto* lookup = p.shell.windows().windowAs<UnitPriceWindow>(core::window::otpu);
    ASSERT_NE(lookup, nullptr);
    child<QPushButton>(lookup, "add")->click();
    CursorGrid* grid = lookup->grid();
    focus(grid);
    grid->setCurrentIndex(grid->gridModel().index(grid->currentIndex().row(), 1));
    grid->edit(grid->currentIndex());
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    type(editor, QStringLiteral("모래"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->findChild<QLineEdit*>() == nullptr; }));
    EXPECT_TRUE(p.shell.windows().isOpen(core::window::otpu));
    EXPECT_EQ(lookup->lookup().entries().trimmed("item"), "모래");
    EXPECT_EQ(lookup->lookup().entries().trimmed("sort"), "utility");
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(column(steps->resourceGrid()->gridModel(), 0), QStringList{"모래"});
    QTRY_VERIFY(!p.shell.windows().isOpen(core::window::otpu));
  });
}

}  // namespace
}  // namespace zentavo::ui::testing
