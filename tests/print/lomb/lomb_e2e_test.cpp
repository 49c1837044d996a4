// LOMB end to end: one replacement in every line, in place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "support/harness.h"

namespace lomb_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

// Runs LOMB with its arguments in the given box, headless mode off, so the tests look for its
// messages in r.out. An empty read_fault, the default, asks for no fault.
RunResult Lomb(const Sandbox& box, const std::vector<std::string>& args, const std::string& read_fault = "") {
  qeltest::RunOptions o;
  o.headless = false;
  o.read_fault = read_fault;
  return box.run("LOMB", args, "", o);
}

TEST(Lomb, ReplacesInPlace) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input, output;
  };
  // 12000 letters pass the 9999 at which the last case expects a cut: pieces of 9999 and 2001,
  // each with its own CR LF.
  const std::string longer(12000, 'z');
  // The text after the last LF counts as a line even when empty, so "x\nx\n" ends with an extra CR
  // LF. Inserted text is not searched again: "aba" with a to aa gives "aabaa". The explicit
  // lengths 3 and 5 keep the zero byte, at which a plain literal would end.
  const std::vector<Case> cases = {
      {"removes a text", {"zz.tex", "\\newpage", ""}, "a\\newpage b\\newpage\r\nc", "a b\r\nc\r\n"},
      {"LF lines get CR LF and one more line", {"ZZ.TEX", "x", "y"}, "x\nx\n", "y\r\ny\r\n\r\n"},
      {"no texts rewrites the lines", {"ZZ.TEX"}, "a\nb", "a\r\nb\r\n"},
      {"empty old inserts once", {"ZZ.TEX", "", ">"}, "ab\nc", ">ab\r\n>c\r\n"},
      {"new holds old", {"ZZ.TEX", "a", "aa"}, "aba", "aabaa\r\n"},
      {"zero and 250 bytes pass", {"ZZ.TEX"}, std::string("a\0\xFA", 3), std::string("a\0\xFA\r\n", 5)},
      {"long line split without loss", {"ZZ.TEX"}, longer, longer.substr(0, 9999) + "\r\n" + longer.substr(9999) + "\r\n"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.write("ZZ.TEX", c.input);
    RunResult r = Lomb(box, c.args);
    EXPECT_EQ(r.exit_code, 0) << c.name << r.out;
    EXPECT_EQ(box.read("ZZ.TEX"), c.output) << c.name;
    EXPECT_FALSE(box.exists("AXAXAX.ZZZ")) << c.name;
  }
}

TEST(Lomb, Failures) {
  Sandbox box;
  // With no arguments at all the run ends as for an input that cannot be opened, code 8.
  RunResult r = Lomb(box, {});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Nie mozna otworzyc zbioru wejsciowego: "), std::string::npos);
  EXPECT_NE(r.out.find("Bląd fatalny - 8"), std::string::npos);

  // Doubling each x would make one line of 18000 bytes, which is refused; the input must keep its
  // 9000.
  box.write("A.TXT", std::string(9000, 'x'));
  r = Lomb(box, {"A.TXT", "x", "xx"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("za dluga linia po zmianie, nl:1"), std::string::npos);
  EXPECT_EQ(box.read("A.TXT"), std::string(9000, 'x'));
  EXPECT_FALSE(box.exists("AXAXAX.ZZZ"));

  Sandbox full;
  // The temporary name is linked to /dev/full, where every write fails for lack of space. The
  // input must survive, and the link itself must be gone afterwards.
  ASSERT_EQ(::symlink("/dev/full", full.path("AXAXAX.ZZZ").c_str()), 0);
  full.write("B.TXT", std::string(100000, 'b'));
  r = Lomb(full, {"B.TXT", "b", "c"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Blad zapisu, prawdopodobnie nie ma miejsca na dysku"), std::string::npos);
  EXPECT_EQ(full.read("B.TXT"), std::string(100000, 'b'));
  EXPECT_FALSE(full.exists("AXAXAX.ZZZ"));
}

// A file that cannot be read, from its start or part way, stops the run as
// one that cannot be opened: it stays as it was, with no temporary file.
TEST(Lomb, UnreadableFileStaysAsItWas) {
  // A fault is a file name and a byte offset: 100000 falls inside the 300002 bytes of text. An
  // empty fault marks the directory case.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"directory", ""}, {"unreadable file", "B.TXT:0"}, {"read error part way", "B.TXT:100000"}};
  const std::string text = std::string(300000, 'b') + "\r\n";
  for (const auto& [name, fault] : cases) {
    Sandbox box;
    box.write_or_mkdir("B.TXT", text, fault.empty());
    RunResult r = Lomb(box, {"B.TXT", "b", "c"}, fault);
    EXPECT_EQ(r.exit_code, 1) << name;
    EXPECT_NE(r.out.find("Nie mozna otworzyc zbioru wejsciowego: "), std::string::npos) << name << r.out;
    EXPECT_NE(r.out.find("Bląd fatalny - 8,"), std::string::npos) << name;
    // In the directory case there is no text to compare.
    if (!fault.empty()) {
      EXPECT_EQ(box.read("B.TXT"), text) << name;
    }
    EXPECT_FALSE(box.exists("AXAXAX.ZZZ")) << name;
  }
}

TEST(Lomb, FileInASubdirectory) {
  Sandbox box;
  box.mkdir("sub");
  box.write("sub/F.TXT", "old");
  // The path is given with a backslash and in other letter case than the file on disk; the
  // temporary file is looked for beside the input, in sub.
  RunResult r = Lomb(box, {"SUB\\f.txt", "old", "new"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(box.read("sub/F.TXT"), "new\r\n");
  EXPECT_FALSE(box.exists("sub/AXAXAX.ZZZ"));
}

}  // namespace

}  // namespace lomb_e2e_test
