// The text export: documents of a small database written as STANDARD and
// MARC text against bytes written out by hand, the indicator rules, line
// breaking, a disk that fills during an export, the hierarchy walk, and the
// input buffer of exchange readers.
#include <gtest/gtest.h>
#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "console/MENU.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"
#include "platform/dosfile.h"
#include "retfix.h"
#include "retrieval/WEWY1.h"
#include "retrieval/WEWY2.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "tests/support/fixture.h"
#include "tests/support/globals.h"
#include "tests/support/inproc.h"

namespace wewy2_test {

namespace {

std::string slurp(const std::string& name) {
  std::string data;
  plat::read_file(name, data);
  return data;
}

const char* const kExportStructure =
    "field 100\nsub a\nsub b\n"
    "field 200\nsub a\n"
    "field 245\nsub a\nsub b\n"
    "field 650\nsub x\n"
    "field 246\nsub \\xFC\\xFC\nsub a\n";

class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::make_unique<qeltest::SavedGlobals>(RDwy, CzyNum, TABjak, EKSdlw, MENwskIm, NrKol, pp0, NrSep,
                                                     FDwy, FDwyTxt, nrdok, wsknaz);
    RDwy = 0;
    CzyNum = 0;
    TABjak = 0;
    EKSdlw = 80;
    MENwskIm = 0;
    pp0 = -1;
    NrSep = -1;
  }
  void TearDown() override {
    if (FDwy >= 0) plat::close_settled(FDwy);
    FDwy = -1;
    plat::set_fault_injector(nullptr);
    qeltest::drop_script();
    rettest::closeAll();
  }
  // Builds the database with the documents and writes each of them to the
  // file in text mode; the file's bytes.
  std::string exportOf(const std::string& docs) {
    static int built = 0;
    numbers_ = rettest::fresh("wyj" + std::to_string(++built), std::string(kExportStructure) + docs);
    FDwy = plat::open("wyj.txt", O_CREAT | O_WRONLY | O_TRUNC, 0664);
    FDwyTxt = 1;
    for (int32_t d : numbers_) {
      nrdok = d;
      EXPECT_EQ(CZYTbaz(0, d), 0);
      EXPECT_EQ(WYP1wpr(), 0);
    }
    plat::close_settled(FDwy);
    FDwy = -1;
    return slurp("wyj.txt");
  }
  qeltest::ScratchDir dir_;
  std::unique_ptr<qeltest::SavedGlobals> saved_;
  std::vector<int32_t> numbers_;
};

struct ExportCase {
  const char* what;
  int form;    // RDwy
  int table;   // TABjak
  int number;  // CzyNum
  const char* docs;
  const char* expected;
};

class ExportForms : public Export, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(ExportForms, Bytes) {
  const ExportCase& c = GetParam();
  RDwy = c.form;
  TABjak = c.table;
  CzyNum = c.number;
  EXPECT_EQ(exportOf(c.docs), c.expected) << c.what;
}

const ExportCase kForms[] = {
    {"STANDARD with names", 0, 0, 0,
     "doc\n100 $a Mickiewicz, Adam\n245 $a Pan Tadeusz $b czyli 100% ~R\n",
     "\r\n\r\n100 a Mickiewicz, Adam\r\n245 a Pan Tadeusz b czyli 100~R ~~R"},
    {"MARC", 1, 0, 0,
     "doc\n100 $a Mickiewicz, Adam\n245 $a Pan Tadeusz $b czyli 100% ~R\n",
     "\r\n\r\n100  %aMickiewicz, Adam\r\n245  %aPan Tadeusz %bczyli 100~R ~~R"},
    {"two documents", 1, 0, 0, "doc\n650 $x a\ndoc\n650 $x b\n", "\r\n\r\n650  %xa\r\n\r\n650  %xb"},
    {"table 0: 200 has an indicator 1 rule, its bars go", 1, 0, 0, "doc\n200 $a Abc|Pan\n",
     "\r\n\r\n2003 %aAbcPan"},
    {"table 2: 245 has an indicator 2 rule only, the bar stays", 1, 2, 0, "doc\n245 $a 1234|Tytul\n",
     "\r\n\r\n245 4%a1234|Tytul"},
    {"bit 0x100 drops every bar", 1, 0x102, 0, "doc\n245 $a 1234|Tytul\n", "\r\n\r\n245 4%a1234Tytul"},
    {"no bar: indicator 0", 1, 2, 0, "doc\n245 $a Tytul\n", "\r\n\r\n245 0%aTytul"},
    {"ten characters before the bar give a blank", 1, 2, 0, "doc\n245 $a 0123456789|x\n",
     "\r\n\r\n245  %a0123456789|x"},
    {"table 8 has no rules", 1, 8, 0, "doc\n200 $a Abc|Pan\n", "\r\n\r\n200  %aAbc|Pan"},
    {"0xBA is dropped", 0, 0, 0, "doc\n650 $x a\\xBAb\n", "\r\n\r\n650 x ab"},
    {"a field of empty subfields writes nothing", 1, 0, 0, "doc\n650 $x a\n", "\r\n\r\n650  %xa"},
    // The indicators as the readers store them: "!" the fill character,
    // "." one not given (from the table; none in table 8: a blank).
    {"stored indicators: \"!\" is the fill character", 1, 8, 0, "doc\n246 $\xFC\xFC 1! $a x\n",
     "\r\n\r\n2461|%ax"},
    {"stored indicators: \".\" not given", 1, 8, 0, "doc\n246 $\xFC\xFC !. $a x\n", "\r\n\r\n246| %ax"},
};
INSTANTIATE_TEST_SUITE_P(Forms, ExportForms, ::testing::ValuesIn(kForms));

