// The MARC-8 tables of the exchange readers and writers are the LC code
// tables and Unicode's decompositions as the independent sources give
// them today: exchange/MARC8tab.py, run again over Perl's MARC::Charset and
// Python's unicodedata, writes exchange/MARC8tab.cpp byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/harness.h"

namespace marc8_e2e_test {

namespace {

TEST(Marc8Tables, GeneratedFromTheIndependentSources) {
  const std::string script = qeltest::source_path("exchange/MARC8tab.py");
  FILE* p = ::popen(("python3 " + script).c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string generated;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) generated.append(buffer, n);
  ASSERT_EQ(::pclose(p), 0);
  std::ifstream in(qeltest::source_path("exchange/MARC8tab.cpp"), std::ios::binary);
  std::stringstream committed;
  committed << in.rdbuf();
  EXPECT_GT(generated.size(), 500000u);
  EXPECT_TRUE(generated == committed.str()) << "exchange/MARC8tab.cpp differs from what MARC8tab.py writes";
}

}  // namespace

}  // namespace marc8_e2e_test
