// The structure editor's console kit: the output area's scrolling, the
// fixed-width number writer, the answer readers and the set-number prompt.
#include <gtest/gtest.h>

#include <cstring>

#include "console/DOS-EKR.h"
#include "document/BUFOR.h"
#include "retfix.h"
#include "retrieval/NUXF.h"

namespace nuxkit_test {

namespace {

int cursorRow() {
  int pos = 0;
  DAJXY1(&pos);
  return pos / 100;
}

TEST(ConsoleKit, PrintNScrollsTheAreaAtRow19) {
  CLREKR();
  GOTOXY(18, 5);
  printw("osiemnasty");
  GOTOXY(17, 0);
  printw("siedemnasty");
  GOTOXY(18, 15);
  ASSERT_EQ(printN(3), 0);
  EXPECT_EQ(cursorRow(), 19);
  // Scrolled by two: row 17 moved to 15, row 18 to 16; the freed rows blank.
  EXPECT_EQ(rettest::screen(15), "siedemnasty");
  EXPECT_EQ(rettest::screen(16), "     osiemnasty");
  EXPECT_EQ(rettest::screen(18), "");
  EXPECT_EQ(rettest::screen(19), "");
  printN(-1);
  EXPECT_EQ(cursorRow(), 19);
}

TEST(ConsoleKit, FixedWidthNumbers) {
  struct Case {
    uint32_t n;
    int width;
    const char* digits;
  };
  const Case cases[] = {{123, 2, "23"}, {123, 5, "00123"}, {0, 3, "000"}, {4294967295u, 10, "4294967295"}};
  for (const Case& c : cases) {
    char b[16];
    std::memset(b, 'x', sizeof b);
    ltoa1(c.n, b, c.width);
    EXPECT_EQ(std::string(b, static_cast<size_t>(c.width)), c.digits);
    EXPECT_EQ(b[c.width], 'x');
  }
}

TEST(ConsoleKit, AnswerReadersIgnoreOtherKeys) {
  struct Case {
    const char* keys;
    int answer;
  };
  const Case cases[] = {{"x 7 t", 0}, {"n", 1}, {"\\ESC", 2}, {"\\HOMC", 3}, {"\\F4", 4}, {"\\STL", 5},
                        {"\\F5", 6}, {"\\STP", 7}, {"\\ENTE", 7}, {"q \\F0", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    rettest::keys(c.keys);
    EXPECT_EQ(NUXodp(), c.answer);
  }
  rettest::keys("q j");
  EXPECT_EQ(NUXodp1(), 'J');
}

TEST(ConsoleKit, SetNumbersOfSortKeySets) {
  std::memset(BUFOR, 0, 16 * 72);
  BUFOR[15 * 72 + 40] = 7;  // set 16 has a first element
  CLREKR();
  GOTOXY(0, 0);
  rettest::keys("16 \\ENTE");
  EXPECT_EQ(NUXzesXX(1), 15 * 72);
  rettest::keys("17 \\ENTE");
  EXPECT_EQ(NUXzesXX(1), -2);
  rettest::keys("3 \\ENTE");
  EXPECT_EQ(NUXzesXX(1), -2);
  rettest::keys("\\ENTE");
  EXPECT_EQ(NUXzesXX(1), -1);
}

}  // namespace

}  // namespace nuxkit_test
