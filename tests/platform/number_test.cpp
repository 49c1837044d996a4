// The one reader of a number of an outside input: a run of digits read
// whole, refused past its bound at any length (never wrapped, never cut to
// the bound); a field that is a number alone, its sign read only where the
// range has negative values.
#include "platform/number.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace number_test {

namespace {

TEST(NumberDigits, TakenUpToItsBoundRefusedPastIt) {
  const struct {
    const char* text;
    int64_t max;
    int result;
    int64_t value;
    size_t used;
  } cases[] = {
      {"", 100, plat::kNumberNone, 0, 0},
      {"abc", 100, plat::kNumberNone, 0, 0},
      {"-5", 100, plat::kNumberNone, 0, 0},
      {"0", 100, plat::kNumberRead, 0, 1},
      {"7#x", 100, plat::kNumberRead, 7, 1},
      {"100", 100, plat::kNumberRead, 100, 3},
      {"101", 100, plat::kNumberRefused, 0, 3},
      {"9", 5, plat::kNumberRefused, 0, 1},
      {"5", 5, plat::kNumberRead, 5, 1},
      {"000000000000000000000042", 100, plat::kNumberRead, 42, 24},
      {"2147483647", INT32_MAX, plat::kNumberRead, INT32_MAX, 10},
      {"2147483648", INT32_MAX, plat::kNumberRefused, 0, 10},
      {"4294967301", INT32_MAX, plat::kNumberRefused, 0, 10},  // 2^32 + 5: 5 in 32 bits
      {"4294967336", INT32_MAX, plat::kNumberRefused, 0, 10},  // 2^32 + 40: 40 in 32 bits
      {"4294967336", 999, plat::kNumberRefused, 0, 10},
      {"4294967296", INT64_MAX, plat::kNumberRead, 4294967296LL, 10},  // past 32 bits where the field holds it
      {"99999999999", INT32_MAX, plat::kNumberRefused, 0, 11},
      {"9999999999999999999999999999999999999999", INT32_MAX, plat::kNumberRefused, 0, 40},
      {"9223372036854775807", INT64_MAX, plat::kNumberRead, INT64_MAX, 19},
      {"9223372036854775808", INT64_MAX, plat::kNumberRefused, 0, 19},
      {"18446744073709551621", INT64_MAX, plat::kNumberRefused, 0, 20},  // 2^64 + 5
      {"3 4", 3, plat::kNumberRead, 3, 1},
      {"0", 0, plat::kNumberRead, 0, 1},
      {"1", 0, plat::kNumberRefused, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " max " + std::to_string(c.max));
    int64_t v = -7;
    size_t used = 99;
    EXPECT_EQ(plat::number_digits(c.text, c.max, &v, &used), c.result);
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(used, c.used);
    // The 32-bit reader and the one of a stream read alike.
    if (c.max <= INT32_MAX) {
      int32_t v32 = -7;
      EXPECT_EQ(plat::number_digits(c.text, static_cast<int32_t>(c.max), &v32), c.result);
      EXPECT_EQ(v32, c.value);
    }
    plat::DigitRun run(c.max);
    for (size_t i = 0; c.text[i] >= '0' && c.text[i] <= '9'; ++i) run.add(c.text[i]);
    int64_t streamed = -7;
    EXPECT_EQ(run.result(&streamed), c.result);
    EXPECT_EQ(streamed, c.value);
    EXPECT_EQ(run.digits(), c.used);
  }
}

// A number typed a digit at a time (a list position): one more digit
// behind the number before it, taken while the result is at most the
// bound (the list's size), refused past it however large the number
// before it was, never wrapped.
TEST(NumberDigits, OneTypedDigitBehindANumber) {
  const struct {
    int64_t value;
    char digit;
    int64_t max;
    int result;
    int64_t got;
  } cases[] = {
      {0, '7', 9, plat::kNumberRead, 7},
      {1, '2', 12, plat::kNumberRead, 12},
      {1, '3', 12, plat::kNumberRefused, 0},
      {2, '0', 12, plat::kNumberRefused, 0},
      {0, '0', 0, plat::kNumberRead, 0},
      {0, '1', 0, plat::kNumberRefused, 0},
      {5, 'x', 100, plat::kNumberNone, 0},
      {5, '/', 100, plat::kNumberNone, 0},
      {214748364, '7', INT32_MAX, plat::kNumberRead, INT32_MAX},
      {214748364, '8', INT32_MAX, plat::kNumberRefused, 0},
      {INT32_MAX, '9', INT32_MAX, plat::kNumberRefused, 0},
      {922337203685477580LL, '7', INT64_MAX, plat::kNumberRead, INT64_MAX},
      {922337203685477580LL, '8', INT64_MAX, plat::kNumberRefused, 0},
      {INT64_MAX, '9', INT64_MAX, plat::kNumberRefused, 0},
      {-1, '1', 100, plat::kNumberRefused, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " then " + c.digit + " max " + std::to_string(c.max));
    int64_t got = -7;
    EXPECT_EQ(plat::number_then_digit(c.value, c.digit, c.max, &got), c.result);
    EXPECT_EQ(got, c.got);
  }
}

// Another base by the same rule: the base's digits only, refused past the
// bound at any length, never wrapped; no prefix and no sign.
TEST(NumberDigits, InAnotherBaseByTheSameRule) {
  const struct {
    const char* text;
    int base;
    int64_t max;
    int result;
    int64_t value;
    size_t used;
  } cases[] = {
      {"777", 8, 0xFFFF, plat::kNumberRead, 511, 3},
      {"178", 8, 0xFFFF, plat::kNumberRead, 15, 2},  // 8 is no octal digit
      {"177777", 8, 0xFFFF, plat::kNumberRead, 0xFFFF, 6},
      {"200000", 8, 0xFFFF, plat::kNumberRefused, 0, 6},
      {"40000000001", 8, INT32_MAX, plat::kNumberRefused, 0, 11},  // 2^32 + 1: 1 in 32 bits
      {"9", 8, 100, plat::kNumberNone, 0, 0},
      {"ff", 16, 255, plat::kNumberRead, 255, 2},
      {"FF", 16, 255, plat::kNumberRead, 255, 2},
      {"e0g", 16, 255, plat::kNumberRead, 0xE0, 2},
      {"100", 16, 255, plat::kNumberRefused, 0, 3},
      {"10000000041", 16, 255, plat::kNumberRefused, 0, 11},  // 2^40 + 0x41
      {"0x41", 16, 255, plat::kNumberRead, 0, 1},              // the prefix is not read
      {"-1", 16, 255, plat::kNumberNone, 0, 0},
      {"7fffffffffffffff", 16, INT64_MAX, plat::kNumberRead, INT64_MAX, 16},
      {"8000000000000000", 16, INT64_MAX, plat::kNumberRefused, 0, 16},
      {"1011", 2, 11, plat::kNumberRead, 11, 4},
      {"1100", 2, 11, plat::kNumberRefused, 0, 4},
      {"42", 10, 100, plat::kNumberRead, 42, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " base " + std::to_string(c.base) + " max " + std::to_string(c.max));
    int64_t v = -7;
    size_t used = 99;
    EXPECT_EQ(plat::number_digits_in(c.text, c.base, c.max, &v, &used), c.result);
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(used, c.used);
    plat::DigitRun run(c.max, c.base);
    for (size_t i = 0; plat::digit_value(c.text[i], c.base) >= 0; ++i) run.add(c.text[i]);
    int64_t streamed = -7;
    EXPECT_EQ(run.result(&streamed), c.result);
    EXPECT_EQ(streamed, c.value);
  }
}

TEST(NumberField, ARangeASignWhereItMayStandBlanksAround) {
  const struct {
    const char* text;
    int64_t low, high;
    int result;
    int64_t value;
  } cases[] = {
      // The ends of the range, one past them.
      {"1", 1, 2147483647, plat::kNumberRead, 1},
      {"0", 1, 2147483647, plat::kNumberRefused, 0},
      {"2147483647", 1, 2147483647, plat::kNumberRead, 2147483647},
      {"2147483648", 1, 2147483647, plat::kNumberRefused, 0},
      // 10 and 20 digits.
      {"9999999999", 0, 2147483647, plat::kNumberRefused, 0},
      // Past 32 bits, signed and unsigned: never their low bits.
      {"4294967336", -999, 999, plat::kNumberRefused, 0},
      {"-4294967336", -999, 999, plat::kNumberRefused, 0},
      {"4294967295", INT32_MIN, INT32_MAX, plat::kNumberRefused, 0},
      {"999", -999, 999, plat::kNumberRead, 999},
      {"-999", -999, 999, plat::kNumberRead, -999},
      {"1000", -999, 999, plat::kNumberRefused, 0},
      {"99999999999999999999", 0, INT64_MAX, plat::kNumberRefused, 0},
      {"00000000000000000012", 0, 100, plat::kNumberRead, 12},
      // A sign: '-' only where the range has negative values, '+' nowhere.
      {"-1", 0, 100, plat::kNumberRefused, 0},
      {"-0", 0, 100, plat::kNumberRefused, 0},
      {"-2147483649", 0, 2147483647, plat::kNumberRefused, 0},
      {"-2147483649", INT32_MIN, INT32_MAX, plat::kNumberRefused, 0},
      {"-2147483648", INT32_MIN, INT32_MAX, plat::kNumberRead, INT32_MIN},
      {"-5", -10, 10, plat::kNumberRead, -5},
      {"-11", -10, 10, plat::kNumberRefused, 0},
      {"+5", -10, 10, plat::kNumberRefused, 0},
      {"- 5", -10, 10, plat::kNumberRefused, 0},
      {"--5", -10, 10, plat::kNumberRefused, 0},
      {"-", -10, 10, plat::kNumberRefused, 0},
      // Blanks around, none inside; a field of blanks is none.
      {"  42  ", 0, 100, plat::kNumberRead, 42},
      {"4 2", 0, 100, plat::kNumberRefused, 0},
      {"", 0, 100, plat::kNumberNone, 0},
      {"   ", 0, 100, plat::kNumberNone, 0},
      {"42x", 0, 100, plat::kNumberRefused, 0},
      {"x42", 0, 100, plat::kNumberRefused, 0},
      {"\t42", 0, 100, plat::kNumberRefused, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" " + std::to_string(c.low) + ".." + std::to_string(c.high));
    int64_t v = -7;
    EXPECT_EQ(plat::number_field(c.text, c.low, c.high, &v), c.result);
    EXPECT_EQ(v, c.value);
    if (c.low >= INT32_MIN && c.high <= INT32_MAX) {
      int32_t v32 = -7;
      EXPECT_EQ(plat::number_field(c.text, static_cast<int32_t>(c.low), static_cast<int32_t>(c.high), &v32), c.result);
      EXPECT_EQ(v32, c.value);
    }
  }
}

}  // namespace

}  // namespace number_test
