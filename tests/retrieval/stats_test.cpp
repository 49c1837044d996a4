// Subfield statistics: the counters of the examples, the guards of the
// sums, and the dialog and its screen on the headless console.
#include <gtest/gtest.h>

#include <cstring>

#include "batch/GRUMOD1.h"
#include "document/BUFOR.h"
#include "document/MAS.h"
#include "retfix.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/SZU.h"
#include "retrieval/SZUSUM.h"
#include "tests/support/inproc.h"

namespace stats_test {

using namespace rettest;

namespace {

// Each test picks its subfields in qq, where -1 means none, feeds documents through SZUsum4 and
// reads the counters in ZMrob directly, with no dialog or screen.
class Counters : public ::testing::Test {
 protected:
  void SetUp() override {
    big();
    // SZUsum4 adds to whatever ZMrob holds, and a counter at -1 stays there, so every test must
    // start from zeros.
    for (int k = 0; k < kStatCount; ++k) ZMrob[k] = 0;
  }
  void TearDown() override { qq[0] = qq[1] = -1; }
  // Counts one document given by its entries.
  void count(const std::vector<std::pair<int, std::string>>& entries, int zero) {
    // The document has to be in place before SZUsum4 runs, since that call is given only the zero
    // flag and no document.
    put(doc(entries));
    SZUsum4(zero);
  }
  int at(int k) const { return ZMrob[k]; }
};

// Three documents with one occurrence each: d = 10 + 20 + 30 = 60 and e = 100 + 400 + 900 = 1400.
TEST_F(Counters, TenTwentyThirty) {
  qq[0] = A300;
  qq[1] = -1;
  for (const char* v : {"10", "20", "30"}) count({{F300, ""}, {A300, v}}, 0);
  EXPECT_EQ(at(kStatA), 3);
  EXPECT_EQ(at(kStatC1), 3);
  EXPECT_EQ(at(kStatOne1), 3);
  EXPECT_EQ(at(kStatB1), 0);
  EXPECT_EQ(at(kStatD1), 60);
  EXPECT_EQ(at(kStatE1), 1400);
}

TEST_F(Counters, DigitsAmongOtherCharacters) {
  qq[0] = A300;
  // The digits are gathered in order and the rest is skipped, so "12a3 s." reads as 123, not as 12
  // or as two numbers.
  count({{F300, ""}, {A300, "12a3 s."}}, 0);
  EXPECT_EQ(at(kStatD1), 123);
}

TEST_F(Counters, AMissingSubfield) {
  qq[0] = A300;
  count({{F245, ""}, {A245, "Bez stron"}}, 0);
  EXPECT_EQ(at(kStatB1), 1);
  EXPECT_EQ(at(kStatC1), 0);
  EXPECT_EQ(at(kStatD1), 0);
  // Counted as zero the results add the document to c (SZUsum5), not to d.
  for (int k = 0; k < kStatCount; ++k) ZMrob[k] = 0;
  // Without the reset above, b would still hold the document counted in the first half and c would
  // come out too large.
  count({{F245, ""}, {A245, "Bez stron"}}, 1);
  SZUsum5(1);
  EXPECT_EQ(at(kStatC1), 1);
  EXPECT_EQ(at(kStatD1), 0);
}

TEST_F(Counters, TwiceInOneDocumentLeavesNoProducts) {
  qq[0] = A300;
  qq[1] = C260;
  // 300a occurs twice, so there is no single pair of values to multiply. The "many" counter goes
  // up by one document, while c goes up by both occurrences.
  count({{F260, ""}, {C260, "5"}, {F300, ""}, {A300, "4"}, {F300, ""}, {A300, "6"}}, 0);
  EXPECT_EQ(at(kStatMany1), 1);
  EXPECT_EQ(at(kStatC1), 2);
  EXPECT_EQ(at(kStatP), -1);
  // ... for the rest of the run.
  count({{F260, ""}, {C260, "5"}, {F300, ""}, {A300, "4"}}, 0);
  // This document alone would give 4 x 5 = 20, but p has already been marked unavailable and no
  // later document brings it back.
  EXPECT_EQ(at(kStatP), -1);
}

TEST_F(Counters, ProductsOfOneValueEach) {
  qq[0] = A300;
  qq[1] = C260;
  count({{F260, ""}, {C260, "5"}, {F300, ""}, {A300, "4"}}, 0);
  count({{F260, ""}, {C260, "3"}, {F300, ""}, {A300, "0"}}, 0);
  // p = 4 x 5 + 0 x 3 = 20; for 260c, d = 5 + 3 = 8 and e = 25 + 9 = 34. A value of 0 is still a
  // value, so p remains available.
  EXPECT_EQ(at(kStatP), 20);
  EXPECT_EQ(at(kStatD2), 8);
  EXPECT_EQ(at(kStatE2), 34);
}

TEST_F(Counters, SumsPastTheLimitAreUnavailable) {
  qq[0] = A300;
  count({{F300, ""}, {A300, "1073499999"}}, 0);
  EXPECT_EQ(at(kStatD1), 1073499999);
  EXPECT_EQ(at(kStatE1), -1) << "the value is above 32766";
  count({{F300, ""}, {A300, "2"}}, 0);
  // 1073499999 + 2 = 1073500001 is over the limit. The direct SZUdod calls below show that
  // 1073500000 itself still stands and that one more turns it into -1.
  EXPECT_EQ(at(kStatD1), -1);
  count({{F300, ""}, {A300, "2"}}, 0);
  EXPECT_EQ(at(kStatD1), -1) << "and stays so";
  // An addend alone past the limit, and a value of more than nine digits.
  for (int k = 0; k < kStatCount; ++k) ZMrob[k] = 0;
  count({{F300, ""}, {A300, "99999999999999"}}, 0);
  EXPECT_EQ(at(kStatD1), -1);
  SZUdod(1073500000, &ZMrob[kStatD2]);
  EXPECT_EQ(at(kStatD2), 1073500000);
  SZUdod(1, &ZMrob[kStatD2]);
  EXPECT_EQ(at(kStatD2), -1);
}

TEST_F(Counters, SquaresOfLargeValuesAreUnavailable) {
  qq[0] = A300;
  count({{F300, ""}, {A300, "32000"}}, 0);
  // 32000 squared is 1024000000, which still fits under the limit for sums; 32767 is the first
  // value above 32766, and it makes e unavailable.
  EXPECT_EQ(at(kStatE1), 32000 * 32000);
  count({{F300, ""}, {A300, "32767"}}, 0);
  EXPECT_EQ(at(kStatE1), -1);
}

TEST_F(Counters, TheConditionalMaskPassesOccurrencesOver) {
  qq[0] = C260;
  // Only 260 occurrences that hold a b count.
  WARpp = F260;
  WARqq = B260;
  WARtt0 = 1;
  count({{F260, ""}, {C260, "7"}, {F260, ""}, {C260, "8"}, {B260, "wyd"}}, 0);
  // The mask lives in globals that TearDown does not restore, so it is cleared here; left set, it
  // would filter the occurrences counted by later tests.
  WARpp = WARqq = -1;
  WARtt0 = 0;
  EXPECT_EQ(at(kStatC1), 1);
  // The first 260 has no b, so its 7 is passed over: d is 8 rather than 15, and c is 1 rather than
  // 2.
  EXPECT_EQ(at(kStatD1), 8);
}

// ------------------------------------------------------------ the screen

// A row of the screen as the results lay it out: texts at columns.
std::string row(const std::vector<std::pair<int, std::string>>& at) {
  std::string s(80, ' ');
  // Columns are byte offsets, so a text must hold one byte per screen character for the texts
  // after it to line up. A column beyond the end of the string would throw.
  for (const auto& [c, t] : at) s.replace(static_cast<size_t>(c), t.size(), t);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // With trailing blanks removed, a row without texts is the empty string, which is how the tests
  // below expect an unwritten row.
  return s;
}

// Pads on the left to the given width: right(5, 3) is four blanks and "3". A number wider than the
// field comes out whole, not cut.
std::string right(int width, long v) {
  std::string d = std::to_string(v);
  return std::string(static_cast<size_t>(width > static_cast<int>(d.size()) ? width - static_cast<int>(d.size()) : 0), ' ') + d;
}

// Most tests type the answers ahead, run SZUsum and compare whole rows; the others fill ZMrob by
// hand and call one of the display steps alone.
class Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    big();
    if (LISTA == nullptr) DAJAREB(1, 1);
    std::memset(KRYT, 0, sizeof KRYT);
    KRYTtestU(-1);  // list mode, no rows: every entry satisfies
    wsklub = 0;
    // The tests append with LISTA[LISPOL++], so the list has to start empty.
    LISPOL = 0;
  }
  void TearDown() override {
    LISPOL = 0;
    qq[0] = qq[1] = -1;
    qeltest::drop_script();
  }
};

