// The statistics classifiers: each one on its texts and labels in each of
// the four code pages, the class-count and parameter queries, the text
// table of classifiers 8 and 12, and the co-occurrence listing of
// classifier 12.  Today is the tests' clock: 2024-03-05.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/KODUJ.h"
#include "loans/lib/JOXALG.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXLAX.h"
#include "loans/lib/JOXSTA.h"
#include "platform/dosfile.h"
#include "statstext.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace classifiers_test {

namespace {

using statstest::inPage;
using statstest::subfield;

// A test picks a classifier for a row with use(), runs a text through classify() and passes the
// class number to labelOf(). saved_ holds the globals these tests overwrite. ALGbuf is not among
// them, so the test that sets it has to clear it itself.
class Classifiers : public ::testing::Test {
 protected:
  // Starts each test from a zeroed description with one row in use. The row count matters to
  // classifier 12, which is accepted in row 0 here but refused in the second of two rows.
  void SetUp() override {
    LAXopis = {};
    LAXopis.n = 1;
  }
  void use(int row, int alg, int par) {
    LAXopis.classifier[row] = static_cast<uint8_t>(alg);
    LAXopis.parameter[row] = static_cast<int16_t>(par);
  }
  // ALGORt gets no length, only the pointer, so the text must end in a NUL; c_str() supplies it.
  // The row picks the classifier and parameter, so use() has to come first.
  int classify(int row, const std::string& text) {
    return loans::ALGORt(row, reinterpret_cast<const uint8_t*>(text.c_str()));
  }
  // ROGAL takes no class argument. It reads the class from currentClass of the row, so the number
  // is stored there first. ROGAL returns the label's length and writes no terminator, which is why
  // the string is built from n.
  std::string labelOf(int row, int cls) {
    LAXopis.currentClass[row] = static_cast<int16_t>(cls);
    char line[32];
    // The filler makes an extra byte after the label visible: if ROGAL wrote a NUL or a blank at
    // line[n], the '#' there would be gone. The longest labels in the tables, such as "lit. dziec.
    // IV", take exactly 14 characters.
    std::memset(line, '#', sizeof line);
    const int n = loans::ROGAL(row, line);
    EXPECT_LE(n, 14);
    EXPECT_EQ(line[n], '#') << "nothing written past the label";
    return std::string(line, n);
  }
  // A reference to the global itself, so what the tests write through the short name is what ALGOR
  // and ROGAL see.
  loans::StatisticsDescription& LAXopis = loans::LAXopis;
  qeltest::SavedGlobals saved_{wsklitM, loans::LAXopis, loans::ALGtabN};
};

// One text and its expected result. Class 0 goes with the label "?", meaning that the classifier
// could not place the text. For classifier 3 the class follows from the age: with parameter 0,
// 2009 gives 15 years and class 1 "do 15 lat", while 2008 gives 16 and class 2 "16 - 19 lat". With
// parameter 1, 1925 gives 99 years and still falls in class 10, but 1924 gives 100 and class 0.
struct Case {
  int alg, par;
  const char* text;  // UTF-8
  int cls;
  const char* label;  // UTF-8, Mazovia in the results
};

// Expected classes and labels from the classifiers' rules.
const Case kCases[] = {
    // 1: leading number, or the letter at position n
    {1, 0, "7a", 7, "7"},
    {1, 0, "12", 12, "12"},
    {1, 0, "15", 15, "15"},
    {1, 0, "16", 0, "?"},
    {1, 0, "0", 0, "?"},
    {1, 0, "123", 12, "12"},
    {1, 0, "x1", 0, "?"},
    {1, 0, "7", 7, "7"},
    {1, 3, "ab", 0, "?"},
    {1, 3, "abC", 3, "C"},
    {1, 1, "ąb", 0, "?"},
    {1, 2, "żz", 26, "Z"},
    // 2: sex
    {2, 0, "1", 1, "1"},
    {2, 0, "2x", 2, "2"},
    {2, 1, "m", 1, "M"},
    {2, 1, "K", 2, "K"},
    {2, 2, "k", 1, "K"},
    {2, 2, "M", 2, "M"},
    {2, 1, "ż", 0, "?"},
    // 3: age in 2024
    {3, 0, "2025", 0, "?"},
    {3, 0, "abc", 0, "?"},
    {3, 0, "2009", 1, "do 15 lat"},
    {3, 0, "2008", 2, "16 - 19 lat"},
    {3, 0, " 1990 r.", 4, "od 30 lat"},
    {3, 1, "2015", 1, "do  9 lat"},
    {3, 1, "1944", 10, "od 80 lat"},
    {3, 1, "1925", 10, "od 80 lat"},
    {3, 1, "1924", 0, "?"},
    {3, 2, "2010", 1, "do 14 lat"},
    {3, 3, "1980", 4, "25 - 44 lat"},
    {3, 3, "1964", 5, "45 - 60 lat"},
    {3, 4, "2000", 2, "od 16 lat"},
    {3, 5, "2012", 2, " 6 - 12 lat"},
    // 4: occupation
    {4, 0, "p", 1, "robotnicy"},
    {4, 0, "R", 2, "chłopi"},
    {4, 0, "n", 13, "niezatr."},
    {4, 0, "x", 0, "?"},
    {4, 2, "xxS", 8, "studenci"},
    {4, 2, "xx", 0, "?"},
    {4, 0, "m", 7, "młodzież"},
    {4, 10, "emeryt", 3, "emeryci"},
    {4, 10, "pan", 1, "pracujący"},
    {4, 10, "ł", 0, "?"},
    {4, 11, "I", 4, "I"},
    // 5: village or town
    {5, 0, "wieś", 1, "wieś"},
    {5, 1, "xM", 2, "miasto"},
    {5, 0, "świat", 0, "?"},
    {5, 3, "ab", 0, "?"},
    // 6: classification symbols and marks
    {6, 0, "82-1", 2, "lit.piękna d."},
    {6, 0, "82-1/-2", 2, "lit.piękna d."},
    {6, 0, "82-93 (x)", 1, "lit.piękna mł."},
    {6, 0, "K 884-3", 3, "inna lit."},
    {6, 0, "5", 3, "inna lit."},
    {6, 1, "8", 1, "lit. piękna"},
    {6, 1, "5", 2, "inna lit."},
    {6, 2, "82-93", 12, "82-93"},
    {6, 2, "82-93a", 0, "?"},
    {6, 2, "iv", 21, "IV"},
    {6, 3, "159.9", 5, "159.9"},
    {6, 3, "943.8", 51, "943.8"},
    {6, 4, "dd", 4, "lit. dziec. IV"},
    {6, 4, "F", 6, "filmy"},
    {6, 5, "km", 5, "km"},
    {6, 6, "C", 4, "czasopisma"},
    {6, 6, "82-1", 2, "lit.piękna d."},
    {6, 7, "III/PRZ", 14, "III/PRZ"},
    {6, 8, "82-93", 1, "lit.piękna dz."},
    {6, 8, "82", 2, "inna lit."},
    {6, 9, "82-93", 2, "lit. piękna mł"},
    {6, 10, "821.162.1-3", 1, "lit. piękna d."},
    {6, 10, "82-93", 2, "lit. piękna mł"},
    {6, 10, "82-9x", 3, "inna lit."},
    {6, 10, "abc", 3, "inna lit."},
    {6, 10, "82(-1)", 1, "lit. piękna d."},
    {6, 11, "82(-1)", 3, "inna lit."},
    {6, 11, "82(091)-3", 3, "inna lit."},
    {6, 11, "82- 1", 1, "lit. piękna d."},
    {6, 12, "IV", 1, "lit. piękna mł"},
    {6, 12, "OP", 0, "?"},
    {6, 12, "821.1", 2, "lit. piękna d."},
    {6, 12, "5", 3, "lit. pop.nauk."},
    {6, 12, "4", 0, "?"},
    {6, 12, "81", 3, "lit. pop.nauk."},
    {6, 12, "82(091)", 3, "lit. pop.nauk."},
    {6, 12, "821-1", 0, "?"},
    {6, 13, "OP", 1, "lit. piękna mł"},
    {6, 13, "*", 0, "?"},
    {6, 13, "821-1", 2, "lit. piękna d."},
    {6, 14, "I", 5, "inna lit."},
    {6, 14, "x", 5, "inna lit."},
    {6, 14, "82-93", 2, "lit. piękna mł"},
    {6, 15, "82-1", 1, "lit. piękna d."},
    {6, 16, "cz", 5, "czasopisma"},
    {6, 16, "PR", 8, "prasa"},
    {6, 16, "I", 9, "inne"},
    {6, 17, "x", 6, "inne"},
    {6, 17, "82-1", 5, "inna lit."},
    {6, 18, "82-1x", 11, "82-1"},
    {6, 18, "8x", 12, "8"},
    {6, 19, "ROx", 5, "r. czas obcoj."},
    {6, 19, "R", 6, "r. czasopism  "},
    {6, 19, "ZB", 22, "inne 2        "},
    {6, 19, "ł", 0, "?"},
    // 7: language codes
    {7, 0, "pol", 6, "polski"},
    {7, 0, "eng", 1, "angielski"},
    {7, 0, "de", 5, "niemiecki"},
    {7, 0, "xx", 0, "?"},
    {7, 0, "łac.", 4, "łacina"},
    {7, 0, "Wł", 8, "włoski"},
    {7, 0, " - hu", 42, "węgierski"},
    {7, 0, "ZH", 12, "chiński"},
    // 9: date in a period, today 2024.03.05
    {9, 0, "2024.01.01", 1, "bież. rok"},
    {9, 0, "2023.12.31", 0, "?"},
    {9, 0, "2024-03-05", 0, "?"},
    {9, 1, "2024.02.10", 1, "bież.kwartał"},
    {9, 1, "2024.04.01", 0, "?"},
    {9, 2, "2024.03.31", 1, "bież.miesiąc"},
    {9, 3, "2024.03.05", 1, "dziś"},
    {9, 3, "2024.03.04", 0, "?"},
    {9, 4, "2024", 1, "bież. rok"},
    {9, 4, "2024 r.", 1, "bież. rok"},
    {9, 5, "2023.06.01", 1, "ub. rok"},
    {9, 6, "2023.10.15", 1, "ub. kwartał"},
    {9, 6, "2023.09.30", 0, "?"},
    {9, 7, "2024.02.29", 1, "ub. miesiąc"},
    {9, 8, "2024.03.04", 1, "wczoraj"},
    {9, 9, "2023", 1, "ub. rok"},
    {9, 9, "20x3", 0, "?"},
    // 10: number in ranges
    {10, 0, "12 zł", 4, " 10- 14"},
    {10, 0, "abc", 1, "Brak liczby"},
    {10, 0, "1000", 22, "od 100"},
    {10, 0, "0", 2, "  0-  4"},
    {10, 3, "7 500", 3, " 5K-10K"},
    {10, 5, "1 200 000", 4, "1,0M-1,5M"},
    {10, 7, "12345678901234567890", 22, "od 1000M"},
    // 11: two marks at the end
    {11, 0, "xyz +!", 5, "Wypożycz."},
    {11, 0, "xyz ++", 2, "++"},
    {11, 0, "x+!", 1, "Brak znacz."},
    {11, 0, "xyz !?", 16, "!?"},
    {11, 0, " -!", 9, "-!"},
    {11, 0, "ab", 1, "Brak znacz."},
};

TEST_F(Classifiers, ClassesAndLabelsInEachCodePage) {
  for (int cp = 0; cp < 4; ++cp) {
    // Must agree with the page given to subfield() below, since the classifiers read the bytes of
    // the text according to wsklitM. A mismatch would show up in rows with Polish letters, such as
    // "łac." or "ż".
    wsklitM = static_cast<int8_t>(cp);
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << "page " << cp << " alg " << c.alg << "/" << c.par << " «" << c.text << "»");
      use(0, c.alg, c.par);
      const int cls = classify(0, subfield(c.text, cp));
      EXPECT_EQ(cls, c.cls);
      // The expected label stays in page 0 for every cp: the classifiers' fixed labels come out in
      // Mazovia whatever the database's page is. The texts collected by classifier 8 behave
      // differently and come back in the database's page.
      EXPECT_EQ(labelOf(0, cls), inPage(c.label, 0));
    }
  }
}

