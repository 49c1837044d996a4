// The conditional field of a mask: which occurrences of the field, and
// with WARws which of its subfields, the display layout shows.
#include <cstring>
#include <string>
#include <vector>

#include "console/KODUJ.h"
#include "docfix.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/MAS.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "tests/support/fixture.h"

namespace condition_test {

using doctest::DocTest;
using doctest::E;
using doctest::element;
using doctest::F3;
using doctest::line;
using doctest::store;
using doctest::structure;

namespace {

class Condition : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    savedCodePage_ = wsklitM;
    wsklitM = 0;  // texts in memory in Mazovia
    structure({{"F", {"a", "b"}}, {"G", {"c"}}}, 0x0010);
  }
  void TearDown() override {
    WARpp = WARqq = -1;
    WARtt0 = 0;
    WARws = 0;
    std::memset(WARtt, 0, sizeof WARtt);
    wsklitM = savedCodePage_;
    DocTest::TearDown();
  }
  void condition(int kind, const std::string& text, int onlyMeeting = 0) {
    WARpp = element("F");
    WARqq = element("F", "a");
    WARtt0 = kind;
    std::memset(WARtt, 0, sizeof WARtt);
    std::memcpy(WARtt, text.data(), text.size());
    WARws = onlyMeeting;
  }
  // The laid-out lines, up to BUFmy.
  std::vector<std::string> lines() {
    std::vector<std::string> v;
    for (int l = 0; l < BUFmy / 80; ++l) v.push_back(line(l));
    return v;
  }

 private:
  int8_t savedCodePage_ = 0;
};

// One occurrence of F a line: its a texts (and a b text "b").
std::string occ(const std::vector<std::string>& as) {
  std::string s = "F" + F3;
  for (const std::string& a : as) s += "a" + a + E;
  return s + "bb" + E;
}

TEST_F(Condition, OccurrencesShownByTheKindOfCondition) {
  const std::string zolw = qelfix::mz("żółw"), zolwUp = qelfix::mz("ÓŁ");
  // Occurrences: a "Ala ma kota"; a "b"; a "AB"; a "x", a "kot"; none; a
  // with Polish letters.  G follows the last.
  auto doc = [&] {
    const int F = element("F"), a = element("F", "a"), b = element("F", "b");
    store({{F, ""}, {a, "Ala ma kota"}, {b, "b"},
           {F, ""}, {a, "b"}, {b, "b"},
           {F, ""}, {a, "AB"}, {b, "b"},
           {F, ""}, {a, "x"}, {a, "kot"}, {b, "b"},
           {F, ""}, {b, "b"},
           {F, ""}, {a, zolw}, {b, "b"},
           {element("G"), ""}, {element("G", "c"), "g"}});
  };
  const std::string o1 = occ({"Ala ma kota"}), o2 = occ({"b"}), o3 = occ({"AB"}), o4 = occ({"x", "kot"}),
                    o5 = occ({}), o6 = occ({zolw}), g = "G" + F3 + "cg" + E;
  struct Case {
    int kind;
    std::string text;
    std::vector<std::string> shown;
  } cases[] = {
      {1, "", {o1, o2, o3, o4, o6, g}},           // holds a (the fifth has none)
      {2, "", {o5, g}},                           // does not hold a
      {3, "AL", {o1, g}},                         // begins with
      {3, "KOT", {o4, g}},                        // any a of the occurrence
      {4, "A:B", {o2, g}},                        // "b" equals B; "AB" is neither
      {4, "KOT:AB", {o3, o4, g}},                 //
      {4, "ALA", {g}},                            // the whole text must equal
      {5, "KOT", {o1, o4, g}},                    // contains
      {5, "MA K", {o1, g}},                       //
      {5, zolwUp, {o6, g}},                       // Polish capitals
      // does not contain: any a of the occurrence ("x" of the fourth)
      {6, "KOT", {o2, o3, o4, o6, g}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " '" << c.text << "'");
    doc();
    condition(c.kind, c.text);
    ASSERT_EQ(BUFDPR(0), 0);
    EXPECT_EQ(lines(), c.shown);
    // The edit layout shows every occurrence.
    ASSERT_EQ(BUFDPR(1), 0);
    EXPECT_EQ(lines(), (std::vector<std::string>{o1, o2, o3, o4, o5, o6, g}));
  }
}

