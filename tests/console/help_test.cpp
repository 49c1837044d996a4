// The page index of the help files: which pages belong to a topic.
#include <gtest/gtest.h>

#include <cstring>

#include "console/DOS-EKR.h"
#include "console/HELP.h"
#include "storage/BAZAD.h"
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


// The element lists of the administrator's index pages, over a structure
// made by hand: fields 100 (a, b), 245 (a, b, c), 650 (x).  Without
// composite keys each subfield of the index, the first of a field after its
// field's name; built from subfields each field of the index and its
// subfields in key position order, "-" within a run of one group; a word
// past column 70 goes to the next row at column 8.
TEST(HelpAdministrator, ElementLists) {
  qeltest::SavedGlobals saved{OPIstr, OPInaz};
  struct El {
    const char* name;
    bool sub;
    int index, composite;
  } els[] = {{"100", false, 0, 0}, {"a", true, 1, 0},  {"b", true, 1, 0},  {"245", false, 2, 0},
             {"a", true, 1, 0},    {"b", true, 0, 18}, {"c", true, 0, 17}, {"650", false, 2, 0},
             {"x", true, 3, 33},   {"y", true, 0, 17}};
  const int n = sizeof els / sizeof els[0];
  OPIstr.count = OPInaz.count = n;
  for (int e = 0; e < n; ++e) {
    OPIstr.el[e] = {};
    OPIstr.el[e].flags = els[e].sub ? kElemSubfield : 0;
    OPIstr.el[e].index = static_cast<uint8_t>(els[e].index);
    OPIstr.el[e].composite = static_cast<uint8_t>(els[e].composite);
    OPInaz.el[e] = {};
    OPInaz.el[e].nameLen = static_cast<uint8_t>(std::strlen(els[e].name));
    std::memcpy(OPInaz.el[e].name, els[e].name, OPInaz.el[e].nameLen);
  }
  const struct {
    bool composite;
    int entry, col;
    const char* text;
    int extra;
  } cases[] = {
      {false, 1, 0, "100/a, b, 245/a", 0},
      {false, 3, 0, "650/x", 0},
      {false, 9, 0, "", 0},                // nothing feeds it
      {false, 1, 60, "100/a, b", 1},       // ", 245/a" passes column 70
      {true, 2, 0, "245/c-b, 650/y, x", 0},  // positions 1, 2 of group 1; then group 2
      {true, 3, 0, "", 0},                 // an index no field feeds
  };
  for (const auto& c : cases) {
    CLREKR();
    HLPflow f{0, c.col, true};
    const int extra = c.composite ? HLPadm6(c.entry, f) : HLPadm5(c.entry, f);
    EXPECT_EQ(extra, c.extra) << c.entry;
    EXPECT_EQ(f.extra, c.extra) << c.entry;
    std::string row0(reinterpret_cast<const char*>(ekranZ) + c.col, std::strlen(c.text));
    EXPECT_EQ(row0, c.text) << c.entry;
  }
}

}  // namespace

}  // namespace help_test
