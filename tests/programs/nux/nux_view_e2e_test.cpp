// NUX end to end, the structure viewing menu (F1 of the main menu): the
// Ctrl+F1 listing and the Alt+F9 template on the standard output, and the
// sample document appended to qel.log, each against a golden file written
// from the rules; the element-number lookup both ways.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/fixture.h"
#include "support/harness.h"
#include "nuxe2e.h"

namespace nux_view_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

using nuxe2e::withHelp;

// Into the viewing menu of "kat"; from it to the end of the program.
const std::string kView = "kat \\ENTE T \\F1 ";
const std::string kEnd = "\\F0 \\F0 \\ENTE";

// The golden file, UTF-8, in the program's code page.
std::string golden(const std::string& file) {
  std::ifstream in(qeltest::source_path("tests/programs/nux/golden/" + file), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return qelfix::mz(s.str());
}

std::string crlf(const std::string& lines) {
  std::string out;
  for (char c : lines) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Two indexes: AU over 100/a, the eleven subfields of 650 and 700/a (a
// list whose field prefix 700_dlugie_p/ passes column 70 and goes to a new
// line), TY built from the
// subfields of 245 (key places 1, 2 and 17: "a-b, c"; 245/d in no key).
// 245 has the indicators subfield; 650 has eleven subfields; 999 has only
// the indicators.
std::string subs(const std::string& letters, const std::string& tail) {
  std::string s;
  for (char c : letters) s += std::string("sub ") + c + tail + "\n";
  return s;
}

std::string fixture() {
  return "index AU autor 40 flags 02\n"
         "index TY tytuł 60 flags 44\n"
         "field 100\nsub a index AU\nsub d\n"
         "field 245 index TY\nsub \\xFC\nsub a key 0/1\nsub b key 0/2\nsub c key 0/17\nsub d\n"
         "field 650\n" + subs("abcdefghijk", " index AU") +
         "field 700_dlugie_p\nsub a index AU\n"
         "field 999\nsub \\xFC\n";
}

std::string build(const Sandbox& box) {
  return inDir(box, [] { return qelfix::build("kat", fixture()); });
}

TEST(NuxView, TheListingOnTheStandardOutput) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box), "");
  RunResult r = box.run("NUX", {}, kView + "\\FC1 " + kEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(r.out, golden("listing.txt")) << r.out;
}

// With two masks the listing asks for the mask each time, until Enter.
TEST(NuxView, WithTwoMasksTheListingAsksTheMask) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(inDir(box, [] { return qelfix::build("kat", fixture() + "mask 1 druga\n"); }), "");
  RunResult r = box.run("NUX", {}, kView + "\\FC1 1 \\ENTE 0 \\ENTE \\ENTE " + kEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string one = golden("listing.txt");
  std::string mask1 = one;
  mask1.replace(mask1.find("Maska:    0"), 11, "Maska:    1");
  EXPECT_EQ(r.out, mask1 + one);
}

// The structure page by page and the index descriptions are shown.
TEST(NuxView, ThePagesAndTheIndexDescriptions) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box), "");
  RunResult pages = box.run("NUX", {}, kView + "\\F1 ");
  EXPECT_TRUE(pages.screen_contains("700_dlugie_p")) << pages.screen_text();
  RunResult indexes = box.run("NUX", {}, kView + "\\F7 ");
  EXPECT_TRUE(indexes.screen_contains("OGLĄDANIE INDEKSÓW")) << indexes.screen_text();
}

// The index descriptions: each index's summary line and explanation, one
// after another; any key goes on, Q ends, nothing is written.
TEST(NuxView, TheIndexDescriptionsOneAfterAnother) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box), "");
  const std::string before = box.read("kat.org");
  RunResult first = box.run("NUX", {}, kView + "\\F7 ");
  EXPECT_TRUE(first.screen_contains("    autor         (40, DLT-+U)")) << first.screen_text();
  EXPECT_TRUE(first.screen_contains("adiustacja:         w lewo")) << first.screen_text();
  RunResult second = box.run("NUX", {}, kView + "\\F7 x ");
  EXPECT_TRUE(second.screen_contains("   *tytuł         (60, DLT-+1)")) << second.screen_text();
  EXPECT_TRUE(second.screen_contains("złożenia:           tylko ciągi")) << second.screen_text();
  RunResult ended = box.run("NUX", {}, kView + "\\F7 Q " + kEnd);
  EXPECT_EQ(ended.exit_code, 0) << ended.screen_text();
  EXPECT_TRUE(box.read("kat.org") == before);
}

