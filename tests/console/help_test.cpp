// The page index of the help files: which pages belong to a topic.
#include <gtest/gtest.h>

#include <cstring>

#include "console/DOS-EKR.h"
#include "console/HELP.h"
#include "support/globals.h"

namespace help_test {

namespace {

TEST(HelpIndexTopic, PageKeyBeginsWithTheTopic) {
  qeltest::SavedGlobals saved{HELP.count, HELP.page[0], HELP.page[1], HELP.page[2]};
  const char* keys[] = {"qel0", "otw1", "QEL2"};
  HELP.count = 3;
  for (int i = 0; i < 3; ++i) std::memcpy(HELP.page[i].key, keys[i], 4);
  const struct {
    const char* topic;
    int page;
    int result;
  } cases[] = {
      {"qel", 0, 0},   {"qel", 1, -1},  // the three characters of the topic
      {"otw", 1, 0},   {"otx", 1, -1},
      {"qel", 2, -1},                   // compared as they are: no case folding
      {"qel1", 0, 0},                   // a start page digit after the topic is not compared
      {"qel", 3, -1},  {"qel", -1, -1},  // past the index
  };
  for (const auto& c : cases) EXPECT_EQ(HLPszu1(c.topic, c.page), c.result) << c.topic << " " << c.page;
}

// The bell mark of the help bar: character 15 while the bell sounds, a
// blank while it is off; the rest of the row untouched.
TEST(HelpBar, BellMark) {
  qeltest::SavedGlobals saved{dzwon};
  const struct {
    int off;
    unsigned char mark;
  } cases[] = {{0, 15}, {1, ' '}, {0, 15}};
  for (const auto& c : cases) {
    CLREKR();
    EKRpri1(2465, "xxxxx");
    dzwon = c.off;
    EXPECT_EQ(HLPdzw(), 0);
    EXPECT_EQ(ekranZ[24 * 80 + 66], c.mark) << c.off;
    EXPECT_EQ(ekranS[24 * 80 + 66], EnoriZ) << c.off;
    EXPECT_EQ(ekranZ[24 * 80 + 65], 'x') << c.off;
    EXPECT_EQ(ekranZ[24 * 80 + 67], 'x') << c.off;
  }
}

}  // namespace

}  // namespace help_test