// An indicator taken from the table, for the field at the first stored
// entry: '0' + the characters before the '|' of the first of the row's
// subfields present, '0' without a '|', blank for ten or more, for no row
// in the current table or none of its subfields in the field.
TEST_F(Export, IndicatorFromTheTable) {
  struct Case {
    const char* doc;
    int table, indicator;
    char result;
  } cases[] = {
      {"doc\n245 $a 1234|Tytul\n", 2, 2, '4'},
      {"doc\n245 $a 1234|Tytul\n", 2, 1, ' '},  // 245 has no indicator 1 row
      {"doc\n245 $a Tytul\n", 2, 2, '0'},
      {"doc\n245 $a |Tytul\n", 2, 2, '0'},      // nothing before the bar
      {"doc\n245 $a 012345678|x\n", 2, 2, '9'},
      {"doc\n245 $a 0123456789|x\n", 2, 2, ' '},
      {"doc\n245 $b Tytul|x\n", 2, 2, ' '},     // the row's subfield a is absent
      {"doc\n200 $a Abc|Pan\n", 0, 1, '3'},
      {"doc\n200 $a Abc|Pan\n", 1, 1, '3'},     // table 1's own row for 200
      {"doc\n245 $a 1234|Tytul\n", 0, 2, ' '},  // 245's row holds in tables 2 and 3
      {"doc\n200 $a Abc|Pan\n", 8, 1, ' '},     // a table above 7
      {"doc\n650 $x Abc|Pan\n", 2, 1, ' '},     // a tag without rows
  };
  int built = 0;
  for (const Case& c : cases) {
    const std::vector<int32_t> n =
        rettest::fresh("ind" + std::to_string(++built), std::string(kExportStructure) + c.doc);
    ASSERT_EQ(CZYTbaz(0, n[0]), 0);
    TABjak = c.table;
    EXPECT_EQ(WYP1wpr5(0, c.indicator), c.result) << c.doc << " table " << c.table << " indicator " << c.indicator;
  }
  EXPECT_EQ(WYP1wpr5(-1, 1), ' ');
  EXPECT_EQ(WYP1wpr5(OPIdok1.h.count, 1), ' ');
}

