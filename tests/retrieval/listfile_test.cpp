// Document-number list files: the reading rule (any run of digits is a
// number, "/n" an occurrence number when asked for), loading a file into
// the document list and opening one for reading number by number.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "retrieval/WEWY1.h"
#include "storage/BLADY.h"
#include "support/headless.h"
#include "support/inproc.h"
#include "tests/support/fixture.h"

namespace listfile_test {

namespace {

const bool kHeadless = (qeltest::start_headless_console(100), true);

class ListFile : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)kHeadless;
    qelfix::buffers();
    DAJAREB(1, 1);
    LISPOL = 0;
    BLAtek[0] = 0;
  }
  void TearDown() override {
    if (FDlis >= 0) plat::close_settled(FDlis);
    FDlis = -1;
  }
  // Writes the file and names it for LISnrC.
  void file(const std::string& text) {
    std::ofstream("lista.zaz", std::ios::binary) << text;
    std::snprintf(ROBtmp, sizeof ROBtmp, "lista.zaz");
  }
  std::vector<int32_t> list() const { return std::vector<int32_t>(LISTA, LISTA + (LISPOL > 0 ? LISPOL : 0)); }
  qeltest::ScratchDir dir;
};

TEST_F(ListFile, ReadingRule) {
  using Read = std::vector<std::pair<int32_t, int>>;  // number, occurrence
  struct Case {
    std::string text;
    int occurrences;
    Read expected;
  } cases[] = {
      {"D:\\BAZY\\KAT??\r\n12, 34,\r\n5\r\n", 0, {{12, 0}, {34, 0}, {5, 0}}},  // the header yields nothing
      {"42", 0, {{42, 0}}},                                                    // no line end at the end
      {"123/4\n", 0, {{123, 0}, {4, 0}}},
      {"123/4\n9 /2", 1, {{123, 4}, {9, 0}, {2, 0}}},  // "/" only right after the number
      {"7/\n8", 1, {{7, 0}, {8, 0}}},
      {"1/2/3", 1, {{1, 2}, {3, 0}}},
      // A number no document can have is passed over, its occurrence
      // with it: never held at the top, never wrapped into a small one.
      {"99999999999", 0, {}},
      {"99999999999/3 8", 1, {{8, 0}}},
      {"2147418112 2147418113", 0, {{2147418112, 0}}},
      {"4294967301 6", 0, {{6, 0}}},  // 2^32 + 5: 5 in 32 bits
      {"7/99999999999", 1, {{7, 0}}},  // an occurrence past 32 bits gives 0
      {"", 0, {}},
      {"abc\r\n", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    file(c.text);
    ASSERT_EQ(LISnrC(2), 0);
    Read got;
    int32_t n = -1;
    NrWyst = 99;
    while (LISnrC1(&n, c.occurrences) == 0) got.emplace_back(n, NrWyst);
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(NrWyst, 0);
  }
}

TEST_F(ListFile, ReadAgainFromTheStart) {
  file("KAT\r\n5, 6\r\n");
  ASSERT_EQ(LISnrC(2), 0);
  int32_t n = 0;
  ASSERT_EQ(LISnrC1(&n, 0), 0);
  ASSERT_EQ(LISnrC1(&n, 0), 0);
  EXPECT_EQ(LISnrC1(&n, 0), -1);
  plat::lseek(FDlis, 0, SEEK_SET);
  ASSERT_EQ(LISnrC1(&n, 0), 0);
  EXPECT_EQ(n, 5);
}

TEST_F(ListFile, LoadIntoTheList) {
  LISTA[0] = 9;
  LISTA[1] = 5;
  LISPOL = 2;
  file("KAT\r\n5, 7, 5\r\n8");
  ASSERT_EQ(LISnrC(1), 0);  // added, each once
  EXPECT_EQ(list(), (std::vector<int32_t>{9, 5, 7, 8}));
  EXPECT_EQ(FDlis, -1);
  ASSERT_EQ(LISnrC(0), 0);  // the list emptied first
  EXPECT_EQ(list(), (std::vector<int32_t>{5, 7, 8}));
  EXPECT_EQ(qeltest::last_message(), 0);
}

TEST_F(ListFile, FullListStopsTheReading) {
  const int keep = LIPlis;
  LIPlis = 2;
  file("1 2 3 4");
  EXPECT_EQ(LISnrC(0), 0);
  LIPlis = keep;
  EXPECT_EQ(list(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(qeltest::last_message(), 575);
}

TEST_F(ListFile, MissingFile) {
  std::snprintf(ROBtmp, sizeof ROBtmp, "brak.zaz");
  EXPECT_EQ(LISnrC(2), -1);
  EXPECT_EQ(FDlis, -1);
  EXPECT_EQ(qeltest::last_message(), 350);
}

}  // namespace

}  // namespace listfile_test