// The labels of classifier 10's ranges: the first two, the last two and the
// top label of each parameter.
TEST_F(Classifiers, RangeLabelsOfEveryParameter) {
  // Row n belongs to parameter n and the columns follow kClasses. Classes 2 to 21 are twenty equal
  // ranges, 22 is everything above them and 1 is a text without a number. With parameter 0 the
  // step is 5, so 12 lies in the third range, " 10- 14", which is class 4.
  const char* const kLabels[8][5] = {
      {"  0-  4", "  5-  9", " 90- 94", " 95- 99", "od 100"},
      {"  0- 49", " 50- 99", "900-949", "950-999", "od 1K"},
      {"   0- 499", " 500- 999", "9000-9499", "9500-9999", "od 10K"},
      {" 0 - 5K", " 5K-10K", "90K-95K", "95K-100K", "od 100K"},
      {"  0 - 50K", " 50K-100K", "900K-950K", "950K-1000K", "od 1M"},
      {" 0 - 0,5M", "0,5M-1,0M", "9,0M-9,5M", "9,5M-10M", "od 10M"},
      {" 0 - 5M", " 5M-10M", "90M-95M", "95M-100M", "od 100M"},
      {"  0 - 50M", " 50M-100M", "900M-950M", "950M-1000M", "od 1000M"},
  };
  const int kClasses[5] = {2, 3, 20, 21, 22};
  for (int n = 0; n < 8; ++n) {
    use(0, 10, n);
    // Position -1 asks for the number of classes instead of classifying. The 23 includes class 0,
    // so the valid classes run from 0 to 22.
    EXPECT_EQ(loans::ALGOR(0, -1), 23);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(labelOf(0, kClasses[k]), kLabels[n][k]) << n << " class " << kClasses[k];
    EXPECT_EQ(labelOf(0, 1), "Brak liczby");
  }
  use(0, 10, 2);
  // A range's lower end is (class - 2) times the step: for parameter 2 the step is 500, so class
  // 10 starts at 8 * 500 = 4000. The checks after it do the same with class 4, where the lower end
  // is twice the step.
  EXPECT_EQ(labelOf(0, 10), "4000-4499");
  use(0, 10, 3);
  EXPECT_EQ(labelOf(0, 4), "10K-15K");
  use(0, 10, 4);
  EXPECT_EQ(labelOf(0, 4), "100K-150K");
  use(0, 10, 5);
  EXPECT_EQ(labelOf(0, 4), "1,0M-1,5M");
}

