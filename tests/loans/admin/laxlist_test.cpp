// LAX's marked list read from a file: every run of digits is a number (a
// run past the largest document number passed over), any other byte
// separates, each number is kept once in the order first read,
// and a full list keeps its first 16000.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "loans/admin/LAX.h"

namespace laxlist_test {

namespace {

// The list read from a file holding text: LIS2c's result.
int load(const std::string& text) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/laxlistXXXXXX";
  std::vector<char> name(path.begin(), path.end());
  name.push_back(0);
  const int fd = mkstemp(name.data());
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  lseek(fd, 0, SEEK_SET);
  const int r = lax::LIS2c(fd);
  close(fd);
  unlink(name.data());
  return r;
}

std::vector<int32_t> list() { return std::vector<int32_t>(lax::LISTA, lax::LISTA + lax::LISPOL); }

TEST(LaxList, NumbersAreRunsOfDigitsKeptOnceInOrder) {
  struct Case {
    const char* text;
    std::vector<int32_t> want;
  };
  const Case cases[] = {
      // A document-number list file: the digits of its first line are '?'.
      {"baza??\r\n12, 7 12 33", {12, 7, 33}},
      {"", {}},
      {"abc;-+", {}},
      // A number at the very end of the file, without a separator.
      {"5\n6\n5\n6\n7", {5, 6, 7}},
      // Digits glued to letters still make numbers.
      {"nr12x13", {12, 13}},
      // A run past the largest document number is no document's: passed
      // over, never wrapped nor held at the top; the largest is kept.
      {"99999999999 4", {4}},
      {"2147418113 2147418112", {2147418112}},
      {"4294967301 5", {5}},  // 2^32 + 5: 5 in 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    lax::LISPOL = 5;  // a previous list is replaced
    lax::LIPlis = lax::kLIPlis;
    EXPECT_EQ(load(c.text), 0);
    EXPECT_EQ(list(), c.want);
  }
}

TEST(LaxList, FullListKeepsTheFirstNumbers) {
  lax::LIPlis = lax::kLIPlis;
  std::string text;
  for (int i = 1; i <= 16002; ++i) text += std::to_string(i) + (i % 2 ? " 1 " : "\n");
  EXPECT_EQ(load(text), 1);
  ASSERT_EQ(lax::LISPOL, 16000);
  EXPECT_EQ(lax::LISTA[0], 1);
  EXPECT_EQ(lax::LISTA[15999], 16000);
  // As many distinct numbers as the list holds: full, but nothing lost.
  text.clear();
  for (int i = 1; i <= 16000; ++i) text += std::to_string(i) + " 3 ";
  EXPECT_EQ(load(text), 0);
  EXPECT_EQ(lax::LISPOL, 16000);
}

}  // namespace

}  // namespace laxlist_test
