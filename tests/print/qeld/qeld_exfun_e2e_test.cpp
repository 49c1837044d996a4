// QELD end to end: the instructions of the format interpreter, group by
// group.  Each case compiles a small format with HOLT whose document-start
// text holds the instructions, prints the first document of a fixture
// database and compares the print file with the bytes the rules give; the
// cases that stop name their fatal code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "qeld_support.h"

namespace qeld_exfun_e2e_test {

namespace {

using namespace qeldtest;
using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

// One document: 100 $a Ala ma kota, entered 24-03-05.
const char* const kOne = "field 100\nsub a\ndoc date 240305\n100 $a Ala ma kota\n";

// A counted text operand: its length tag and its bytes.
std::string T(const std::string& text) { return "<" + std::to_string(text.size()) + ">" + text; }
// The working text set to text (through text register 60).
std::string W(const std::string& text) { return "<Ozlad><60>" + T(text) + "<Ozdb><60>"; }
// A format whose document-start text is code.
std::string atStart(const std::string& code) { return "<PD>" + code + "<K><Np>100<K><KD><K>"; }

struct RunSetup {
  std::string fixture = kOne;
  std::string count = "1";
  std::string mode = "0";  // selection mode, and for mode 1 the index
  std::string list;
  int variant = 0;         // the code variant of the format
  std::string keys = "\\Esc \\Esc";
  std::vector<std::pair<std::string, std::string>> files;  // written before the run
  std::vector<std::pair<std::string, std::string>> env;
};

struct Printed {
  std::unique_ptr<Sandbox> box = std::make_unique<Sandbox>();
  RunResult r;
  std::string prn;
};

// Prints with the format body (empty prologue and epilogue around it).
Printed print(const std::string& body, const RunSetup& s = {}) {
  Printed p;
  Sandbox& box = *p.box;
  build(box, "EXF", s.fixture);
  box.write("qel.hlp", helpFile());
  compile(box, "F", "<K>" + body + "<EP>", "EP", s.variant);
  for (const auto& [name, bytes] : s.files) box.write(name, bytes);
  box.write("QELD.PAR", fullPar({"EXF", s.mode, s.list, "2", "", "3", "F", "1", s.count, "N", "", ""}));
  RunOptions o;
  o.env = s.env;
  p.r = box.run("QELD", {}, s.keys, o);
  p.prn = box.read("EXF.PRN");
  return p;
}

std::string fatal(int code) { return "Bląd fatalny - " + std::to_string(code) + ", naciśnij esc"; }

struct Case {
  const char* name;
  std::string code;      // the document-start text
  std::string expected;  // the print file, or ...
  int fatalCode = -1;    // ... the fatal code the run stops with
};

void runCases(const std::vector<Case>& cases) {
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Printed p = print(atStart(k.code));
    if (k.fatalCode < 0) {
      EXPECT_EQ(p.r.exit_code, 0) << p.r.screen_text();
      EXPECT_EQ(p.prn, k.expected);
    } else {
      EXPECT_EQ(p.r.exit_code, 1) << p.r.screen_text();
      EXPECT_TRUE(p.r.screen_contains(fatal(k.fatalCode))) << p.r.screen_text();
    }
  }
}

// The mask number (field 21 of QELD.PAR) and its flags (field 22, in
// octal) are read whole: in their range they are taken (<Omask> reads the
// mask), past it - a mask number past the largest signed 32-bit value,
// flags past 16 bits - the run stops with fatal 98 "za duża liczba" and
// QELD.PAR is kept, never a wrapped or cut number taken.
TEST(QeldMaskFields, ANumberPastItsRangeStopsTheRun) {
  const struct {
    const char* number;
    const char* flags;
    int fatalCode;
  } cases[] = {
      {"0", "0", -1},
      {"0000", "177777", -1},
      {"2147483648", "0", 98},
      {"4294967296", "0", 98},  // 2^32: mask 0 in 32 bits
      {"99999999999999999999", "0", 98},
      {"0", "200000", 98},      // 2^16: flags 0 in 16 bits
      {"0", "37777777777777777777", 98},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.number) + " " + c.flags);
    Sandbox box;
    build(box, "EXF", kOne);
    box.write("qel.hlp", helpFile());
    compile(box, "F", "<K>" + atStart("<Omask><0>ok") + "<EP>", "EP", 0);
    const std::string par = fullPar({"EXF", "0", "", "2", "", "3", "F", "1", "1", "N", "", "", "", "", "", "", "", "", "",
                                     "", c.number, c.flags, ""});
    box.write("QELD.PAR", par);
    const RunResult r = box.run("QELD", {}, "\\Esc \\Esc");
    if (c.fatalCode < 0) {
      EXPECT_EQ(r.exit_code, 0) << r.screen_text();
      EXPECT_EQ(box.read("EXF.PRN"), "ok");
    } else {
      EXPECT_EQ(r.exit_code, 1) << r.screen_text();
      EXPECT_TRUE(r.screen_contains(fatal(c.fatalCode))) << r.screen_text();
      EXPECT_TRUE(r.screen_contains("za duża liczba")) << r.screen_text();
      EXPECT_EQ(box.read("QELD.PAR"), par);
    }
  }
}

