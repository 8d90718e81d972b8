// The cell protocol: typed flag, remembered values, handling on lost focus.
#include "core/forms/edit_protocol.h"

#include <gtest/gtest.h>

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
    protocol.addCell("name", {[this] { return RememberedValues{{"name", row}}; },
                              [this](const RememberedValues& r) { handled.emplace_back(r.at("name"), row); }});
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

  // A snapshot given by the caller takes the place of the cell's own.
  f.protocol.gotFocus("name", {{"name", "given"}});
  f.protocol.setFlag(3);
  f.protocol.lostFocus("name");
  EXPECT_EQ(f.handled.back().first, "given");
}

TEST(EditProtocol, FlagIsClearedBeforeTheHandlingSoItCannotRunTwice) {
  EditProtocol p;
  int runs = 0;
  p.addCell("qty", {nullptr, [&](const RememberedValues&) {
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

TEST(EditProtocol, CellThatNeverGotTheFocusRunsWithNothingRemembered) {
  EditProtocol p;
  std::size_t seen = 99;
  p.addCell("a", {[] { return RememberedValues{{"x", "1"}}; }, [&](const RememberedValues& r) { seen = r.size(); }});
  p.markTyped();
  EXPECT_TRUE(p.lostFocus("a"));
  EXPECT_EQ(seen, 0u);
  // An unknown cell still takes the flag back.
  p.markTyped();
  EXPECT_TRUE(p.lostFocus("nothing"));
  EXPECT_EQ(p.flag(), 0);
}

}  // namespace
}  // namespace zentavo::core