TEST_F(Screen, OneSubfieldAskedByName) {
  const Crafted& c = crafted();
  for (int32_t n : {c.stat10, c.stat20, c.stat30}) LISTA[LISPOL++] = n;
  qq[0] = qq[1] = -1;
  // 300 and a name the first subfield, the empty Enter declines a second one, N leaves missing
  // subfields uncounted, and Esc leaves the results.
  keys("300\\Enter a\\Enter \\Enter N \\Esc");
  SZUsum();
  EXPECT_TRUE(qeltest::script_used());
  EXPECT_EQ(qq[0], A300);
  EXPECT_EQ(qq[1], -1);
  EXPECT_EQ(screen(0), pl("Ta funkcja oblicza sumę, średnią wartość i tp. dla jednego lub dwóch podpól;"));
  EXPECT_EQ(screen(7), row({{0, pl("Liczba przeczytanych dokumentów (a):")}, {57, right(5, 3)}}));
  EXPECT_EQ(screen(8), row({{4, pl("w tym: bez wystąpienia podpola (b):")}, {57, right(5, 0)}}));
  EXPECT_EQ(screen(9), row({{11, pl("z jednym wystąpieniem podpola:")}, {57, right(5, 3)}}));
  EXPECT_EQ(screen(10), row({{11, pl("z co najmniej dwoma wystąpieniami podpola:")}, {57, right(5, 0)}}));
  EXPECT_EQ(screen(11), row({{0, pl("Łączna liczba wystąpień podpola")}, {32, "(c):"}, {57, right(5, 3)}}));
  EXPECT_EQ(screen(12), row({{0, pl("Suma wartości podpola (d):")}, {54, right(8, 60)}}));
  EXPECT_EQ(screen(13), row({{0, pl("Średnia wartość podpola (d / c):")}, {54, right(8, 20)}}));
  EXPECT_EQ(screen(14), row({{0, pl("Suma kwadratów wartości podpola (e):")}, {54, right(8, 1400)}}));
  // (1400 - 60 x 60 / 3) / (3 - 1) = 200 / 2 = 100.
  EXPECT_EQ(screen(15), row({{0, "Wariancja (((e - (d * d) / c) / (c - 1))):"}, {54, right(8, 100)}}));
  // One subfield without zeros: no products.
  EXPECT_EQ(screen(16), "");
  EXPECT_EQ(screen(17), "");
}

