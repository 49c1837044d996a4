// NUX end to end, the comparisons of the viewing menu: another mask's
// names beside mask 0's (F2), and a second database against the open one
// (F9): the copy check, the identity of the masks 0 and the exchange
// checks both ways, their verdicts as a table over auxiliary structures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/harness.h"
#include "nuxe2e.h"

namespace nux_compare_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

using nuxe2e::withHelp;

// Every run in these tests starts with these keys, so the keys a case adds are read from the
// viewing menu of kat.
const std::string kView = "kat \\ENTE T \\F1 ";

// Elements: 100, 100/a, 100/d, 245, 245/a, 245/b, 650, 650/a.  Mask 1
// names them otherwise and hides 245/b.
const char* const kActive =
    "field 100\nsub a\nsub d\nfield 245\nsub a\nsub b\nfield 650\nsub a\n"
    "mask 1 druga hide 245/b\n";

// A row of the verdict table. Rows are filled by position, so a new member in the middle would
// shift the values of the rows below. The strings are kept as pointers, which is enough for
// literals.
struct Case {
  // Becomes the end of the test's name, so it must be unique in the table and free of spaces and
  // punctuation.
  const char* name;
  const char* aux;     // the auxiliary database's structure
  const char* keys;    // in the two-database menu
  std::vector<const char*> shown;
  // An empty list checks nothing; it is used where the texts in shown settle the verdict by
  // themselves.
  std::vector<const char*> absent;
};

class NuxCompareBases : public ::testing::TestWithParam<Case> {};

// Builds both databases in one sandbox, so that NUX finds aux by its bare name, then looks for the
// verdict's texts on the screen. The exit code is not checked.
TEST_P(NuxCompareBases, Verdict) {
  const Case& c = GetParam();
  Sandbox box;
  withHelp(box);
  // Any result but the empty string ends the test before NUX runs. inDir needs no using line: it
  // is found through the namespace of its Sandbox argument.
  ASSERT_EQ(inDir(box, [] { return qelfix::build("kat", kActive); }), "");
  ASSERT_EQ(inDir(box, [&] { return qelfix::build("aux", c.aux); }), "");
  RunResult r = box.run("NUX", {}, kView + "\\F9 aux \\ENTE " + c.keys);
  for (const char* s : c.shown) EXPECT_TRUE(r.screen_contains(s)) << s << "\n" << r.screen_text();
  for (const char* s : c.absent) EXPECT_FALSE(r.screen_contains(s)) << s << "\n" << r.screen_text();
}

// The same eight elements as kActive without its mask 1, so the identical verdict shows that a
// mask on one side only does not count.
const char* const kSame = "field 100\nsub a\nsub d\nfield 245\nsub a\nsub b\nfield 650\nsub a\n";

// Elements are compared by position. X p q Y r s has the kinds of the active base's first six
// elements, so copying passes though no name agrees; nine elements against eight are too many. In
// kinds_differ the third element is subfield d in the active base and field 245 in aux, hence "d
// 245", the active name first.
INSTANTIATE_TEST_SUITE_P(
    Checks, NuxCompareBases,
    ::testing::Values(
        Case{"copy_same_pattern_fewer", "field X\nsub p\nsub q\nfield Y\nsub r\nsub s\n", "\\F2",
             {"Z podglądanej bazy można kopiować dokumenty"}, {"za dużo"}},
        Case{"copy_more_elements", "field 100\nsub a\nsub d\nfield 245\nsub a\nsub b\nfield 650\nsub a\nfield 900\n",
             "\\F2", {"Baza do podglądania ma za dużo pól (podpól)", "Z podglądanej bazy nie można kopiować dokumentów"}, {}},
        Case{"copy_kinds_differ", "field 100\nsub a\nfield 245\nsub a\n", "\\F2",
             {"Niezgodna liczba podpól w polu: 100", "Z podglądanej bazy nie można kopiować dokumentów"}, {}},
        Case{"identical", kSame, "\\FS2", {"Struktury identyczne"}, {}},
        Case{"identical_but_shorter", "field 100\nsub a\nsub d\nfield 245\nsub a\n", "\\FS2",
             {"Struktury różnią się końcowymi polami/podpolami"}, {}},
        Case{"field_names_differ", "field 100\nsub a\nsub d\nfield 246\nsub a\nsub b\n", "\\FS2",
             {"Niezgodność nazw pól: 245   246", "Pokazano tylko pierwszą różnicę"}, {}},
        Case{"subfield_names_differ", "field 100\nsub a\nsub d\nfield 245\nsub a\nsub c\n", "\\FS2",
             {"Niezgodność podpól w polu: 245"}, {}},
        Case{"kinds_differ", "field 100\nsub a\nfield 245\n", "\\FS2",
             {"Niezgodność pole / podpole: d   245"}, {}},
        // Active to auxiliary: 245/b is missing, and 650 once, none of its
        // subfields.
        Case{"export_missing", "field 100\nsub a\nsub d\nfield 245\nsub a\n", "\\F3 0 \\ENTE 0 \\ENTE x",
             {"W bazie pomocniczej brak następujących pól / podpól:", "245   b", "650"}, {"650   a"}},
        // Auxiliary to active: all there.
        Case{"import_all_there", "field 100\nsub a\nsub d\nfield 245\nsub a\n", "\\F4 0 \\ENTE 0 \\ENTE",
             {"W bazie aktywnej są wszystkie"}, {"brak"}}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Only kat is built, so nic names nothing. As a plain TEST it is listed without the Checks/ prefix
// of the table's tests.
TEST(NuxCompareBases, ANameOfNoDatabaseIsReported) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(inDir(box, [] { return qelfix::build("kat", kActive); }), "");
  RunResult r = box.run("NUX", {}, kView + "\\F9 nic \\ENTE");
  EXPECT_TRUE(r.screen_contains("Takiej bazy nie ma")) << r.screen_text();
}

struct MaskCase {
  const char* name;
  const char* keys;
  std::vector<const char*> shown;
  std::vector<const char*> absent;
};

// Needs no second database: both masks compared belong to kat.
class NuxCompareMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(NuxCompareMask, Page) {
  const MaskCase& c = GetParam();
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(inDir(box, [] { return qelfix::build("kat", kActive); }), "");
  RunResult r = box.run("NUX", {}, kView + c.keys);
  for (const char* s : c.shown) EXPECT_TRUE(r.screen_contains(s)) << s << "\n" << r.screen_text();
  for (const char* s : c.absent) EXPECT_FALSE(r.screen_contains(s)) << s << "\n" << r.screen_text();
}

// The number typed is the mask set beside mask 0. Mask 1 hides 245/b, so "b: b" stands in row 2
// after the second F2 and must be gone after F3; the first case proves that the text looked for as
// absent is one the page can show.
INSTANTIATE_TEST_SUITE_P(
    Mask0, NuxCompareMask,
    ::testing::Values(
        MaskCase{"all", "\\F2 \\F2 1 \\ENTE",
                 {"Struktura dokumentu:", "  1. 100: 100            a: a              d: d",
                  "  2. 245: 245            a: a              b: b"},
                 {}},
        MaskCase{"shown_in_the_mask", "\\F2 \\F3 1 \\ENTE",
                 {"  2. 245: 245            a: a", "  3. 650: 650"}, {"b: b"}},
        MaskCase{"mask_0_refused", "\\F2 \\F2 0 \\ENTE", {"Porównanie maski 0 z maską 0 nie ma sensu"}, {}}),
    [](const ::testing::TestParamInfo<MaskCase>& i) { return std::string(i.param.name); });

}  // namespace

}  // namespace nux_compare_e2e_test