// Class counts by classifier and parameter; parameters outside the range
// and classifiers that do not exist are refused.
TEST_F(Classifiers, ClassCountsAndParameterQueries) {
  // count is the answer to position -1 and asked the answer to position -2. An asked of 1 marks a
  // classifier that takes a parameter; 7, 11 and 12 answer 0 and accept only parameter 0. An
  // out-of-range parameter turns count into -1 but leaves asked as it was, as 1/9 and 1/10 show.
  struct Count {
    int alg, par, count, asked;
  } const kCounts[] = {
      {1, 0, 16, 1},  {1, 9, 27, 1},   {2, 2, 3, 1},   {3, 0, 5, 1},   {3, 1, 11, 1},  {3, 2, 5, 1},
      {3, 3, 7, 1},   {3, 4, 3, 1},    {3, 5, 9, 1},   {4, 9, 14, 1},  {4, 10, 5, 1},  {4, 11, 5, 1},
      {5, 9, 3, 1},   {6, 0, 4, 1},    {6, 3, 52, 1},  {6, 7, 36, 1},  {6, 19, 23, 1}, {7, 0, 43, 0},
      {8, 0, 501, 1}, {8, 12, 501, 1}, {9, 9, 2, 1},   {10, 7, 23, 1}, {11, 0, 18, 0}, {12, 0, 101, 0},
      {1, 10, -1, 1}, {2, 3, -1, 1},   {3, 6, -1, 1},  {4, 12, -1, 1}, {5, 10, -1, 1}, {6, 20, -1, 1},
      {7, 1, -1, 0},  {8, 13, -1, 1},  {9, 10, -1, 1}, {10, 8, -1, 1}, {11, 1, -1, 0}, {12, 1, -1, 0},
  };
  // Class counts of classifier 6 for parameters 0 to 19, class 0 included. Parameter 3 has 52, so
  // its last class is 51, the one that "943.8" gets in kCases. Adding a class to a parameter means
  // changing its number here too.
  const int kCount6[20] = {4, 3, 22, 52, 7, 7, 5, 36, 3, 5, 4, 4, 5, 5, 6, 5, 10, 7, 14, 23};
  for (const Count& c : kCounts) {
    SCOPED_TRACE(testing::Message() << c.alg << "/" << c.par);
    use(0, c.alg, c.par);
    EXPECT_EQ(loans::ALGOR(0, -1), c.count);
    EXPECT_EQ(loans::ALGOR(0, -2), c.asked);
  }
  for (int p = 0; p < 20; ++p) {
    use(0, 6, p);
    EXPECT_EQ(loans::ALGOR(0, -1), kCount6[p]) << p;
  }
  // With an unknown classifier both queries answer -1, unlike a bad parameter, where the second
  // query still answers.
  for (int alg : {0, 13, 99}) {
    use(0, alg, 0);
    EXPECT_EQ(loans::ALGOR(0, -1), -1) << alg;
    EXPECT_EQ(loans::ALGOR(0, -2), -1) << alg;
  }
  // Classifier 12 only in the first row.
  LAXopis.n = 2;
  use(0, 1, 0);
  use(1, 12, 0);
  // The same classifier and parameter gave 101 and 0 in row 0 above; only the row differs.
  EXPECT_EQ(loans::ALGOR(1, -1), -1);
  EXPECT_EQ(loans::ALGOR(1, -2), -1);
}

