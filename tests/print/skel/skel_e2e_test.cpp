// SKEL end to end: numbers after the marker must rise by one.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/harness.h"

namespace skel_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

TEST(Skel, Sequences) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> shown, not_shown;
  };
  const std::vector<Case> cases = {
      {"in order", "\\zglo{1.} a \\zglo{2.} \\zglo{3.}", {}, {"BLEDNA", "Pierwszy"}},
      {"a gap", "\\zglo{1.}\\zglo{2.}\\zglo{4.}", {"\nBLEDNA KOLEJNOSC: 2, 4\nZANOTUJ, nacisnij ESC"}, {"Pierwszy"}},
      {"first is not 1", "\\zglo{5.}\\zglo{6.}", {"\nPierwszy numer: 5\nnacisnij ESC"}, {"BLEDNA"}},
      {"no point: skipped", "\\zglo{1.}\\zglo{x}\\zglo{7}\\zglo{2.}", {}, {"BLEDNA", "Pierwszy"}},
      {"no digits give 0", "\\zglo{.}", {"Pierwszy numer: 0"}, {}},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.write("JJ1.SOR", c.input);
    qeltest::RunOptions o;
    o.headless = false;
    RunResult r = box.run("SKEL", {}, "", o);
    EXPECT_EQ(r.exit_code, 0) << c.name;
    for (const auto& s : c.shown) EXPECT_NE(r.out.find(s), std::string::npos) << c.name << r.out;
    for (const auto& s : c.not_shown) EXPECT_EQ(r.out.find(s), std::string::npos) << c.name << r.out;
  }
}

// A number is read whole: the largest signed 32-bit value is a number of
// the sequence; a run past it is said as 0935 "Niepoprawny numer" (its
// first 20 digits) and the sequence goes on from the number before it,
// never checked against a cut or wrapped value.
TEST(Skel, ANumberPastWhatANumberHoldsIsSaid) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> shown, not_shown;
  };
  const std::vector<Case> cases = {
      {"the largest", "\\zglo{1.}\\zglo{2147483647.}", {"BLEDNA KOLEJNOSC: 1, 2147483647"}, {"Niepoprawny"}},
      {"one past the largest", "\\zglo{1.}\\zglo{2147483648.}\\zglo{2.}",
       {"\n0935 Niepoprawny numer: 2147483648\nZANOTUJ, nacisnij ESC"}, {"BLEDNA"}},
      {"2^32 + 2 (2 in 32 bits)", "\\zglo{1.}\\zglo{4294967298.}\\zglo{2.}",
       {"0935 Niepoprawny numer: 4294967298"}, {"BLEDNA"}},
      {"40 digits", "\\zglo{1.}\\zglo{" + std::string(40, '9') + ".}\\zglo{2.}",
       {"0935 Niepoprawny numer: " + std::string(20, '9') + "..."}, {"BLEDNA", std::string(21, '9')}},
      {"first past the largest", "\\zglo{99999999999.}\\zglo{1.}", {"0935 Niepoprawny numer: 99999999999"},
       {"Pierwszy", "BLEDNA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    box.write("JJ1.SOR", c.input);
    qeltest::RunOptions o;
    o.headless = false;
    RunResult r = box.run("SKEL", {}, "", o);
    EXPECT_EQ(r.exit_code, 0);
    for (const auto& s : c.shown) EXPECT_NE(r.out.find(s), std::string::npos) << r.out;
    for (const auto& s : c.not_shown) EXPECT_EQ(r.out.find(s), std::string::npos) << r.out;
  }
}

TEST(Skel, OwnMarkerAndMissingFile) {
  Sandbox box;
  box.write("a.sor", "#1.#3.");
  qeltest::RunOptions o;
  o.headless = false;
  RunResult r = box.run("SKEL", {"A.SOR", "#"}, "", o);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("BLEDNA KOLEJNOSC: 1, 3"), std::string::npos);
  r = box.run("SKEL", {"NONE.SOR"}, "", o);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Nie można otworzyć zbioru wej."), std::string::npos);
}

// An input that cannot be read, from its start or part way, is reported as
// one that cannot be opened, never checked as a shorter file.
TEST(Skel, UnreadableInputEndsWithOne) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"directory", ""}, {"unreadable file", "JJ1.SOR:0"}, {"read error part way", "JJ1.SOR:70000"}};
  for (const auto& [name, fault] : cases) {
    Sandbox box;
    box.write_or_mkdir("JJ1.SOR", "\\zglo{1." + std::string(150000, 'x'), fault.empty());
    qeltest::RunOptions o;
    o.headless = false;
    o.read_fault = fault;
    RunResult r = box.run("SKEL", {}, "", o);
    EXPECT_EQ(r.exit_code, 1) << name;
    EXPECT_NE(r.out.find("Nie można otworzyć zbioru wej."), std::string::npos) << name << r.out;
  }
}

}  // namespace

}  // namespace skel_e2e_test
