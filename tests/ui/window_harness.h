// Opens any window of the system over a fixture workspace, without starting the
// whole program: a temporary program directory made by the real data set-up
// (made once per test run and copied for each harness), a session, the shared
// workspace, a main window and the window registry with the system's windows.
// A test then acts as the user does: types into boxes and grid cells found by
// their object names, presses buttons and keys, and answers message boxes by
// pressing their buttons (`answers`).
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/data/setup.h"
#include "store/cursor.h"
#include "ui/message_answers.h"
#include "ui/program_fixture.h"
#include "ui/shell/main_window.h"
#include "ui/shell/window_registry.h"
#include "ui/system_windows.h"
#include "ui/widgets/cursor_grid.h"

namespace zentavo::ui::testing {

// Types a text key by key into a widget; characters without a key of their own
// (Korean syllables, symbols) come as key events carrying their text, as an
// input method hands them over.
inline void typeKeys(QWidget* widget, const QString& text) {
  for (int i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (ch.unicode() < 0x80) {
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : widget, ch.toLatin1());
      continue;
    }
    QString one(ch);
    if (ch.isHighSurrogate() && i + 1 < text.size()) one += text[++i];
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget() ? QApplication::focusWidget() : widget,
                        Qt::Key_unknown, one, Qt::NoModifier);
  }
}

class WindowHarness {
 public:
  // `fill` puts the test's rows into the tables before any window opens.
  explicit WindowHarness(const std::function<void(store::Workspace&, const fs::path&)>& fill = {})
      : registry(session, workspace, main) {
    session.programDir = m_dir.path();
    session.cuser = "tester";
    if (fill) {
      store::Workspace ws;
      fill(ws, m_dir.path());
      ws.closeAll();
    }
    registerSystemWindows(registry);
    main.resize(1280, 900);
    main.show();
    QApplication::setActiveWindow(&main);
  }
  ~WindowHarness() {
    registry.closeAll();
    workspace.closeAll();
  }

  const fs::path& dir() const { return m_dir.path(); }

  // Opens (or brings forward) the window held under `name`.
  template <class W = WindowBase>
  W* open(const std::string& name, const std::string& mode = {}) {
    WindowBase* w = registry.show(name, mode);
    EXPECT_NE(w, nullptr) << name << " did not open";
    QApplication::processEvents();
    return qobject_cast<W*>(w);
  }

  // A control of the open windows by object name; the test fails without it.
  template <class T = QWidget>
  T* find(const QString& name) const {
    T* found = main.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << "no control named " << name.toStdString();
    return found;
  }

  // Gives a control the keyboard, as a click into it does.
  void focus(QWidget* control) {
    QApplication::setActiveWindow(control->window());
    control->setFocus(Qt::MouseFocusReason);
  }
  // Types into a box, key by key, replacing what it held.
  void type(const QString& box, const QString& text) {
    QWidget* w = find(box);
    if (!w) return;
    focus(w);
    if (auto* line = qobject_cast<QLineEdit*>(w)) line->selectAll();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) edit->selectAll();
    typeKeys(QApplication::focusWidget(), text);
  }
  // Puts a text into a line box at once, as a paste does.
  void paste(const QString& box, const QString& text) {
    auto* line = find<QLineEdit>(box);
    if (!line) return;
    focus(line);
    line->selectAll();
    line->insert(text);
  }
  // Presses a key in the control that has the focus.
  void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
  // Leaves the focused box for the next control, as Tab does.
  void leave() {
    key(Qt::Key_Tab);
    settle();
  }
  // Lets posted work run; after a message box the main window gets the
  // keyboard back, as the window manager gives it back.
  void settle() {
    QApplication::processEvents();
    if (!QApplication::activeWindow()) QApplication::setActiveWindow(&main);
    QApplication::processEvents();
  }
  void press(const QString& button) {
    auto* b = find<QPushButton>(button);
    if (!b) return;
    EXPECT_TRUE(b->isEnabled()) << button.toStdString() << " is disabled";
    QTest::mouseClick(b, Qt::LeftButton);
    settle();
  }
  // A control of one window by object name (windows may have controls of the
  // same name: the schedule window and a search both have "and").
  template <class T = QWidget>
  T* in(QWidget* window, const char* name) const {
    T* found = window->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << "no control named " << name;
    return found;
  }
  void pressIn(QWidget* window, const char* name) {
    auto* b = in<QPushButton>(window, name);
    if (!b) return;
    QTest::mouseClick(b, Qt::LeftButton);
    settle();
  }
  // Types into a line box of one window, key by key, replacing what it held.
  void typeIn(QWidget* window, const char* name, const QString& text) {
    auto* box = in<QLineEdit>(window, name);
    if (!box) return;
    focus(box);
    box->selectAll();
    typeKeys(box, text);
  }
  // Types a text into a grid cell and commits it with Enter.
  void typeInCell(const QString& grid, int row, int column, const QString& text) {
    auto* view = find<QAbstractItemView>(grid);
    if (!view) return;
    focus(view);
    view->setCurrentIndex(view->model()->index(row, column));
    QTest::keyClick(view, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      line->selectAll();
      typeKeys(line, text);
    }
    // The view commits the editor's text a moment after Enter.
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
  }

  MessageAnswers answers;
  core::Session session;
  store::Workspace workspace;
  MainWindow main;
  WindowRegistry registry;

 private:
  class NoProgress : public core::SetupProgress {
   public:
    void setBar(int) override {}
    void setText(const std::string&) override {}
    void setTitle(const std::string&) override {}
    void pause(int) override {}
  };

  // A program directory made by the set-up of a first start.
  static const fs::path& templateDir() {
    static ProgramDir dir;
    static bool made = [] {
      core::Session s;
      s.programDir = dir.path();
      s.cuser = "tester";
      store::Workspace ws;
      NoProgress progress;
      core::DataSetup setup(s, ws, 1, progress);
      setup.open();
      setup.initialise();
      setup.work();
      setup.close();
      ws.closeAll();
      fs::remove(s.runMarker());
      return true;
    }();
    (void)made;
    return dir.path();
  }

  class Copy {
   public:
    Copy() : m_path(m_tmp.path().toStdString()) {
      fs::copy(templateDir(), m_path, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    const fs::path& path() const { return m_path; }

   private:
    QTemporaryDir m_tmp;
    fs::path m_path;
  };
  Copy m_dir;
};

}  // namespace zentavo::ui::testing
