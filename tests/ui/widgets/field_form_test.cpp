// Bound boxes of every kind in a small window over the year diary: a date box
// takes only real days, a check box and an option group are written as soon
// as the user changes them, a box over no row cannot be typed in, and showing
// the row again leaves a box whose text has not changed as the user left it.
#include "ui/widgets/field_form.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>
#include <QVBoxLayout>

#include "core/schema/schema.h"
#include "store/workspace.h"
#include "ui/widgets/date_box.h"
#include "ui/widgets/option_group.h"
#include "ui/window_harness.h"

namespace zentavo::ui::testing {
namespace {

// One row of `mdiary` in boxes: its day, its done mark and its repetition.
class DiaryRowWindow : public WindowBase {
 public:
  explicit DiaryRowWindow(const WindowContext& context) : WindowBase(context, WindowDef{"ofrm", "row", ""}) {}
  FieldForm* form = nullptr;

 protected:
  bool opening() override {
    store::Cursor& c = workspace().use(core::schemaTable("mdiary").path(session().programDir), "mdiary");
    c.appendBlank([](store::DbfTable& t, store::Record& r) { t.setText(r, t.requireField("ymd"), "2026.02.27"); });
    form = new FieldForm(*this);
    auto* layout = new QVBoxLayout(this);
    auto* day = new DateBox(this);
    auto* done = new QCheckBox(this);
    auto* repeat = new OptionGroup({QStringLiteral("수시"), QStringLiteral("매년"), QStringLiteral("매월")});
    auto* note = new QPlainTextEdit(this);
    for (QWidget* w : {static_cast<QWidget*>(note), static_cast<QWidget*>(day), static_cast<QWidget*>(done),
                       static_cast<QWidget*>(repeat)})
      layout->addWidget(w);
    form->bind(note, "mdiary", "item", QStringLiteral("내용"));
    form->bind(day, "mdiary", "ymd", QStringLiteral("날짜"), {.date = true});
    form->bind(done, "mdiary", "check", QStringLiteral("완료"));
    form->bind(repeat, "mdiary", "id2", QStringLiteral("반복"));
    form->show("mdiary", c.recno());
    return true;
  }
};

class RowForm : public WindowHarness {
 public:
  RowForm() {
    registry.registerFactory(
        "ofrm", [](const WindowContext& c, const std::string&) { return std::make_unique<DiaryRowWindow>(c); });
    window = static_cast<DiaryRowWindow*>(open("ofrm"));
  }
  store::Cursor& row() { return workspace.cursor("mdiary"); }
  DiaryRowWindow* window = nullptr;
};

TEST(FieldForm, ADateBoxTakesOnlyRealDays) {
  RowForm f;
  f.type(QStringLiteral("ymd"), QStringLiteral("20260230"));  // typed full: moves on, and is refused
  f.settle();
  EXPECT_EQ(f.row().text("ymd"), "2026.02.27");
  ASSERT_EQ(f.answers.seen.size(), 1u);
  EXPECT_TRUE(f.answers.seen[0].text.startsWith(QStringLiteral("'날짜'에는 있는 날짜")))
      << f.answers.seen[0].text.toStdString();
  EXPECT_EQ(f.find<DateBox>(QStringLiteral("ymd"))->date(), QStringLiteral("2026.02.30"));
  f.type(QStringLiteral("ymd"), QStringLiteral("20260228"));
  f.settle();
  EXPECT_EQ(f.row().text("ymd"), "2026.02.28");
}

TEST(FieldForm, ChecksAndOptionsAreWrittenWhenChanged) {
  RowForm f;
  f.find<QCheckBox>(QStringLiteral("check"))->click();
  EXPECT_EQ(f.row().number("check"), 1);
  f.find<OptionGroup>(QStringLiteral("id2"))->button(3)->click();
  EXPECT_EQ(f.row().trimmed("id2"), "3");
  // Without a row the boxes show nothing and cannot be changed.
  f.window->form->show("mdiary", 0);
  EXPECT_FALSE(f.find<QCheckBox>(QStringLiteral("check"))->isEnabled());
  EXPECT_TRUE(f.find<DateBox>(QStringLiteral("ymd"))->isReadOnly());
  EXPECT_TRUE(f.answers.seen.empty());
}

TEST(FieldForm, TabLeavesAMemoBoxWithoutTypingATab) {
  RowForm f;
  auto* note = f.find<QPlainTextEdit>(QStringLiteral("item"));
  note->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return note->hasFocus(); }, 2000));
  QTest::keyClicks(note, QStringLiteral("ab"));
  QTest::keyClick(note, Qt::Key_Tab);
  f.settle();
  EXPECT_FALSE(note->hasFocus());
  EXPECT_EQ(note->toPlainText(), QStringLiteral("ab"));
  EXPECT_EQ(f.row().trimmed("item"), "ab");  // left, so written
}

TEST(FieldForm, ShowingTheRowAgainLeavesAnUnchangedBoxAsItWas) {
  RowForm f;
  auto* note = f.find<QPlainTextEdit>(QStringLiteral("item"));
  f.row().setText("item", "가나 다라");
  f.window->form->show("mdiary", f.row().recno());
  ASSERT_EQ(note->toPlainText(), QStringLiteral("가나 다라"));
  QTextCursor place = note->textCursor();
  place.setPosition(3);
  note->setTextCursor(place);
  note->document()->setModified(true);

  // The same text: the place in it stays (setting it anew put the cursor first).
  f.window->form->show("mdiary", f.row().recno());
  EXPECT_EQ(note->textCursor().position(), 3);
  EXPECT_TRUE(note->document()->isModified());

  // Another text is shown as ever.
  f.row().setText("item", "마바");
  f.window->form->show("mdiary", f.row().recno());
  EXPECT_EQ(note->toPlainText(), QStringLiteral("마바"));
  EXPECT_EQ(note->textCursor().position(), 0);
}

}  // namespace
}  // namespace zentavo::ui::testing