// Classifier 8: texts numbered in the order met, compared upper-cased on
// their first n characters; Polish letters fold in each code page; a full
// table gives class 0; the parameter query empties the table.
TEST_F(Classifiers, DistinctTextsInEachCodePage) {
  for (int cp = 0; cp < 4; ++cp) {
    SCOPED_TRACE(cp);
    wsklitM = static_cast<int8_t>(cp);
    use(0, 8, 3);
    // This call is needed for more than its answer. It empties the text table, and without it the
    // second page would start with the entries of the first, so "Żółw" would not get class 1
    // again.
    ASSERT_EQ(loans::ALGOR(0, -2), 1);
    // With n = 3 the entries become ŻÓŁ 1, ABC 2 and ŻÓ 3. "ŻÓŁTY" is cut to ŻÓŁ and "ABCD" to
    // ABC, so they find the existing entries instead of adding new ones.
    EXPECT_EQ(classify(0, subfield("Żółw", cp)), 1);
    EXPECT_EQ(classify(0, subfield("abc", cp)), 2);
    EXPECT_EQ(classify(0, subfield("ŻÓŁTY", cp)), 1);
    EXPECT_EQ(classify(0, subfield("żó", cp)), 3) << "shorter text: its own entry";
    EXPECT_EQ(classify(0, subfield("ABCD", cp)), 2);
    // The label is the stored entry, upper-cased and cut to three characters, still in the page in
    // which the text came.
    EXPECT_EQ(labelOf(0, 1), inPage("ŻÓŁ", cp));
    EXPECT_EQ(labelOf(0, 3), inPage("ŻÓ", cp));
  }
  use(0, 8, 0);
  ASSERT_EQ(loans::ALGOR(0, -2), 1);
  EXPECT_EQ(classify(0, subfield("Abcdefghijklmn", 0)), 1);
  // Parameter 0 stands for twelve characters. The two texts first differ at the thirteenth, so
  // they share class 1.
  EXPECT_EQ(classify(0, subfield("abcdefghijklXY", 0)), 1) << "twelve characters compared";
  EXPECT_EQ(labelOf(0, 1), "ABCDEFGHIJKL");
  // Class 1 is already taken by the long text, so t1 gets 2 and the last text fills the table.
  // ASSERT stops at the first wrong number, because the later ones would be wrong as well.
  for (int i = 1; i < loans::kTabTekMax; ++i) ASSERT_EQ(classify(0, subfield("t" + std::to_string(i), 0)), i + 1);
  EXPECT_EQ(classify(0, subfield("one more", 0)), 0) << "a full table";
  // A full table refuses new texts only; one already in it is still found. t499 was added with i =
  // 499 and so has class 500.
  EXPECT_EQ(classify(0, subfield("t499", 0)), 500);
  EXPECT_EQ(labelOf(0, 0), "?");
}

