// JENK end to end: replacements over parts that end with a separator text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace jenk_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

// The arguments are the input, the output and the list, in that order. An output of "*" rewrites
// the input in place.
RunResult Jenk(const Sandbox& box, const std::vector<std::string>& args, const std::string& read_fault = "") {
  qeltest::RunOptions o;
  o.headless = false;
  o.read_fault = read_fault;
  return box.run("JENK", args, "", o);
}

// The member output holds the bytes of the written file, and out holds the console text.
struct Result {
  int exit_code;
  std::string output, out;
};

Result Filter(const std::string& list, const std::string& input) {
  Sandbox box;
  box.write("LIST.CEZ", list);
  box.write("IN.TEX", input);
  // The list is named without extension and in lower case, and must be found as LIST.CEZ.
  RunResult r = Jenk(box, {"IN.TEX", "OUT.TEX", "list"});
  return {r.exit_code, box.exists("OUT.TEX") ? box.read("OUT.TEX") : "<none>", r.out};
}

TEST(Jenk, PartsAndReplacements) {
  // The first line of a list is the separator, and each later line is ";old;new;" with escapes for
  // line ends. An empty old text matches once at the start of every part, including the empty part
  // after the last separator. "#" does not occur in the inputs, so there the whole file is one
  // part. In "xaaabyy" the search for "aab" must not skip past the second "a" when the third
  // letter fails to match.
  struct Case {
    const char* name;
    std::string list, input, output;
  };
  const std::vector<Case> cases = {
      // "[" before every part shows where the parts begin.
      {"three paragraphs and an empty last part", "\\\\par\\r\\n\r\n;;[;\r\n", "a\\par\r\nb\\par\r\nc\\par\r\n",
       "[a\\par\r\n[b\\par\r\n[c\\par\r\n["},
      {"hyphen at a line end joined", "\\\\par\\r\\n\r\n;-\\r\\n;;\r\n", "auto-\r\nmat\\par\r\n", "automat\\par\r\n"},
      {"replacement spans line ends", "#\r\n;a\\r\\nb;X;\r\n", "a\r\nb a\r\nc", "X a\r\nc"},
      {"overlapping separator found", "aab\r\n;;[;\r\n", "xaaabyy", "[xaaab[yy"},
      {"unknown escape ends the list", "#\r\n;a;b;\r\n;c\\t;d;\r\n;e;f;\r\n", "ace", "bce"},
      {"zero and 250 bytes pass", "#\r\n;x;y;\r\n", std::string("x\0\xFA", 3), std::string("y\0\xFA", 3)},
  };
  for (const Case& c : cases) {
    Result r = Filter(c.list, c.input);
    EXPECT_EQ(r.exit_code, 0) << c.name << r.out;
    EXPECT_EQ(r.output, c.output) << c.name;
  }
}

