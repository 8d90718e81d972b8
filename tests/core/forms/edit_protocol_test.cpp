// The cell protocol: typed flag, the snapshot taken at got-focus, handling on lost focus.
#include "core/forms/edit_protocol.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace zentavo::core {
namespace {

// A cell over one value of a row, recording each handling with its old value.
struct Fixture {
  EditProtocol protocol;
  std::string row = "old";
  std::vector<std::pair<std::string, std::string>> handled;  // (old, new)

  Fixture() {
    protocol.addCell("name", {[this]() -> EditProtocol::Handling {
                                return [this, old = row] { handled.emplace_back(old, row); };
                              },
                              [this] { handled.emplace_back("(none)", row); }});
  }
};

TEST(EditProtocol, HandlingRunsOnlyAfterTypingWithTheValuesOfGotFocus) {
  Fixture f;
  f.protocol.gotFocus("name");
  f.row = "new";
  EXPECT_FALSE(f.protocol.lostFocus("name"));  // changed without typing: nothing runs
  EXPECT_TRUE(f.handled.empty());

  f.protocol.gotFocus("name");
  f.row = "newer";
  f.protocol.markTyped();
  EXPECT_EQ(f.protocol.flag(), EditProtocol::kTyped);
  EXPECT_TRUE(f.protocol.lostFocus("name"));
  EXPECT_EQ(f.protocol.flag(), 0);
  ASSERT_EQ(f.handled.size(), 1u);
  EXPECT_EQ(f.handled[0], (std::pair<std::string, std::string>{"new", "newer"}));

  // A second focus loss without typing runs nothing.
  EXPECT_FALSE(f.protocol.lostFocus("name"));
  EXPECT_EQ(f.handled.size(), 1u);
}

TEST(EditProtocol, AnotherWindowDrivesTheCellWithoutTheFocus) {
  Fixture f;
  // Flag first, then got-focus: got-focus leaves the flag alone.
  f.protocol.markTyped();
  f.protocol.gotFocus("name");
  f.row = "picked";
  EXPECT_TRUE(f.protocol.lostFocus("name"));
  ASSERT_EQ(f.handled.size(), 1u);
  EXPECT_EQ(f.handled[0].first, "old");
}

TEST(EditProtocol, FlagIsClearedBeforeTheHandlingSoItCannotRunTwice) {
  EditProtocol p;
  int runs = 0;
  p.addCell("qty", {nullptr, [&] {
                      ++runs;
                      EXPECT_EQ(p.flag(), 0);
                      // A question box inside the handling takes the focus away again.
                      p.lostFocus("qty");
                      throw std::runtime_error("handling failed");
                    }});
  p.markTyped();
  EXPECT_THROW(p.lostFocus("qty"), std::runtime_error);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(p.flag(), 0);
}

TEST(EditProtocol, CellThatNeverGotTheFocusRunsTheUnboundHandling) {
  Fixture f;
  f.protocol.markTyped();
  EXPECT_TRUE(f.protocol.lostFocus("name"));
  ASSERT_EQ(f.handled.size(), 1u);
  EXPECT_EQ(f.handled[0].first, "(none)");
  // A cell added again forgets what the one before it took.
  f.protocol.gotFocus("name");
  f.protocol.addCell("name", {[] { return EditProtocol::Handling{}; }, [&f] { f.handled.emplace_back("again", ""); }});
  f.protocol.markTyped();
  f.protocol.lostFocus("name");
  EXPECT_EQ(f.handled.back().first, "again");
  // An unknown cell still takes the flag back.
  f.protocol.markTyped();
  EXPECT_TRUE(f.protocol.lostFocus("nothing"));
  EXPECT_EQ(f.protocol.flag(), 0);
}

// A number remembered at got-focus reaches the handling as the same double,
// not a text read back.
TEST(EditProtocol, SnapshotKeepsItsType) {
  struct Before {
    int recno;
    double quantity;
  };
  EditProtocol p;
  double quantity = 0.1 + 0.2;
  std::optional<Before> seen;
  p.addCell("qty", {[&]() -> EditProtocol::Handling {
                      return [&seen, before = Before{7, quantity}] { seen = before; };
                    },
                    {}});
  p.gotFocus("qty");
  quantity = 5;
  p.markTyped();
  p.lostFocus("qty");
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->recno, 7);
  EXPECT_EQ(seen->quantity, 0.1 + 0.2);
}

}  // namespace
}  // namespace zentavo::core