TEST_F(Screen, TwoSubfieldsAcceptedWithMissingAsZero) {
  const Crafted& c = crafted();
  for (int32_t n : {c.stat10, c.stat20, c.stat30, c.statNone}) LISTA[LISPOL++] = n;
  qq[0] = A300;
  qq[1] = C260;
  // Enter accepts the subfields already in qq, and T counts a missing one as zero.
  keys("\\Enter T \\Esc");
  SZUsum();
  EXPECT_TRUE(qeltest::script_used());
  EXPECT_EQ(screen(4).substr(0, 19), row({{10, "pole:"}, {16, "300"}}));
  // 300a: 10 20 30 and a zero; 260c: 7 8 9 3.
  EXPECT_EQ(screen(7), row({{0, pl("Liczba przeczytanych dokumentów (a):")}, {57, right(5, 4)}, {67, right(5, 4)}}));
  // The document without 300a is still reported under b even though c, below, includes it.
  EXPECT_EQ(screen(8), row({{4, pl("w tym: bez wystąpienia podpola (b):")}, {57, right(5, 1)}, {67, right(5, 0)}}));
  EXPECT_EQ(screen(11), row({{0, pl("Łączna liczba wystąpień podpola")},
                             {32, pl("(uwzględniając b) (c):")},
                             {57, right(5, 4)},
                             {67, right(5, 4)}}));
  EXPECT_EQ(screen(12), row({{0, pl("Suma wartości podpola (d):")}, {54, right(8, 60)}, {64, right(8, 27)}}));
  // Division drops the fraction: 27 / 4 is shown as 6.
  EXPECT_EQ(screen(13), row({{0, pl("Średnia wartość podpola (d / c):")}, {54, right(8, 15)}, {64, right(8, 6)}}));
  EXPECT_EQ(screen(14), row({{0, pl("Suma kwadratów wartości podpola (e):")}, {54, right(8, 1400)}, {64, right(8, 203)}}));
  // Each division truncates in turn. For 300a, 1400 - 3600 / 4 = 500 and 500 / 3 gives 166; for
  // 260c, 729 / 4 gives 182, then 203 - 182 = 21 and 21 / 3 = 7.
  EXPECT_EQ(screen(15), row({{0, "Wariancja (((e - (d * d) / c) / (c - 1))):"}, {54, right(8, 166)}, {64, right(8, 7)}}));
  // 10 x 7 + 20 x 8 + 30 x 9 = 500; the missing 300a adds 0 x 3.
  EXPECT_EQ(screen(16), row({{0, pl("Suma iloczynów")}, {58, right(8, 500)}}));
  // The covariance divides by c, not by c - 1 as the variance does: (500 - 60 x 27 / 4) / 4 = 95 /
  // 4, shown as 23.
  EXPECT_EQ(screen(17), row({{0, "Kowariancja:"}, {58, right(8, 23)}}));
}