TEST(Jenk, FaultsEndWithExitCodes) {
  // The second line lacks its closing ";", and the message gives the line number within the list.
  Result r = Filter("#\r\n;a;b\r\n", "a");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("bledna struktura listy zmian w wierszu:2"), std::string::npos);
  r = Filter(std::string(120, 's') + "\r\n", "a");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("za długi TEKST-SEPARATOR"), std::string::npos);

  // The files are added one at a time, so each run gets one step further: first the input is
  // missing, then the list, and at last the output cannot be opened because it is a directory.
  // Only that last stop has exit code 2.
  Sandbox box;
  RunResult run = Jenk(box, {"IN.TEX", "OUT.TEX", "list"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.out.find("Nie mozna otworzyc zbioru wejsciowego"), std::string::npos);
  box.write("IN.TEX", "a");
  run = Jenk(box, {"IN.TEX", "OUT.TEX", "list"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.out.find("Nie mozna otworzyc zbioru listy zamian"), std::string::npos);
  box.write("LIST.CEZ", "#\r\n");
  box.mkdir("DIR");
  run = Jenk(box, {"IN.TEX", "DIR", "list"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.out.find("Nie mozna otworzyc zbioru wyjsciowego"), std::string::npos);
}

TEST(Jenk, InPlaceWithTheDefaultList) {
  Sandbox box;
  // The "*" in "*.TEX" is replaced by the last part of this path up to "#", which gives KAT.TEX.
  box.write("QELD.PAR", "C:\\BAZY\\KAT#");
  box.write("KAT.TEX", "x-\r\ny\\par\r\n");
  // A decoy: the default list is PLTEX.CEX as it stands, without the extension that is added to a
  // list named on the command line.
  box.write("PLTEX.CEX.CEZ", "unused");
  box.write("PLTEX.CEX", "\\\\par\\r\\n\r\n;-\\r\\n;;\r\n");
  RunResult r = Jenk(box, {"*.TEX", "*"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(box.read("KAT.TEX"), "xy\\par\r\n");
  EXPECT_FALSE(box.exists("AXAXAX.ZZZ"));
  EXPECT_NE(box.read("QELD.LOG").find("Makro-zamiany (WIN) Wer.07\r\n"), std::string::npos);
}

TEST(Jenk, FullDiskLeavesTheInputAlone) {
  Sandbox box;
  box.write("IN.PRN", std::string(200000, 'x'));
  box.write("L.CEZ", "#\r\n");
  // A run in place writes to this temporary name first. Linking it to /dev/full makes the writes
  // fail as on a full disk, before the input could be replaced.
  ASSERT_EQ(::symlink("/dev/full", box.path("AXAXAX.ZZZ").c_str()), 0);
  RunResult r = Jenk(box, {"IN.PRN", "*", "L"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Blad zapisu, prawdopodobnie nie ma miejsca na dysku"), std::string::npos);
  EXPECT_EQ(box.read("IN.PRN"), std::string(200000, 'x'));
  EXPECT_FALSE(box.exists("AXAXAX.ZZZ"));
}

// An input or list that cannot be read, from its start or part way, ends
// the run as one that cannot be opened; in place the input stays as it was
// and no temporary file is left.
TEST(Jenk, UnreadableFilesEndTheRun) {
  // The member directory names the file that is created as a directory, and fault gives a file and
  // the offset where reading fails.
  struct Case {
    const char* name;
    std::string directory, fault, output, message;
  };
  // Long enough for offset 100000 to lie inside the data, so reading starts well and then fails.
  const std::string input = std::string(300000, 'x') + "\\par\r\n";
  const std::string in_msg = "Nie mozna otworzyc zbioru wejsciowego", list_msg = "Nie mozna otworzyc zbioru listy zamian";
  const std::vector<Case> cases = {
      {"input a directory", "IN.TEX", "", "OUT.TEX", in_msg},
      {"input unreadable", "", "IN.TEX:0", "OUT.TEX", in_msg},
      {"input read error part way", "", "IN.TEX:100000", "OUT.TEX", in_msg},
      {"in place, read error part way", "", "IN.TEX:100000", "*", in_msg},
      {"list a directory", "L.CEZ", "", "*", list_msg},
      {"list unreadable", "", "L.CEZ:0", "OUT.TEX", list_msg},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.write_or_mkdir("IN.TEX", input, c.directory == "IN.TEX");
    box.write_or_mkdir("L.CEZ", "\\par\r\n\r\n;x;y;\r\n", c.directory == "L.CEZ");
    RunResult r = Jenk(box, {"IN.TEX", c.output, "L"}, c.fault);
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << r.out;
    // When the input is itself a directory, there is no text to compare.
    if (c.directory != "IN.TEX") {
      EXPECT_EQ(box.read("IN.TEX"), input) << c.name;
    }
    EXPECT_FALSE(box.exists("AXAXAX.ZZZ")) << c.name;
  }
}

}  // namespace

}  // namespace jenk_e2e_test
