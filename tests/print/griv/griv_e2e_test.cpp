// GRIV end to end: a list of replacements over a print file, line by line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace griv_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

// An empty read_fault asks for no fault. Otherwise it is a file name and an offset, as in
// IN.TEX:100000, at which reading is to fail.
RunResult Griv(const Sandbox& box, const std::vector<std::string>& args, const std::string& read_fault = "") {
  qeltest::RunOptions o;
  o.headless = false;
  o.read_fault = read_fault;
  return box.run("GRIV", args, "", o);
}

// Positions: A type 2, C 3, D 4, E 5, F 6, G divider, H 7, I 8, J limit of
// 8, K line break, L (not "U"), M 9, N no insertion mark, O 10, P 11.
const std::string kHeader = "ABCDEFGHIJKLMNOP";

std::string Filter(const std::string& list, const std::string& input, int* exit_code = nullptr,
                   std::string* out = nullptr) {
  Sandbox box;
  box.write("LIST.CEX", list);
  box.write("IN.TEX", input);
  // The list is named in lower case and without its extension, yet must lead to LIST.CEX.
  RunResult r = Griv(box, {"IN.TEX", "OUT.TEX", "list"});
  if (exit_code) *exit_code = r.exit_code;
  if (out) *out = r.out;
  return box.exists("OUT.TEX") ? box.read("OUT.TEX") : "<none>";
}

// The first character of a rule line is looked up in the header to find its kind, and it also
// separates the texts: in "DxDyD" the D selects kind 4, from x to y. The semicolon is not in the
// header and gives kind 1.
TEST(Griv, ReplacementKinds) {
  struct Case {
    const char* name;
    std::string list, input, output;
  };
  const std::string H = kHeader + "\r\n";
  // The part after the last line break counts as a line too, so input ending in a break gains an
  // empty line, unless U stands in position 12 and empty lines are dropped. The short header has
  // no position 11, so its K stays an ordinary character. The case with a zero byte passes
  // explicit lengths, 4 in and 6 out, as the string would otherwise end at the zero.
  const std::vector<Case> cases = {
      {"1 every occurrence", H + ";x;y;\r\n", "axbx\r\n", "ayby\r\n\r\n"},
      {"1 empty from-text", H + ";;>;\r\n", "ab", ">ab\r\n"},
      {"2 carries a character", H + "A~'A\\'{#}A\r\n", "~'ex", "\\'{e}x\r\n"},
      {"2 at the end of a line", H + "A~'A\\'{#}A\r\n", "ab~'", "ab~'\r\n"},
      {"3 splits", H + "C\\parCC\r\n", "a\\parb", "a\r\nb\r\n"},
      {"3 splits twice", H + "C|C-C\r\n", "a|b|c", "a\r\n-b\r\n-c\r\n"},
      {"4 drops equal lines", H + "D\\relaxDD\r\n", "a\n\\relax\nb", "a\r\nb\r\n"},
      {"4 replaces equal lines", H + "DxDyD\r\n", "x\nxx", "y\r\nxx\r\n"},
      {"5 between letters", H + "E-E=E\r\n", "-a a-b a-1 ^^;-b", "-a a=b a-1 ^^;=b\r\n"},
      {"6 two halves", H + "F\\v{G}F\\x{c}F\r\n", "a\\v{c} \\v{d}", "a\\x{c} \\v{d}}\r\n"},
      {"7 first occurrence", H + "H\\bfH{\\bf H\r\n", "\\bf a \\bf", "{\\bf  a \\bf}\r\n"},
      {"8 before the limit", H + "I.I,I\r\n", "a.b.cJd.e", "a,b,cJd.e\r\n"},
      {"8 no limit on the line", H + "I.I,I\r\n", "a.b", "a.b\r\n"},
      {"10 Unicode to mark", H + "O~{O}O\r\n", "a~{261}b", "a[111]b\r\n"},
      {"11 Unicode to RTF", H + "P~{P}P\r\n", "~{261}a", "{\\u261\\'3f}\r\n"},
      {"line-break character", H, "aKb", "a\r\nb\r\n"},
      {"empty lines kept", H, "a\n\nb\n", "a\r\n\r\nb\r\n\r\n"},
      {"empty lines dropped", "ABCDEFGHIJKUMNOP\r\n", "a\n\nb\n", "a\r\nb\r\n"},
      {"zero and 250 bytes pass", H, std::string("a\0b\xFA", 4), std::string("a\0b\xFA\r\n", 6)},
      {"short header", "AB\r\n;x;y;\r\n", "xK", "yK\r\n"},
  };
  for (const Case& c : cases) {
    // Starts at -1 so that an exit code that was never stored cannot pass for success.
    int code = -1;
    EXPECT_EQ(Filter(c.list, c.input, &code), c.output) << c.name;
    EXPECT_EQ(code, 0) << c.name;
  }
}