// ALGOR's positions count from the record buffer.
TEST_F(Classifiers, PositionsInTheRecordBuffer) {
  // "pol" starts at 2, after the two filler bytes. It takes three letters and one ending byte, so
  // "de" starts at 6. Those are the positions passed to ALGOR below.
  const std::string buffer = "xx" + subfield("pol", 0) + subfield("de", 0);
  loans::ALGbuf = reinterpret_cast<const uint8_t*>(buffer.data());
  use(0, 7, 0);
  EXPECT_EQ(loans::ALGOR(0, 2), 6);
  EXPECT_EQ(loans::ALGOR(0, 6), 5);
  // The buffer is a local string, so the global pointer would dangle after the test.
  loans::ALGbuf = nullptr;
}

class Cooccurrence : public Classifiers {
 protected:
  // Calls the base version first, since overriding it would otherwise leave LAXopis uncleared.
  void SetUp() override {
    Classifiers::SetUp();
    char dir[] = "/tmp/lstat-coXXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so dir has to be a writable array and
    // path_ can be built only afterwards.
    ASSERT_NE(mkdtemp(dir), nullptr);
    path_ = std::string(dir) + "/co.wyn";
    dir_ = dir;
    loans::LAXzer();
  }
  void TearDown() override {
    ::unlink(path_.c_str());
    ::rmdir(dir_.c_str());
  }
  // Counts one document, given as its texts in UTF-8. All the strings are converted before the
  // first pointer is taken: a push_back to owned could move them and leave earlier pointers
  // dangling.
  void document(std::vector<std::string> texts, int cp) {
    std::vector<std::string> owned;
    for (const auto& t : texts) owned.push_back(subfield(t, cp));
    std::vector<const uint8_t*> p;
    for (const auto& t : owned) p.push_back(reinterpret_cast<const uint8_t*>(t.c_str()));
    EXPECT_EQ(loans::ALG12(p.data(), static_cast<int>(p.size())), 1);
  }
  // The order matters: PISZwynOtw opens the output, Rogal12 writes the counters into it, and
  // PISZwyn2 ends it before the file is read back. The old file goes first, so a previous page's
  // listing cannot be mistaken for the new one.
  std::string listing() {
    ::unlink(path_.c_str());
    EXPECT_EQ(loans::PISZwynOtw(path_.c_str(), false), 0);
    EXPECT_EQ(loans::Rogal12(), 0);
    loans::PISZwyn2();
    std::string data;
    EXPECT_TRUE(plat::read_file(path_, data));
    return data;
  }
  std::string path_, dir_;
};