// The printed form goes through output primitives that write nothing.
TEST(NuxView, ThePrintedFormWritesNothing) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box), "");
  RunResult r = box.run("NUX", {}, kView + "\\FS1 " + kEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(r.out, "");
}

TEST(NuxView, TheDocumentTemplateOnTheStandardOutput) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box), "");
  RunResult r = box.run("NUX", {}, kView + "\\FA9 " + kEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(r.out, golden("template.txt")) << r.out;
}

// The session log without its opening and closing lines (they carry the
// date and time) and the empty line after the closing one.
std::string sample(const std::string& log) {
  std::istringstream in(log);
  std::string out, line;
  bool afterClose = false;
  while (std::getline(in, line)) {
    const bool stamped = line.size() > 10 && line[4] == '.' && line[7] == '.';
    if (stamped) {
      afterClose = line.find(qelfix::mz("Zamknięcie logu")) != std::string::npos;
      continue;
    }
    if (afterClose && line == "\r") {
      afterClose = false;
      continue;
    }
    afterClose = false;
    out += line + "\n";
  }
  return out;
}

TEST(NuxView, TheSampleDocumentInTheSessionLog) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box), "");
  RunResult r = box.run("NUX", {}, kView + "\\F6 \\ESC " + kEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  // Its own lines end with the log's line ends; names are written as
  // stored (the indicators' filler byte does not appear: those subfields
  // are left out).
  EXPECT_EQ(sample(box.read("qel.log")), crlf(golden("sample.txt"))) << box.read("qel.log");
}

struct Lookup {
  const char* keys;
  const char* shown;
};

class NuxLookup : public ::testing::TestWithParam<Lookup> {};

TEST_P(NuxLookup, ShowsTheElement) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box), "");
  RunResult r = box.run("NUX", {}, kView + GetParam().keys);
  EXPECT_TRUE(r.screen_contains(GetParam().shown)) << r.screen_text();
}

INSTANTIATE_TEST_SUITE_P(
    Both, NuxLookup,
    ::testing::Values(
        // By name: 245 is element 3, its subfield c element 7.
        Lookup{"\\FS9 0 \\ENTE 2 4 5 \\ENTE", "Pole ma numer:       3"},
        Lookup{"\\FS9 0 \\ENTE 2 4 5 \\ENTE c \\ENTE", "Podpole ma numer:       7"},
        Lookup{"\\FS9 0 \\ENTE 2 4 6 \\ENTE", "Nie ma takiego pola"},
        Lookup{"\\FS9 0 \\ENTE 2 4 5 \\ENTE x \\ENTE", "Nie ma takiego podpola"},
        // "?" and Enter open the pick-list: of the fields (2 picks 245), then of
        // 245's subfields (c picks 245/c); Esc leaves a list unpicked.
        Lookup{"\\FS9 0 \\ENTE ? \\ENTE 2 \\ENTE", "Pole ma numer:       3"},
        Lookup{"\\FS9 0 \\ENTE ? \\ENTE 2 \\ENTE ? \\ENTE c \\ENTE", "Podpole ma numer:       7"},
        Lookup{"\\FS9 0 \\ENTE ? \\ENTE \\ESC 2 4 5 \\ENTE ? \\ENTE \\ESC c \\ENTE", "Podpole ma numer:       7"},
        // By number: 7 is 245/c, 4 the indicators of 245; 25 elements, so
        // 25 is none.
        Lookup{"\\FC9 0 \\ENTE 7 \\ENTE", "pole / podpole:   245 / c"},
        Lookup{"\\FC9 0 \\ENTE 4 \\ENTE", "pole / podpole:   245 / wskazniki"},
        Lookup{"\\FC9 0 \\ENTE 2 5 \\ENTE", "Nie ma takiego podpola"},
        Lookup{"\\FC9 0 \\ENTE 2 4 \\ENTE", "pole / podpole:   999 / wskazniki"}),
    [](const ::testing::TestParamInfo<Lookup>& i) { return std::to_string(i.index); });

}  // namespace

}  // namespace nux_view_e2e_test
