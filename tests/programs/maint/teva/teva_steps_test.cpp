// TEVA in process: the steps of the exchange of one field occurrence
// (reorder, new subfields, the decision, the punctuation kept, the
// replacement and its index flags), the subfield order repair, the reading
// of an authority document and the special-characters warning.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "console/MENU.h"
#include "document/MODBUF.h"
#include "programs/maint/teva/TEVA.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "support/fixture.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace teva_steps_test {

namespace {

// The catalogue structure: 0 field 100 (index 3), 1 a (index 1), 2 b, 3 c
// (contributes to the field's index), 4 9 (the number), 5 field 245, 6 a,
// 7 field 600 (the last field).
void structure() {
  OPIstr.count = 8;
  const bool sub[8] = {false, true, true, true, true, false, true, false};
  for (int e = 0; e < 8; ++e) {
    OPIstr.el[e] = StructureElement{};
    OPIstr.el[e].flags = sub[e] ? kElemSubfield : 0;
  }
  OPIstr.el[0].index = 3;
  OPIstr.el[1].index = 1;
  OPIstr.el[3].composite = 0x11;
  OPInaz.count = 8;
  for (int e = 0; e < 8; ++e) OPInaz.el[e].name[0] = 'x';
  RozKHWw = 1;
  RozKHWn[0] = 0;
}

bool anySub(int32_t e) { return e >= 10 && e < 20; }

std::string show(const std::vector<DocEntry>& d) {
  std::string s;
  for (const DocEntry& x : d) s += std::to_string(x.element) + (x.text.empty() ? "" : "=" + x.text) + " ";
  return s;
}

class TevaSteps : public ::testing::Test {
 protected:
  void SetUp() override { structure(); }
  qeltest::SavedGlobals saved{OPIstr, OPInaz, OPIind, RozKHWw, RozKHWn, MODwsk1, MODwsk2};
};

TEST_F(TevaSteps, ReorderAroundTheNumberEntry) {
  struct Case {
    const char* what;
    std::vector<DocEntry> doc;
    size_t e;
    bool emptyFirst;
    size_t start, newE;
    std::string after;
  };
  // One row: authority 11..13 onto catalogue a..c (1..3).
  const std::vector<HWrow> sel = {{11, 1, 3}};
  const Case cases[] = {
      {"covered first, then the number, then the rest", {{0, ""}, {2, "B"}, {4, "N"}, {6, "x"}, {1, "A"}, {5, ""}},
       2, false, 1, 3, "0 2=B 1=A 4=N 6=x 5 "},
      {"already in order", {{0, ""}, {1, "A"}, {4, "N"}, {5, ""}}, 2, false, 1, 2, "0 1=A 4=N 5 "},
      {"an empty-named first subfield no row covers keeps its place",
       {{0, ""}, {6, "z"}, {4, "N"}, {1, "A"}}, 2, true, 2, 3, "0 6=z 1=A 4=N "},
      {"the number as the first subfield", {{0, ""}, {4, "N"}, {1, "A"}}, 1, false, 1, 2, "0 1=A 4=N "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OPInaz.el[6].name[0] = c.emptyFirst ? static_cast<char>(kNameFiller) : 'x';
    std::vector<DocEntry> doc = c.doc;
    size_t N = 1;
    while (N < doc.size() && doc[N].element != 5) ++N;
    size_t e = c.e;
    EXPECT_EQ(OPR3a(doc, 0, N, e, sel), c.start);
    EXPECT_EQ(e, c.newE);
    EXPECT_EQ(show(doc), c.after);
  }
}

TEST_F(TevaSteps, NewSubfieldsFromTheAuthority) {
  struct Case {
    const char* what;
    std::vector<HWrow> sel;
    std::vector<DocEntry> authority;
    std::string fresh;
  };
  const Case cases[] = {
      {"mapped in the authority's order", {{11, 1, 3}}, {{10, ""}, {13, "C"}, {11, "A"}, {12, "B"}}, "3=C 1=A 2=B "},
      {"a field or an element past the row is not taken", {{11, 1, 2}}, {{20, "F"}, {11, "A"}, {13, "C"}}, "1=A "},
      {"the first row that maps it", {{11, 1, 1}, {11, 2, 1}}, {{11, "A"}}, "1=A "},
      {"a mapped element past the field's end is not taken", {{11, 3, 3}}, {{11, "A"}, {12, "B"}, {13, "C"}}, "3=A 4=B "},
      {"nothing mapped", {{11, 1, 3}}, {{15, "X"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(show(OPR3b(c.authority, c.sel, 0, 5, anySub)), c.fresh);
  }
}

TEST_F(TevaSteps, DecisionAndKeptPunctuation) {
  struct Case {
    const char* what;
    bool trimming;  // RozKHWw 1 (trimming everywhere) or 0 with no list
    std::vector<DocEntry> covered, fresh;
    bool need;
    std::string after;  // the new subfields once the punctuation is restored
  };
  const Case cases[] = {
      {"equal", true, {{1, "Kowalski"}}, {{1, "Kowalski"}}, false, ""},
      {"equal after trimming", true, {{1, "Kowalski."}}, {{1, "Kowalski"}}, false, ""},
      {"not equal without trimming", false, {{1, "Kowalski."}}, {{1, "Kowalski"}}, true, "1=Kowalski "},
      {"another body keeps the catalogue's closing characters", true, {{1, "Kowalsky, "}}, {{1, "Kowalski."}}, true,
       "1=Kowalski,  "},
      {"an unpaired covered subfield", true, {{2, "B"}, {1, "A"}}, {{1, "A"}}, true, "1=A "},
      {"the last new subfields missing make no change", true, {{1, "A"}}, {{1, "A"}, {2, "B"}}, false, ""},
      {"covered beyond the last new make no change", true, {{1, "A"}, {2, "B"}}, {{1, "A"}}, false, ""},
      {"no covered subfield", true, {}, {{1, "A"}}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RozKHWw = c.trimming ? 1 : 0;
    std::vector<DocEntry> fresh = c.fresh;
    std::vector<KHWkept> kept;
    EXPECT_EQ(OPR3c0(c.covered, fresh, kept), c.need);
    if (!c.need) continue;
    OPR3c7(fresh, kept);
    EXPECT_EQ(show(fresh), c.after);
  }
}

TEST_F(TevaSteps, LengthsAndTheKeptTail) {
  KHWkept r = OPR3c0a("Abc ./", "Abd", true);
  EXPECT_EQ(r.oldFull, 6u);
  EXPECT_EQ(r.oldCmp, 3u);
  EXPECT_EQ(r.newFull, 3u);
  EXPECT_EQ(r.newCmp, 3u);
  r = OPR3c0a("Abc ./", "Abd", false);
  EXPECT_EQ(r.oldCmp, 6u);
  EXPECT_EQ(OPR3c0a(" ,-./:;=", "", true).oldCmp, 0u);
  // A record not kept, or with nothing trimmed, changes nothing.
  KHWkept k = OPR3c0a("Abc", "Abd", true);
  EXPECT_FALSE(OPR3c7a(k));
  k.saved = true;
  EXPECT_FALSE(OPR3c7a(k));
  k = OPR3c0a("Abc", "Abd;", true);
  k.saved = true;
  k.tail = "";
  ASSERT_TRUE(OPR3c7a(k));
  std::string t = "Abd;";
  OPR3c7b(t, k);
  EXPECT_EQ(t, "Abd");
  // The records and the bytes of kept tails are bounded: past 20 records
  // the decision still pairs, without keeping.
  std::vector<DocEntry> covered, fresh;
  for (int i = 0; i < 22; ++i) {
    covered.push_back({1, "x" + std::string(20, '.')});
    fresh.push_back({1, "y"});
  }
  std::vector<KHWkept> kept;
  EXPECT_TRUE(OPR3c0(covered, fresh, kept));
  size_t bytes = 0;
  int records = 0;
  for (const KHWkept& x : kept)
    if (x.saved) {
      ++records;
      bytes += x.tail.size() + 1;
    }
  EXPECT_LE(records, 20);
  EXPECT_LE(bytes, 200u);
  EXPECT_GT(records, 0);
}

TEST_F(TevaSteps, ReplacementMovesEntriesAndFlagsIndexes) {
  struct Case {
    const char* what;
    std::vector<DocEntry> doc;
    size_t start, e;
    std::vector<DocEntry> fresh;
    size_t newE;
    std::string after;
    int32_t textMove;
  };
  const Case cases[] = {
      {"fewer new", {{0, ""}, {1, "A"}, {2, "B"}, {4, "N"}, {5, ""}}, 1, 3, {{1, "Q"}}, 2, "0 1=Q 4=N 5 ", -2},
      {"more new", {{0, ""}, {1, "A"}, {4, "N"}}, 1, 2, {{1, "A"}, {2, "BB"}, {3, "C"}}, 4, "0 1=A 2=BB 3=C 4=N ", 5},
      {"none covered", {{0, ""}, {4, "N"}, {6, "z"}}, 1, 1, {{3, "C"}}, 2, "0 3=C 4=N 6=z ", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<DocEntry> doc = c.doc;
    EXPECT_EQ(OPR3c2(doc, c.start, c.e - c.start, c.fresh), c.textMove);
    for (int i = 0; i < kMaxIndexes; ++i) OPIind.e[i].flags = 0;
    MODwsk1 = MODwsk2 = 0;
    std::vector<DocEntry> fresh = c.fresh;
    EXPECT_EQ(OPR3c(doc, c.start, c.e, fresh, std::vector<KHWkept>(fresh.size())), c.newE);
    EXPECT_EQ(show(doc), c.after);
    EXPECT_EQ(MODwsk1, 1);
    // Subfield a feeds index 1; c feeds the field's index 3.
    bool a = false, cc = false;
    for (const DocEntry& x : c.doc) a = a || x.element == 1, cc = cc || x.element == 3;
    for (const DocEntry& x : c.fresh) a = a || x.element == 1, cc = cc || x.element == 3;
    EXPECT_EQ((OPIind.e[1].flags & kIdxOutdated) != 0, a);
    EXPECT_EQ((OPIind.e[3].flags & kIdxOutdated) != 0, cc);
    EXPECT_EQ(MODwsk2, a || cc ? 1 : 0);
  }
  // The entries' moves and the writing of the new ones, alone.
  std::vector<DocEntry> doc = {{0, ""}, {1, "A"}, {4, "N"}};
  OPR3c1(doc, 1, 1, 3);
  EXPECT_EQ(show(doc), "0 -1 -1 1=A 4=N ");
  OPR3c3(doc, 1, {{1, "X"}, {2, "Y"}, {3, "Z"}});
  EXPECT_EQ(show(doc), "0 1=X 2=Y 3=Z 4=N ");
  OPR3c1(doc, 1, 3, 0);
  EXPECT_EQ(show(doc), "0 4=N ");
  // The field of an occurrence whose range starts after an empty-named
  // subfield: the entry before that one.
  for (int i = 0; i < kMaxIndexes; ++i) OPIind.e[i].flags = 0;
  OPR3c9({{0, ""}, {6, "z"}, {3, "C"}}, 2, 3);
  EXPECT_NE(OPIind.e[3].flags & kIdxOutdated, 0);
}

// The texts of a document out of entry order: taken in entry order, the
// disorder said.
TEST_F(TevaSteps, SubfieldOrderRepair) {
  textdb::buffers();
  qeltest::SavedGlobals keep{OPIdok1, BUFmy1};
  struct Case {
    const char* what;
    std::vector<int> positions;
    bool disorder;
  };
  const Case cases[] = {
      {"in order", {0, 0, 2, 4}, false},
      {"a text before the one before it", {0, 2, 0, 4}, true},
      {"the last before the first", {0, 4, 2, 0}, true},
  };
  const char texts[] = "A\xFD" "B\xFD" "C\xFD";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memcpy(BUFOR1, texts, 6);
    BUFmy1 = 6;
    OPIdok1.h.count = 4;
    const int elements[4] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i)
      OPIdok1.e[i] = ElementEntry{elements[i], static_cast<uint16_t>(c.positions[static_cast<size_t>(i)])};
    bool disorder = !c.disorder;
    const std::vector<DocEntry> d = OPR2a(disorder);
    EXPECT_EQ(disorder, c.disorder);
    ASSERT_EQ(d.size(), 4u);
    for (size_t i = 1; i < 4; ++i)
      EXPECT_EQ(d[i].text, std::string(1, "ABC"[c.positions[i] / 2]));
  }
}

// The authority document read, or skipped with message 0025 outside a
// range, or the range's end at a number with no document.
TEST(TevaRead, AuthorityDocument) {
  qeltest::ScratchDir dir;
  qeltest::SavedGlobals keep{RozKHWb, OPIdok1, BUFmy1, OPIstr, OPInaz, OPIind};
  ASSERT_EQ(qelfix::build("khw", "field 001\nsub a\ndoc\n001 $a K17\n"), "");
  const int32_t n = qelfix::built()[0];
  ASSERT_EQ(qelfix::open("khw", 'r'), 0);
  RozKHWb = 0;
  std::vector<DocEntry> authority;
  EXPECT_EQ(OPR1czyt(n, false, authority), 0);
  // The field and its subfield (their texts are taken once the cycle has
  // told the authority database's subfields).
  ASSERT_EQ(authority.size(), 2u);
  EXPECT_EQ(authority[0].element, 0);
  EXPECT_EQ(authority[1].element, 1);
  BLAtek[0] = 0;
  EXPECT_EQ(OPR1czyt(n + 40, true, authority), -2);
  EXPECT_EQ(qeltest::last_message(), 0);
  qeltest::feed_keys("\\ESC ");
  EXPECT_EQ(OPR1czyt(n + 40, false, authority), 1);
  EXPECT_EQ(qeltest::last_message(), 25);
  EXPECT_TRUE(qeltest::script_used());
  qeltest::drop_script();
  qelfix::close();
}

TEST(TevaWarning, SaysTheOptionsAndWaitsForAKey) {
  textdb::buffers();
  qeltest::feed_keys("x");
  WYKON1ak();
  EXPECT_TRUE(qeltest::script_used());
  EXPECT_EQ(qeltest::screen_row(1), "Uwaga!");
  EXPECT_NE(qeltest::screen_row(15).find("YYM"), std::string::npos);
  EXPECT_NE(qeltest::screen_row(17).find("YYN"), std::string::npos);
  qeltest::drop_script();
}

}  // namespace

}  // namespace teva_steps_test
