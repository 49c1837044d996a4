// FEQ in process: the steps of the marker operations on one value or one
// field occurrence (appending, marking an identifier and its extra
// subfield, removal, the condition) and the write of a changed document.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "programs/maint/feq/FEQ.h"
#include "storage/BLADY.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "support/fixture.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace feq_markers_test {

namespace {

void marker(const char* m) { std::memcpy(Rzna, m, 4); }

TEST(FeqMarkers, IdentifierValue) {
  qeltest::SavedGlobals saved{Rzna};
  struct Case {
    const char* marker;
    std::string value;
    int result;
    std::string after, present;
  };
  const Case cases[] = {
      {" ++", "A-101", 1, "A-101 ++", ""},
      {" ++", "A-101 ++", 0, "A-101 ++", ""},
      {" ??", "A-101 +-", -1, "A-101 +-", "+-"},
      {" +!", "A-101 ?!", -1, "A-101 ?!", "?!"},
      // Fewer than three characters never carry a marker.
      {" ++", "+-", 1, "+- ++", ""},
      {" ++", "", 1, " ++", ""},
      // A blank and two characters outside the alphabet are no marker.
      {" --", "A-1 ab", 1, "A-1 ab --", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value + c.marker);
    marker(c.marker);
    std::string t = c.value, present;
    EXPECT_EQ(DOPzna(t, present), c.result);
    EXPECT_EQ(t, c.after);
    EXPECT_EQ(present, c.present);
  }
  marker(" -!");
  std::string t = "x";
  WPIzna(t);
  EXPECT_EQ(t, "x -!");
}

TEST(FeqMarkers, ExtraSubfieldOfTheOccurrence) {
  qeltest::SavedGlobals saved{Rzna, OPIstr};
  // Elements: 0 field, 1 identifier, 2 shelf mark, 3 another field.
  OPIstr.count = 4;
  for (int e = 0; e < 4; ++e) OPIstr.el[e] = StructureElement{};
  OPIstr.el[1].flags = OPIstr.el[2].flags = kElemSubfield;
  marker(" ++");
  struct Case {
    const char* what;
    std::vector<DocEntry> doc;
    size_t i;
    int extra;
    bool result;
    std::string texts;
  };
  const Case cases[] = {
      {"the first of the element in the occurrence", {{0, ""}, {1, "A"}, {2, "P1"}, {2, "P2"}}, 1, 2, true,
       "|A|P1 ++|P2"},
      {"none set", {{0, ""}, {1, "A"}, {2, "P1"}}, 1, -1, false, "|A|P1"},
      {"a marker there already is not doubled", {{0, ""}, {1, "A"}, {2, "P1 ++"}}, 1, 2, false, "|A|P1 ++"},
      {"another marker there: this one appended", {{0, ""}, {1, "A"}, {2, "P1 --"}}, 1, 2, true, "|A|P1 -- ++"},
      {"only within the occurrence", {{0, ""}, {1, "A"}, {3, ""}, {2, "P9"}}, 1, 2, false, "|A||P9"},
      {"the second occurrence's own", {{0, ""}, {2, "P1"}, {0, ""}, {1, "B"}, {2, "P2"}}, 3, 2, true,
       "|P1||B|P2 ++"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<DocEntry> d = c.doc;
    EXPECT_EQ(DOPzna1(d, c.i, c.extra), c.result);
    std::string texts;
    for (size_t k = 0; k < d.size(); ++k) texts += (k ? "|" : "") + d[k].text;
    EXPECT_EQ(texts, c.texts);
  }
}

TEST(FeqMarkers, Removal) {
  struct Case {
    std::string value;
    bool identifier, extra;
    std::string afterIdentifier, afterExtra;
  };
  const Case cases[] = {
      {"A-101 ++", true, true, "A-101", "A-101"},
      {"P5-?", false, false, "P5-?", "P5-?"},
      {"P5 -? ++", true, true, "P5 -?", "P5 -?"},
      {"A-101", false, false, "A-101", "A-101"},
      // A value that is a marker alone: the identifier loses it, the
      // extra subfield keeps its first character.
      {" ++", true, false, "", " ++"},
      {"x ++", true, true, "x", "x"},
      {"++", false, false, "++", "++"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string a = c.value, b = c.value;
    EXPECT_EQ(USU1(a), c.identifier);
    EXPECT_EQ(a, c.afterIdentifier);
    EXPECT_EQ(USU2(b), c.extra);
    EXPECT_EQ(b, c.afterExtra);
  }
}

TEST(FeqMarkers, Condition) {
  struct Case {
    int letter;
    bool present;
    const char* value;
    const char* text;
    bool sameCase;
    bool met;
  };
  const Case cases[] = {
      {'I', true, "x", "", false, true},       {'I', false, "", "", false, false},
      {'B', false, "", "", false, true},       {'B', true, "x", "", false, false},
      {'T', true, "Kraków", "KRA", false, true}, {'T', true, "Kraków", "KRA", true, false},
      {'T', true, "Kraków", "Kra", true, true},  {'T', true, "Kr", "Kra", false, false},
      {'T', false, "", "Kra", false, false},   {'R', true, "Warszawa", "kra", false, true},
      {'R', true, "kraków", "KRA", false, false}, {'R', true, "kraków", "KRA", true, true},
      // An occurrence without the condition subfield is never marked by R.
      {'R', false, "", "kra", false, false},   {'X', true, "x", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.letter)) + " " + c.value + " " + c.text);
    EXPECT_EQ(DOPwar2(c.letter, c.present, qelfix::mz(c.value), qelfix::mz(c.text), c.sameCase), c.met);
  }
}

// The write of a changed document: on the disk with today's date, or
// refused without a change when it would not fit its record or the
// database is open for reading.
TEST(FeqMarkers, WriteOfTheDocument) {
  qeltest::ScratchDir dir;
  textdb::buffers();
  qeltest::SavedGlobals saved{OPIstr, OPInaz, OPIind, OPIdok1, BUFmy1, nrdok, WskSyg};
  WskSyg = 0;
  ASSERT_EQ(qelfix::build("kat", "field 100\nsub a\nsub p\ndoc\n100 $a A-101 $p P1\n"), "");
  const int32_t n = qelfix::built()[0];
  struct Case {
    const char* what;
    char access;
    size_t grow;
    int result;
  };
  const Case cases[] = {
      {"written", 'w', 0, 1},
      {"beyond the record", 'w', 70000, -2},
      {"the database open for reading", 'r', 0, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(qelfix::open("kat", c.access), 0);
    ASSERT_EQ(CZYTbaz(0, n), 0);
    const std::vector<DocEntry> before = takeEntries([](int32_t e) { return e == 1 || e == 2; }, nullptr);
    ASSERT_EQ(before.size(), 3u);
    std::vector<DocEntry> after = before;
    after[1].text = before[1].text == "A-101" ? "A-101 ++" : "A-101";
    after[1].text += std::string(c.grow, 'x');
    EXPECT_EQ(MODdok(n, after, before, plat::write_failures()), c.result);
    const std::string want = c.result == 1 ? after[1].text : before[1].text;
    ASSERT_EQ(CZYTbaz(0, n), 0);
    const std::vector<DocEntry> now = takeEntries([](int32_t e) { return e == 1 || e == 2; }, nullptr);
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[1].text, want);
    EXPECT_EQ(now[2].text, "P1");
    qelfix::close();
  }
}

}  // namespace

}  // namespace feq_markers_test