// The writer's steps, each against the column it leaves (NrKol): blanks
// and indents capped at six, a break that is one blank with CzyNum 2, the
// number line's two forms, heads and words that start a continuation line
// at the width (MARC's first subfield and first word never), the bars a
// MARC field drops.
TEST_F(Export, TheWritersStepsAndTheColumnTheyLeave) {
  struct Case {
    const char* what;
    int form, number, column;  // RDwy, CzyNum, NrKol before
    void (*step)();
    int after;
  } cases[] = {
      {"three bytes", 0, 0, 4, [] { WYP1wri("abc", 3); }, 7},
      {"two blanks", 0, 0, 4, [] { WYP1sp(2); }, 6},
      {"no blank", 0, 0, 4, [] { WYP1sp(0); }, 4},
      {"nine blanks are six", 0, 0, 4, [] { WYP1sp(9); }, 10},
      {"a new line indented by 3", 0, 0, 40, [] { WYP1nl(3); }, 3},
      {"an indent of 8 is 6", 0, 0, 40, [] { WYP1nl(8); }, 6},
      {"a break", 0, 0, 40, [] { WYP1nl1(5); }, 5},
      {"CzyNum 1 breaks too", 1, 1, 40, [] { WYP1nl1(5); }, 5},
      {"CzyNum 2: a blank", 1, 2, 40, [] { WYP1nl1(5); }, 41},
      {"nrdok = and 8 places", 1, 1, 40, [] { WYP1wprn(); }, 15},
      {"the number and two blanks", 1, 2, 40, [] { WYP1wprn(); }, 6},
      {"MARC head, first subfield, at the edge", 1, 0, 70, [] { WYP1wpr6(1, 10, -1, 0); }, 72},
      {"MARC head, later subfield, past the edge", 1, 0, 70, [] { WYP1wpr6(1, 10, -1, 1); }, 7},
      {"MARC head, later subfield, within", 1, 0, 60, [] { WYP1wpr6(1, 10, -1, 1); }, 62},
      {"no head, past the edge", 0, 0, 70, [] { WYP1wpr6(1, 10, 0, 0); }, 5},
      {"no head, within", 0, 0, 10, [] { WYP1wpr6(1, 10, 0, 0); }, 10},
      {"a name and a blank", 0, 0, 10, [] { WYP1wpr6(1, 10, 1, 0); }, 12},
      {"a word within the width", 0, 0, 10, [] { WYP1wpr7(1, false); }, 14},
      {"a word past the width", 0, 0, 76, [] { WYP1wpr7(1, false); }, 9},
      {"MARC's first word stays", 1, 0, 76, [] { WYP1wpr7(1, false); }, 80},
      {"its bar dropped", 1, 0, 10, [] { WYP1wpr7(1, true); }, 13},
      {"the indicators", 1, 0, 10, [] { WYP1wpr3(0); }, 12},
      {"MARC field head: tag and indicators", 1, 0, 40, [] { WYP1wpr2(0); }, 5},
      {"MARC field", 1, 0, 40, [] { WYP1wpr1(0); }, 11},
  };
  const std::vector<int32_t> n = rettest::fresh("steps", std::string(kExportStructure) + "doc\n650 $x ab|c\n");
  for (const Case& c : cases) {
    ASSERT_EQ(CZYTbaz(0, n[0]), 0);
    RDwy = c.form;
    CzyNum = c.number;
    nrdok = 1234;
    NrKol = c.column;
    c.step();
    EXPECT_EQ(NrKol, c.after) << c.what;
  }
}

TEST_F(Export, NumberLineAndNumberColumn) {
  RDwy = 1;
  CzyNum = 1;
  const std::string line = exportOf("doc\n650 $x a\n");
  char expected[64];
  std::snprintf(expected, sizeof expected, "\r\n\r\nnrdok =%8d\r\n650  %%xa", numbers_[0]);
  EXPECT_EQ(line, expected);
  CzyNum = 2;
  // One line per field, each opened by the number; no wrapping: a break
  // is a blank (after the blank that ends the word before it).
  const std::string longText(30, 'w');
  const std::string column = exportOf("doc\n650 $x " + longText + " " + longText + " " + longText + "\n245 $a t\n");
  const std::string n = std::to_string(numbers_[0]);
  EXPECT_EQ(column, "\r\n\r\n" + n + "   650  %x" + longText + " " + longText + "  " + longText + "\r\n" + n +
                        "   245  %at");
}

TEST_F(Export, ALongWordIsNeverSplit) {
  const std::string word(100, 'z');
  const std::string out = exportOf("doc\n650 $x krotkie " + word + " koniec\n");
  EXPECT_NE(out.find("\r\n     " + word + " "), std::string::npos);
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find("\r\n", start);
    if (end == std::string::npos) end = out.size();
    const std::string l = out.substr(start, end - start);
    if (l.find(word) == std::string::npos) {
      EXPECT_LE(l.size(), 80u) << l;
    }
    start = end + 2;
  }
}

TEST_F(Export, WordsWrapAtTheWidth) {
  EKSdlw = 40;
  // "650 x " is 6 columns; words of 9 + blank: four fit before 38.
  const std::string out = exportOf("doc\n650 $x aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee\n");
  EXPECT_EQ(out, "\r\n\r\n650 x aaaaaaaaa bbbbbbbbb ccccccccc \r\n     ddddddddd eeeeeeeee");
}

