// KRUP end to end: Polish letters moved between code pages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace krup_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

// The third argument, the mode, joins two names of three letters: the page to read and the page to
// write.
RunResult Krup(const Sandbox& box, const std::vector<std::string>& args, const std::string& read_fault = "") {
  qeltest::RunOptions o;
  o.headless = false;
  o.read_fault = read_fault;
  return box.run("KRUP", args, "", o);
}

TEST(Krup, ConvertsTheLetters) {
  struct Case {
    std::string mode, input, output;
  };
  // The 18 letters in each page, in the same order.
  const std::string maz = "\x86\x8D\x91\x92\xA4\xA2\x9E\xA6\xA7\x8F\x95\x90\x9C\xA5\xA3\x98\xA0\xA1";
  // Letters correspond by position, so the first byte of maz turns into the first of win. Each
  // byte must be converted just once: 8F in maz becomes A5 in win, and A5 is itself a letter of
  // maz that becomes D1.
  const std::string lat = "\xA5\x86\xA9\x88\xE4\xA2\x98\xAB\xBE\xA4\x8F\xA8\x9D\xE3\xE0\x97\x8D\xBD";
  const std::string win = "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF";
  // A leading EF BB BF is dropped, even when both pages are the same, but its first two bytes
  // alone pass through. Bytes that are not among the 18 letters are copied unchanged.
  const std::vector<Case> cases = {
      {"mazwin", "\x86\xA2\x41", "\xB9\xF3\x41"},
      {"mazwin", maz, win},
      {"winlat", win + "x", lat + "x"},
      {"latmaz", lat, maz},
      {"winmaz", "\xEF\xBB\xBF" "\xB9", "\x86"},
      {"mazwin", "\xEF\xBB", "\xEF\xBB"},
      {"latlat", "\xEF\xBB\xBF" + lat + "\x01\xFF", lat + "\x01\xFF"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.write("IN.PRN", c.input);
    RunResult r = Krup(box, {"IN.PRN", "OUT.PRN", c.mode});
    EXPECT_EQ(r.exit_code, 0) << c.mode;
    EXPECT_EQ(box.read("OUT.PRN"), c.output) << c.mode;
  }
}

TEST(Krup, UnknownCodePagesStopBeforeOpening) {
  for (const auto& [mode, fatal] : std::vector<std::pair<std::string, std::string>>{
           {"xyzwin", "Nieznany kod wejsc.\nBląd fatalny - 7"}, {"mazxyz", "Nieznany kod wyjsc.\nBląd fatalny - 8"}}) {
    Sandbox box;
    // No input file exists here, yet the error is about the code page, which shows that the mode
    // is checked first.
    RunResult r = Krup(box, {"IN.PRN", "OUT.PRN", mode});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find(fatal), std::string::npos) << mode;
    EXPECT_FALSE(box.exists("OUT.PRN"));
  }
}

TEST(Krup, InPlaceWithDefaultMode) {
  Sandbox box;
  // For "*" the name comes from the last part of this path up to the first "#", and KAT must be
  // found as kat.prn.
  box.write("QELD.PAR", "C:\\BAZY\\KAT#0#");
  box.write("kat.prn", "\xA4\xA5");
  RunResult r = Krup(box, {"*", "*"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // Without a mode the run converts from maz to win: A4 becomes F1 and A5 becomes D1.
  EXPECT_EQ(box.read("kat.prn"), "\xF1\xD1");
  EXPECT_FALSE(box.exists("AXAXAX.ZZZ"));
  std::string log = box.read("QELD.LOG");
  EXPECT_NE(log.find("Zmiana kodu - WIN Wer.W.2\r\n"), std::string::npos);
  EXPECT_NE(log.find("Czas konca: "), std::string::npos);
}

TEST(Krup, MissingFiles) {
  Sandbox box;
  RunResult r = Krup(box, {"*", "OUT.PRN"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Brak zbioru QELD.PAR"), std::string::npos);
  // A name given outright needs no QELD.PAR, so this run gets as far as opening the input.
  r = Krup(box, {"NONE.PRN", "OUT.PRN"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Nie mozna otworzyc zbioru wejsciowego: "), std::string::npos);
}

// An input that cannot be read, from its start or part way, stops the run
// as one that cannot be opened; in place the input stays as it was and no
// temporary file is left.
TEST(Krup, UnreadableInputStopsTheRun) {
  struct Case {
    const char* name;
    bool directory;
    std::string fault, output;
  };
  const std::vector<Case> cases = {
      {"directory", true, "", "OUT.PRN"},
      {"unreadable file", false, "IN.PRN:0", "OUT.PRN"},
      {"read error part way", false, "IN.PRN:100000", "OUT.PRN"},
      {"in place, directory", true, "", "*"},
      {"in place, read error part way", false, "IN.PRN:100000", "*"},
  };
  // The byte 86 is a letter that the default mode would change, so an input that was rewritten
  // even in part would differ from this text.
  const std::string text(300000, '\x86');
  for (const Case& c : cases) {
    Sandbox box;
    box.write_or_mkdir("IN.PRN", text, c.directory);
    RunResult r = Krup(box, {"IN.PRN", c.output}, c.fault);
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_NE(r.out.find("Nie mozna otworzyc zbioru wejsciowego: "), std::string::npos) << c.name << r.out;
    EXPECT_NE(r.out.find("Bląd fatalny - 8,"), std::string::npos) << c.name;
    if (!c.directory) {
      EXPECT_EQ(box.read("IN.PRN"), text) << c.name;
    }
    EXPECT_FALSE(box.exists("AXAXAX.ZZZ")) << c.name;
    // The end time is logged by a run that completes, so its absence shows that the run stopped
    // early.
    EXPECT_EQ(box.read("QELD.LOG").find("Czas konca"), std::string::npos) << c.name;
  }
}

TEST(Krup, FullDiskStopsTheRun) {
  Sandbox box;
  box.write("IN.PRN", std::string(300000, 'a'));
  // The output is linked to /dev/full, so writing fails for lack of space although the file can be
  // opened.
  ASSERT_EQ(::symlink("/dev/full", box.path("OUT.PRN").c_str()), 0);
  RunResult r = Krup(box, {"IN.PRN", "OUT.PRN"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Blad zapisu, prawdopodobnie nie ma miejsca na dysku\nBląd fatalny - 1,"), std::string::npos);
  EXPECT_EQ(box.read("QELD.LOG").find("Czas konca"), std::string::npos);
}

}  // namespace

}  // namespace krup_e2e_test