TEST(QeldInstructions, IntegerLongAndDoubleRegisters) {
  runCases({
      {"Onast, Odrr, Ozer", "<Osre><40><7><Onast><40><Odrr><40>;<Ozer><40><Odrr><40>", "8;0"},
      {"Omni holds below the value", "<Osre><40><3><Omni><40><4>lt<sep><Omni><40><3>LT<sep>", "lt"},
      {"Oprr copies, Omax sets 16380", "<Osre><40><9><Oprr><41><40><Odrr><41>;<Omax><41><Odrr><41>", "9;16380"},
      {"Orwie and Orrow compare two registers",
       "<Osre><40><3><Osre><41><2><Orwie><40><41>gt<sep><Orwie><41><40>GT<sep><Orrow><40><41>eq<el>ne<sep>", "gtne"},
      {"Osbit sets a bit, Obit tests it", "<Osbit><40><3><Odrr><40>;<Obit><40><3>1<el>0<sep><Obit><40><2>1<el>0<sep>",
       "8;10"},
      {"an operand of 128 or more names a register by the value of another",
       "<Osre><40><7><Osre><7><4><Odrr><168>", "4"},
      {"Oaryt: the list of the example", "<Oaryt><0>D40 15Q40 4K<Odrr><40>;<Odrr><41>", "3;3"},
      {"Oaryt: integer and long operations",
       "<Osre><40><7><Osre><41><2><Oaryt><0>B40 41C40 41M40 6O40 2R40 42S40 3S41 4X3 4E3 4K"
       "<Odrr><40>;<Odrr><42>;<Oddr><3>;<Oddr><4>",
       "40;40;40;0"},
      {"Oaryt F rounds the quotient", "<Osre><40><7><Osre><41><2><Oaryt><0>S40 3S41 4F3 4K<Oddr><3>", "4"},
      {"Oaryt: double registers, Odddr and Odddrx round",
       "<Osre><40><7><Osre><41><2><Oaryt><0>s40 0s41 1f0 1m0 3K<Odddr><0>;<Odddrx><0><2><44>", "11;0,11"},
      {"Opdr and Oprd move between integer and long registers", "<Osre><40><9><Oprd><40><5><Opdr><5><41><Odrr><41>",
       "9"},
      {"Odwie and Okwie compare with a decimal number",
       "<Osre><40><50><Oprd><40><5><Odwie><5><2>49a<sep><Odwie><5><2>50b<el>c<sep><Okwie><40><1>9d<sep>", "acd"},
      {"Obrd takes the digits of the working text; more than nine give 2000000000",
       W("1a2b34") + "<Obrd><5><Oddr><5>;" + W("1234567890") + "<Obrd><5><Oddr><5>", "1234;2000000000"},
      {"Obrdd drops the leading zeros", W("000123") + "<Obrdd><0><Odddr><0>", "123"},
      {"Oddrx with a one-digit value", "<Osre><40><7><Oprd><40><5><Oddrx><5>", "7"},
      {"integer arithmetic wraps as 32 bits", "<Osre><40><2><Oaryt><0>M40 1073741824D41 2147483647K<Onast><41><Odrr><40>;<Odrr><41>",
       "-2147483648;-2147483648"},
      {"a division by zero", "<Oaryt><0>Q40 0K", "", 97},
      {"a long division by zero", "<Oaryt><0>E3 4K", "", 97},
      {"an unknown letter of the list", "<Oaryt><0>Z1 1K", "", 27},
      {"eleven digits in a list", "<Oaryt><0>D40 12345678901K", "", 25},
      {"a register number above 127", "<Osre><40><200><Ozer><168>", "", 100},
      {"a double register above 63", "<Odddr><64>", "", 401},
      {"Odrx with more than 10 digits after the mark", "<Odrx><0><11><44>", "", 94},
      {"Odwie with a non-digit", "<Odwie><5><2>1x", "", 69},
      {"Obrdd with twelve significant digits", W("123456789012") + "<Obrdd><0>", "", 84},
  });
}

TEST(QeldInstructions, TheMatrixAndTheLoop) {
  runCases({
      {"Oarytm sets, adds and multiplies a cell; Odrm outputs it, Ozerm clears it",
       "<Osre><40><2><Osre><41><3><Oarytm><0>U40 41 5A40 41 40M40 41 3R40 41 42K<Odrm><40><41>;<Odrr><42>;"
       "<Ozerm><40><41><Odrm><40><41>",
       "21;21;0"},
      {"Odkol sets the row length: a column beyond it", "<Odkol><1>4<Osre><41><4><Ozerm><40><41>", "", 93},
      {"a cell beyond the matrix", "<Osre><40><250><Oaryt><0>M40 4000K<Ozerm><40><41>", "", 213},
      {"a negative row", "<Osre><40><1><Oaryt><0>O40 2K<Ozerm><40><41>", "", 213},
      {"an unknown letter of the matrix list", "<Oarytm><0>Z1 1 1K", "", 96},
      {"Oarytm adds and subtracts numbers and a register",
       "<Osre><40><1><Osre><41><1><Osre><42><4><Oarytm><0>U40 41 10D40 41 5O40 41 2S40 41 42K<Odrm><40><41>", "9"},
      {"a matrix list's register above 127", "<Oarytm><0>U128 0 1K", "", 113},
      {"a loop that never ends stops", "<Osre><40><1><Opetl><40><Onast><40><Onast><40><fi>", "", 126},
      {"a loop runs its counter down", "<Osre><40><2><Opetl><40>a<fi><Odrr><40>", "aaa0"},
  });
}

