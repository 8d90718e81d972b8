// A document over a model: every view hears each operation's changes once,
// an operation run inside another is told with the outer one, and a failed
// operation tells nothing and leaves the next one told as usual.
#include "core/forms/model_document.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace zentavo::core {
namespace {

enum class Kind { A, B, C };
using Set = Changes<Kind>;

struct Counter {
  explicit Counter(int start) : value(start) {}
  int value;
};

using CounterDocument = ModelDocument<Counter, Kind>;

TEST(ModelDocument, EveryViewHearsEachOperationOnceAndNestedOperationsAreToldWithTheOuter) {
  CounterDocument doc(5);
  EXPECT_EQ(doc.model().value, 5);
  std::vector<Set> first, second;
  auto a = doc.subscribe([&](Set s) { first.push_back(s); });
  auto b = doc.subscribe([&](Set s) { second.push_back(s); });

  EXPECT_EQ(doc.perform([&] { ++doc.model().value; return Set{Kind::A}; }), Set{Kind::A});
  // The inner operation's changes come with the outer one's, in one telling.
  doc.perform([&] {
    doc.perform([] { return Set{Kind::B}; });
    return Set{Kind::C};
  });
  // Nothing changed: nothing told.
  doc.perform([] { return Set{}; });
  const std::vector<Set> expected = {Set{Kind::A}, Set{Kind::B, Kind::C}};
  EXPECT_EQ(first, expected);
  EXPECT_EQ(second, expected);
  EXPECT_EQ(doc.model().value, 6);

  b.end();
  doc.notify(Kind::A);
  EXPECT_EQ(first.size(), 3u);
  EXPECT_EQ(second.size(), 2u);
}

TEST(ModelDocument, AFailedOperationTellsNothingAndTheNextIsToldAsUsual) {
  CounterDocument doc(0);
  std::vector<Set> heard;
  auto view = doc.subscribe([&](Set s) { heard.push_back(s); });
  EXPECT_THROW(doc.perform([&]() -> Set {
                 doc.perform([] { return Set{Kind::B}; });
                 throw std::runtime_error("no");
               }),
               std::runtime_error);
  EXPECT_TRUE(heard.empty());
  doc.perform([] { return Set{Kind::A}; });
  // The failed operation's inner changes are not told with the next one.
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], Set{Kind::A});
}

}  // namespace
}  // namespace zentavo::core