TEST_F(Screen, OneSubfieldWithZerosHasNoCovariance) {
  const Crafted& c = crafted();
  for (int32_t n : {c.stat10, c.stat20, c.statNone}) LISTA[LISPOL++] = n;
  qq[0] = A300;
  qq[1] = -1;
  // Answering T brings up the two product lines even with a single subfield; with no second value
  // to multiply, both show 0.
  keys("\\Enter T \\Esc");
  SZUsum();
  EXPECT_EQ(screen(16), row({{0, pl("Suma iloczynów")}, {58, right(8, 0)}}));
  EXPECT_EQ(screen(17), row({{0, "Kowariancja:"}, {58, right(8, 0)}}));
}

TEST_F(Screen, NoSumShownPastTheLimit) {
  const Crafted& c = crafted();
  for (int32_t n : {c.stat10, c.statHuge}) LISTA[LISPOL++] = n;
  qq[0] = A300;
  qq[1] = -1;
  keys("\\Enter N \\Esc");
  SZUsum();
  // Only the label remains when d is unavailable, and the mean and variance, which are derived
  // from d, lose their values too.
  EXPECT_EQ(screen(12), pl("Suma wartości podpola (d):"));
  EXPECT_EQ(screen(13), pl("Średnia wartość podpola (d / c):"));
  EXPECT_EQ(screen(15), "Wariancja (((e - (d * d) / c) / (c - 1))):");
}

// The covariance needs the sums of both subfields: a sum that is
// unavailable leaves it out, though the sum of products stands.
TEST_F(Screen, NoCovarianceWithoutBothSums) {
  big();
  for (int k = 0; k < kStatCount; ++k) ZMrob[k] = 0;
  qq[0] = A300;
  qq[1] = C260;
  // Pairing the huge value with 0 keeps its product at 0, so p survives while the sum of 260c
  // passes the limit; the next document brings p to 3 x 2 = 6.
  put(doc({{F260, ""}, {C260, "1073600000"}, {F300, ""}, {A300, "0"}}));
  SZUsum4(0);
  put(doc({{F260, ""}, {C260, "2"}, {F300, ""}, {A300, "3"}}));
  SZUsum4(0);
  ASSERT_EQ(ZMrob[kStatD2], -1);
  ASSERT_EQ(ZMrob[kStatP], 6);
  CLREKR();
  SZUsum5(0);
  EXPECT_EQ(screen(16), row({{0, pl("Suma iloczynów")}, {58, right(8, 6)}}));
  EXPECT_EQ(screen(17), "");
}

TEST_F(Screen, EqualSubfieldsAreAskedAgain) {
  const Crafted& c = crafted();
  LISTA[LISPOL++] = c.stat10;
  qq[0] = qq[1] = -1;
  BLAtek[0] = 0;
  // 300a given twice is refused, Esc dismisses the message, and both subfields are then asked from
  // the start, not just the second.
  keys("300\\Enter a\\Enter 300\\Enter a\\Enter \\Esc 300\\Enter a\\Enter 260\\Enter c\\Enter N \\Esc");
  SZUsum();
  EXPECT_TRUE(qeltest::script_used());
  EXPECT_EQ(qq[0], A300);
  EXPECT_EQ(qq[1], C260);
  EXPECT_EQ(screen(7), row({{0, pl("Liczba przeczytanych dokumentów (a):")}, {57, right(5, 1)}, {67, right(5, 1)}}));
}

TEST_F(Screen, OverTheBase) {
  // The crafted documents share their title: seven of them.
  table({{1, A245, "=", "Statystyka"}});
  // This puts the search row in force in place of the list mode set by SetUp. LISPOL stays 0, so
  // the seven documents counted come from the base and not from LISTA.
  MOVkry1();
  qq[0] = A300;
  qq[1] = -1;
  keys("\\Enter N \\Esc");
  SZUsum();
  EXPECT_EQ(ZMrob[kStatA], 7);
  EXPECT_EQ(ZMrob[kStatB1], 1);
  EXPECT_EQ(ZMrob[kStatMany1], 1);
  EXPECT_EQ(ZMrob[kStatD1], -1);
}