TEST(QeldInstructions, TextRegistersAndTheWorkingText) {
  runCases({
      {"Ozlad, Ozdb, Ocbuf, Obbuf", W("abc") + "<Ocbuf><0><Obbuf><0>Y<sep><Ozzer><60><Ozdb><60><Obbuf><0>y<el>n<sep>",
       "abcYn"},
      {"Ozbrow, Ozbwie, Ozbmni, Ozbrod, Ozirow",
       "<Ozlad><50><2>ab" + W("abcde") + "<Ozbrow><50>1<sep><Ozbwie><50>2<sep><Ozbmni><50>3<sep><Ozbrod><50>4<sep>"
       "<Ozirow><50><2>ab5<sep>",
       "125"},
      {"Ozbuf replaces every occurrence left to right",
       "<Ozlad><50><1>a<Ozlad><51><2>XY" + W("banana") + "<Ozbuf><50><51><Ocbuf><0>", "bXYnXYnXY"},
      {"Ozladb takes the working text into a register", W("abc") + "<Ozladb><50>" + W("x") + "<Ozdb><50><Ocbuf><0>",
       "abc"},
      {"Obstr, Ozbstr and Obzna find a position",
       W("banana") + "<Obstr><40><2>na<Odrr><40><sep><Ozlad><50><2>an<Ozbstr><41><50><Odrr><41><sep>"
       "<Obstr><42><2>xx<el><Odrr><42><sep><Obzna><43><110><Odrr><43>",
       "3203"},
      {"Ozladp takes the database parameter", "<Ozladp><50><1><Ozdb><50><Ocbuf><0>", "EXF"},
      {"an empty search text of Ozbuf", W("abc") + "<Ozbuf><50><51>", "", 206},
      {"a text register above 127", "<Osre><40><200><Ozzer><168>", "", 200},
      {"Ozdbm above 15", "<Ozdbm><16>", "", 120},
  });
}

// Text register 6 joins the field's name (register 4) and the subfield's;
// a format that filled register 4 gets the join cut to 255 bytes, and the
// register after it keeps its text.
TEST(QeldInstructions, FieldAndSubfieldNamesStayInTheirRegister) {
  Printed p = print("<PD><K><Np>100<K><PjI><Ozlad><4>" + T(std::string(255, 'x')) +
                    "<Ozlad><7><1>q<K><Npp>a<K><PPj>[<Ozdb><7><Ocbuf><0>]<Ozdb><6><Odrr><20><K><KD><K>");
  EXPECT_EQ(p.r.exit_code, 0) << p.r.screen_text();
  EXPECT_EQ(p.prn, "[q]255");
}

TEST(QeldInstructions, TextBuffersAndTheStack) {
  const std::string sizes = "2,21998" + [] {
    std::string s;
    for (int i = 2; i < 32; ++i) s += ",10000";
    return s;
  }();
  runCases({
      {"Otst sends output into a buffer, Odt outputs it", "<Otst><3>abc<Otko><0>-<Odt><3>", "-abc"},
      {"Otbz empties a buffer", "<Otst><3>abc<Otko><0><Otbz><3><Odt><3>;", ";"},
      {"Odtp cuts or pads", "<Otst><3>abc<Otko><0><Odtp><3><5>;<Odtp><3><2>", "abc  ;ab"},
      {"Odtp pads past a line of blanks", "<Otst><3>ab<Otko><0><Odtp><3><100>;", "ab" + std::string(98, ' ') + ";"},
      {"Odtp into another buffer pads there", "<Otst><3>ab<Otko><0><Otst><4><Odtp><3><4><Otko><0>[<Odt><4>]",
       "[ab  ]"},
      {"Odt into the buffer it outputs adds what it held once", "<Otst><3>ab<Odt><3><Otko><0><Odt><3>", "abab"},
      {"Otad fills, Otkon removes the fill", "<Otst><3>abc<Otko><0><Otad><3><5><42><Odt><3>;<Otkon><3><42><Odt><3>",
       "abc**;abc"},
      {"Otpr aligns to the right", "<Otst><4>ab<Otko><0><Otpr><4><5><48><Odt><4>", "000ab"},
      {"Odtb makes a buffer the working text", "<Otst><4>xyz<Otko><0><Odtb><4><Ocbuf><0>", "xyz"},
      {"Otbst pushes, Orsto applies its pattern until every entry is out",
       "<Otst><3>A<Otko><0><Otbst><3><Otbz><3><Otst><3>B<Otko><0><Otbst><3><Otst><5>;<Otko><0><Orsto><2>x5", "A;B;"},
      {"Ozsto empties the stack", "<Otst><3>A<Otko><0><Otbst><3><Ozsto><0><Orsto><1>x.", "."},
      {"a pattern that takes no entry", "<Otbst><3><Orsto><1>5", "", 22},
      {"a pattern byte outside the buffers", "<Orsto><1>!", "", 22},
      {"OzmT lays the buffers anew", "<OzmT><0>" + sizes + "K<Otst><0>a<Otko><0><Odt><0>", "a"},
      {"a buffer that is full", "<OzmT><0>" + sizes + "K<Otst><0>ab", "", 7},
      {"OzmT sizes that do not add up", "<OzmT><0>1" + sizes + "K", "", 63},
      {"an OzmT size of eight digits", "<OzmT><0>0000000" + sizes + "K", "", 63},
      {"OzmT's 32nd size not followed by K", "<OzmT><0>" + sizes + ",K", "", 63},
      {"OzmT's K before the 32nd size", "<OzmT><0>2,21998K", "", 63},
      {"a buffer number above 31", "<Otbz><32>", "", 62},
      {"the 500th stack entry", "<Osre><40><250><Opetl><40><Otbst><0><Otbst><0><fi>", "", 24},
      {"the stack bytes overflow", "<Otad><0><250><42><Osre><40><40><Opetl><40><Otbst><0><fi>", "", 26},
  });
}

