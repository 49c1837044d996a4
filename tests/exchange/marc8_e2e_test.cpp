// The MARC-8 tables of the exchange readers and writers are the LC code
// tables and Unicode's decompositions as the independent sources give
// them: exchange/MARC8tab.py, run again over Perl's MARC::Charset and
// Python's unicodedata, writes exchange/MARC8tab.cpp byte for byte when
// the machine has the versions the file records.  With another version of
// one source, the table of the other is still compared; the decompositions
// under another Unicode are compared for the characters both versions
// have (a canonical decomposition and a combining class never change once
// given).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/harness.h"

namespace marc8_e2e_test {

namespace {

std::string run(const std::string& command, int* status) {
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) {
    *status = -1;
    return "";
  }
  std::string out;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  *status = ::pclose(p);
  return out;
}

// The text after the line that starts with `from` up to the line that
// starts with `to` ("" when `from` is not there).
std::string section(const std::string& text, const std::string& from, const std::string& to) {
  const size_t a = text.find("\n" + from);
  if (a == std::string::npos) return "";
  const size_t b = text.find("\n" + to, a + 1);
  return text.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
}

// The version a head line "//   <name> <version> ..." records.
std::string recorded(const std::string& text, const std::string& name) {
  const std::string key = "//   " + name + " ";
  const size_t a = text.find(key);
  if (a == std::string::npos) return "";
  const size_t b = text.find(' ', a + key.size());
  return text.substr(a + key.size(), b - a - key.size());
}

// The decomposition rows by their character.
std::map<std::string, std::string> rows(const std::string& table) {
  std::map<std::string, std::string> r;
  std::istringstream in(table);
  for (std::string line; std::getline(in, line);) {
    const size_t open = line.find('{'), comma = line.find(',');
    if (open == std::string::npos || comma == std::string::npos || comma < open) continue;
    r[line.substr(open + 1, comma - open - 1)] = line;
  }
  return r;
}

TEST(Marc8Tables, GeneratedFromTheIndependentSourcesOfTheRecordedVersions) {
  const std::string script = qeltest::source_path("exchange/MARC8tab.py");
  int status = 0;
  const std::string versions = run("python3 " + script + " --versions", &status);
  ASSERT_EQ(status, 0);
  const size_t nl = versions.find('\n');
  ASSERT_NE(nl, std::string::npos) << versions;
  const std::string charset = versions.substr(0, nl);
  const std::string unicode = versions.substr(nl + 1, versions.find('\n', nl + 1) - nl - 1);

  std::ifstream in(qeltest::source_path("exchange/MARC8tab.cpp"), std::ios::binary);
  std::stringstream file;
  file << in.rdbuf();
  const std::string committed = file.str();
  const std::string charsetThere = recorded(committed, "MARC::Charset");
  const std::string unicodeThere = recorded(committed, "Unicode");
  ASSERT_FALSE(charsetThere.empty()) << "exchange/MARC8tab.cpp records no version of MARC::Charset";
  ASSERT_FALSE(unicodeThere.empty()) << "exchange/MARC8tab.cpp records no version of Unicode";

  const std::string generated = run("python3 " + script, &status);
  ASSERT_EQ(status, 0);
  EXPECT_GT(generated.size(), 500000u);
  if (charset == charsetThere && unicode == unicodeThere) {
    EXPECT_TRUE(generated == committed) << "exchange/MARC8tab.cpp differs from what MARC8tab.py writes";
    return;
  }
  const std::string kody = "const Kod kKody[]", rozklad = "const Rozklad kRozklad[]", klasy = "const Klasa kKlasy[]",
                    end = "}  // namespace";
  if (charset == charsetThere)
    EXPECT_TRUE(section(generated, kody, rozklad) == section(committed, kody, rozklad))
        << "the MARC-8 sets differ from what MARC::Charset " << charset << " gives";
  else
    std::printf("MARC::Charset %s here, the file records %s: its sets are not compared\n", charset.c_str(),
                charsetThere.c_str());
  int compared = 0;
  for (const auto& [from, to] : {std::pair{rozklad, klasy}, std::pair{klasy, end}}) {
    const std::map<std::string, std::string> mine = rows(section(generated, from, to));
    const std::map<std::string, std::string> theirs = rows(section(committed, from, to));
    ASSERT_GT(theirs.size(), 500u) << from;
    for (const auto& [cp, row] : theirs) {
      const auto m = mine.find(cp);
      if (m == mine.end()) continue;
      ++compared;
      EXPECT_EQ(m->second, row) << "Unicode " << unicode << " here, the file records " << unicodeThere;
    }
  }
  if (unicode != unicodeThere)
    std::printf("Unicode %s here, the file records %s: %d decompositions of both compared\n", unicode.c_str(),
                unicodeThere.c_str(), compared);
}

// The comparison itself: a file that records other versions than the
// machine's has only what can be compared compared, and a row changed by
// hand is still found.
TEST(Marc8Tables, AnotherRecordedVersionComparesWhatItCan) {
  const std::string committed = "x\n//   MARC::Charset 0.1 (its LC code tables)\n//   Unicode 3.0.0 (...)\n";
  EXPECT_EQ(recorded(committed, "MARC::Charset"), "0.1");
  EXPECT_EQ(recorded(committed, "Unicode"), "3.0.0");
  const std::string table = "const Rozklad kRozklad[] = {\n    {0xC0, 0x41, 0x300, 1},\n    {0xC1, 0x41, 0x301, 1},\n};\n";
  const auto r = rows(section("a\n" + table + "}  // namespace marc8\n", "const Rozklad kRozklad[]", "}  // namespace"));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r.at("0xC1"), "    {0xC1, 0x41, 0x301, 1},");
}

}  // namespace

}  // namespace marc8_e2e_test
