// HOLT end to end: sources compiled by the real program in a fresh
// directory, checked by exit code, console output and the compiled bytes.
#include "support/harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace holt_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

// The tests pass "opaatest" in lower case without an extension, so a default run also covers
// finding this upper-case name on disk. The output name keeps "OP" and the last four letters and
// puts the printer between them, TX when none is given: OPAATEST gives OPTXTEST.
const char* const kSource = "OPAATEST.SFO";
const char* const kOutput = "OPTXTEST.TTT";
// A run that completes removes this file, while a fatal error in the compiler leaves it behind.
// Both outcomes are tested.
const char* const kWork = "OPZZUU00.SFO";

// Builds expected bytes from numbers, so zero bytes and values above 127 can be listed next to
// characters. A plain string literal would end at the first zero byte when turned into a
// std::string.
std::string b(std::initializer_list<int> v) {
  std::string s;
  for (int x : v) s += static_cast<char>(x);
  return s;
}

// The two leading bytes of a format of table 1.
const std::string kHead = b({0xFF, '4'});

// Each run goes through here. The time limit turns a program that waits for a key into a failed
// run instead of a hung test. A read_fault has the form "OPAATEST.SFO:70000", a file name and the
// offset at which reading fails.
RunResult holt(const Sandbox& box, const std::vector<std::string>& args, const std::string& input = "",
               const std::string& read_fault = "") {
  qeltest::RunOptions o;
  o.headless = false;
  o.stdin_data = input;
  o.read_fault = read_fault;
  o.timeout_seconds = 30;
  return box.run("HOLT", args, "", o);
}

// A source without definitions: the "$$$" line, then the format text.
std::string body(const std::string& text) { return "$$$\r\n" + text; }

// An empty ttt can mean an empty file or no output file at all, so tests that expect a stop look
// at the exit code and console text in r.
struct Compiled {
  RunResult r;
  std::string ttt;
};

// Compiles one source in its own directory, so no output of an earlier run can be picked up. The
// caller must pass the output name that fits the printer in args, for instance OPEPTEST.TTT for
// "ep". With a wrong name ttt stays empty and the comparison of bytes fails.
Compiled compile(const std::string& source, const std::vector<std::string>& args = {"opaatest"},
                 const std::string& output = kOutput) {
  Sandbox box;
  box.write(kSource, source);
  Compiled c{holt(box, args), ""};
  if (box.exists(output)) c.ttt = box.read(output);
  return c;
}

bool contains(const std::string& hay, const std::string& needle) {
  return hay.find(needle) != std::string::npos;
}

// The text before the number and the comma after it keep numbers apart: the line for 3 is not
// found inside the line for 34.
std::string fatal_line(int number) {
  return "\nBlad fatalny - " + std::to_string(number) + ", nacisnij esc\n";
}

// ---- Command line, file names and the run as a whole ----------------------

TEST(HoltRun, ArgumentsNameTheFormatAndItsVariant) {
  // The output name is "OP", the printer, then the last four letters of the source name: opaakart
  // with "ep" gives OPEPKART.TTT. The digit is the second byte of the file and follows the
  // variant: 1 gives '5', 2 gives '7', and both a missing variant and the value 7 give '4'. With
  // no arguments at all the source is OPAAFF99.SFO and the printer TX.
  struct Case {
    std::vector<std::string> args;
    const char* dir;     // where the source lies ("" the current directory)
    const char* source;  // its name on disk
    const char* output;
    char digit;
  } cases[] = {
      {{"opaakart", "ep", "1"}, "", "opaakart.sfo", "OPEPKART.TTT", '5'},
      {{}, "", "OPAAFF99.SFO", "OPTXFF99.TTT", '4'},
      {{"OPAAKART.SFO", "X1", "2"}, "", "OpaaKart.Sfo", "OPX1KART.TTT", '7'},
      {{"opaakart", "eq", "7"}, "", "opaakart.sfo", "OPEQKART.TTT", '4'},
      // A source in another directory: the format goes to the current one.
      {{"formaty/opaa.x/opaakart", "ci"}, "formaty/opaa.x", "opaakart.sfo", "OPCIKART.TTT", '4'},
  };
  for (const auto& c : cases) {
    Sandbox box;
    std::string path = c.source;
    if (*c.dir) {
      // The parent directory has to exist before the nested one is made.
      box.mkdir("formaty");
      box.mkdir(c.dir);
      path = std::string(c.dir) + "/" + c.source;
    }
    box.write(path, body("tekst"));
    RunResult r = holt(box, c.args);
    SCOPED_TRACE(c.output);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    // Stops the test here when the file is missing, because the next line reads it.
    ASSERT_TRUE(box.exists(c.output));
    EXPECT_EQ(box.read(c.output), b({0xFF, c.digit}) + "tekst");
    EXPECT_FALSE(box.exists(kWork));  // the work file is removed
    EXPECT_TRUE(contains(r.out, "\nKodowanie FORMATOW dla DURAD - Win Wer.14"));
    EXPECT_TRUE(contains(r.out, "\nSPRAWDZANIE POPRAWNOSCI FORMATU WYNIKOWEGO"));
    EXPECT_TRUE(contains(r.out, "\nBEZ BLEDOW"));
  }
}

