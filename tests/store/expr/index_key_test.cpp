/*
 * Checks the byte strings that values turn into as index keys. Their purpose is that plain
 * unsigned byte comparison puts keys in the order of the values, so the tests fix exact layouts in
 * hex and then compare neighbours. keyBytes is checked last, as it picks the layout by the kind of
 * value and fits text to the key width.
 */
#include "store/expr/index_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "store/codepage.h"

namespace zentavo::store {
namespace {

std::string hex(std::string_view s) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  // c is unsigned so that bytes from 80 up give an index of 8 to 15; a signed char could shift to
  // a negative one.
  for (unsigned char c : s) out += d[c >> 4], out += d[c & 15];
  return out;
}

TEST(IndexKey, NumberKeysHaveTheSortableLayout) {
  EXPECT_EQ(hex(numberKey(1.0)), "BFF0000000000000");  // 3FF0... with the top bit flipped
  EXPECT_EQ(hex(numberKey(0.0)), "8000000000000000");
  // Negative zero has to share the key of zero. Inverting its bits like those of other negative
  // numbers would give 7FFFFFFFFFFFFFFF, and two equal values would then have different keys.
  EXPECT_EQ(hex(numberKey(-0.0)), "8000000000000000");
  EXPECT_EQ(hex(numberKey(-1.0)), "400FFFFFFFFFFFFF");  // BFF0... inverted
  EXPECT_EQ(hex(numberKey(2.5)), "C004000000000000");
}

TEST(IndexKey, ByteOrderOfNumberKeysIsNumericOrder) {
  std::vector<double> values = {-std::numeric_limits<double>::infinity(), -1e300, -123456.789, -2.5, -1, -0.5, -1e-300,
                                0, 1e-300, 0.5, 1, 2.5, 99.99, 100, 123456.789, 1e300,
                                std::numeric_limits<double>::infinity()};
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> wide(-1e6, 1e6);
  // Rounding to two decimals gives values like amounts of money and allows duplicates, which must
  // produce equal keys.
  for (int i = 0; i < 500; ++i) values.push_back(std::round(wide(rng) * 100) / 100);
  std::sort(values.begin(), values.end());
  // Comparing neighbours is enough, since the order carries over from pair to pair.
  for (std::size_t i = 1; i < values.size(); ++i) {
    std::string a = numberKey(values[i - 1]), b = numberKey(values[i]);
    if (values[i - 1] == values[i]) EXPECT_EQ(a, b);
    else EXPECT_LT(a, b) << values[i - 1] << " vs " << values[i];  // std::string compares as unsigned bytes
  }
  for (double v : values) EXPECT_EQ(numberFromKey(numberKey(v)), v);
}

TEST(IndexKey, IntegerKeysAreOffsetBigEndian) {
  EXPECT_EQ(hex(integerKey(-1)), "7FFFFFFF");
  EXPECT_EQ(hex(integerKey(0)), "80000000");
  EXPECT_EQ(hex(integerKey(1)), "80000001");
  EXPECT_EQ(hex(integerKey(std::numeric_limits<std::int32_t>::min())), "00000000");
  EXPECT_EQ(hex(integerKey(std::numeric_limits<std::int32_t>::max())), "FFFFFFFF");
  EXPECT_LT(integerKey(-300), integerKey(-2));
  // Needs the high byte first: 800000FF sorts before 80000100, whereas low byte first would
  // compare FF with 00 and reverse them.
  EXPECT_LT(integerKey(255), integerKey(256));
}

TEST(IndexKey, KeysOfEachKind) {
  const Codec& cp = Codec::cp949();
  EXPECT_EQ(keyBytes(Value::text("ab"), 5, &cp), "ab   ");
  EXPECT_EQ(keyBytes(Value::text("abcdef"), 3, &cp), "abc");
  // A cut in the middle of 한 (C7 D1) ends before it and keeps the width with a blank.
  EXPECT_EQ(keyBytes(Value::text("a\xC7\xD1"), 2, &cp), "a ");
  // Without a codec the cut is made by bytes alone, so half of the character stays in the key.
  EXPECT_EQ(keyBytes(Value::text("a\xC7\xD1"), 2), "a\xC7");
  EXPECT_EQ(keyBytes(Value::number(1), 8), numberKey(1));
  // A date is keyed by its day number in the layout used for numbers.
  EXPECT_EQ(keyBytes(Value::date(2451545), 8), numberKey(2451545));
  EXPECT_LT(keyBytes(Value::emptyDate(), 8), keyBytes(Value::date(1721426), 8));  // empty before 0001.01.01
  EXPECT_EQ(keyBytes(Value::logical(true), 1), "T");
  // F comes before T in byte order, so false sorts before true.
  EXPECT_EQ(keyBytes(Value::logical(false), 1), "F");
  // A Value without content fills the whole width with zero bytes, which puts it ahead of
  // blank-padded text.
  EXPECT_EQ(keyBytes(Value(), 6), std::string(6, '\0'));
}

}  // namespace
}  // namespace zentavo::store