TEST_F(Export, TheSeparatorFieldComesFirst) {
  numbers_ = rettest::fresh("wyj", std::string(kExportStructure) + "doc\n100 $a A\n650 $x B\n");
  std::memcpy(SEPwe, "650", 4);
  rettest::keys("\\ENTE 650");
  ASSERT_EQ(WYP1pre(), 0);
  EXPECT_EQ(EKSdlw, 80);
  FDwy = plat::open("wyj.txt", O_CREAT | O_WRONLY | O_TRUNC, 0664);
  FDwyTxt = 1;
  nrdok = numbers_[0];
  ASSERT_EQ(CZYTbaz(0, nrdok), 0);
  ASSERT_EQ(WYP1wpr(), 0);
  plat::close_settled(FDwy);
  FDwy = -1;
  EXPECT_EQ(slurp("wyj.txt"), "\r\n\r\n650 x B\r\n100 a A");
}

TEST_F(Export, ASeparatorThatNamesNoField) {
  rettest::fresh("wyj", std::string(kExportStructure) + "doc\n100 $a A\n");
  rettest::keys("60\\ENTE 999 \\ESC");
  EXPECT_EQ(WYP1pre(), -1);
  EXPECT_EQ(qeltest::last_message(), 275);
  EXPECT_EQ(EKSdlw, 60);
}

TEST_F(Export, TheEntryDateLine) {
  MENwskIm = kMenImDateLine;
  RDwy = 1;
  EXPECT_EQ(exportOf("doc date 991231\n650 $x a\n"), "\r\n\r\n650  %xa\r\n000  %a991231");
}

// A disk that fills: the export stops at a whole document, the writer says
// so, and the file holds the documents before it whole.
TEST_F(Export, AFullDiskStopsAtADocument) {
  numbers_ = rettest::fresh("wyj", std::string(kExportStructure) + "doc\n650 $x a\ndoc\n650 $x b\ndoc\n650 $x c\n");
  RDwy = 1;
  FDwy = plat::open("wyj.txt", O_CREAT | O_WRONLY | O_TRUNC, 0664);
  FDwyTxt = 1;
  static bool full;
  full = false;
  plat::set_fault_injector([](plat::FileOp op, int, uint32_t count, uint32_t* shortWrite) {
    if (op != plat::FileOp::Write || !full) return 0;
    *shortWrite = count / 2;
    return ENOSPC;
  });
  std::vector<int> results;
  for (int32_t d : numbers_) {
    nrdok = d;
    ASSERT_EQ(CZYTbaz(0, d), 0);
    results.push_back(WYP1wpr());
    if (results.back() != 0) break;
    full = true;
  }
  plat::set_fault_injector(nullptr);
  EXPECT_EQ(results, (std::vector<int>{0, -2}));
  plat::close_settled(FDwy);
  FDwy = -1;
  const std::string out = slurp("wyj.txt");
  EXPECT_EQ(out, "\r\n\r\n650  %xa");
}

// ---- the hierarchy walk

class Walk : public Export {
 protected:
  void SetUp() override {
    Export::SetUp();
    kept_ = std::make_unique<qeltest::SavedGlobals>(WskHie1, WskHie2, WskNrd1, NrNaj, PozLic, RodSzu, RodSzu1);
    WskHie1 = 0;
    WskHie2 = 0;
    WskNrd1 = 0;
  }
  // The documents the walk gives after its top, by their order in the text.
  std::vector<int> walk(int top) {
    nrdok = numbers_[top];
    EXPECT_EQ(CZYTbaz(0, nrdok), 0);
    std::vector<int> order;
    for (int guard = 0; guard < 50 && WYPzbh() == 0; ++guard) {
      int k = 0;
      while (k < static_cast<int>(numbers_.size()) && numbers_[k] != nrdok) ++k;
      order.push_back(k);
    }
    return order;
  }
  std::unique_ptr<qeltest::SavedGlobals> kept_;
};

const char* const kTree =
    "doc\n650 $x g\n"         // 0 top
    "doc sup 1\n650 $x p1\n"  // 1
    "doc sup 1\n650 $x p2\n"  // 2
    "doc sup 2\n650 $x s1\n"  // 3
    "doc sup 2\n650 $x s2\n"  // 4
    "doc sup 3\n650 $x s3\n"  // 5
    "doc\n650 $x alone\n";    // 6