TEST(QeldInstructions, OutputsFilesScreenAndKeyboard) {
  runCases({
      {"Oozn and Owzn look at the last output byte", "ab<Oozn><98>X<sep><Oozn><97>Y<sep><Owzn><89><Owzn><90>", "abYZ"},
      {"Owsk with another number", "<Owsk><2><0>", "", 17},
      {"Open, Owyj, Owyjk and Oclose: alternative output 1 gets its part", "<Open><1>" + T("A.TXT") +
       "<Owyj><1>abc<Owyjk><0>x<Oclose><1>", "x"},
      {"a second Open of the same output", "<Open><1>" + T("A.TXT") + "<Open><1>" + T("B.TXT"), "", 86},
      {"Owyj to a closed output", "<Owyj><2>", "", 90},
      {"Oclose of a closed output", "<Oclose><2>", "", 89},
      {"an output number outside 1-4", "<Owyj><5>", "", 91},
      {"a name above 70 bytes", "<Open><1>" + T(std::string(71, 'A')), "", 87},
      {"Oczb: a name above 28 bytes", "<Oczb>" + T(std::string(29, 'A')), "", 30},
      {"Oczb: a file that is not there", "<Oczb>" + T("BRAK.TXT"), "", 29},
      {"Omas: mask 0 is read", "<Omas><0>ok", "ok"},
      {"Omask without the mask number of QELD.PAR", "<Omask><0>", "", 118},
  });
  // The alternative output holds its part; the print file the rest.
  Printed p = print(atStart("<Open><1>" + T("A.TXT") + "<Owyj><1>abc<Owyjk><0>x<Oclose><1>"));
  EXPECT_EQ(p.box->read("A.TXT"), "abc");
  // Openz and Oczbz take the name from a text register; Oczb converts
  // unless the mode is 5.
  RunSetup s;
  s.files = {{"T.TXT", "{50%}"}};
  p = print(atStart("<Odek><4><Oczb>" + T("T.TXT") + ";<Odek><5><Oczb>" + T("T.TXT") +
                    ";<Ozlad><50>" + T("B.TXT") + "<Openz><2><50><Owyj><2><Ozlad><51>" + T("T.TXT") +
                    "<Odek><4><Oczbz><51><Oclose><2>"),
            s);
  EXPECT_EQ(p.r.exit_code, 0) << p.r.screen_text();
  EXPECT_EQ(p.prn, "{50~R};{50%};");
  EXPECT_EQ(p.box->read("B.TXT"), "{50~R}");
}

// A copied file is converted as element text is: a Polish letter made
// Latin, "|" dropped, in TeX mode "#" escaped unless "~" passes it; the
// bytes around go out unchanged.
TEST(QeldInstructions, OczbConvertsTheFileAsElementText) {
  RunSetup s;
  s.files = {{"T.TXT", "x\x86y|z"}, {"U.TXT", "a#~#b"}};
  Printed p = print(atStart("<Odek><0><Oczb>" + T("T.TXT") + ";<Odek><2><Oczb>" + T("U.TXT") + ";<Odek><3><Oczb>" +
                            T("T.TXT")),
                    s);
  EXPECT_EQ(p.r.exit_code, 0) << p.r.screen_text();
  EXPECT_EQ(p.prn, "xayz;a{\\#}~#b;x\x86y|z");
}