TEST(HoltRun, FatalErrorsOfTheCommandLineAndFiles) {
  {
    Sandbox box;
    box.write(kSource, body("x"));
    // The printer is given in lower case and reported in upper case. The field, subfield and
    // operation are blank in the message because no tag has been compiled yet.
    RunResult r = holt(box, {"opaatest", "pt"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(contains(r.out, "\nNieznany typ drukarki: PT\nPOLE:; PODPOLE:; OPERACJA:" + fatal_line(23)))
        << r.out;
  }
  {
    Sandbox box;  // no source at all; the fatal stop does not wait for a key
    RunResult r = holt(box, {"brak"}, "");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(contains(r.out, "\nNie mozna otworzyc zbioru wejsc.:")) << r.out;
    EXPECT_TRUE(contains(r.out, "BRAK.SFO")) << r.out;
    EXPECT_TRUE(contains(r.out, fatal_line(22)));
  }
  // A source that cannot be read, from its start or part way, is one that
  // cannot be opened.
  for (const std::string fault : {"", "OPAATEST.SFO:0", "OPAATEST.SFO:70000"}) {
    Sandbox box;
    // The last argument chooses a directory in place of the file, so the empty fault stands for a
    // source that is a directory. The text is 150000 characters long so that offset 70000 falls
    // well inside it.
    box.write_or_mkdir(kSource, body(std::string(150000, 'x')), fault.empty());
    RunResult r = holt(box, {"opaatest"}, "", fault);
    EXPECT_EQ(r.exit_code, 1) << fault;
    EXPECT_TRUE(contains(r.out, "\nNie mozna otworzyc zbioru wejsc.:")) << fault << r.out;
    EXPECT_TRUE(contains(r.out, fatal_line(22))) << fault;
    EXPECT_FALSE(box.exists(kOutput)) << fault;
  }
}

TEST(HoltRun, SourceNamedLikeTheWorkFileIsKept) {
  Sandbox box;
  // This name differs from the work file only in case, so creating the work file would overwrite
  // the source. The run must stop with error 24, and the source is read back to show it is
  // unchanged.
  box.write("opzzuu00.sfo", body("tekst"));
  RunResult r = holt(box, {"opzzuu00"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(contains(r.out, "Nie mozna otworzyc zbioru wyjsc. ")) << r.out;
  EXPECT_TRUE(contains(r.out, fatal_line(24))) << r.out;
  EXPECT_EQ(box.read("opzzuu00.sfo"), body("tekst"));
}

TEST(HoltRun, FatalErrorLeavesTheWorkFile) {
  Sandbox box;
  // "KD" without "PD" is fatal error 18, which is raised during compilation, when the work file
  // already exists. The check of the compiled file is then not reached, so its heading must not
  // appear.
  box.write(kSource, body("<KD>"));
  RunResult r = holt(box, {"opaatest"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(box.exists(kWork));
  EXPECT_FALSE(contains(r.out, "SPRAWDZANIE"));
}

// A whole small format, byte for byte, in the first two tables.
TEST(HoltRun, WholeFormatByteForByte) {
  // The first line is free text before the definitions and is ignored. Words after "K", such as
  // "prolog" and "tytul", are comments and must not reach the output. The "^" in the value of SEP
  // stands for a space, so "}SEP" compiles to "}. - ".
  const std::string source =
      "Karty katalogowe\r\n"
      "def TYT {EP}Tytul{TX}\\tyt \r\n"
      "def SEP .^-^ \r\n"
      "$$$\r\n"
      "\\begin<K> prolog\r\n"
      "<PD>start<K>\r\n"
      "<Np>245<Po>a<Po>1<K> tytul\r\n"
      "<PjI>TYT{<Dpp><K>\r\n"
      "<PjK>}SEP<K>\r\n"
      "<Pbr>brak<K>\r\n"
      "<Npp>a<PPo>2<K>\r\n"
      "<PPj><Owie><5><3>x<el>y<sep><K>\r\n"
      "<PPbr><Ozlad><1><2>ab<K>\r\n"
      "<Np>@kazde@<K>\r\n"
      "<PwsI><Oaryt><1>D1 15K<crlf><K>\r\n"
      "<KD><EP>\\end<200><#200>\r\n";
  // Each "K" becomes 0x99 followed by CR LF, while the line ends of the source itself are dropped.
  // An instruction is a prefix, its number and its arguments: "<Owie><5><3>" gives 9D, 3, 5, 3.
  // The last tags show both forms of 200: EF 48 plain and C8 with "#".
  const std::string text1 =
      "\\begin" + b({0x99, 0x0D, 0x0A}) +
      b({0xA8}) + "start" + b({0x99, 0x0D, 0x0A}) +
      b({0x81}) + "245" + b({0x8B}) + "a" + b({0x8B}) + "1" + b({0x99, 0x0D, 0x0A}) +
      b({0x82}) + "\\tyt{" + b({0x9B, 0x99, 0x0D, 0x0A}) +
      b({0x93}) + "}. - " + b({0x99, 0x0D, 0x0A}) +
      b({0xF1}) + "brak" + b({0x99, 0x0D, 0x0A}) +
      b({0x97}) + "a" + b({0x8C}) + "2" + b({0x99, 0x0D, 0x0A}) +
      b({0x87, 0x9D, 3, 5, 3}) + "x" + b({0xF0}) + "y" + b({0x9F, 0x99, 0x0D, 0x0A}) +
      b({0xF2, 0x9D, 27, 1, 2}) + "ab" + b({0x99, 0x0D, 0x0A}) +
      b({0x81}) + "@kazde@" + b({0x99, 0x0D, 0x0A}) +
      b({0x84, 0x9D, 48, 1}) + "D1 15K" + b({0xB3, 0xB0, 0x99, 0x0D, 0x0A}) +
      b({0x9A, 0x8E}) + "\\end" + b({0xEF, 0x48, 0xC8});
  Compiled c = compile(source);
  EXPECT_EQ(c.r.exit_code, 0) << c.r.out;
  EXPECT_TRUE(contains(c.r.out, "\nBEZ BLEDOW")) << c.r.out;
  // The list shows values after the printer's alternative has been chosen but with "^" still in
  // place. Each replacement adds one "z" after the star, here one for TYT and one for SEP.
  EXPECT_TRUE(contains(c.r.out, "\nPREPROCESOR\nLista definicji:\nTYT  \\tyt\nSEP  .^-^\n*zz")) << c.r.out;
  EXPECT_EQ(c.ttt, kHead + text1);

  // Table 2 with the printer EP: "PD", the instruction prefix and "Npp" move.
  const std::string text2 =
      "\\begin" + b({0x99, 0x0D, 0x0A}) +
      b({0xAE}) + "start" + b({0x99, 0x0D, 0x0A}) +
      b({0x81}) + "245" + b({0x8B}) + "a" + b({0x8B}) + "1" + b({0x99, 0x0D, 0x0A}) +
      b({0x82}) + "Tytul{" + b({0x9B, 0x99, 0x0D, 0x0A}) +
      b({0x93}) + "}. - " + b({0x99, 0x0D, 0x0A}) +
      b({0xF1}) + "brak" + b({0x99, 0x0D, 0x0A}) +
      b({0xAC}) + "a" + b({0x8C}) + "2" + b({0x99, 0x0D, 0x0A}) +
      b({0x87, 0xAD, 3, 5, 3}) + "x" + b({0xF0}) + "y" + b({0x9F, 0x99, 0x0D, 0x0A}) +
      b({0xF2, 0xAD, 27, 1, 2}) + "ab" + b({0x99, 0x0D, 0x0A}) +
      b({0x81}) + "@kazde@" + b({0x99, 0x0D, 0x0A}) +
      b({0x84, 0xAD, 48, 1}) + "D1 15K" + b({0xB3, 0xB0, 0x99, 0x0D, 0x0A}) +
      b({0x9A, 0x8E}) + "\\end" + b({0xEF, 0x48, 0xC8});
  // The same source with another printer and variant also switches the definition: TYT now gives
  // "Tytul" instead of "\tyt".
  Compiled c2 = compile(source, {"opaatest", "ep", "1"}, "OPEPTEST.TTT");
  EXPECT_EQ(c2.r.exit_code, 0) << c2.r.out;
  EXPECT_EQ(c2.ttt, b({0xFF, '5'}) + text2);
}

TEST(HoltRun, ThirdTableBytes) {
  // In this table "Pbr" is E3 instead of F1 and "PPo" is E0 instead of 8C. "cr" gives E2, and
  // "crlf" gives E2 B0 where the first table has B3 B0. The closing "<Ozer><0>" is the prefix,
  // instruction 0 and argument 0, hence 9D, 0, 0.
  Compiled c = compile(body("<PD>s<K><Np>a<K><Pbr>b<K><Npp>c<PPo>1<K><KD><cr><crlf><Ozer><0>"),
                       {"opaatest", "tx", "2"});
  EXPECT_EQ(c.r.exit_code, 0) << c.r.out;
  EXPECT_EQ(c.ttt, b({0xFF, '7', 0xA8, 's', 0x99, 13, 10, 0x81, 'a', 0x99, 13, 10, 0xE3, 'b', 0x99, 13,
                      10, 0x97, 'c', 0xE0, '1', 0x99, 13, 10, 0x9A, 0xE2, 0xE2, 0xB0, 0x9D, 0, 0}));
}

// ---- Tags -------------------------------------------------------------------

TEST(HoltTags, NumericTagsAndTheirMarks) {
  // A value above 128 is written as EF and the value less 128: 200 gives EF 48, while 128 stays
  // one byte. "*" adds 128, so "<*5>" gives EF 05, and "#" leaves out the EF, so "<#*5>" gives 85.
  // "@" splits the number by 64 and adds 32 to both parts: 1000 is 15 times 64 plus 40, which
  // gives 2F 48. Leading zeros do not change the base, so 0013 is 13.
  struct Case {
    const char* tag;
    std::string bytes;
  } cases[] = {
      {"<200>", b({0xEF, 0x48})}, {"<#200>", b({0xC8})},  {"<#*5>", b({0x85})},
      {"<*5>", b({0xEF, 0x05})},        {"<@1000>", b({0x2F, 0x48})}, {"<>", b({0x00})},
      {"<128>", b({0x80})},       {"<129>", b({0xEF, 0x01})},   {"<255>", b({0xEF, 0x7F})},
      {"<*128>", b({0xEF, 0x80})},  // names integer register 128 for the print-out program
      {"<@#*100>", b({0x21, 0xC4})},
      {"<Ozer><3>", b({0x9D, 0x00, 0x03})},
      {"<0013><10>", b({0x0D, 0x0A})},
      {"<1\r\n2>", b({12})},  // line ends inside a tag are dropped
  };
  for (const auto& c : cases) {
    // The letters on both sides show that the tag adds exactly the expected bytes and takes
    // nothing from the text around it.
    Compiled r = compile(body(std::string("a") + c.tag + "z"));
    EXPECT_EQ(r.r.exit_code, 0) << c.tag << r.r.out;
    EXPECT_EQ(r.ttt, kHead + "a" + c.bytes + "z") << c.tag;
  }
}

// Printer sections: output goes off at a section of another printer and on
// again only at "^".
TEST(HoltTags, PrinterSections) {
  // The third case is the subtle one: with printer EP, an EPSON section opened inside a STARI
  // section does not turn output back on, so "xyz" is lost and only the text after "^" is written.
  // For EQ all four sections shown are foreign and only "all" remains.
  struct Case {
    const char* printer;
    const char* text;
    const char* expected;
  } cases[] = {
      {"EP", "<STARI>abc<^>def", "def"},
      {"X1", "<STARI>abc<^>def", "abcdef"},
      {"EP", "<STARI>abc<EPSON>xyz<^>def", "def"},
      {"EP", "<EPSON>xyz<^>def", "xyzdef"},
      {"EQ", "<TEX>t<^><EPSON>e<^><STARS>s<^><CITIZ>c<^>all", "all"},
      {"TX", "<TEX>t<^><EPSON>e<^>all", "tall"},
      {"X2", "<STARS>s<^><STARI>i<^>", "s"},
      // Inside another printer's section nothing is written or checked.
      {"EP", "<STARI><300><KD><Ozer><^>ok", "ok"},
  };
  for (const auto& c : cases) {
    std::string out = std::string("OP") + c.printer + "TEST.TTT";
    Compiled r = compile(body(c.text), {"opaatest", c.printer}, out);
    EXPECT_EQ(r.r.exit_code, 0) << c.text << r.r.out;
    EXPECT_EQ(r.ttt, kHead + c.expected) << c.printer << " " << c.text;
  }
}

// ---- Definitions --------------------------------------------------------------

TEST(HoltDefinitions, ValuesAndAlternatives) {
  // A value ends at the first space, which is why the definitions have one before the line end,
  // and "^" puts a space into the value. Names are replaced wherever they occur, even inside a
  // word: "W1W2" gives "jedendwa". In the order AB, CD the text AB becomes CD and then "ok"; in
  // the reverse order CD has already been handled and stays.
  struct Case {
    const char* printer;
    std::string defs;
    std::string text;
    std::string expected;
  } cases[] = {
      {"TX", "def TYT {EP}Tytul{TX}\\tyt \r\n", "TYT i TYT", "\\tyt i \\tyt"},
      {"EP", "def TYT {EP}Tytul{TX}\\tyt \r\n", "TYT", "Tytul"},
      {"TX", "def W a^b \r\n", "W", "a b"},
      {"TX", "Komentarz dowolny {x}\r\n\r\ndef W1 jeden \r\ndef W2 dwa \r\n$$$\r\n", "W1W2", "jedendwa"},
      // A line end does not end a value: it goes on into the next line.
      {"TX", "def W ab\r\ncd reszta\r\n", "W", "abcd"},
      // A value that holds its own name is inserted once per occurrence.
      {"TX", "def X (X) \r\n", "X.X", "(X).(X)"},
      // Definitions apply in table order, each to the text left by the ones before.
      {"TX", "def AB CD \r\ndef CD ok \r\n", "AB", "ok"},
      {"TX", "def CD ok \r\ndef AB CD \r\n", "AB", "CD"},
      // A long value is inserted whole.
      {"TX", "def D " + std::string(95, 'v') + " \r\n", "[D]", "[" + std::string(95, 'v') + "]"},
  };
  for (const auto& c : cases) {
    std::string src = c.defs;
    // The case with a leading comment brings its own "$$$" line, since its text must start right
    // after it. The others get the line added here.
    if (!contains(src, "$$$")) src += "$$$\r\n";
    std::string out = std::string("OP") + c.printer + "TEST.TTT";
    Compiled r = compile(src + c.text, {"opaatest", c.printer}, out);
    EXPECT_EQ(r.r.exit_code, 0) << c.defs << r.r.out;
    EXPECT_EQ(r.ttt, kHead + c.expected) << c.defs;
  }
}

TEST(HoltDefinitions, ProgressMarksEveryReplacement) {
  // Three occurrences give three marks. The value contains its own name, but the inserted text is
  // not replaced again. The heading that follows the marks in the expected text fixes their
  // number.
  Compiled r = compile("def X (X) \r\n$$$\r\nX\r\nXX\r\n");
  EXPECT_TRUE(contains(r.r.out, "\nLista definicji:\nX  (X)\n*zzz\nSPRAWDZANIE")) << r.r.out;
}

TEST(HoltDefinitions, MalformedDefinitionsStop) {
  // Error 35 comes from a definition with alternatives but none for the printer of the run, here
  // CI. A printer name of three letters gives 36. A space right after the brace gives 37, even in
  // the alternative of a printer that is not in use. A value of 96 characters is one more than the
  // longest accepted.
  struct Case {
    const char* printer;
    std::string source;
    int number;
    const char* message;
  } cases[] = {
      {"CI", "def TYT {EP}Tytul{TX}\\tyt \r\n$$$\r\n", 35, "\nBlednie skonstruowana definicja 1\n"},
      {"TX", "def TYT {EPS}x \r\n$$$\r\n", 36, "\nBlednie skonstruowana definicja 2\n"},
      {"TX", "def TYT {TX} x \r\n$$$\r\n", 37, "\nBlednie skonstruowana definicja 3\n"},
      {"TX", "def TYT {EP} x{TX}y \r\n$$$\r\n", 37, "\nBlednie skonstruowana definicja 3\n"},
      {"TX", "def D " + std::string(96, 'v') + " \r\n$$$\r\n", 37, "\nBledna def. (za dluga wartosc) 4\n"},
      {"TX", "def D x \r\ntekst bez konca definicji\r\n", 25, "\nBrak $$$ po definicjach"},
  };
  for (const auto& c : cases) {
    std::string out = std::string("OP") + c.printer + "TEST.TTT";
    Compiled r = compile(c.source + "x", {"opaatest", c.printer}, out);
    EXPECT_EQ(r.r.exit_code, 1) << c.source;
    EXPECT_TRUE(contains(r.r.out, c.message + std::string("\nPOLE:; PODPOLE:; OPERACJA:") +
                                      fatal_line(c.number)))
        << c.source << r.r.out;
  }
}

TEST(HoltDefinitions, TooManyDefinitionsStop) {
  std::string defs;
  char name[16];
  for (int i = 0; i < 385; ++i) {
    // The fixed width keeps one name from being the start of another. With "D3" in the table, the
    // text "D384" would be replaced too early.
    std::snprintf(name, sizeof name, "D%03d", i);
    defs += std::string("def ") + name + " v \r\n";
  }
  // Names D000 to D384 make 385 definitions, which still fit. Using the last one shows that the
  // full table is applied. One more definition, D385, stops the run with error 41.
  Compiled ok = compile(defs + "$$$\r\nD384");
  EXPECT_EQ(ok.r.exit_code, 0);
  EXPECT_EQ(ok.ttt, kHead + "v");
  Compiled r = compile(defs + "def D385 v \r\n$$$\r\nx");
  EXPECT_EQ(r.r.exit_code, 1);
  EXPECT_TRUE(contains(r.r.out, fatal_line(41))) << r.r.out;
}

// ---- Lines of the source ------------------------------------------------------

TEST(HoltLines, OverlongLines) {
  // 10001 characters: the first 9999 are kept, the next one dropped.
  std::string line = std::string(9999, 'a') + "X" + "b";
  // The long line is number 3, after "$$$" and an empty line. The "X" in position 10000 is lost,
  // and "b" is compiled as the start of a new piece, so the output ends in "bc".
  Compiled r = compile(body("\r\n" + line + "\r\nc"));
  EXPECT_EQ(r.r.exit_code, 0);
  EXPECT_TRUE(contains(r.r.out, "\nza dluga linia nr:3")) << r.r.out.substr(0, 300);
  EXPECT_EQ(r.ttt, kHead + std::string(9999, 'a') + "bc");

  // Replacements must not make a line longer than 9999 characters.
  Compiled grown = compile("def W 1234567890 \r\n$$$\r\n" + std::string(9990, 'a') + "W");
  EXPECT_EQ(grown.r.exit_code, 1);
  EXPECT_TRUE(contains(grown.r.out, "\nza dluga linia po zmianie, nl:3")) << grown.r.out;
  EXPECT_TRUE(contains(grown.r.out, fatal_line(34)));
}

TEST(HoltLines, LastLineWithoutLineEndIsCompiled) {
  // The line end after "a" leaves no trace in the output, so the two lines join into "akoniec".
  Compiled r = compile(body("a\r\nkoniec"));
  EXPECT_EQ(r.ttt, kHead + "akoniec");
}

// ---- Fatal errors of the compiler ---------------------------------------------

TEST(HoltCompiler, FatalErrors) {
  // One character more than the 18 a name may have. The tags inside a descriptor are not counted:
  // 245, abcdefgh and 12345678 together make 19 and fail as well.
  const std::string name19 = "1234567890123456789";
  // Several errors share one message, such as 3 and 4 or 12 and 13, and only the number tells them
  // apart. An unknown tag is an error even inside the section of another printer, although that
  // section writes nothing. Error 31 means that a format may not end in the comment after "K", so
  // many texts in other tests end in "<K><sp>".
  struct Case {
    std::string text;
    int number;
    std::string message;
  } cases[] = {
      {"<PD>s<K><PD>", 1, "\ndrugie <PD>"},
      {"<Np>", 2, "\n<Np> przed <PD>"},
      {"<PD>s<K><Po>", 3, "\n<Pob> lub <Po> nie w <Np>"},
      {"<PD>s<K><Np>a<K><Pob>", 4, "\n<Pob> lub <Po> nie w <Np>"},
      {"<PjI>", 5, "\nbrak <PD> lub po <KD>"},
      {"<PD>s<K><KD><PjI>", 5, "\nbrak <PD> lub po <KD>"},
      {"<PD>s<K><Np>a<K><PwpI>x<K><PjK>", 6, "\nzla kolejnosc operacji"},
      {"<PD>s<K><Np>a<K><PjI>x<K><PjI>", 6, "\nzla kolejnosc operacji"},
      {"<PD>s<K><PjI>", 7, "\nnie prawdlowe ulokowanie operacji"},
      {"<PD>s<K><Np>a<PjI>", 8, "\nnie prawidlowe ulokowanie operacji"},
      {"<Npp>", 9, "\n<Npp> przed <PD>"},
      {"<PPo>", 11, "\nbrak <PD>"},
      {"<PD>s<K><Np>a<PPo>", 12, "\n<PPo> nie w <Npp>"},
      {"<PD>s<K><Npp>a<K><PPo>", 13, "\n<PPo> nie w <Npp>"},
      {"<PPj>", 14, "\nbrak <PD> lub po <KD>"},
      {"<PD>s<K><Np>a<K><PPj>", 15, "\noperacja podpola w polu"},
      {"<PD>s<K><Npp>a<K><PPwo>x<K><PPj>", 16, "\nzla kolejnosc operacji"},
      {"<PD>s<K><Npp>a<PPj>", 17, "\nnie prawidlowe ulokowanie operacji"},
      {"<KD>", 18, "\n<KD> bez <PD>"},
      {"<PD>s<K><EP>", 19, "\n<EP> przed <KD>"},
      {"<PD>s<K><Np>" + name19 + "<K>", 20, "\nnazwa pola za dluga"},
      {"<PD>s<K><Np>245<Po>abcdefgh<Po>12345678<K>", 20, "\nnazwa pola za dluga"},
      {"<PD>s<K><Npp>" + name19 + "<K>", 21, "\nnazwa podpola za dluga"},
      {"<abcdefghijk>", 28, "\nza dlugi tekst:abcdefghij"},
      {"<abc", 29, "\nEOF w srodku tekstu"},
      {"<300>", 30, "\nza duza liczba"},
      {"abc<K>\r\n", 31, "\nEOF w komentarzu"},
      {"<Foo>", 32, "\nnieznany tekst:Foo,190,xxxx"},
      {"<STARI><Foo><^>", 32, "\nnieznany tekst:Foo,190,xxxx"},
      {"<*129>", 38, "\nza duza liczba po *"},
      // A document part that is never closed.
      {"<PD>s<K><Np>a<K><PjI>x<K><EPSON>", 39, "\nbrak <KD> - czesc dokumentu nie zamknieta"},
  };
  for (const auto& c : cases) {
    Compiled r = compile(body(c.text));
    EXPECT_EQ(r.r.exit_code, 1) << c.text;
    // The "POLE:" line must follow at once, which also fixes the end of the message: of the eleven
    // letters in "abcdefghijk" just ten are printed.
    EXPECT_TRUE(contains(r.r.out, c.message + "\nPOLE:")) << c.text << r.r.out;
    EXPECT_TRUE(contains(r.r.out, fatal_line(c.number))) << c.text << r.r.out;
    EXPECT_FALSE(contains(r.r.out, "SPRAWDZANIE")) << c.text;
  }
}

TEST(HoltCompiler, FatalErrorNamesFieldSubfieldAndTag) {
  // The message gives the last field and subfield descriptors and the tag that failed, without its
  // brackets. After "PD" but before the first field both names read "N.N.".
  Compiled r = compile(body("<PD>s<K><Np>245<K><PwpI>x<K><PjK>"));
  EXPECT_TRUE(contains(r.r.out, "\nPOLE:245; PODPOLE:; OPERACJA:PjK" + fatal_line(6))) << r.r.out;
  r = compile(body("<PD>s<K><Np>245<K><Npp>a<K><PPwo>x<K><PPj>"));
  EXPECT_TRUE(contains(r.r.out, "\nPOLE:245; PODPOLE:a; OPERACJA:PPj" + fatal_line(16))) << r.r.out;
  r = compile(body("<PD>s<K><Foo>"));
  EXPECT_TRUE(contains(r.r.out, "\nPOLE:N.N.; PODPOLE:N.N.; OPERACJA:Foo" + fatal_line(32))) << r.r.out;
}

TEST(HoltCompiler, DescriptorsThatAreAccepted) {
  // The two long texts list the operations of a field and of a subfield in an accepted order.
  // FatalErrors has the counterparts, where an operation comes too late or twice.
  const char* texts[] = {
      "<Np>@kazde@<K><Npp>@kazde@<K>",
      "<Np>@brak@<K><Pbr>nic<K>",
      "<Np>245<Po>abcdefgh<Po>1234567<K>",  // 18 characters between "Np" and "K"
      "<Np>245<Pob>1<K><PjI>a<K><PjK>b<K><PwpI>c<K><PwpK>d<K><PwsI>e<K><PwsK>f<K>"
      "<PwoI>g<K><PwoK>h<K><Pbr>i<K>",
      "<Npp>a<PPo>1<K><PPj>a<K><PPwp>b<K><PPws>c<K><PPwo>d<K><PPbr>e<K>",
  };
  for (const char* t : texts) {
    // The "PD" part in front and "KD" behind give each text an open document part and close it
    // again, so that none fails for want of one.
    Compiled r = compile(body(std::string("<PD>s<K>") + t + "<KD><EP>"));
    EXPECT_EQ(r.r.exit_code, 0) << t << r.r.out;
    EXPECT_TRUE(contains(r.r.out, "\nBEZ BLEDOW")) << t << r.r.out;
  }
  // A second document part after the first is accepted, and so is "EP"
  // before "PD".
  Compiled r = compile(body("<EP><PD>a<K><KD><PD>b<K><KD>"));
  EXPECT_EQ(r.r.exit_code, 0) << r.r.out;
}

// ---- Check of the compiled file ----------------------------------------------

TEST(HoltCheck, ErrorsAreCountedAndTheRunEndsWithZero) {
  struct Case {
    std::string text;
    std::string findings;  // expected in the output, in this order
    int errors;
  } cases[] = {
      {"<Owie><1><2><Owie><1><2><sep><K><sp>",
       "\nPOLE:NN, PPOLE:NN, wiersz:1, wzgl.:1, poz.:11\nbledne zagniezdzenie instr. warunkowych", 1},
      {"<sep><K><sp>",
       "\nPOLE:NN, PPOLE:NN, wiersz:1, wzgl.:1, poz.:2\nnieprawidlowa instrukcja warunkowa,\n(za duzo <sep>)", 1},
      {"<Ofun><K><sp>", "\nbrak <K>, (moze zjedzony przez instrukcje)", 1},
      {"<Oaryt><1>D1<K><sp>", "\nnie znaleziono K w <Oaryt> lub <OzmT>", 1},
      {"<Ozlad><1><3>ab<K><sp>", "\nprzekroczono koniec tekstu w instrukcji\no zmiennej dlugosci", 1},
      {"<#157><93><K><sp>", "\nPOLE:NN, PPOLE:NN, wiersz:1, wzgl.:1, poz.:2\nBLAD:9", 1},
      {"<sep><K>a<K><sep><sep><K><sp>", "wiersz:1, wzgl.:1, poz.:2\nnieprawidlowa", 3},
      // Errors are placed by the last field and subfield descriptors.
      {"p<K><PD>s<K><Np>245<Po>a<Po>1<K><PjI>x<K><PjK><Owie><1><2><K><Npp>b<K><PPj><sep><K><KD><EP>e",
       "\nPOLE:245, PPOLE:NN, wiersz:5, wzgl.:2, poz.:5\nbledne zagniezdzenie instr. warunkowych"
       "\nPOLE:245, PPOLE:b, wiersz:7, wzgl.:1, poz.:1\nnieprawidlowa instrukcja warunkowa,",
       2},
  };
  for (const auto& c : cases) {
    Compiled r = compile(body(c.text));
    // Errors found by this check do not change the exit code, so a caller has to read the count
    // from the console.
    EXPECT_EQ(r.r.exit_code, 0) << c.text;
    EXPECT_TRUE(contains(r.r.out, "\nSPRAWDZANIE POPRAWNOSCI FORMATU WYNIKOWEGO" ));
    EXPECT_TRUE(contains(r.r.out, c.findings)) << c.text << r.r.out;
    EXPECT_TRUE(contains(r.r.out, "\nwykryto " + std::to_string(c.errors) + " bledow w formacie wynikowym"))
        << c.text << r.r.out;
  }
}

TEST(HoltCheck, WellFormedInstructionsPass) {
  // Most of these are the correct forms of texts that fail above: "ab" matches the length 2 given
  // to Ozlad, and the text of OzmT ends in the letter K. The two conditionals in the first text
  // follow one another, so they do not count as nested.
  const char* texts[] = {
      "<Owie><1><2>a<el>b<sep><Orow><1><2>c<sep><K><sp>",
      "<Ozlad><1><2>ab<K><sp>",
      "<Ozirow><1><1>a<sep><K><sp>",
      "<Ocekr><2>ab<K><sp>",
      "<OzmT><0>1 2K<K><sp>",
      "<Otad><1><2><3><Odrx><1><2><3><K><sp>",
      // The last line needs no "K", and an instruction may end the file.
      "a<K><Ofun><1><2>",
  };
  for (const char* t : texts) {
    Compiled r = compile(body(t));
    EXPECT_EQ(r.r.exit_code, 0) << t;
    EXPECT_TRUE(contains(r.r.out, "\nBEZ BLEDOW")) << t << r.r.out;
  }
}

TEST(HoltCheck, NestedConditionalsOnlyWarn) {
  // The inner conditional opens before the outer one is closed, and each has its own "sep". That
  // gives level 2 and a reminder, but no error is counted.
  Compiled r = compile(body("a<K><Owie><1><2><Orow><3><4>x<sep><sep><K><sp>"));
  EXPECT_EQ(r.r.exit_code, 0);
  EXPECT_TRUE(contains(r.r.out,
                       "\nPOLE:NN, PPOLE:NN, wiersz:2, wzgl.:2 zagniezdzenie instr. war. (poziom:2)"
                       "\nwystapily zagniezdzenia instrukcji warunkowych,"
                       "\npamietaj o '+tytul' przy wywolaniu QELD\nBEZ BLEDOW"))
      << r.r.out;
}

TEST(HoltCheck, OverlongCompiledLine) {
  std::string text;
  // Each source line stays below the limit of 9999 characters, so reading them raises no
  // complaint. As line ends are dropped, the six lines become one compiled line of 54000
  // characters before the first "K".
  for (int i = 0; i < 6; ++i) text += std::string(9000, 'a') + "\r\n";
  Compiled r = compile(body(text + "<K><sp>"));
  EXPECT_EQ(r.r.exit_code, 0);
  EXPECT_TRUE(contains(r.r.out, "wiersz:1, wzgl.:1, poz.:50000\ntekst przekroczyl 16000 znakow")) << r.r.out;
  EXPECT_TRUE(contains(r.r.out, "\nwykryto 1 bledow w formacie wynikowym")) << r.r.out;
}

}  // namespace

}  // namespace holt_e2e_test