TEST_F(Walk, TopThenItsSubordinatesDepthFirst) {
  numbers_ = rettest::fresh("hie", std::string(kExportStructure) + kTree);
  rettest::keys("TT");  // one rule for all: walk from the top documents
  nrdok = numbers_[1];
  ASSERT_EQ(CZYTbaz(0, nrdok), 0);
  EXPECT_EQ(WYPhie(), -1);  // a subordinate met alone is skipped
  nrdok = numbers_[0];
  ASSERT_EQ(CZYTbaz(0, nrdok), 0);
  ASSERT_EQ(WYPhie(), 2);
  EXPECT_EQ(NrNaj, numbers_[0]);
  RodSzu1 = 3;
  EXPECT_EQ(walk(0), (std::vector<int>{1, 3, 4, 2, 5}));
  EXPECT_EQ(nrdok, numbers_[0]);  // the walk's end puts the top back
  EXPECT_EQ(RodSzu, 3);
}

TEST_F(Walk, OtherRules) {
  numbers_ = rettest::fresh("hie", std::string(kExportStructure) + kTree);
  rettest::keys("TNT");  // one rule: copy linked documents as independent
  nrdok = numbers_[1];
  ASSERT_EQ(CZYTbaz(0, nrdok), 0);
  EXPECT_EQ(WYPhie(), 0);
  EXPECT_EQ(OPIdok1.h.superior, 0);
  WskHie1 = 0;
  rettest::keys("TNN");  // one rule: skip them
  EXPECT_EQ(WYPhie(), -1);
  WskHie1 = 0;
  rettest::keys("NTN");  // per document: yes, then no
  EXPECT_EQ(WYPhie(), 0);
  EXPECT_EQ(WYPhie(), -1);
  WskNrd1 = 1;  // with document numbers links keep their meaning
  EXPECT_EQ(WYPhie(), 0);
}

// Links that form a cycle (a subordinate listed again under its own
// subordinate) end the walk instead of running round.
TEST_F(Walk, ACycleOfLinksEnds) {
  numbers_ = rettest::fresh("hie", std::string(kExportStructure) + kTree);
  ASSERT_EQ(KLUhie(0, numbers_[1], numbers_[3], 1), 0);
  ASSERT_EQ(CZYTbaz(0, numbers_[3]), 0);
  OPIdok1.h.subordinates = 1;
  ASSERT_EQ(PISZbaz(0, numbers_[3]), 0);
  NrNaj = numbers_[0];
  PozLic = 0;
  nrdok = numbers_[0];
  ASSERT_EQ(CZYTbaz(0, nrdok), 0);
  rettest::keys("TT");
  ASSERT_EQ(WYPhie(), 2);
  EXPECT_EQ(walk(0), (std::vector<int>{1, 3, 4, 2, 5}));
}

// ---- the input buffer

class InputBuffer : public ::testing::Test {
 protected:
  void SetUp() override {
    rob1 = 0;
    rob3 = 0;
    WEkon = 0;
  }
  void TearDown() override {
    if (FDwe >= 0) plat::close_settled(FDwe);
    FDwe = -1;
  }
  void open(const std::string& data) {
    const int h = plat::open("we.txt", O_CREAT | O_WRONLY | O_TRUNC, 0664);
    ASSERT_EQ(plat::write(h, data.data(), static_cast<uint32_t>(data.size())), static_cast<int32_t>(data.size()));
    EXPECT_EQ(plat::close(h), 0);
    FDwe = plat::open("we.txt", O_RDONLY);
  }
  std::string held() const { return std::string(reinterpret_cast<const char*>(rob) + rob1, rob3 - rob1); }
  qeltest::ScratchDir dir_;
  qeltest::SavedGlobals saved_{rob1, FDwe};
};

TEST_F(InputBuffer, LineEndsTabsCtrlZAndARealFF) {
  open("ab\r\ncd\tx\xFFy\x1A");
  ASSERT_EQ(WEczytR(), 0);
  EXPECT_EQ(held(), "ab\n\ncd x\xFFy");  // the 0xFF of the data is kept
  EXPECT_EQ(WEkon, 1);
  EXPECT_EQ(WEczytR(), -1);
}

TEST_F(InputBuffer, RefillKeepsTheUnconsumedBytes) {
  std::string data;
  for (int i = 0; i < 200000; ++i) data += static_cast<char>('a' + i % 26);
  open(data);
  ASSERT_EQ(WEczytR(), 0);
  EXPECT_EQ(rob3, kRobSize);
  EXPECT_EQ(WEkon, 0);
  rob1 = 100000;
  ASSERT_EQ(WEczytR(), 0);
  EXPECT_EQ(held(), data.substr(100000));
  EXPECT_EQ(WEkon, 1);
}

}  // namespace

}  // namespace wewy2_test