// One subfield's column (the second ten columns on): the mean needs c > 0,
// the variance c > 1, both an available sum; an unavailable sum is left out.
TEST_F(Screen, OneSubfieldsColumn) {
  struct Case {
    int k;
    int a, b, one, many, c, d, e;
    // The texts expected in rows 12 to 15; an empty one means that no value may appear there.
    const char* d12; const char* d13; const char* d14; const char* d15;
  } cases[] = {
      {0, 3, 0, 3, 0, 3, 60, 1400, "60", "20", "1400", "100"},
      {1, 3, 2, 1, 0, 1, 5, 25, "5", "5", "25", ""},
      {0, 2, 2, 0, 0, 0, 0, 0, "0", "", "0", ""},
      {0, 4, 0, 2, 2, 6, -1, 90, "", "", "90", ""},
      {1, 4, 0, 4, 0, 4, 40000, -1, "40000", "10000", "", ""},
  };
  for (const Case& c : cases) {
    for (int k = 0; k < kStatCount; ++k) ZMrob[k] = 0;
    ZMrob[kStatA] = c.a;
    // The counters of the second subfield directly follow those of the first, so adding k selects
    // the subfield. Reordering the kStat constants would break this.
    ZMrob[kStatB1 + c.k] = c.b;
    ZMrob[kStatOne1 + c.k] = c.one;
    ZMrob[kStatMany1 + c.k] = c.many;
    ZMrob[kStatC1 + c.k] = c.c;
    ZMrob[kStatD1 + c.k] = c.d;
    ZMrob[kStatE1 + c.k] = c.e;
    CLREKR();
    // SZUsum6 writes only the numbers of one column, so the expected rows carry no labels.
    SZUsum6(c.k);
    const int at = 10 * c.k;
    auto value = [&](int column, int width, const char* v) {
      return *v ? row({{column + at, std::string(static_cast<size_t>(width - static_cast<int>(std::strlen(v))), ' ') + v}}) : "";
    };
    EXPECT_EQ(screen(7), row({{57 + at, right(5, c.a)}})) << c.k << " " << c.d;
    EXPECT_EQ(screen(8), row({{57 + at, right(5, c.b)}})) << c.k << " " << c.d;
    EXPECT_EQ(screen(9), row({{57 + at, right(5, c.one)}})) << c.k << " " << c.d;
    EXPECT_EQ(screen(10), row({{57 + at, right(5, c.many)}})) << c.k << " " << c.d;
    EXPECT_EQ(screen(11), row({{57 + at, right(5, c.c)}})) << c.k << " " << c.d;
    EXPECT_EQ(screen(12), value(54, 8, c.d12)) << c.k << " " << c.d;
    EXPECT_EQ(screen(13), value(54, 8, c.d13)) << c.k << " " << c.d;
    EXPECT_EQ(screen(14), value(54, 8, c.d14)) << c.k << " " << c.d;
    EXPECT_EQ(screen(15), value(54, 8, c.d15)) << c.k << " " << c.d;
  }
}

// The sum of products and covariance lines: shown when p is available and
// c1 > 0; the covariance also needs both sums; (6 - 4 x 5 / 2) / 2 = -2.
TEST_F(Screen, ProductsAndCovariance) {
  struct Case {
    int p, c1, d1, d2;
    bool line16;
    // Kept as text because 0 and negative numbers are real results: 100 - 20 x 20 / 4 = 0 must be
    // shown, while "" means the row stays blank.
    const char* covariance;
  } cases[] = {
      {6, 2, 4, 5, true, "-2"}, {-1, 2, 4, 5, false, ""}, {6, 0, 4, 5, false, ""},
      {6, 2, 4, -1, true, ""},  {6, 2, -1, 5, true, ""},  {100, 4, 20, 20, true, "0"},
  };
  for (const Case& c : cases) {
    for (int k = 0; k < kStatCount; ++k) ZMrob[k] = 0;
    ZMrob[kStatP] = c.p;
    ZMrob[kStatC1] = c.c1;
    ZMrob[kStatD1] = c.d1;
    ZMrob[kStatD2] = c.d2;
    // Rows left by the previous case would otherwise pass for output of this one, or hide that a
    // line was left out.
    CLREKR();
    SZUsum7();
    EXPECT_EQ(screen(16), c.line16 ? row({{0, pl("Suma iloczynów")}, {58, right(8, c.p)}}) : "") << c.p << " " << c.c1;
    EXPECT_EQ(screen(17), *c.covariance ? row({{0, "Kowariancja:"}, {58, right(8, std::stol(c.covariance))}}) : "")
        << c.p << " " << c.c1 << " " << c.d1 << " " << c.d2;
  }
}

}  // namespace

}  // namespace stats_test
