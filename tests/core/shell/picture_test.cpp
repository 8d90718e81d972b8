// Number pictures of the windows: digit positions, separators, "@Z", rounding,
// signs and values too wide for the picture.
#include "core/shell/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "store/error.h"

namespace zentavo::core {
namespace {

// Checks that a number and a picture string give text of a fixed width, that a picture splits into
// a blank-zero flag and a mask, and that shown text can be read back as a number. A table of cases
// drives one parameterized check through formatPicture, while the plain tests call parsePicture
// and pictureValue directly. The last test chains both directions, so a change in how separators,
// signs or padding are written has to be matched where they are read.
struct PictureCase {
  double value;
  const char* picture;
  const char* shown;
};

// The case as the test log names it.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.value << " through " << c.picture; }

class PictureFormat : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureFormat, ShowsTheValueThroughThePicture) {
  const PictureCase& c = GetParam();
  EXPECT_EQ(formatPicture(c.value, c.picture), c.shown) << c.value << " through \"" << c.picture << "\"";
}

// The width comes from the mask alone: 1234.5 through the 13 characters of "9,999,999.999" needs
// nine for "1,234.500", so four blanks lead. 2.675 has to be rounded from its decimal form,
// because the nearest double lies just below it and would give 2.67. 9999999.9995 fits only before
// rounding; rounded up it needs an eighth integer digit and becomes asterisks.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureFormat,
    ::testing::Values(
        PictureCase{1234567.891, "9,999,999.999", "1,234,567.891"},
        PictureCase{1234.5, "9,999,999.999", "    1,234.500"},
        PictureCase{1000, "9,999", "1,000"},
        PictureCase{100, "9,999", "  100"},
        PictureCase{999999999999, "999,999,999,999", "999,999,999,999"},
        PictureCase{12345, "999,999,999,999.99", "         12,345.00"},
        // Zero: the units digit shows, unless "@Z" blanks the whole width.
        PictureCase{0, "9,999,999.999", "        0.000"},
        PictureCase{0, "@Z 9,999,999.999", "             "},
        PictureCase{0.0004, "@Z 9,999,999.999", "             "},
        PictureCase{-0.0004, "@Z 9,999,999.99", "            "},
        PictureCase{0.0005, "@Z 9,999,999.999", "        0.001"},
        PictureCase{0.5, "9,999.99", "    0.50"},
        PictureCase{0.5, ".99", ".50"},
        // Rounding half away from zero, as written in decimal.
        PictureCase{2.675, "9.99", "2.68"},
        PictureCase{-2.5, "999", " -3"},
        PictureCase{1234.5, "9,999,999", "    1,235"},
        // Signs take the first free position, a separator's included.
        PictureCase{-1234.5, "9,999,999.99", "   -1,234.50"},
        PictureCase{-123, "9,999", " -123"},
        PictureCase{-1, "@Z 9,999", "   -1"},
        PictureCase{-0.5, "9.99", "-.50"},
        // Too wide: asterisks over the picture's width.
        PictureCase{-1234, "9,999", "*****"},
        PictureCase{12345678, "9,999,999", "*********"},
        PictureCase{9999999.9995, "9,999,999.999", "*************"},
        PictureCase{-10, "9.99", "****"},
        PictureCase{std::numeric_limits<double>::quiet_NaN(), "@Z 999.9", "*****"},
        PictureCase{std::numeric_limits<double>::infinity(), "999", "***"}));

// The width of 14 counts the mask without the "@Z " in front of it: eleven digits, two commas and
// the point.
TEST(Picture, ParsesFunctionAndMask) {
  Picture p = parsePicture("@Z 999,999,999.99");
  EXPECT_TRUE(p.blankZero);
  EXPECT_EQ(p.mask, "999,999,999.99");
  EXPECT_EQ(p.decimals, 2);
  EXPECT_EQ(p.width(), 14);
  EXPECT_FALSE(parsePicture("9,999").blankZero);
  EXPECT_EQ(parsePicture("9,999").decimals, 0);
}

// The first three have no mask; the others have an unknown function, a foreign character, a second
// point, a comma after the point and a currency sign.
TEST(Picture, RefusesWhatItCannotShow) {
  for (const char* bad : {"", "@Z", "@Z ", "@Q 999", "9X9", "9.9.9", "99.9,9", "$999"})
    EXPECT_THROW(parsePicture(bad), store::Error) << '"' << bad << '"';
}

// Blank text reads as 0, but a stray letter rejects the whole text instead of yielding the digits
// before it. The round trip is exact because the values have at most three decimals, as many as
// the picture shows.
TEST(Picture, ValueOfShownText) {
  EXPECT_EQ(pictureValue("    1,234.500"), 1234.5);
  EXPECT_EQ(pictureValue(" -1,234"), -1234);
  EXPECT_EQ(pictureValue("       "), 0);
  EXPECT_EQ(pictureValue("1,2a4"), std::nullopt);
  for (double v : {0.0, 1.5, -987654.321, 1234567.891})
    EXPECT_EQ(pictureValue(formatPicture(v, "9,999,999.999")), v);
}

}  // namespace
}  // namespace zentavo::core
