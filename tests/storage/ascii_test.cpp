// Upper-casing of ASCII letters: a-z alone change; the Polish letters of
// both code pages, other bytes and key codes stay as they are.

#include "storage/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace ascii_test {

namespace {

TEST(AsciiUpper, OnlyTheLettersAToZChange) {
  const struct {
    int in, out;
  } cases[] = {
      {'a', 'A'}, {'m', 'M'}, {'z', 'Z'},          // the whole range, ends included
      {'A', 'A'}, {'Z', 'Z'}, {'0', '0'}, {' ', ' '},
      {'`', '`'}, {'{', '{'},                      // the neighbours of a and z
      {'@', '@'}, {'[', '['},                      // and of A and Z
      {0, 0},     {10, 10},   {127, 127},
      {0x86, 0x86}, {0x92, 0x92}, {0xA7, 0xA7},   // ą ł ż in Mazovia
      {0xA5, 0xA5}, {0x88, 0x88}, {0xBE, 0xBE},   // ą ł ż in IBM Latin 2
      {0xE1, 0xE1}, {0xFF, 0xFF},                 // a-z + 128 is no letter
      {-59, -59},   {-66, -66},   {-113, -113},   // key codes of F1, F8, Alt+F10
      {'a' + 256, 'a' + 256},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(asciiUpper(c.in), c.out) << c.in;
    if (c.in >= 0 && c.in <= 255) {
      // The same byte as a char (signed above 127) and inside a text.
      const char ch = static_cast<char>(c.in);
      EXPECT_EQ(asciiUpper(ch), static_cast<char>(c.out)) << c.in;
      EXPECT_EQ(asciiUpper(std::string(1, ch) + "x"), std::string(1, static_cast<char>(c.out)) + "X") << c.in;
    }
  }
  EXPECT_EQ(asciiUpper(std::string("d:\\dane\\kat.baz")), "D:\\DANE\\KAT.BAZ");
  EXPECT_EQ(asciiUpper(std::string()), "");
}

}  // namespace

}  // namespace ascii_test