TEST(QeldInstructions, TheScreenTheKeyboardAndTheLog) {
  RunSetup s;
  s.keys = "\\Esc \\Esc Jan_K \\Enter ab_c \\Enter \\Esc \\Esc \\Esc \\Esc";
  Printed p = print(atStart("<Ocrt><50><4>Imie<Ozdb><50>[<Ocbuf><0>]<Ocekr><4>Kto?;<Owyst><5>hello"
                            "<Otst><3>w buforze<Otko><0><Owysw><3><Opause><0>"),
                    s);
  EXPECT_EQ(p.r.exit_code, 0) << p.r.screen_text();
  EXPECT_EQ(p.prn, "[Jan K]ab c;");
  EXPECT_TRUE(p.r.screen_contains(" Imie")) << p.r.screen_text();
  EXPECT_TRUE(p.r.screen_contains("podaj tekst Kto? (spacje zastepuj przez '_')")) << p.r.screen_text();
  EXPECT_TRUE(p.r.screen_contains("hello")) << p.r.screen_text();
  EXPECT_TRUE(p.r.screen_contains("w buforze")) << p.r.screen_text();
  const std::string log = p.box->read("QELD.LOG");
  EXPECT_NE(log.find("hello\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("w buforze\r\n"), std::string::npos) << log;
}

TEST(QeldInstructions, Dates) {
  RunSetup s;
  s.env = {{"QEL_CLOCK", "2026-09-05 10:00:00"}};
  Printed p = print(atStart("<Odata><0>;<Odata><1>;<Odata><2>;<Odata><9>."), s);
  EXPECT_EQ(p.r.exit_code, 0) << p.r.screen_text();
  EXPECT_EQ(p.prn, "05/09/26;5 wrze\x9Enia 2026;24.03.05;.");
  s.env = {{"QEL_CLOCK", "1999-10-31 10:00:00"}};
  p = print(atStart("<Odata><1>"), s);
  EXPECT_EQ(p.prn, "31 pa\xA6" "dziernika 1999");
  // A format of IBM Latin 2 gets the letters of its code page.
  s.variant = 1;
  p = print(atStart("<Odata><1>"), s);
  EXPECT_EQ(p.prn, "31 pa\xAB" "dziernika 1999");
  s.env = {{"QEL_CLOCK", "2026-09-05 10:00:00"}};
  p = print(atStart("<Odata><1>"), s);
  EXPECT_EQ(p.prn, "5 wrze\x98nia 2026");
}

TEST(QeldInstructions, OindTakesTheIndexKeyAndPassesToTheNextKey) {
  RunSetup s;
  s.fixture = "index AU autor 20\nfield 100\nsub a index AU\n"
              "doc\n100 $a Mickiewicz\ndoc\n100 $a Mickiewicz\ndoc\n100 $a Sienkiewicz\n";
  s.mode = "1";
  s.list = "autor";
  s.count = "*";
  Printed p = print(atStart("<Oind><0><Ocbuf><0>|"), s);
  EXPECT_EQ(p.r.exit_code, 0) << p.r.screen_text();
  EXPECT_EQ(p.prn, "MICKIEWICZ          |SIENKIEWICZ         |");
}

// Text function f with argument a on the working text, then "|" and what
// is left of the working text.
std::string F(int f, int a, const std::string& text) {
  return W(text) + "<Ofun><" + std::to_string(f) + "><" + std::to_string(a) + ">|<Ocbuf><0>";
}

TEST(QeldTextFunctions, EachFunctionOnTheWorkingText) {
  runCases({
      {"0: cut back to the last blank, padded", F(0, 10, "Ala ma kota"), "Ala ma    | kota"},
      {"0: a text shorter than the width", F(0, 5, "abc"), "abc  |"},
      {"1: an initial is not counted as a word", F(1, 1, "A. Mickiewicz Pan Tadeusz"), "A. Mickiewicz |Pan Tadeusz"},
      {"1: the text ends first", F(1, 5, "ab cd"), "ab cd|"},
      {"2: lines broken at blanks; the last line stays", F(2, 8, "aaa bbb ccc"), "aaa bbb\r\nccc|ccc"},
      {"2: a word longer than the line is broken", F(2, 4, "abcdefghij"), "abcd\r\nefg\r\nhij|hij"},
      {"3: leading zeros dropped", F(3, 0, "00120"), "120|00120"},
      {"4: \\g and \\l", F(4, 0, "a\\gb\\lc\\x"), "a\\cb\\Lc\\x|a\\gb\\lc\\x"},
      {"4: a backslash takes the byte after it", F(4, 0, "\\\\g\\l\\"), "\\\\g\\L\\|\\\\g\\l\\"},
      {"6: cut or padded, the text stays", F(6, 5, "abc") + F(6, 2, "abc"), "abc  |abcab|abc"},
      {"7: upper case with the Mazovia letters", "<Ozlad><60><3>ab<#135><Ozdb><60><Ofun><7><0>|<Ocbuf><0>", "|AB\x80"},
      {"8: the value into an integer register", W("123") + "<Ofun><8><40><Odrr><40>", "123"},
      {"8: a register above 127", W("123") + "<Ofun><8><200>", "", 32},
      // The value is read whole: the ends of a register's range are
      // taken, one past them stops the run (fatal 98), never wrapped.
      {"8: the largest value", W(" 2147483647") + "<Ofun><8><40><Odrr><40>", "2147483647"},
      {"8: the lowest value", W("-2147483648") + "<Ofun><8><40><Odrr><40>", "-2147483648"},
      {"8: one past the largest", W("2147483648") + "<Ofun><8><40><Odrr><40>", "", 98},
      {"8: 2^32 + 2 (2 in 32 bits)", W("4294967298") + "<Ofun><8><40><Odrr><40>", "", 98},
      {"8: 20 digits", W("99999999999999999999") + "<Ofun><8><40><Odrr><40>", "", 98},
      {"8: negative, past the range", W("-4294967298") + "<Ofun><8><40><Odrr><40>", "", 98},
      {"5: copies of 2^32 + 2", W("4294967298") + "<Ofun><5><0>x", "", 98},
      {"9: the first bytes removed", F(9, 2, "abcdef") + F(9, 9, "abc"), "|cdef|"},
      {"9: as many as the text holds", F(9, 3, "abc"), "|"},
      {"10: up to the byte and one more of it", F(10, 45, "a--b") + F(10, 45, "ab"), "|b|ab"},
      {"11: output up to the byte, the run of it removed", F(11, 45, "ab--cd") + F(11, 45, "abc"), "ab|cdabc|"},
      {"12: the working text coded as an index key", F(12, 60, "aB1 "), "|\x03\x05\x42"},
      {"12: a text register coded in its place",
       "<Ozlad><5><2>ab<Ofun><12><5><Ozdb><5><Ocbuf><0>;<Odrr><20>", "\x03\x05;2"},
      {"13: trailing bytes removed", F(13, 45, "abc--"), "|abc"},
      {"14: records by numeric key, each once",
       "<Otst><7>20]b<0>3]a<0>20]c<0>2147000000]z<0><Otko><0><Ofun><14><7>;<Ofun><14><7>;", "abc;;"},
      {"14: a record without its separator", "<Otst><7>20b<0><Otko><0><Ofun><14><7>", "", 61},
      {"14: bytes of a key that are not digits ignored", "<Otst><7>x2y]b<0>1]a<0><Otko><0><Ofun><14><7>", "ab"},
      {"16: records by text key", "<Otst><7>b]2<0>a]1<0>ab]3<0><Otko><0><Owsk><1><93><Ofun><16><7>", "132"},
      {"16: a key of 30 bytes", "<Otst><7>" + std::string(30, 'k') + "]x<0><Otko><0><Ofun><16><7>", "", 70},
      {"16: a key of 29 bytes", "<Otst><7>" + std::string(29, 'k') + "]x<0><Otko><0><Ofun><16><7>", "x"},
      {"16: a record without its separator", "<Otst><7>ab<0><Otko><0><Ofun><16><7>", "", 67},
      {"15: numbers in groups of three digits", F(15, 3, "12.3") + "<Odrr><20>", "|0120030009"},
      {"15: more than 15 groups", F(15, 16, "1"), "", 32},
      {"17: leading non-digits or digits removed", F(17, 'c', "ab12cd") + F(17, 'i', "12ab"), "|12cd|ab"},
      {"17: another argument removes nothing", F(17, 'x', "ab12"), "|ab12"},
      {"18: the same, output", F(18, 'c', "ab12"), "ab|12"},
      {"18: the leading digits output", F(18, 'i', "12ab") + F(18, 'x', "ab"), "12|ab|ab"},
      {"19: lower case up to the byte", F(19, '-', "ABC DEF--GHI"), "Abc def|GHI"},
      {"19: more than 78 bytes", F(19, '-', "A" + std::string(79, 'B')), "", 73},
      {"20: reversed", F(20, 0, "abc"), "|cba"},
      {"20: reversed twice", W("ab1") + "<Ofun><20><0><Ofun><20><0><Ocbuf><0>", "ab1"},
      {"21: function 6 with a register's width", "<Osre><40><4>" + F(21, 40, "ab"), "ab  |ab"},
      {"21: a negative register", "<Osre><40><1><Oaryt><0>O40 2K" + F(21, 40, "ab"), "", 79},
      {"22: function 9 with a register's count", "<Osre><40><1>" + F(22, 40, "abc"), "|bc"},
      {"23: the bar-code letters", F(23, 0, "12345670"), "|+BCDE-fgha+"},
      {"23: not 8 bytes", F(23, 0, "1234567"), "", 82},
      {"24: the check digit appended", F(24, 0, "1234567"), "|12345670"},
      {"24: an even number of digits", F(24, 0, "123456"), "", 92},
      {"a function above 24", F(25, 0, "abc"), "", 32},
  });
}

// Function 2 counts the columns from the last "mlf" of the text printed
// before it, wherever that "mlf" stands in a run of section text.
TEST(QeldTextFunctions, Function2CountsFromTheLastLineFeedOfTheSectionText) {
  const std::string wrap = W("12345 6789") + "<Ofun><2><14>";
  runCases({
      {"after a short line", "abc<crlf>defgh" + wrap, "abc\r\ndefgh12345\r\n6789"},
      {"after a long line", std::string(40, 'x') + "<crlf>defgh" + wrap,
       std::string(40, 'x') + "\r\ndefgh12345\r\n6789"},
      {"after two line ends in one run", "a<crlf>b<crlf>defgh" + wrap, "a\r\nb\r\ndefgh12345\r\n6789"},
      {"with no line end before it", "abcdefgh" + wrap, "abcdefgh12345\r\n6789"},
      {"at the start of a line", "abcdefgh<crlf>" + wrap, "abcdefgh\r\n12345 6789"},
  });
}

TEST(QeldTextFunctions, Function5SetsTheNumberOfCopies) {
  Printed p = print(atStart(W("3") + "<Ofun><5><0>x"));
  EXPECT_EQ(p.r.exit_code, 0) << p.r.screen_text();
  EXPECT_EQ(p.prn, "xxx");
}

// Element texts through the output conversion, one run per mode.
TEST(QeldConversion, ModesOnPolishLettersAndSequences) {
  const std::string fixture =
      "field 100\nsub a\n"
      "doc\n100 $a Łódź\n"
      "doc\n100 $a 50% & more\n"
      "doc\n100 $a ~#a\n"
      "doc\n100 $a ~:u\n"
      "doc\n100 $a a|b\n"
      "doc\n100 $a x\\xAEy~#z\\xAFw\n"
      "doc\n100 $a ~^a~/o~Qx\n"
      "doc\n100 $a {~}\n"
      "doc\n100 $a \\x8F\\x90\\x95\\xA0\\xA3\\xA5\n";
  const std::string caps = "\x8F\x90\x95\xA0\xA3\xA5|";
  const std::string lodz = "\x9C\xA2" "d\xA6|";
  const std::string off = "x\xAEy~#z\xAFw|";
  const struct {
    const char* mode;
    std::string expected;
  } cases[] = {
      {"0", "Lodz|50% & more|\x1B-1a\x1B-0|u|ab|" + off + "\xE0o**|{**|" + caps},
      {"1", lodz + "50% & more|\x1B-1a\x1B-0|\x81|ab|" + off + "\xE0o**|{**|" + caps},
      {"2", lodz + "50{\\%} {\\&} more|~#a|~:u|ab|" + off + "~^a~/o~Qx|$\\{$~}|" + caps},
      {"3", lodz + "50% & more|~#a|~:u|a|b|" + off + "~^a~/o~Qx|{~}|" + caps},
      {"4", lodz + "50~R & more|~#a|~:u|a|b|" + off + "~^a~/o~Qx|{~}|" + caps},
      {"5", lodz + "50% & more|~#a|~:u|a|b|" + off + "~^a~/o~Qx|\\{~\\}|" + caps},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.mode);
    RunSetup s;
    s.fixture = fixture;
    s.count = "*";
    Printed p = print(std::string("<PD><Odek><") + k.mode + "><K><Np>100<K><Npp>a<K><PPj><Dpp><K><KD>|<K>", s);
    EXPECT_EQ(p.r.exit_code, 0) << p.r.screen_text();
    EXPECT_EQ(p.prn, k.expected);
  }
  // With the name switch off, "|" is printed.
  RunSetup s;
  s.fixture = "field 100\nsub a\ndoc\n100 $a a|b\n";
  Printed p = print("<PD><Owsk><0><0><K><Np>100<K><Npp>a<K><PPj><Dpp><K><KD><K>", s);
  EXPECT_EQ(p.prn, "a|b");
}

// Long element texts: the bytes to convert stand past the first sixteen,
// each printed as it is ("Dpp") and from the working text ("Bpp", "Ocbuf").
TEST(QeldConversion, LongTextsAreConvertedWhereverTheBytesStand) {
  const std::string a(20, 'a'), b(20, 'b'), x(17, 'x'), y(17, 'y');
  const std::string fixture = "field 100\nsub a\n"
                              "doc\n100 $a " + a + "~:u" + b + "\n"
                              "doc\n100 $a " + x + "|" + y + "{\n"
                              "doc\n100 $a Łódź Łódź Łódź Łódź Łódź\n"
                              "doc\n100 $a 0123456789abcdefgh\\xB0ijk\n";
  const std::string lodz = "\x9C\xA2" "d\xA6";
  const std::string lodz5 = lodz + " " + lodz + " " + lodz + " " + lodz + " " + lodz;
  const std::string lf = "0123456789abcdefgh\nijk";
  const struct {
    const char* mode;
    std::vector<std::string> texts;  // per document
  } cases[] = {
      {"0", {a + "u" + b, x + y + "{", "Lodz Lodz Lodz Lodz Lodz", lf}},
      {"1", {a + "\x81" + b, x + y + "{", lodz5, lf}},
      {"2", {a + "~:u" + b, x + y + "$\\{$", lodz5, lf}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.mode);
    RunSetup s;
    s.fixture = fixture;
    s.count = "*";
    Printed p = print(std::string("<PD><Odek><") + k.mode +
                          "><K><Np>100<K><Npp>a<K><PPj><Dpp>#<Bpp><Ocbuf><0>#<K><KD><K>",
                      s);
    std::string expected;
    for (const std::string& t : k.texts) expected += t + "#" + t + "#";
    EXPECT_EQ(p.r.exit_code, 0) << p.r.screen_text();
    EXPECT_EQ(p.prn, expected);
  }
}

// Files a format may not write or copy.
TEST(QeldInstructions, AFormatCannotReachBeyondItsDirectoriesOrTheDatabase) {
  const struct {
    const char* name;
    std::string code;
    int fatalCode;
  } cases[] = {
      {"QELD.PAR as an output", "<Open><1>" + T("QELD.PAR"), 88},
      {"QELD.PAR copied", "<Oczb>" + T("qeld.par"), 29},
      {"a file of the database", "<Open><1>" + T("EXF.BAZ"), 88},
      {"the database's index copied", "<Ozlad><50>" + T("EXF.IND") + "<Oczbz><50>", 29},
      {"a path climbing out", "<Open><1>" + T("..\\X.TXT"), 88},
      {"a drive outside the working directories", "<Open><1>" + T("C:\\TMP\\X.TXT"), 88},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Printed p = print(atStart(k.code));
    EXPECT_EQ(p.r.exit_code, 1) << p.r.screen_text();
    EXPECT_TRUE(p.r.screen_contains(fatal(k.fatalCode))) << p.r.screen_text();
    EXPECT_EQ(p.box->read("QELD.PAR").substr(0, 4), "EXF#");
  }
}

// Every file of the open database is kept from a format, wherever the name
// a format gives leads once its links are followed: the data files, their
// journals, the change log, the lock files in TMP, the loans file; a link
// out of the working directory too.  Each path is first copied (Oczb) and
// then written (Open); a refused one stops the run (29, 88) and stays as
// it was, an allowed one is copied and then written.
TEST(QeldInstructions, AFormatReachesNoFileOfTheDatabaseThroughAnyName) {
  const struct {
    const char* name;   // the name in the format
    const char* file;   // the file it reaches (in the sandbox), "" none
    bool refused;
  } cases[] = {
      {"EXF.BAZ", "EXF.baz", true},
      {"exf.ind", "EXF.ind", true},
      {"EXF.ORG", "EXF.org", true},
      {"EXF.BA~", "EXF.ba~", true},               // the journals
      {"EXF.IN~", "EXF.in~", true},
      {"EXF.OR~", "EXF.or~", true},
      {"EXF.LOG", "EXF.log", true},               // the change log
      {"TMP\\EXF.TMP", "TMP/EXF.tmp", true},      // the database's lock
      {"TMP\\123", "TMP/123", true},              // a document's lock
      {"TMP\\77", "TMP/77", true},                // a lock not taken now: not made
      {"EXF.JOX", "EXF.jox", true},               // the loans file and its journal
      {"EXF.JO~", "EXF.jo~", true},
      {"LINK.TXT", "EXF.log", true},              // a link to the change log
      {"KLUCZ.TXT", "TMP/999", true},             // a link to a lock not taken now
      {"WEN.TXT", "", true},                      // a link out of the working directory
      {"KATALOG", "", true},                      // a directory
      {"B.TXT", "B.TXT", false},                  // a file of the working directory
      {"ALIAS.TXT", "B.TXT", false},              // a link to it
      {"TMP\\NOTATKA", "TMP/NOTATKA", false},     // not a lock's name
  };
  Sandbox outside;
  outside.write("sekret.txt", "sekret");
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Sandbox box;
    build(box, "EXF", kOne);
    box.write("qel.hlp", helpFile());
    box.mkdir("TMP");
    box.mkdir("KATALOG");
    box.write("KATALOG/W.TXT", "w");
    for (const char* f : {"EXF.ba~", "EXF.in~", "EXF.or~", "EXF.log", "EXF.jox", "EXF.jo~", "TMP/EXF.tmp", "TMP/123",
                          "B.TXT", "TMP/NOTATKA"})
      box.write(f, std::string("zawartosc ") + f);
    ASSERT_EQ(::symlink("EXF.log", box.path("LINK.TXT").c_str()), 0);
    ASSERT_EQ(::symlink("TMP/999", box.path("KLUCZ.TXT").c_str()), 0);
    ASSERT_EQ(::symlink(outside.path("sekret.txt").c_str(), box.path("WEN.TXT").c_str()), 0);
    ASSERT_EQ(::symlink("B.TXT", box.path("ALIAS.TXT").c_str()), 0);
    const bool existed = k.file[0] && box.exists(k.file);
    const std::string before = existed ? box.read(k.file) : "";
    const std::string par = fullPar({"EXF", "0", "", "2", "", "3", "F", "1", "1", "N", "", ""});

    compile(box, "F", "<K>" + atStart("<Oczb>" + T(k.name)) + "<EP>");
    box.write("QELD.PAR", par);
    RunResult copy = box.run("QELD", {}, "\\Esc \\Esc");
    compile(box, "F", "<K>" + atStart("<Open><1>" + T(k.name) + "<Owyj><1>nowe<Oclose><1>") + "<EP>");
    box.write("QELD.PAR", par);
    RunResult write = box.run("QELD", {}, "\\Esc \\Esc");
    if (k.refused) {
      EXPECT_EQ(copy.exit_code, 1) << copy.screen_text();
      EXPECT_TRUE(copy.screen_contains("Nie można otworzyć zbioru (<Oczb>)")) << copy.screen_text();
      EXPECT_TRUE(copy.screen_contains(fatal(29))) << copy.screen_text();
      EXPECT_EQ(write.exit_code, 1) << write.screen_text();
      EXPECT_TRUE(write.screen_contains(fatal(88))) << write.screen_text();
      if (!k.file[0]) {
        EXPECT_EQ(outside.read("sekret.txt"), "sekret");
      } else if (existed) {
        EXPECT_EQ(box.read(k.file), before);
      } else {
        EXPECT_FALSE(box.exists(k.file));
      }
    } else {
      EXPECT_EQ(copy.exit_code, 0) << copy.screen_text();
      EXPECT_EQ(write.exit_code, 0) << write.screen_text();
      EXPECT_EQ(box.read("EXF.PRN").find("zawartosc"), std::string::npos);  // the second run's print file
      EXPECT_EQ(box.read(k.file), "nowe");
    }
  }
}

// A name on another drive without a directory lies in that drive's current
// directory, which QELD cannot learn: it tells which service it lacks, waits
// for a key and the name is refused.
TEST(QeldInstructions, ANameRelativeToAnotherDriveTellsOfTheMissingService) {
  RunSetup s;
  s.keys = "\\Esc \\Esc \\Esc";
  Printed p = print(atStart("<Open><1>" + T("E:X.TXT")), s);
  EXPECT_EQ(p.r.exit_code, 1) << p.r.screen_text();
  EXPECT_TRUE(p.r.screen_contains("Wystapilo odwolanie do: _dos_getdrive, naciśnij esc")) << p.r.screen_text();
  EXPECT_TRUE(p.r.screen_contains(fatal(88))) << p.r.screen_text();
  // The current drive's own directory is known.
  p = print(atStart("<Open><1>" + T("D:X.TXT") + "<Owyj><1>x<Oclose><1>"));
  EXPECT_EQ(p.r.exit_code, 0) << p.r.screen_text();
  EXPECT_EQ(p.box->read("X.TXT"), "x");
}

}  // namespace

}  // namespace qeld_exfun_e2e_test
