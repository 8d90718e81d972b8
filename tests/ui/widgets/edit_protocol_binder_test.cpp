// The cell protocol bound to real controls: focus in remembers, typing sets the
// flag, focus out runs the handling; changes by the program run nothing.
#include "ui/widgets/edit_protocol_binder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <stdexcept>

#include "widget_focus.h"

namespace zentavo::ui {
namespace {

using testing::FocusWindow;
using testing::focus;

// Each control is a cell over its own text; a handling records (cell, old, new).
struct Cells {
  core::EditProtocol protocol;
  // Grows by one entry each time a handling runs, in order, so the size shows whether one ran at
  // all or ran twice.
  std::vector<std::tuple<std::string, std::string, std::string>> runs;

  // The protocol gets a callable that reads the text and keeps it as `old` inside the handling it
  // returns. The handling reads the text again when it runs, so each record pairs the text at the
  // first call with the text at the second. The lambdas hold `this` and the control's pointer, so
  // the Cells object must not move, and the controls must live, while the protocol may still call
  // them.
  void add(const std::string& name, std::function<QString()> current) {
    protocol.addCell(name, {[this, name, current]() -> core::EditProtocol::Handling {
                              return [this, name, current, old = current().toStdString()] {
                                runs.emplace_back(name, old, current().toStdString());
                              };
                            },
                            {}});
  }
};

TEST(EditProtocolBinder, TypingAndLeavingRunsTheHandlingWithTheOldValue) {
  FocusWindow win;
  auto* line = win.add(new QLineEdit(QStringLiteral("김철수")));
  auto* memo = win.add(new QPlainTextEdit(QStringLiteral("memo")));
  auto* combo = win.add(new QComboBox);
  combo->addItems({QStringLiteral("맑음"), QStringLiteral("흐림")});
  combo->setEditable(true);
  auto* spin = win.add(new QSpinBox);
  auto* other = win.add(new QLineEdit);
  Cells cells;
  cells.add("name", [line] { return line->text(); });
  cells.add("memo", [memo] { return memo->toPlainText(); });
  cells.add("weath", [combo] { return combo->currentText(); });
  cells.add("rain", [spin] { return spin->text(); });
  EditProtocolBinder binder(cells.protocol);
  binder.bind(line, "name");
  binder.bind(memo, "memo");
  binder.bind(combo, "weath");
  binder.bind(spin, "rain");
  ASSERT_TRUE(win.show());

  using Run = std::tuple<std::string, std::string, std::string>;
  focus(line);
  EXPECT_EQ(binder.focusedCell(), "name");
  QTest::keyClick(line, Qt::Key_End);
  testing::type(line, QStringLiteral("x"));
  EXPECT_EQ(cells.protocol.flag(), 3);
  focus(memo);
  ASSERT_EQ(cells.runs.size(), 1u);
  EXPECT_EQ(cells.runs[0], (Run{"name", "김철수", "김철수x"}));
  EXPECT_EQ(cells.protocol.flag(), 0);

  memo->moveCursor(QTextCursor::End);
  testing::type(memo, QStringLiteral("!"));
  focus(combo);
  ASSERT_EQ(cells.runs.size(), 2u);
  EXPECT_EQ(cells.runs[1], (Run{"memo", "memo", "memo!"}));

  QTest::keyClick(combo, Qt::Key_Down);  // picks the next item
  focus(spin);
  ASSERT_EQ(cells.runs.size(), 3u);
  EXPECT_EQ(cells.runs[2], (Run{"weath", "맑음", "흐림"}));

  QTest::keyClick(spin, Qt::Key_Up);
  focus(other);
  ASSERT_EQ(cells.runs.size(), 4u);
  EXPECT_EQ(cells.runs[3], (Run{"rain", "0", "1"}));
  // `other` was never bound, so with the focus there no cell is current.
  EXPECT_EQ(binder.focusedCell(), "");
}

TEST(EditProtocolBinder, ProgramChangesAndVisitsWithoutTypingRunNothing) {
  FocusWindow win;
  auto* line = win.add(new QLineEdit);
  auto* memo = win.add(new QPlainTextEdit);
  auto* other = win.add(new QLineEdit);
  Cells cells;
  cells.add("name", [line] { return line->text(); });
  cells.add("memo", [memo] { return memo->toPlainText(); });
  EditProtocolBinder binder(cells.protocol);
  binder.bind(line, "name");
  binder.bind(memo, "memo");
  ASSERT_TRUE(win.show());

  // QLineEdit emits textChanged for setText too, but textEdited only for edits by the user. Taking
  // the first for typing would set the flag here, and leaving the box would then run the handling.
  line->setText(QStringLiteral("set by the program"));
  memo->setPlainText(QStringLiteral("also"));
  focus(line);
  focus(memo);
  focus(other);
  EXPECT_TRUE(cells.runs.empty());
  EXPECT_EQ(cells.protocol.flag(), 0);
}

TEST(EditProtocolBinder, AComboListPopupIsNotLeavingTheBox) {
  FocusWindow win;
  auto* combo = win.add(new QComboBox);
  combo->addItems({QStringLiteral("동"), QStringLiteral("서"), QStringLiteral("남")});
  auto* other = win.add(new QLineEdit);
  Cells cells;
  cells.add("wind1", [combo] { return combo->currentText(); });
  EditProtocolBinder binder(cells.protocol);
  binder.bind(combo, "wind1");
  ASSERT_TRUE(win.show());

  focus(combo);
  combo->showPopup();
  // Delivers the focus events the popup causes, so the checks below see their effect.
  QApplication::processEvents();
  EXPECT_TRUE(cells.runs.empty());
  EXPECT_EQ(binder.focusedCell(), "wind1");
  combo->hidePopup();
  QApplication::processEvents();
  // setCurrentIndex does not emit activated, so by itself it would pass for a change by the
  // program. It comes first so that currentText is already 남 when the signal arrives.
  combo->setCurrentIndex(2);
  emit combo->activated(2);  // what a pick in the list does
  focus(other);
  ASSERT_EQ(cells.runs.size(), 1u);
  // The first item, current since addItems, is still the old value: opening the list did not start
  // the cell anew.
  EXPECT_EQ(std::get<1>(cells.runs[0]), "동");
  EXPECT_EQ(std::get<2>(cells.runs[0]), "남");
}

TEST(EditProtocolBinder, AFailingHandlingIsReportedNotThrownIntoQt) {
  FocusWindow win;
  auto* line = win.add(new QLineEdit);
  auto* other = win.add(new QLineEdit);
  core::EditProtocol protocol;
  // Nothing is remembered for this cell; its one callable throws. Qt does not support exceptions
  // leaving an event handler, so the binder has to catch it and pass on the cell's name and the
  // what() text.
  protocol.addCell("qty", {nullptr, [] { throw std::runtime_error("table in use"); }});
  EditProtocolBinder binder(protocol);
  binder.bind(line, "qty");
  QSignalSpy failed(&binder, &EditProtocolBinder::handlingFailed);
  ASSERT_TRUE(win.show());
  focus(line);
  testing::type(line, QStringLiteral("5"));
  focus(other);
  ASSERT_EQ(failed.size(), 1);
  EXPECT_EQ(failed[0][0].toString(), QStringLiteral("qty"));
  EXPECT_EQ(failed[0][1].toString(), QStringLiteral("table in use"));
  // A failed handling clears the flag as well, so the cell does not stay marked as edited.
  EXPECT_EQ(protocol.flag(), 0);
}

}  // namespace
}  // namespace zentavo::ui