TEST_F(Condition, OnlyTheSubfieldsThatMeetIt) {
  const int F = element("F"), a = element("F", "a"), b = element("F", "b");
  store({{F, ""}, {a, "kot"}, {a, "pies"}, {a, "kotek"}, {b, "b"}, {F, ""}, {a, "mysz"}, {b, "b"}});
  condition(3, "KOT", 1);
  ASSERT_EQ(BUFDPR(0), 0);
  EXPECT_EQ(lines(), (std::vector<std::string>{"F" + F3 + "akot" + E + "akotek" + E + "bb" + E}));
  // The condition's field entry and the shown subfields are recorded.
  ASSERT_EQ(OPIdok.h.count, 4);
  EXPECT_EQ(OPIdok.e[1].element, a);
  EXPECT_EQ(OPIdok.e[2].position, 9);
  // Without WARws the whole occurrence shows.
  WARws = 0;
  ASSERT_EQ(BUFDPR(0), 0);
  EXPECT_EQ(lines(), (std::vector<std::string>{"F" + F3 + "akot" + E + "apies" + E + "akotek" + E + "bb" + E}));
  // No condition at all while WARpp is -1, whatever WARqq and WARws say.
  WARws = 1;
  WARpp = -1;
  ASSERT_EQ(BUFDPR(0), 0);
  EXPECT_EQ(lines().size(), 2u);
  EXPECT_EQ(OPIdok.h.count, 8);
}

TEST_F(Condition, TheTestsOfAnOccurrenceAndOfASubfield) {
  const int F = element("F"), a = element("F", "a"), b = element("F", "b");
  store({{F, ""}, {b, "zz"}, {a, "Kot"}, {a, "Pies"}, {F, ""}, {b, "q"}});
  struct Case {
    int kind;
    std::string text;
    int p0, p4;        // WARspelP of the two occurrences
    int q2, q3;        // WARspelQ of the two a subfields (0 meets it)
  } cases[] = {
      {1, "", 0, -1, -1, -1},
      {2, "", -1, 0, -1, -1},
      {3, "PI", 0, -1, -1, 0},
      {4, "KOT:PIES", 0, -1, 0, 0},
      {4, "KO:PIESEK", -1, -1, -1, -1},
      {5, "IE", 0, -1, -1, 0},
      {6, "IE", 0, -1, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " '" << c.text << "'");
    condition(c.kind, c.text);
    EXPECT_EQ(WARspelP(0), c.p0);
    EXPECT_EQ(WARspelP(4), c.p4);
    EXPECT_EQ(WARspelQ(2) == 0 ? 0 : -1, c.q2);
    EXPECT_EQ(WARspelQ(3) == 0 ? 0 : -1, c.q3);
  }
}

TEST_F(Condition, AppliesToEveryKindButTheEditLayout) {
  const int F = element("F"), a = element("F", "a"), b = element("F", "b");
  // The edit form: one occurrence of F, current field entry 0, current
  // entry its subfield a.
  store({{F, ""}, {a, "x"}});
  ASSERT_EQ(BUFDPR(1), 0);
  BUFip = 0;
  BUFiq = 1;
  store({{F, ""}, {a, "kot"}, {b, "b"}, {F, ""}, {a, "pies"}});
  condition(5, "KOT");
  // Kinds 0, 2, 3 leave the second occurrence out; kind 1 keeps it.
  EXPECT_EQ(BRACpp(0, 0), 3);
  EXPECT_EQ(BRACpp(0, 3), -1);
  EXPECT_EQ(BRACpp(1, 3), 2);
  EXPECT_EQ(BRACpp(2, 3), -1);
  EXPECT_EQ(BRACpp(3, 0), 1);
  EXPECT_EQ(BRACpp(3, 3), -1);
  BUFip = BUFiq = 0;
}

}  // namespace

}  // namespace condition_test
