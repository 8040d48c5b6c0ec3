/*
 * Checks the Variant value type and the decimal text routines. An empty Variant acts as 0 and as
 * empty text, while text held in a Variant throws VortexError when used as a number. FormatDecimal
 * writes a double in plain digits with no exponent, using the fewest digits that ParseDecimal
 * reads back to the same value. ParseDecimal accepts only a whole decimal number, and
 * LeadingNumber reads as far as a number goes and gives 0 when there is none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/decimal.h"
#include "core/variant.h"

namespace vortex {
namespace {

TEST(VariantTest, EmptyActsAsZeroAndEmptyText) {
  Variant empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.Number(), 0.0);
  EXPECT_EQ(empty.Text(), "");
}

TEST(VariantTest, TextInArithmeticIsTheSystemsOwnFailure) {
  EXPECT_THROW(Variant("fast").Number(), VortexError);
  EXPECT_THROW(Variant("6").Number(), VortexError);  // quoted digits stay text
  EXPECT_EQ(Variant("fast").Text(), "fast");
}

TEST(VariantTest, NumbersFormatInTheirShortestDecimalForm) {
  const struct {
    double number;
    const char* text;
  } cases[] = {{6, "6"}, {1000, "1000"}, {1.24, "1.24"}, {1.6, "1.6"}, {2.5, "2.5"},
               {0.5, "0.5"}, {-3, "-3"}, {-0.0, "0"}, {1e20, "100000000000000000000"},
               {1e-7, "0.0000001"}, {-2.5e-7, "-0.00000025"}, {123456.789, "123456.789"},
               {1e15, "1000000000000000"}, {0.1, "0.1"}};
  for (const auto& c : cases) EXPECT_EQ(Variant(c.number).Text(), c.text) << c.number;
}

TEST(DecimalTest, NumbersWriteInPlainDecimalAndReadBackExactly) {
  const double cases[] = {std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::lowest(),
                          std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::denorm_min(),
                          1.0 / 3,
                          2.0 / 3 * 1e22,
                          9007199254740993.0,
                          1e308,
                          -1e-300,
                          1.24,
                          6};
  for (double number : cases) {
    const std::string text = FormatDecimal(number);
    // Only sign, point and digits may appear, even at the limits of double.
    EXPECT_EQ(text.find_first_not_of("-.0123456789"), std::string::npos) << text;
    EXPECT_EQ(ParseDecimal(text), number) << text;
  }
  // The largest double has 309 integer digits.
  EXPECT_EQ(FormatDecimal(std::numeric_limits<double>::max()).size(), 309u);
  // The smallest subnormal needs a single significant digit, 5, in the 324th decimal place.
  EXPECT_EQ(FormatDecimal(std::numeric_limits<double>::denorm_min()), "0." + std::string(323, '0') + "5");
}

// Fewest digits, and of those the nearest: 2^-1017 lies on a power of two, where the
// nearest 16 digits fall just outside the narrower half below it while 16 digits above
// read back, so a writer that only tries rounding at rising precision needs 17.
TEST(DecimalTest, NumbersWriteInTheFewestDigitsThatReadBack) {
  const struct {
    double number;
    std::string text;
  } cases[] = {{1.0 / 3, "0.3333333333333333"},
               {2.0 / 3, "0.6666666666666666"},
               {9007199254740993.0, "9007199254740992"},
               {-1e21, "-1000000000000000000000"},
               {std::ldexp(1.0, -1017), "0." + std::string(306, '0') + "7120236347223045"},
               {std::ldexp(1.0, -1007), "0." + std::string(303, '0') + "7291122019556398"}};
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDecimal(c.number), c.text) << c.text;
    EXPECT_EQ(ParseDecimal(c.text), c.number) << c.text;
  }
}

TEST(DecimalTest, WholeTextMustBeOneDecimalNumber) {
  EXPECT_EQ(ParseDecimal("1.24"), 1.24);
  EXPECT_EQ(ParseDecimal(".5"), 0.5);
  EXPECT_EQ(ParseDecimal("-3"), -3.0);
  EXPECT_EQ(ParseDecimal("2.5e1"), 25.0);
  // Trailing space, hex, inf, nan and thousands commas are all refused: any character left over
  // fails the parse.
  for (const char* text : {"", "-", ".", "1.2.3", "0x10", "inf", "nan", "6 ", "3x", "1,000"})
    EXPECT_FALSE(ParseDecimal(text).has_value()) << text;
}

TEST(DecimalTest, LeadingNumberReadsAsFarAsTheNumberGoes) {
  // Leading whitespace is skipped and a plus sign is accepted. An unfinished exponent stops before
  // the e, and a space after the sign gives 0. An overflowing value gives the largest double, not
  // infinity.
  const struct {
    const char* text;
    double value;
  } cases[] = {{"6", 6},      {"  \t\n2.5", 2.5}, {"3x", 3},     {"-3", -3},
               {"0.5", 0.5},  {"", 0},            {"abc", 0},    {"1e2", 100},
               {"1e", 1},     {"+7", 7},          {"1.5.2", 1.5}, {"- 4", 0},
               {"1e999", std::numeric_limits<double>::max()}};
  for (const auto& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace vortex