// Each document adds to its singles, pairs and triples; the listing orders
// the texts by their index keys and is written in Windows 1250 from the
// database's code page.
TEST_F(Cooccurrence, CountsAndListingInEachCodePage) {
  for (int cp = 0; cp < 4; ++cp) {
    SCOPED_TRACE(cp);
    wsklitM = static_cast<int8_t>(cp);
    // The counters add up over documents, so they are cleared for each page. The query below
    // empties the text table, so the indexes start over as well.
    loans::LAXzer();
    use(0, 12, 0);
    ASSERT_EQ(loans::ALGOR(0, -2), 0);
    // The second "b" adds nothing: B ends with 2, one each for the first and third documents. The
    // index of a text is fixed by its first appearance and kept through the later documents.
    document({"b", "ŻUK", "b"}, cp);  // "?" 0, B 1, ŻUK 2
    document({"żuk", "c", "a"}, cp);  // C 3, A 4
    document({"c", "b", "żuk"}, cp);
    // Four different texts and the "?" entry at index 0.
    EXPECT_EQ(loans::ALGtabN, 5);
    EXPECT_EQ(loans::LAXlicz[1], 2);
    EXPECT_EQ(loans::LAXlicz[2], 3);
    // LAXlicz holds 100 single counters, then the pairs at 100 + 100 * i + j, then the triples at
    // 10100 + 10000 * i + 100 * j + k, with the indexes ascending. B and ŻUK are 1 and 2, so their
    // pair is at 302 - 100 = 202. It occurs in the first and third documents.
    EXPECT_EQ(loans::LAXlicz[100 + 100 * 1 + 2], 2);
    EXPECT_EQ(loans::LAXlicz[100 + 100 * 2 + 3], 2);
    EXPECT_EQ(loans::LAXlicz[10100 + 10000 * 2 + 100 * 3 + 4], 1);
    EXPECT_EQ(loans::LAXlicz[10100 + 10000 * 1 + 100 * 2 + 3], 1);
    auto pad = [](std::string s, std::size_t n) {
      s.resize(n, ' ');
      return s;
    };
    auto count = [](int v) {
      std::string s = std::to_string(v);
      return std::string(6 - s.size(), ' ') + s;
    };
    const std::string zuk = inPage("ŻUK", 3);  // Windows 1250
    // Sorting is by key, not by index, so A comes first although its index is 4. Within a pair the
    // lower index still leads: C is 3 and A is 4, which gives "C A" and not "A C". Combinations
    // that never occurred, such as A with B, have no line. The last text of a line is padded to
    // 19, the ones before it to 15.
    const std::string expected =
        pad("A", 19) + count(1) + "\r\n" + pad("B", 19) + count(2) + "\r\n" + pad("C", 19) + count(2) + "\r\n" +
        pad(zuk, 19) + count(3) + "\r\n" + "\r\n" +
        // pairs: first text in key order, second in key order, lower index first
        pad("B", 15) + pad("C", 19) + count(1) + "\r\n" + pad("B", 15) + pad(zuk, 19) + count(2) + "\r\n" +
        pad("C", 15) + pad("A", 19) + count(1) + "\r\n" + pad(zuk, 15) + pad("A", 19) + count(1) + "\r\n" +
        pad(zuk, 15) + pad("C", 19) + count(2) + "\r\n" + "\r\n" +
        // triples
        pad("B", 15) + pad(zuk, 15) + pad("C", 19) + count(1) + "\r\n" + pad(zuk, 15) + pad("C", 15) +
        pad("A", 19) + count(1) + "\r\n";
    EXPECT_EQ(listing(), expected);
  }
}

// Only the first 100 occurrences of a document are counted; a full table
// gives the "?" entry.
TEST_F(Cooccurrence, FullTableGivesTheQuestionMark) {
  use(0, 12, 0);
  ASSERT_EQ(loans::ALGOR(0, -2), 0);
  std::vector<std::string> texts;
  for (int i = 1; i <= 120; ++i) texts.push_back("t" + std::to_string(i));
  document(texts, 0);
  // t1 to t99 take indexes 1 to 99, which with "?" makes 100. t100 is the hundredth occurrence and
  // finds the table full, so it counts as "?"; t101 to t120 are past the limit and not counted.
  EXPECT_EQ(loans::ALGtabN, 100);
  EXPECT_EQ(loans::LAXlicz[0], 1) << "texts past the table's 99 new entries";
  EXPECT_EQ(loans::LAXlicz[99], 1);
  // Since the indexes ascend, 97, 98, 99 is the highest triple, at 989999. A smaller LAXlicz would
  // be overrun here.
  EXPECT_EQ(loans::LAXlicz[10100 + 10000 * 97 + 100 * 98 + 99], 1) << "the largest counter";
}

}  // namespace

}  // namespace classifiers_test
