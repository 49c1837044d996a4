// The structure editor's console kit: the output area's scrolling, the
// fixed-width number writer, the answer readers and the set-number prompt.
#include <gtest/gtest.h>

#include <cstring>

#include "console/DOS-EKR.h"
#include "console/MENU.h"
#include "document/BUFOR.h"
#include "retfix.h"
#include "retrieval/IND.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/NAZWY.h"
#include "support/globals.h"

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

// Stepping through the structure of the big database (fields 0, 3, 6, 9,
// 12, 14, 16, each followed by its subfields; 18 elements): at either end
// the bell and the answer the step gives there.
TEST(ConsoleKit, StructureSteps) {
  rettest::big();
  ASSERT_EQ(OPIstr.count, 18);
  using rettest::A100;
  using rettest::A245;
  using rettest::A900;
  using rettest::B245;
  using rettest::D100;
  using rettest::F100;
  using rettest::F245;
  using rettest::F300;
  using rettest::F900;
  struct Case {
    int (*step)(int);
    const char* name;
    int n, result;
  } cases[] = {
      {MODpopP, "MODpopP", F100, 0},  // at the start: the bell and 0
      {MODpopP, "MODpopP", A100, F100},
      {MODpopP, "MODpopP", F245, F100},  // past the subfields of 100
      {MODpopP, "MODpopP", B245, F245},
      {MODpopP, "MODpopP", A900, F900},
      {MODnasP, "MODnasP", F100, F245},
      {MODnasP, "MODnasP", D100, F245},
      {MODnasP, "MODnasP", F300, F900},
      {MODnasP, "MODnasP", F900, F900},  // at the end: the bell and n
      {MODnasP, "MODnasP", A900, A900},
      {MODpopQ, "MODpopQ", D100, A100},
      {MODpopQ, "MODpopQ", A100, A100},  // before it a field: the bell and n
      {MODpopQ, "MODpopQ", A245, A245},
      {MODpopQ, "MODpopQ", F100, F100},
      {MODnasQ, "MODnasQ", F100, A100},
      {MODnasQ, "MODnasQ", D100, F245},  // the next element, field or not
      {MODnasQ, "MODnasQ", A900, A900},  // the last element: the bell and n
  };
  for (const Case& c : cases) EXPECT_EQ(c.step(c.n), c.result) << c.name << "(" << c.n << ")";
}

// NUXescq: a name typed on row 24 among the subfields that follow an
// element, agreeing over the shorter of the two lengths, case-free.
TEST(ConsoleKit, SubfieldByTypedName) {
  rettest::big();
  struct Case {
    const char* keys;
    int current, result;
  } cases[] = {
      {"d \\ENTE", rettest::F100, rettest::D100},
      {"D \\ENTE", rettest::F100, rettest::D100},
      {"a \\ENTE", rettest::F100, rettest::A100},
      {"\\ENTE", rettest::F245, rettest::A245},  // nothing typed agrees with the first
      {"b \\ENTE", rettest::A245, rettest::B245},  // from a subfield: those after it
      {"a \\ENTE", rettest::A245, -1},
      {"y \\ENTE", rettest::F245, -1},           // a subfield of another field
      {"x \\ESC \\COF y \\ENTE", rettest::F650, rettest::Y650},  // Esc takes no place
      {"b \\ENTE", rettest::A900, -1},           // no subfield follows
  };
  for (const Case& c : cases) {
    rettest::keys(c.keys);
    EXPECT_EQ(NUXescq(c.current), c.result) << c.keys << " from " << c.current;
  }
}

// KLUdajI, the structure editor's console kit's name of the index
// browser's fetch (KLUdaj): one entry from the index at the current position of the
// index list into IND0, with a positioned-search mode letter.
TEST(ConsoleKit, IndexEntryOfTheCurrentIndex) {
  qeltest::SavedGlobals saved{nrind, IND0, CZYss2};
  const std::vector<int32_t> n = rettest::fresh(
      "kludaj", std::string(rettest::kStructure) + "doc\n100 $a B\ndoc\n100 $a A\ndoc\n100 $a C\n");
  ASSERT_EQ(n.size(), 3u);
  CZYss2 = 0;
  nrind = rettest::AU;
  std::memset(IND0.key, 0, sizeof IND0.key);
  IND0.reference = 0;
  struct Case {
    char mode;
    int result;
    int32_t reference;  // IND0's after the fetch
    uint8_t first;      // the first key byte: A 2, B 4, C 6
  } cases[] = {
      {'A', 0, n[1], 2}, {'N', 0, n[0], 4}, {'N', 0, n[2], 6},
      {'N', -1, n[2], 6},  // past the last entry: IND0 kept
      {'P', 0, n[0], 4},   {'Z', 0, n[2], 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KLUdajI(c.mode), c.result) << c.mode;
    EXPECT_EQ(IND0.reference, c.reference) << c.mode;
    EXPECT_EQ(IND0.key[0], c.first) << c.mode;
  }
  // An index without keys.
  nrind = rettest::SY;
  std::memset(IND0.key, 0, sizeof IND0.key);
  IND0.reference = 0;
  EXPECT_EQ(KLUdajI('A'), -1);
  rettest::closeAll();
}

// NUXotw2: slot 0 opened with the description writable, from the paths of
// the name buffer; with read set the description is read; a database that
// is not there: -1, the slot closed.
TEST(ConsoleKit, DescriptionOpenedForWriting) {
  rettest::fresh("otwzap", std::string(rettest::kStructure) + "doc\n100 $a B\n");
  rettest::closeAll();
  auto names = [](const char* name) {
    char* nb = reinterpret_cast<char*>(BUFOR);
    std::memset(nb, 0, 300);
    std::snprintf(nb, 100, "%s", name);
    return USTnazB(0);
  };
  ASSERT_GE(names("otwzap"), 0);
  OPIstr.count = 0;
  EXPECT_EQ(NUXotw2(1), 0);
  EXPECT_EQ(OPIstr.count, 18);
  EXPECT_NE(id[0][2], 0);  // the description file
  ZAMbaz(0);
  ASSERT_GE(names("otwzap"), 0);
  OPIstr.count = 0;
  EXPECT_EQ(NUXotw2(0), 0);  // opened, nothing read
  EXPECT_EQ(OPIstr.count, 0);
  ZAMbaz(0);
  ASSERT_GE(names("brakbazy"), 0);
  EXPECT_EQ(NUXotw2(1), -1);
  EXPECT_EQ(id[0][2], 0);
}

}  // namespace

}  // namespace nuxkit_test
