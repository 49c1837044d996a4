// QEL's text import reader: the length of an escape in a value, by the
// character after its "~".
#include <gtest/gtest.h>

#include "programs/qel/WEJ.h"

namespace wej_test {

namespace {

// The characters that stand for one character after "~" are
// "=<>()%&!?$@_CSLPDGTMN": their escape takes two bytes; any other, three.
TEST(TextImportEscapes, BytesOfAnEscape) {
  const struct {
    int c;
    int bytes;
  } cases[] = {
      {'=', 2}, {'<', 2}, {'(', 2}, {'%', 2}, {'!', 2}, {'?', 2}, {'$', 2}, {'@', 2}, {'_', 2},
      {'C', 2}, {'S', 2}, {'L', 2}, {'P', 2}, {'D', 2}, {'G', 2}, {'T', 2}, {'M', 2}, {'N', 2},
      {'a', 3}, {'c', 3}, {'R', 3}, {'1', 3}, {' ', 3}, {'{', 3}, {0xA5, 3}, {0, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(WPRaq1(c.c), c.bytes) << c.c;
}

}  // namespace

}  // namespace wej_test