TEST(Griv, SavedLineMovesToTheNextMatch) {
  // Position 14 "@" is the insertion mark; M marks kind 9.
  std::string list = "ABCDEFGHIJKLM@OP\r\nM\\captionMM\r\n;\\place;@;\r\n";
  // The caption line is taken out where it stands and held. The line \place turns into the mark @,
  // and the held line appears there, after b instead of before it.
  EXPECT_EQ(Filter(list, "a\n\\caption{x}\nb\n\\place\nc"), "a\r\nb\r\n\\caption{x}\r\nc\r\n");
}

TEST(Griv, FaultyListsAndFiles) {
  int code = 0;
  std::string out;
  Filter(kHeader + "\r\n;x;y\r\n", "a", &code, &out);
  EXPECT_EQ(code, 1);
  EXPECT_NE(out.find("bledna struktura listy zmian w wierszu:2"), std::string::npos);
  EXPECT_NE(out.find("Bląd fatalny - 12"), std::string::npos);

  // The character code has no closing brace before the line ends, and the message gives the input
  // line, 1.
  Filter(kHeader + "\r\nO~{O}O\r\n", "a~{261", &code, &out);
  EXPECT_EQ(code, 1);
  EXPECT_NE(out.find("brak zakonczenia UNIKODu, nl:1"), std::string::npos);

  // A split whose new text holds its own from-text would never end.
  Filter(kHeader + "\r\nC|C|C\r\n", "a|b", &code, &out);
  EXPECT_EQ(code, 1);
  EXPECT_NE(out.find("Bląd fatalny - 12"), std::string::npos);

  // Filter always writes a list, so the run without one needs a sandbox of its own.
  Sandbox box;
  box.write("IN.TEX", "x");
  RunResult r = Griv(box, {"IN.TEX", "OUT.TEX", "missing"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Nie mozna otworzyc zbioru listy zamian: "), std::string::npos);
  EXPECT_NE(r.out.find("Bląd fatalny - 7"), std::string::npos);
}

TEST(Griv, InPlaceThroughQeldPar) {
  Sandbox box;
  // With * as input the name comes from this file: the path ending in KAT must lead to kat.prn in
  // the sandbox. No list is named, so PLTEX.CEX is used.
  box.write("QELD.PAR", "C:\\BAZY\\KAT#0#");
  box.write("kat.prn", "x1\r\nx2");
  box.write("PLTEX.CEX", kHeader + "\r\n;x;y;\r\n");
  RunResult r = Griv(box, {"*", "*"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // With * as output the result replaces the input, and the temporary file must be gone
  // afterwards.
  EXPECT_EQ(box.read("kat.prn"), "y1\r\ny2\r\n");
  EXPECT_FALSE(box.exists("AXAXAX.ZZZ"));
  std::string log = box.read("QELD.LOG");
  // A search backwards from position 0 can only match at the very start, so this tests how the log
  // begins.
  EXPECT_EQ(log.rfind("**** DATA: ", 0), 0u);
  EXPECT_NE(log.find("Zamienianie tekstow - WIN Wer.11\r\n"), std::string::npos);
  EXPECT_NE(log.find("Czas startu: "), std::string::npos);
}

TEST(Griv, FullDiskLeavesTheInputAlone) {
  Sandbox box;
  box.write("IN.PRN", std::string(200000, 'x') + "\r\n");
  box.write("PLTEX.CEX", kHeader + "\r\n");
  // Writing to /dev/full fails as on a disk without space. The link takes the fixed name of the
  // temporary file, so the output of the in-place run ends up there.
  ASSERT_EQ(::symlink("/dev/full", box.path("AXAXAX.ZZZ").c_str()), 0);
  RunResult r = Griv(box, {"IN.PRN", "*"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Blad zapisu, prawdopodobnie nie ma miejsca na dysku"), std::string::npos);
  EXPECT_EQ(box.read("IN.PRN"), std::string(200000, 'x') + "\r\n");
  // The link itself must be removed as well, just like an ordinary temporary file.
  EXPECT_FALSE(box.exists("AXAXAX.ZZZ"));
}

// An input or list that cannot be read, from its start or part way, stops
// the run as one that cannot be opened; in place, any fatal stop leaves the
// input as it was and no temporary file.
TEST(Griv, UnreadableFilesStopTheRun) {
  struct Case {
    const char* name;
    std::string directory, fault, output, list, message;
    int fatal;
  };
  // The long second line puts offset 100000 inside the data, after the first line could already
  // have been read and changed.
  const std::string input = "x\r\n" + std::string(300000, 'y') + "\r\n";
  const std::string list = kHeader + "\r\n;x;z;\r\n";
  // The run of spaces puts offset 70000 between the two rules, so the read fails when the first
  // rule is already in and the second is not.
  const std::string long_list = list + std::string(100000, ' ') + "\r\n;y;z;\r\n";
  const std::string in_msg = "Nie mozna otworzyc zbioru wejsciowego: ", list_msg = "Nie mozna otworzyc zbioru listy zamian: ";
  const std::vector<Case> cases = {
      {"input a directory", "IN.TEX", "", "OUT.TEX", list, in_msg, 8},
      {"input unreadable", "", "IN.TEX:0", "OUT.TEX", list, in_msg, 8},
      {"input read error part way", "", "IN.TEX:100000", "OUT.TEX", list, in_msg, 8},
      {"in place, read error part way", "", "IN.TEX:100000", "*", list, in_msg, 8},
      {"list a directory", "L.CEX", "", "*", list, list_msg, 7},
      {"list read error part way", "", "L.CEX:70000", "OUT.TEX", long_list, list_msg, 7},
      {"in place, faulty list", "", "", "*", kHeader + "\r\n;x;z\r\n", "bledna struktura listy zmian", 12},
  };
  for (const Case& c : cases) {
    Sandbox box;
    // The flag makes a directory of that name in place of the file, which gives an input that
    // exists but cannot be read.
    box.write_or_mkdir("IN.TEX", input, c.directory == "IN.TEX");
    box.write_or_mkdir("L.CEX", c.list, c.directory == "L.CEX");
    RunResult r = Griv(box, {"IN.TEX", c.output, "L.CEX"}, c.fault);
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << r.out;
    // The comma closes the number, so 8 cannot match the beginning of a longer code.
    EXPECT_NE(r.out.find("Bląd fatalny - " + std::to_string(c.fatal) + ","), std::string::npos) << c.name;
    // When IN.TEX is a directory there is no content to compare.
    if (c.directory != "IN.TEX") {
      EXPECT_EQ(box.read("IN.TEX"), input) << c.name;
    }
    EXPECT_FALSE(box.exists("AXAXAX.ZZZ")) << c.name;
  }
}

}  // namespace

}  // namespace griv_e2e_test
