#include "ui/shell/accessible_events.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace zentavo::ui {
namespace {

// What reached the bus: the event and the widget's object name.
struct Sent {
  QAccessible::Event type;
  QString name;
  bool operator==(const Sent&) const = default;
};

void PrintTo(const Sent& s, std::ostream* os) { *os << std::hex << s.type << " " << s.name.toStdString(); }

// A window with a group of a label and an edit, shown offscreen. Events are fed
// as Qt gives them to the handler (children before their parent when a tree
// shows or hides), and what goes on is recorded.
class AccessibleEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    window->setObjectName("window");
    auto* layout = new QVBoxLayout(window.get());
    group = new QGroupBox("group");
    group->setObjectName("group");
    auto* inner = new QVBoxLayout(group);
    label = new QLabel("label");
    label->setObjectName("label");
    edit = new QLineEdit;
    edit->setObjectName("edit");
    inner->addWidget(label);
    inner->addWidget(edit);
    layout->addWidget(group);
    AccessibleEvents::setSink([this](QAccessibleEvent* e) { sent.push_back({e->type(), e->object()->objectName()}); });
  }
  void TearDown() override { AccessibleEvents::setSink({}); }

  void feed(QWidget* w, QAccessible::Event type) {
    QAccessibleEvent e(w, type);
    AccessibleEvents::receive(&e);
  }
  // The show (or hide) of a tree as Qt reports it: the children first.
  void feedTree(QWidget* root, QAccessible::Event type) {
    for (QWidget* w : root->findChildren<QWidget*>()) feed(w, type);
    feed(root, type);
  }
  void settle() { QCoreApplication::processEvents(); }
  void feedDisabled(QWidget* w) {
    QAccessible::State changed;
    changed.disabled = true;
    QAccessibleStateChangeEvent e(w, changed);
    AccessibleEvents::receive(&e);
  }

  std::unique_ptr<QWidget> window;
  QGroupBox* group = nullptr;
  QLabel* label = nullptr;
  QLineEdit* edit = nullptr;
  std::vector<Sent> sent;
};

TEST_F(AccessibleEventsTest, ATreeShownOrHiddenIsToldOnceForItsTop) {
  window->show();
  feedTree(window.get(), QAccessible::ObjectShow);
  EXPECT_TRUE(sent.empty()) << "held until the loop turns";
  settle();
  EXPECT_EQ(sent, (std::vector<Sent>{{QAccessible::ObjectShow, "window"}}));

  // A panel hidden and shown inside a showing window is told as itself.
  sent.clear();
  group->hide();
  feedTree(group, QAccessible::ObjectHide);
  settle();
  group->show();
  feedTree(group, QAccessible::ObjectShow);
  settle();
  EXPECT_EQ(sent, (std::vector<Sent>{{QAccessible::ObjectHide, "group"}, {QAccessible::ObjectShow, "group"}}));

  // Hidden and shown again before anyone heard: nothing changed.
  sent.clear();
  group->hide();
  feedTree(group, QAccessible::ObjectHide);
  group->show();
  feedTree(group, QAccessible::ObjectShow);
  settle();
  EXPECT_TRUE(sent.empty());
}

TEST_F(AccessibleEventsTest, HeldChangesGoOutBeforeTheNextEventInOrder) {
  window->show();
  feedTree(window.get(), QAccessible::ObjectShow);
  feed(edit, QAccessible::Focus);
  EXPECT_EQ(sent, (std::vector<Sent>{{QAccessible::ObjectShow, "window"}, {QAccessible::Focus, "edit"}}));
  settle();
  EXPECT_EQ(sent.size(), 2u) << "nothing sent twice";
}

TEST_F(AccessibleEventsTest, WidgetsNotShowingSendNoTextAndTheirNamesWhenTheyShowAgain) {
  // Built, never shown: text, caret and name changes are not told at all.
  feed(edit, QAccessible::TextInserted);
  feed(edit, QAccessible::TextCaretMoved);
  feed(label, QAccessible::NameChanged);
  feedDisabled(edit);
  window->show();
  feedTree(window.get(), QAccessible::ObjectShow);
  settle();
  EXPECT_EQ(sent, (std::vector<Sent>{{QAccessible::ObjectShow, "window"}}));

  // Showing: told as they come.
  sent.clear();
  feed(label, QAccessible::NameChanged);
  feed(edit, QAccessible::TextCaretMoved);
  EXPECT_EQ(sent, (std::vector<Sent>{{QAccessible::NameChanged, "label"}, {QAccessible::TextCaretMoved, "edit"}}));

  // Renamed or disabled while hidden after showing: the reader may hold the
  // old name and states, so it hears of the change once the widget shows again.
  sent.clear();
  group->hide();
  feedTree(group, QAccessible::ObjectHide);
  settle();
  feed(label, QAccessible::NameChanged);
  feed(label, QAccessible::NameChanged);
  feed(edit, QAccessible::TextRemoved);
  feedDisabled(edit);
  EXPECT_EQ(sent, (std::vector<Sent>{{QAccessible::ObjectHide, "group"}}));
  group->show();
  feedTree(group, QAccessible::ObjectShow);
  settle();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0], (Sent{QAccessible::ObjectHide, "group"}));
  EXPECT_EQ(sent[1], (Sent{QAccessible::ObjectShow, "group"}));
  std::vector<Sent> after(sent.begin() + 2, sent.end());
  std::sort(after.begin(), after.end(), [](const Sent& a, const Sent& b) { return a.type < b.type; });
  EXPECT_EQ(after, (std::vector<Sent>{{QAccessible::StateChanged, "edit"}, {QAccessible::NameChanged, "label"}}));
}

TEST_F(AccessibleEventsTest, AWidgetGoneBeforeTheLoopTurnsIsNotTold) {
  window->show();
  feedTree(window.get(), QAccessible::ObjectShow);
  window.reset();
  settle();
  EXPECT_TRUE(sent.empty());
}

}  // namespace
}  // namespace zentavo::ui
