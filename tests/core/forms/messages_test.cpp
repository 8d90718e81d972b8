#include "core/forms/messages.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zentavo::core::message {
namespace {

constexpr Pattern kTwo = "(%1) 에서 %2줄";
constexpr Pattern kRepeated = "%1/%1";

TEST(MessageFill, PutsThePartsInTheirPlaces) {
  EXPECT_EQ(fill(kTwo, {"자원", "3"}), "(자원) 에서 3줄");
  EXPECT_EQ(fill(kRepeated, {"가"}), "가/가");
  EXPECT_EQ(fill(common::kDeleteItemQuestion, {""}), "() 항목을 삭제할까요?");
}

// A part holding what looks like a place stays as typed: it is not filled again.
TEST(MessageFill, PartsArePlainText) {
  EXPECT_EQ(fill(kTwo, {"%2", "%1"}), "(%2) 에서 %1줄");
  EXPECT_EQ(fill(kTwo, {"100%", "%%9"}), "(100%) 에서 %%9줄");
}

TEST(MessageFill, RefusesPartsThatDoNotMatchThePlaces) {
  EXPECT_THROW(fill(kTwo, {"하나"}), std::logic_error);
  EXPECT_THROW(fill(kTwo, {"하나", "둘", "셋"}), std::logic_error);
}

}  // namespace
}  // namespace zentavo::core::message
